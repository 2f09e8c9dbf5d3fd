/*
 * Keeps a keyed collection of lead records and moves leads between installations as XML.
 * GetLeadXML writes a lead's row, custom fields and notes as attributes; UpdateDisconnectedRS
 * reads such a text back, finds each lead by its tracking id and updates or inserts it in one
 * transaction. Both sides depend on the same element names and on lower-case attribute names.
 * Create and the two Remove methods keep the collection in step with the Lead table, through
 * TempLead's Save and Delete.
 */
#include "templeads.h"

#include "databaseconnection.h"
#include "enginecall.h"
#include "engineconnection.h"
#include "installationmessages.h"
#include "enginehistory.h"
#include "recordstore.h"
#include "transaction.h"
#include "twerror.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Engine {

namespace {
const QString kXmlSource = QStringLiteral("UpdateDisconnectedRS");
// The lead columns an import copies: the row's own data and state, never its number
// (given here), its tracking id (which finds the row) or what follows it.
const QString kFirstCopied = QStringLiteral("fname");
// The two names are the ends of a range in the table's own column order, so a column placed
// between them is copied without a change here, and one placed outside is not.
const QString kLastCopied = QStringLiteral("issold");

// The lead table's columns from the first copied to the last, as the table spells them.
QStringList copiedColumns(const QSqlDatabase &db)
{
    const QStringList all = DatabaseConnection::TableColumns(db, QStringLiteral("Lead"));
    const qsizetype first = all.indexOf(kFirstCopied);
    const qsizetype last = all.indexOf(kLastCopied);
    // indexOf gives -1 for a missing name, so a missing last column also fails the second test.
    if (first < 0 || last < first)
        throw TwError(TwErr::Fail, kXmlSource, QStringLiteral("The lead table lacks its data columns"));
    // Both ends are included: with first at 1 and last at 5, mid(1, 5) returns the columns at 1 to
    // 5.
    return all.mid(first, last - first + 1);
}

void writeRow(QXmlStreamWriter &xml, const QString &element, const QSqlRecord &row)
{
    xml.writeStartElement(element);
    for (int i = 0; i < row.count(); ++i) {
        if (row.isNull(i))
            continue;   // a missing attribute reads back as Null
        // XML names are case-sensitive, and the import looks attributes up by lower-case column
        // name, whatever case the database reports.
        xml.writeAttribute(row.fieldName(i).toLower(), row.value(i).toString());
    }
    xml.writeEndElement();
}

// One Lead element of the export, held as text until the import writes it. Custom fields are kept
// by name because their ids are given by each database.
struct ImportedLead
{
    QXmlStreamAttributes lead;
    QList<std::pair<QString, QString>> custom;   // field name, value
};

QList<ImportedLead> readXml(const QString &xmlText)
{
    QList<ImportedLead> leads;
    QXmlStreamReader xml(xmlText);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Leads"))
        throw TwError(TwErr::InvalidCall, kXmlSource, QStringLiteral("The text is no lead export"));
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Lead")) {
            // Reads past the whole unknown element; otherwise the next readNextStartElement would
            // step into its children.
            xml.skipCurrentElement();
            continue;
        }
        ImportedLead lead;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("LeadData")) {
                lead.lead = xml.attributes();
            } else if (xml.name() == QLatin1String("LeadCustomData")) {
                const auto a = xml.attributes();
                lead.custom.append({a.value(QLatin1String("columnname")).toString(),
                                    a.value(QLatin1String("customdata")).toString()});
            }
            // Moves to the end of the child just looked at, so that the inner loop goes on with
            // its next sibling. Elements not named above, such as LeadNoteHistoryData, are passed
            // over here too, so exported notes are not imported.
            xml.skipCurrentElement();
        }
        leads.append(lead);
    }
    // The loops also end when the XML is malformed or cut short. Without this test the leads read
    // up to that point would be taken for the complete export.
    if (xml.hasError())
        throw TwError(TwErr::InvalidCall, kXmlSource, QStringLiteral("The lead export cannot be read: ") + xml.errorString());
    return leads;
}

// Returns the id of the custom field with this name, adding the field when there is none. A new
// name used by two leads of one import is added for the first and found for the second.
qint64 customFieldId(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery q = RecordStore::Select(db, QStringLiteral("SELECT leadcustomid FROM LeadCustomColumns WHERE columnname = ?"),
                                      {name}, kXmlSource);
    if (q.next())
        return q.value(0).toLongLong();
    // Releases the finished select before the same connection is used for the insert.
    q.finish();
    CallCache::Forget(QStringLiteral("customid/"));
    RecordStore::SaveRequest add{.table = QStringLiteral("LeadCustomColumns"),
                                 .keyColumn = QStringLiteral("leadcustomid"), .key = QVariant(),
                                 .insert = true, .autoKey = true,
                                 .values = {RecordStore::ColumnValue(1, name), RecordStore::ColumnValue(2, QStringLiteral("1")),
                                           RecordStore::ColumnValue(3, 1)}};
    return RecordStore::SaveRow(db, add).toLongLong();
}
} // namespace

qint64 TempLeads::GetNewCount(const QDateTime &timeStamp)
{
    // The lower bound is one second after the stamp: for 10:00:00 the count starts at 10:00:01, so
    // a lead entered at the stamp itself is left out. Leads dated later than now are not counted
    // either, and a stamp in the future gives 0.
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                      QStringLiteral("SELECT COUNT(*) FROM Lead WHERE datein >= ? AND datein <= ? AND deleted = 0"),
                                      {timeStamp.addSecs(1), QDateTime::currentDateTime()},
                                      QStringLiteral("GetNewCount"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString TempLeads::GetLeadXML(qint64 leadId)
{
    const QSqlDatabase db = EngineConnection::GetConnection();
    const QString source = QStringLiteral("GetLeadXML");
    QSqlQuery lead = RecordStore::Select(db, QStringLiteral("SELECT * FROM Lead WHERE leadid = ?"), {leadId}, source);
    // An unknown id gives an empty string, not an empty Leads document.
    if (!lead.next())
        return {};
    QString out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Leads"));
    xml.writeStartElement(QStringLiteral("Lead"));
    writeRow(xml, QStringLiteral("LeadData"), lead.record());
    lead.finish();
    // The join adds columnname, which the import needs to match fields across databases; the
    // exported ids are not read back. A custom value whose field definition is gone drops out of
    // the export.
    QSqlQuery custom = RecordStore::Select(
        db,
        QStringLiteral("SELECT d.leadid, d.customdataid, d.leadcustomid, d.customdata, c.columnname "
                       "FROM customdata d JOIN LeadCustomColumns c ON c.leadcustomid = d.leadcustomid "
                       "WHERE d.leadid = ? ORDER BY d.customdataid"),
        {leadId}, source);
    while (custom.next())
        writeRow(xml, QStringLiteral("LeadCustomData"), custom.record());
    QSqlQuery notes = RecordStore::Select(db, QStringLiteral("SELECT * FROM LeadNotes WHERE leadid = ? ORDER BY leadnoteid"),
                                          {leadId}, source);
    while (notes.next())
        writeRow(xml, QStringLiteral("LeadNoteHistoryData"), notes.record());
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QString TempLeads::GetLeadTXT(qint64 leadId)
{
    return InstallationMessages::LeadText(leadId, false);
}

void TempLeads::UpdateDisconnectedRS(const QString &xmlText)
{
    // The text is parsed completely before the transaction opens, so an unreadable export fails
    // before a row is touched.
    const QList<ImportedLead> leads = readXml(xmlText);
    const QSqlDatabase db = EngineConnection::GetConnection();
    const QStringList columns = copiedColumns(db);
    Transaction tx(db);
    for (const ImportedLead &lead : leads) {
        // A lead without a tracking id cannot be matched: leadId stays 0, and importing the same
        // text twice inserts it twice.
        const QString trackingId = lead.lead.value(QLatin1String("trackingid")).toString();
        qint64 leadId = 0;
        if (!trackingId.isEmpty()) {
            QSqlQuery q = RecordStore::Select(db, QStringLiteral("SELECT leadid FROM Lead WHERE trackingid = ?"),
                                              {trackingId}, kXmlSource);
            if (q.next())
                leadId = q.value(0).toLongLong();
        }
        QList<RecordStore::ColumnValue> values;
        for (const QString &column : columns) {
            const QString name = column.toLower();
            // An attribute the export left out becomes Null and overwrites what the row held, so
            // the copied columns end up as they were in the source. An empty attribute stays an
            // empty string.
            const QVariant value = lead.lead.hasAttribute(name) ? QVariant(lead.lead.value(name).toString()) : QVariant();
            values.append(RecordStore::ColumnValue(column, value));
        }
        // A new row takes over the sender's tracking id instead of getting one of its own; that is
        // how a later import of the same lead finds it.
        if (leadId == 0 && !trackingId.isEmpty())
            values.append(RecordStore::ColumnValue(QStringLiteral("trackingid"), trackingId));
        RecordStore::SaveRequest save{.table = QStringLiteral("Lead"), .keyColumn = QStringLiteral("leadid"),
                                      .key = leadId, .insert = leadId == 0, .autoKey = true,
                                      .values = values};
        // For an insert the row's number is known only now, and the custom data below is stored
        // under it.
        leadId = RecordStore::SaveRow(db, save).toLongLong();

        // The lead's custom values are replaced as a set: if A and B are stored and the import
        // carries only A, B is gone afterwards.
        RecordStore::Execute(db, QStringLiteral("DELETE FROM customdata WHERE leadid = ?"), {leadId}, kXmlSource);
        for (const auto &[name, value] : lead.custom) {
            if (name.isEmpty())
                continue;
            RecordStore::Execute(db, QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES (?, ?, ?)"),
                                 {value, customFieldId(db, name), leadId}, kXmlSource);
        }
    }
    // Reached only after the last lead; an error in one lead throws past the commit for the whole
    // import.
    tx.commit();
}

TempLeads::Ptr TempLeads::Create(const QVariant &address1, const QVariant &address2, const QVariant &cell,
                                 const QVariant &city, const QVariant &companyname, const QVariant &country,
                                 const QVariant &county, const QDateTime &datein, const QVariant &dob,
                                 const QVariant &email, const QVariant &fax, const QVariant &fname,
                                 const QVariant &hphone, const QVariant &leadcode, qint64 leadId, qint32 leadtype,
                                 const QVariant &lname, const QVariant &mi, const QVariant &regionCode,
                                 const QVariant &social, const QVariant &state, qint32 statusid,
                                 const QVariant &wphone, const QVariant &zip, qint32 repid, bool save)
{
    const QString source = QStringLiteral("Create");
    // These three must have a value. The test comes before the record is built, so a Null neither
    // saves a row nor adds an element.
    if (leadcode.isNull() || regionCode.isNull() || dob.isNull())
        throw TwError(TwErr::InvalidUseOfNull, source, QStringLiteral("Invalid use of Null"));
    auto lead = std::make_shared<TempLead>();
    lead->Repid = repid;
    lead->Address1 = RecordStore::Text(address1);
    lead->Address2 = RecordStore::Text(address2);
    lead->Cell = RecordStore::Text(cell);
    lead->City = RecordStore::Text(city);
    lead->Companyname = RecordStore::Text(companyname);
    lead->Country = RecordStore::Text(country);
    lead->County = RecordStore::Text(county);
    lead->Datein = datein;
    lead->Dob = RecordStore::Date(dob);
    lead->Email = RecordStore::Text(email);
    lead->Fax = RecordStore::Text(fax);
    lead->Fname = RecordStore::Text(fname);
    lead->Hphone = RecordStore::Text(hphone);
    lead->Leadcode = leadcode.toString();
    lead->LeadID = leadId;
    lead->Leadtype = leadtype;
    lead->Lname = RecordStore::Text(lname);
    lead->Mi = RecordStore::Text(mi);
    lead->RegionCode = regionCode.toString();
    lead->Social = RecordStore::Text(social);
    lead->state = RecordStore::Text(state);
    lead->Statusid = statusid;
    lead->Wphone = RecordStore::Text(wphone);
    lead->Zip = RecordStore::Text(zip);
    if (save)
        lead->Save();
    // The key is read after Save, so it reflects LeadID as Save leaves it. A lead passed with id 0
    // and not saved is filed under "0".
    Add(lead, QString::number(lead->LeadID));
    return lead;
}

void TempLeads::Remove(int position)
{
    // The row goes first: if Delete throws, the element stays in the collection.
    Item(position)->Delete();
    RemoveElement(position);
}

void TempLeads::Remove(const QString &key)
{
    const auto lead = Item(key);
    lead->Delete();
    // RemoveElement takes a position, so the element is looked up again by pointer, counting from
    // 1. The loop must stop after the removal, as the positions behind it have moved.
    for (int i = 1; i <= Count(); ++i) {
        if (Item(i) == lead) {
            RemoveElement(i);
            break;
        }
    }
}

void TempLeads::AddLeadHistory(qint64 leadId, const QString &textNotes)
{
    // The qualifier is needed: the bare name would find this method and call it without end.
    Engine::AddLeadHistory(leadId, textNotes);
}

} // namespace Engine
