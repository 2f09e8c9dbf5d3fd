/*
 * Holds an import map together with its column pairs and campaign rules, and moves them to and
 * from the database. The two Load...Objects methods fetch the parts by map id, so MapID must be
 * set first. Save writes the map's own row, while SaveWhole writes map, pairs and rules in one
 * transaction and makes the stored parts match the lists held here. Load the parts before
 * SaveWhole, as a stored part absent from its list is deleted.
 */
#include "importmap.h"

#include "leadcampaign.h"
#include "modconnection.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "transaction.h"

#include <QStringList>

using namespace RecordStore;

const ColumnTable &Importmap::Columns()
{
    static const ColumnTable t(QStringLiteral("ImportMap"),
                               {"mapid", "Mapname", "Rowdelim", "Coldelim", "autosearch", "searchon",
                                "searchfortext", "Ignorefirstrow", "Lasttextfilename", "maptype", "inactive",
                                "leadcode", "olfolder", "leadformat"});
    return t;
}

// "abc" becomes "abc;" and "abc " becomes "abc ;", while "abc; " is kept as it is. An empty text
// becomes ";".
void Importmap::setSearchfortext(const QString &v)
{
    // Blanks around the text stay; only a missing closing ";" is added.
    m_Searchfortext = v.trimmed().endsWith(QLatin1Char(';')) ? v : v + QLatin1Char(';');
}

void Importmap::setLeadCode(const QString &v)
{
    m_LeadCode = Leadcampaign::NormalisedCode(v);
}

void Importmap::LoadRulesObjects()
{
    try {
        m_RulesObject.Load(LeadImportRules::RulesOfMap, {m_MapID});
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("LoadRulesObjects"));
    }
}

void Importmap::LoadMapColumnObjects()
{
    try {
        m_MapColumnObjects.Load(Importmapcolumns::PairsOfMap, {m_MapID});
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("LoadMapColumnObjects"));
    }
}

qint64 Importmap::Save()
{
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        const ColumnTable &t = Columns();
        // The numbers index the names in Columns(), from 1 for Mapname to 13 for leadformat, so
        // the two lists must change together.
        SaveRequest r{.table = t.Table(), .keyColumn = t.Name(0),
                      .key = m_MapID, .insert = m_MapID == 0, .autoKey = true,
                      .values = {t.Value(1, m_Mapname), t.Value(2, NonEmpty(m_Rowdelim)),
                                 t.Value(3, m_Coldelim), t.Value(4, m_Autosearch),
                                 t.Value(5, m_Searchon), t.Value(6, m_Searchfortext),
                                 t.Value(7, m_Ignorefirstrow), t.Value(8, NonEmpty(m_Lasttextfilename)),
                                 t.Value(9, m_Maptype), t.Value(10, m_Inactive),
                                 t.Value(11, m_LeadCode), t.Value(12, NonEmpty(m_OlFolder)),
                                 t.Value(13, m_LeadFormat)}};
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_MapID);
    });
    return result;
}

qint64 Importmap::SaveWhole()
{
    // Ids given out inside a transaction that is rolled back name no row: put them back.
    const qint64 mapId = m_MapID;
    // The ids are noted in list order and put back by the same order, so the lists must not gain,
    // lose or move entries in between.
    QList<qint64> pairIds, ruleIds, ruleMaps;
    for (const auto &pair : m_MapColumnObjects)
        pairIds << pair->Importmapcolumnid();
    for (const auto &rule : m_RulesObject) {
        ruleIds << rule->ID();
        ruleMaps << rule->MapID();
    }
    try {
        const QSqlDatabase db = GetConnection();
        Transaction tx(db);
        // A map removed meanwhile (by another window) is stored again rather than lost.
        if (Save() == 0) {
            // Id 0 turns the second Save into an insert. If map 5 is gone and comes back as 9, its
            // rules still name map 5, so the steps below store them as new rules of map 9.
            m_MapID = 0;
            Save();
        }
        Execute(db, QStringLiteral("DELETE FROM ImportMapColumns WHERE importmapid=?"), {m_MapID},
                QStringLiteral("Save"));
        for (const auto &pair : m_MapColumnObjects) {
            // The stored pairs were just deleted, so each pair is inserted afresh and gets a new
            // id.
            pair->setImportmapcolumnid(0);
            pair->setImportmapid(m_MapID);
            pair->Save();
        }
        QStringList kept;
        // The map id is bound first because its question mark comes first. For map 4 with stored
        // rules 7 and 8 the statement ends in "NOT IN (?,?)" and the binds are 4, 7, 8.
        QVariantList binds{m_MapID};
        for (const auto &rule : m_RulesObject) {
            if (rule->ID() != 0 && rule->MapID() == m_MapID) {
                kept << QStringLiteral("?");
                binds << rule->ID();
            }
        }
        // This runs before the rules are saved, since a rule inserted earlier would be missing
        // from the kept ids and be deleted. With no id to keep, the NOT IN part is dropped,
        // because an empty list is not standard SQL, and all stored rules of the map go.
        Execute(db,
                QStringLiteral("DELETE FROM leadimportrules WHERE mapid=?")
                    + (kept.isEmpty() ? QString() : QStringLiteral(" AND id NOT IN (%1)").arg(kept.join(QLatin1Char(',')))),
                binds, QStringLiteral("Save"));
        for (const auto &rule : m_RulesObject) {
            // A rule of another map is stored as a new rule of this one, never taken from it.
            if (rule->MapID() != m_MapID)
                rule->setID(0);
            rule->setMapID(m_MapID);
            // A result of 0 means the rule's row is gone, so the rule is inserted anew, as the map
            // is above.
            if (rule->Save() == 0) {
                rule->setID(0);
                rule->Save();
            }
        }
        tx.commit();
    } catch (...) {
        m_MapID = mapId;
        int i = 0;
        for (const auto &pair : m_MapColumnObjects)
            pair->setImportmapcolumnid(pairIds.value(i++));
        i = 0;
        for (const auto &rule : m_RulesObject) {
            rule->setID(ruleIds.value(i));
            // The index moves on here, after both values of this rule were read from the same
            // place.
            rule->setMapID(ruleMaps.value(i++));
        }
        throw;
    }
    return m_MapID;
}

bool Importmap::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("ImportMap"), QStringLiteral("mapid"), m_MapID);
}
