#include "leadgridmodel.h"

#include "leads.h"
#include "roles.h"

#include <QColor>
#include <QFont>
#include <QLocale>

namespace {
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

void LeadGridModel::Load(Leads &leads, long role, int folder)
{
    bool hasData = false;
    RowArray rows;
    switch (role) {
    case RoleAdministrator: rows = leads.LoadArrayA(folder, hasData); break;
    case RoleManager: rows = leads.LoadArrayM(folder, hasData); break;
    case RoleSalesRep: rows = leads.LoadArrayS(folder, hasData); break;
    default: break;
    }
    SetRows(std::move(rows));
}

void LeadGridModel::SetRows(RowArray rows)
{
    beginResetModel();
    m_loaded = std::move(rows);
    m_appended.clear();
    endResetModel();
}

void LeadGridModel::Clear()
{
    SetRows(RowArray());
}

bool LeadGridModel::AppendLead(const NewLead &lead)
{
    if (RowOfLead(lead.leadId) >= 0)
        return false;
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_appended << QVariantList{lead.hasNotes, lead.hasFollowups, lead.status, lead.regionCode,
                               lead.repName, lead.lastName, lead.firstName, lead.dateIn,
                               lead.leadId, lead.read, lead.deleted, lead.ownerEmail, lead.repId};
    endInsertRows();
    return true;
}

int LeadGridModel::RowOfLead(qint64 leadId) const
{
    // A plain scan: it runs once per selection and per polled lead, and an index kept
    // beside 100,000 rows would cost every folder load more than all scans together.
    for (int row = 0, n = rowCount(); row < n; ++row) {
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

void LeadGridModel::SetRead(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    if (row < m_loaded.RowCount())
        m_loaded.SetValue(ColRead, row, true);
    else
        m_appended[row - m_loaded.RowCount()][ColRead] = true;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

QVariant LeadGridModel::Value(int row, int column) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (row < m_loaded.RowCount())
        return column < m_loaded.ColumnCount() ? m_loaded.Value(column, row) : QVariant();
    row -= m_loaded.RowCount();
    if (row >= m_appended.size())
        return {};
    return m_appended.at(row).value(column);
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
    return parent.isValid() ? 0 : m_loaded.RowCount() + int(m_appended.size());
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

QVariant LeadGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(kCaptions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
