#pragma once
// The lookup lists (statuses, region codes, lead sources, stages, lead types): each a table
// of a key and one more column, loaded into a list keyed by the key's text. Each element
// class names its table and columns once in a LookupTable; the loads of its list and its
// own writes take them from there, by name, so a column added to a table shifts nothing.

#include "recordcollection.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

struct LookupTable
{
    QString table{};
    QString key{};      // the key column
    QString other{};    // the one other column: the system flag, or the lead type's name
    bool keyIsNumber = false;
    bool hasSystemFlag = true; // `other` is the Yes/No flag of rows the editors hide
    QString allOrder{};        // ORDER BY of the whole list; table order when empty

    // The statement of a load kind (LookupLoad), columns in the order key, other.
    QString Select(int kind) const;
};

// The load kinds every lookup list shares, numbered as the lists number them.
enum LookupLoad { LookupAll = 1, LookupByKey = 2, LookupNotSystem = 3 };

// The element of a lookup list of names with a system flag (statuses, region codes, lead
// sources, stages).
class NamedLookupEntry
{
public:
    bool Is_systemtype() const { return m_isSystemtype; }
    void setIs_systemtype(bool v) { m_isSystemtype = v; }

    const QString &Key() const { return m_name; }
    void setName(const QString &v) { m_name = v; }
    void ReadRow(const QSqlQuery &q);

protected:
    // Writes name and flag to the row whose key is rowName, or inserts a new row; returns
    // the stored name, or an invalid value when the update found no row. Failures are the
    // record error of "Save".
    QVariant writeRow(const LookupTable &t, const QString &rowName, const QString &name, bool insert) const;
    // writeRow on the row of the current name, which then takes the name stored; returns
    // it, or an empty text when the update found no row.
    QString store(const LookupTable &t, const QString &name, bool insert);
    // Deletes the row of the current name; a name without a row is no error.
    bool deleteRow(const LookupTable &t) const;

    QString m_name;
    bool m_isSystemtype = false;
};

template <class Element>
class LookupList : public RecordCollection<Element>
{
public:
    // Empties the list and loads the rows of the list's load kind; values[0] is the key the
    // kind that asks for one row takes.
    template <class Kind>
    void Load(Kind kind, const QVariantList &values = {})
    {
        LoadLookup(int(kind), values);
    }

protected:
    // A new element of that name and flag, given to store (when set) before it is added
    // under its key; for the lists of named entries.
    std::shared_ptr<Element> CreateNamed(bool isSystemtype, const QString &name,
                                         const std::function<void(Element &)> &store = {})
    {
        auto item = std::make_shared<Element>();
        item->setIs_systemtype(isSystemtype);
        item->setName(name);
        if (store)
            store(*item);
        this->Add(item, item->Key());
        return item;
    }

    // Empties the list and loads the rows of the kind; values[0] is the key LookupByKey asks
    // for. A kind the table cannot answer fails as an unknown load kind does.
    void LoadLookup(int kind, const QVariantList &values)
    {
        const LookupTable &t = Element::Table();
        QVariantList binds;
        if (kind == LookupByKey)
            binds << (t.keyIsNumber ? QVariant(RecordStore::Long(values.value(0)))
                                    : QVariant(RecordStore::Text(values.value(0))));
        this->LoadRows(t.Select(kind), binds, [this](const QSqlQuery &q) {
            auto item = std::make_shared<Element>();
            item->ReadRow(q);
            this->Add(item, item->Key());
        });
    }
};
