#pragma once
// Opening the lead window from the main window: the window is loaded, its lists and
// custom field sheet filled from the main window's reference collections, the lead put in
// and the window shown modally. The caller reloads its lead list when told to.

#include <QtGlobal>

class Leadcampaigns;
class frmLead;
class Leads;
class MailUtil;
class PropertyPanel;
class QWidget;
class Regioncodes;
class Reps;
class Statuss;

class LeadOpener
{
public:
    // The main window's collections the lead window's lists are filled from.
    struct Lists
    {
        Leads &leads;
        const Reps &reps;
        const Regioncodes &regions;
        const Statuss &statuses;
        const Leadcampaigns &campaigns;
    };

    // "Lead not found", also for a lead the current user's lists do not show.
    static constexpr int32_t LeadNotFound = int32_t(0x800405F4);

    // Shows the lead of that id (0: a new lead) modally. True when the window stored
    // anything, so the caller's lead list is out of date. Errors are raised with the source
    // "Open Lead"; a lead that cannot be found is reported before any window shows.
    static bool OpenLead(QWidget *owner, qint64 leadId, const Lists &lists, MailUtil *mail);

    // Everything OpenLead does before it shows the window: the lead loaded (or a new one
    // made), the lists and the sheet filled, the lead and the mail engine handed in.
    static void Prepare(frmLead &window, qint64 leadId, const Lists &lists, MailUtil *mail);

    // Puts one editable item per custom data column into the sheet, name and caption the
    // column name, in name order. Without custom columns the sheet is left as it was.
    static void ListCustomColumns(PropertyPanel *sheet);
};
