/*
 * Fills a property tree with a heading per user and, under it, a line per lead status with its
 * count. A refresh by role reloads the rep collection, clears the tree, then asks the collection
 * for each rep's figures and hands them to addStatusLines. The collection may belong to the
 * window, so a refresh also changes what the window finds in it.
 */
#include "repstatspanel.h"

#include "currentuser.h"
#include "messageservice.h"
#include "recordstore.h"
#include "rep.h"
#include "reps.h"
#include "roles.h"
#include "twerror.h"

namespace {
const QColor kRed(255, 0, 0);   // colour value 255
const QColor kBlack(0, 0, 0);
} // namespace

RepStatsPanel::RepStatsPanel(QWidget *parent) : PropertyPanel(parent), m_ownReps(std::make_unique<Reps>())
{
    setObjectName(QStringLiteral("suiReps"));
    m_reps = m_ownReps.get();
}

RepStatsPanel::~RepStatsPanel() = default;

void RepStatsPanel::SetReps(Reps *reps)
{
    // A collection passed in is not owned here and must outlive its use; null goes back to the
    // panel's own.
    m_reps = reps ? reps : m_ownReps.get();
}

QString RepStatsPanel::NoStatusCaption()
{
    return QStringLiteral("(no status)");
}

void RepStatsPanel::addStatusLines(const QString &keyPrefix, const RowArray &stats)
{
    if (stats.IsEmpty()) {
        SetTextColor(AddItem(ValueItem, QString(), QStringLiteral("No leads found")), kRed);
        return;
    }
    for (int row = 0; row < stats.RowCount(); ++row) {
        const QVariant status = stats.Value(0, row);
        const QString description = RecordStore::Text(status);
        // The prefix keeps equal statuses of two reps apart: a status Open gets the key S7~Open
        // under rep 7 and S8~Open under rep 8.
        const QString key = keyPrefix + description;
        AddItem(ValueItem, key, status.isNull() ? NoStatusCaption() : description);
        QTreeWidgetItem *item = FindItem(key);
        SetValue(item, QString::number(RecordStore::Long(stats.Value(1, row))));
        SetTextColor(item, kBlack);
    }
}

void RepStatsPanel::RefreshRepStats()
{
    try {
        const Rep &me = CurrentUser();
        switch (me.Role()) {
        case RoleManager: m_reps->Load(Reps::CurrentUserTeam); break;
        case RoleSalesRep: m_reps->Load(Reps::ById, {me.RepID()}); break;
        case RoleAdministrator: m_reps->Load(Reps::All); break;
        default: break;
        }
        // The tree is cleared only after the load, so a load that fails leaves the old lines in
        // place.
        RemoveAll();
        for (const auto &rep : *m_reps) {
            const QString id = QString::number(rep->RepID());
            AddItem(HeadingItem, QStringLiteral("HDR") + id, rep->Firstname() + QLatin1Char(' ') + rep->Lastname());
            addStatusLines(QStringLiteral("S") + id + QLatin1Char('~'), m_reps->GetRepStatsManager(rep->RepID()));
        }
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("RefreshRepStats"));
    }
}

bool RepStatsPanel::TryRefreshRepStats()
{
    return MessageService::Guard(this, [this] { RefreshRepStats(); });
}

void RepStatsPanel::RefreshMyStats()
{
    try {
        RemoveAll();
        AddItem(HeadingItem, QStringLiteral("HDRMyStats"), QStringLiteral("My Stats"));
        addStatusLines(QStringLiteral("S~"), m_reps->GetRepStatsSales());
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("RefreshRepStats"));
    }
}
