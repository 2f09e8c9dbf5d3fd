#pragma once
// The lead grid as the user sees it: the grid's rows sorted by a clicked column and,
// when a group column is chosen, gathered under one heading row per value of that
// column ("Northeast  (12 leads) "). A tree over LeadGridModel that runs without a display.

#include <QAbstractItemModel>
#include <QString>
#include <functional>
#include <vector>

class LeadGridModel;

class GroupingModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int NoGroup = -1;

    explicit GroupingModel(QObject *parent = nullptr);

    void SetSourceModel(LeadGridModel *source);
    LeadGridModel *SourceModel() const { return m_source; }

    // Groups by a column of LeadGridModel, headings in ascending order of their value
    // (letter case does not count); NoGroup shows the rows without headings.
    void SetGroupColumn(int column);
    int GroupColumn() const { return m_groupColumn; }
    // The column the rows are sorted by; -1 in the folder's order.
    int SortColumn() const { return m_sortColumn; }

    // The heading's text: the value, two blanks, "(", the count, " leads) ".
    static QString GroupCaption(const QString &value, int count);

    int GroupCount() const { return int(m_groups.size()); }
    bool IsGroupHeading(const QModelIndex &index) const;
    // The LeadGridModel row an index shows; -1 for a heading or an invalid index.
    int SourceRow(const QModelIndex &index) const;
    QModelIndex IndexOfSourceRow(int sourceRow, int column = 0) const;

    // Sorts the rows (inside their groups) by a column's stored value; column -1 restores
    // the order the folder's query gave. Selections follow their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Group
    {
        QString key;   // case-folded value
        QString value; // as the first row of the group shows it
        std::vector<int> rows;
    };
    struct Place
    {
        int group; // -1 when not grouped
        int row;   // in the group, or at the top level; -1 when not shown
    };

    // Not grouped and in the folder's order: shown row i is source row i, and nothing is
    // kept per row.
    bool inSourceOrder() const { return m_groupColumn == NoGroup && m_sortColumn < 0; }
    void rebuild();
    // Applies a change of grouping or order; selections follow their rows.
    void relayout(const std::function<void()> &change);
    void placeAppended(int sourceRow);
    Place placeOf(int sourceRow) const;
    int groupOf(int sourceRow) const;
    bool lessThan(int left, int right) const;
    QString groupText(int sourceRow) const;
    int insertPosition(const std::vector<int> &rows, int sourceRow) const;

    LeadGridModel *m_source = nullptr;
    int m_groupColumn = NoGroup;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_rows;      // ungrouped and sorted: the source rows in shown order
    std::vector<Group> m_groups;  // grouped: the headings in order with their rows
    // Grouped by a column the source holds as codes: the group of each code.
    const std::vector<qint32> *m_codes = nullptr;
    std::vector<int> m_groupOfCode;
    int m_sourceOrderRows = 0;    // rows shown in the folder's order
};
