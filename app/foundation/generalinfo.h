#pragma once
// The installation's settings row: owner, mail account, assignment mode, phone formats and
// the owner code. The table has one row and no key; Save always writes that row.

#include "columntable.h"
#include <QString>

class Generalinfo
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    const QString &Usercompany() const { return m_usercompany; }
    void setUsercompany(const QString &v) { m_usercompany = v; }
    const QString &Userfname() const { return m_userfname; }
    void setUserfname(const QString &v) { m_userfname = v; }
    const QString &Userfromaddress() const { return m_userfromaddress; }
    void setUserfromaddress(const QString &v) { m_userfromaddress = v; }
    const QString &Userlname() const { return m_userlname; }
    void setUserlname(const QString &v) { m_userlname = v; }
    const QString &Usersmtpserver() const { return m_usersmtpserver; }
    void setUsersmtpserver(const QString &v) { m_usersmtpserver = v; }
    int AutoAssign() const { return m_autoAssign; }
    void setAutoAssign(int v) { m_autoAssign = v; }
    bool UseMapi() const { return m_useMapi; }
    void setUseMapi(bool v) { m_useMapi = v; }
    const QString &UserPOPServer() const { return m_userPOPServer; }
    void setUserPOPServer(const QString &v) { m_userPOPServer = v; }
    const QString &Username() const { return m_username; }
    void setUsername(const QString &v) { m_username = v; }
    // In clear while in memory; sealed only in the row.
    const QString &Password() const { return m_password; }
    void setPassword(const QString &v) { m_password = v; }
    const QString &AccessCode() const { return m_accessCode; }
    void setAccessCode(const QString &v) { m_accessCode = v; }
    int MailSet() const { return m_mailSet; }
    void setMailSet(int v) { m_mailSet = v; }
    int AutoLimit() const { return m_autoLimit; }
    void setAutoLimit(int v) { m_autoLimit = v; }
    const QString &DefMapiFolder() const { return m_defMapiFolder; }
    void setDefMapiFolder(const QString &v) { m_defMapiFolder = v; }
    const QString &PhoneFormatWork() const { return m_phoneFormatWork; }
    void setPhoneFormatWork(const QString &v) { m_phoneFormatWork = v; }
    const QString &PhoneFormatOther() const { return m_phoneFormatOther; }
    void setPhoneFormatOther(const QString &v) { m_phoneFormatOther = v; }
    bool SMTPAuth() const { return m_smtpAuth; }
    void setSMTPAuth(bool v) { m_smtpAuth = v; }
    const QString &SMTPUserName() const { return m_smtpUserName; }
    void setSMTPUserName(const QString &v) { m_smtpUserName = v; }
    // In clear while in memory; sealed only in the row.
    const QString &SMTPPWD() const { return m_smtpPwd; }
    void setSMTPPWD(const QString &v) { m_smtpPwd = v; }
    // Held in memory only; never stored.
    int AutoCheck() const { return m_autoCheck; }
    void setAutoCheck(int v) { m_autoCheck = v; }

    // Writes every property into the settings row, adding the row when the table is empty.
    // The two mail passwords are stored sealed.
    void Save();

private:
    QString m_usercompany;
    QString m_userfname;
    QString m_userfromaddress;
    QString m_userlname;
    QString m_usersmtpserver;
    int m_autoAssign = 0;
    bool m_useMapi = false;
    QString m_userPOPServer;
    QString m_username;
    QString m_password;
    QString m_accessCode;
    int m_mailSet = 0;
    int m_autoLimit = 0;
    QString m_defMapiFolder;
    QString m_phoneFormatWork;
    QString m_phoneFormatOther;
    bool m_smtpAuth = false;
    QString m_smtpUserName;
    QString m_smtpPwd;
    int m_autoCheck = 0;
};
