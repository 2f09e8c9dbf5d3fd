#pragma once
// Turns HTML mail bodies and HTML attachments into plain text lines, so that a web form's
// "Label: value" rows come out as such lines: block elements and <br> end a line, a table
// row is one line with its cells joined by a blank, scripts and styles are dropped.

#include <QString>

class HtmlToText
{
public:
    // The plain text of an HTML text, lines ended by "\n". Inputs larger than MaxInputBytes
    // are refused with a TwError rather than converted in part.
    static QString HtmlStringToText(const QString &html);

    // Converts an HTML file into a text file (UTF-8) beside it: the path without its last
    // four characters followed by ".txt" (form.htm gives form.txt). Returns that path.
    // The file's charset is the one its <meta> declares, else UTF-8 when valid, else
    // windows-1252. Raises a TwError when the path is too short, the file cannot be read
    // or written, or it is larger than MaxInputBytes.
    static QString HtmlFileToText(const QString &htmlPath);

    static constexpr qsizetype MaxInputBytes = 32 * 1024 * 1024;
};
