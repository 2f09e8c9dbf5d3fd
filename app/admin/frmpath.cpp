/*
 * Shows the action items tied to stage and status changes of leads, and lets the user add one by
 * dragging a rep onto the tree or remove one through the context menu. The tree runs from the root
 * to the two events, then to their stages or statuses, then to the items. Each node carries a key
 * whose form tells its kind, and dropping and removing work from those keys. Each change goes
 * through m_items and is followed by LoadActionTree, which rebuilds all nodes, so no node pointer
 * may be kept across it.
 */
#include "frmpath.h"

#include "currstates.h"
#include "messageservice.h"
#include "reps.h"
#include "ui_frmpath.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QMenu>
#include <QStyle>
#include <QTreeWidgetItemIterator>

namespace {

// Holds the node's key: "ROOT", "DC" or "SC" for the fixed nodes, "~" with a stage name, "@" with
// a status number, or "|" with an action item's ID. Thus "~Accounting" is a stage and "|17" is
// item 17.
constexpr int PathKeyRole = Qt::UserRole;
// Set on an item that can no longer take effect (its stage, status code or rep is gone).
constexpr int OrphanRole = Qt::UserRole + 1;

// The order is part of the stored data: a status number is the position here plus one, so
// "Rejected" is "@3". Reordering the labels would show existing items under the wrong status.
const QStringList kStatusLabels = {QStringLiteral("None"), QStringLiteral("In Progress"), QStringLiteral("Rejected"),
                                   QStringLiteral("Sold")};

// A null node gives an empty key, so callers can pass the result of itemAt or currentItem
// unchecked.
QString KeyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, PathKeyRole).toString() : QString();
}

} // namespace

frmPath::frmPath(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmPath>())
{
    ui->setupUi(this);
    ui->cboAction->addItems({QStringLiteral("Notify"), QStringLiteral("Re-Assign")});
    ui->cboAction->setCurrentIndex(0);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("SmartPopup"));
    QAction *remove = m_popup->addAction(QStringLiteral("Remove Action Item"));
    remove->setObjectName(QStringLiteral("mnuRemoveActionItem"));
    connect(remove, &QAction::triggered, this,
            [this] { MessageService::Guard(this, [&] { RemoveActionItem(); }); });
    connect(ui->tvwEvents, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { MessageService::Guard(this, [&] { ShowPopup(pos); }); });
    // A scroll area receives drag and drop events on its viewport, so the filter has to sit there
    // and not on the tree itself.
    ui->tvwEvents->viewport()->installEventFilter(this);

    MessageService::Guard(this, [&] { LoadActionTree(); });
}

frmPath::~frmPath() = default;

QTreeWidgetItem *frmPath::Node(const QString &key) const
{
    for (QTreeWidgetItemIterator it(ui->tvwEvents); *it; ++it) {
        if (KeyOf(*it) == key)
            return *it;
    }
    return nullptr;
}

void frmPath::LoadActionTree()
{
    Reps reps;
    reps.Load(Reps::NotSystem);
    m_items.Clear();
    m_items.Load(LeadAssignments::All);

    // Serves twice below: for the name in an item's text, and to tell whether the item's rep is
    // still listed.
    QHash<qint64, QString> repNames;
    ui->lstRep->clear();
    for (const auto &rep : reps) {
        const QString name = rep->Firstname() + QLatin1Char(' ') + rep->Lastname();
        repNames.insert(rep->RepID(), name);
        auto *entry = new QListWidgetItem(name, ui->lstRep);
        entry->setData(Qt::UserRole, rep->RepID());
    }

    ui->tvwEvents->clear();
    CurrStates stages;
    stages.Load(CurrStates::All);

    QStyle *s = style();
    const auto add = [](QTreeWidgetItem *parent, const QString &key, const QString &text, const QIcon &icon) {
        auto *node = new QTreeWidgetItem(parent, {text});
        node->setData(0, PathKeyRole, key);
        node->setIcon(0, icon);
        return node;
    };
    auto *root = new QTreeWidgetItem(ui->tvwEvents, {QStringLiteral("Change Events")});
    root->setData(0, PathKeyRole, QStringLiteral("ROOT"));
    root->setIcon(0, s->standardIcon(QStyle::SP_ComputerIcon));
    QTreeWidgetItem *stageEvent = add(root, QStringLiteral("DC"), QStringLiteral("Department Change"),
                                      s->standardIcon(QStyle::SP_DirIcon));
    // Uses the same keys as the nodes, so an item finds its parent by its event ID: a "DC" item
    // for "Accounting" looks up "~Accounting", an "SC" item for "3" looks up "@3". The lookup
    // minds case, although the event codes are compared without it.
    QHash<QString, QTreeWidgetItem *> parents;
    for (const auto &stage : stages)
        parents.insert(QLatin1Char('~') + stage->StateName(),
                       add(stageEvent, QLatin1Char('~') + stage->StateName(), stage->StateName(),
                           s->standardIcon(QStyle::SP_FileIcon)));
    QTreeWidgetItem *statusEvent = add(root, QStringLiteral("SC"), QStringLiteral("Status Change"),
                                       s->standardIcon(QStyle::SP_DirIcon));
    for (int i = 0; i < kStatusLabels.size(); ++i) {
        const QString key = QLatin1Char('@') + QString::number(i + 1);
        parents.insert(key, add(statusEvent, key, kStatusLabels.at(i), s->standardIcon(QStyle::SP_FileIcon)));
    }

    for (const auto &item : m_items) {
        QString parentKey;
        QTreeWidgetItem *eventNode = nullptr;
        if (item->LeadEvent().compare(QLatin1String("DC"), Qt::CaseInsensitive) == 0) {
            parentKey = QLatin1Char('~') + item->LeadEventID();
            eventNode = stageEvent;
        } else if (item->LeadEvent().compare(QLatin1String("SC"), Qt::CaseInsensitive) == 0) {
            parentKey = QLatin1Char('@') + item->LeadEventID();
            eventNode = statusEvent;
        } else {
            // Items with another event code have no branch in the tree and are not shown.
            continue;
        }
        QTreeWidgetItem *parent = parents.value(parentKey);
        const bool repKnown = repNames.contains(item->RepID());
        QString text = item->Action() + QLatin1Char('/')
                       + (repKnown ? repNames.value(item->RepID()) : QStringLiteral("(no such rep)"));
        QIcon icon = s->standardIcon(item->Action().compare(QLatin1String("Re-Assign"), Qt::CaseInsensitive) == 0
                                         ? QStyle::SP_ArrowRight
                                         : QStyle::SP_MessageBoxInformation);
        // An item whose stage, status or rep is gone stays listed, so it can be removed.
        QString missing;
        // A missing stage or status is tested first, so an item that has lost its rep as well
        // gives only that reason.
        if (!parent)
            missing = eventNode == stageEvent ? QStringLiteral("stage \"%1\" no longer exists").arg(item->LeadEventID())
                                              : QStringLiteral("unknown status \"%1\"").arg(item->LeadEventID());
        else if (!repKnown)
            missing = QStringLiteral("rep no longer listed");
        if (!missing.isEmpty()) {
            text += QStringLiteral("  [") + missing + QLatin1Char(']');
            icon = s->standardIcon(QStyle::SP_MessageBoxWarning);
        }
        // Without its stage or status node an item hangs directly under the event, one level
        // higher than usual. An item that has lost only its rep stays in its normal place.
        QTreeWidgetItem *node = add(parent ? parent : eventNode, QLatin1Char('|') + QString::number(item->ID()), text,
                                    icon);
        if (!missing.isEmpty()) {
            node->setData(0, OrphanRole, true);
            node->setForeground(0, QBrush(Qt::darkRed));
            node->setToolTip(0, QStringLiteral("This action item can no longer take effect; remove it."));
        }
    }
    ui->tvwEvents->expandAll();
}

bool frmPath::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->tvwEvents->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (drag->source() != ui->lstRep)
            return false;
        // The node under the pointer is the one a drop would go to.
        if (QTreeWidgetItem *node = ui->tvwEvents->itemAt(drag->position().toPoint()))
            ui->tvwEvents->setCurrentItem(node);
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->source() != ui->lstRep)
            return false;
        // Forces a copy because a Qt item view may remove the dragged rows from its source after a
        // move, and the rep must stay in the list.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        DropRep(ui->tvwEvents->itemAt(drop->position().toPoint()));
        return true;
    }
    default:
        return false;
    }
}

void frmPath::DropRep(QTreeWidgetItem *node)
{
    MessageService::Guard(this, [&] {
        const QString key = KeyOf(node);
        // Empty space, the root and the two event headings name no particular stage or status, so
        // a drop there does nothing.
        if (key.isEmpty() || key == QLatin1String("ROOT") || key == QLatin1String("SC") || key == QLatin1String("DC"))
            return;
        // The rep comes from the list's selection, not from the dropped data. That works because
        // the event filter accepts only drags that start in this list.
        const QListWidgetItem *rep = ui->lstRep->currentItem();
        if (!rep || !rep->isSelected())
            return;
        QString eventId, leadEvent;
        if (key.startsWith(QLatin1Char('|'))) {
            // On an item: its event. An item listed only to be removed has none to give.
            if (node->data(0, OrphanRole).toBool())
                return;
            // Climbs from the item to its stage or status, then to the event. Dropping on "|17"
            // under "@3" under "SC" gives event ID "3" and event "SC". An orphan may lack that
            // level, which is why it is turned away first.
            eventId = KeyOf(node->parent()).mid(1);
            leadEvent = KeyOf(node->parent()->parent());
        } else {
            eventId = key.mid(1);
            leadEvent = KeyOf(node->parent());
        }
        const qint64 repId = rep->data(Qt::UserRole).toLongLong();
        const QString action = ui->cboAction->currentText();
        if (!CanAddActionItem(repId, eventId, leadEvent, action))
            return;
        if (MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Confirmation"),
                                        QStringLiteral("Are you sure you wish to create this action item?"),
                                        QMessageBox::Yes | QMessageBox::No})
            != QMessageBox::Yes)
            return;
        m_items.Create(repId, leadEvent, action, eventId, 0, true);
        // Rebuilds the tree and the rep list, deleting both the node and the rep entry used above;
        // neither may be touched after this call.
        LoadActionTree();
    });
}

bool frmPath::CanAddActionItem(qint64 repId, const QString &eventId, const QString &event, const QString &action)
{
    const bool reassign = action == QLatin1String("Re-Assign");
    // A lead set back to "None" is not one to hand on; the other status changes may.
    if (reassign && event == QLatin1String("SC") && eventId == QLatin1String("1")) {
        MessageService::Critical(this, QStringLiteral("Can NOT Perform Action"),
                                 QStringLiteral("You can NOT add re-assignment items to status changes"));
        return false;
    }
    // Recognised by the exact stage name, including case. Notify items are still allowed on this
    // stage.
    if (reassign && event == QLatin1String("DC") && eventId == QLatin1String("Initial Contact")) {
        MessageService::Critical(this, QStringLiteral("Can NOT Perform Action"),
                                 QStringLiteral("You can NOT add re-assignment items to the Initial Sales stage.\n"
                                                "Please add assignments to this stage using the Auto Assignment "
                                                "screen."));
        return false;
    }
    // Result 1 is reported as a duplicate item and 2 as a second re-assignment on the same event;
    // other results let the item be added.
    switch (m_items.CheckforConflicts(eventId, action, event, repId)) {
    case 1:
        MessageService::Critical(this, QStringLiteral("Duplicate Record Exists"),
                                 QStringLiteral("You can not add duplicate action items"));
        return false;
    case 2:
        MessageService::Critical(this, QStringLiteral("Duplicate Record Exists"),
                                 QStringLiteral("You can not add multiple Re-Assignments on the same program event"));
        return false;
    default:
        return true;
    }
}

void frmPath::ShowPopup(const QPoint &pos)
{
    QTreeWidgetItem *node = ui->tvwEvents->itemAt(pos);
    if (!node)
        return;
    // RemoveActionItem acts on the current node, so the node under the pointer must become current
    // before the menu opens.
    ui->tvwEvents->setCurrentItem(node);
    if (KeyOf(node).startsWith(QLatin1Char('|')))
        m_popup->popup(ui->tvwEvents->viewport()->mapToGlobal(pos));
}

void frmPath::RemoveActionItem()
{
    const QString key = KeyOf(ui->tvwEvents->currentItem());
    // Checks the kind of node again, since the action reads whatever is current when it is
    // triggered. The rest of the key is the ID: "|17" gives 17.
    if (!key.startsWith(QLatin1Char('|')))
        return;
    const qint64 id = key.mid(1).toLongLong();
    if (MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Confirmation"),
                                    QStringLiteral("Are you sure you wish to delete this action item?"),
                                    QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    m_items.Remove(id);
    LoadActionTree();
}
