#pragma once
// How much of a mail server's replies the program reads, and how long it waits for them:
// the same bounds for POP3, IMAP and SMTP, whether the program reads a reply itself or
// libcurl reads it. What comes from a server is bounded before it is held in memory, and a
// server that stops making progress does not hold a receive or a send for longer than the
// stall limit (the per-user setting "TW"/"Mail"/"StallSeconds").

#include <QtGlobal>

namespace MailLimits {

// A status or reply line (POP3 and SMTP allow 512 octets with the line end; IMAP servers
// write longer ones, their capability lines first). Also each line of a listing.
constexpr qsizetype StatusLineBytes = 8 * 1024;

// One line of a message's content. RFC 5322 allows 998 octets, but mail written by
// programs (HTML or a form's text without line breaks) runs far longer, a megabyte and
// more; this is only a bound for a server that sends no line end at all.
constexpr qsizetype MessageLineBytes = 4 * 1024 * 1024;

// The largest message a receive reads; a larger one stays in the mailbox unread.
constexpr qint64 MessageBytes = 10 * 1024 * 1024;

// A whole reply, message or listing: never more than a receive reads.
constexpr qint64 ReplyBytes = MessageBytes;

// A message's header asked for alone: a session asks for several ahead, and a header is
// rarely more than a few kilobytes.
constexpr qint64 HeaderBytes = 1024 * 1024;

// What a message's reply (its whole content, or its header alone) may hold beyond the size
// the server listed for it: servers that count line ends as one byte send up to a byte a
// line more, and dot-stuffing adds one to a line that starts with a dot. Never more than
// ReplyBytes.
constexpr qint64 ListedReplyBytes(qint64 listedSize)
{
    const qint64 margin = listedSize / 2 + 64 * 1024;
    return listedSize < 0 || listedSize > ReplyBytes - margin ? ReplyBytes : listedSize + margin;
}

// The progress rule: while the program waits for a reply, the server has to finish it or
// send at least this many bytes within every stall limit (libcurl's low-speed limit of
// ProgressBytes / StallSeconds bytes a second over StallSeconds). A server that does
// neither is stalled: the session ends and the user is told the server was reached but did
// not answer. One byte every few seconds is no progress.
constexpr qint64 ProgressBytes = 16 * 1024;

// The low-speed limit for libcurl (CURLOPT_LOW_SPEED_LIMIT, bytes a second) that states the
// progress rule for a request of its own, with CURLOPT_LOW_SPEED_TIME = stallSeconds.
constexpr long LowSpeedLimit(long stallSeconds)
{
    return stallSeconds > 0 && ProgressBytes / stallSeconds > 0 ? long(ProgressBytes / stallSeconds) : 1L;
}

} // namespace MailLimits
