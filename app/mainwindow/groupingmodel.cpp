#include "groupingmodel.h"

#include "leadgridmodel.h"

#include <QFont>
#include <QHash>
#include <algorithm>

namespace {
// Heading indexes carry 0 as internal id; a lead row under group g carries g + 1.
constexpr quintptr kTopLevel = 0;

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
        connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(m_source, &QAbstractItemModel::modelReset, this, [this] {
            rebuild();
            endResetModel();
        });
        connect(m_source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row)
                placeAppended(row);
        });
        connect(m_source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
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
    m_groupColumn = column;
    relayout();
}

QString GroupingModel::GroupCaption(const QString &value, int count)
{
    return value + QStringLiteral("  (") + QString::number(count) + QStringLiteral(" leads) ");
}

bool GroupingModel::IsGroupHeading(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && m_groupColumn != NoGroup && index.internalId() == kTopLevel;
}

int GroupingModel::SourceRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    if (m_groupColumn == NoGroup)
        return index.row() < int(m_rows.size()) ? m_rows[index.row()] : -1;
    if (index.internalId() == kTopLevel)
        return -1;
    const Group &g = m_groups[index.internalId() - 1];
    return index.row() < int(g.rows.size()) ? g.rows[index.row()] : -1;
}

QModelIndex GroupingModel::IndexOfSourceRow(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= int(m_places.size()))
        return {};
    const Place p = m_places[sourceRow];
    return createIndex(p.row, column, p.group < 0 ? kTopLevel : quintptr(p.group + 1));
}

void GroupingModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    relayout();
}

bool GroupingModel::lessThan(int left, int right) const
{
    const int c = compareValues(m_source->Value(left, m_sortColumn), m_source->Value(right, m_sortColumn));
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
    m_places.clear();
    if (!m_source)
        return;
    const int n = m_source->rowCount();
    m_rows.resize(n);
    for (int i = 0; i < n; ++i)
        m_rows[i] = i;
    if (m_sortColumn >= 0)
        std::stable_sort(m_rows.begin(), m_rows.end(), [this](int a, int b) { return lessThan(a, b); });
    if (m_groupColumn != NoGroup) {
        QHash<QString, int> groupOfKey;
        for (int row : m_rows) {
            const QString value = groupText(row);
            const QString key = value.toCaseFolded();
            auto it = groupOfKey.find(key);
            if (it == groupOfKey.end()) {
                it = groupOfKey.insert(key, int(m_groups.size()));
                m_groups.push_back({key, value, {}});
            }
            m_groups[it.value()].rows.push_back(row);
        }
        m_rows.clear();
        std::stable_sort(m_groups.begin(), m_groups.end(),
                         [](const Group &a, const Group &b) { return a.key < b.key; });
    }
    m_places.resize(n);
    indexPlaces(0);
}

void GroupingModel::indexPlaces(int fromGroup)
{
    if (m_groupColumn == NoGroup) {
        for (int i = 0; i < int(m_rows.size()); ++i)
            m_places[m_rows[i]] = {-1, i};
        return;
    }
    for (int g = fromGroup; g < int(m_groups.size()); ++g) {
        const std::vector<int> &rows = m_groups[g].rows;
        for (int i = 0; i < int(rows.size()); ++i)
            m_places[rows[i]] = {g, i};
    }
}

void GroupingModel::relayout()
{
    // Selections and the current row keep pointing at the same leads across the change.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<int> sourceRows;
    sourceRows.reserve(before.size());
    for (const QModelIndex &index : before)
        sourceRows << SourceRow(index);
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
    if (m_sortColumn < 0)
        return int(rows.size());
    const auto it = std::upper_bound(rows.begin(), rows.end(), sourceRow,
                                     [this](int a, int b) { return lessThan(a, b); });
    return int(it - rows.begin());
}

void GroupingModel::placeAppended(int sourceRow)
{
    m_places.resize(std::max<size_t>(m_places.size(), size_t(sourceRow) + 1));
    if (m_groupColumn == NoGroup) {
        const int pos = insertPosition(m_rows, sourceRow);
        beginInsertRows(QModelIndex(), pos, pos);
        m_rows.insert(m_rows.begin() + pos, sourceRow);
        indexPlaces(0);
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
        indexPlaces(g);
        endInsertRows();
        return;
    }
    const int g = int(found - m_groups.begin());
    const int pos = insertPosition(found->rows, sourceRow);
    beginInsertRows(index(g, 0), pos, pos);
    found->rows.insert(found->rows.begin() + pos, sourceRow);
    indexPlaces(g);
    endInsertRows();
    // The heading's count grew.
    emit dataChanged(index(g, 0), index(g, LeadGridModel::ColumnCount - 1));
}

QModelIndex GroupingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount() || !m_source)
        return {};
    if (!parent.isValid()) {
        const int n = m_groupColumn == NoGroup ? int(m_rows.size()) : int(m_groups.size());
        return row < n ? createIndex(row, column, kTopLevel) : QModelIndex();
    }
    if (!IsGroupHeading(parent) || row >= int(m_groups[parent.row()].rows.size()))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex GroupingModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return {};
    return createIndex(int(child.internalId() - 1), 0, kTopLevel);
}

int GroupingModel::rowCount(const QModelIndex &parent) const
{
    if (!m_source)
        return 0;
    if (!parent.isValid())
        return m_groupColumn == NoGroup ? int(m_rows.size()) : int(m_groups.size());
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (IsGroupHeading(index) ? Qt::NoItemFlags : Qt::ItemNeverHasChildren);
}
