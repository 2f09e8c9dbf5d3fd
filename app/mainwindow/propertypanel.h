#pragma once
// A read-only sheet of caption and value lines under optional headings, the look of the
// main window's detail and statistics panels. Items are found again by key; the sheet
// hands its lines back for tests and for the panels' callers.

#include <QColor>
#include <QHash>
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

private:
    QList<QTreeWidgetItem *> m_order;
    QHash<QString, QTreeWidgetItem *> m_byKey;
    QTreeWidgetItem *m_section = nullptr;
};
