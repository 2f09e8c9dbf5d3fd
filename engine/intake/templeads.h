#pragma once
// The engine's list of lead records and its lead-level services: the count of leads that
// came in since a time, one lead with its custom values and notes exported as XML of our
// own (and as the readable lead text), such XML imported back by tracking id, and a
// history note on a lead.

#include "keyedcollection.h"
#include "templead.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Engine {

class TempLeads : public KeyedCollection<TempLead>
{
public:
    // Leads that came in after the time (one second later on) and up to now, not deleted.
    qint64 GetNewCount(const QDateTime &timeStamp);
    // The lead, its custom values and its notes as XML; empty when no lead has the id.
    QString GetLeadXML(qint64 leadId);
    // The readable lead text a rep gets by mail; empty when no lead has the id.
    QString GetLeadTXT(qint64 leadId);
    // Applies XML made by GetLeadXML: each lead is updated where its tracking id is stored,
    // else added with that tracking id; its custom fields are created when missing and its
    // custom values replaced. One transaction; a malformed text raises and stores nothing.
    void UpdateDisconnectedRS(const QString &xml);
    // Builds a record, saves it when asked, and adds it keyed by its id.
    Ptr Create(const QVariant &address1, const QVariant &address2, const QVariant &cell, const QVariant &city,
               const QVariant &companyname, const QVariant &country, const QVariant &county,
               const QDateTime &datein, const QVariant &dob, const QVariant &email, const QVariant &fax,
               const QVariant &fname, const QVariant &hphone, const QVariant &leadcode, qint64 leadId,
               qint32 leadtype, const QVariant &lname, const QVariant &mi, const QVariant &regionCode,
               const QVariant &social, const QVariant &state, qint32 statusid, const QVariant &wphone,
               const QVariant &zip, qint32 repid, bool save);
    // Deletes the record's lead row, then takes it out of the list.
    void Remove(int position);
    void Remove(const QString &key);
    // One history note on the lead, dated now.
    void AddLeadHistory(qint64 leadId, const QString &textNotes);
};

} // namespace Engine
