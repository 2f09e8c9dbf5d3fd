#pragma once
// Reads delimited lead files (comma or tab) record by record without holding the file:
// RFC 4180 quoting with the chosen delimiter only, CR LF, LF or CR ending a record, and
// the text decoded by its byte-order mark, else as UTF-8 when valid, else windows-1252.
// A file that is no such file (a quote never closed, a value or line past the limits below)
// raises a TwError numbered MalformedFile that names the line, so a damaged or hostile file
// is refused instead of half-read, and memory stays bounded whatever the file holds.

#include <cstdint>

#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

class DelimitedReader
{
public:
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

    // The number of the TwError raised for a file that does not hold what its format says.
    static constexpr int32_t MalformedFile = 1002;

    // Far beyond any lead value or line a person or program writes, small enough that a
    // file of one endless line cannot take the machine's memory.
    static constexpr qsizetype MaxFieldLength = 64 * 1024;
    static constexpr qsizetype MaxRecordLength = 1024 * 1024;

    // Decides the file's encoding from its first bytes and, without a byte-order mark, by
    // checking the whole stream for UTF-8; leaves the device where it found it.
    static Encoding DetectEncoding(QIODevice &device);

    // The delimiter of the file's heading line: a tab when it splits the line into more
    // fields than a comma does, otherwise a comma (also when the heading cannot be read:
    // reading the file then says why). Leaves the device where it found it.
    static QChar DetectDelimiter(QIODevice &device);

    // Reads from the device's current position, which must be the file's start (a
    // byte-order mark there is skipped). The device must stay open while reading.
    DelimitedReader(QIODevice &device, QChar delimiter, Encoding encoding);
    DelimitedReader(QIODevice &device, QChar delimiter);   // encoding detected

    // The next record's fields; false at the end of the file. Lines holding nothing at all
    // are skipped and counted. Raises the MalformedFile error described above.
    bool ReadRecord(QStringList &fields);

    // The line of the file (from 1) where the last record read began, or where the fault
    // was that made ReadRecord raise its error.
    qint64 line() const { return m_recordLine; }

    Encoding encoding() const { return m_encoding; }
    qint64 blankLinesSkipped() const { return m_blankLines; }
    qint64 bytesRead() const { return m_bytesRead; }

private:
    bool Fill();
    bool AtEnd();
    [[noreturn]] void Refuse(qint64 line, const QString &text);

    QIODevice &m_device;
    QChar m_delimiter;
    Encoding m_encoding;
    QStringDecoder m_decoder;
    QString m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_started = false;
    qint64 m_blankLines = 0;
    qint64 m_bytesRead = 0;
    qint64 m_line = 1;          // of the next character
    qint64 m_recordLine = 0;
};
