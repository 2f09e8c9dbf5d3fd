#pragma once
// Small conversions the configuration records share: the values a load kind compares
// with, and the date a record holds when it holds none.

#include "twerror.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace RecordValues {

// The "no date" value of the records: 30 December 1899, midnight.
inline QDateTime ZeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// Dates are kept to the whole second, as their stored text holds them; a date that is
// not valid is the zero date.
inline QDateTime WholeSeconds(const QDateTime &d)
{
    if (!d.isValid())
        return ZeroDate();
    QDateTime r = d;
    const QTime t = d.time();
    r.setTime(QTime(t.hour(), t.minute(), t.second()));
    return r;
}

// A text as it is stored: an empty text is an empty text, never Null (a default QString
// would otherwise reach the database as Null and fail the NOT NULL text columns).
inline QString Stored(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Element 0 of a load's values; an empty list is the caller's fault.
inline QVariant First(const QVariantList &values)
{
    if (values.isEmpty())
        throw TwError(TwErr::SubscriptOutOfRange, QStringLiteral("Load"),
                      QStringLiteral("Subscript out of range"));
    return values.at(0);
}

// Element 0 as a key number; anything that is not a whole number is refused rather than
// handed to the query.
inline qint64 FirstNumber(const QVariantList &values)
{
    const QVariant v = First(values);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        throw TwError(TwErr::InvalidCall, QStringLiteral("Load"),
                      QStringLiteral("The value '%1' is not a whole number.").arg(v.toString()));
    return n;
}

} // namespace RecordValues
