/*
 * Shows lines in a two-column tree, with the caption in column 0 and the value in column 1; the
 * key, type, emphasis and colour are kept as item data on column 0. The tree owns the items, while
 * m_order, m_byKey and m_section only point at them, so they must be emptied together. Changes
 * made by the program run with m_settingValue set, which is how onItemChanged tells them from the
 * user's edits. The delegate records the open editor so that FinishEdit can commit it.
 */
#include "propertypanel.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace {
// Custom roles start above Qt::UserRole, clear of the roles Qt uses itself.
constexpr int PropertyKeyRole = Qt::UserRole + 1;
constexpr int TypeRole = Qt::UserRole + 2;
constexpr int EmphasisRole = Qt::UserRole + 3;
constexpr int ColorRole = Qt::UserRole + 4;
} // namespace

// Opens editors on the value column only, and tells the sheet which editor is open.
class PropertyPanel::ValueDelegate : public QStyledItemDelegate
{
public:
    explicit ValueDelegate(PropertyPanel *panel) : QStyledItemDelegate(panel), m_panel(panel) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (index.column() != 1)
            return nullptr;
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // m_editor is a QPointer, so it empties by itself when the view deletes the editor.
        m_panel->m_editor = editor;
        return editor;
    }

private:
    PropertyPanel *m_panel;
};

PropertyPanel::PropertyPanel(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setIndentation(8);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
    setItemDelegate(new ValueDelegate(this));
    connect(this, &QTreeWidget::itemChanged, this, &PropertyPanel::onItemChanged);
}

void PropertyPanel::SetEditable(bool editable)
{
    m_editable = editable;
    // A click on a line, F2 or the first key typed starts the edit, as in a form's text box.
    setEditTriggers(editable ? QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                                   | QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(editable ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(editable ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    // Banded rows show where each value goes while the values are still empty.
    setAlternatingRowColors(editable);
    // Changing an item's flags can raise itemChanged, which must not be reported as an edit. The
    // rollback restores the earlier value, so a nested guard does not end an outer one.
    const QScopedValueRollback<bool> programmatic(m_settingValue, true);
    // Covers the items already in the sheet; AddItem sets the flag on those added later.
    for (QTreeWidgetItem *item : std::as_const(m_order)) {
        if (item->data(0, TypeRole).toInt() == HeadingItem)
            continue;
        item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    }
}

bool PropertyPanel::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The caption is never edited: whatever starts an edit on a line edits its value.
    if (m_editable && index.isValid() && index.column() != 1)
        return QTreeWidget::edit(index.siblingAtColumn(1), trigger, event);
    return QTreeWidget::edit(index, trigger, event);
}

void PropertyPanel::FinishEdit()
{
    if (!m_editor)
        return;
    // The member is cleared before the commit, so a FinishEdit called from a valueEdited listener
    // finds nothing to do and the same editor is not committed twice.
    QWidget *editor = m_editor;
    m_editor = nullptr;
    // Committing comes before closing, since closing alone would drop the typed text. The commit
    // writes the item, so valueEdited is emitted before FinishEdit returns.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void PropertyPanel::onItemChanged(QTreeWidgetItem *item, int column)
{
    if (m_settingValue || column != 1 || !item)
        return;
    emit valueEdited(item->data(0, PropertyKeyRole).toString(), item->text(1));
}

void PropertyPanel::RemoveAll()
{
    const QScopedValueRollback<bool> programmatic(m_settingValue, true);
    // Forgotten before the items go, so that a later FinishEdit does not commit an editor whose
    // line no longer exists.
    m_editor = nullptr;
    clear();
    // clear() has deleted the items, so every pointer kept to them must go too.
    m_order.clear();
    m_byKey.clear();
    m_section = nullptr;
}

QTreeWidgetItem *PropertyPanel::AddItem(int type, const QString &key, const QString &caption)
{
    const QScopedValueRollback<bool> programmatic(m_settingValue, true);
    QTreeWidgetItem *item = nullptr;
    if (type == HeadingItem) {
        item = new QTreeWidgetItem(this);
        item->setFirstColumnSpanned(true);
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        item->setBackground(0, palette().alternateBase());
        m_section = item;
    } else {
        // Value lines added before the first heading stand at the top level.
        item = m_section ? new QTreeWidgetItem(m_section) : new QTreeWidgetItem(this);
    }
    item->setText(0, caption);
    item->setData(0, PropertyKeyRole, key);
    item->setData(0, TypeRole, type);
    if (m_editable && type != HeadingItem)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Expanding lays the whole tree out again: once per section, not once per line.
    if (m_section && !m_section->isExpanded())
        m_section->setExpanded(true);
    // A repeated key keeps both lines in m_order, but m_byKey then finds only the later one. Lines
    // without a key cannot be found again.
    m_order << item;
    if (!key.isEmpty())
        m_byKey.insert(key, item);
    return item;
}

QTreeWidgetItem *PropertyPanel::FindItem(const QString &key) const
{
    // An unknown key gives null, which SetValue, SetEmphasised and SetTextColor accept and ignore,
    // so the result can be passed straight on.
    return m_byKey.value(key);
}

void PropertyPanel::SetValue(QTreeWidgetItem *item, const QString &value)
{
    const QScopedValueRollback<bool> programmatic(m_settingValue, true);
    if (item)
        item->setText(1, value);
}

void PropertyPanel::SetEmphasised(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QScopedValueRollback<bool> programmatic(m_settingValue, true);
    for (int c = 0; c < 2; ++c) {
        QFont font = item->font(c);
        font.setBold(true);
        item->setFont(c, font);
    }
    // Kept apart from the font because headings are bold too; Lines() reports only lines
    // emphasised here.
    item->setData(0, EmphasisRole, true);
}

void PropertyPanel::SetTextColor(QTreeWidgetItem *item, const QColor &color)
{
    if (!item)
        return;
    const QScopedValueRollback<bool> programmatic(m_settingValue, true);
    item->setForeground(0, color);
    item->setForeground(1, color);
    item->setData(0, ColorRole, color);
}

QList<PropertyPanel::Line> PropertyPanel::Lines() const
{
    QList<Line> lines;
    for (const QTreeWidgetItem *item : m_order) {
        Line line;
        line.type = item->data(0, TypeRole).toInt();
        line.key = item->data(0, PropertyKeyRole).toString();
        line.caption = item->text(0);
        line.value = item->text(1);
        line.emphasised = item->data(0, EmphasisRole).toBool();
        // A line that was never coloured gives an invalid QColor.
        line.color = item->data(0, ColorRole).value<QColor>();
        lines << line;
    }
    return lines;
}
