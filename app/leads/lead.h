#pragma once
// One lead: a row of table Lead with its notes and custom values. The setters clean names
// and phone numbers, keep dates to the second, and raise a changed flag that only
// ClearDirtyFlag lowers; the lead's first status and stage are remembered for the workflow.

#include "assignmentwriter.h"
#include "customdatas.h"
#include "leadnotes.h"
#include "recordstore.h"

#include <QDateTime>
#include <QString>
#include <memory>

class Lead
{
public:
    // A date never set holds RecordStore::ZeroDate().
    Lead();

    QString Reserved2() const { return m_reserved2; }
    void setReserved2(const QString &v) { m_reserved2 = v; }
    QString OwnerCode() const { return m_ownerCode; }
    void setOwnerCode(const QString &v) { m_ownerCode = v; }
    bool NotifyOnly() const { return m_notifyOnly; }
    void setNotifyOnly(bool v) { m_notifyOnly = v; }
    bool HasNotes() const { return m_hasNotes; }
    void setHasNotes(bool v) { m_hasNotes = v; }
    bool HasFollowups() const { return m_hasFollowups; }
    void setHasFollowups(bool v) { m_hasFollowups = v; }

    qint64 NoteCount() const;
    qint64 FollowupCount() const;
    QString FullName() const;

    void LoadNotes();
    // New lead: one empty, unsaved value per custom column of the lead type; otherwise the
    // stored values of this lead.
    void LoadCustomItems(bool newLead, long leadType);
    std::shared_ptr<Leadnotes> NoteObject() const { return m_notes; }
    std::shared_ptr<Customdatas> CustomItems() const { return m_customItems; }

    void AddLeadHistory(const QString &text);
    // Hands the lead over to the accounting side and marks it converted (lead type 2).
    void Convert(const QString &companyName);
    bool IsRepRegion() const;
    QString LoadString() const;

    // Inserts when LeadID is 0 (with a new tracking id), else updates; returns the lead id,
    // or 0 when the row to update is gone. The quick flag changes nothing.
    qint64 Save(bool quick = false);
    bool Delete();

    // Hands the lead row of that id, held by the system rep, to a rep by the installation's
    // assignment mode. Works on the database only: this object keeps its RepID. With send,
    // a lead a rule gives to a rep is queued for him, as the engine does for the leads it
    // receives; a rep without an address gets nothing queued (NoAddress).
    AssignmentWriter::Sending FindAssignments(qint64 newLeadId, bool send = false);
    // The installation's assignment mode: 0 none, 1 global limit, any other rules.
    long GetAutoAssignType();
    // The system rep that holds unassigned leads; 0 when there is none.
    qint64 GetUnassignedRep();
    // Moves this lead's row to another rep, dated now; the object keeps its RepID.
    void UpdateRep(qint64 newRepId);
    // Runs the workflow items (notify, re-assign) for a status or stage that differs from
    // the first the lead was given. Save runs them itself for a stored lead.
    void ApplyLeadAssignments();

    void ClearDirtyFlag() { m_dirty = false; }
    bool IsDirty() const { return m_dirty; }

    QString Zip() const { return m_zip; }
    void setZip(const QString &v) { mark(m_zip, v); m_zip = v; }
    QString Wphone() const { return m_wphone; }
    void setWphone(const QString &v) { mark(m_wphone, v); m_wphone = cleanPhone(v); }
    QString Statusid() const { return m_statusid; }
    void setStatusid(const QString &v);
    QString OwnerEmail() const { return m_ownerEmail; }
    void setOwnerEmail(const QString &v) { m_ownerEmail = v; }
    QString state() const { return m_state; }
    void setState(const QString &v) { mark(m_state, v); m_state = v; }
    QString Social() const { return m_social; }
    void setSocial(const QString &v) { mark(m_social, v); m_social = v; }
    QString Regioncode() const { return m_regioncode; }
    void setRegioncode(const QString &v) { mark(m_regioncode, v); m_regioncode = v; }
    QString Mi() const { return m_mi; }
    void setMi(const QString &v) { mark(m_mi, v); m_mi = v; }
    QString TrackingID() const { return m_trackingId; }
    void setTrackingID(const QString &v) { m_trackingId = v; }
    // Ten-thousandths of the currency unit, kept exactly whatever the locale.
    qint64 SoldPrice() const { return m_soldPrice; }
    void setSoldPrice(qint64 tenThousandths) { m_soldPrice = tenThousandths; }
    QDateTime DateSold() const { return m_dateSold; }
    void setDateSold(const QDateTime &v) { m_dateSold = RecordStore::WholeSeconds(v); }
    bool OwnedbyManager() const { return m_ownedByManager; }
    void setOwnedbyManager(bool v) { m_ownedByManager = v; }
    QString CurrentState() const { return m_currentState; }
    void setCurrentState(const QString &v);
    QString Lname() const { return m_lname; }
    void setLname(const QString &v) { mark(m_lname, v); m_lname = cleanName(v); }
    long Leadtype() const { return m_leadtype; }
    void setLeadtype(long v) { mark(m_leadtype, v); m_leadtype = v; }
    qint64 RepID() const { return m_repId; }
    void setRepID(qint64 v) { mark(m_repId, v); m_repId = v; }
    qint64 LeadID() const { return m_leadId; }
    void setLeadID(qint64 v) { m_leadId = v; }
    QString LeadCode() const { return m_leadCode; }
    void setLeadCode(const QString &v) { mark(m_leadCode, v); m_leadCode = v; }
    QString Hphone() const { return m_hphone; }
    void setHphone(const QString &v) { mark(m_hphone, v); m_hphone = cleanPhone(v); }
    QString Fname() const { return m_fname; }
    void setFname(const QString &v) { mark(m_fname, v); m_fname = cleanName(v); }
    QString Fax() const { return m_fax; }
    void setFax(const QString &v) { mark(m_fax, v); m_fax = v; }
    QString Email() const { return m_email; }
    void setEmail(const QString &v) { mark(m_email, v); m_email = v; }
    QDateTime Dob() const { return m_dob; }
    void setDob(const QDateTime &v) { const QDateTime d = RecordStore::WholeSeconds(v); mark(m_dob, d); m_dob = d; }
    QDateTime Datein() const { return m_datein; }
    void setDatein(const QDateTime &v) { m_datein = RecordStore::WholeSeconds(v); }
    QString County() const { return m_county; }
    void setCounty(const QString &v) { mark(m_county, v); m_county = v; }
    QString Country() const { return m_country; }
    void setCountry(const QString &v) { mark(m_country, v); m_country = v; }
    QString City() const { return m_city; }
    void setCity(const QString &v) { mark(m_city, v); m_city = v; }
    QString Cell() const { return m_cell; }
    void setCell(const QString &v) { mark(m_cell, v); m_cell = cleanPhone(v); }
    QString Address2() const { return m_address2; }
    void setAddress2(const QString &v) { mark(m_address2, v); m_address2 = v; }
    QString Address1() const { return m_address1; }
    void setAddress1(const QString &v) { mark(m_address1, v); m_address1 = v; }

    // The first non-empty status and the first stage the record was given.
    QString FirstStatus() const { return m_firstStatus; }
    QString FirstStage() const { return m_firstStage; }

private:
    static QString cleanName(const QString &v);
    static QString cleanPhone(const QString &v);
    template <class T> void mark(const T &held, const T &given)
    {
        if (held != given)
            m_dirty = true;
    }
    // Status and stage compare as the database does, without regard to case.
    bool statusChanged() const;
    bool stageChanged() const;
    // The workflow items of the changed status and stage; returns the rep a "Re-Assign"
    // item gave the lead to, 0 when none did.
    qint64 runWorkflowItems();
    qint64 applyWorkflowItems(const QString &event, const QString &eventId);
    void QueueLeadUpdate(bool sendToManager, const QString &email, bool hasTW, bool requestReceipt,
                         qint64 repId, qint64 leadId);
    // What the accounting side's import procedure did: take the contact over.
    void TwImport(const QString &company, const QString &phone, const QString &fax,
                  const QString &contact, const QString &email, qint64 userId);

    QString m_reserved2, m_ownerCode;
    bool m_notifyOnly = false, m_hasNotes = false, m_hasFollowups = false;
    QString m_zip, m_wphone, m_statusid, m_ownerEmail, m_state, m_social, m_regioncode, m_mi,
        m_trackingId;
    qint64 m_soldPrice = 0;
    QDateTime m_dateSold;
    bool m_ownedByManager = false;
    QString m_currentState, m_lname;
    long m_leadtype = 0;
    qint64 m_repId = 0, m_leadId = 0;
    QString m_leadCode, m_hphone, m_fname, m_fax, m_email;
    QDateTime m_dob, m_datein;
    QString m_county, m_country, m_city, m_cell, m_address2, m_address1;
    QString m_firstStatus, m_firstStage;
    bool m_dirty = false;
    std::shared_ptr<Leadnotes> m_notes;
    std::shared_ptr<Customdatas> m_customItems;
};
