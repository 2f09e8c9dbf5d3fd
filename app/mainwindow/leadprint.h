#pragma once
// Prints leads, one a page with their own custom values, as one job to the default printer
// without a dialog; on a machine without a printer the print preview offers the output.

#include <QList>

class QWidget;

class LeadPrint
{
public:
    // Nothing happens for no lead. Raises with the source "Print Lead".
    static void Print(QWidget *owner, const QList<qint64> &leadIds);
};
