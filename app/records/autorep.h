#pragma once
// One rep among whom an assignment rule shares its leads. The counter of leads the rule
// gave him belongs to the assignment engine, so this record never writes it.

#include "columntable.h"
#include <QtGlobal>

class AutoRep
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    // Inserts (ID 0) or rewrites the row; returns its id, 0 when the row is gone.
    qint64 Save();
    bool Delete();

    qint64 AutoAssignID() const { return m_autoAssignId; }
    void setAutoAssignID(qint64 v) { m_autoAssignId = v; }
    qint64 ID() const { return m_id; }
    void setID(qint64 v) { m_id = v; }
    qint64 RepID() const { return m_repId; }
    void setRepID(qint64 v) { m_repId = v; }

private:
    qint64 m_autoAssignId = 0;
    qint64 m_id = 0;
    qint64 m_repId = 0;
};
