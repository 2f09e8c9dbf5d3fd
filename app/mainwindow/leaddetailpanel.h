#pragma once
// The read-only panel beside the lead grid that shows the selected lead's fields and
// custom values as caption and value lines, its texts from mail and files cleaned for
// display. The main window hands it its Leads object; the grid's selection fills it.

#include "propertypanel.h"

#include <memory>

class Leads;

class LeadDetailPanel : public PropertyPanel
{
    Q_OBJECT
public:
    // The error raised when the lead to show is gone: "No lead found".
    static constexpr int32_t NoLeadFound = int32_t(0x800405F4);

    explicit LeadDetailPanel(QWidget *parent = nullptr);
    ~LeadDetailPanel() override;

    // The window's lead collection; DisplayDetails leaves the shown lead as its only
    // element. Without one the panel uses its own.
    void SetLeads(Leads *leads);

    // Shows one lead: 13 field lines, then one line per custom value. Raises its errors
    // with their own number, source and description; the panel is empty after a failure.
    void DisplayDetails(qint64 leadId);
    // Empties the panel.
    void Clear() { RemoveAll(); }

    // Removes line breaks (CR LF pairs), tabs and non-breaking spaces, every blank too
    // unless keepBlanks, and trims the result.
    static QString CleanDetailText(const QString &text, bool keepBlanks);

private:
    std::unique_ptr<Leads> m_ownLeads;
    Leads *m_leads = nullptr;
};
