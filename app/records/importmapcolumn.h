#pragma once
// One column pair of an import map: the lead field (or custom field) that the value under
// one message label or file heading fills. Read and written by position by both programs.

#include <QString>

class Importmapcolumn
{
public:
    // True when the map holds no pair of this source name yet (compared as stored, without
    // any ":"), so the pair may be saved.
    bool CanSave() const;
    // Inserts (id 0) or rewrites the pair; returns its id, 0 when the row of the id is gone.
    qint64 Save();
    bool Delete();

    QString Destcolname() const { return m_Destcolname; }
    void setDestcolname(const QString &v) { m_Destcolname = v; }
    // Held as given; the stored form has every ":" removed.
    QString Sourcecolname() const { return m_Sourcecolname; }
    void setSourcecolname(const QString &v) { m_Sourcecolname = v; }
    qint64 Importmapid() const { return m_Importmapid; }
    void setImportmapid(qint64 v) { m_Importmapid = v; }
    qint64 Importmapcolumnid() const { return m_Importmapcolumnid; }
    void setImportmapcolumnid(qint64 v) { m_Importmapcolumnid = v; }

    // The form a source name is stored and compared in.
    static QString StoredSourceName(const QString &name);

private:
    QString m_Destcolname;
    QString m_Sourcecolname;
    qint64 m_Importmapid = 0;
    qint64 m_Importmapcolumnid = 0;
};
