#pragma once
// Prints leads, one a page with their own custom values, as one job to the default printer
// without a dialog, a lead at a time on the job runner's thread with progress and Cancel; on
// a machine without a printer the print preview offers the output.

#include "reportcatalogue.h"

#include <QList>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QWidget;

class LeadPrint
{
public:
    // Nothing happens for no lead. Raises with the source "Print Lead".
    static void Print(QWidget *owner, const QList<qint64> &leadIds);

    // Draws the leads on the device (the painter begun on it) in their print order, each
    // lead's document laid out alone and its pages numbered on from the last lead's, as one
    // print of them all numbers them. After each lead step(done, total) is called and stops
    // the print when it returns false; false then. Phone numbers in the given forms (taken on
    // the window's thread). Raises with the source "Print Lead".
    static bool PrintPages(const QList<qint64> &leadIds, const ReportCatalogue::PhoneFormats &phones,
                           QPagedPaintDevice *device, QPainter &painter,
                           const std::function<bool(int done, int total)> &step = {});
};
