// Times the HTML-to-text conversion on large hostile shapes of about the given size each
// (default 1 MB): one element with tens of thousands of attributes, deep nesting, stray
// end tags under deep nesting, misplaced <body> tags, and an ordinary web-form table.
// Usage: bench_htmltotext [bytes]

#include "htmltotext.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {
QByteArray Repeat(const QByteArray &head, const QByteArray &unit, const QByteArray &tail, qsizetype bytes)
{
    QByteArray out = head;
    while (out.size() + unit.size() + tail.size() <= bytes)
        out += unit;
    return out + tail;
}

QByteArray Attributes(qsizetype bytes)
{
    QByteArray out = "<table><tr><td";
    for (int i = 0; out.size() < bytes - 40; ++i)
        out += " a" + QByteArray::number(i) + "=\"x\"";
    return out + ">Name:</td><td>Ann</td></tr></table>";
}

QByteArray Stray(qsizetype bytes)
{
    const qsizetype half = bytes / 2;
    return Repeat("<p>Name: Ann</p>", "<span>", "", half) + Repeat("", "</i>", "", bytes - half);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qsizetype bytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024 * 1024;
    const struct
    {
        const char *name;
        QByteArray html;
    } shapes[] = {
        {"attributes on one element", Attributes(bytes)},
        {"deep nesting", Repeat("", "<div>", "Name: Ann", bytes)},
        {"stray end tags", Stray(bytes)},
        {"misplaced body tags", Repeat("<body>" + QByteArray(20000, 'x').replace('x', "<span>"), "<body>", "", bytes)},
        {"web-form table", Repeat("<table>", "<tr><td>Field:</td><td>value</td></tr>", "</table>", bytes)},
    };
    for (const auto &shape : shapes) {
        const QString html = QString::fromUtf8(shape.html);
        QElapsedTimer timer;
        timer.start();
        const QString text = HtmlToText::HtmlStringToText(html);
        std::printf("%-28s %8lld bytes  %8.3f s  %lld characters of text\n", shape.name,
                    static_cast<long long>(shape.html.size()), double(timer.nsecsElapsed()) / 1e9,
                    static_cast<long long>(text.size()));
    }
    return 0;
}
