/*
 * Writes the owner's settings to GeneralInfo as one row: Save looks for the first row, then
 * rewrites it or inserts one if the table is empty. The lookup and the write share one
 * transaction, and both passwords pass through storedPassword on the way to the row.
 */
#include "generalinfo.h"

#include "mailpassword.h"
#include "modconnection.h"
#include "recordstore.h"
#include "systemhelpers.h"
#include "transaction.h"

#include <QSqlQuery>

const ColumnTable &Generalinfo::Columns()
{
    // Save writes these same columns, so a column added here needs its value in the list there
    // too.
    static const ColumnTable t(QStringLiteral("GeneralInfo"),
                               {"Usercompany", "Userfname", "Userfromaddress", "Userlname", "Usersmtpserver",
                                "AutoAssign", "usemapi", "userpopserver", "username", "password", "accesscode",
                                "mailset", "autolimit", "defmapifolder", "phwork", "phother", "smtpauth",
                                "smtpusername", "smtppwd"});
    return t;
}

namespace {
// A blank password stays the single blank the mail engine knows as "none"; anything else
// is sealed.
QString storedPassword(const QString &clear)
{
    // The comparison uses the result of NonEmpty and not the raw text, because that result is what
    // gets stored or sealed.
    const QString value = NonEmpty(clear);
    return value == QStringLiteral(" ") ? value : MailPassword::Seal(value);
}
} // namespace

void Generalinfo::Save()
{
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [this] {
        using RecordStore::ColumnValue;
        QSqlDatabase db = GetConnection();
        Transaction transaction(db);

        // The table has no key column: the settings are its first row in storage order.
        QSqlQuery first = RecordStore::Select(
            db, QStringLiteral("SELECT rowid FROM GeneralInfo ORDER BY rowid"), {},
            QStringLiteral("Save"));
        // next() does two jobs: false means an empty table and so an insert, while true also
        // places the query on the row whose rowid becomes the key.
        RecordStore::SaveRequest r{.table = QStringLiteral("GeneralInfo"),
                                   .keyColumn = QStringLiteral("rowid"), .insert = !first.next()};
        if (!r.insert)
            r.key = first.value(0);
        // Ends the lookup before the same connection writes; the rowid has to be copied out by
        // then, since finish() gives up the result.
        first.finish();

        r.values = {
            ColumnValue(QStringLiteral("Usercompany"), m_usercompany),
            ColumnValue(QStringLiteral("Userfname"), m_userfname),
            ColumnValue(QStringLiteral("Userfromaddress"), NonEmpty(m_userfromaddress)),
            ColumnValue(QStringLiteral("Userlname"), m_userlname),
            ColumnValue(QStringLiteral("Usersmtpserver"), NonEmpty(m_usersmtpserver)),
            ColumnValue(QStringLiteral("AutoAssign"), m_autoAssign),
            ColumnValue(QStringLiteral("usemapi"), m_useMapi),
            ColumnValue(QStringLiteral("userpopserver"), NonEmpty(m_userPOPServer)),
            ColumnValue(QStringLiteral("username"), NonEmpty(m_username)),
            ColumnValue(QStringLiteral("password"), storedPassword(m_password)),
            ColumnValue(QStringLiteral("accesscode"), m_accessCode),
            ColumnValue(QStringLiteral("mailset"), m_mailSet),
            ColumnValue(QStringLiteral("autolimit"), m_autoLimit),
            ColumnValue(QStringLiteral("defmapifolder"), m_defMapiFolder),
            ColumnValue(QStringLiteral("phwork"), m_phoneFormatWork),
            ColumnValue(QStringLiteral("phother"), m_phoneFormatOther),
            ColumnValue(QStringLiteral("smtpauth"), m_smtpAuth),
            ColumnValue(QStringLiteral("smtpusername"), NonEmpty(m_smtpUserName)),
            ColumnValue(QStringLiteral("smtppwd"), storedPassword(m_smtpPwd)),
        };
        RecordStore::SaveRow(db, r);
        // Reached only when SaveRow has not thrown, so a failed write is not committed.
        transaction.commit();
    });
}
