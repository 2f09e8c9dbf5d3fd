#include "imapsession.h"

#include "mailconnection.h"
#include "maillimits.h"

#include <QMap>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace {
// Folder names travel in IMAP's modified UTF-7: "&" opens base64 of UTF-16 (with "," for
// "/"), "-" closes it, "&-" is a plain "&".
QString DecodeModifiedUtf7(const QByteArray &name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name.at(i);
        if (c != '&') {
            out.append(QLatin1Char(c));
            continue;
        }
        const qsizetype end = name.indexOf('-', i + 1);
        if (end < 0) {
            out.append(QString::fromLatin1(name.mid(i)));
            break;
        }
        if (end == i + 1) {
            out.append(QLatin1Char('&'));
        } else {
            QByteArray b64 = name.mid(i + 1, end - i - 1);
            b64.replace(',', '/');
            const QByteArray utf16 = QByteArray::fromBase64(b64);
            for (qsizetype k = 0; k + 1 < utf16.size(); k += 2)
                out.append(QChar(char16_t((uchar(utf16.at(k)) << 8) | uchar(utf16.at(k + 1)))));
        }
        i = end;
    }
    return out;
}

// Reads one IMAP string (atom, quoted string or NIL) at `pos`; false when there is none.
bool ReadString(const QByteArray &line, qsizetype &pos, QByteArray *out, bool *isNil)
{
    while (pos < line.size() && line.at(pos) == ' ')
        ++pos;
    if (pos >= line.size())
        return false;
    out->clear();
    *isNil = false;
    if (line.at(pos) == '"') {
        for (++pos; pos < line.size(); ++pos) {
            const char c = line.at(pos);
            if (c == '\\' && pos + 1 < line.size()) {
                out->append(line.at(++pos));
            } else if (c == '"') {
                ++pos;
                return true;
            } else {
                out->append(c);
            }
        }
        return false;
    }
    if (line.at(pos) == '{')
        return false; // a literal; such names are left out
    const qsizetype start = pos;
    while (pos < line.size() && line.at(pos) != ' ')
        ++pos;
    *out = line.mid(start, pos - start);
    *isNil = out->toUpper() == "NIL";
    return true;
}

bool ParseListLine(const QByteArray &line, ImapFolder *folder, QByteArray *rawPath)
{
    if (!line.startsWith("* LIST "))
        return false;
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.indexOf(')', open);
    if (open < 0 || close < 0)
        return false;
    const QByteArray flags = line.mid(open + 1, close - open - 1).toLower();
    qsizetype pos = close + 1;
    QByteArray separator, path;
    bool nil = false, pathNil = false;
    if (!ReadString(line, pos, &separator, &nil) || !ReadString(line, pos, &path, &pathNil) || pathNil)
        return false;
    *rawPath = path;
    folder->path = QString::fromUtf8(path);
    folder->selectable = !flags.contains("\\noselect") && !flags.contains("\\nonexistent");
    QByteArray leaf = path;
    if (!nil && separator.size() == 1) {
        const char sep = separator.at(0);
        folder->depth = int(path.count(sep)) + 1;
        const qsizetype cut = path.lastIndexOf(sep);
        if (cut >= 0) {
            folder->parentPath = QString::fromUtf8(path.left(cut));
            leaf = path.mid(cut + 1);
        }
    }
    folder->name = DecodeModifiedUtf7(leaf);
    return true;
}

QByteArray Encoded(const QString &folderPath)
{
    return QUrl::toPercentEncoding(folderPath);
}

// A folder's server name as an IMAP quoted string.
QByteArray Quoted(const QString &folderPath)
{
    QByteArray name = folderPath.toUtf8();
    name.replace('\\', "\\\\");
    name.replace('"', "\\\"");
    return '"' + name + '"';
}

struct ParsedId
{
    QByteArray validity;
    QByteArray uid;
    QString folder;
};

bool ParseId(const QString &id, ParsedId *out)
{
    const qsizetype a = id.indexOf(QLatin1Char(':'));
    const qsizetype b = a < 0 ? -1 : id.indexOf(QLatin1Char(':'), a + 1);
    if (b < 0)
        return false;
    out->validity = id.left(a).toLatin1();
    out->uid = id.mid(a + 1, b - a - 1).toLatin1();
    out->folder = id.mid(b + 1);
    bool okV = false, okU = false;
    out->validity.toULongLong(&okV);
    out->uid.toULongLong(&okU);
    return okV && okU;
}

MailResult BadId(const QString &id)
{
    return MailResult(MailResult::InUnspecified, QStringLiteral("not a message id: ") + id);
}
} // namespace

ImapSession::ImapSession(const QString &server, const QString &user, const QString &password)
    : m_connection(std::make_unique<MailConnection>(MailConnection::Protocol::Imap, server, user, password))
{
}

ImapSession::~ImapSession() = default;

void ImapSession::SetLogFile(const QString &path)
{
    m_connection->SetLogFile(path);
}

void ImapSession::SetCancelCheck(std::function<bool()> cancelled)
{
    m_connection->SetCancelCheck(std::move(cancelled));
}

void ImapSession::SetStopCheck(std::function<bool()> stopped)
{
    m_connection->SetStopCheck(std::move(stopped));
}

void ImapSession::WhenSent(std::function<void()> job)
{
    m_connection->WhenSent(std::move(job));
}

MailResult ImapSession::LogOn()
{
    return m_connection->Perform(QByteArray(), "NOOP", true, nullptr);
}

MailResult ImapSession::Folders(QList<ImapFolder> *folders)
{
    folders->clear();
    QByteArray body;
    const MailResult result = m_connection->Perform(QByteArray(), "LIST \"\" \"*\"", true, &body);
    if (!result.Ok())
        return result;
    QList<ImapFolder> listed;
    QHash<QString, qsizetype> index;
    for (const QByteArray &raw : body.split('\n')) {
        ImapFolder folder;
        QByteArray path;
        if (!ParseListLine(raw.trimmed(), &folder, &path))
            continue;
        // Some servers list a folder twice (once per flag set); the first place counts.
        if (index.contains(folder.path)) {
            listed[index.value(folder.path)].selectable |= folder.selectable;
            continue;
        }
        index.insert(folder.path, listed.size());
        listed.append(folder);
    }
    QMultiMap<QString, qsizetype> children; // parent path -> positions, in server order
    QList<qsizetype> roots;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        if (listed.at(i).parentPath.isEmpty() || !index.contains(listed.at(i).parentPath))
            roots.append(i);
        else
            children.insert(listed.at(i).parentPath, i);
    }
    // Parents before their subfolders; an explicit stack keeps deep trees off the call stack.
    QList<qsizetype> stack(roots.rbegin(), roots.rend());
    while (!stack.isEmpty()) {
        const qsizetype i = stack.takeLast();
        folders->append(listed.at(i));
        QList<qsizetype> below = children.values(listed.at(i).path);
        std::sort(below.begin(), below.end(), std::greater<qsizetype>());
        stack.append(below);
    }
    return result;
}

namespace {
// Messages listed per request. The transport counts every server line of a request against
// a limit and cuts lines longer than its buffer, so a folder listed in one search, or with
// a line per message, loses ids or fails once it is big. A search over a range of sequence
// numbers answers in one line of bounded length.
constexpr qulonglong kListChunk = 500;
// A listing that meets messages expunged by another client starts again, this often.
constexpr int kListAttempts = 3;

// The number after "* " of an untagged reply line ending in `word` ("EXISTS").
bool UntaggedCount(const QByteArray &line, const QByteArray &word, qulonglong *count)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() != 3 || words.at(0) != "*" || words.at(2).toUpper() != word)
        return false;
    bool ok = false;
    const qulonglong n = words.at(1).toULongLong(&ok);
    if (ok)
        *count = n;
    return ok;
}

// The UIDs of the "* SEARCH" lines of a reply.
QList<qulonglong> SearchedUids(const QByteArray &body)
{
    QList<qulonglong> uids;
    for (const QByteArray &line : body.split('\n')) {
        const QByteArray t = line.trimmed();
        if (!t.startsWith("* SEARCH"))
            continue;
        for (const QByteArray &w : t.mid(8).split(' ')) {
            bool ok = false;
            const qulonglong uid = w.toULongLong(&ok);
            if (ok)
                uids.append(uid);
        }
    }
    return uids;
}
} // namespace

MailResult ImapSession::MessageIds(const QString &folderPath, QStringList *ids)
{
    ids->clear();
    MailResult result;
    for (int attempt = 1; attempt <= kListAttempts; ++attempt) {
        bool expunged = false;
        result = ListOnce(folderPath, ids, &expunged);
        if (!expunged)
            return result;
        ids->clear();
    }
    return MailResult(MailResult::InUnspecified,
                      QStringLiteral("the message list of %1 could not be read whole: messages were expunged while it "
                                     "was read")
                          .arg(folderPath));
}

MailResult ImapSession::ListOnce(const QString &folderPath, QStringList *ids, bool *expunged)
{
    // The folder is opened read-only (libcurl selects it first where it has not): its reply
    // gives the number of messages and the UIDVALIDITY, and neither the listing nor the
    // reading that follows changes a flag.
    m_readOnly.clear();
    MailResult result = m_connection->Perform(Encoded(folderPath), "EXAMINE " + Quoted(folderPath), true, nullptr);
    if (!result.Ok())
        return result;
    m_readOnly = folderPath;
    static const QRegularExpression validity(QStringLiteral("\\[UIDVALIDITY (\\d+)\\]"));
    qulonglong exists = 0;
    bool counted = false;
    // The EXAMINE answers last, so its values win over those of libcurl's own SELECT.
    for (const QByteArray &line : m_connection->ReplyLines()) {
        const QRegularExpressionMatch m = validity.match(QString::fromLatin1(line));
        if (m.hasMatch())
            m_uidValidity.insert(folderPath, m.captured(1).toLatin1());
        counted |= UntaggedCount(line, "EXISTS", &exists);
    }
    const QByteArray v = m_uidValidity.value(folderPath);
    if (v.isEmpty())
        return MailResult(MailResult::InUnspecified, QStringLiteral("no UIDVALIDITY for ") + folderPath);
    if (!counted)
        return MailResult(MailResult::InUnspecified, QStringLiteral("no message count for ") + folderPath);

    // By ranges of sequence numbers: every message of a range must answer the first search,
    // or the list is not whole; the second names those flagged deleted, which are left out
    // (the user's own, and ours that could not be expunged without also expunging the
    // user's). Mail arriving meanwhile raises the count and is listed too; an expunge shifts
    // the numbers, and the listing starts again.
    QList<qulonglong> uids;
    for (qulonglong first = 1; first <= exists; first += kListChunk) {
        const qulonglong last = std::min(exists, first + kListChunk - 1);
        const QByteArray range = QByteArray::number(first) + ':' + QByteArray::number(last);
        QList<qulonglong> found[2];
        for (int pass = 0; pass < 2; ++pass) {
            QByteArray body;
            result = m_connection->Perform(Encoded(folderPath), "UID SEARCH " + range + (pass ? " DELETED" : ""), true,
                                           &body);
            if (!result.Ok())
                return result;
            for (const QByteArray &line : m_connection->ReplyLines()) {
                qulonglong n = 0;
                if (UntaggedCount(line, "EXPUNGE", &n))
                    *expunged = true;
                else if (UntaggedCount(line, "EXISTS", &n))
                    exists = std::max(exists, n);
            }
            found[pass] = SearchedUids(body);
        }
        if (*expunged)
            return result;
        std::sort(found[0].begin(), found[0].end());
        found[0].erase(std::unique(found[0].begin(), found[0].end()), found[0].end());
        if (qulonglong(found[0].size()) != last - first + 1)
            return MailResult(MailResult::InUnspecified,
                              QStringLiteral("the message list of %1 could not be read whole: %2 of messages %3 to %4 answered")
                                  .arg(folderPath)
                                  .arg(found[0].size())
                                  .arg(first)
                                  .arg(last));
        for (const qulonglong uid : std::as_const(found[0]))
            if (!found[1].contains(uid))
                uids.append(uid);
    }
    std::sort(uids.begin(), uids.end());
    for (const qulonglong uid : std::as_const(uids))
        ids->append(QStringLiteral("%1:%2:%3").arg(QString::fromLatin1(v)).arg(uid).arg(folderPath));
    return result;
}

MailResult ImapSession::MessageSizes(const QStringList &ids, QHash<QString, qint64> *sizes)
{
    sizes->clear();
    if (ids.isEmpty())
        return {};
    ParsedId first;
    if (!ParseId(ids.first(), &first))
        return BadId(ids.first());
    if (m_readOnly != first.folder)
        m_readOnly.clear(); // libcurl selects this folder
    // libcurl counts every answer line of a request against a limit meant for headers, the
    // more the longer the answer: a few dozen messages per request stay well below it.
    constexpr qsizetype kPerRequest = 50;
    static const QRegularExpression uidItem(QStringLiteral("\\bUID (\\d+)"));
    static const QRegularExpression sizeItem(QStringLiteral("\\bRFC822\\.SIZE (\\d+)"));
    for (qsizetype start = 0; start < ids.size(); start += kPerRequest) {
        QList<QByteArray> uids;
        for (const QString &id : ids.mid(start, kPerRequest)) {
            ParsedId p;
            if (!ParseId(id, &p) || p.folder != first.folder)
                return BadId(id);
            uids << p.uid;
        }
        QByteArray body;
        const MailResult result = m_connection->Perform(Encoded(first.folder),
                                                        "UID FETCH " + uids.join(',') + " (RFC822.SIZE)", true, &body);
        if (!result.Ok())
            return result;
        // "* 12 FETCH (UID 40 RFC822.SIZE 2310)", the two items in either order.
        for (const QByteArray &raw : body.split('\n')) {
            const QString line = QString::fromLatin1(raw.trimmed());
            if (!line.startsWith(QLatin1String("* ")) || !line.contains(QLatin1String(" FETCH ")))
                continue;
            const QRegularExpressionMatch uid = uidItem.match(line);
            const QRegularExpressionMatch size = sizeItem.match(line);
            if (uid.hasMatch() && size.hasMatch())
                sizes->insert(QStringLiteral("%1:%2:%3").arg(QString::fromLatin1(first.validity), uid.captured(1),
                                                             first.folder),
                              size.captured(1).toLongLong());
        }
    }
    return {};
}

MailResult ImapSession::Retrieve(const QString &id, QByteArray *message, qint64 listedSize)
{
    message->clear();
    ParsedId p;
    if (!ParseId(id, &p))
        return BadId(id);
    const QByteArray mailbox = Encoded(p.folder) + ";UIDVALIDITY=" + p.validity;
    MailResult result = OpenReadOnly(p.folder, mailbox);
    if (!result.Ok())
        return result;
    // The message's contents come as one literal, which libcurl reads well only with its
    // standard buffer.
    m_connection->SetLongLines(false);
    m_connection->LimitNextReply(MailLimits::ListedReplyBytes(listedSize));
    result = m_connection->Perform(mailbox + "/;UID=" + p.uid, QByteArray(), true, message);
    m_connection->SetLongLines(true);
    if (result.Code() == MailResult::InOverLimit) {
        message->clear();
        return MailResult(MailResult::InOverLimit,
                          QStringLiteral("UID %1 sent more than %2 bytes though listed at %3 bytes")
                              .arg(QString::fromLatin1(p.uid))
                              .arg(MailLimits::ListedReplyBytes(listedSize))
                              .arg(listedSize),
                          result.Server());
    }
    // A message that another client expunged between the listing and the fetch is answered
    // without contents ("BODY[] NIL", or no FETCH at all). libcurl cannot read on after
    // such an answer and drops the connection, so the session ends here, told as what it
    // is: another receive works on the same mailbox.
    if (!m_connection->Lost() && (result.Ok() ? message->isEmpty() : result.Code() != MailResult::InCancelled)) {
        for (const QByteArray &line : m_connection->ReplyLines()) {
            const QByteArray upper = line.toUpper();
            if (upper.startsWith("* ") && upper.contains(" FETCH ") && upper.contains("BODY[] NIL"))
                return m_connection->Abandon(MailResult(
                    MailResult::InTaken, QStringLiteral("UID %1 answered BODY[] NIL").arg(QString::fromLatin1(p.uid)),
                    result.Server()));
        }
        if (result.Ok())
            return MailResult(MailResult::InTaken, QStringLiteral("no such message: ") + id, result.Server());
    }
    return result;
}

// libcurl fetches BODY[], which marks the message read, and a fetch of our own
// (BODY.PEEK[]) loses the message's literal. So messages are read with their folder
// opened read-only (EXAMINE), where the server changes no flag. libcurl is not told of
// the switch: it selected the folder itself first, so it fetches without selecting it
// again, and Remove opens the folder for writing before it changes flags.
MailResult ImapSession::OpenReadOnly(const QString &folder, const QByteArray &mailbox)
{
    if (m_readOnly == folder)
        return {};
    m_readOnly.clear();
    MailResult r = m_connection->Perform(mailbox, "NOOP", true, nullptr);
    if (r.Ok())
        r = m_connection->Perform(QByteArray(), "EXAMINE " + Quoted(folder), true, nullptr);
    if (r.Ok())
        m_readOnly = folder;
    return r;
}

MailResult ImapSession::Remove(const QStringList &ids)
{
    // STORE and, where the server can expunge single messages (UIDPLUS), UID EXPUNGE per
    // folder, folders in the order they first occur. Without UIDPLUS the
    // messages stay flagged deleted: a plain EXPUNGE would also remove the messages the
    // user flagged deleted elsewhere, and the next walk skips flagged messages.
    QList<QPair<QByteArray, QList<QByteArray>>> groups;
    QHash<QByteArray, qsizetype> groupOf;
    for (const QString &id : ids) {
        ParsedId p;
        if (!ParseId(id, &p))
            return BadId(id);
        const QByteArray mailbox = Encoded(p.folder) + ";UIDVALIDITY=" + p.validity;
        if (!groupOf.contains(mailbox)) {
            groupOf.insert(mailbox, groups.size());
            groups.append({mailbox, {}});
        }
        groups[groupOf.value(mailbox)].second.append(p.uid);
    }
    // The folder is opened for writing once for all of them. The server answers an expunge
    // with a line per message, and libcurl refuses a reply of very many lines, so the
    // expunges go in slices; flags change silently, in larger ones.
    constexpr qsizetype kExpungeSlice = 100;
    constexpr qsizetype kStoreSlice = 500;
    const bool expunge = m_connection->Capabilities().contains("UIDPLUS");
    MailResult outcome;
    for (const auto &[mailbox, uids] : std::as_const(groups)) {
        MailResult r;
        // The folder read-only is the one libcurl has selected: open it for writing again.
        // Another folder libcurl selects itself, which ends the read-only one.
        if (!m_readOnly.isEmpty() && Encoded(m_readOnly) == mailbox.left(mailbox.indexOf(';')))
            r = m_connection->Perform(QByteArray(), "SELECT " + Quoted(m_readOnly), true, nullptr);
        m_readOnly.clear();
        for (qsizetype stored = 0; r.Ok() && stored < uids.size(); stored += kStoreSlice) {
            const QList<QByteArray> flagged = uids.mid(stored, kStoreSlice);
            r = m_connection->Perform(mailbox, "UID STORE " + flagged.join(',') + " +FLAGS.SILENT (\\Deleted)", true,
                                      nullptr);
            for (qsizetype from = 0; expunge && r.Ok() && from < flagged.size(); from += kExpungeSlice)
                r = m_connection->Perform(mailbox, "UID EXPUNGE " + flagged.mid(from, kExpungeSlice).join(','), true,
                                          nullptr);
        }
        if (!r.Ok() && outcome.Ok())
            outcome = r;
    }
    return outcome;
}

void ImapSession::LogOff()
{
    m_connection->Close();
}

bool ImapSession::Lost() const
{
    return m_connection->Lost();
}

MailResult ImapSession::LostBecause() const
{
    return m_connection->LostBecause();
}

QString ImapSession::Protection() const
{
    return m_connection->Protection();
}

QString ImapSession::FolderOfId(const QString &id)
{
    ParsedId p;
    return ParseId(id, &p) ? p.folder : QString();
}

QString ImapSession::MessageOfId(const QString &id)
{
    ParsedId p;
    return ParseId(id, &p) ? QString::fromLatin1(p.validity + ':' + p.uid) : QString();
}

QString ImapSession::IdOf(const QString &folderPath, const QString &message)
{
    return message + QLatin1Char(':') + folderPath;
}

QString ImapSession::UidValidity(const QString &folderPath) const
{
    return QString::fromLatin1(m_uidValidity.value(folderPath));
}
