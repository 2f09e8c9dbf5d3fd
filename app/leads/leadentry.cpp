/*
 * Turns the lead window's entries into database writes and undoes them in memory when one fails.
 * Save keeps a copy of the lead and of its custom values, then writes inside one transaction: the
 * lead row first, because its id is needed by the history notes, the custom values and the
 * assignment that follow. An error on the way skips the commit, and the handler puts the kept
 * copies back before raising the error again.
 */
#include "leadentry.h"

#include "lead.h"
#include "leadvalue.h"
#include "leadcustomcolumnss.h"
#include "leads.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "systemhelpers.h"
#include "transaction.h"
#include "twerror.h"

#include <QDateTime>
#include <algorithm>

namespace {

// What a custom value held before the save, to put back when the save fails.
struct CustomBefore
{
    // Points to the very object in the lead's list, so a failed save can reset it in place and
    // tell it from items added later.
    Customdatas::Ptr item;
    qint64 leadId;
    qint64 customdataId;
    QString value;
};

// The pick wins, then the held value, then the fallback. A held value of blanks counts as none:
// ("", "  ", "-Unknown-") gives "-Unknown-". A held value with text comes back untrimmed.
QString heldOrDefault(const QString &picked, const QString &held, const QString &fallback)
{
    if (!picked.isEmpty())
        return picked;
    return held.trimmed().isEmpty() ? fallback : held;
}

// Needs the id of a lead row already written. Names the lead has an item for are updated in place;
// the others get a new item, but only when they have a value.
void storeCustomValues(Lead &lead, qint64 leadId, const QList<QPair<QString, QString>> &values)
{
    auto items = lead.CustomItems();
    if (!items) {
        lead.LoadCustomItems(false, 0);
        items = lead.CustomItems();
    }
    std::unique_ptr<Leadcustomcolumnss> columns;
    for (const auto &[name, value] : values) {
        if (items->Contains(name)) {
            const auto item = items->Item(name);
            // Compared as shown, not as stored: a stored " " against an entered "" is no change
            // and writes nothing.
            if (item->Customdataid() != 0 && LeadEntry::ShownCustomValue(item->customdata()) == value)
                continue;
            // A new lead's empty placeholder stays unstored until it gets a value.
            if (item->Customdataid() == 0 && value.isEmpty())
                continue;
            item->setLeadID(leadId);
            item->setCustomdata(value);
            if (item->Save() == 0) {
                // The stored value went away behind the window: store it anew.
                item->setCustomdataid(0);
                item->Save();
            }
            continue;
        }
        if (value.isEmpty())
            continue;
        // The column definitions are read at most once per save, and only when a value turns up
        // that the lead has no item for.
        if (!columns) {
            columns = std::make_unique<Leadcustomcolumnss>();
            columns->Load(Leadcustomcolumnss::ByLeadType, {1});
        }
        if (!columns->Contains(name))
            throw TwError(TwErr::InvalidCall, QStringLiteral("Save"),
                          QStringLiteral("The custom field \"%1\" no longer exists. Nothing was saved.").arg(name));
        items->Create(value, 0, columns->Item(name)->Leadcustomid(), leadId, name, true);
    }
}

} // namespace

QString LeadEntry::TidyValue(const QString &column, const QString &value)
{
    return TidyLeadValue(column, value);
}

QString LeadEntry::ShownCustomValue(const QString &stored)
{
    // Only a value made up wholly of blanks becomes empty; " a " keeps its spaces.
    return stored.trimmed().isEmpty() ? QString() : stored;
}

LeadEntry::Result LeadEntry::Save(Lead &lead, const Form &form, const QString &statusAtLoad)
{
    const Lead before = lead;
    QList<CustomBefore> customBefore;
    if (const auto items = lead.CustomItems()) {
        for (const auto &item : *items)
            customBefore << CustomBefore{item, item->LeadID(), item->Customdataid(), item->customdata()};
    }

    Result result;
    try {
        // Declared inside the try block, so it is already destroyed when the handler below runs
        // and reads the notes again.
        Transaction transaction(GetConnection());
        // Taken before the lead is saved, since the choice of defaults and the creation note
        // further down depend on it.
        const bool isNew = lead.LeadID() == 0;
        const QDateTime now = QDateTime::currentDateTime();
        if (isNew) {
            lead.setDatein(now);
            lead.setReserved2(QStringLiteral("Manually Entered"));
            lead.setOwnedbyManager(true);
            // The installation owns what it enters, as it owns what it imports.
            if (const auto settings = GetCurrentGeneralinfo()) {
                lead.setOwnerCode(settings->AccessCode());
                lead.setOwnerEmail(settings->Userfromaddress());
            }
        }
        lead.setLname(form.lname);
        lead.setMi(form.mi);
        lead.setFname(form.fname);
        lead.setAddress1(form.address1);
        lead.setAddress2(form.address2);
        lead.setCity(form.city);
        lead.setState(form.state);
        lead.setHphone(form.hphone);
        lead.setWphone(form.wphone);
        lead.setCell(form.cell);
        lead.setEmail(form.email);
        lead.setCountry(form.country);
        lead.setCounty(form.county);
        lead.setFax(form.fax);
        lead.setZip(form.zip);
        // A value the list does not offer was shown as no selection: it stays unless the
        // user picked another.
        lead.setStatusid(form.status);
        // For a new lead the held value is passed as empty, so whatever the object carries cannot
        // displace the default.
        lead.setRegioncode(heldOrDefault(form.region, isNew ? QString() : lead.Regioncode(), UnknownRegion()));
        lead.setRepID(form.repId);
        lead.setLeadCode(heldOrDefault(form.campaign, isNew ? QString() : lead.LeadCode(), UnknownCampaign()));

        const qint64 leadId = lead.Save(false);
        if (leadId == 0)
            throw TwError(LeadGone, QStringLiteral("Save"),
                          QStringLiteral("This lead was deleted while it was open. Nothing was saved."));

        result.leadId = leadId;
        result.status = form.status.isEmpty() ? lead.Statusid() : form.status;
        auto notes = lead.NoteObject();
        if (!notes)
            notes = std::make_shared<Leadnotes>();
        // Compares with the status the window showed, not the one in the database. A new lead
        // comes with an empty statusAtLoad, so any status it is stored with gets this note ahead
        // of the creation note.
        if (result.status != statusAtLoad)
            notes->Create(0, QStringLiteral("Status Changed to: [") + result.status + QStringLiteral("]"), now,
                          leadId, Leadnote::StatusChange, true);
        if (isNew)
            notes->Create(0, QStringLiteral("Lead record created"), now, leadId, Leadnote::Created, true);

        storeCustomValues(lead, leadId, form.customValues);

        // Runs after the row is stored, because the assignment works by lead id. The rep is then
        // read back into the object, which still held the unassigned one.
        if (lead.RepID() == lead.GetUnassignedRep() && lead.GetAutoAssignType() != 0) {
            lead.FindAssignments(leadId);
            Leads leads;
            lead.setRepID(leads.GetLeadRepID(leadId));
            result.assigned = true;
        }
        transaction.commit();
    } catch (const TwError &e) {
        // The lead goes back first, so that the custom list fetched below is the restored lead's
        // own.
        lead = before;
        for (const CustomBefore &c : customBefore) {
            c.item->setLeadID(c.leadId);
            c.item->setCustomdataid(c.customdataId);
            c.item->setCustomdata(c.value);
        }
        if (const auto items = lead.CustomItems()) {
            // Names are gathered before anything is removed, as removing during the loop would
            // disturb the list being walked.
            QStringList added;
            for (const auto &item : *items) {
                if (std::none_of(customBefore.cbegin(), customBefore.cend(),
                                 [&](const CustomBefore &c) { return c.item == item; }))
                    added << item->ColumnName();
            }
            for (const QString &name : added)
                items->RemoveElement(name);
        }
        // The notes written in the failed save are gone from the database; the list
        // shown is read again.
        try {
            // An error while reading the notes again is swallowed so that it cannot hide the one
            // that made the save fail.
            if (lead.NoteObject())
                lead.LoadNotes();
        } catch (const TwError &) {
        }
        // The number is kept, so the caller can still recognise LeadGone; only the source is
        // replaced.
        throw TwError(e.number(), QStringLiteral("Save"), e.description());
    }
    return result;
}
