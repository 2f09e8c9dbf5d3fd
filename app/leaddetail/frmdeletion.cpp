/*
 * Offers the stored deletion reasons in a combo and remembers how the window was left. Each
 * showing starts as cancelled, and only Command1 clears that flag. The close box also sets a flag
 * that makes the next exec() refill the list before the window appears.
 */
#include "frmdeletion.h"
#include "ui_frmdeletion.h"

#include "deletioncodes.h"
#include "twerror.h"

#include <QCloseEvent>

frmDeletion::frmDeletion(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui(std::make_unique<Ui::frmDeletion>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->Command1, &QPushButton::clicked, this, [this] {
        m_cancelled = false;
        accept();
    });
    connect(ui->Command2, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        reject();
    });
    LoadReasons();
}

frmDeletion::~frmDeletion() = default;

QComboBox *frmDeletion::Combo1() const
{
    return ui->Combo1;
}

QString frmDeletion::Reason() const
{
    return ui->Combo1->currentText();
}

void frmDeletion::LoadReasons()
{
    // Read into a local list first, so a failed or empty read leaves the combo's earlier entries
    // in place.
    const QStringList reasons = Deletioncodes::LoadReasons();
    if (reasons.isEmpty())
        throw TwError(TwErr::InvalidCall, QStringLiteral("LoadReasons"),
                      QStringLiteral("No deletion reasons are stored in the database."));
    ui->Combo1->clear();
    ui->Combo1->addItems(reasons);
    ui->Combo1->setCurrentIndex(0);
}

int frmDeletion::exec()
{
    // The flag drops only after a successful read; if LoadReasons throws, the next exec() tries
    // again.
    if (m_reload) {
        LoadReasons();
        m_reload = false;
    }
    m_cancelled = true;
    return QDialog::exec();
}

void frmDeletion::closeEvent(QCloseEvent *event)
{
    m_cancelled = true;
    m_reload = true;
    QDialog::closeEvent(event);
}
