/*
 * Walks a combo's entries from the top and selects the first match, changing nothing when the
 * number is 0, the text is empty or no entry fits.
 */
#include "comboselect.h"

#include "leadcampaigns.h"

#include <QComboBox>

void SelectComboByItemData(QComboBox *combo, qint32 value)
{
    if (value == 0)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if (data.isValid() && data.toLongLong() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void SelectComboByText(QComboBox *combo, const QString &text)
{
    if (text.isEmpty())
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void FillCampaignCodes(QComboBox *combo)
{
    combo->clear();
    Leadcampaigns campaigns;
    campaigns.Load(Leadcampaigns::AllCampaigns, {});
    for (const auto &c : campaigns)
        combo->addItem(c->LeadCode());
    // Adding the first entry to an empty list makes it current, so the selection has to be cleared
    // after the loop, not before it.
    combo->setCurrentIndex(-1);
}
