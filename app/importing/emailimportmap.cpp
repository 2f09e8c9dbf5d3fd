/*
 * Turns what the e-mail map editor holds into what is stored. Labels, whether typed or taken from
 * a pasted lead, go through one normalising function, so the checks, the duplicate tests and the
 * stored pairs agree on what a label is. Check reports the first problem of a form and Fill then
 * writes the form into a map without checking again, so Check has to pass first. Campaign rule
 * conditions take a separate path, with blanks standing in for unused rows.
 */
#include "emailimportmap.h"

#include "importmap.h"
#include "leadcustomcolumnss.h"
#include "leadimportrule.h"
#include "systemhelpers.h"

#include <QRegularExpression>
#include <QSet>

namespace {
const QString kMapSaveTitle = QStringLiteral("Can NOT Save Mapping record");
const QString kBlank = QStringLiteral(" ");

QList<EmailImportMap::DatabaseField> CustomFields()
{
    QList<EmailImportMap::DatabaseField> fields;
    Leadcustomcolumnss custom;
    custom.Load(Leadcustomcolumnss::ByLeadType, {1});
    // A custom field has no separate caption, so its column name serves as both.
    for (const auto &c : custom)
        fields.append({c->ColumnName(), c->ColumnName()});
    return fields;
}

bool NoField(const QString &field)
{
    // Besides an empty or blank text, the "--" entry of the condition list counts as no choice.
    return field.trimmed().isEmpty() || field == QLatin1String("--");
}
} // namespace

QList<EmailImportMap::DatabaseField> EmailImportMap::DatabaseFields()
{
    QList<DatabaseField> fields = {
        {QStringLiteral("fname"), QStringLiteral("First Name")},
        {QStringLiteral("lname"), QStringLiteral("Last Name")},
        {QStringLiteral("mi"), QStringLiteral("Middle Initial")},
        {QStringLiteral("address1"), QStringLiteral("Address1")},
        {QStringLiteral("address2"), QStringLiteral("Address2")},
        {QStringLiteral("city"), QStringLiteral("City")},
        {QStringLiteral("state"), QStringLiteral("State")},
        {QStringLiteral("zip"), QStringLiteral("Zip")},
        {QStringLiteral("hphone"), QStringLiteral("Home Phone")},
        {QStringLiteral("wphone"), QStringLiteral("Work Phone")},
        {QStringLiteral("fax"), QStringLiteral("Fax")},
        {QStringLiteral("email"), QStringLiteral("Email")},
        {QStringLiteral("cell"), QStringLiteral("Cell")},
        {QStringLiteral("county"), QStringLiteral("County")},
        {QStringLiteral("country"), QStringLiteral("Country")},
        {QStringLiteral("leadcode"), QStringLiteral("Lead Campaign")},
        {QStringLiteral("regioncode"), QStringLiteral("Region\\Distrib Code")},
        {QStringLiteral("currstate"), QStringLiteral("Current State")},
        {QStringLiteral("reserved2"), QStringLiteral("Origin")}};
    fields += CustomFields();
    return fields;
}

QString EmailImportMap::StoredLabel(const QString &typed)
{
    // Every colon goes, not just the last: "Home: Phone:" becomes "Home Phone".
    return TrimBlanks(QString(typed).remove(QLatin1Char(':')));
}

QStringList EmailImportMap::LabelsFromText(const QString &text)
{
    QStringList labels;
    QSet<QString> seen;
    // The two-character line end is tried first, so it counts as one break and not two.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    for (const QString &line : text.split(lineEnd)) {
        // Only the first colon splits the line: "Time: 10:30" gives the label "Time".
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString label = StoredLabel(line.left(colon));
        // The set holds lower-case forms while the list keeps the spelling first met: "Email: a"
        // followed by "EMAIL: b" gives just "Email".
        if (label.isEmpty() || seen.contains(label.toLower()))
            continue;
        seen.insert(label.toLower());
        labels << label;
    }
    return labels;
}

QString EmailImportMap::SearchText(const QString &typed)
{
    // For example, " red ;; blue" becomes "red;blue;".
    QString text;
    for (const QString &item : typed.split(QLatin1Char(';'))) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            text += trimmed + QLatin1Char(';');
    }
    return text;
}

std::optional<EmailImportMap::Refusal> EmailImportMap::Check(const Form &form)
{
    if (form.description.isEmpty())
        return Refusal{kMapSaveTitle, QStringLiteral("Please enter a Description for this Mapping")};
    if (form.searchOn.isEmpty())
        return Refusal{kMapSaveTitle, QStringLiteral("Please select a Search On value for this Mapping")};
    if (form.campaign.isEmpty())
        return Refusal{kMapSaveTitle, QStringLiteral("Please select a Lead Campaign value for this Mapping")};
    // Testing the normalised text refuses an entry such as " ; ", which would leave nothing to
    // search for.
    if (SearchText(form.searchText).isEmpty())
        return Refusal{kMapSaveTitle, QStringLiteral("Please enter a Search For Text value for this Mapping")};
    if (form.format != 1 && form.format != 2)
        return Refusal{kMapSaveTitle, QStringLiteral("Please select a Format value for this Mapping")};
    if (form.folderMap && (form.folder.isEmpty() || form.folder == NoFolder()))
        return Refusal{kMapSaveTitle, QStringLiteral("Please select an IMAP Folder for this Mapping")};

    // A label counts only if something remains after normalising, so a lone ":" does not make a
    // mapping.
    bool anyLabel = false;
    for (const Row &r : form.rows)
        anyLabel = anyLabel || !StoredLabel(r.label).isEmpty();
    if (!anyLabel)
        return Refusal{kMapSaveTitle, QStringLiteral("Please enter Mapping Columns")};

    for (int i = 0; i < form.rows.size(); ++i) {
        const Row &r = form.rows.at(i);
        // This looks at the label as typed, so even a row holding just ":" needs a field. A row
        // with a field but no label passes here, and Fill leaves it out.
        if (r.destination.isEmpty() && !r.label.isEmpty())
            return Refusal{QStringLiteral("Empty Database Field"),
                           QStringLiteral("All Database Fields must have a field selected.\n"
                                          "Please delete the row if you do not wish to map a column"),
                           i};
    }
    // Fields are compared exactly, and a row without a label still claims its field.
    QSet<QString> destinations;
    for (int i = 0; i < form.rows.size(); ++i) {
        const QString &d = form.rows.at(i).destination;
        if (d.isEmpty())
            continue;
        if (destinations.contains(d))
            return Refusal{kMapSaveTitle, QStringLiteral("'%1' cannot be listed twice as a Database Field").arg(d), i};
        destinations.insert(d);
    }
    QSet<QString> labels;
    for (int i = 0; i < form.rows.size(); ++i) {
        // Labels are compared in their stored form and without case, so "Email:" and "email"
        // clash. The message shows the later row's label and i points to that row.
        const QString label = StoredLabel(form.rows.at(i).label).toLower();
        if (label.isEmpty())
            continue;
        if (labels.contains(label))
            return Refusal{QStringLiteral("Invalid Data Columns"),
                           QStringLiteral("Duplicate Column Names are NOT allowed\n'%1' is listed twice as an Email Field")
                               .arg(StoredLabel(form.rows.at(i).label)),
                           i};
        labels.insert(label);
    }
    return std::nullopt;
}

void EmailImportMap::Fill(Importmap &map, const Form &form)
{
    map.setAutosearch(true);
    map.setColdelim(QStringLiteral(":"));
    map.setMapname(form.description);
    map.setSearchfortext(SearchText(form.searchText));
    map.setSearchon(form.searchOn);
    map.setInactive(form.inactive);
    map.setLeadCode(form.campaign);
    // A map for a plain e-mail account gets an empty folder, so one chosen earlier does not stay
    // in the record.
    map.setOlFolder(form.folderMap ? form.folder : QString());
    map.setMaptype(form.folderMap ? Importmap::MailFolderMap : Importmap::EmailMap);
    map.setLeadFormat(form.format);
    Importmapcolumns &pairs = map.MapColumnObjects();
    // The pairs belong to the map being filled; clearing them first makes a second Fill replace
    // them instead of adding to them.
    pairs.Clear();
    for (const Row &r : form.rows) {
        const QString label = StoredLabel(r.label);
        if (!label.isEmpty())
            pairs.Create(0, map.MapID(), label, r.destination, false, false);
    }
}

QStringList EmailImportMap::ConditionFields()
{
    QStringList fields = {QStringLiteral("--"),     QStringLiteral("City"),    QStringLiteral("State"),
                          QStringLiteral("Zip"),    QStringLiteral("County"),  QStringLiteral("Country"),
                          QStringLiteral("Origin")};
    for (const DatabaseField &f : CustomFields())
        fields << f.column;
    // The sort covers the whole list, mixing custom fields with the fixed ones; "--" comes before
    // names that start with a letter or digit.
    fields.sort(Qt::CaseInsensitive);
    return fields;
}

void EmailImportMap::FillConditions(LeadImportRule &rule, const Condition (&rows)[3])
{
    // The first condition is written as it stands; the enabled test below applies to the second
    // and third rows.
    rule.setField1(rows[0].field);
    rule.setVal1(rows[0].value);
    const auto used = [](const Condition &c) { return c.enabled && !NoField(c.field); };
    const auto connector = [](const Condition &c) { return c.connector.isEmpty() ? kBlank : c.connector; };
    const bool second = used(rows[1]);
    rule.setField2(second ? rows[1].field : kBlank);
    rule.setVal2(second ? rows[1].value : kBlank);
    // A connector sits on the row before the condition it joins, so the second row decides whether
    // the first row's connector is kept. With "And" on row one, row two in use and row three off,
    // the rule gets "And" and then a blank.
    rule.setOperator1(second ? connector(rows[0]) : kBlank);
    // The third row is judged on its own: it stays in the third columns even when the second has
    // dropped out, and still takes its connector from the second row.
    const bool third = used(rows[2]);
    rule.setField3(third ? rows[2].field : kBlank);
    rule.setVal3(third ? rows[2].value : kBlank);
    rule.setOperator2(third ? connector(rows[1]) : kBlank);
}
