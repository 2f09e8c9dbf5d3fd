#pragma once
// Stages a web lead: the "Label: value" lines of a form message, read through the
// recognising map's column pairs into one LEADTemp row and its customdatatemp rows, the
// campaign taken from the map or, for "-- Custom --" maps, from the map's campaign rules.

#include "intakelimits.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace Engine {

// True when the lead was staged. False when the text carried no mapped lead data: nothing is
// staged, and the message stays in the mailbox rather than vanish as a lost lead. A failure
// stages nothing at all and is raised (source "ProcessWebLead"), so the message stays in the
// mailbox and is read again at the next receive.
bool ProcessWebLead(const QString &text, long mapId, const QString &leadCode, const QString &ownerEmail);

// One lead about to be staged: LEADTemp columns (as the table spells them) to values, and
// its custom values in the order read.
struct StagedLead
{
    struct Custom
    {
        qint64 customId;
        QString value;
        bool operator==(const Custom &) const = default;
    };
    QMap<QString, QVariant> row;
    QList<Custom> custom;
};

// Where a map sends the value of each label: by lower-case label, the staging column and
// the custom field it fills (either may be missing).
struct WebLeadMap
{
    struct Destination
    {
        QString column;     // the staging column as the table spells it; empty when none
        qint64 customId = 0; // the custom field of the map's destination name; 0 when none
    };
    QHash<QString, Destination> labels;
};

// The map's column pairs resolved against the staging table and the custom fields. A map
// naming one label twice is refused (DuplicateKey).
WebLeadMap LoadWebLeadMap(const QSqlDatabase &db, long mapId);

// What the text of a web lead says through its map, cleaned as stored: needs no database.
struct WebLeadValues
{
    QMap<QString, QString> columns;   // staging column to value; a later line wins
    QList<StagedLead::Custom> custom; // in the order read, at most MaxCustomValues
    qsizetype dropped = 0;            // custom values beyond that

    bool operator==(const WebLeadValues &) const = default;
};

// Lines end at CR LF only; a line without a colon carries nothing, the label is the text
// before the first colon without blanks at its ends, and the value ends at the next colon.
WebLeadValues ReadWebLead(const QString &text, const WebLeadMap &map);

// The fixed values every staged lead starts with: lead type, region and campaign, the
// unassigned rep, tracking id, owner, date of input, stage, status and origin.
StagedLead NewStagedLead(const QSqlDatabase &db, long mapId, const QString &leadCode, const QString &ownerEmail);

// The staging row's columns a map may fill, by lower-case name: its text columns but the
// dates.
QHash<QString, QString> WritableStagingColumns(const QSqlDatabase &db);

// Finishes and stores a staged lead with its custom values, in one transaction: a name
// given as "Last, First" in the last name is split, and for a "-- Custom --" campaign the
// map's campaign rules choose one. Returns the staged lead's id.
qint64 StoreStagedLead(const QSqlDatabase &db, StagedLead lead, long mapId);

// The folder of a folder-bound map, "Text Import" for a text-file map, "Internet Email" for
// other maps, "Unknown" when there is no such map.
QString GetMapOrigin(long mapId);

// The campaign's region code; " -Unknown-" when the campaign is unknown or has none.
QString GetCampaignRegion(const QString &leadCode);

// A value as it is stored in a lead column: apostrophes and tabs gone, then tidied for
// its column as the lead window tidies it (TidyLeadValue), at most 50 characters; nothing
// after the colon gives a single blank.
QString CleanLeadValue(const QString &column, const QString &value);
// A value as it is stored in a custom field: apostrophes and tabs gone, trimmed, in the
// sender's case, at most 254 characters, an empty result stored as a single blank.
QString CleanCustomValue(const QString &value);

} // namespace Engine
