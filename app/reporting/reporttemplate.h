#pragma once
// A report layout of the reports/ folder: HTML holding {{name}} fields and repeated
// sections <!--begin name--> ... <!--end name-->, filled from nested records. Values are
// escaped, so a lead's data never changes the layout.

#include <QHash>
#include <QList>
#include <QString>

class ReportTemplate
{
public:
    // One level of data: its fields and, by section name, the records repeated there. A
    // field not found in a record is looked up in the records around it.
    struct Record
    {
        QHash<QString, QString> values;
        QHash<QString, QList<Record>> sections;
    };

    explicit ReportTemplate(QString text);
    // The layout file name (such as "Lead List.html") from the shipped reports/ folder;
    // raises with the source given when it is missing or cannot be read.
    static ReportTemplate Open(const QString &fileName, const QString &source);

    QString Fill(const Record &root) const;
    // The layout as it stands, fields and sections unfilled.
    const QString &Text() const { return m_text; }

    // Reads the layouts from that folder instead of the shipped one (tests, the layout
    // tool); an empty folder goes back to the shipped one.
    static void SetFolder(const QString &folder);

private:
    QString m_text;
};
