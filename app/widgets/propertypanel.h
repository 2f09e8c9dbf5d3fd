#pragma once
// A sheet of caption and value lines under optional headings, the look of the main
// window's detail and statistics panels. Items are found again by key; the sheet hands its
// lines back for tests and for the panels' callers. Read-only unless made editable (the
// lead window's custom fields): then the user edits the values and each edit is reported.

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTreeWidget>

class PropertyPanel : public QTreeWidget
{
    Q_OBJECT
public:
    enum ItemType { HeadingItem = 1300, ValueItem = 1201 };

    struct Line
    {
        int type = ValueItem;
        QString key;
        QString caption;
        QString value;
        bool emphasised = false;
        QColor color;
    };

    explicit PropertyPanel(QWidget *parent = nullptr);

    // Removes every item.
    void RemoveAll();
    // A heading starts a section; value items follow the last heading.
    QTreeWidgetItem *AddItem(int type, const QString &key, const QString &caption);
    QTreeWidgetItem *FindItem(const QString &key) const;
    void SetValue(QTreeWidgetItem *item, const QString &value);
    void SetEmphasised(QTreeWidgetItem *item);
    void SetTextColor(QTreeWidgetItem *item, const QColor &color);

    int ItemCount() const { return int(m_order.size()); }
    // The lines in the order they were added.
    QList<Line> Lines() const;

    // Value items become editable in their value column (captions never are).
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }
    // Ends an edit in progress, keeping what was typed, so that a command started from
    // outside the sheet (a toolbar button takes no focus) reads the value shown.
    void FinishEdit();

signals:
    // The user changed an item's value; values set by the program are not reported.
    void valueEdited(const QString &key, const QString &value);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    class ValueDelegate;
    void onItemChanged(QTreeWidgetItem *item, int column);

    bool m_editable = false;
    bool m_settingValue = false;  // a change made by the program, not by the user
    QPointer<QWidget> m_editor;
    QList<QTreeWidgetItem *> m_order;
    QHash<QString, QTreeWidgetItem *> m_byKey;
    QTreeWidgetItem *m_section = nullptr;
};
