#pragma once
// The record sets the printed reports are filled from. Dates go to the database as bound
// values, so the user's date format never reaches a query; lead id lists are checked.

#include <QDateTime>
#include <QSqlQuery>
#include <QString>

class Reports
{
public:
    // Leads with their rep (leads whose rep is gone are left out) entered at or after from
    // and before to, by entry date and last name.
    QSqlQuery GetLeadAssignments(const QDateTime &from, const QDateTime &to) const;
    // The listed leads (ids separated by commas) with their rep, by last name.
    QSqlQuery GetLeads(const QString &idList) const;
    // columnname, customdata and leadid of every custom value of the listed leads; the lead
    // id tells the values of several printed leads apart.
    QSqlQuery GetLeadDetails(const QString &idList) const;
    // CountOfleadcode and leadcode per campaign, for leads entered after from (plus one
    // second) and before to plus 23:59, by campaign code.
    QSqlQuery GetAdSummary(const QDateTime &from, const QDateTime &to) const;
    // Address columns of every lead entered at or after from and before to.
    QSqlQuery GetLabels(const QDateTime &from, const QDateTime &to) const;
};
