#pragma once
// The reports the reports pane runs and the lead print: for each, its record set, its layout
// in reports/ and the parameters in its heading, filled into the HTML the viewer renders.

#include "reports.h"
#include "reporttemplate.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class QSqlQuery;

class ReportCatalogue
{
public:
    using Record = ReportTemplate::Record;
    static constexpr int LabelsPerSheet = 30;

    // The report list's entries, in their order.
    static QStringList Entries();
    // The layout file of an entry ("Lead List" gives "Lead List.html"); empty for a text
    // that is no entry.
    static QString TemplateFile(const QString &entry);

    // The entry's report over the whole days from through to. "Mailing Labels" writes the
    // field-definition file "Labels.ttx" first. Raises with the source "Run Reports".
    static QString Build(const QString &entry, const QDate &from, const QDate &to);
    // The listed leads (ids separated by commas), one a page in last-name order, each with
    // its own custom values; writes "LeadDetailFinal.ttx" first. Raises with the source
    // "Print Lead". leadCount gets the number of leads printed.
    static QString BuildLeads(const QString &idList, int *leadCount = nullptr);

    // The pieces a report is put together from, for printing it page by page.
    // The values of the heading: Title, From, To and Printed.
    static Record Heading(const QString &title, const QDate &from, const QDate &to);
    // The forms phone numbers are shown in (work, and every other number); empty when the
    // settings are not loaded, and the numbers then show as stored.
    struct PhoneFormats
    {
        QString work;
        QString other;
        bool known = false;
    };
    // The settings' forms, read on the window's thread where the settings live: a report
    // made on another thread takes them along.
    static PhoneFormats CurrentPhoneFormats();
    // One lead of a list's record set: its columns trimmed, RepName, DateIn, CityLine,
    // FullName, phone numbers in the given forms.
    static Record Row(const QSqlQuery &q, const PhoneFormats &phones);
    // The leads BuildLeads prints, a lead at a time, for printing them page by page on any
    // thread: page gets the HTML of each lead's own document (as in BuildLeads, its page
    // break before left out) and its place in the order, and returns false to stop. Phone
    // numbers in the given forms. Writes "LeadDetailFinal.ttx" first. Raises with the
    // source "Print Lead". Returns the number of leads handed on.
    static int EachLead(const QString &idList, const PhoneFormats &phones,
                        const std::function<bool(const QString &html, int index)> &page);
    // One sheet of labels (at most LabelsPerSheet); the last sheet breaks no page after it.
    static Record LabelSheet(const QList<Record> &labels, bool last);
    // The whole data of a summary entry, counted by the database on db.
    // The summary's figures from its counting query (Reports::LeadSummaryCounts or
    // AdSummaryCounts, built where the user's scope is known), run on `db`.
    static Record Summary(const QString &entry, const ReportQuery &counts, const QSqlDatabase &db);
    // The counting query of a summary, in the signed-in user's scope.
    static ReportQuery SummaryCounts(const QString &entry, const QDate &from, const QDate &to, bool inOrder);
    static bool IsSummary(const QString &entry);
    static bool IsLabels(const QString &entry);

    // The folder field-definition files are written to, ending with a separator: the
    // per-user setting "FieldDefinitionFolder" of "TW"/"Reports", else the data folder.
    static QString FieldDefinitionFolder();
    // Writes one line per column of the record set (name, a tab, its type) to the file,
    // replacing an older one. Nothing reads these files; a failure is ignored.
    static void WriteFieldDefinitions(const QSqlQuery &query, const QString &path);
};
