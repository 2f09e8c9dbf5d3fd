#pragma once
// Stages a web lead: the "Label: value" lines of a form message, read through the
// recognising map's column pairs into one LEADTemp row and its customdatatemp rows, the
// campaign taken from the map or, for "-- Custom --" maps, from the map's campaign rules.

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

// The most custom values one staged lead keeps; the rest are dropped with one mail-log row.
constexpr qsizetype MaxCustomValues = 100;

// One lead about to be staged: LEADTemp columns (as the table spells them) to values, and
// its custom values in the order read.
struct StagedLead
{
    struct Custom
    {
        qint64 customId;
        QString value;
    };
    QMap<QString, QVariant> row;
    QList<Custom> custom;
};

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

// First letter of each word upper case, the rest lower case; words are separated by blanks
// (and NUL, vertical tab, form feed), so letters after punctuation are lower case.
QString ProperCase(const QString &text);

// A value as it is stored in a lead column: apostrophes and tabs gone, trimmed, proper
// case, at most 50 characters; nothing after the colon gives a single blank.
QString CleanLeadValue(const QString &value);
// A value as it is stored in a custom field: the same cleaning, at most 254 characters,
// an empty result stored as a single blank.
QString CleanCustomValue(const QString &value);

} // namespace Engine
