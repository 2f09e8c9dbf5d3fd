#include "importmap.h"

#include "leadcampaign.h"
#include "modconnection.h"
#include "recordstore.h"
#include "systemhelpers.h"

using namespace RecordStore;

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
        SaveRequest r{.table = QStringLiteral("ImportMap"), .keyColumn = QStringLiteral("mapid"),
                      .key = m_MapID, .insert = m_MapID == 0, .autoKey = true,
                      .values = {ColumnValue(1, m_Mapname), ColumnValue(2, NonEmpty(m_Rowdelim)),
                                 ColumnValue(3, m_Coldelim), ColumnValue(4, m_Autosearch),
                                 ColumnValue(5, m_Searchon), ColumnValue(6, m_Searchfortext),
                                 ColumnValue(7, m_Ignorefirstrow), ColumnValue(8, NonEmpty(m_Lasttextfilename)),
                                 ColumnValue(9, m_Maptype), ColumnValue(10, m_Inactive),
                                 ColumnValue(11, m_LeadCode), ColumnValue(12, NonEmpty(m_OlFolder)),
                                 ColumnValue(13, m_LeadFormat)}};
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_MapID);
    });
    return result;
}

bool Importmap::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("ImportMap"), QStringLiteral("mapid"), m_MapID);
}
