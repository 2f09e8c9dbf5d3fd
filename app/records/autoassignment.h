#pragma once
// One automatic-assignment rule: the lead field it tests, how and against what, an
// optional exception of the same form, and (loaded on demand) the reps it shares leads among.

#include "columntable.h"
#include "autoreps.h"

#include <QList>
#include <QString>

class Autoassignment
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    const QString &ExTable() const { return m_exTable; }
    void setExTable(const QString &v) { m_exTable = v; }
    const QString &ExColValue() const { return m_exColValue; }
    void setExColValue(const QString &v) { m_exColValue = v; }
    const QString &ExColName() const { return m_exColName; }
    void setExColName(const QString &v) { m_exColName = v; }
    const QString &ExOperator() const { return m_exOperator; }
    void setExOperator(const QString &v) { m_exOperator = v; }

    // Inserts (AutoAssignID 0) or rewrites the rule; returns its id, 0 when the row is gone.
    // A second rule of the same name is refused with a message of its own.
    qint64 Save();
    bool Delete();
    // Saves the rule and writes its reps anew (their counters start again) as one change:
    // a failure leaves the rule and its former reps as they were.
    qint64 SaveWithReps(const QList<qint64> &repIds);

    // Where the rule editor's field caption takes its value from: "Lead", "LeadCampaign",
    // "RegionCodes", "Status", "Stage", "LeadCustomColumns", or "--" for no exception.
    static QString TableForField(const QString &caption);

    const QString &Autoname() const { return m_autoname; }
    void setAutoname(const QString &v) { m_autoname = v; }
    const QString &ColumnName() const { return m_columnName; }
    void setColumnName(const QString &v) { m_columnName = v; }
    qint64 AutoAssignID() const { return m_autoAssignId; }
    void setAutoAssignID(qint64 v) { m_autoAssignId = v; }
    const QString &ColumnValue() const { return m_columnValue; }
    void setColumnValue(const QString &v) { m_columnValue = v; }
    const QString &TableName() const { return m_tableName; }
    void setTableName(const QString &v) { m_tableName = v; }
    const QString &Operator() const { return m_operator; }
    void setOperator(const QString &v) { m_operator = v; }

    // Empty until the caller loads it (AutoReps::OfRule with the rule's id).
    AutoReps &AutoRepObject() { return m_reps; }

private:
    QString m_exTable;
    QString m_exColValue;
    QString m_exColName;
    QString m_exOperator;
    QString m_autoname;
    QString m_columnName;
    qint64 m_autoAssignId = 0;
    QString m_columnValue;
    QString m_tableName;
    QString m_operator;
    AutoReps m_reps;
};
