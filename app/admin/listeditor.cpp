/*
 * Runs Create, Rename, Delete and Close for the lookup editors and leaves the records to the
 * virtual methods of the derived class. Create stores a row under a numbered default name and goes
 * straight on to the naming prompt, so a first naming that is cancelled or refused may have to
 * take that row out again. Rename and Delete change the list only after the record call has
 * returned, so an error thrown there leaves the entry as it was.
 */
#include "listeditor.h"

#include "frmedit.h"
#include "keyedlist.h"
#include "messageservice.h"
#include "systemhelpers.h"
#include "twerror.h"
#include "ui_listeditor.h"

#include <QScopeGuard>

ListEditor::ListEditor(const Settings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::ListEditor>()),
      m_settings(settings)
{
    setObjectName(settings.objectName);
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(settings.caption);
    ui->Label1->hide();
    ui->lstFields->hide();
    const auto guarded = [this](void (ListEditor::*handler)()) {
        return [this, handler] { MessageService::Guard(this, [&] { (this->*handler)(); }); };
    };
    connect(ui->cmdAdd, &QPushButton::clicked, this, guarded(&ListEditor::onCreate));
    connect(ui->cmdRemove, &QPushButton::clicked, this, guarded(&ListEditor::onDelete));
    connect(ui->cmdRename, &QPushButton::clicked, this, guarded(&ListEditor::onRename));
    connect(ui->cmdClose, &QPushButton::clicked, this, [this] { MessageService::Guard(this, [&] { reject(); }); });
}

ListEditor::~ListEditor() = default;

KeyedList *ListEditor::sui1() const
{
    return ui->sui1;
}

KeyedList &ListEditor::List() const
{
    return *ui->sui1;
}

void ListEditor::Open()
{
    // A failure while filling the list reaches the opener.
    LoadList();
    ui->lbl1->setText(m_settings.explanation);
    adjustSize();
}

void ListEditor::LoadList()
{
    List().ClearEntries();
    LoadEntries();
    if (List().EntryCount() > 0)
        List().SelectEntry(0);
}

void ListEditor::CreateFailed(const TwError &error)
{
    MessageService::Critical(this, QStringLiteral("Tarnwick"), error.description());
}

bool ListEditor::RenameFailed(const TwError &error, bool firstNaming)
{
    Q_UNUSED(firstNaming);
    MessageService::Critical(this, QStringLiteral("Tarnwick"), error.description());
    return false;
}

bool ListEditor::AskName(const QString &current, QString *answer)
{
    frmEdit prompt(this);
    prompt.SetValue(current);
    prompt.exec();
    if (prompt.IsCancelled())
        return false;
    *answer = prompt.Value();
    return true;
}

void ListEditor::onCreate()
{
    // The number is used up even when the store refuses the entry.
    const int number = ++*m_settings.counter;
    // With the counter at 0 and the prefix "New Status ", the first entry is called "New Status
    // 1".
    const QString name = m_settings.newPrefix + QString::number(number);
    // The entry has no key until the store answers, so a refused one is removed by its position.
    const int position = List().AddEntry(QString(), name);
    Stored stored;
    try {
        stored = StoreNew(name);
    } catch (const TwError &e) {
        List().RemoveAt(position);
        CreateFailed(e);
        return;
    }
    List().SetKey(position, stored.key);
    List().SetCaption(position, stored.name);
    List().SelectEntry(position);
    // RenameSelected works on the selection and reads this flag, so both must be set before it is
    // called.
    m_newEntry = m_settings.newEntryState;
    RenameSelected();
}

void ListEditor::onRename()
{
    RenameSelected();
}

void ListEditor::Withdraw(int position)
{
    // The record goes first: if that throws, the entry stays listed. The hook comes last because
    // it may rebuild the list, after which the position means nothing.
    WithdrawNew(List().Key(position));
    List().RemoveAt(position);
    AfterWithdrawn();
}

void ListEditor::RenameSelected()
{
    // Clears the flag on every way out, exceptions included. If it stayed set, cancelling a later
    // ordinary rename would delete an existing record.
    const auto endNaming = qScopeGuard([this] { m_newEntry = false; });
    if (List().EntryCount() == 0)
        return;
    const int position = List().SelectedPosition();
    if (position < 0)
        return;
    const bool firstNaming = m_newEntry;
    QString typed;
    if (!AskName(List().Caption(position), &typed)) {
        if (firstNaming)
            Withdraw(position);
        AfterPrompt();
        return;
    }
    // CheckName and the store both get the converted text, not what was typed.
    const QString name = ProperCase(typed);
    if (!CheckName(name)) {
        if (firstNaming)
            Withdraw(position);
        AfterPrompt();
        return;
    }
    // With the base RenameFailed, which returns false, a new entry whose naming was refused stays
    // under its default name.
    try {
        const Stored stored = RenameRecord(List().Key(position), name);
        List().SetKey(position, stored.key);
        List().SetCaption(position, stored.name);
    } catch (const TwError &e) {
        // The stored name stays, and so does the entry's caption.
        if (RenameFailed(e, firstNaming) && firstNaming)
            Withdraw(position);
    }
    AfterPrompt();
}

void ListEditor::onDelete()
{
    if (List().EntryCount() == 0)
        return;
    const int position = List().SelectedPosition();
    if (position < 0)
        return;
    const MessageRequest question{QMessageBox::Information, QStringLiteral("Confirmation"),
                                  QStringLiteral("Are you sure you wish to remove this item?"),
                                  QMessageBox::Yes | QMessageBox::No};
    if (MessageService::Show(this, question) != QMessageBox::Yes)
        return;
    // The in-use check runs only after the user has confirmed, and the entry leaves the list only
    // once the record is deleted.
    const QString key = List().Key(position);
    if (!AllowDelete(key))
        return;
    DeleteRecord(key);
    List().RemoveAt(position);
}

bool ListEditor::HasUnnamedEntries() const
{
    for (int i = 0; i < List().EntryCount(); ++i) {
        // Just the first ten characters count: "New Region 3" is compared as "New Region", so a
        // guard word must be exactly ten characters long to match such numbered names.
        if (List().Caption(i).left(10) == m_settings.closeGuardWord)
            return true;
    }
    return false;
}

void ListEditor::reject()
{
    // An empty guard word would equal the start of an empty caption, so it is ruled out before the
    // entries are searched.
    if (!m_settings.closeGuardWord.isEmpty() && HasUnnamedEntries()) {
        MessageService::Critical(this, QStringLiteral("Can NOT Close"),
                                 QStringLiteral("Please rename all values before closing"));
        return;
    }
    QDialog::reject();
}
