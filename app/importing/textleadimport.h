#pragma once
// The text import's work below the wizard: a file's headings and first lines, the
// matching of file columns to lead and custom fields, writing one lead per line of the
// file with its custom values, and the text map that remembers the matching.

#include "leadcommands.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class TextLeadImport
{
public:
    // The file column of a field that takes no value from the file.
    static QString NoColumn();

    // One row of the matching table.
    struct FieldRow
    {
        QString fileColumn;     // a trimmed heading of the file, or NoColumn()
        QString caption;
        QString destination;    // the Lead column, or the custom field's name
        bool custom = false;
        qint64 customId = 0;    // the custom field's number

        bool operator==(const FieldRow &) const = default;
    };

    // The sixteen lead fields in their fixed order, then the custom fields of lead type 1
    // in order of name; none with a file column.
    static QList<FieldRow> MatchingRows();

    struct FilePreview
    {
        QStringList headings;          // trimmed, in file order
        QList<QStringList> rows;       // the first data lines
    };

    // The delimiter the file's heading line uses (comma when it cannot be read).
    static QChar FileDelimiter(const QString &path);

    // The file's headings and up to maxRows data lines. Raises a TwError when the file
    // cannot be opened ("The file was not found"), repeats a heading (case ignored) or is
    // refused by the reader (numbered MalformedFile, naming the line).
    static FilePreview ReadPreview(const QString &path, QChar delimiter, int maxRows);

    // Gives each field named by a stored pair (source heading, destination) its file
    // column: the file's heading that matches the stored name, ":" and case aside, or the
    // stored name itself when the file has none (so a map whose file is gone still shows
    // its pairs). Fields the map does not name keep theirs.
    static void ApplyMapColumns(QList<FieldRow> &rows,
                                const QList<std::pair<QString, QString>> &pairs,
                                const QStringList &headings);

    // What the text map remembers besides its pairs.
    struct MapSettings
    {
        qint64 mapId = 0;       // 0 for a new map
        QString description;
        QString path;           // the file's full path
        QString folder;         // the path up to and including its last separator
        bool tab = false;       // else comma
        QString campaign;
        bool autoScan = false;
        bool inactive = false;
        // False when the wizard read no file (a stored map whose file is gone): the map's
        // stored pairs are then kept exactly as they are, whatever the table shows.
        bool fileRead = true;
    };

    struct Outcome
    {
        qint64 imported = 0;    // leads written
        qint64 skipped = 0;     // lines the database refused
        qint64 mapId = 0;
        bool stopped = false;   // stop asked for: nothing was stored
        bool send = false;      // the assigned leads were to be sent to their reps
        LeadCommands::ForwardResult sending;  // what their assignment placed into the Outbox
    };

    // Told at most ten times a second: a label for the user, bytes read and file size.
    using Progress = std::function<void(const QString &label, qint64 done, qint64 total)>;
    // How the caller stops or holds the import; each is asked between lines, never while a
    // line is half written.
    struct Control
    {
        // True stops the import, and nothing of it (the map included) is stored.
        std::function<bool()> stop;
        // True while the caller holds the import (it asks the user whether to stop it).
        // What the transaction wrote so far is rolled back first, so no write lock waits on
        // the user's answer, and `held` is called outside any transaction.
        std::function<bool()> holdAsked;
        // Waits while the hold lasts; true stops the import. On false the import runs its
        // transaction again from the file's first line.
        std::function<bool()> held;
    };

    // Finish: unless justMap, one lead per data line of the file (lines the database
    // refuses are skipped and counted) with its custom values and, when assign, its
    // assignment (with send, a lead a rule gives to a rep is also queued for him); then the text map with one pair per matched heading (unchanged pairs keep
    // their stored rows, and pairs for fields the table does not list stay). All of it is one
    // transaction: a failure raises a TwError and nothing is stored. The whole file is read
    // once before the transaction, so a file the reader refuses stores nothing at all.
    // Values of lead and custom fields are one line each: a line break becomes a blank.
    // Runs on any thread, through that thread's connection.
    static Outcome Finish(const QList<FieldRow> &rows, QChar delimiter, const MapSettings &map,
                          bool justMap, bool assign, const Progress &progress = {}, const Control &control = {},
                          bool send = false);

    // The end message's text for an import; with sending, what was placed into the Outbox.
    static QString ResultText(const Outcome &outcome);
    // The answer to a cancel asked for when the import had already finished: what it stored.
    static QString TooLateText(const Outcome &outcome, bool justMap);
};
