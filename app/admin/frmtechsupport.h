#pragma once
// Lets the user describe a problem and mails the description with the debug log to
// technical support. The opener reads the log and hands it over before showing the window.

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class frmTechSupport;
}

class frmTechSupport : public QDialog
{
    Q_OBJECT
public:
    explicit frmTechSupport(QWidget *parent = nullptr);
    ~frmTechSupport() override;

    // The debug log as the opener read it (its most recent part when long); sent after
    // the description.
    QString m_filetext;

private:
    void onSend();

    std::unique_ptr<Ui::frmTechSupport> ui;
};
