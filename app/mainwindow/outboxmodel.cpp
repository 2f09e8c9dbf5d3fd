/*
 * Holds the outbox rows for a table view, with most of their text packed into one byte buffer.
 * Load empties the model and reads the queue row by row; add appends each row's name and two dates
 * to m_text and keeps only the start and the sizes in the row. When the view asks, data calls text
 * to cut the piece out again and decode it. Offsets and buffer therefore belong together: m_rows
 * and m_text are cleared and filled as a pair, within one model reset.
 */
#include "outboxmodel.h"

#include "leads.h"
#include "recordstore.h"


namespace {

// A value that does not read as a date is shown as it is stored, so it is not lost from the list.
QString shownDate(const QDateTime &d, const QString &stored)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : stored;
}

} // namespace

OutboxModel::OutboxModel(QObject *parent) : QAbstractTableModel(parent) {}

void OutboxModel::add(Row row, QByteArrayView name, QByteArrayView sent, QByteArrayView lastAttempt)
{
    // The start is taken before the append. With 100 bytes held, a name of 9 and two dates of 19,
    // the name starts at 100, the sent date at 109, the last attempt at 128 and the next row at
    // 147.
    row.text = quint32(m_text.size());
    row.nameSize = quint32(name.size());
    row.sentSize = quint32(sent.size());
    row.lastAttemptSize = quint32(lastAttempt.size());
    m_text.append(name).append(sent).append(lastAttempt);
    m_rows.push_back(std::move(row));
}

// Walks from the row's start past the pieces before the wanted one. Any column other than the name
// and the last attempt gives the sent date, so data calls this for those three columns only.
QString OutboxModel::text(const Row &row, int column) const
{
    qsizetype at = row.text;
    qsizetype size = row.nameSize;
    if (column != ColName) {
        at += row.nameSize;
        size = row.sentSize;
        if (column == ColLastAttempt) {
            at += row.sentSize;
            size = row.lastAttemptSize;
        }
    }
    return QString::fromUtf8(m_text.constData() + at, size);
}

void OutboxModel::Load()
{
    using namespace RecordStore;
    beginResetModel();
    m_rows.clear();
    m_text.clear();
    m_rows.reserve(1024);
    m_text.reserve(64 * 1024);
    try {
        // The reps' addresses and the reasons repeat over the rows: each is held once.
        SharedValues<QString> shared;
        // Returns a view either into the row read or into the buffer passed as other, so the bytes
        // must be copied before the next row is read. isMoment tells whether the value is a real
        // date; null and unreadable text leave it false.
        QByteArray name;
        // A date as read when it is in the stored form, else as RecordStore reads it.
        const auto date = [](const RawRow &r, int column, bool &isMoment, QByteArray &other) -> QByteArrayView {
            isMoment = false;
            if (r.IsNull(column))
                return {};
            const QByteArrayView bytes = r.View(column);
            if (RecordStore::IsStoredMoment(bytes)) {
                isMoment = true;
                return bytes;
            }
            const QDateTime d = r.Date(column);
            isMoment = d.isValid();
            other = shownDate(d, r.Text(column)).toUtf8();
            return other;
        };
        // One buffer for each date, since both views are still in use when add is called.
        QByteArray otherSent, otherLast;
        Leads::ReadOutBox([&](const RawRow &r) {
            Row row;
            bool ignored = false;
            // The last attempt decides the submitted flag: a row counts as submitted only when
            // column 6 holds a valid date. For the sent date the same answer is dropped.
            const QByteArrayView last = date(r, 6, row.submitted, otherLast);
            const QByteArrayView sent = date(r, 2, ignored, otherSent);
            row.attempts = r.Long(3);
            row.sentTo = shared.Text(r, 4);
            row.status = shared.Text(r, 5);
            name.clear();
            name.append(r.View(0)).append(' ').append(r.View(1));
            add(std::move(row), name, sent, last);
        });
    } catch (...) {
        // The rows read before the failure stay listed.
        endResetModel();
        throw;
    }
    m_rows.shrink_to_fit();
    m_text.squeeze();
    endResetModel();
}

// No change signal goes out, so the pictures belong in place before a view shows the rows.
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
    // The icon column has no display text: its state comes as a picture, as 0 or 1 under UserRole,
    // and in words as the tool tip.
    if (index.column() == ColSubmitted) {
        if (role == Qt::DecorationRole)
            return m_images[row.submitted ? 1 : 0];
        if (role == Qt::UserRole)
            return row.submitted ? 1 : 0;
        if (role == Qt::ToolTipRole)
            return row.submitted ? QStringLiteral("Submitted") : QStringLiteral("Not submitted yet");
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case ColName:
    case ColSent:
    case ColLastAttempt: return text(row, index.column());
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
