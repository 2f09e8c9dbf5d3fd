/*
 * Keeps one ad campaign in step with its LeadCampaign row, which is found by the campaign's text
 * code and not by a number. Code, dates and cost are brought to one fixed form before they are
 * held, so that values compare equal to what is stored. Save and Edit share saveRequest; they
 * differ in that Edit writes a new code under the old key. The cost periods are read only when
 * LoadCosts is called or a rename succeeds.
 */
#include "leadcampaign.h"

#include "modconnection.h"
#include "recordstore.h"

using namespace RecordStore;

const ColumnTable &Leadcampaign::Columns()
{
    static const ColumnTable t(QStringLiteral("LeadCampaign"),
                               {"leadcode", "regioncode", "leadsource", "costofcampaign",
                                "dateofcampaignstart", "dateofcampaignend", "is_systemtype"});
    return t;
}

// The second trim is needed because the cut can end on a space: 99 letters, a space and more text
// are cut to 100 characters and then trimmed to 99.
QString Leadcampaign::NormalisedCode(const QString &code)
{
    return code.trimmed().left(MaxCodeLength).trimmed();
}

QDateTime Leadcampaign::NormalisedDate(const QDateTime &d)
{
    if (!d.isValid())
        return d;
    return d.addMSecs(-d.time().msec());
}

// A cent is 100 units. 12345 leaves 45 and becomes 12300; 12350 leaves 50 and becomes 12400. The
// remainder takes the sign of the amount, hence the separate negative case: -12350 leaves -50 and
// becomes -12400.
qint64 Leadcampaign::RoundedCost(qint64 tenThousandths)
{
    const qint64 rest = tenThousandths % 100;
    qint64 cents = tenThousandths - rest;
    if (rest >= 50)
        cents += 100;
    else if (rest <= -50)
        cents -= 100;
    return cents;
}

void Leadcampaign::LoadCosts()
{
    m_CostObject.Load(LeadCampCosts::CostsOfCampaign, {m_LeadCode});
}

void Leadcampaign::Edit(const QString &newCode)
{
    AsRecordOperation(QStringLiteral("Save"), [&] {
        const QString code = NormalisedCode(newCode);
        // An update of the key: the schema's rename trigger and the cost periods' foreign key
        // move everything that carries the old code along in the same statement.
        if (!SaveRow(GetConnection(), saveRequest(code, false)).isValid())
            return;
        // Changed only after the row was written, since the request above needs the old code as
        // its key; LoadCosts then selects by the new one.
        m_LeadCode = code;
        LoadCosts();
    });
}

// The key is the code held now, while the leadcode value is the code to be stored; they differ
// only in a rename. is_systemtype is not among the values.
SaveRequest Leadcampaign::saveRequest(const QString &code, bool insert) const
{
    return {.table = QStringLiteral("LeadCampaign"), .keyColumn = QStringLiteral("leadcode"), .key = m_LeadCode,
            .insert = insert, .autoKey = false,
            .values = {ColumnValue(QStringLiteral("leadcode"), code),
                       ColumnValue(QStringLiteral("costofcampaign"), m_Costofcampaign),
                       ColumnValue(QStringLiteral("dateofcampaignend"), m_Dateofcampaignend),
                       ColumnValue(QStringLiteral("dateofcampaignstart"), m_Dateofcampaignstart),
                       ColumnValue(QStringLiteral("leadsource"), m_Leadsource),
                       ColumnValue(QStringLiteral("regioncode"), m_Regioncode)}};
}

void Leadcampaign::Save(bool addNew)
{
    try {
        SaveRow(GetConnection(), saveRequest(m_LeadCode, addNew));
    } catch (const TwError &e) {
        // The database refuses a second campaign of an equal code; say so in the editor's words.
        bool duplicate = false;
        if (addNew) {
            // A failure of this count is swallowed, so that the first error is the one reported.
            try {
                duplicate = CountWhere(GetConnection(), QStringLiteral("LeadCampaign"),
                                       QStringLiteral("leadcode"), m_LeadCode) > 0;
            } catch (const TwError &) {
            }
        }
        if (duplicate)
            throw TwError(TwErr::Fail, QStringLiteral("Saving Campaign"),
                          QStringLiteral("There is already an Ad Campaign in the database with this description"));
        throw e.rethrownAs(TwErr::SaveDelete, QStringLiteral("Save"));
    }
}

bool Leadcampaign::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("LeadCampaign"), QStringLiteral("leadcode"), m_LeadCode);
}
