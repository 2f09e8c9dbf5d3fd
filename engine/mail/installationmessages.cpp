#include "installationmessages.h"

#include "engineconnection.h"
#include "enginesettings.h"
#include "messagelines.h"
#include "phoneformat.h"
#include "recordstore.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// One body line; a Null column gives the key, the colon and the blank alone. Key and value
// stay on their line: a line break inside a value (an address typed or imported with a
// second line) would otherwise reach the peer as a key line of its own.
QString line(const QString &key, const QVariant &value)
{
    return MessageLines::SingleLine(key) + QStringLiteral(": ")
        + (value.isNull() ? QString() : MessageLines::SingleLine(value.toString())) + kCrLf;
}

struct Field
{
    const char *key;
    const char *column;
};

// The machine layout: the keys are the lead's column names, in the order the peer expects.
const Field kMachine[] = {
    {"trackingid", "trackingid"}, {"leadcode", "leadcode"}, {"regioncode", "regioncode"},
    {"lname", "lname"},           {"fname", "fname"},       {"mi", "mi"},
    {"address1", "address1"},     {"address2", "address2"}, {"city", "city"},
    {"state", "state"},           {"zip", "zip"},           {"county", "county"},
    {"country", "country"},       {"hphone", "hphone"},     {"wphone", "wphone"},
    {"fax", "fax"},               {"email", "email"},       {"statusid", "statusid"},
    {"owneremail", "owneremail"}, {"ownercode", "ownercode"},
};

// The labelled layout for a rep who reads the lead himself.
const Field kHuman[] = {
    {"Tracking ID", "trackingid"}, {"Lead Source", "leadcode"}, {"Region Code", "regioncode"},
    {"Last Name", "lname"},        {"First Name", "fname"},     {"Middle", "mi"},
    {"Address1", "address1"},      {"Address2", "address2"},    {"City", "city"},
    {"State", "state"},            {"Zip", "zip"},              {"County", "county"},
    {"Country", "country"},        {"Home Phone", "hphone"},    {"Work Phone", "wphone"},
    {"Fax", "fax"},                {"Email", "email"},
};
} // namespace

const QString InstallationMessages::NewLeadSubject = QStringLiteral("** New Lead ** Auto-generated from Tarnwick");
const QString InstallationMessages::LeadUpdateSubject =
    QStringLiteral("** Lead Update ** Auto-generated from Tarnwick **DO NOT REMOVE");
const QString InstallationMessages::LeadNoteSubject =
    QStringLiteral("** Lead Note ** Auto-generated from Tarnwick **DO NOT REMOVE");
const QString InstallationMessages::RepUpdateSubject =
    QStringLiteral("** Rep Update ** Auto-generated from Tarnwick **DO NOT REMOVE");
const QString InstallationMessages::ReceiptSubjectPrefix = QStringLiteral("TWRCPT|");
const QString InstallationMessages::ReceiptBody = QStringLiteral("Tarnwick Receipt Only --Do not Remove !!");

QString InstallationMessages::LeadText(qint64 leadId, bool hasTW)
{
    const QSqlDatabase db = EngineConnection::GetConnection();
    QSqlQuery lead = RecordStore::Select(db, QStringLiteral("SELECT * FROM Lead WHERE leadid = ?"), {leadId},
                                         QStringLiteral("GetLeadTXT"));
    if (!lead.next())
        return {};
    const QSqlRecord row = lead.record();
    QString text;
    if (hasTW) {
        for (const Field &f : kMachine)
            text += line(QLatin1String(f.key), row.value(QLatin1String(f.column)));
    } else {
        // The rep reads the numbers as the program shows them; the machine layout keeps
        // them as stored, for the peer to store.
        const QString work = Engine::GetPhoneFormatWork();
        const QString other = Engine::GetPhoneFormatOther();
        text = QStringLiteral("Lead Info") + kCrLf;
        for (const Field &f : kHuman) {
            const QLatin1String column(f.column);
            QVariant value = row.value(column);
            const bool number = !value.toString().trimmed().isEmpty();
            if (number && (column == QLatin1String("hphone") || column == QLatin1String("fax")))
                value = PhoneFormat::Shown(value.toString(), other);
            else if (number && column == QLatin1String("wphone"))
                value = PhoneFormat::Shown(value.toString(), work);
            text += line(QLatin1String(f.key), value);
        }
    }
    lead.finish();

    QSqlQuery custom = RecordStore::Select(
        db,
        QStringLiteral("SELECT c.columnname, d.customdata FROM customdata d "
                       "JOIN LeadCustomColumns c ON c.leadcustomid = d.leadcustomid "
                       "WHERE d.leadid = ? ORDER BY d.customdataid"),
        {leadId}, QStringLiteral("GetLeadTXT"));
    while (custom.next())
        text += line(custom.value(0).toString(), custom.value(1));
    return text;
}

QString InstallationMessages::NoteText(qint64 noteId, const QString &leadTrackingId)
{
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(),
                                      QStringLiteral("SELECT notedate, notetype, notes FROM LeadNotes WHERE leadnoteid = ?"),
                                      {noteId}, QStringLiteral("GetNoteTXT"));
    if (!q.next())
        return {};
    return NoteBody(leadTrackingId, q.value(0), q.value(1), q.value(2));
}

QString InstallationMessages::NoteBody(const QString &leadTrackingId, const QVariant &noteDate, const QVariant &noteType,
                                       const QVariant &notes)
{
    return line(QStringLiteral("trackingid"), leadTrackingId)
        + line(QStringLiteral("notedate"),
               noteDate.isNull() ? QVariant() : QVariant(NoteDateText(RecordStore::Date(noteDate))))
        + line(QStringLiteral("notetype"), QString::number(RecordStore::Long(noteType)))
        // The note is the one value of several lines; it comes last, and the receiver reads
        // it to the end of the body, so its lines are no keys.
        + QStringLiteral("note: ") + (notes.isNull() ? QString() : notes.toString()) + kCrLf;
}

QString InstallationMessages::RepText(const QString &trackingId, const QString &repEmail, const QString &repFirst,
                                      const QString &repLast, const QString &repMiddle, const QString &ownerName)
{
    return line(QStringLiteral("trackingid"), trackingId) + line(QStringLiteral("repemail"), repEmail)
        + line(QStringLiteral("repfirst"), repFirst) + line(QStringLiteral("replast"), repLast)
        + line(QStringLiteral("repmi"), repMiddle) + line(QStringLiteral("repownername"), ownerName);
}

QString InstallationMessages::NoteDateText(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    if (date.time() == QTime(0, 0))
        return date.date().toString(Qt::ISODate);
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime InstallationMessages::NoteDateFromText(const QString &text)
{
    return RecordStore::Date(text.trimmed());
}
