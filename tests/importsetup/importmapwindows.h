#pragma once
// What the tests of the e-mail import-map windows share: finding controls, filling the
// editor's fields and grid, and answering the dialogs it opens.

#include "dialoganswer.h"
#include "frmimport.h"
#include "frmimportcamp.h"
#include "frmimportnew.h"
#include "frmimportselect.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

namespace ImportMapWindows {

template <class W>
W *Child(QWidget &w, const char *name)
{
    W *child = w.findChild<W *>(QString::fromLatin1(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}

inline void Choose(QWidget &w, const char *combo, const QString &text)
{
    auto *c = Child<QComboBox>(w, combo);
    c->setCurrentIndex(c->findText(text));
    if (c->currentIndex() < 0)
        qFatal("no entry %s in %s", qPrintable(text), combo);
}

// Gives the editor's grid row its Email Field and the Database Field holding column.
inline void SetRow(frmImport &w, int row, const QString &label, const QString &column)
{
    auto *grid = Child<QTableWidget>(w, "SGGrid1");
    grid->item(row, 0)->setText(label);
    grid->item(row, 1)->setData(Qt::UserRole, column);
    grid->item(row, 1)->setData(Qt::DisplayRole, column);
}

// The grid's rows as "label=column", the empty row for new entries left out.
inline QStringList GridRows(frmImport &w)
{
    auto *grid = Child<QTableWidget>(w, "SGGrid1");
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString label = grid->item(r, 0) ? grid->item(r, 0)->text() : QString();
        const QString column = grid->item(r, 1) ? grid->item(r, 1)->data(Qt::UserRole).toString() : QString();
        if (!label.isEmpty() || !column.isEmpty())
            rows << label + QLatin1Char('=') + column;
    }
    return rows;
}

inline void Command(frmImport &w, const char *key)
{
    Child<QAction>(w, (QByteArray("tbr") + key).constData())->trigger();
}

// Create with a pasted lead.
inline void CreateFromText(frmImport &w, DialogAnswer &answer, const QString &text)
{
    answer.Next<frmImportNew>([text](frmImportNew *dlg) {
        Child<QRadioButton>(*dlg, "Option3")->setChecked(true);
        Child<QPlainTextEdit>(*dlg, "Text1")->setPlainText(text);
        Child<QPushButton>(*dlg, "cmdOk")->click();
    });
    Command(w, "NW");
}

// One rule in the rule window: the campaign and up to three conditions joined by connectors.
inline void AddRule(frmImportCamp &dlg, const QString &campaign, const QStringList &conditions)
{
    Choose(dlg, "cboCamp", campaign);
    for (int i = 0; i * 3 < conditions.size(); ++i) {
        const QByteArray n = QByteArray::number(i);
        Choose(dlg, ("cboFld_" + n).constData(), conditions.at(3 * i));
        Child<QLineEdit>(dlg, ("txtVal_" + n).constData())->setText(conditions.at(3 * i + 1));
        if (i < 2)
            Choose(dlg, ("cboNext_" + n).constData(), conditions.value(3 * i + 2, QStringLiteral(" ")));
    }
    Child<QPushButton>(dlg, "cmdSave")->click();
}

} // namespace ImportMapWindows
