#pragma once
// The record sets the printed reports are filled from. Dates go to the database as bound
// values, so the user's date format never reaches a query; lead id lists are checked.
// Every set holds only the leads the signed-in user's lists show.

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A report statement with its values, made where the user's scope is known and run on any
// connection: a report printed on a thread of its own reads through its own.
struct ReportQuery
{
    QString sql;
    QVariantList binds;
    QString source;

    // Forward only: a report walks its rows once, and a large one must not keep them all.
    QSqlQuery Run(const QSqlDatabase &db) const;
    // The same statement over rows first .. first + count - 1 of its order.
    QSqlQuery RunPage(const QSqlDatabase &db, qint64 first, qint64 count) const;
};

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

    // The columns Lead List prints (datein, lname, fname, city, hphone, statusid, leadcode,
    // firstname, lastname), in its order.
    static ReportQuery LeadListRows(const QDate &from, const QDate &to);
    // The number of rows LeadListRows gives (with inOrder counted on the rep and status index).
    static ReportQuery LeadListCount(const QDate &from, const QDate &to, bool inOrder = false);
    // The rows GetLabels gives. With inOrder (and in the summaries below) the leads are read
    // from an index in the report's own order, filtered by date there, instead of through the
    // date index and sorted: faster once the days hold more than a few of all leads
    // (ReadInOrder), and a list's first page needs no more than its own rows.
    static ReportQuery LabelRows(const QDate &from, const QDate &to, bool inOrder = false);
    // firstname, lastname, statusid and their lead count for the leads LeadListRows gives,
    // one row per rep and status as stored (the rep's name is put together by the caller).
    static ReportQuery LeadSummaryCounts(const QDate &from, const QDate &to, bool inOrder = false);
    // What GetAdSummary runs.
    static ReportQuery AdSummaryCounts(const QDate &from, const QDate &to, bool inOrder);
    // True when more than half of all leads were entered on the days from through to
    // (counted on the date index alone).
    static bool CoversMostLeads(const QSqlDatabase &db, const QDate &from, const QDate &to);
    // True when more than a tenth of all leads were entered on the days from through to: the
    // reports then read their leads in their own order (counted on the date index alone).
    static bool ReadInOrder(const QSqlDatabase &db, const QDate &from, const QDate &to);
};
