/*
 * Fills the Rep, Lead and GeneralInfo tables through the program's own connection, which must be
 * open first. The inserting helpers go through exec(), and addRep() and addLead() return the new
 * row's id, so a test can hand a rep's id to its leads or to signIn(). The sign-in changes only
 * the current user in memory, not the database.
 */
#pragma once
// Rows the lead tests build on, written with plain statements so that each test states
// exactly what the database holds.

#include "currentuser.h"
#include "modconnection.h"
#include "recordstore.h"
#include "rep.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

namespace LeadFixture {

using TestSupport::Value;
inline QVariant value(const QString &sql, const QVariantList &binds = {})
{
    return Value(sql, binds);
}

inline qint64 count(const QString &sql, const QVariantList &binds = {})
{
    // A NULL result becomes 0.
    return value(sql, binds).toLongLong();
}

inline void exec(const QString &sql, const QVariantList &binds = {})
{
    RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("test"));
}

inline qint64 addRep(const QString &first, const QString &last, long role, qint64 manager = 0,
                     const QString &email = QString(), const QString &username = QString(),
                     const QString &pwd = QString(), bool inactive = false)
{
    exec(QStringLiteral("INSERT INTO Rep (firstname, lastname, srvrole, manager, email, username, pwd, inactive) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {first, last, qint64(role), manager, email, username + QStringLiteral(""), pwd + QStringLiteral(""),
          inactive ? 1 : 0});
    // Relies on the row just inserted having the highest id.
    return count(QStringLiteral("SELECT MAX(repid) FROM Rep"));
}

// A lead with its last name, rep and any further columns; datein defaults to now.
inline qint64 addLead(const QString &lname, qint64 repId, const QVariantMap &more = {})
{
    // The three lists grow in step, so each column keeps its mark and value. An extra "city" gives
    // "(lname,repid,city) VALUES (?,?,?)". The map must not repeat lname or repid, which would
    // name a column twice.
    QStringList names{QStringLiteral("lname"), QStringLiteral("repid")};
    QVariantList values{lname, repId};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        names << it.key();
        values << it.value();
        marks << QStringLiteral("?");
    }
    exec(QStringLiteral("INSERT INTO Lead (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), values);
    return count(QStringLiteral("SELECT MAX(leadid) FROM Lead"));
}

inline void setSettings(const QString &accessCode, long mailset, const QString &fromAddress,
                        const QString &first = QStringLiteral("Olga"), const QString &last = QStringLiteral("Owner"))
{
    // Earlier rows go first, so the table holds exactly one.
    exec(QStringLiteral("DELETE FROM GeneralInfo"));
    exec(QStringLiteral("INSERT INTO GeneralInfo (accesscode, mailset, userfromaddress, userfname, userlname) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {accessCode, qint64(mailset), fromAddress, first, last});
}

inline void signIn(long role, qint64 repId)
{
    // Only role and id are set; the user's other fields keep their values.
    CurrentUser().setRole(role);
    CurrentUser().setRepID(repId);
}

} // namespace LeadFixture
