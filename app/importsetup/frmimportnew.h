#pragma once
// How a new e-mail import map starts: blank, with the fields of a stored e-mail map, or
// with the labels of a sample lead pasted in. Only collects the choice; the editor applies it.

#include <QDialog>
#include <memory>

namespace Ui {
class frmImportNew;
}

class frmImportNew : public QDialog
{
    Q_OBJECT
public:
    enum Option { Blank = 1, CopyMap = 2, CopyText = 3 };

    explicit frmImportNew(QWidget *parent = nullptr);
    ~frmImportNew() override;

    // False only when the dialog was left with Ok.
    bool m_IsCancelled = true;

    Option ChosenOption() const;
    // The map id held by the chosen entry of the map list; 0 when none is chosen.
    qint64 SelectedMapId() const;
    QString PastedText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoadMaps();
    void OptionChosen();
    void Ok();

    std::unique_ptr<Ui::frmImportNew> ui;
};
