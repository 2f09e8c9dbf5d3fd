#include "recordstore.h"

#include "databaseconnection.h"
#include "twerror.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>
#include <QStringList>

namespace RecordStore {

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

QVariant SaveRow(const QSqlDatabase &db, const SaveRequest &r)
{
    const QStringList columns = DatabaseConnection::TableColumns(db, r.table);
    if (columns.isEmpty())
        throw TwError(TwErr::Fail, QStringLiteral("Save"),
                      QStringLiteral("The table %1 does not exist.").arg(r.table));

    QStringList names;
    QVariantList values;
    for (const ColumnValue &cv : r.values) {
        QString name;
        if (cv.position >= 0) {
            if (cv.position >= columns.size())
                throw TwError(TwErr::Fail, QStringLiteral("Save"),
                              QStringLiteral("The table %1 has no column %2.").arg(r.table).arg(cv.position));
            name = columns.at(cv.position);
        } else {
            for (const QString &c : columns) {
                if (c.compare(cv.name, Qt::CaseInsensitive) == 0)
                    name = c;
            }
            if (name.isEmpty())
                throw TwError(TwErr::Fail, QStringLiteral("Save"),
                              QStringLiteral("The table %1 has no column %2.").arg(r.table, cv.name));
        }
        if (r.autoKey && name.compare(r.keyColumn, Qt::CaseInsensitive) == 0)
            continue;
        names << quoted(name);
        values << StoredValue(cv.value);
    }

    QSqlQuery q(db);
    if (r.insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(r.table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(r.table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw TwError::fromSql(q.lastError(), QStringLiteral("Save"));
        if (r.autoKey)
            return q.lastInsertId().isValid() ? q.lastInsertId() : QVariant(DatabaseConnection::LastInsertId(db));
        for (const ColumnValue &cv : r.values) {
            const QString n = cv.position >= 0 ? columns.value(cv.position) : cv.name;
            if (n.compare(r.keyColumn, Qt::CaseInsensitive) == 0)
                return cv.value;
        }
        return r.key;
    }

    if (names.isEmpty())
        return {};
    QStringList sets;
    for (const QString &n : names)
        sets << n + QStringLiteral("=?");
    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                  .arg(quoted(r.table), sets.join(QLatin1Char(',')), quoted(r.keyColumn)));
    for (const QVariant &v : values)
        q.addBindValue(v);
    q.addBindValue(StoredValue(r.key));
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), QStringLiteral("Save"));
    if (q.numRowsAffected() <= 0)
        return {};
    if (r.autoKey)
        return r.key;
    for (const ColumnValue &cv : r.values) {
        const QString n = cv.position >= 0 ? columns.value(cv.position) : cv.name;
        if (n.compare(r.keyColumn, Qt::CaseInsensitive) == 0)
            return cv.value;
    }
    return r.key;
}

void DeleteRow(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
               const QVariant &key)
{
    Execute(db, QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(quoted(table), quoted(keyColumn)),
            {key}, QStringLiteral("Delete"));
}

qint64 CountWhere(const QSqlDatabase &db, const QString &table, const QString &column,
                  const QVariant &value)
{
    QSqlQuery q = Select(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(quoted(table), quoted(column)),
                         {value}, QStringLiteral("CanDelete"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

namespace {

// Prepares and runs one statement with its values bound in order; failures are raised.
QSqlQuery runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const QString &source,
              bool forwardOnly)
{
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql))
        throw TwError::fromSql(q.lastError(), source);
    for (const QVariant &v : binds)
        q.addBindValue(StoredValue(v));
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), source);
    return q;
}

} // namespace

QSqlQuery Select(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                 const QString &source)
{
    return runStatement(db, sql, binds, source, true);
}

int Execute(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
            const QString &source)
{
    return runStatement(db, sql, binds, source, false).numRowsAffected();
}

bool RawRow::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QByteArrayView RawRow::View(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

QString RawRow::Text(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

qint64 RawRow::Long(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return sqlite3_column_int64(m_statement, column);
    default: return RecordStore::Long(QVariant(Text(column)));
    }
}

bool RawRow::YesNo(int column) const
{
    return Long(column) != 0;
}

QDateTime RawRow::Date(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return RecordStore::Date(QVariant(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT: return RecordStore::Date(QVariant(sqlite3_column_double(m_statement, column)));
    default: return RecordStore::Date(QVariant(Text(column)));
    }
}

void ReadRows(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const QString &source,
              const std::function<void(const RawRow &row)> &row)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3 *connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
        ? *static_cast<sqlite3 *const *>(handle.data())
        : nullptr;
    if (!connection)
        throw TwError(TwErr::Fail, source, QStringLiteral("The connection has no SQLite handle."));
    const auto fail = [&] {
        return TwError(TwErr::Fail, source, QString::fromUtf8(sqlite3_errmsg(connection)));
    };
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw fail();
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(st, sqlite3_finalize);
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant v = StoredValue(binds.at(i));
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                rc = sqlite3_bind_null(st, i + 1);
            } else {
                const QByteArray value = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            throw fail();
    }
    const RawRow raw(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(raw);
    if (rc != SQLITE_DONE)
        throw fail();
}

StatementCache::StatementCache(QSqlDatabase db) : m_db(std::move(db)) {}

// The statements go before the connection copy they were made on.
StatementCache::~StatementCache()
{
    m_statements.clear();
}

StatementCache::StatementCache(StatementCache &&other) noexcept
    : m_db(std::move(other.m_db)), m_statements(std::move(other.m_statements))
{
}

QSqlQuery &StatementCache::run(const QString &sql, const QVariantList &binds, const QString &source)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto q = std::make_unique<QSqlQuery>(m_db);
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            throw TwError::fromSql(q->lastError(), source);
        it = m_statements.emplace(sql, std::move(q)).first;
    }
    QSqlQuery &q = *it->second;
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, StoredValue(binds.at(i)));
    if (!q.exec())
        throw TwError::fromSql(q.lastError(), source);
    return q;
}

QSqlQuery &StatementCache::Select(const QString &sql, const QVariantList &binds, const QString &source)
{
    return run(sql, binds, source);
}

int StatementCache::Execute(const QString &sql, const QVariantList &binds, const QString &source)
{
    QSqlQuery &q = run(sql, binds, source);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

qint64 StoreNumberedKey(const QVariant &storedKey, qint64 &id)
{
    if (!storedKey.isValid())
        return 0;
    id = storedKey.toLongLong();
    return id;
}

bool DeleteRecord(const QSqlDatabase &db, const QString &table, const QString &keyColumn,
                  const QVariant &key)
{
    AsRecordOperation(QStringLiteral("Delete"), [&] { DeleteRow(db, table, keyColumn, key); });
    return true;
}

void AsRecordOperation(const QString &source, const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const TwError &e) {
        throw e.rethrownAs(TwErr::SaveDelete, source);
    } catch (const std::exception &e) {
        throw TwError(TwErr::SaveDelete, source, QString::fromLocal8Bit(e.what()));
    }
}

QString Text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

qint64 Long(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

bool YesNo(const QVariant &v)
{
    return !v.isNull() && v.toLongLong() != 0;
}

QDateTime StoredMoment(const QString &s)
{
    if (s.size() != 19 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-') || s[10] != QLatin1Char(' ')
        || s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return {};
    const auto num = [&s](int from, int len) {
        int n = 0;
        for (int i = from; i < from + len; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const QDate day(num(0, 4), num(5, 2), num(8, 2));
    const QTime time(num(11, 2), num(14, 2), num(17, 2));
    return day.isValid() && time.isValid() ? QDateTime(day, time) : QDateTime();
}

QDateTime Date(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString s = v.toString();
    // Lists read thousands of stored dates; the stored form is parsed by hand, anything
    // else by Qt's slower general parsers.
    if (const QDateTime stored = StoredMoment(s); stored.isValid())
        return stored;
    QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(s, Qt::ISODate);
    if (!d.isValid()) {
        const QDate day = QDate::fromString(s, Qt::ISODate);
        if (day.isValid())
            d = day.startOfDay();
    }
    return d;
}

QVariant StoredValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        if (!d.isValid())
            return QVariant();
        return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QStringLiteral("");
    return v;
}

QDateTime ZeroDate()
{
    // Made once: a local date and time costs a look at the time zone each time it is made,
    // and records of every list start with it.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

QDateTime WholeSeconds(const QDateTime &d)
{
    if (!d.isValid())
        return ZeroDate();
    if (d.time().msec() == 0)
        return d;
    QDateTime r = d;
    const QTime t = d.time();
    r.setTime(QTime(t.hour(), t.minute(), t.second()));
    return r;
}

qint64 Currency(const QVariant &v)
{
    return v.isNull() ? 0 : v.toLongLong();
}

} // namespace RecordStore
