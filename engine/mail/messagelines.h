#pragma once
// How a body of key-colon-value lines reads: lines end at CR LF, empty lines are skipped,
// the key is the text before the first colon (compared exactly), the value everything
// after it, trimmed. Whatever follows the body's last line break is not part of it.

#include <QList>
#include <QString>

class MessageLines
{
public:
    struct Line
    {
        QString key;
        QString value;     // trimmed; null when the line has no colon
        qsizetype begin = 0; // offset of the line's first character in the body
        // The line reads "key: value": a key that is not blank, a colon, then a blank or
        // the line's end. Peers write every key line so; anything else is no key.
        bool keyed = false;
    };

    explicit MessageLines(const QString &body);

    const QList<Line> &lines() const { return m_lines; }
    // The value of the first line with that key; a null text when there is none.
    QString first(const QString &key) const;
    bool has(const QString &key) const;
    // The text from the first line with that key to the end of the body, without the key,
    // its colon and the final line break, trimmed: a value that may span several lines.
    QString rest(const QString &key) const;

    // The value as one line: each line break in it (CR LF, CR, LF, vertical tab, form feed,
    // next line, line and paragraph separator) becomes a blank. A field the user reads and
    // writes as one line must not carry a second line, which a mail header or a peer's
    // key-colon-value body would read as a line of its own.
    static QString SingleLine(const QString &value);

private:
    QString m_body;
    QList<Line> m_lines;
    qsizetype m_bodyEnd = 0;
};
