#pragma once
// The rows of the lead grid: one lead per row of the current folder, in the order the
// folder's query returned them, plus the leads the new-lead poll appended since. Runs
// without a display, so the folder lists, styles and appends are tested offscreen.

#include "rowarray.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QIcon>

class Leads;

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

    // Runs the role's folder list (Administrator, Manager, Sales Rep) through leads and
    // makes its rows the model's rows in one reset. A role outside the three loads nothing.
    // Errors reach the caller; the rows held before stay then.
    void Load(Leads &leads, long role, int folder);
    // Replaces every row (one reset).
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
    QVariant Value(int row, int column) const;

    // "n item(s)", the lead pane's caption.
    QString ItemCaption() const;
    static QString ItemCaption(int count);

    // Pictures for the notes and follow-ups marks; without them no picture is given.
    void SetImages(const QIcon &notes, const QIcon &followups);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RowArray m_loaded;                     // the folder's rows as the query returned them
    QList<QVariantList> m_appended;        // rows the poll added since the last load
    QIcon m_notesImage, m_followupsImage;
};
