/*
 * Tidies one lead value by its column name, matched without regard to case, after trimming it.
 */
#include "leadvalue.h"

#include "systemhelpers.h"

#include <QStringList>

QString TidyLeadValue(const QString &column, const QString &value)
{
    static const QStringList properCase{QStringLiteral("fname"),    QStringLiteral("lname"),
                                        QStringLiteral("mi"),       QStringLiteral("address1"),
                                        QStringLiteral("address2"), QStringLiteral("city"),
                                        QStringLiteral("county")};
    const QString text = TrimBlanks(value);
    // The length is taken after the trim: " nj " counts two characters and becomes "NJ", while
    // "ohio" goes to ProperCase.
    if (column.compare(QLatin1String("state"), Qt::CaseInsensitive) == 0)
        return text.size() == 2 ? text.toUpper() : ProperCase(text);
    if (properCase.contains(column, Qt::CaseInsensitive))
        return ProperCase(text);
    return text;
}
