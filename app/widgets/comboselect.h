#pragma once
// Selecting a drop-down list's entry by its attached number or by its exact text; a value
// that no entry carries leaves the selection as it was.

#include <QString>

class QComboBox;

void SelectComboByItemData(QComboBox *combo, qint32 value);
void SelectComboByText(QComboBox *combo, const QString &text);
