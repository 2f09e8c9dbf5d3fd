#pragma once
// The e-mail templates, keyed by their id, as the prospect e-mail window lists them.

#include "emailtemplate.h"
#include "recordcollection.h"

#include <QVariantList>

class Emailtemplates : public RecordCollection<Emailtemplate>
{
public:
    enum LoadKind { All = 1, ById = 2 };
    // All: every template; ById: the template of id values[0].
    void Load(LoadKind kind, const QVariantList &values = {});
    std::shared_ptr<Emailtemplate> Create(qint64 emailtemplateid, const QString &emailtemplate,
                                          const QString &templatedesc, bool save);
};
