#pragma once
// Gives every incoming message its kind before anything is done with it: a web lead of one
// of the e-mail import maps (the map's lead format), one of the four installation messages,
// or nothing to do with leads. Reads the maps afresh each time and writes nothing.

#include <QList>
#include <QString>
#include <QStringList>

namespace Engine {

enum MessageKind : long {
    NotALead = 0,
    WebLeadInBody = 1,
    WebLeadInTextAttachment = 2,
    WebLeadInNonBlankBody = 3,
    WebLeadInHtmlAttachment = 4,
    NewLead = 5,
    LeadUpdate = 6,
    LeadNote = 7,
    RepUpdate = 8,
};

// The kind of a message. folderName is the mail folder that holds it, or empty when the
// mailbox has no folders. mapId and leadCode are written only when an import map matches.
long ClassifyMessage(const QString &senderAddress, const QString &subject, const QString &senderName,
                     const QString &folderName, long &mapId, QString &leadCode);

// Whether a message may be one of the engine's, by the same rules as ClassifyMessage but
// from the maps as read once at construction: so a download thread, which has no database,
// can tell from a message's header whether to download it whole.
class MessageSieve
{
public:
    // Reads the active maps of the folder (empty: every e-mail map) on the caller's thread.
    explicit MessageSieve(const QString &folderName);
    bool MayBeLead(const QString &senderAddress, const QString &subject, const QString &senderName) const;

private:
    struct Map
    {
        QString searchOn;
        QStringList items;
    };
    QList<Map> m_maps;
    bool m_everything = false; // a map the classification would fail on: let it say so
};

// The id of the first active e-mail map that matches (maps in ascending id order), 0 when
// none does; leadCode gets the matching map's campaign code.
long IsValidWeblead(const QString &subject, const QString &senderAddress, const QString &senderName,
                    QString &leadCode, const QString &folderName);

// The map's lead format; 0 when there is no such map.
long GetLeadFormat(long mapId);

} // namespace Engine
