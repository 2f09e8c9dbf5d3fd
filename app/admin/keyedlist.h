#pragma once
// The list of the lookup editors: entries with a caption the user sees and a key that names
// the record behind the entry, unique within the list; at most one entry is selected.

#include <QListWidget>

class KeyedList : public QListWidget
{
    Q_OBJECT
public:
    explicit KeyedList(QWidget *parent = nullptr);

    // Adds at the end; an empty key adds an entry without one. Returns its position (0-based).
    int AddEntry(const QString &key, const QString &caption);
    int EntryCount() const { return count(); }
    // Position of the entry with the key, -1 when there is none. Keys compare exactly.
    int PositionOf(const QString &key) const;
    QString Key(int position) const;
    void SetKey(int position, const QString &key);
    QString Caption(int position) const;
    void SetCaption(int position, const QString &caption);
    // Removes the entry with the key; no entry with it is no error.
    void RemoveEntry(const QString &key);
    void RemoveAt(int position);
    void ClearEntries() { clear(); }
    void SelectEntry(int position);
    // Position of the selected entry, -1 when none is selected.
    int SelectedPosition() const;
};
