#pragma once
// A New Lead or Lead Update from another installation, as read from its body: the lead it
// names, what it may set on the lead, the region codes and statuses it asks for and its
// custom values. Reading needs no database; who may send it and how it is stored are
// decided apart.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Engine {

// The owner installation of a lead, as a message names it or a lead here holds it.
struct LeadOwner
{
    QString code;
    QString email;
};

struct LeadMessage
{
    struct Custom
    {
        QString key;   // the custom field's name
        QString value; // cut to the field's length, trimmed, a single blank when empty
        bool operator==(const Custom &) const = default;
    };

    QString trackingId;            // the first tracking-id line's value; empty when none
    QMap<QString, QString> values; // the lead's own data columns the message sets
    QStringList regionCodes;       // each once, in the order read
    QStringList statuses;          // each once, in the order read
    QList<Custom> custom;          // in the order read
    qsizetype dropped = 0;         // region codes, statuses and custom values beyond the limits
    QStringList ignored;           // keys naming the lead's identity, rep or state, each once

    bool operator==(const LeadMessage &) const = default;

    // leadColumns: the lead table's columns; a key that names one exactly is no custom
    // field.
    static LeadMessage Read(const QString &body, const QStringList &leadColumns);

    // The owner installation the message names for its lead.
    LeadOwner Owner() const;
};

} // namespace Engine
