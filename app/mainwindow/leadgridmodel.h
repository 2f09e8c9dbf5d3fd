#pragma once
// The rows of the lead grid: one lead per row of the current folder, in the order the
// folder's query returned them, plus the leads the new-lead poll appended since. It keeps
// only the folder's ordered lead ids and grouping codes; the rows themselves are read in
// pages as the view asks for them, and pages not used for a while are dropped, so a
// folder of a million leads costs a few megabytes. A large folder can be shown from the
// first part of its index while the rest is read on another thread (LoadInParts). Runs without a display, so the folder
// lists, styles and appends are tested offscreen.

#include "leadfolderpages.h"
#include "rowarray.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QIcon>
#include <QSet>
#include <memory>
#include <unordered_map>
#include <vector>

class Leads;
class TwError;

class LeadGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Model columns are the lead grid row's columns, in its order.
    enum Column {
        ColHasNotes = 0,
        ColHasFollowups,
        ColStatus,     // "Status"
        ColRegion,     // "Lead Type"
        ColRepName,    // "Sales Rep"
        ColLastName,   // "Last Name"
        ColFirstName,  // "First Name"
        ColDateIn,     // "Date"
        ColLeadId,     // "ID"
        ColRead,       // "Read"
        ColDeleted,    // "Deleted"
        ColOwnerEmail, // "OwnerEmail"
        ColRepId,      // "HasFollowups" (the caption the column always had)
        ColumnCount
    };
    enum Role {
        // The stored value as the query gave it (bool, text, date-time, number): what
        // sorting and grouping compare.
        RawValueRole = Qt::UserRole + 1,
        // The row's image number: 14 notes, 4 follow-ups (wins over notes), 0 none.
        ImageRole,
    };
    static constexpr int ImageNotes = 14;
    static constexpr int ImageFollowups = 4;

    // One lead offered by the poll, named as the poll's query names its columns.
    struct NewLead
    {
        qint64 leadId = 0;
        QString repName, regionCode, status;
        bool hasFollowups = false, hasNotes = false;
        QString lastName, firstName;
        QDateTime dateIn;
        bool read = false, deleted = false;
        QString ownerEmail;
        qint64 repId = 0;
    };

    explicit LeadGridModel(QObject *parent = nullptr);
    ~LeadGridModel() override;

    // Reads the role's folder (Administrator, Manager, Sales Rep) through leads and makes
    // its leads the model's rows in one reset. A role outside the three loads nothing.
    // Errors reach the caller; the rows held before stay then.
    void Load(Leads &leads, long role, int folder);
    // The same, quick for a large folder: the first FirstPartRows leads of the folder are
    // read here and shown in one reset; the rest of its index is read on a thread of its
    // own and added when it arrives (rows inserted after them, or one reset when the first
    // part changed meanwhile), then indexCompleted. Errors of the first part reach the
    // caller; those of the rest are told by indexFailed.
    void LoadInParts(long role, int folder);
    static constexpr int FirstPartRows = 1000;
    // False while the rest of the folder is being read.
    bool IsComplete() const { return !m_reader; }
    // Waits for the rest of the folder and adds it now, for what needs every row (sorting,
    // grouping, the poll). False when it could not be read (indexFailed told why).
    bool CompleteIndex();
    // Replaces every row by the given ones, held whole (one reset).
    void SetRows(RowArray rows);
    void Clear();

    // Appends the lead unless a row already holds its id; true when appended.
    bool AppendLead(const NewLead &lead);
    // The first row holding the lead id, -1 when none.
    int RowOfLead(qint64 leadId) const;
    qint64 LeadId(int row) const;
    bool IsRead(int row) const;
    // Sets the row's read flag and tells the views (the row loses its bold look).
    void SetRead(int row);
    // The stored value; rows not read yet are read with their page. A value that cannot be
    // read is invalid (the cell shows empty).
    QVariant Value(int row, int column) const;

    // For a column the folder's index holds as codes (status, region code, rep name): a
    // code per row of the folder's index (the first IndexedRowCount() rows) and the text
    // of each code. False for other columns.
    bool GroupCodes(int column, const std::vector<qint32> *&codes, const QStringList *&texts) const;
    int IndexedRowCount() const { return int(m_index.ids.size()); }
    // One column's value of every row, read at once (for sorting by it).
    std::vector<QVariant> ColumnValues(int column) const;

    // "n item(s)", the lead pane's caption.
    QString ItemCaption() const;
    static QString ItemCaption(int count);

    // Pictures for the notes and follow-ups marks; without them no picture is given.
    void SetImages(const QIcon &notes, const QIcon &followups);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rows per page read at once, and pages kept before the least recently used is dropped.
    static constexpr int PageRows = 100;
    static_assert(FirstPartRows % PageRows == 0, "a page of the first part is read whole");
    static constexpr int MaxPages = 40;
    int CachedPageCount() const { return int(m_pages.size()); }

signals:
    // The whole folder is held now.
    void indexCompleted();
    // The rest of the folder could not be read; the rows shown stay.
    void indexFailed(const TwError &error);

private:
    struct Page
    {
        RowArray rows;
        std::vector<int> at;   // row of `rows` for each lead of the page, -1 when missing
        quint64 lastUse = 0;
    };
    const Page &page(int number) const;
    void resetRows();
    void loadWhole(long role, int folder);
    void indexArrived(quint64 load);
    void takeIndex(LeadFolderPages::FolderIndex index);

    long m_role = 0;
    int m_folder = 0;
    LeadFolderPages::FolderIndex m_index;            // the folder's ids in order, with grouping codes
    RowArray m_given;                      // rows given whole by SetRows
    QList<QVariantList> m_appended;        // rows the poll added since the last load
    QSet<qint64> m_readHere;               // leads marked read since the load
    mutable std::unordered_map<int, Page> m_pages;
    mutable quint64 m_useClock = 0;
    QIcon m_notesImage, m_followupsImage;
    std::unique_ptr<LeadFolderPages::IndexReader> m_reader;   // while the rest is read
    quint64 m_load = 0;   // counts the readers started, so a result of another one is thrown away
};
