/*
 * Fills a property panel with one lead's fields as caption and value lines. DisplayDetails empties
 * the panel, loads the lead by its id into the current collection, then adds the fixed fields
 * followed by the custom values. That collection is the one handed to SetLeads, or the panel's
 * own. Texts are cleaned for display only; nothing is written back to the lead.
 */
#include "leaddetailpanel.h"

#include "generalinfo.h"
#include "leads.h"
#include "modsharedobject.h"
#include "phoneformat.h"
#include "twerror.h"

namespace {
// Leading and trailing blanks only; other white space is part of the value.
QString trimBlanks(const QString &s)
{
    qsizetype first = 0, last = s.size();
    while (first < last && s.at(first) == QLatin1Char(' '))
        ++first;
    // The bound on first keeps an all-blank text from being scanned past its start: both ends meet
    // and the result is empty. For "  a b " first stops at 2 and last at 5, giving "a b".
    while (last > first && s.at(last - 1) == QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}
} // namespace

LeadDetailPanel::LeadDetailPanel(QWidget *parent)
    : PropertyPanel(parent), m_ownLeads(std::make_unique<Leads>())
{
    setObjectName(QStringLiteral("sui1"));
    m_leads = m_ownLeads.get();
}

// Defaulted here, where leads.h is included, because the unique_ptr member needs the complete
// Leads type to delete it.
LeadDetailPanel::~LeadDetailPanel() = default;

void LeadDetailPanel::SetLeads(Leads *leads)
{
    // The panel does not take ownership, so a collection passed in must outlive its use here; null
    // switches back to the panel's own.
    m_leads = leads ? leads : m_ownLeads.get();
}

QString LeadDetailPanel::CleanDetailText(const QString &text, bool keepBlanks)
{
    QString s = text;
    s.remove(QStringLiteral("\r\n"));
    s.remove(QLatin1Char('\t'));
    // Removed before the trim, so blanks that stood next to an outer tab or non-breaking space are
    // trimmed too.
    s.remove(QChar(0x00A0));
    if (!keepBlanks)
        s.remove(QLatin1Char(' '));
    // Only blanks are trimmed: a lone line break that survived stays part of the value.
    return trimBlanks(s);
}

void LeadDetailPanel::DisplayDetails(qint64 leadId)
{
    // Emptied before the load, so a failed load cannot leave the previous lead's lines showing.
    RemoveAll();
    m_leads->Load(Leads::ById, {leadId});
    if (m_leads->Count() == 0)
        throw TwError(NoLeadFound, QStringLiteral("DisplayDetails"), QStringLiteral("No lead found"));
    // Item counts from 1.
    const auto lead = m_leads->Item(1);
    lead->LoadCustomItems(false, lead->Leadtype());

    auto line = [this](const QString &caption, const QString &value, bool emphasised = false) {
        QTreeWidgetItem *item = AddItem(ValueItem, QString(), caption);
        SetValue(item, value);
        if (emphasised)
            SetEmphasised(item);
    };
    const auto clean = [](const QString &v) { return CleanDetailText(v, false); };
    line(QStringLiteral("Origin"), lead->Reserved2());
    line(QStringLiteral("Last Name"), clean(lead->Lname()), true);
    line(QStringLiteral("First Name"), clean(lead->Fname()), true);
    line(QStringLiteral("Address"), CleanDetailText(lead->Address1(), true) + QStringLiteral("  ") + clean(lead->City())
                                        + QStringLiteral(",  ") + clean(lead->state()) + QStringLiteral("  ")
                                        + clean(lead->Zip()));
    line(QStringLiteral("County"), clean(lead->County()));
    line(QStringLiteral("Country"), trimBlanks(lead->Country()));
    line(QStringLiteral("Ad Campaign"), trimBlanks(lead->LeadCode()));
    // Phone numbers in the form the lead window and the reports show them.
    const auto settings = GetCurrentGeneralinfo();
    // Without settings the format passed on is an empty string.
    const QString otherFormat = settings ? settings->PhoneFormatOther() : QString();
    const auto phone = [](const QString &number, const QString &format) {
        return PhoneFormat::Shown(CleanDetailText(number, true), format);
    };
    line(QStringLiteral("Cell Phone"), phone(lead->Cell(), otherFormat));
    line(QStringLiteral("Home Phone"), phone(lead->Hphone(), otherFormat));
    line(QStringLiteral("Work Phone"), phone(lead->Wphone(), settings ? settings->PhoneFormatWork() : QString()));
    line(QStringLiteral("Fax"), phone(lead->Fax(), otherFormat));
    line(QStringLiteral("Email"), clean(lead->Email()));
    line(QStringLiteral("Region Code/Customer Type"), trimBlanks(lead->Regioncode()));
    if (const auto custom = lead->CustomItems()) {
        for (const auto &value : *custom)
            line(value->ColumnName(), value->customdata());
    }
}
