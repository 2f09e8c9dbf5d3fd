#pragma once
// The owner's profile and mail account: name and company, the account type (none, an IMAP
// account, or POP3 with SMTP), the default inbox folder, the phone input formats, and a
// test of the account against its servers. The first save creates the settings row.

#include "generalinfos.h"
#include "jobrunner.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmSettings;
}
class QRadioButton;

class frmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit frmSettings(QWidget *parent = nullptr);
    ~frmSettings() override;

    bool IsCancelled() const { return false; }
    // The account type chosen: 0 none, 1 IMAP account, 2 POP3.
    int MailType() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Load();
    void onMailType(int index);
    void onAuth(bool checked);
    // The IMAP account's folder list, asked for by the List Folders button or on leaving
    // the server boxes: read as a job while the window stays usable, the button stopping
    // it. `quiet`: a list that cannot be asked for yet (no server or account) is not told.
    void RequestFolderList(bool quiet);
    void FoldersListed(const JobOutcome &outcome, const QString &text);
    void FillFolderList(const QString &text);
    // The IMAP server as stored: the server box, with the port box's port when one is given.
    QString ImapAddress() const;
    void ShowImapAddress(const QString &stored);
    // The incoming server the chosen mail type uses.
    QString IncomingServer(int mailType) const;
    void onSave();
    void Save();
    void onTest();
    QRadioButton *optEmail(int index) const;
    // The box's text, or the stored password when the box was left empty.
    QString IncomingPassword() const;
    QString SmtpPassword() const;

    std::unique_ptr<Ui::frmSettings> ui;
    Generalinfos m_infos;
    QString m_addressAtOpening;
    bool m_loading = false;
    bool m_listing = false;       // a folder list is being read
    QString m_listedAddress;      // the IMAP address last listed (or shown at opening)
};
