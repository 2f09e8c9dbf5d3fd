#pragma once
// The record sets the printed reports are filled from. Dates go to the database as bound
// values, so the user's date format never reaches a query; lead id lists are checked.
// Every set holds only the leads the signed-in user's lists show.

#include <QDate>
#include <QSqlQuery>
#include <QString>

class Reports
{
public:
    // Leads with their rep (leads whose rep is gone are left out) entered on the days from
    // through to, by entry date and last name.
    QSqlQuery GetLeadAssignments(const QDate &from, const QDate &to) const;
    // The listed leads (ids separated by commas) with their rep, by last name.
    QSqlQuery GetLeads(const QString &idList) const;
    // columnname, customdata and leadid of every custom value of the listed leads; the lead
    // id tells the values of several printed leads apart.
    QSqlQuery GetLeadDetails(const QString &idList) const;
    // CountOfleadcode and leadcode per campaign, for leads entered on the days from through
    // to, by campaign code.
    QSqlQuery GetAdSummary(const QDate &from, const QDate &to) const;
    // Address columns of every lead entered on the days from through to, by last name.
    QSqlQuery GetLabels(const QDate &from, const QDate &to) const;
};
