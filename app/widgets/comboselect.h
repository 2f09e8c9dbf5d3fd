#pragma once
// Selecting a drop-down list's entry by its attached number or by its exact text; a value
// that no entry carries leaves the selection as it was. Filling the campaign list the
// import windows share.

#include <QString>

class QComboBox;

void SelectComboByItemData(QComboBox *combo, qint32 value);
void SelectComboByText(QComboBox *combo, const QString &text);

// Every campaign's code, in the order the campaigns load, with nothing selected.
void FillCampaignCodes(QComboBox *combo);
