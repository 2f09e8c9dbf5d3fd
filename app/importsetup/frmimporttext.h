#pragma once
// The Text File Import wizard: pick or start a text map, choose the file, its delimiter,
// a description and a campaign, match the file's columns to lead fields, then import one
// lead per line and keep the matching as a text map for the next file of that layout.

#include "textleadimport.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>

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
    // Asks whether to give up the wizard; during an import, a yes stops it and the wizard
    // closes once its transaction is rolled back.
    void AskToCancel();
    void ImportEnded(const TextLeadImport::Outcome &outcome, const QString &failure, bool justMap);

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
};
