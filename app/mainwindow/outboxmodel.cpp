#include "outboxmodel.h"

#include "recordstore.h"

namespace {

QString dateText(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QDateTime d = RecordStore::Date(value);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toString();
}

} // namespace

OutboxModel::OutboxModel(QObject *parent) : QAbstractTableModel(parent) {}

void OutboxModel::SetRows(const RowArray &rows)
{
    using namespace RecordStore;
    beginResetModel();
    m_rows.clear();
    for (int r = 0; r < rows.RowCount(); ++r) {
        Row row;
        const QVariant last = rows.Value(6, r);
        row.submitted = RecordStore::Date(last).isValid() ? 1 : 0;
        row.name = Text(rows.Value(0, r)) + QLatin1Char(' ') + Text(rows.Value(1, r));
        row.sent = dateText(rows.Value(2, r));
        row.lastAttempt = dateText(last);
        row.attempts = QString::number(Long(rows.Value(3, r)));
        row.sentTo = Text(rows.Value(4, r));
        row.status = Text(rows.Value(5, r));
        m_rows << row;
    }
    endResetModel();
}

void OutboxModel::SetImages(const QIcon &heading, const QIcon &notSubmitted, const QIcon &submitted)
{
    m_heading = heading;
    m_images[0] = notSubmitted;
    m_images[1] = submitted;
}

int OutboxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OutboxModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OutboxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (index.column() == ColSubmitted) {
        if (role == Qt::DecorationRole)
            return m_images[row.submitted];
        if (role == Qt::UserRole)
            return row.submitted;
        if (role == Qt::ToolTipRole)
            return row.submitted ? QStringLiteral("Submitted") : QStringLiteral("Not submitted yet");
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case ColName: return row.name;
    case ColSent: return row.sent;
    case ColLastAttempt: return row.lastAttempt;
    case ColAttempts: return row.attempts;
    case ColSentTo: return row.sentTo;
    case ColStatus: return row.status;
    default: return {};
    }
}

QVariant OutboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The row headings are the view's own row-state column, without numbers.
    if (orientation != Qt::Horizontal)
        return {};
    if (section == ColSubmitted)
        return role == Qt::DecorationRole ? QVariant(m_heading) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColName: return QStringLiteral("Name");
    case ColSent: return QStringLiteral("Sent");
    case ColLastAttempt: return QStringLiteral("Last Attempt");
    case ColAttempts: return QStringLiteral("Attempts");
    case ColSentTo: return QStringLiteral("Sent To");
    case ColStatus: return QStringLiteral("Status");
    default: return {};
    }
}
