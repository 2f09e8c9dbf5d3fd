#pragma once
// The e-mail import-map editor: creates, copies, opens, edits and removes the maps by
// which the mail engine recognises web-form notifications and reads them as leads, with
// the labels each map reads and the campaign rules of a "-- Custom --" map.

#include "emailimportmap.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmImport;
}
class Importmap;
class Importmaps;

class frmImport : public QDialog
{
    Q_OBJECT
public:
    explicit frmImport(QWidget *parent = nullptr);
    ~frmImport() override;

    // The commands of the toolbar, by key ("OP", "SV", "RM", "NW").
    void RunCommand(const QString &key);

    // Shows the stored map as Open does when it is picked.
    void ShowMap(qint64 mapId);

    // The map being edited; its rules are what the campaign rule window edits.
    Importmap &CurrentMap() { return *m_oMap; }

private:
    void SelectCustomCampaign();
    void LoadCampaigns();
    void LoadFolders();
    void SetEditMode(int mode);
    void ClearMapFields();
    void LoadMap(qint64 mapId, bool asCopy);
    void OpenMaps();
    void LoadFieldsFromText(const QString &text);
    bool IsValidSave();
    void SaveMaps();
    bool RemoveMaps();
    void Create();
    void EditCampaignRules();

    void InitGrid();
    void AddGridRow(const QString &label, const QString &column);
    void KeepNewRow();
    void DeleteGridRow();
    EmailImportMap::Form FormShown() const;
    bool FolderMap() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<Ui::frmImport> ui;
    std::unique_ptr<Importmaps> m_oMaps;
    std::shared_ptr<Importmap> m_oMap;
    QList<EmailImportMap::DatabaseField> m_fields;
    int m_editMode = 0;
};
