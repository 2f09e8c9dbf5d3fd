#pragma once
// One attachment of a received message, held in memory: the name the sender gave it,
// its content type and its decoded bytes.

#include <QByteArray>
#include <QString>

class MailAttachment
{
public:
    MailAttachment() = default;
    MailAttachment(QString fileName, QString contentType, QByteArray data);

    // The name as the message carries it; may hold folders or be empty.
    const QString &FileName() const { return m_fileName; }
    const QString &ContentType() const { return m_contentType; }
    const QByteArray &Data() const { return m_data; }

    // The name reduced to a plain file name that stays inside whatever folder it is
    // written to (see SafeBaseName).
    QString SafeFileName() const { return SafeBaseName(m_fileName); }

    // A sender chooses attachment names, so before a name becomes part of a path it loses
    // every folder part and control character; "", "." and ".." become "attachment", and
    // overlong names are cut keeping their extension.
    static QString SafeBaseName(const QString &name);

private:
    QString m_fileName;
    QString m_contentType;
    QByteArray m_data;
};
