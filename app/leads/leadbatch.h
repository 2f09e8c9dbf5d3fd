#pragma once
// One change given to many leads at once (the main window's commands on the selected
// leads): a few statements over the whole set in one transaction, with the same history
// notes, note forwards and owner messages each lead's own change would write. All the
// leads change or none does. Nothing here touches a window or the event loop, so a caller
// may run it as long work; progress is reported between groups of leads, and a progress
// callback that throws rolls the whole change back.

#include <QList>
#include <QString>
#include <functional>

class LeadBatch
{
public:
    // Leads done so far and the number given.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // mark: the deleted flag and a "Marked: [reason]" note of type 4; unmark: the flag
    // cleared, no note. Source of failures "MarkLeadforDeletion".
    static void MarkForDeletion(const QList<qint64> &leadIds, bool mark, const QString &reason,
                                const Progress &progress = {});
    // Archive state 1 or back to 0. Source "Archive".
    static void Archive(const QList<qint64> &leadIds, bool archive, const Progress &progress = {});
    // The leads with their queued lead sends; their notes, custom values and follow-ups go
    // with them. Source "DeleteLead".
    static void Delete(const QList<qint64> &leadIds, const Progress &progress = {});
    // The new status, and the workflow items of a status event on each lead whose status
    // changed. Source "UpdateStatus".
    static void UpdateStatus(const QList<qint64> &leadIds, const QString &status, const Progress &progress = {});
    // Source "UpdateRegion".
    static void UpdateRegion(const QList<qint64> &leadIds, const QString &regionCode, const Progress &progress = {});
    // Manual re-assignment of the leads not yet with that rep: the note "Lead Manually
    // Assigned to" the rep's name, and a rep update to each lead's owner installation when
    // that is another one. A rep id with no rep fails. Source "UpdateRep".
    static void UpdateRep(const QList<qint64> &leadIds, qint64 repId, const Progress &progress = {});

    // Leads per statement: far below every driver's limit of bound values.
    static constexpr int kGroupSize = 500;
};
