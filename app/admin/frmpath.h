#pragma once
// The workflow action items: which rep is told of a lead ("Notify") or given it
// ("Re-Assign") when its stage or status changes, shown as a tree of events. A rep is
// dragged onto an event to add an item; an item is removed from its popup menu.

#include "leadassignments.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmPath;
}
class QMenu;
class QTreeWidgetItem;

class frmPath : public QDialog
{
    Q_OBJECT
public:
    explicit frmPath(QWidget *parent = nullptr);
    ~frmPath() override;

    // What dropping the rep selected in the rep list on that node does: the item for the
    // node's event and the chosen action, after its checks and the user's yes.
    void DropRep(QTreeWidgetItem *node);
    // The tree node of that key ("ROOT", "DC", "~" + stage, "@1".."@4", "|" + item id).
    QTreeWidgetItem *Node(const QString &key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadActionTree();
    bool CanAddActionItem(qint64 repId, const QString &eventId, const QString &event, const QString &action);
    void ShowPopup(const QPoint &pos);
    void RemoveActionItem();

    std::unique_ptr<Ui::frmPath> ui;
    QMenu *m_popup = nullptr;
    LeadAssignments m_items;
};
