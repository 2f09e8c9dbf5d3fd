#pragma once
// The messages installations send each other about the leads they share: the marker
// subjects the receiving side recognises, and the key-colon-value bodies it parses.

#include <QDateTime>
#include <QString>
#include <QVariant>

class InstallationMessages
{
public:
    // Compared exactly on receipt, so they go out exactly as written here.
    static const QString NewLeadSubject;
    static const QString LeadUpdateSubject;
    static const QString LeadNoteSubject;
    static const QString RepUpdateSubject;
    static const QString ReceiptSubjectPrefix;
    static const QString ReceiptBody;

    // The lead as text: the machine layout for an installation, the labelled layout for a
    // person, each followed by the lead's custom values. Empty when there is no such lead.
    // Database failures are raised.
    static QString LeadText(qint64 leadId, bool hasTW);

    // The note as text, carrying the given tracking id. Empty when there is no such note.
    static QString NoteText(qint64 noteId, const QString &leadTrackingId);
    // The same from the note's stored date, type and text.
    static QString NoteBody(const QString &leadTrackingId, const QVariant &noteDate, const QVariant &noteType,
                            const QVariant &notes);

    // The body telling the owner installation who the lead's rep is now.
    static QString RepText(const QString &trackingId, const QString &repEmail, const QString &repFirst,
                           const QString &repLast, const QString &repMiddle, const QString &ownerName);

    // How a note date travels: the date alone at midnight, else date and time.
    static QString NoteDateText(const QDateTime &date);
    static QDateTime NoteDateFromText(const QString &text);
};
