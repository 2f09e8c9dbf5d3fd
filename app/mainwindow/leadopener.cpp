/*
 * Opens the lead window for a stored lead or a new one. OpenLead runs it as a modal dialog, while
 * Prepare loads the lead, fills the window's lists from the caller's collections and only then
 * hands the lead over.
 */
#include "leadopener.h"

#include "frmlead.h"
#include "leadcampaigns.h"
#include "leads.h"
#include "propertypanel.h"
#include "regioncodes.h"
#include "reps.h"
#include "statuss.h"
#include "twerror.h"

#include <QComboBox>
#include <QListWidget>

// True means the window was not cancelled. An error in Prepare reaches the caller before anything
// is shown.
bool LeadOpener::OpenLead(QWidget *owner, qint64 leadId, const Lists &lists, MailUtil *mail)
{
    frmLead window(owner);
    Prepare(window, leadId, lists, mail);
    window.exec();
    const bool stored = !window.IsCancelled();
    window.EndLoad();
    return stored;
}

// Id 0 starts a new lead. Whatever step fails, the caller gets the error's own number and text
// with the source "Open Lead", which also replaces the source set by ListCustomColumns.
void LeadOpener::Prepare(frmLead &window, qint64 leadId, const Lists &lists, MailUtil *mail)
{
    try {
        std::shared_ptr<Lead> lead;
        if (leadId == 0) {
            lead = std::make_shared<Lead>();
            lead->setLeadtype(1);
        } else {
            const auto notFound = [] {
                return TwError(LeadNotFound, QStringLiteral("Open Lead"), QStringLiteral("Lead not found"));
            };
            // What a role may not see in its lists, it may not open either.
            if (!Leads::CanOpen(leadId))
                throw notFound();
            lists.leads.Load(Leads::ById, {leadId});
            if (lists.leads.Count() == 0)
                throw notFound();
            lead = lists.leads.Item(1);
        }

        window.BeginLoad();
        ListCustomColumns(window.sui1());
        QComboBox *rep = window.cboRep();
        for (const auto &r : lists.reps)
            rep->addItem(r->Firstname() + QLatin1Char(' ') + r->Lastname(), r->RepID());
        // A single rep is preselected; with none or several the box starts empty.
        rep->setCurrentIndex(rep->count() == 1 ? 0 : -1);
        for (const auto &region : lists.regions)
            window.cboRegion()->addItem(region->regioncode());
        window.cboRegion()->setCurrentIndex(-1);
        for (const auto &status : lists.statuses)
            window.lstStatus()->addItem(status->Statusdescription());
        if (window.lstStatus()->count() > 0)
            window.lstStatus()->setCurrentRow(0);
        for (const auto &campaign : lists.campaigns)
            window.cboSource()->addItem(campaign->LeadCode());
        // The first entry is the import maps' "-- Custom --": a lead gets a campaign only
        // when the user picks one (a stored lead shows its own below).
        window.cboSource()->setCurrentIndex(-1);
        // Comes after the lists are filled, so the lead's own values find their entries there.
        window.setLead(lead);
        window.setMailUtilObject(mail);
        if (leadId == 0)
            rep->setEnabled(true);
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("Open Lead"), e.description());
    }
}

// With no custom columns the sheet keeps the items it has. Otherwise they are replaced, each name
// passed for both text arguments of AddItem.
void LeadOpener::ListCustomColumns(PropertyPanel *sheet)
{
    try {
        Leads leads;
        bool hasData = false;
        const RowArray names = leads.LoadCustomColumns(hasData);
        if (!hasData || names.RowCount() == 0)
            return;
        sheet->RemoveAll();
        for (int r = 0; r < names.RowCount(); ++r) {
            const QString name = names.Value(0, r).toString();
            sheet->AddItem(PropertyPanel::ValueItem, name, name);
        }
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("ListCustomColumns"), e.description());
    }
}
