#pragma once
// The e-mail import-map editor's work below its windows: the lead fields a label can feed,
// the labels of a pasted sample lead, the checks a map must pass before the mail engine can
// use it, the map's fields and pairs as stored, and a campaign rule's condition rows as
// stored columns.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Importmap;
class LeadImportRule;

class EmailImportMap
{
public:
    // The first entry of an IMAP account's folder list, which names no folder.
    static QString NoFolder() { return QStringLiteral("--"); }
    // The campaign that leaves the choice to the map's campaign rules.
    static QString CustomCampaign() { return QStringLiteral("-- Custom --"); }

    struct DatabaseField
    {
        QString column;   // the lead column or custom field name stored in the pair
        QString caption;  // what the grid shows
    };
    // The lead fields in their fixed order, then the custom fields of lead type 1 by name.
    static QList<DatabaseField> DatabaseFields();

    // A label as the engine reads it from a message line: the text before its ":" without
    // the blanks around it; apostrophes stay.
    static QString StoredLabel(const QString &typed);
    // The labels of the lines of a pasted lead ("Label: value"), in line order; a label the
    // engine takes as an earlier one (case aside) is left out.
    static QStringList LabelsFromText(const QString &text);
    // The ";"-list as the engine matches it: each item without its blanks, empty items
    // left out, each closed by ";". Empty when no item is left.
    static QString SearchText(const QString &typed);

    struct Row
    {
        QString label;        // Email Field as typed
        QString destination;  // Database Field: the column held by the cell
    };
    struct Form
    {
        QString description;
        QString searchOn;
        QString searchText;
        QString campaign;
        int format = 0;           // 1 body, 2 attachment, 0 none chosen
        bool folderMap = false;   // the account is an IMAP account: the map watches a folder
        QString folder;
        bool inactive = false;
        QList<Row> rows;          // wholly empty rows are ignored
    };
    struct Refusal
    {
        QString title;
        QString text;
        int row = -1;             // the grid row to show, -1 for none
    };
    // The first check the form fails, in the order the editor reports them; none when the
    // map can be stored.
    static std::optional<Refusal> Check(const Form &form);

    // Sets the map's fields and its column pairs (rows without a label are not stored) as
    // the editor saves them; the map's id and rules are left as they are.
    static void Fill(Importmap &map, const Form &form);

    // One condition row of the campaign rule editor.
    struct Condition
    {
        bool enabled = false;
        QString field;        // empty when none is chosen
        QString value;
        QString connector;    // " ", "And", "Or", or empty when none is chosen
    };
    // The field list of each condition row: "--", the fixed fields and the custom fields of
    // lead type 1, sorted.
    static QStringList ConditionFields();
    // Writes the three rows into the rule's conditions and connectors: a row that is not
    // enabled or has no field drops out as single blanks, and so does the connector
    // before it.
    static void FillConditions(LeadImportRule &rule, const Condition (&rows)[3]);
};
