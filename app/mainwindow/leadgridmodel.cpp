/*
 * Feeds the lead grid from three stores laid end to end: the folder's index of ids, rows handed
 * over whole by SetRows, and leads appended by the poll. Value turns a row number into a place in
 * one of them, and for indexed rows it goes through a small cache of pages that is filled on first
 * use. A load replaces all three stores in one reset. A folder loaded in parts starts with a first
 * slice and takes the full index from a background reader, either when its result arrives or when
 * CompleteIndex is called, whichever comes first.
 */
#include "leadgridmodel.h"

#include "leads.h"
#include "roles.h"
#include "twerror.h"

#include <algorithm>

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QTimer>

namespace {
// Indexed by Column, so the order must follow that enum. A column added there without a caption
// here still compiles and leaves a null pointer at the end.
const char *const kCaptions[LeadGridModel::ColumnCount] = {
    "", "", "Status", "Lead Type", "Sales Rep", "Last Name", "First Name", "Date",
    "ID", "Read", "Deleted", "OwnerEmail", "HasFollowups"};

bool isFlagColumn(int column)
{
    return column == LeadGridModel::ColHasNotes || column == LeadGridModel::ColHasFollowups
        || column == LeadGridModel::ColRead || column == LeadGridModel::ColDeleted;
}
} // namespace

LeadGridModel::LeadGridModel(QObject *parent) : QAbstractTableModel(parent) {}

// The reader's thread ends before the model goes.
LeadGridModel::~LeadGridModel() = default;

// Callers wrap this in a model reset, since it empties all the row stores without telling the
// views. Dropping the reader here also stops an unfinished background read from adding rows of the
// former folder.
void LeadGridModel::resetRows()
{
    m_reader.reset();
    m_index = {};
    m_given = RowArray();
    m_appended.clear();
    m_readHere.clear();
    m_pages.clear();
}

void LeadGridModel::Load(Leads &leads, long role, int folder)
{
    Q_UNUSED(leads);   // the folder is read in parts, not into the collection
    loadWhole(role, folder);
}

// The index is read before beginResetModel, so an error leaves the former rows and the views
// untouched. Another role skips the read and ends with an empty grid, not with the former rows.
void LeadGridModel::loadWhole(long role, int folder)
{
    LeadFolderPages::FolderIndex index;
    if (role == RoleAdministrator || role == RoleManager || role == RoleSalesRep)
        index = LeadFolderPages::LoadIndex(role, folder);
    beginResetModel();
    resetRows();
    m_role = role;
    m_folder = folder;
    m_index = std::move(index);
    endResetModel();
}

// Without a database file for the reader to open, or with a role that sees no leads, this falls
// back to the whole read on the calling thread.
void LeadGridModel::LoadInParts(long role, int folder)
{
    const QString file = LeadFolderPages::DatabaseFile();
    if (!(role == RoleAdministrator || role == RoleManager || role == RoleSalesRep) || file.isEmpty()) {
        loadWhole(role, folder);
        return;
    }
    LeadFolderPages::IndexQuery query = LeadFolderPages::IndexQueryFor(role, folder);
    // The whole folder is read from the start, beside the first part read here; a folder
    // that the first part holds whole ends that read again (the reader is dropped).
    const quint64 load = ++m_load;
    auto reader = std::make_unique<LeadFolderPages::IndexReader>(file, std::move(query), [this, load] {
        // Runs on the reader's thread; the model outlives it (its destructor waits for it).
        QMetaObject::invokeMethod(this, [this, load] { indexArrived(load); }, Qt::QueuedConnection);
    });
    LeadFolderPages::FolderIndex first = LeadFolderPages::LoadIndex(role, folder, FirstPartRows);
    beginResetModel();
    resetRows();
    m_role = role;
    m_folder = folder;
    m_index = std::move(first);
    endResetModel();
    if (m_index.complete)
        return;
    // Stored only after the reset, because resetRows drops whatever m_reader holds.
    m_reader = std::move(reader);
    // The read takes a second thread once the first screen is painted: a timer fires after
    // the events waiting, the views' paint among them.
    QTimer::singleShot(1, this, [this, load] {
        // The timer may fire after another load has begun. If load 3's timer runs once load 4 has
        // started, the numbers differ and the new reader is left alone.
        if (load == m_load && m_reader)
            m_reader->Widen();
    });
}

// The call was queued, so it can arrive late. It is ignored when a newer load has started, or when
// CompleteIndex or a reset has already dropped the reader.
void LeadGridModel::indexArrived(quint64 load)
{
    if (load == m_load && m_reader)
        CompleteIndex();
}

// Take hands over the reader's result. If that fails, the same index is read once more on this
// thread, and only a second failure is reported through indexFailed, with the first part still
// shown.
bool LeadGridModel::CompleteIndex()
{
    if (!m_reader)
        return true;
    LeadFolderPages::FolderIndex index;
    try {
        try {
            index = m_reader->Take();
        } catch (const TwError &) {
            // Read it here instead (a file the reader could not open, for one).
            index = LeadFolderPages::LoadIndex(m_role, m_folder);
        }
    } catch (const TwError &e) {
        m_reader.reset();
        emit indexFailed(e);
        return false;
    }
    // The reader goes before the rows are added, so slots run by the signals of takeIndex already
    // see IsComplete() as true.
    m_reader.reset();
    takeIndex(std::move(index));
    return true;
}

// Swaps the first part for the full index. If the rows shown are an unchanged beginning of it,
// only the remainder is inserted, so the views can keep selection and scroll position: with 1000
// shown and 2500 read, rows 1000 to 2499 are inserted. Appended leads rule this out, because
// indexed rows must come before them.
void LeadGridModel::takeIndex(LeadFolderPages::FolderIndex index)
{
    const size_t shown = m_index.ids.size();
    const bool extends = m_given.IsEmpty() && m_appended.isEmpty() && index.ids.size() >= shown
                      && std::equal(m_index.ids.begin(), m_index.ids.end(), index.ids.begin());
    if (extends) {
        if (shown % PageRows != 0)
            m_pages.erase(int(shown / PageRows));   // a page cut short by the first part
        if (index.ids.size() > shown) {
            beginInsertRows(QModelIndex(), int(shown), int(index.ids.size()) - 1);
            m_index = std::move(index);
            endInsertRows();
        } else {
            m_index = std::move(index);
        }
    } else {
        // The first part changed meanwhile: show the folder as it is now, keeping the rows
        // the poll added that it does not hold.
        beginResetModel();
        QList<QVariantList> appended;
        for (const QVariantList &row : std::as_const(m_appended)) {
            if (std::find(index.ids.begin(), index.ids.end(), row.value(ColLeadId).toLongLong()) == index.ids.end())
                appended << row;
        }
        m_index = std::move(index);
        m_given = RowArray();
        m_appended = appended;
        // Pages are keyed by position, and the same number may now cover other leads. m_readHere
        // is kept, so leads marked read since the load stay read when their pages are fetched
        // again.
        m_pages.clear();
        endResetModel();
    }
    emit indexCompleted();
}

// The rows must have their columns in the order of Column. The index is emptied as well, so the
// first given row becomes row 0.
void LeadGridModel::SetRows(RowArray rows)
{
    beginResetModel();
    resetRows();
    m_given = std::move(rows);
    endResetModel();
}

void LeadGridModel::Clear()
{
    SetRows(RowArray());
}

// Returns a page of indexed rows, reading it if it is not cached. Page 12 covers rows 1200 to
// 1299, or fewer at the end of the index. When 40 pages are held, the one with the lowest lastUse
// makes room. The reference points into the cache, so don't keep it across calls that may drop
// pages.
const LeadGridModel::Page &LeadGridModel::page(int number) const
{
    auto found = m_pages.find(number);
    if (found == m_pages.end()) {
        if (int(m_pages.size()) >= MaxPages) {
            auto oldest = m_pages.begin();
            for (auto it = m_pages.begin(); it != m_pages.end(); ++it) {
                if (it->second.lastUse < oldest->second.lastUse)
                    oldest = it;
            }
            m_pages.erase(oldest);
        }
        const int first = number * PageRows;
        const int last = std::min(IndexedRowCount(), first + PageRows);
        QList<qint64> ids;
        for (int row = first; row < last; ++row)
            ids << m_index.ids[row];
        Page p;
        p.at.assign(size_t(last - first), -1);
        // A page that cannot be read shows its cells empty until it is read again.
        try {
            p.rows = LeadFolderPages::LoadRows(ids);
        } catch (const TwError &) {
            p.rows = RowArray();
        }
        // Rows are matched by id rather than by position, so neither their order nor a lead
        // missing from the result can shift the others. A missing lead keeps -1 in p.at and its
        // cells show empty.
        std::unordered_map<qint64, int> rowOfId;
        for (int r = 0; r < p.rows.RowCount(); ++r)
            rowOfId.emplace(p.rows.Value(ColLeadId, r).toLongLong(), r);
        for (int i = 0; i < last - first; ++i) {
            const auto hit = rowOfId.find(ids[i]);
            if (hit == rowOfId.end())
                continue;
            p.at[i] = hit->second;
            // The flag set by SetRead is put back here, so a page that was dropped and read again
            // doesn't depend on what the database returned.
            if (m_readHere.contains(ids[i]))
                p.rows.SetValue(ColRead, hit->second, true);
        }
        found = m_pages.emplace(number, std::move(p)).first;
    }
    found->second.lastUse = ++m_useClock;
    return found->second;
}

bool LeadGridModel::AppendLead(const NewLead &lead)
{
    if (RowOfLead(lead.leadId) >= 0)
        return false;
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    // The values must follow the order of Column, which differs from the order of the fields in
    // NewLead: notes come first here, then follow-ups.
    m_appended << QVariantList{lead.hasNotes, lead.hasFollowups, lead.status, lead.regionCode,
                               lead.repName, lead.lastName, lead.firstName, lead.dateIn,
                               lead.leadId, lead.read, lead.deleted, lead.ownerEmail, lead.repId};
    endInsertRows();
    return true;
}

int LeadGridModel::RowOfLead(qint64 leadId) const
{
    // A plain scan over the ids: it runs once per selection and per polled lead.
    const auto it = std::find(m_index.ids.begin(), m_index.ids.end(), leadId);
    if (it != m_index.ids.end())
        return int(it - m_index.ids.begin());
    // Indexed ids were searched above without reading a page. Given and appended rows have no id
    // list, so they are looked up through Value.
    for (int row = IndexedRowCount(), n = rowCount(); row < n; ++row) {
        if (Value(row, ColLeadId).toLongLong() == leadId)
            return row;
    }
    return -1;
}

qint64 LeadGridModel::LeadId(int row) const
{
    return Value(row, ColLeadId).toLongLong();
}

bool LeadGridModel::IsRead(int row) const
{
    return Value(row, ColRead).toBool();
}

// Changes only what the model holds and writes nothing to the database. For an indexed row the id
// is remembered even when its page is not cached, so a later read of the page shows it as read.
void LeadGridModel::SetRead(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const int indexed = IndexedRowCount();
    if (row < indexed) {
        m_readHere.insert(m_index.ids[row]);
        const auto cached = m_pages.find(row / PageRows);
        if (cached != m_pages.end() && cached->second.at[row % PageRows] >= 0)
            cached->second.rows.SetValue(ColRead, cached->second.at[row % PageRows], true);
    } else if (row - indexed < m_given.RowCount()) {
        m_given.SetValue(ColRead, row - indexed, true);
    } else {
        m_appended[row - indexed - m_given.RowCount()][ColRead] = true;
    }
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// Takes off the size of each store in turn. With 2500 indexed rows and none given, row 1234 is
// entry 34 of page 12, and row 2501 is the second appended lead. An indexed lead's id comes
// straight from the index, so asking for it never costs a page read.
QVariant LeadGridModel::Value(int row, int column) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    const int indexed = IndexedRowCount();
    if (row < indexed) {
        if (column == ColLeadId)
            return QVariant(qlonglong(m_index.ids[row]));
        const Page &p = page(row / PageRows);
        const int at = p.at[row % PageRows];
        return at < 0 || column >= p.rows.ColumnCount() ? QVariant() : p.rows.Value(column, at);
    }
    row -= indexed;
    if (row < m_given.RowCount())
        return column < m_given.ColumnCount() ? m_given.Value(column, row) : QVariant();
    row -= m_given.RowCount();
    if (row >= m_appended.size())
        return {};
    return m_appended.at(row).value(column);
}

// The pointers lead into m_index, so they must not be used after a load or after the rest of the
// folder arrives. Given and appended rows have no codes; read those through Value.
bool LeadGridModel::GroupCodes(int column, const std::vector<qint32> *&codes, const QStringList *&texts) const
{
    switch (column) {
    case ColStatus: codes = &m_index.status; texts = &m_index.statusTexts; return true;
    case ColRegion: codes = &m_index.region; texts = &m_index.regionTexts; return true;
    case ColRepName: codes = &m_index.rep; texts = &m_index.repNames; return true;
    default: return false;
    }
}

// Sorting a large folder through Value would read it page by page and push the visible pages out
// of the cache. One query fetches the indexed part instead, matched by id; a lead it doesn't
// return keeps an invalid value. The id column needs no query.
std::vector<QVariant> LeadGridModel::ColumnValues(int column) const
{
    const int n = rowCount();
    std::vector<QVariant> values(static_cast<size_t>(n));
    const int indexed = IndexedRowCount();
    int from = 0;
    if (indexed > 0 && column != ColLeadId) {
        try {
            const RowArray read = LeadFolderPages::LoadColumn(m_role, m_folder, column);
            std::unordered_map<qint64, int> rowOfId;
            rowOfId.reserve(size_t(read.RowCount()));
            for (int r = 0; r < read.RowCount(); ++r)
                rowOfId.emplace(read.Value(0, r).toLongLong(), r);
            for (int row = 0; row < indexed; ++row) {
                const auto hit = rowOfId.find(m_index.ids[row]);
                if (hit != rowOfId.end())
                    values[row] = read.Value(1, hit->second);
            }
            // The query knows nothing of flags set only in the model, so the Read column gets them
            // laid over its result.
            for (qint64 id : m_readHere) {
                if (column == ColRead) {
                    const int row = RowOfLead(id);
                    if (row >= 0 && row < indexed)
                        values[row] = true;
                }
            }
            // Set only once the query has filled all indexed rows. The loop below then adds just
            // the given and appended ones.
            from = indexed;
        } catch (const TwError &) {
            from = 0;   // read them one page at a time instead
        }
    }
    for (int row = from; row < n; ++row)
        values[row] = Value(row, column);
    return values;
}

QString LeadGridModel::ItemCaption() const
{
    return ItemCaption(rowCount());
}

QString LeadGridModel::ItemCaption(int count)
{
    return QString::number(count) + QStringLiteral(" item(s)");
}

void LeadGridModel::SetImages(const QIcon &notes, const QIcon &followups)
{
    m_notesImage = notes;
    m_followupsImage = followups;
}

int LeadGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : IndexedRowCount() + m_given.RowCount() + int(m_appended.size());
}

int LeadGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LeadGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case RawValueRole:
        return Value(row, column);
    case Qt::DisplayRole: {
        const QVariant v = Value(row, column);
        if (v.isNull())
            return QString();
        if (isFlagColumn(column))
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (column == ColDateIn)
            return QLocale().toString(v.toDateTime(), QLocale::ShortFormat);
        return v;
    }
    // Follow-ups are tested last and overwrite the notes number, so a lead with both gives 4.
    case ImageRole: {
        int image = 0;
        if (Value(row, ColHasNotes).toBool())
            image = ImageNotes;
        if (Value(row, ColHasFollowups).toBool())
            image = ImageFollowups;
        return image;
    }
    case Qt::DecorationRole: {
        // The row's mark sits in the first shown column, "Status".
        if (column != ColStatus)
            return {};
        const int image = data(index, ImageRole).toInt();
        if (image == ImageFollowups && !m_followupsImage.isNull())
            return m_followupsImage;
        if (image == ImageNotes && !m_notesImage.isNull())
            return m_notesImage;
        return {};
    }
    case Qt::FontRole: {
        // "Deleted" is set after "Unread", so a marked lead shows italic, not bold.
        QFont font;
        if (Value(row, ColDeleted).toBool()) {
            font.setItalic(true);
            return font;
        }
        if (!Value(row, ColRead).toBool()) {
            font.setBold(true);
            return font;
        }
        return {};
    }
    case Qt::ForegroundRole:
        if (Value(row, ColDeleted).toBool())
            return QColor(128, 0, 0);
        return {};
    default:
        return {};
    }
}

// Columns without a caption of their own, and the vertical header, get the base class's answer.
QVariant LeadGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(kCaptions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
