#pragma once
// Decides which assignment rule gives a lead its rep, and which rep the global limit
// picks. The decisions work on values already read; ReadRules and ReadLeadValues read
// those values on the connection they are given. It writes nothing and touches no program
// state, so the program's assignment and the mail engine's (AssignmentWriter) walk the
// same rules the same way.

#include <QHash>
#include <QSqlDatabase>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// Where the program's rules and the mail engine's differ. The defaults are the program's.
struct AssignmentOptions
{
    // "Like" with an empty rule value: the program wants some lead text to look in, the
    // mail engine finds the empty value in an empty lead value too.
    bool likeNeedsText = true;
};

class AssignmentMatcher
{
public:
    // One test of a lead value: where the value lives ("Lead", "LeadCampaign", "RegionCodes",
    // "Status", "LeadCustomColumns"; anything else never matches), which field, how and
    // against what.
    struct Condition
    {
        QString table;
        QString field;
        QString op;
        QString value;
    };

    struct Rule
    {
        qint64 id = 0;
        QString name;
        Condition test;
        Condition exception;
    };

    // What the rules may look at of one lead. Keys are lower case: the database compares
    // column and custom field names without regard to case.
    struct LeadValues
    {
        bool found = false;                  // the lead row exists
        QHash<QString, QVariant> columns;    // column name -> value of the lead row
        QHash<QString, QVariant> custom;     // custom field name -> first stored value
    };

    struct Decision
    {
        int rule = -1;             // index of the rule that assigns, -1 for none
        bool leadMissing = false;  // a rule needed the lead row and there was none
    };

    using Options = AssignmentOptions;
    static Options ProgramOptions() { return {}; }
    static Options EngineOptions() { return {false}; }

    // What the global limit weighs: the reps tied for the fewest leads (in the order they
    // were read) with that number, and the rep to fall back on when there is nobody to
    // weigh.
    struct RepLoads
    {
        QList<qint64> leastLoaded;
        qint64 leads = 0;
        qint64 fallback = 0;
    };

    // The lead value against the rule value: "Equals" (trimmed, any case; a value holding
    // ";" is a list, a closing ";" ends it) or "Like" (contained as typed). A Null lead
    // value and any other operator never match.
    static bool ValueMatches(const QVariant &leadValue, const QString &op, const QString &value,
                             const Options &options = {});

    // The lead column a rule's field names: the captions the rule editor offers map to
    // their columns ("Origin" is the origin column), any other name is taken as a column.
    static QString LeadColumn(const QString &field);

    // The lower-case lead column a condition reads, or an empty text for one that reads no
    // column of the lead row (custom values, unknown tables, a lead field left empty).
    static QString ConditionColumn(const Condition &c);

    // What the rules may look at of a lead: the lower-case lead columns their tests and
    // exceptions read, and whether any of them reads a custom value. A caller that holds
    // the lead's row fills LeadValues with these alone.
    static QStringList ColumnsRead(const QList<Rule> &rules);
    static bool ReadsCustomValues(const QList<Rule> &rules);

    // Whether the exception holds for the lead (a rule without one has table "--").
    // Throws TwError when a "Lead" field names no column of the lead.
    static bool ExceptionHolds(const Condition &exception, const LeadValues &lead, const Options &options = {});

    // The first rule that matches and whose exception does not hold. beforeEachRule runs
    // before each rule is looked at (the program yields to its event loop there). Throws
    // TwError when a "Lead" field names no column of the lead.
    static Decision FirstAssigningRule(const QList<Rule> &rules, const LeadValues &lead,
                                       const std::function<void()> &beforeEachRule = {},
                                       const Options &options = {});

    // The rules in the order they are tried, and one lead's values with its custom values
    // (the first stored value per field), read on the given connection; errors carry source.
    static QList<Rule> ReadRules(const QSqlDatabase &db, const QString &source);
    static LeadValues ReadLeadValues(const QSqlDatabase &db, qint64 leadId, const QString &source);

    // Folds one candidate's row (rep id, lead count; read fewest first) into the loads.
    static void AddRepLoad(RepLoads &loads, qint64 repId, qint64 leads);

    // The global limit's choice: the least loaded rep, or, with nobody to weigh, the
    // fallback. With a limit, 0 when the least loaded rep already holds the limit.
    static qint64 LeastLoadedRep(const RepLoads &loads);
    static qint64 RepUnderLimit(const RepLoads &loads, long limit);

private:
    enum class Lookup { Value, NoValue, LeadMissing };
    static Lookup leadValue(const Condition &c, const LeadValues &lead, QVariant &value);
};
