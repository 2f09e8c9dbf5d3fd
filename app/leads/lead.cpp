/*
 * Moves one lead between memory and its row in table Lead, and writes the records that go with it:
 * history notes, and the import row when it is converted. The setters clean what they are given
 * and remember the first status and stage. Most other methods go to the database by the lead's id,
 * so they need a stored lead; Save gives a new one its id. Notes and custom values are held only
 * after their load methods have run.
 */
#include "lead.h"

#include "modconnection.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "transaction.h"

using namespace RecordStore;

Lead::Lead() : m_dateSold(ZeroDate()), m_dob(ZeroDate()), m_datein(ZeroDate()) {}

// Tabs go from inside the name too: LoadString parts its columns with tabs, and one in a name
// would shift them.
QString Lead::cleanName(const QString &v)
{
    QString s = v;
    s.remove(QLatin1Char('\t'));
    return TrimBlanks(s);
}

// Blanks and other signs stay: "(555) 010-1234" becomes "555 0101234".
QString Lead::cleanPhone(const QString &v)
{
    QString s = v;
    s.remove(QLatin1Char('-')).remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('\t'));
    return s;
}

void Lead::setStatusid(const QString &v)
{
    // The comparison must come before the assignment, or no change would ever show.
    mark(m_statusid, v);
    if (v.isEmpty())
        return;
    // Only a status given while none is held counts as the first: "New" and then "Sold" leaves
    // "New" here. An empty status never gets this far, so the held one cannot be emptied.
    if (m_statusid.isEmpty())
        m_firstStatus = v;
    m_statusid = v;
}

// Unlike the status, an empty stage is stored.
void Lead::setCurrentState(const QString &v)
{
    mark(m_currentState, v);
    if (m_currentState.isEmpty())
        m_firstStage = v;
    m_currentState = v;
}

// Counts the stored rows at each call, whatever the loaded notes hold.
qint64 Lead::NoteCount() const
{
    return CountWhere(GetConnection(), QStringLiteral("LeadNotes"), QStringLiteral("leadid"), m_leadId);
}

qint64 Lead::FollowupCount() const
{
    return CountWhere(GetConnection(), QStringLiteral("LeadFollowups"), QStringLiteral("leadid"), m_leadId);
}

// The blank after the first name is added even when that name is empty, so a lead with only the
// last name "Lee" gives " Lee".
QString Lead::FullName() const
{
    QString name = m_fname + QLatin1Char(' ');
    if (!m_mi.isEmpty())
        name += m_mi + QLatin1Char(' ');
    return name + m_lname;
}

void Lead::LoadNotes()
{
    // A fresh collection replaces the old one; whoever took NoteObject earlier keeps the old
    // notes.
    m_notes = std::make_shared<Leadnotes>();
    m_notes->Load(Leadnotes::OfLead, {m_leadId});
}

void Lead::LoadCustomItems(bool newLead, long leadType)
{
    m_customItems = std::make_shared<Customdatas>();
    // The lead type matters only for a new lead; a stored one is read by its id alone.
    if (!newLead) {
        m_customItems->Load(Customdatas::OfLead, {m_leadId});
        return;
    }
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT leadcustomid, columnname FROM LeadCustomColumns "
                                        "WHERE leadtypeid = ? ORDER BY columnname"),
                         {qint64(leadType)}, QStringLiteral("LoadCustomItems"));
    // Value id and lead id are both 0: saving such an item inserts it, and it needs setLeadID
    // first for its row to name the lead.
    while (q.next())
        m_customItems->Create(QString(), 0, Long(q.value(0)), 0, Text(q.value(1)), false);
}

// The line is saved at once through a collection of its own, so notes already loaded do not show
// it until LoadNotes runs again.
void Lead::AddLeadHistory(const QString &text)
{
    Leadnotes notes;
    notes.Create(0, text, QDateTime::currentDateTime(), m_leadId, Leadnote::History, true);
}

void Lead::TwImport(const QString &company, const QString &phone, const QString &fax,
                    const QString &contact, const QString &email, qint64 userId)
{
    Execute(GetConnection(),
            QStringLiteral("INSERT INTO tw_import (company, phone, fax, contact, email, userid) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {company, phone, fax, contact, email, userId}, QStringLiteral("tw_import"));
}

void Lead::Convert(const QString &companyName)
{
    // The hand-over, its history line and the new lead type stand or fall together.
    Transaction tx(GetConnection());
    TwImport(companyName, m_wphone, m_fax, FullName(), m_email, m_repId);
    // The history line is filed under this lead's id, so the lead must be stored before it is
    // converted.
    AddLeadHistory(QStringLiteral("Lead Converted to Quillonex"));
    // The type must be set before Save, which writes it to the row.
    setLeadtype(2);
    Save(true);
    tx.commit();
}

bool Lead::IsRepRegion() const
{
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT repid FROM AutoAssignments WHERE regioncode = ?"),
                         {m_regioncode}, QStringLiteral("IsRepRegion"));
    // A region can have several rows, so the search goes on until one names this lead's rep;
    // without a row the answer is false.
    while (q.next()) {
        if (Long(q.value(0)) == m_repId)
            return true;
    }
    return false;
}

// Gives the stored lead as tab-parted text ended by a carriage return, read from the database and
// not from this object. The inner joins leave the text empty when the lead's rep or status has no
// row of its own.
QString Lead::LoadString() const
{
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT l.hasnotes, l.hasfollowups, s.statusdescription, l.regioncode, "
                                        "r.firstname || ' ' || r.lastname AS RepName, l.lname, l.fname, "
                                        "l.datein, l.leadid, l.readlead, l.deleted "
                                        "FROM (Lead l INNER JOIN Rep r ON l.repid = r.repid) "
                                        "INNER JOIN Status s ON l.statusid = s.statusdescription "
                                        "WHERE l.leadid = ? ORDER BY l.datein DESC"),
                         {m_leadId}, QStringLiteral("LoadString"));
    QString text;
    while (q.next()) {
        QStringList columns;
        // The 11 must match the number of columns selected above.
        for (int i = 0; i < 11; ++i)
            columns << Text(q.value(i));
        text += columns.join(QLatin1Char('\t')) + QLatin1Char('\r');
    }
    return text;
}

qint64 Lead::Save(bool quick)
{
    Q_UNUSED(quick);
    qint64 result = 0;
    AsRecordOperation(QStringLiteral("Save"), [&] {
        const bool insert = m_leadId == 0;
        // A new lead gets a fresh tracking id even if one was set; an update writes the one held.
        if (insert) {
            m_trackingId = NewGuidString();
            // A new lead that nobody dated came in now; the zero date would hide it at the
            // end of every list sorted by date.
            if (m_datein == ZeroDate() || !m_datein.isValid())
                m_datein = QDateTime::currentDateTime();
        }
        SaveRequest r{.table = QStringLiteral("Lead"), .keyColumn = QStringLiteral("leadid"), .key = m_leadId,
                      .insert = insert, .autoKey = true};
        // An update writes all of these, so an object only partly filled would overwrite stored
        // values with its defaults. The stage and OwnedbyManager are not among them. An empty
        // Reserved2 is stored as "Unknown" while the member stays empty.
        r.values = {
            ColumnValue(1, NonEmpty(m_fname)),      ColumnValue(2, NonEmpty(m_lname)),
            ColumnValue(3, NonEmpty(m_mi)),         ColumnValue(4, m_dob),
            ColumnValue(5, NonEmpty(m_social)),     ColumnValue(6, NonEmpty(m_address1)),
            ColumnValue(7, NonEmpty(m_address2)),   ColumnValue(8, NonEmpty(m_city)),
            ColumnValue(9, NonEmpty(m_state)),      ColumnValue(10, NonEmpty(m_zip)),
            ColumnValue(11, NonEmpty(m_hphone)),    ColumnValue(12, NonEmpty(m_wphone)),
            ColumnValue(13, NonEmpty(m_fax)),       ColumnValue(14, NonEmpty(m_cell)),
            ColumnValue(15, NonEmpty(m_email)),     ColumnValue(16, NonEmpty(m_ownerCode)),
            ColumnValue(17, qint64(m_leadtype)),    ColumnValue(18, m_datein),
            ColumnValue(19, m_statusid),            ColumnValue(20, m_regioncode),
            ColumnValue(21, m_leadCode),            ColumnValue(22, NonEmpty(m_county)),
            ColumnValue(23, NonEmpty(m_country)),   ColumnValue(24, m_repId),
            ColumnValue(26, m_hasNotes),            ColumnValue(27, m_hasFollowups),
            ColumnValue(31, m_dateSold), ColumnValue(34, m_soldPrice),
            ColumnValue(36, m_trackingId),          ColumnValue(37, m_ownerEmail),
            ColumnValue(39, m_notifyOnly),
            ColumnValue(QStringLiteral("reserved2"),
                        m_reserved2.isEmpty() ? QStringLiteral("Unknown") : m_reserved2)};
        result = StoreNumberedKey(SaveRow(GetConnection(), r), m_leadId);
    });
    return result;
}

bool Lead::Delete()
{
    return DeleteRecord(GetConnection(), QStringLiteral("Lead"), QStringLiteral("leadid"), m_leadId);
}
