/*
 * Builds the error's display text once, in the constructor, so the pointer what() returns stays
 * valid as long as the error object does.
 */
#include "twerror.h"

#include <QSqlError>

TwError::TwError(int32_t number, QString source, QString description)
    : m_number(number), m_source(std::move(source)), m_description(std::move(description))
{
    // The two-argument arg fills both places in one pass, so a "%3" inside the source text stays
    // as it is.
    m_what = QStringLiteral("%1 (%2): %3").arg(m_number).arg(m_source, m_description).toUtf8();
}

TwError TwError::rethrownAs(int32_t number, const QString &source) const
{
    return TwError(number, source, m_description);
}

TwError TwError::fromSql(const QSqlError &error, const QString &source)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return TwError(TwErr::Fail, source, text);
}

const char *TwError::what() const noexcept
{
    return m_what.constData();
}
