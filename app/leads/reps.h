#pragma once
// A loaded set of users keyed by the decimal text of their rep id, with the per-status
// lead counts of the statistics panel.

#include "recordcollection.h"
#include "rep.h"
#include "rowarray.h"

#include <QVariantList>

class Reps : public RecordCollection<Rep>
{
public:
    // Columns 0 the status description (Null for leads whose status has no row), 1 the
    // number of leads; no rows when there are no leads.
    RowArray GetRepStatsSales();
    RowArray GetRepStatsManager(qint64 repId);
    // GetRepStatsManager of every rep of the collection from one grouped query: column 0
    // the rep id, then the two columns of GetRepStatsManager; by rep id, each rep's rows in
    // the order his own query gives them. A rep without leads has no rows.
    RowArray GetRepStatsOfLoaded();

    enum LoadKind { All = 1, ById = 2, NotSystem = 3, ActiveManagers = 4, SignIn = 5, CurrentUserTeam = 6, WithoutProgram = 7, SystemRep = 8 };
    // NotSystem: all but the system rep; SignIn: by user name and password;
    // CurrentUserTeam: the current user and those he manages; WithoutProgram: reps without
    // the program; the others as named.
    void Load(LoadKind kind, const QVariantList &values = {});

    Ptr Create(const QString &email, const QString &fax, const QString &firstname,
               const QString &hphone, bool inactive, const QString &lastname,
               const QString &middle, qint64 repId, const QString &wphone, bool hasTW,
               const QString &username, const QString &password, long role, qint64 manager,
               bool save);

    // How many leads, in any folder, have the rep as theirs.
    static qint64 LeadCount(qint64 repId);

    // Whether writing `after` over the user repId (0 for a new user), or removing that user
    // when after is null, leaves no active Administrator with a user name and a password
    // while one exists now: from then on every start runs as Administrator without sign-in.
    static bool EndsSignIn(qint64 repId, const Rep *after);
};
