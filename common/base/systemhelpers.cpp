/*
 * Small helpers that share no state: the text ones return a new string, while the last two change
 * settings of the whole process.
 */
#include "systemhelpers.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QUuid>

#include <ctime>
#include <malloc.h>

QString NonEmpty(const QString &text)
{
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QString TrimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    // Stopping at b makes a text of blanks only come out empty, never with a negative length.
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

QString ProperCase(const QString &text)
{
    QString out = text;
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isSpace() || c.isNull()) {
            wordStart = true;
            continue;
        }
        // Any other character uses up the word's start, even a bracket: "(BOB" gives "(bob".
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

QString NewGuidString()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return {};
    return QString::fromLatin1(id.toByteArray(QUuid::Id128)).toUpper();
}

bool IsInternetConnected(long *flags, QString *connectionName)
{
    if (flags)
        *flags = 0;
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        auto *info = QNetworkInformation::instance();
        // A definite answer ends here with flags at 0 and connectionName untouched, even when
        // online; only the interface scan below fills them.
        if (info && info->reachability() != QNetworkInformation::Reachability::Unknown)
            return info->reachability() == QNetworkInformation::Reachability::Online;
    }
    // No reachability backend here: any running interface with an address outside the
    // loopback counts as connected.
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const auto f = nic.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning)
            || (f & QNetworkInterface::IsLoopBack))
            continue;
        if (!nic.addressEntries().isEmpty()) {
            if (connectionName)
                *connectionName = nic.humanReadableName();
            if (flags)
                *flags = 1;
            return true;
        }
    }
    return false;
}

void PinLocalTimeZone()
{
    // A TZ that is set and not empty is kept. The leading colon tells glibc that a zone file
    // follows.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    tzset();
}

void KeepFreedHeap()
{
#ifdef M_TOP_PAD
    // Setting this also stops glibc from raising its mmap threshold as large blocks are freed, so
    // the threshold stays where it is.
    mallopt(M_TOP_PAD, 32 * 1024 * 1024);
#endif
}
