/*
 * Keeps a record key beside each visible caption, in an item data role of its own, so that callers
 * can go from key to position and back. Positions shift when an earlier entry is removed, so one
 * should not be held across a removal.
 */
#include "keyedlist.h"

namespace {
constexpr int ListKeyRole = Qt::UserRole + 1;
}

KeyedList::KeyedList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int KeyedList::AddEntry(const QString &key, const QString &caption)
{
    auto *entry = new QListWidgetItem(caption, this);
    entry->setData(ListKeyRole, key);
    return count() - 1;
}

int KeyedList::PositionOf(const QString &key) const
{
    // An entry still waiting for its key reads back as empty text, so an empty search would
    // otherwise find it.
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(ListKeyRole).toString() == key)
            return i;
    }
    return -1;
}

QString KeyedList::Key(int position) const
{
    const QListWidgetItem *entry = item(position);
    return entry ? entry->data(ListKeyRole).toString() : QString();
}

void KeyedList::SetKey(int position, const QString &key)
{
    if (QListWidgetItem *entry = item(position))
        entry->setData(ListKeyRole, key);
}

QString KeyedList::Caption(int position) const
{
    const QListWidgetItem *entry = item(position);
    return entry ? entry->text() : QString();
}

void KeyedList::SetCaption(int position, const QString &caption)
{
    if (QListWidgetItem *entry = item(position))
        entry->setText(caption);
}

void KeyedList::RemoveEntry(const QString &key)
{
    RemoveAt(PositionOf(key));
}

void KeyedList::RemoveAt(int position)
{
    // takeItem hands over ownership, hence the delete; for an invalid position, such as the -1 of
    // an unknown key, it gives null and nothing happens.
    delete takeItem(position);
}

void KeyedList::SelectEntry(int position)
{
    if (QListWidgetItem *entry = item(position)) {
        setCurrentItem(entry);
        entry->setSelected(true);
    }
}

int KeyedList::SelectedPosition() const
{
    const QList<QListWidgetItem *> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.first());
}
