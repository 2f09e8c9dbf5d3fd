#include "currstate.h"

#include "modconnection.h"
#include "recordstore.h"
#include "recordtext.h"

QString CurrState::Save(bool addNew)
{
    QString stored;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        RecordStore::SaveRequest r;
        r.table = QStringLiteral("state");
        r.keyColumn = QStringLiteral("statename");
        r.key = StoredText(m_stateName);
        r.insert = addNew;
        r.autoKey = false;
        r.values = {RecordStore::ColumnValue(0, StoredText(m_stateName)),
                    RecordStore::ColumnValue(1, m_isSystemtype)};
        const QVariant key = RecordStore::SaveRow(GetConnection(), r);
        if (key.isValid()) {
            stored = key.toString();
            m_stateName = stored;
        }
    });
    return stored;
}

QString CurrState::Rename(const QString &newName)
{
    QString stored;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        RecordStore::SaveRequest r;
        r.table = QStringLiteral("state");
        r.keyColumn = QStringLiteral("statename");
        r.key = StoredText(m_stateName);
        r.insert = false;
        r.autoKey = false;
        r.values = {RecordStore::ColumnValue(0, StoredText(newName)),
                    RecordStore::ColumnValue(1, m_isSystemtype)};
        if (RecordStore::SaveRow(GetConnection(), r).isValid()) {
            stored = StoredText(newName);
            m_stateName = stored;
        }
    });
    return stored;
}

bool CurrState::Delete()
{
    RecordStore::AsRecordOperation(QStringLiteral("Delete"), [this] {
        RecordStore::DeleteRow(GetConnection(), QStringLiteral("state"), QStringLiteral("statename"),
                               StoredText(m_stateName));
    });
    return true;
}
