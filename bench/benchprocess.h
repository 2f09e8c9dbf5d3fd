#pragma once
// A benchmark takes each figure in a process of its own, started from the same program, so
// that one figure's caches and heap do not flatter the next: how both sides start, how the
// parent runs a child and reads the figures it prints, and the heap a child measures.

#include "systemhelpers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <malloc.h>

// What the parent and each child do first: what the program's main does first (the local
// time zone pinned, so that the stored dates read the same on every machine, and the heap
// set to keep what is freed), and the offscreen platform unless one was asked for.
inline void PrepareBenchProcess()
{
    PinLocalTimeZone();
    KeepFreedHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs this program again with `arguments` and returns what it printed, split at the blanks
// (empty when it printed nothing); what it writes to stderr passes through.
inline QStringList RunBenchChild(const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), arguments);
    p.waitForFinished(-1);
    return QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Heap blocks in use, those the allocator maps on their own (large arrays) included.
inline size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
