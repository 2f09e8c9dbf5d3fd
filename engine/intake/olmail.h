#pragma once
// The mail client of the account's IMAP mailbox, walked as a desktop mail client's folder
// tree: the folders named like an active map's folder, at the account's first and second
// level, are read; handled messages are removed; mail goes out through the SMTP server.

#include "imail.h"

#include <QStringList>

class OLMail : public IMail
{
public:
    long GetMapCount() override;
    bool SendMail(const QString &subject, const QString &body, const QString &sendTo, QString &err) override;
    bool SendStalled() const override { return m_sendStalled; }
    bool GetLeads() override;

    // "--~" followed by the names of the folders a receive can walk, each followed by "~".
    QString ListFolders();

private:
    // The folders of the active maps; empty (with a mail-log row) when they cannot be read.
    QStringList GetMapFolders();
    static bool IsMapFolder(const QStringList &mapFolders, const QString &name);

    bool m_sendStalled = false;
};
