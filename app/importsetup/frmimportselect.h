#pragma once
// Picks one e-mail import map from a list the caller gives, by its description.

#include <QDialog>
#include <memory>

namespace Ui {
class frmImportSelect;
}
class Importmaps;

class frmImportSelect : public QDialog
{
    Q_OBJECT
public:
    explicit frmImportSelect(QWidget *parent = nullptr);
    ~frmImportSelect() override;

    // Lists the maps' descriptions, sorted, each entry holding its map's id; none without a list.
    void LoadMaps(const Importmaps *maps);
    qint64 SelectedMapID() const { return m_selectedMapId; }
    bool IsCancelled() const { return m_isCancelled; }

    // Esc and the close box are the same as Cancel.
    void reject() override;

private:
    void Select(const class QListWidgetItem *item);

    std::unique_ptr<Ui::frmImportSelect> ui;
    qint64 m_selectedMapId = 0;
    bool m_isCancelled = true;
};
