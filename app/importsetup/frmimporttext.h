#pragma once
// The Text File Import wizard: pick or start a text map, choose the file, its delimiter,
// a description and a campaign, match the file's columns to lead fields, then import one
// lead per line and keep the matching as a text map for the next file of that layout.

#include "textleadimport.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class frmImportText;
}
class PanelMgr;
class QComboBox;
class QMenu;

class frmImportText : public QDialog
{
    Q_OBJECT
public:
    explicit frmImportText(QWidget *parent = nullptr);
    ~frmImportText() override;

    // Takes the file as if chosen in the file dialog of the "..." button: its heading
    // line picks the delimiter, and the file is read.
    void OpenTextFile(const QString &path);

    // After an import answered Yes to sending: the leads it placed into the Outbox (or found
    // waiting there) are to be sent now, by whoever holds the mail engine.
    bool LeadsToSend() const { return m_leadsToSend; }

protected:
    void reject() override;

private:
    // Runs a handler and shows a failure as this window does: the description alone, under
    // the application's title, with the icon the place calls for.
    void ShowFailure(QMessageBox::Icon icon, const std::function<void()> &handler);
    void LoadCampaigns();
    void LoadMapList();
    void ClearFileFields();
    void ChooseTextFile();
    void ReadTextFile(const QString &path);
    void ShowMatchingRows();
    QList<TextLeadImport::FieldRow> MatchingRowsShown() const;
    void ApplyMap(qint64 mapId);
    void CopyMap(int index);
    void DeleteMap();
    void DelimiterChanged();
    QChar Delimiter() const;

    void BeforeNext(int panel, bool &cancel);
    void AfterNext(int panel);
    void Finish();
    void SetRunning(bool running);
    // How an import ended, kept while the cancel question is open.
    struct EndedImport
    {
        TextLeadImport::Outcome outcome;
        QString failure;
        bool justMap = false;
    };
    // Asks whether to give up the wizard. During an import the import waits at its next
    // line until the answer: a yes stops it and rolls it back, and the wizard closes once
    // it stopped; when it had finished already, the answer is told so.
    void AskToCancel();
    // Tells the end of an import and closes the wizard on success; `closing`: the user
    // chose to cancel it.
    void ImportEnded(const EndedImport &ended, bool closing);

    std::unique_ptr<Ui::frmImportText> ui;
    PanelMgr *m_oWiz = nullptr;
    QMenu *m_mapMenu = nullptr;
    qint64 m_lMapID = 0;
    int m_nDelimiterKind = 0;
    QString m_folder;
    QStringList m_headings;
    QList<TextLeadImport::FieldRow> m_rows;
    bool m_running = false;
    bool m_leadsToSend = false;
    bool m_stopAsked = false;
    bool m_ending = false;
    bool m_asking = false;                // the cancel question is open
    std::optional<EndedImport> m_ended;   // an import that ended while it was
};
