#pragma once
// Follow-ups in the order a query returns them, without keys; the month loads fill the
// main window's calendar and task list.

#include "leadfollowup.h"
#include "recordcollection.h"

#include <QVariantList>
#include <functional>

class Leadfollowups : public RecordCollection<Leadfollowup>
{
public:
    enum LoadKind { All = 1, ById = 2, OfMonth = 4, OfMonthForRep = 5, OfMonthWithLead = 6 };
    // All: every follow-up; ById: the one of id values[0]; OfMonth: those starting in the
    // month of the date values[0]; OfMonthWithLead: the same, only those whose lead exists
    // and the signed-in user's lists show; OfMonthForRep: the month's follow-ups of the
    // signed-in user's own leads.
    // added, when given, sees each follow-up as it joins the list.
    void Load(LoadKind kind, const QVariantList &values = {},
              const std::function<void(const Leadfollowup &)> &added = {});
    std::shared_ptr<Leadfollowup> Create(bool isTask, const QString &reminderInterval, const QString &followupTimeEnd,
                                         const QDateTime &followupDateEnd, bool reminderSet,
                                         const QDateTime &followupdate, const QString &followupmemo,
                                         const QString &followuptype, qint64 leadfollowupid, bool completed,
                                         const QString &followupTime, const QString &fullName, qint64 leadId,
                                         bool save);
};
