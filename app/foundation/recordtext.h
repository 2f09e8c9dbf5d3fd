#pragma once
// Texts on their way into a row. A null QString binds as SQL Null, which the NOT NULL text
// columns refuse; a property that was never set means an empty text.

#include <QString>

inline QString StoredText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
