#pragma once
// What the lead window stores when the user saves: the fields as shown, the history notes a
// creation or a status change calls for, the custom values and, for a lead left with the
// unassigned rep, the automatic assignment. All of it is one transaction: a failure leaves
// the database and the lead object as they were.

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

class Lead;

class LeadEntry
{
public:
    // The window's entries. An empty status, region or campaign means nothing is selected
    // in its list: a stored value then stays, and a new lead gets the default.
    struct Form
    {
        QString lname, mi, fname, address1, address2, city, state, hphone, wphone, cell, email,
            country, county, fax, zip;
        QString status, region, campaign;
        qint64 repId = 0;
        // The custom field sheet in its order: column name, value.
        QList<QPair<QString, QString>> customValues;
    };

    struct Result
    {
        qint64 leadId = 0;
        // The status stored, which the window compares the next save against.
        QString status;
        // The lead went to automatic assignment: its RepID now holds the rep stored for it.
        bool assigned = false;
    };

    // The number of the error raised when the lead's row was deleted behind the window.
    static constexpr int32_t LeadGone = int32_t(0x800405F4);

    static QString UnknownRegion() { return QStringLiteral(" -Unknown-"); }
    static QString UnknownCampaign() { return QStringLiteral("-Unknown-"); }

    // A value for a Lead column as the lead window leaves it once its box loses the focus
    // (TidyLeadValue, the rule received leads follow too), trimmed: names, addresses, city
    // and county in proper case; a state of exactly two characters in upper case (a code),
    // any other in proper case; every other column (country, zip, e-mail, phones, region,
    // stage) as given, since case carries meaning there.
    static QString TidyValue(const QString &column, const QString &value);

    // A stored custom value that only holds the single blank of an empty one reads as empty.
    static QString ShownCustomValue(const QString &stored);

    // Stores the form into the lead. statusAtLoad is the status the window showed when the
    // lead was put in (empty for a new lead). Errors are raised with the source "Save".
    static Result Save(Lead &lead, const Form &form, const QString &statusAtLoad);
};
