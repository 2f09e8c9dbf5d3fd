#pragma once
// Writes a plain e-mail to a lead's prospect, with stored templates pasted into the body.
// Send does not deliver it: the message joins the outbound e-mail queue, with a note on the
// lead, and the opener then asks the mail engine to send the queue.
//
// Use: frmEmail dlg(this); dlg.setLeadEmail(...); dlg.setLeadFullName(...);
//      dlg.setLeadID(...); dlg.exec(); if (dlg.Queued()) send the e-mail queue.

#include <QDialog>
#include <memory>

namespace Ui {
class frmEmail;
}
class Emailtemplates;

class frmEmail : public QDialog
{
    Q_OBJECT
public:
    explicit frmEmail(QWidget *parent = nullptr);
    ~frmEmail() override;

    void setLeadID(qint64 leadId) { m_leadId = leadId; }
    void setLeadEmail(const QString &email);
    void setLeadFullName(const QString &name) { m_leadFullName = name; }
    // True once Send has put the message in the queue.
    bool Queued() const { return m_queued; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadTemplates();
    void onTemplateChosen(int index);
    void onSend();

    std::unique_ptr<Ui::frmEmail> ui;
    std::unique_ptr<Emailtemplates> m_templates;
    qint64 m_leadId = 0;
    QString m_leadEmail;
    QString m_leadFullName;
    bool m_queued = false;
};
