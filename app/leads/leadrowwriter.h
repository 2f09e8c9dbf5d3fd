#pragma once
// Writes many new leads and their custom values with statements prepared once, for
// imports that add thousands of rows in one run.

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

class LeadRowWriter
{
public:
    // columns: the Lead columns rows may set, each one of the table's real columns
    // (anything else is refused with error 5 before a statement is prepared).
    LeadRowWriter(const QSqlDatabase &db, const QStringList &columns);

    // Inserts a lead with values in the order of the columns; an invalid value leaves its
    // column to the table's default; every other value is bound as RecordStore stores it.
    // Returns the new lead's id.
    qint64 InsertLead(const QVariantList &values);
    void InsertCustomValue(qint64 leadId, qint64 leadCustomId, const QString &value);
    // Takes back a lead this writer inserted, with its custom values.
    void RemoveLead(qint64 leadId);

private:
    QSqlQuery &LeadStatement(quint64 present);

    QSqlDatabase m_db;
    QStringList m_quoted;
    // One statement per set of columns present; imports meet only a few such sets.
    QHash<quint64, QSqlQuery> m_lead;
    QSqlQuery m_custom;
    QSqlQuery m_remove;
};
