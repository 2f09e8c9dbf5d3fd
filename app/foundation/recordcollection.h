#pragma once
// The part every collection class shares: the keyed list of its records, loading it from
// one query on the shared connection, and removing an element together with its row.

#include "keyedcollection.h"
#include "modconnection.h"
#include "recordstore.h"
#include "twerror.h"

#include <QSqlQuery>
#include <functional>

template <class T>
class RecordCollection : public KeyedCollection<T>
{
public:
    // Deletes the element's row, then takes the element out. A failing Delete leaves the
    // element where it is; an index that is not there fails before anything is deleted.
    void Remove(int position)
    {
        this->Item(position)->Delete();
        this->RemoveElement(position);
    }
    void Remove(const QString &key)
    {
        this->Item(key)->Delete();
        this->RemoveElement(key);
    }

protected:
    // Empties the collection, runs the query and hands each row, in the order the query
    // returns them, to addRow. An empty query (a load kind the class does not know) fails.
    // Errors reach the caller unchanged; rows read before a failure stay loaded.
    void LoadRows(const QString &sql, const QVariantList &binds,
                  const std::function<void(const QSqlQuery &)> &addRow)
    {
        this->Clear();
        if (sql.isEmpty())
            throw TwError(TwErr::Fail, QStringLiteral("Load"),
                          QStringLiteral("The load kind is not known to this list."));
        QSqlQuery q = RecordStore::Select(GetConnection(), sql, binds, QStringLiteral("Load"));
        while (q.next())
            addRow(q);
    }

    // True when no row of table refers to the key through column.
    static bool NoRowRefersTo(const QString &table, const QString &column, const QVariant &key)
    {
        return RecordStore::CountWhere(GetConnection(), table, column, key) == 0;
    }
};
