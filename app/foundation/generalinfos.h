#pragma once
// The rows of the settings table as records; in practice the one settings row.

#include "generalinfo.h"
#include "recordcollection.h"

#include <QVariantList>
#include <memory>

class Generalinfos : public RecordCollection<Generalinfo>
{
public:
    enum LoadKind { All = 1 };

    // All: every row. Any other kind fails.
    void Load(LoadKind kind, const QVariantList &values = {});

    // Adds without a key, after saving when asked.
    std::shared_ptr<Generalinfo> Create(const QString &usercompany, const QString &userfname,
                                        const QString &userfromaddress, const QString &userlname,
                                        const QString &usersmtpserver, int autoAssign, bool useMapi,
                                        const QString &userPOPServer, const QString &username,
                                        const QString &password, const QString &accessCode,
                                        int mailSet, int autoLimit, const QString &defMapiFolder,
                                        const QString &phoneFormatWork,
                                        const QString &phoneFormatOther, bool smtpAuth,
                                        const QString &smtpUserName, const QString &smtpPwd,
                                        bool save);
};
