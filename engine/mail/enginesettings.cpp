#include "enginesettings.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "mailpassword.h"
#include "recordstore.h"
#include "twerror.h"

#include <QSqlQuery>

namespace Engine {

namespace {
// First column of the first row; no row gives the default. A Null fails like a bad
// conversion would, so a damaged settings row is reported rather than read as empty.
QVariant firstValue(const QString &sql, const QString &source, const QVariant &whenNoRow)
{
    QSqlQuery q = RecordStore::Select(EngineConnection::GetConnection(), sql, {}, source);
    if (!q.next())
        return whenNoRow;
    const QVariant v = q.value(0);
    if (v.isNull())
        throw TwError(TwErr::InvalidUseOfNull, source, QStringLiteral("Invalid use of Null"));
    return v;
}

// The engine never writes the settings row, so within one call a value read once holds.
QString text(const QString &column, const QString &source)
{
    return CallCache::Value(QStringLiteral("settings/") + column, [&] {
               return firstValue(QStringLiteral("SELECT %1 FROM GeneralInfo").arg(column), source, QString());
           }).toString();
}
} // namespace

QString GetUserFromAddress() { return text(QStringLiteral("userfromaddress"), QStringLiteral("GetUserFromAddress")); }
bool GetSmtpAuth()
{
    return firstValue(QStringLiteral("SELECT smtpauth FROM GeneralInfo"), QStringLiteral("GetSmtpAuth"), 0).toLongLong() != 0;
}
QString GetPopServer() { return text(QStringLiteral("userpopserver"), QStringLiteral("GetPopServer")); }
QString GetPopUserName() { return text(QStringLiteral("username"), QStringLiteral("GetPopUserName")); }
QString GetPopPassword() { return MailPassword::Unseal(text(QStringLiteral("password"), QStringLiteral("GetPopPassword"))); }
QString GetSmtpServer() { return text(QStringLiteral("usersmtpserver"), QStringLiteral("GetSmtpServer")); }
QString GetSmtpUserName() { return text(QStringLiteral("smtpusername"), QStringLiteral("GetSmtpUserName")); }
QString GetSmtpPassword() { return MailPassword::Unseal(text(QStringLiteral("smtppwd"), QStringLiteral("GetSmtpPassword"))); }

QString GetOwnerCode() { return text(QStringLiteral("accesscode"), QStringLiteral("GetOwnerCode")); }
QString GetPhoneFormatWork() { return text(QStringLiteral("phwork"), QStringLiteral("GetPhoneFormatWork")); }
QString GetPhoneFormatOther() { return text(QStringLiteral("phother"), QStringLiteral("GetPhoneFormatOther")); }
long GetMailType()
{
    return long(firstValue(QStringLiteral("SELECT mailset FROM GeneralInfo"), QStringLiteral("GetMailType"), 0).toLongLong());
}
qint64 GetSystemRepId()
{
    return firstValue(QStringLiteral("SELECT repid FROM Rep WHERE issystem<>0"), QStringLiteral("GetSystemRepId"), 0).toLongLong();
}

} // namespace Engine
