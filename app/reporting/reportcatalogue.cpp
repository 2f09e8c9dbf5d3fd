/*
 * Turns query results into nested records of values and sections and fills HTML layouts with them.
 * Build makes a whole report in one go: it checks the entry and the dates, gathers the data,
 * merges it over the heading and fills the layout. BuildLeads and EachLead share walkLeads, the
 * first gathering the leads into one document, the second handing out a document per lead.
 * Database rows of leads and labels pass through rowRecord, so derived fields and phone forms come
 * out alike everywhere. Heading, Row, LabelSheet and Summary offer the same pieces to code that
 * assembles pages itself.
 */
#include "reportcatalogue.h"

#include "generalinfo.h"
#include "installsettings.h"
#include "modconnection.h"
#include "modsharedobject.h"
#include "phoneformat.h"
#include "reports.h"
#include "reporttemplate.h"
#include "twerror.h"
#include "usersettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using Record = ReportTemplate::Record;

// These texts are identifiers as well as titles: Entries lists them, TemplateFile and the Is
// functions compare them exactly, and Build prints them through Heading. A changed text changes
// all of these together.
const QString kAdSummary = QStringLiteral("Ad Campaign Summary");
const QString kLeadList = QStringLiteral("Lead List");
const QString kLabels = QStringLiteral("Mailing Labels");
const QString kLeadSummary = QStringLiteral("Lead Summary");

// Labels across a sheet; with LabelsPerSheet at 30 a full sheet has ten rows, so the two numbers
// have to be changed with each other in mind.
constexpr int kLabelColumns = 3;

QString shortDate(const QDate &d)
{
    return QLocale().toString(d, QLocale::ShortFormat);
}

// A stored date text in the user's short date and time; other texts as they stand.
QString dateText(const QString &stored)
{
    // The format has to match in full: '2024-03-05 14:30:00' is parsed, while '2024-03-05' alone
    // is not and comes back unchanged.
    const QDateTime d = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        return stored;
    // Midnight is read as a date without a time, so '2024-03-05 00:00:00' shows the date only.
    return d.time() == QTime(0, 0) ? shortDate(d.date()) : QLocale().toString(d, QLocale::ShortFormat);
}

// Every column of the row under its name (the first of two equal names wins: the lead's
// before its rep's), trimmed, plus the rep's name and the entry date as the user reads it.
Record rowRecord(const QSqlQuery &q,
                 const ReportCatalogue::PhoneFormats &phones = ReportCatalogue::CurrentPhoneFormats())
{
    Record r;
    const QSqlRecord row = q.record();
    for (int i = 0; i < row.count(); ++i) {
        const QString name = row.fieldName(i);
        if (!r.values.contains(name))
            r.values.insert(name, row.value(i).toString().trimmed());
    }
    // The derived values go in after the columns, so they replace a column of the same name. The
    // trim removes the space left over when either half of a name is empty.
    r.values.insert(QStringLiteral("RepName"),
                    (r.values.value(QStringLiteral("firstname")) + QLatin1Char(' ') + r.values.value(QStringLiteral("lastname")))
                        .trimmed());
    r.values.insert(QStringLiteral("DateIn"), dateText(r.values.value(QStringLiteral("datein"))));
    // The comma depends on the state: Salem, OR and 97301 give 'Salem, OR 97301', and without the
    // state 'Salem 97301'. The final trim drops the space left by an empty zip.
    const QString cityLine = r.values.value(QStringLiteral("city"))
                             + (r.values.value(QStringLiteral("state")).isEmpty() ? QString() : QStringLiteral(", "))
                             + r.values.value(QStringLiteral("state")) + QLatin1Char(' ')
                             + r.values.value(QStringLiteral("zip"));
    r.values.insert(QStringLiteral("CityLine"), cityLine.trimmed());
    r.values.insert(QStringLiteral("FullName"), (r.values.value(QStringLiteral("fname")) + QLatin1Char(' ')
                                                 + r.values.value(QStringLiteral("lname"))).trimmed());
    // Phone numbers in the form the lead window and the detail panel show them.
    if (phones.known) {
        // Only wphone takes the work form; the other three share the second one. The test for the
        // name keeps a record set without such a column from gaining an empty field.
        for (const char *field : {"hphone", "cell", "fax", "wphone"}) {
            const QString name = QString::fromLatin1(field);
            if (r.values.contains(name))
                r.values.insert(name, PhoneFormat::Shown(r.values.value(name), name == QLatin1String("wphone")
                                                                                     ? phones.work
                                                                                     : phones.other));
        }
    }
    return r;
}

// Declared ahead because Summary calls both before their bodies, which stand in the unnamed
// namespace further down.
Record adSummary(QSqlQuery q);
Record leadSummary(QSqlQuery q);

} // namespace

// The dates and the time are formatted in the default locale. Printed is the moment of this call,
// so pages that share one heading also show one time.
ReportCatalogue::Record ReportCatalogue::Heading(const QString &title, const QDate &from, const QDate &to)
{
    Record root;
    root.values.insert(QStringLiteral("Title"), title);
    root.values.insert(QStringLiteral("From"), shortDate(from));
    root.values.insert(QStringLiteral("To"), shortDate(to));
    root.values.insert(QStringLiteral("Printed"), QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    return root;
}

// Without loaded settings the result keeps known at false, and rowRecord then leaves the numbers
// as stored instead of applying empty forms.
ReportCatalogue::PhoneFormats ReportCatalogue::CurrentPhoneFormats()
{
    PhoneFormats phones;
    if (const auto settings = GetCurrentGeneralinfo())
        phones = {settings->PhoneFormatWork(), settings->PhoneFormatOther(), true};
    return phones;
}

ReportCatalogue::Record ReportCatalogue::Row(const QSqlQuery &q, const PhoneFormats &phones)
{
    return rowRecord(q, phones);
}

ReportCatalogue::Record ReportCatalogue::LabelSheet(const QList<Record> &labels, bool last)
{
    Record page;
    QList<Record> rows;
    // Seven labels give rows starting at 0, 3 and 6, the last with one label and two fillers.
    for (qsizetype r = 0; r < labels.size(); r += kLabelColumns) {
        Record row;
        QList<Record> cells = labels.mid(r, kLabelColumns);
        // Empty records fill a short row up to three cells, so the last row of a sheet has as many
        // columns as the others.
        while (cells.size() < kLabelColumns)
            cells << Record();
        row.sections.insert(QStringLiteral("label"), cells);
        rows << row;
    }
    page.sections.insert(QStringLiteral("row"), rows);
    page.values.insert(QStringLiteral("PageBreak"), last ? QStringLiteral("auto") : QStringLiteral("always"));
    return page;
}

// The counts must come from SummaryCounts for the same entry, since one reader takes columns by
// name and the other by position. An entry other than the ad summary is read as the lead summary,
// so ask IsSummary first.
ReportCatalogue::Record ReportCatalogue::Summary(const QString &entry, const ReportQuery &counts,
                                                 const QSqlDatabase &db)
{
    if (entry == kAdSummary)
        return adSummary(counts.Run(db));
    return leadSummary(counts.Run(db));
}

bool ReportCatalogue::IsSummary(const QString &entry)
{
    return entry == kAdSummary || entry == kLeadSummary;
}

// As in Summary, whatever is not the ad summary gets the lead summary's query.
ReportQuery ReportCatalogue::SummaryCounts(const QString &entry, const QDate &from, const QDate &to, bool inOrder)
{
    return entry == kAdSummary ? Reports::AdSummaryCounts(from, to, inOrder) : Reports::LeadSummaryCounts(from, to, inOrder);
}

bool ReportCatalogue::IsLabels(const QString &entry)
{
    return entry == kLabels;
}

namespace {

Record adSummary(QSqlQuery q)
{
    Record root;
    qint64 total = 0;
    QList<Record> rows;
    while (q.next()) {
        Record r;
        r.values.insert(QStringLiteral("leadcode"), q.value(QStringLiteral("leadcode")).toString().trimmed());
        const qint64 count = q.value(QStringLiteral("CountOfleadcode")).toLongLong();
        r.values.insert(QStringLiteral("CountOfleadcode"), QString::number(count));
        // The total is added up from the groups while they are read, which spares a second query.
        total += count;
        rows << r;
    }
    root.sections.insert(QStringLiteral("campaign"), rows);
    root.values.insert(QStringLiteral("Total"), QString::number(total));
    return root;
}

Record leadList(QSqlQuery q)
{
    Record root;
    QList<Record> rows;
    // The default phone argument is evaluated at every call, so the current settings are read for
    // each row; this belongs on the thread where the settings live.
    while (q.next())
        rows << rowRecord(q);
    root.values.insert(QStringLiteral("Total"), QString::number(rows.size()));
    root.sections.insert(QStringLiteral("lead"), rows);
    return root;
}

// Leads per rep, and within a rep per status, both in name order, from the counts the
// database made per rep and status as stored.
Record leadSummary(QSqlQuery q)
{
    // Both maps are ordered by key, which gives the name order of reps and of statuses without a
    // sort of its own.
    QMap<QString, QMap<QString, qint64>> counts;
    qint64 total = 0;
    while (q.next()) {
        // Columns are taken by position: 0 and 1 are the halves of the rep's name, 2 is the status
        // and 3 the count. The query has to keep that order.
        const QString rep = (q.value(0).toString().trimmed() + QLatin1Char(' ') + q.value(1).toString().trimmed()).trimmed();
        const qint64 n = q.value(3).toLongLong();
        // Adding rather than assigning joins groups that differ only in surrounding spaces: 'Sold
        // ' with 2 and 'Sold' with 3 become one line with 5.
        counts[rep][q.value(2).toString().trimmed()] += n;
        total += n;
    }
    Record root;
    QList<Record> reps;
    for (auto rep = counts.cbegin(); rep != counts.cend(); ++rep) {
        Record r;
        r.values.insert(QStringLiteral("RepName"), rep.key());
        qint64 repTotal = 0;
        QList<Record> statuses;
        for (auto s = rep->cbegin(); s != rep->cend(); ++s) {
            Record st;
            st.values.insert(QStringLiteral("Status"), s.key());
            st.values.insert(QStringLiteral("Count"), QString::number(s.value()));
            repTotal += s.value();
            statuses << st;
        }
        r.values.insert(QStringLiteral("RepTotal"), QString::number(repTotal));
        r.sections.insert(QStringLiteral("status"), statuses);
        reps << r;
    }
    root.sections.insert(QStringLiteral("rep"), reps);
    root.values.insert(QStringLiteral("Total"), QString::number(total));
    return root;
}

// Sheets of three labels across and ten down.
Record labels(QSqlQuery q)
{
    QList<Record> all;
    while (q.next())
        all << rowRecord(q);
    Record root;
    QList<Record> pages;
    // Each sheet takes the next 30 labels, so 65 labels give sheets of 30, 30 and 5. All are made
    // as if another followed, and the last one's break is lifted below.
    for (qsizetype first = 0; first < all.size(); first += ReportCatalogue::LabelsPerSheet)
        pages << ReportCatalogue::LabelSheet(all.mid(first, ReportCatalogue::LabelsPerSheet), false);
    if (!pages.isEmpty())
        pages.last().values.insert(QStringLiteral("PageBreak"), QStringLiteral("auto"));
    root.sections.insert(QStringLiteral("page"), pages);
    return root;
}

// A value or section already in the target is replaced when the other record has the same name, so
// the report's data wins over the heading.
void merge(Record &into, const Record &from)
{
    for (auto it = from.values.cbegin(); it != from.values.cend(); ++it)
        into.values.insert(it.key(), it.value());
    for (auto it = from.sections.cbegin(); it != from.sections.cend(); ++it)
        into.sections.insert(it.key(), it.value());
}

} // namespace

QStringList ReportCatalogue::Entries()
{
    return {kAdSummary, kLeadList, kLabels, kLeadSummary};
}

QString ReportCatalogue::TemplateFile(const QString &entry)
{
    if (entry == kAdSummary)
        return QStringLiteral("AdSummary.html");
    if (entry == kLeadList)
        return QStringLiteral("Lead List.html");
    if (entry == kLabels)
        return QStringLiteral("Labels2.html");
    if (entry == kLeadSummary)
        return QStringLiteral("Lead Summary.html");
    return {};
}

// The entry and dates are checked before any query runs. The layout is opened only after the data
// is read, so a missing layout shows up late, once the queries have been made.
QString ReportCatalogue::Build(const QString &entry, const QDate &from, const QDate &to)
{
    const QString source = QStringLiteral("Run Reports");
    const QString file = TemplateFile(entry);
    if (file.isEmpty())
        throw TwError(TwErr::InvalidCall, source, QStringLiteral("There is no report '%1'.").arg(entry));
    if (!from.isValid() || !to.isValid())
        throw TwError(TwErr::InvalidCall, source, QStringLiteral("The report needs a From and a To date."));
    try {
        const Reports reports;
        Record data;
        if (IsSummary(entry)) {
            data = Summary(entry, SummaryCounts(entry, from, to, Reports::ReadInOrder(GetConnection(), from, to)),
                           GetConnection());
        } else if (entry == kLabels) {
            QSqlQuery q = reports.GetLabels(from, to);
            // The definitions need only the query's column list, so writing them reads no label
            // and the rows are all still there for labels().
            WriteFieldDefinitions(q, FieldDefinitionFolder() + QStringLiteral("Labels.ttx"));
            data = labels(std::move(q));
        } else {
            data = leadList(Reports::LeadListRows(from, to).Run(GetConnection()));
        }
        const ReportTemplate layout = ReportTemplate::Open(file, source);
        Record root = Heading(entry, from, to);
        merge(root, data);
        return layout.Fill(root);
    } catch (const TwError &e) {
        // The number and description survive, but the source becomes the report's own, whichever
        // layer raised the error.
        throw TwError(e.number(), source, e.description());
    }
}

namespace {

// The listed leads in print order, each with its own custom values; each goes to `each`
// until it returns false. Returns the number handed on.
int walkLeads(const QString &idList, const ReportCatalogue::PhoneFormats &phones,
              const std::function<bool(Record &&lead, int index)> &each)
{
    const Reports reports;
    QSqlQuery leads = reports.GetLeads(idList);
    ReportCatalogue::WriteFieldDefinitions(leads, ReportCatalogue::FieldDefinitionFolder()
                                                      + QStringLiteral("LeadDetailFinal.ttx"));
    // The custom values of all listed leads are read once and grouped by lead id, so the walk
    // below needs a lookup per lead and not a query.
    QHash<qint64, QList<Record>> custom;
    QSqlQuery details = reports.GetLeadDetails(idList);
    while (details.next()) {
        Record c;
        c.values.insert(QStringLiteral("columnname"), details.value(0).toString().trimmed());
        c.values.insert(QStringLiteral("customdata"), details.value(1).toString().trimmed());
        custom[details.value(2).toLongLong()] << c;
    }
    int count = 0;
    while (leads.next()) {
        Record lead = rowRecord(leads, phones);
        // A lead without custom values gets an empty section, because value() returns an empty
        // list for an unknown id.
        lead.sections.insert(QStringLiteral("Custom"), custom.value(leads.value(QStringLiteral("leadid")).toLongLong()));
        // The index goes up before the answer is known, so the lead at which the receiver stops is
        // counted too: a false at index 2 returns 3.
        if (!each(std::move(lead), count++))
            break;
    }
    return count;
}

} // namespace

QString ReportCatalogue::BuildLeads(const QString &idList, int *leadCount)
{
    const QString source = QStringLiteral("Print Lead");
    try {
        QList<Record> pages;
        walkLeads(idList, CurrentPhoneFormats(), [&pages](Record &&lead, int) {
            // Each lead after the first starts a page.
            lead.values.insert(QStringLiteral("PageBreak"), pages.isEmpty() ? QStringLiteral("auto") : QStringLiteral("always"));
            pages << std::move(lead);
            return true;
        });
        // The count is set before the layout is opened, so the caller has it even when the layout
        // then fails.
        if (leadCount)
            *leadCount = int(pages.size());
        const ReportTemplate layout = ReportTemplate::Open(QStringLiteral("Lead.html"), source);
        Record root;
        root.values.insert(QStringLiteral("Printed"),
                           QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
        root.sections.insert(QStringLiteral("lead"), pages);
        return layout.Fill(root);
    } catch (const TwError &e) {
        throw TwError(e.number(), source, e.description());
    }
}

int ReportCatalogue::EachLead(const QString &idList, const PhoneFormats &phones,
                              const std::function<bool(const QString &html, int index)> &page)
{
    const QString source = QStringLiteral("Print Lead");
    try {
        // Opening the layout first means that a missing one raises before any lead is read. The
        // Printed time below is also taken once and shared by all the documents.
        const ReportTemplate layout = ReportTemplate::Open(QStringLiteral("Lead.html"), source);
        Record root;
        root.values.insert(QStringLiteral("Printed"),
                           QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
        return walkLeads(idList, phones, [&](Record &&lead, int index) {
            // A document of its own starts its page anyway.
            lead.values.insert(QStringLiteral("PageBreak"), QStringLiteral("auto"));
            // The insert replaces the lead of the previous round, so the record holds one lead at
            // a time however long the list is.
            root.sections.insert(QStringLiteral("lead"), {std::move(lead)});
            return page(layout.Fill(root), index);
        });
    } catch (const TwError &e) {
        throw TwError(e.number(), source, e.description());
    }
}

QString ReportCatalogue::FieldDefinitionFolder()
{
    QString folder = UserSettings::Get(UserSettings::Setting::FieldDefinitionFolder).trimmed();
    if (folder.isEmpty())
        folder = InstallSettings::DataFolder();
    // Callers append the file name directly, so '/data' has to become '/data/'.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void ReportCatalogue::WriteFieldDefinitions(const QSqlQuery &query, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A file that cannot be opened is passed over silently, so a report goes on without its
    // definitions.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    const QSqlRecord row = query.record();
    QByteArray text;
    // The column leadid gives the line 'leadid', a tab and the name of its Qt type.
    for (int i = 0; i < row.count(); ++i)
        text += row.fieldName(i).toUtf8() + '\t' + QMetaType(row.field(i).metaType()).name() + '\n';
    file.write(text);
}
