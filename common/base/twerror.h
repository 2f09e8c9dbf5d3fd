#pragma once
// The error that travels from the data and mail layers up to the window handlers:
// a number, the routine it arose in, and a description.

#include <QString>
#include <exception>
#include <cstdint>

class QSqlError;

namespace TwErr {
// Numbers callers compare against; they match the codes users and logs already know.
constexpr int32_t SaveDelete = int32_t(0x800405EA);   // a record's Save or Delete failed
constexpr int32_t DuplicateKey = 457;                 // key already in a collection
constexpr int32_t InvalidCall = 5;                    // bad argument or missing setting
constexpr int32_t SubscriptOutOfRange = 9;            // no element at that position
constexpr int32_t InstallKeyMissing = int32_t(0x800488BE); // installation settings unreadable
constexpr int32_t Fail = int32_t(0x80004005);         // the database refused the statement
constexpr int32_t TypeMismatch = 13;                  // a stored value is not of the expected kind
constexpr int32_t ObjectNotSet = 91;                  // a needed object (mail client) is missing
constexpr int32_t InvalidUseOfNull = 94;              // a needed value is Null
constexpr int32_t InvalidSearch = 1001;               // a search without valid parameters
constexpr int32_t NoCurrentRecord = int32_t(0x800A0BCD); // a row the statement needs is missing
}

class TwError : public std::exception
{
public:
    TwError(int32_t number, QString source, QString description);

    int32_t number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }

    // The same error re-raised under another number and source (Save/Delete wrapping).
    TwError rethrownAs(int32_t number, const QString &source) const;

    // A database failure: number Fail, the driver's text as description.
    static TwError fromSql(const QSqlError &error, const QString &source);

    const char *what() const noexcept override;

private:
    int32_t m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

// Runs fn; an error it raises is raised again under `source`, so the user's error box names
// the procedure that was asked for rather than the record deep below it.
template <class Fn> auto WithSource(const QString &source, Fn &&fn)
{
    try {
        return fn();
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), source);
    }
}
