#pragma once
// Turns the bytes of a mail text into Unicode by the house rules: the declared charset,
// ISO-8859-1 read as windows-1252, and without a charset UTF-8 when valid, else windows-1252.

#include <QByteArray>
#include <QString>

class MailCharset
{
public:
    // Decodes text whose part declares `charset` (empty when it declares none).
    static QString Decode(const QByteArray &bytes, const QByteArray &charset);

    // windows-1252; the five bytes it leaves undefined map to the C1 code points.
    static QString FromWindows1252(const QByteArray &bytes);

    // True when the bytes are well-formed UTF-8.
    static bool IsValidUtf8(const QByteArray &bytes);

    // Header decoders read ISO-8859-1 words as Latin-1, which puts windows-1252
    // punctuation (quotes, dashes, euro) on C1 control points; no mail text means those
    // controls, so they are read back as windows-1252.
    static QString RepairC1(const QString &text);
};
