/*
 * Decodes mail bytes by choosing between three readers: UTF-8, windows-1252 through a table of 32
 * entries, and GLib's converter for other charset names. Decode makes the choice, and
 * WithoutCharset is its fallback whenever the label is empty, ASCII, UTF-8 or of no use to the
 * converter. RepairC1 applies the same table to text that is already decoded.
 */
#include "mailcharset.h"

#include <glib.h>

namespace {
// 0x80..0x9F of windows-1252; 0 marks the five undefined bytes.
constexpr char16_t kC1[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

bool ReadAsWindows1252(const QByteArray &name)
{
    static const char *const names[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
                                        "latin-1", "l1", "cp819", "ibm819", "windows-1252",
                                        "cp1252", "x-cp1252"};
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

bool IsAscii(const QByteArray &name)
{
    return name == "us-ascii" || name == "ascii" || name == "ansi_x3.4-1968";
}

bool IsUtf8(const QByteArray &name)
{
    return name == "utf-8" || name == "utf8";
}

QString WithoutCharset(const QByteArray &bytes)
{
    return MailCharset::IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : MailCharset::FromWindows1252(bytes);
}
} // namespace

QString MailCharset::FromWindows1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        // Outside the table a byte equals its code point, so 0xE9 gives U+00E9. Byte 0x80 takes
        // entry 0, U+20AC; 0x81 finds 0 there and stays U+0081.
        if (b >= 0x80 && b <= 0x9F && kC1[b - 0x80] != 0)
            out.append(QChar(kC1[b - 0x80]));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

bool MailCharset::IsValidUtf8(const QByteArray &bytes)
{
    // With a length given, GLib also refuses a zero byte inside the text, so such bytes are read
    // as windows-1252.
    return g_utf8_validate(bytes.constData(), bytes.size(), nullptr);
}

QString MailCharset::Decode(const QByteArray &bytes, const QByteArray &charset)
{
    // The helpers compare names byte for byte with lower-case literals, so the label is normalised
    // first.
    const QByteArray name = charset.trimmed().toLower();
    if (name.isEmpty() || IsAscii(name))
        return WithoutCharset(bytes);
    if (ReadAsWindows1252(name))
        return FromWindows1252(bytes);
    // A part labelled UTF-8 that is not keeps its bytes rather than turning them into
    // replacement characters.
    if (IsUtf8(name))
        return WithoutCharset(bytes);
    gsize written = 0;
    GError *error = nullptr;
    gchar *converted = g_convert(bytes.constData(), bytes.size(), "UTF-8", name.constData(),
                                 nullptr, &written, &error);
    // GLib gives null for a charset it does not know and for bytes invalid in the one named; both
    // fall back to guessing.
    if (!converted) {
        g_clear_error(&error);
        return WithoutCharset(bytes);
    }
    const QString text = QString::fromUtf8(converted, qsizetype(written));
    g_free(converted);
    return text;
}

QString MailCharset::RepairC1(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // One code unit replaces one, so the length stays: U+0093 takes entry 19, U+201C.
        if (u >= 0x80 && u <= 0x9F && kC1[u - 0x80] != 0)
            c = QChar(kC1[u - 0x80]);
    }
    return out;
}
