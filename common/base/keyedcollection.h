#pragma once
// The ordered, optionally keyed list every collection class holds: positions from 1 in the
// order of adding, keys unique without regard to case.

#include "twerror.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

template <class T>
class KeyedCollection
{
public:
    using Ptr = std::shared_ptr<T>;

    int Count() const { return int(m_items.size()); }

    Ptr Item(int position) const { return m_items.at(indexOf(position)).item; }
    Ptr Item(const QString &key) const { return m_items.at(indexOfKey(key)).item; }

    bool Contains(const QString &key) const { return m_index.contains(fold(key)); }

    void Clear()
    {
        m_items.clear();
        m_index.clear();
    }

    // Adds under a key (an empty key adds without one). A key already present is error 457
    // and nothing is added. Only the new key enters the index, so filling a collection of
    // n elements costs n steps, not n squared.
    void Add(Ptr item, const QString &key = QString())
    {
        if (!key.isEmpty()) {
            QString folded = fold(key);
            if (m_index.contains(folded))
                throw TwError(TwErr::DuplicateKey, QStringLiteral("Collection"),
                              QStringLiteral("This key is already associated with an element of this collection"));
            m_index.insert(std::move(folded), Count());
        }
        m_items.push_back({key, std::move(item)});
    }

    // Puts the elements in the given order: order[i] is the position (from 0) of the element
    // that comes i-th, each position once. Keys stay with their elements.
    void Reorder(const std::vector<int> &order)
    {
        if (order.size() != m_items.size())
            throw TwError(TwErr::InvalidCall, QStringLiteral("Collection"),
                          QStringLiteral("Invalid procedure call or argument"));
        std::vector<Element> items;
        items.reserve(m_items.size());
        for (int from : order)
            items.push_back(std::move(m_items.at(size_t(from))));
        m_items = std::move(items);
        m_index.clear();
        for (int i = 0; i < Count(); ++i) {
            if (!m_items[i].key.isEmpty())
                m_index.insert(fold(m_items[i].key), i);
        }
    }

    // Takes an element out of the list only; the row it stands for is the caller's business.
    void RemoveElement(int position) { eraseAt(indexOf(position)); }
    void RemoveElement(const QString &key) { eraseAt(indexOfKey(key)); }

    // Iteration in the order of adding.
    auto begin() const { return ItemIterator{m_items.begin()}; }
    auto end() const { return ItemIterator{m_items.end()}; }

private:
    struct Element
    {
        QString key;
        Ptr item;
    };
    struct ItemIterator
    {
        typename std::vector<Element>::const_iterator it;
        const Ptr &operator*() const { return it->item; }
        ItemIterator &operator++()
        {
            ++it;
            return *this;
        }
        bool operator!=(const ItemIterator &o) const { return it != o.it; }
        bool operator==(const ItemIterator &o) const { return it == o.it; }
    };

    static QString fold(const QString &key) { return key.toCaseFolded(); }

    int indexOf(int position) const
    {
        if (position < 1 || position > Count())
            throw TwError(TwErr::SubscriptOutOfRange, QStringLiteral("Collection"),
                          QStringLiteral("Subscript out of range"));
        return position - 1;
    }
    int indexOfKey(const QString &key) const
    {
        const auto it = m_index.constFind(fold(key));
        if (it == m_index.constEnd())
            throw TwError(TwErr::InvalidCall, QStringLiteral("Collection"),
                          QStringLiteral("Invalid procedure call or argument"));
        return it.value();
    }
    // Only the elements after the removed one move up a place.
    void eraseAt(int index)
    {
        if (!m_items[index].key.isEmpty())
            m_index.remove(fold(m_items[index].key));
        m_items.erase(m_items.begin() + index);
        for (int i = index; i < Count(); ++i) {
            if (!m_items[i].key.isEmpty())
                m_index[fold(m_items[i].key)] = i;
        }
    }

    std::vector<Element> m_items;
    QHash<QString, int> m_index;
};
