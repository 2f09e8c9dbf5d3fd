#pragma once
// The reports the reports pane runs and the lead print: for each, its record set, its layout
// in reports/ and the parameters in its heading, filled into the HTML the viewer renders.

#include <QDate>
#include <QString>
#include <QStringList>

class QSqlQuery;

class ReportCatalogue
{
public:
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

    // The folder field-definition files are written to, ending with a separator: the
    // per-user setting "FieldDefinitionFolder" of "TW"/"Reports", else the data folder.
    static QString FieldDefinitionFolder();
    // Writes one line per column of the record set (name, a tab, its type) to the file,
    // replacing an older one. Nothing reads these files; a failure is ignored.
    static void WriteFieldDefinitions(const QSqlQuery &query, const QString &path);
};
