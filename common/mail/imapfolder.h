#pragma once
// One folder of an IMAP account as its folder list gives it: the server's name for it
// (used to open it), the name users see (the last level, decoded), and its place in the tree.

#include <QString>

class ImapFolder
{
public:
    QString path;        // full name on the server, e.g. "INBOX/Leads"
    QString name;        // last level of the path, decoded, e.g. "Leads"
    QString parentPath;  // path of the folder above; empty at the top
    int depth = 1;       // 1 for a folder at the top of the account
    bool selectable = true;
};
