#pragma once
// One user: sales rep, manager or administrator, or the one system rep that holds the
// unassigned leads. The password is kept in the table only as a one-way hash.

#include <QString>

class Rep
{
public:
    long Role() const { return m_role; }
    void setRole(long v) { m_role = v; }
    qint64 Manager() const { return m_manager; }
    void setManager(qint64 v) { m_manager = v; }
    QString Username() const { return m_username; }
    void setUsername(const QString &v) { m_username = v; }
    // A new password to be stored at the next Save; a loaded rep carries none.
    QString Password() const { return m_password; }
    void setPassword(const QString &v);

    // Inserts when RepID is 0, else updates; 0 when the row to update is gone.
    qint64 Save();
    bool Delete();

    QString Wphone() const { return m_wphone; }
    void setWphone(const QString &v) { m_wphone = v; }
    qint64 RepID() const { return m_repId; }
    void setRepID(qint64 v) { m_repId = v; }
    // Kept in memory only.
    QString Regioncode() const { return m_regioncode; }
    void setRegioncode(const QString &v) { m_regioncode = v; }
    QString Middle() const { return m_middle; }
    void setMiddle(const QString &v) { m_middle = v; }
    QString Lastname() const { return m_lastname; }
    void setLastname(const QString &v) { m_lastname = v; }
    bool Inactive() const { return m_inactive; }
    void setInactive(bool v) { m_inactive = v; }
    QString Hphone() const { return m_hphone; }
    void setHphone(const QString &v) { m_hphone = v; }
    QString Firstname() const { return m_firstname; }
    void setFirstname(const QString &v) { m_firstname = v; }
    QString Fax() const { return m_fax; }
    void setFax(const QString &v) { m_fax = v; }
    QString Email() const { return m_email; }
    void setEmail(const QString &v) { m_email = v; }
    bool HasTW() const { return m_hasTW; }
    void setHasTW(bool v) { m_hasTW = v; }

private:
    long m_role = 0;
    qint64 m_manager = 0;
    QString m_username;
    QString m_password;
    bool m_passwordSet = false;
    QString m_wphone;
    qint64 m_repId = 0;
    QString m_regioncode;
    QString m_middle;
    QString m_lastname;
    bool m_inactive = false;
    QString m_hphone;
    QString m_firstname;
    QString m_fax;
    QString m_email;
    bool m_hasTW = false;
};
