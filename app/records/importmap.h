#pragma once
// One import map: how leads arriving by e-mail (or in a delimited file) are recognised and
// read, with its column pairs and campaign rules. Read and written by position, since the
// mail engine reads the same table.

#include "columntable.h"
#include "importmapcolumns.h"
#include "leadimportrules.h"

#include <QString>

class Importmap
{
public:
    // Its table's columns, listed once for the loads of its list and for its save.
    static const ColumnTable &Columns();

    enum MapType { EmailMap = 1, MailFolderMap = 2, TextFileMap = 3 };

    LeadImportRules &RulesObject() { return m_RulesObject; }
    Importmapcolumns &MapColumnObjects() { return m_MapColumnObjects; }
    void LoadRulesObjects();
    void LoadMapColumnObjects();
    // Inserts (MapID 0) or rewrites the map; returns its id, 0 when the row of MapID is gone.
    qint64 Save();
    // Stores the map with its column pairs (replacing the stored ones) and its rules (a
    // stored rule no longer in RulesObject is deleted) as one change: a failure leaves the
    // stored map as it was and this record's ids as they were. Returns the map's id.
    qint64 SaveWhole();
    // The map's column pairs and rules go with it.
    bool Delete();

    int Maptype() const { return m_Maptype; }
    void setMaptype(int v) { m_Maptype = v; }
    QString Lasttextfilename() const { return m_Lasttextfilename; }
    void setLasttextfilename(const QString &v) { m_Lasttextfilename = v; }
    bool Ignorefirstrow() const { return m_Ignorefirstrow; }
    void setIgnorefirstrow(bool v) { m_Ignorefirstrow = v; }
    QString Searchfortext() const { return m_Searchfortext; }
    // The intake tests only the search texts a ";" closes, so the last one is always closed.
    void setSearchfortext(const QString &v);
    QString LeadCode() const { return m_LeadCode; }
    // Held in the campaign's normalised form, so it matches the campaign row it names.
    void setLeadCode(const QString &v);
    QString OlFolder() const { return m_OlFolder; }
    void setOlFolder(const QString &v) { m_OlFolder = v; }
    QString Searchon() const { return m_Searchon; }
    void setSearchon(const QString &v) { m_Searchon = v; }
    bool Inactive() const { return m_Inactive; }
    void setInactive(bool v) { m_Inactive = v; }
    bool Autosearch() const { return m_Autosearch; }
    void setAutosearch(bool v) { m_Autosearch = v; }
    QString Coldelim() const { return m_Coldelim; }
    void setColdelim(const QString &v) { m_Coldelim = v; }
    QString Rowdelim() const { return m_Rowdelim; }
    void setRowdelim(const QString &v) { m_Rowdelim = v; }
    QString Mapname() const { return m_Mapname; }
    void setMapname(const QString &v) { m_Mapname = v; }
    qint64 MapID() const { return m_MapID; }
    void setMapID(qint64 v) { m_MapID = v; }
    int LeadFormat() const { return m_LeadFormat; }
    void setLeadFormat(int v) { m_LeadFormat = v; }

private:
    LeadImportRules m_RulesObject;
    Importmapcolumns m_MapColumnObjects;
    int m_Maptype = 0;
    QString m_Lasttextfilename;
    bool m_Ignorefirstrow = false;
    QString m_Searchfortext;
    QString m_LeadCode;
    QString m_OlFolder;
    QString m_Searchon;
    bool m_Inactive = false;
    bool m_Autosearch = false;
    QString m_Coldelim;
    QString m_Rowdelim;
    QString m_Mapname;
    qint64 m_MapID = 0;
    int m_LeadFormat = 0;
};
