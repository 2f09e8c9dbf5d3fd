/*
 * Fills the keyed list of e-mail templates, either whole or with the one of a given id. Load
 * empties the list first, then passes the rows to Create with save false, so that reading does not
 * write them back.
 */
#include "emailtemplates.h"

#include "recordvalues.h"

void Emailtemplates::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    if (kind == All) {
        sql = Emailtemplate::Columns().Select();
    } else if (kind == ById) {
        sql = Emailtemplate::Columns().Select(QStringLiteral("WHERE emailtemplateid=?"));
        binds << RecordValues::FirstNumber(values);
    }
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(RecordStore::Long(q.value(0)), RecordStore::Text(q.value(1)), RecordStore::Text(q.value(2)), false);
    });
}

std::shared_ptr<Emailtemplate> Emailtemplates::Create(qint64 emailtemplateid, const QString &emailtemplate,
                                                      const QString &templatedesc, bool save)
{
    auto t = std::make_shared<Emailtemplate>();
    t->setEmailtemplateid(emailtemplateid);
    t->setEmailtemplate(emailtemplate);
    t->setTemplatedesc(templatedesc);
    if (save)
        t->Save();
    // The id is read from the template after the optional Save, so a new template is listed under
    // its stored id, not under 0.
    Add(t, QString::number(t->Emailtemplateid()));
    return t;
}
