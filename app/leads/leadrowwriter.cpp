/*
 * Inserts leads and custom values through prepared statements that are kept for the writer's life.
 * The constructor checks the columns against the real Lead table and fixes their order. InsertLead
 * turns the values present into a bit mask, and LeadStatement finds or prepares the INSERT for
 * that mask.
 */
#include "leadrowwriter.h"

#include "recordstore.h"
#include "twerror.h"

#include <QSqlError>
#include <QSqlRecord>

using RecordStore::StoredValue;

namespace {
const QString kRowWriterSource = QStringLiteral("LeadRowWriter");

void Prepare(QSqlQuery &q, const QString &sql)
{
    if (!q.prepare(sql))
        throw TwError::fromSql(q.lastError(), kRowWriterSource);
}

void Run(QSqlQuery &q)
{
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), kRowWriterSource);
}
} // namespace

LeadRowWriter::LeadRowWriter(const QSqlDatabase &db, const QStringList &columns)
    : m_db(db), m_custom(db), m_remove(db)
{
    // Each column takes one bit of the 64-bit mask that LeadStatement uses as its key.
    if (columns.size() > 64)
        throw TwError(TwErr::InvalidCall, kRowWriterSource, QStringLiteral("Too many lead columns"));
    const QSqlRecord table = db.record(QStringLiteral("Lead"));
    for (const QString &c : columns) {
        // The id column is refused too, because InsertLead returns the id the database assigns.
        if (c.compare(QLatin1String("leadid"), Qt::CaseInsensitive) == 0 || table.indexOf(c) < 0)
            throw TwError(TwErr::InvalidCall, kRowWriterSource, QStringLiteral("Lead has no column %1").arg(c));
        // The table's own spelling of the name goes into the SQL, not the caller's text.
        m_quoted << QLatin1Char('"') + table.fieldName(table.indexOf(c)) + QLatin1Char('"');
    }
    Prepare(m_custom, QStringLiteral("INSERT INTO customdata (leadid, leadcustomid, customdata) VALUES (?, ?, ?)"));
    Prepare(m_remove, QStringLiteral("DELETE FROM Lead WHERE leadid = ?"));
}

QSqlQuery &LeadRowWriter::LeadStatement(quint64 present)
{
    auto it = m_lead.find(present);
    if (it != m_lead.end())
        return *it;
    QStringList names, marks;
    for (int i = 0; i < m_quoted.size(); ++i) {
        // Bit i stands for column i: a mask of 5 (binary 101) names the first and third columns.
        if (present & (quint64(1) << i)) {
            names << m_quoted.at(i);
            marks << QStringLiteral("?");
        }
    }
    QSqlQuery q(m_db);
    // With no value present the column list would be empty, which SQL does not accept, so the row
    // is made from defaults alone.
    Prepare(q, names.isEmpty() ? QStringLiteral("INSERT INTO Lead DEFAULT VALUES")
                               : QStringLiteral("INSERT INTO Lead (%1) VALUES (%2)")
                                     .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    return *m_lead.insert(present, q);
}

qint64 LeadRowWriter::InsertLead(const QVariantList &values)
{
    if (values.size() != m_quoted.size())
        throw TwError(TwErr::InvalidCall, kRowWriterSource, QStringLiteral("Wrong number of lead values"));
    quint64 present = 0;
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).isValid())
            present |= quint64(1) << i;
    QSqlQuery &q = LeadStatement(present);
    // Marks are numbered over the present values only: with columns 0 and 2 set, column 2 is bound
    // at position 1.
    int bound = 0;
    for (const QVariant &v : values)
        if (v.isValid())
            q.bindValue(bound++, StoredValue(v));
    Run(q);
    return q.lastInsertId().toLongLong();
}

void LeadRowWriter::InsertCustomValue(qint64 leadId, qint64 leadCustomId, const QString &value)
{
    m_custom.bindValue(0, StoredValue(leadId));
    m_custom.bindValue(1, StoredValue(leadCustomId));
    m_custom.bindValue(2, StoredValue(value));
    Run(m_custom);
}

void LeadRowWriter::RemoveLead(qint64 leadId)
{
    m_remove.bindValue(0, StoredValue(leadId));
    Run(m_remove);
}
