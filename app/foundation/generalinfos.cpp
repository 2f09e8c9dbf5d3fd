/*
 * Turns the rows of the settings table into Generalinfo records held in this list. Load runs a
 * select built from the shared column list and passes each row to Create, which fills a record,
 * saves it when asked and adds it. The two mail passwords are unsealed on the way in, so the
 * records hold them in clear.
 */
#include "generalinfos.h"

#include "mailpassword.h"

using RecordStore::Long;
using RecordStore::Text;
using RecordStore::YesNo;

void Generalinfos::Load(LoadKind kind, const QVariantList &)
{
    // Any kind but All leaves the statement empty; the values argument is ignored.
    const QString sql = kind == All ? Generalinfo::Columns().Select() : QString();
    LoadRows(sql, {}, [this](const QSqlQuery &q) {
        auto v = [&q](const char *column) { return q.value(QLatin1String(column)); };
        // Columns are read by name, so their order in the select does not matter, but Create's
        // arguments are positional: two swapped strings would still compile. The closing false
        // keeps a load from writing the row back.
        Create(Text(v("usercompany")), Text(v("userfname")), Text(v("userfromaddress")),
               Text(v("userlname")), Text(v("usersmtpserver")), int(Long(v("autoassign"))),
               YesNo(v("usemapi")), Text(v("userpopserver")), Text(v("username")),
               MailPassword::Unseal(Text(v("password"))), Text(v("accesscode")),
               int(Long(v("mailset"))), int(Long(v("autolimit"))), Text(v("defmapifolder")),
               Text(v("phwork")), Text(v("phother")), YesNo(v("smtpauth")),
               Text(v("smtpusername")), MailPassword::Unseal(Text(v("smtppwd"))), false);
    });
}

std::shared_ptr<Generalinfo> Generalinfos::Create(
    const QString &usercompany, const QString &userfname, const QString &userfromaddress,
    const QString &userlname, const QString &usersmtpserver, int autoAssign, bool useMapi,
    const QString &userPOPServer, const QString &username, const QString &password,
    const QString &accessCode, int mailSet, int autoLimit, const QString &defMapiFolder,
    const QString &phoneFormatWork, const QString &phoneFormatOther, bool smtpAuth,
    const QString &smtpUserName, const QString &smtpPwd, bool save)
{
    auto info = std::make_shared<Generalinfo>();
    info->setUsercompany(usercompany);
    info->setUserfname(userfname);
    info->setUserfromaddress(userfromaddress);
    info->setUserlname(userlname);
    info->setUsersmtpserver(usersmtpserver);
    info->setAutoAssign(autoAssign);
    info->setUseMapi(useMapi);
    info->setUserPOPServer(userPOPServer);
    info->setUsername(username);
    info->setPassword(password);
    info->setAccessCode(accessCode);
    info->setMailSet(mailSet);
    info->setAutoLimit(autoLimit);
    info->setDefMapiFolder(defMapiFolder);
    info->setPhoneFormatWork(phoneFormatWork);
    info->setPhoneFormatOther(phoneFormatOther);
    info->setSMTPAuth(smtpAuth);
    info->setSMTPUserName(smtpUserName);
    info->setSMTPPWD(smtpPwd);
    // Saving comes first, so if Save throws, the record never joins the list.
    if (save)
        info->Save();
    Add(info);
    return info;
}
