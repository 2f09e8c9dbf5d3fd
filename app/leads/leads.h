#pragma once
// The lead collection (keyed by the decimal text of the lead id) and the lead queries
// beside it: searches, the grid lists by role and folder, the new-lead poll, the
// one-statement changes of leads and the outbound lead queue. Every list is one query.

#include "lead.h"
#include "recordcollection.h"
#include "rowarray.h"

#include <QVariantMap>
#include <functional>

class Leads : public RecordCollection<Lead>
{
public:
    // The main window's lead folders.
    enum Folder { FolderActive = 0, FolderDeleted = 1, FolderNonSystem = 2, FolderArchive = 3 };

    // --- one-statement changes and the outbound lead queue ---
    void UpdateAllOwnerEmails(const QString &newEmail, const QString &ownerCode);
    void UpdateRead(qint64 leadId);
    void DeleteLead(qint64 leadId);
    void Archive(bool archive, qint64 leadId);
    void AddLeadHistory(const QString &text, qint64 leadId, long noteType);
    void MarkLeadforDeletion(bool mark, qint64 leadId, const QString &reason);
    void UpdateStatus(const QString &status, qint64 leadId);
    void UpdateRegion(const QString &regionCode, qint64 leadId);
    void UpdateAdCampaign(const QString &regionCode, const QString &campaignCode);
    // Queues the lead for its rep with the history note "Lead queued for " and the address;
    // false, and nothing written, when the lead already waits in the queue for that rep.
    bool SendLeadtoRep(const QString &recipient, bool recipientHasTW, bool receiptRequested,
                       qint64 repId, qint64 leadId);
    // Manual re-assignment: the note and the lead are saved, then the owner installation is
    // told of the new rep, all in one transaction.
    void UpdateRep(qint64 newRepId, qint64 leadId);
    // Queues the message that tells a lead's owner installation of its new rep.
    void CopyReptoOwner(const class Rep &rep, const QString &ownerAddress, const QString &trackingId);

    // --- the new-lead poll: leads whose id is above the largest one seen ---
    // The largest lead id stored now; read it before the first folder load so that a
    // lead arriving meanwhile is polled (the grid skips rows it already shows).
    static qint64 GetLastLeadId();
    qint64 GetNewCount(qint64 lastLeadId);
    // Role letter "A", "M" or "S"; values[0] the largest lead id seen. Oldest first.
    RowArray LoadArray(const QString &roleLetter, bool &hasData, const QVariantList &values);
    RowArray LoadSalesArray(bool &hasData, const QVariantList &values);
    RowArray LoadManagerArray(bool &hasData, const QVariantList &values);

    // --- searches and lists ---
    // By last-name prefix, first-name prefix and tracking id, among the leads the current
    // user's lists show; columns leadid, regioncode, lname, fname, address1, city, state,
    // zip, owneremail ordered by lname. Without includeInactive, deleted and archived
    // leads are left out.
    // With limit > 0 one page of at most limit rows, ordered by last name and then lead id,
    // that starts after the lead of afterLastName and afterLeadId when afterLeadId > 0 (an
    // invalid afterLastName: a lead without a last name); the last row of a page is where
    // the next one starts.
    RowArray Search(qint64 &itemCount, const QString &firstName, const QString &lastName,
                    const QString &trackingId, bool includeInactive = true, int limit = 0,
                    const QVariant &afterLastName = {}, qint64 afterLeadId = 0);
    // Whether the current user's role may open the lead: the same leads its lists show.
    static bool CanOpen(qint64 leadId);
    // The same leads as a condition on the lead table under the name "l", its values
    // appended to binds; reports and follow-ups of the current user hold only these.
    static QString VisibleScope(QVariantList &binds);
    RowArray LoadReportList(int listType, bool &hasData);

    // --- the grid's folder lists by role (13 columns, newest first) ---
    RowArray LoadArrayA(int folder, bool &hasData, const QVariantList &values = {});
    RowArray LoadArrayM(int folder, bool &hasData, const QVariantList &values = {});
    RowArray LoadArrayS(int folder, bool &hasData, const QVariantList &values = {});

    RowArray LoadOutBox(bool &hasData);
    // The same rows handed one at a time as they are read, straight from SQLite, for a list
    // that keeps its own copy.
    static void ReadOutBox(const std::function<void(const RecordStore::RawRow &row)> &row);
    RowArray LoadCustomColumns(bool &hasData);

    enum LoadKind { All = 1, ById = 2, ByRegion = 3, ByStatus = 4, ByRep = 5, FirstNameLike = 6, LastNameLike = 7, NamesLike = 8 };
    // By lead id, region code, status or rep id, or first name, last name or both LIKE
    // values; no role, folder or order applies.
    void Load(LoadKind kind, const QVariantList &values = {});
    // Builds a lead from column values keyed by column name (a missing or Null value reads
    // as empty or zero), saves it when asked and adds it under its lead id.
    Ptr Create(const QVariantMap &columns, bool save);

    // The ids of a rep's leads in the order kind ByRep loads them, and their number: one
    // query each, no lead read, however many the rep holds.
    static QList<qint64> LeadIdsOfRep(qint64 repId);
    static qint64 CountOfRep(qint64 repId);

    qint64 GetLeadRepID(qint64 leadId);
    bool IsUnassignedRep(qint64 repId);

private:
    RowArray folderList(const QString &source, long role, int folder, bool &hasData);
};
