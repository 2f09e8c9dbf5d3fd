/*
 * Rearranges the rows of a lead model for a tree view by mapping shown positions to source rows,
 * while cell values stay in the source. rebuild() makes the map in one of three forms: a bare
 * count when neither sorted nor grouped, a sorted row list, or groups that each hold their rows.
 * SourceRow() and IndexOfSourceRow() translate between the two sides and must agree with the form
 * in force. Source signals keep the map current, and a new sort or grouping goes through
 * relayout(), which carries persistent indexes over. The map may change only between matching
 * begin and end signals.
 */
#include "groupingmodel.h"

#include "leadgridmodel.h"

#include <QFont>
#include <QHash>
#include <algorithm>

namespace {
// Heading indexes carry 0 as internal id; a lead row under group g carries g + 1.
constexpr quintptr kTopLevel = 0;

// Gives a negative, zero or positive result. Strings ignore case, so "Smith" and "SMITH" compare
// as 0 and the stable sort leaves them in their earlier order.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    // Unordered pairs (a Null beside a value): the Null first.
    return a.isNull() ? (b.isNull() ? 0 : -1) : 1;
}
} // namespace

GroupingModel::GroupingModel(QObject *parent) : QAbstractItemModel(parent) {}

void GroupingModel::SetSourceModel(LeadGridModel *source)
{
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        // Forwarded before the source changes, so views let go of their indexes first; the map is
        // rebuilt before the closing signal, when views ask for rows again.
        connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(m_source, &QAbstractItemModel::modelReset, this, [this] {
            rebuild();
            endResetModel();
        });
        connect(m_source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            if (inSourceOrder()) {
                // Shown row i is source row i: the rows go in where they came, all at once
                // (the rest of a folder read in parts, or a polled lead).
                beginInsertRows(QModelIndex(), first, last);
                // rowCount() reads this counter in source order, so it may grow only between the
                // begin and end calls.
                m_sourceOrderRows += last - first + 1;
                endInsertRows();
            } else if (last + 1 < m_source->rowCount()) {
                // Rows before others: every place after them moved.
                beginResetModel();
                rebuild();
                endResetModel();
            } else {
                for (int row = first; row <= last; ++row)
                    placeAppended(row);
            }
        });
        connect(m_source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    // Neighbouring source rows may be far apart here or under different headings,
                    // so a changed range is passed on row by row.
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                        const QModelIndex left = IndexOfSourceRow(row, topLeft.column());
                        emit dataChanged(left, left.siblingAtColumn(bottomRight.column()), roles);
                    }
                });
        connect(m_source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    rebuild();
    endResetModel();
}

void GroupingModel::SetGroupColumn(int column)
{
    if (column < NoGroup || column >= LeadGridModel::ColumnCount)
        column = NoGroup;
    // Groups and their counts are made from the whole folder.
    if (m_source && column != NoGroup)
        m_source->CompleteIndex();
    relayout([&] { m_groupColumn = column; });
}

QString GroupingModel::GroupCaption(const QString &value, int count)
{
    return value + QStringLiteral("  (") + QString::number(count) + QStringLiteral(" leads) ");
}

bool GroupingModel::IsGroupHeading(const QModelIndex &index) const
{
    // Ungrouped lead rows also carry internal id 0, so the id alone does not prove a heading.
    return index.isValid() && index.model() == this && m_groupColumn != NoGroup && index.internalId() == kTopLevel;
}

int GroupingModel::SourceRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    if (inSourceOrder())
        return index.row() < m_sourceOrderRows ? index.row() : -1;
    if (m_groupColumn == NoGroup)
        return index.row() < int(m_rows.size()) ? m_rows[index.row()] : -1;
    if (index.internalId() == kTopLevel)
        return -1;
    // Id g + 1 leads back to group g: an index with id 3 belongs to m_groups[2].
    const Group &g = m_groups[index.internalId() - 1];
    return index.row() < int(g.rows.size()) ? g.rows[index.row()] : -1;
}

QModelIndex GroupingModel::IndexOfSourceRow(int sourceRow, int column) const
{
    if (!m_source || sourceRow < 0 || sourceRow >= m_source->rowCount())
        return {};
    // The source may already hold rows whose insertion has not been announced here yet; they have
    // no index until it is.
    if (inSourceOrder() && sourceRow >= m_sourceOrderRows)
        return {};
    const Place p = placeOf(sourceRow);
    if (p.row < 0)
        return {};
    return createIndex(p.row, column, p.group < 0 ? kTopLevel : quintptr(p.group + 1));
}

int GroupingModel::groupOf(int sourceRow) const
{
    // A row covered by the codes needs two lookups; a later one is matched by its folded text
    // against each heading.
    if (m_codes && sourceRow < int(m_codes->size()))
        return m_groupOfCode[(*m_codes)[sourceRow]];
    const QString key = groupText(sourceRow).toCaseFolded();
    for (int g = 0; g < int(m_groups.size()); ++g) {
        if (m_groups[g].key == key)
            return g;
    }
    return -1;
}

// Found rather than kept: a table of places would cost every folder load a value per lead.
GroupingModel::Place GroupingModel::placeOf(int sourceRow) const
{
    if (inSourceOrder())
        return {-1, sourceRow};
    const std::vector<int> *rows = &m_rows;
    const int g = m_groupColumn == NoGroup ? -1 : groupOf(sourceRow);
    if (m_groupColumn != NoGroup) {
        if (g < 0)
            return {-1, -1};
        rows = &m_groups[g].rows;
    }
    if (m_sortColumn < 0) {
        // In the folder's order a group's rows rise.
        const auto it = std::lower_bound(rows->begin(), rows->end(), sourceRow);
        return {g, it != rows->end() && *it == sourceRow ? int(it - rows->begin()) : -1};
    }
    // In a sorted list the row numbers follow no order, so only a scan finds one.
    const auto it = std::find(rows->begin(), rows->end(), sourceRow);
    return {g, it != rows->end() ? int(it - rows->begin()) : -1};
}

void GroupingModel::sort(int column, Qt::SortOrder order)
{
    // Done before relayout(), so that rows this adds arrive as ordinary insertions under the old
    // order, not in the middle of a layout change.
    if (m_source && column >= 0)
        m_source->CompleteIndex();
    relayout([&] {
        m_sortColumn = column;
        m_sortOrder = order;
    });
}

bool GroupingModel::lessThan(int left, int right) const
{
    const int c = compareValues(m_source->Value(left, m_sortColumn), m_source->Value(right, m_sortColumn));
    // Descending order reverses the test rather than the result, so equal values are less in
    // neither direction, as the standard algorithms require.
    return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
}

QString GroupingModel::groupText(int sourceRow) const
{
    return m_source->Value(sourceRow, m_groupColumn).toString();
}

void GroupingModel::rebuild()
{
    m_rows.clear();
    m_groups.clear();
    m_codes = nullptr;
    m_groupOfCode.clear();
    // The unsorted, ungrouped view needs nothing but this count, which keeps loading a large
    // folder cheap.
    m_sourceOrderRows = m_source && inSourceOrder() ? m_source->rowCount() : 0;
    if (!m_source || inSourceOrder())
        return;
    const int n = m_source->rowCount();
    if (m_sortColumn >= 0) {
        m_rows.resize(n);
        for (int i = 0; i < n; ++i)
            m_rows[i] = i;
        // The column is fetched once, since the sort compares values many times over.
        const std::vector<QVariant> values = m_source->ColumnValues(m_sortColumn);
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
            const int c = compareValues(values[a], values[b]);
            return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    }
    if (m_groupColumn == NoGroup)
        return;
    const QStringList *texts = nullptr;
    if (!m_source->GroupCodes(m_groupColumn, m_codes, texts))
        m_codes = nullptr;
    // Maps a source code to its group; -1 marks a code no row has used so far.
    std::vector<int> groupOfCode(m_codes ? size_t(texts->size()) : 0, -1);
    QHash<QString, int> groupOfKey;
    // Finds or makes the group of a text. "North" followed by "NORTH" gives one group with the key
    // "north" and the caption value "North", the spelling met first.
    auto groupOfText = [&](const QString &value) {
        const QString key = value.toCaseFolded();
        auto it = groupOfKey.find(key);
        if (it == groupOfKey.end()) {
            it = groupOfKey.insert(key, int(m_groups.size()));
            m_groups.push_back({key, value, {}});
        }
        return it.value();
    };
    auto place = [&](int row) {
        int g;
        if (m_codes && row < int(m_codes->size())) {
            // Each code's text is folded and looked up once, on its first row. Two codes whose
            // texts differ only in case end in the same group.
            const qint32 code = (*m_codes)[row];
            g = groupOfCode[code];
            if (g < 0)
                g = groupOfCode[code] = groupOfText(texts->at(code));
        } else {
            g = groupOfText(groupText(row));
        }
        m_groups[g].rows.push_back(row);
    };
    // Rows are handed out in sorted order, so every group comes out sorted without a sort of its
    // own.
    if (m_sortColumn >= 0) {
        for (int row : m_rows)
            place(row);
    } else {
        for (int row = 0; row < n; ++row)
            place(row);
    }
    // Only a step towards the groups here; a grouped view reads the rows from m_groups.
    m_rows.clear();
    m_rows.shrink_to_fit();
    // Groups were numbered as they were met and now go in key order. Met as West, East, North they
    // give order {1, 2, 0} and newIndex {2, 0, 1}, so a code that pointed to 0 now points to 2.
    std::vector<int> order(m_groups.size());
    for (int g = 0; g < int(order.size()); ++g)
        order[g] = g;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_groups[a].key < m_groups[b].key; });
    std::vector<int> newIndex(order.size());
    std::vector<Group> sorted;
    sorted.reserve(order.size());
    for (int i = 0; i < int(order.size()); ++i) {
        newIndex[order[i]] = i;
        sorted.push_back(std::move(m_groups[order[i]]));
    }
    m_groups = std::move(sorted);
    m_groupOfCode.resize(groupOfCode.size());
    for (size_t c = 0; c < groupOfCode.size(); ++c)
        m_groupOfCode[c] = groupOfCode[c] < 0 ? -1 : newIndex[groupOfCode[c]];
}

void GroupingModel::relayout(const std::function<void()> &change)
{
    // Selections and the current row keep pointing at the same leads across the change.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Source row numbers survive the rebuild, while shown positions do not, so they are read
    // before the change. A heading gives -1 and its persistent indexes become invalid.
    QList<int> sourceRows;
    sourceRows.reserve(before.size());
    for (const QModelIndex &index : before)
        sourceRows << SourceRow(index);
    change();
    rebuild();
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after << (sourceRows[i] >= 0 ? IndexOfSourceRow(sourceRows[i], before[i].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

int GroupingModel::insertPosition(const std::vector<int> &rows, int sourceRow) const
{
    // An appended row has the highest source number, so the end keeps the list rising, which the
    // binary search in placeOf() needs.
    if (m_sortColumn < 0)
        return int(rows.size());
    // Goes after its equals, as the stable sort would put it: a new 3 among ascending 1, 3, 3, 5
    // takes position 3.
    const auto it = std::upper_bound(rows.begin(), rows.end(), sourceRow,
                                     [this](int a, int b) { return lessThan(a, b); });
    return int(it - rows.begin());
}

void GroupingModel::placeAppended(int sourceRow)
{
    if (m_groupColumn == NoGroup) {
        const int pos = insertPosition(m_rows, sourceRow);
        beginInsertRows(QModelIndex(), pos, pos);
        m_rows.insert(m_rows.begin() + pos, sourceRow);
        endInsertRows();
        return;
    }
    const QString value = groupText(sourceRow);
    const QString key = value.toCaseFolded();
    const auto found = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group &g) { return g.key == key; });
    if (found == m_groups.end()) {
        const auto at = std::upper_bound(m_groups.begin(), m_groups.end(), key,
                                         [](const QString &k, const Group &g) { return k < g.key; });
        const int g = int(at - m_groups.begin());
        beginInsertRows(QModelIndex(), g, g);
        m_groups.insert(at, {key, value, {sourceRow}});
        // Headings from g on move down by one and the codes pointing to them must follow: with g =
        // 1, the groups 0, 1, 2 become 0, 2, 3.
        for (int &groupOfCode : m_groupOfCode) {
            if (groupOfCode >= g)
                ++groupOfCode;
        }
        endInsertRows();
        return;
    }
    const int g = int(found - m_groups.begin());
    const int pos = insertPosition(found->rows, sourceRow);
    beginInsertRows(index(g, 0), pos, pos);
    found->rows.insert(found->rows.begin() + pos, sourceRow);
    endInsertRows();
    // The heading's count grew.
    emit dataChanged(index(g, 0), index(g, LeadGridModel::ColumnCount - 1));
}

QModelIndex GroupingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount() || !m_source)
        return {};
    if (!parent.isValid()) {
        return row < rowCount() ? createIndex(row, column, kTopLevel) : QModelIndex();
    }
    if (!IsGroupHeading(parent) || row >= int(m_groups[parent.row()].rows.size()))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex GroupingModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    // Children hang from column 0 of their heading, the only column for which rowCount() reports
    // rows.
    return createIndex(int(child.internalId() - 1), 0, kTopLevel);
}

int GroupingModel::rowCount(const QModelIndex &parent) const
{
    if (!m_source)
        return 0;
    if (!parent.isValid())
        return inSourceOrder() ? m_sourceOrderRows
             : m_groupColumn == NoGroup ? int(m_rows.size()) : int(m_groups.size());
    if (parent.column() != 0 || !IsGroupHeading(parent))
        return 0;
    return int(m_groups[parent.row()].rows.size());
}

int GroupingModel::columnCount(const QModelIndex &) const
{
    return LeadGridModel::ColumnCount;
}

QVariant GroupingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source)
        return {};
    if (IsGroupHeading(index)) {
        const Group &g = m_groups[index.row()];
        // The heading is written in "Status"; the grid draws a heading across the row from
        // the first column, so that one carries it too.
        if (index.column() != LeadGridModel::ColStatus && index.column() != 0)
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return GroupCaption(g.value, int(g.rows.size()));
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    }
    const int row = SourceRow(index);
    return row < 0 ? QVariant() : m_source->data(m_source->index(row, index.column()), role);
}

QVariant GroupingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags GroupingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The flag on lead rows spares a view from asking them for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (IsGroupHeading(index) ? Qt::NoItemFlags : Qt::ItemNeverHasChildren);
}
