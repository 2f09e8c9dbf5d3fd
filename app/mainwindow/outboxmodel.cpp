#include "outboxmodel.h"

#include "leads.h"
#include "recordstore.h"


namespace {

// True for a valid moment in the stored form "yyyy-MM-dd HH:mm:ss", which is also the form
// shown: thousands of rows are then shown as read, without a round trip through QDateTime.
bool storedMoment(const QString &s)
{
    return RecordStore::StoredMoment(s).isValid();
}

QString shownDate(const QDateTime &d, const QString &stored)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : stored;
}

QString dateText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString && storedMoment(value.toString()))
        return value.toString();
    return shownDate(RecordStore::Date(value), value.toString());
}

// A queue row's date as shown, and whether it holds a moment.
QString dateText(const RecordStore::RawRow &row, int column, bool *isMoment = nullptr)
{
    if (row.IsNull(column)) {
        if (isMoment)
            *isMoment = false;
        return {};
    }
    const QString text = row.Text(column);
    if (storedMoment(text)) {
        if (isMoment)
            *isMoment = true;
        return text;
    }
    const QDateTime d = row.Date(column);
    if (isMoment)
        *isMoment = d.isValid();
    return shownDate(d, text);
}

// A submission time is set.
bool isMoment(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && storedMoment(value.toString()))
        return true;
    return RecordStore::Date(value).isValid();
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
        row.submitted = isMoment(last) ? 1 : 0;
        row.name = Text(rows.Value(0, r)) + QLatin1Char(' ') + Text(rows.Value(1, r));
        row.sent = dateText(rows.Value(2, r));
        row.lastAttempt = dateText(last);
        row.attempts = Long(rows.Value(3, r));
        row.sentTo = Text(rows.Value(4, r));
        row.status = Text(rows.Value(5, r));
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

void OutboxModel::Load()
{
    using namespace RecordStore;
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(1024);
    try {
        // The reps' addresses and the reasons repeat over the rows: each is held once.
        SharedValues<QString> shared;
        QByteArray name;
        Leads::ReadOutBox([&](const RecordStore::RawRow &r) {
            Row row;
            bool submitted = false;
            row.lastAttempt = dateText(r, 6, &submitted);
            row.submitted = submitted ? 1 : 0;
            name.clear();
            name.append(r.View(0)).append(' ').append(r.View(1));
            row.name = QString::fromUtf8(name);
            row.sent = dateText(r, 2);
            row.attempts = r.Long(3);
            row.sentTo = shared.Text(r, 4);
            row.status = shared.Text(r, 5);
            m_rows.push_back(std::move(row));
        });
    } catch (...) {
        // The rows read before the failure stay listed.
        endResetModel();
        throw;
    }
    m_rows.shrink_to_fit();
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
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const Row &row = m_rows[size_t(index.row())];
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
    case ColAttempts: return QString::number(row.attempts);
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
