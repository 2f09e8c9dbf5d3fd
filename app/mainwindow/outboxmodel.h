#pragma once
// The rows of the Outbox pane: the leads waiting in the outbound lead queue, with the
// attempts, last attempt and reason of each, read-only. Runs without a display.


#include <QAbstractTableModel>
#include <QByteArray>
#include <QIcon>
#include <vector>

class OutboxModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Model columns, in the pane's order.
    enum Column {
        ColSubmitted = 0,  // "attempcnt": 1 when a submission time is set, shown as a picture
        ColName,           // "Name": last name, blank, first name
        ColSent,           // "Sent": when the row was queued
        ColLastAttempt,    // "Last Attempt"
        ColAttempts,       // "Attempts"
        ColSentTo,         // "Sent To"
        ColStatus,         // "Status"
        ColumnCount
    };

    explicit OutboxModel(QObject *parent = nullptr);

    // Reads the queue's rows (Leads::ReadOutBox) straight into the list, the pane's fill:
    // nothing is held twice. Raises what the read meets; the rows read before it stay.
    void Load();
    // The pictures for the icon column's heading and its values 0 and 1.
    void SetImages(const QIcon &heading, const QIcon &notSubmitted, const QIcon &submitted);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A row holds its own texts as the UTF-8 bytes they are stored in, one after the other
    // in m_text, and becomes text only when the view shows it: a queue of thousands of rows
    // is then held in a few blocks instead of three strings a row.
    struct Row
    {
        quint32 text = 0;   // where its name, then its queued and last attempt dates, start
        quint32 nameSize = 0;
        quint32 sentSize = 0;
        quint32 lastAttemptSize = 0;
        qint64 attempts = 0;
        bool submitted = false;
        QString sentTo, status;   // shared by the rows that hold the same
    };
    // Adds a row with its name and dates.
    void add(Row row, QByteArrayView name, QByteArrayView sent, QByteArrayView lastAttempt);
    QString text(const Row &row, int column) const;

    std::vector<Row> m_rows;
    QByteArray m_text;
    QIcon m_heading, m_images[2];
};
