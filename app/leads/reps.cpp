/*
 * Fills the collection from the Rep table, with a WHERE clause chosen by the kind of load, and
 * counts leads per status or per rep. Loading hands each accepted row to Create without saving, so
 * a loaded rep and a newly entered one are built the same way. The sign-in load checks the
 * password row by row, and the statistics of the loaded reps work on those held at the time, so a
 * load or Create has to come first.
 */
#include "reps.h"

#include "currentuser.h"
#include "modconnection.h"
#include "passwordhash.h"
#include "roles.h"

using namespace RecordStore;

namespace {
// Load reads these columns by position, for example 12 for pwd and 13 for srvrole, so a column put
// in the middle shifts every number after it. The blank at the end separates the clause that Load
// appends.
const QString kColumns = QStringLiteral(
    "SELECT repid, lastname, firstname, middle, inactive, email, fax, hphone, wphone, hastw, "
    "manager, username, pwd, srvrole FROM Rep ");

// The clause lands between the join and the GROUP BY and brings its own WHERE; an empty one counts
// the leads of all reps. Each question mark in it needs one value in binds, in the same order.
RowArray statistics(const QString &where, const QVariantList &binds)
{
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT s.statusdescription, COUNT(*) AS leadcount "
                                        "FROM Lead l LEFT JOIN Status s ON l.statusid = s.statusdescription ")
                             + where + QStringLiteral(" GROUP BY s.statusdescription"),
                         binds, QStringLiteral("GetRepStats"));
    return RowArray::Read(q);
}
} // namespace

RowArray Reps::GetRepStatsSales()
{
    return statistics(QString(), {});
}

RowArray Reps::GetRepStatsManager(qint64 repId)
{
    return statistics(QStringLiteral("WHERE l.repid = ?"), {repId});
}

RowArray Reps::GetRepStatsOfLoaded()
{
    if (Count() == 0)
        return {};
    QStringList marks;
    QVariantList binds;
    for (const auto &rep : *this) {
        marks << QStringLiteral("?");
        binds << rep->RepID();
    }
    // Ordered as each rep's own grouped query comes: by status within the rep. The leads are
    // counted from the rep and status index alone (the start waits for this on a large
    // database), and only the counts meet the status table.
    QSqlQuery q = Select(GetConnection(),
                         QStringLiteral("SELECT c.repid, s.statusdescription, SUM(c.leads) AS leadcount "
                                        "FROM (SELECT repid, statusid, COUNT(*) AS leads FROM Lead WHERE repid IN (")
                             + marks.join(QLatin1Char(','))
                             + QStringLiteral(") GROUP BY repid, statusid) c "
                                              "LEFT JOIN Status s ON c.statusid = s.statusdescription "
                                              "GROUP BY c.repid, s.statusdescription "
                                              "ORDER BY c.repid, s.statusdescription"),
                         binds, QStringLiteral("GetRepStats"));
    return RowArray::Read(q);
}

void Reps::Load(LoadKind loadType, const QVariantList &values)
{
    QString sql;
    QVariantList binds;
    switch (loadType) {
    case All: sql = kColumns + QStringLiteral("ORDER BY firstname"); break;
    case ById: sql = kColumns + QStringLiteral("WHERE repid = ?"); binds = {values.value(0)}; break;
    case NotSystem: sql = kColumns + QStringLiteral("WHERE issystem = 0 ORDER BY firstname"); break;
    case ActiveManagers:
        sql = kColumns + QStringLiteral("WHERE srvrole = ? AND inactive = 0 AND issystem = 0");
        binds = {qint64(RoleManager)};
        break;
    case SignIn:
        sql = kColumns + QStringLiteral("WHERE issystem = 0 AND inactive = 0 AND username = ?");
        binds = {values.value(0).toString()};
        break;
    case CurrentUserTeam:
        sql = kColumns + QStringLiteral("WHERE repid = ? OR manager = ?");
        binds = {CurrentUser().RepID(), CurrentUser().RepID()};
        break;
    case WithoutProgram: sql = kColumns + QStringLiteral("WHERE hastw = 0 ORDER BY firstname"); break;
    case SystemRep: sql = kColumns + QStringLiteral("WHERE issystem <> 0 ORDER BY firstname"); break;
    default: break;
    }
    // An empty user name never signs anybody in.
    if (loadType == SignIn && binds.value(0).toString().isEmpty()) {
        // The impossible condition keeps a valid statement that yields no rows. The user name has
        // to leave the binds with it, since no question mark is left to take it.
        sql = kColumns + QStringLiteral("WHERE 1 = 0");
        binds.clear();
    }
    const QString given = values.value(1).toString();
    LoadRows(sql, binds, [&](const QSqlQuery &q) {
        // The stored password is checked here, never in a statement.
        if (loadType == SignIn && !PasswordHash::Verify(Text(q.value(12)), given))
            return;
        // The hash isn't handed on: the empty password leaves the rep's new-password mark unset,
        // so saving a loaded rep doesn't touch pwd. The numbers follow kColumns, while the
        // arguments follow Create's order.
        Create(Text(q.value(5)), Text(q.value(6)), Text(q.value(2)), Text(q.value(7)),
               YesNo(q.value(4)), Text(q.value(1)), Text(q.value(3)), Long(q.value(0)),
               Text(q.value(8)), YesNo(q.value(9)), Text(q.value(11)), QString(),
               long(Long(q.value(13))), Long(q.value(10)), false);
    });
}

Reps::Ptr Reps::Create(const QString &email, const QString &fax, const QString &firstname,
                       const QString &hphone, bool inactive, const QString &lastname,
                       const QString &middle, qint64 repId, const QString &wphone, bool hasTW,
                       const QString &username, const QString &password, long role,
                       qint64 manager, bool save)
{
    auto rep = std::make_shared<Rep>();
    rep->setEmail(email);
    rep->setFax(fax);
    rep->setFirstname(firstname);
    rep->setHphone(hphone);
    rep->setInactive(inactive);
    rep->setLastname(lastname);
    rep->setMiddle(middle);
    rep->setRepID(repId);
    rep->setWphone(wphone);
    rep->setHasTW(hasTW);
    rep->setUsername(username);
    rep->setPassword(password);
    rep->setRole(role);
    rep->setManager(manager);
    if (save)
        rep->Save();
    // Saving comes first because the key is taken from the rep's id at this moment; an unsaved rep
    // with id 0 goes in under "0".
    Add(rep, QString::number(rep->RepID()));
    return rep;
}

qint64 Reps::LeadCount(qint64 repId)
{
    return CountWhere(GetConnection(), QStringLiteral("Lead"), QStringLiteral("repid"), repId);
}

bool Reps::EndsSignIn(qint64 repId, const Rep *after)
{
    if (!SignInRequired())
        return false;
    if (SignInRequired(repId))
        return false;
    // Reached only when sign-in hangs on this user. Any one of these ends it: the user is removed,
    // loses the Administrator role, turns inactive or has only blanks as a user name.
    if (!after || after->Role() != RoleAdministrator || after->Inactive() || after->Username().trimmed().isEmpty())
        return true;
    if (!after->Password().isEmpty())
        return false;
    // No new password: the stored one stays, if there is one.
    QSqlQuery stored = Select(GetConnection(), QStringLiteral("SELECT TRIM(pwd) <> '' FROM Rep WHERE repid = ?"),
                              {repId}, QStringLiteral("EndsSignIn"));
    // A new user, with id 0, has no stored password to fall back on, so without a new one the
    // answer is true. A missing row gives the same answer, as next() then fails.
    return !(repId != 0 && stored.next() && YesNo(stored.value(0)));
}
