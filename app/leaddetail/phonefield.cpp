#include "phonefield.h"

#include "phoneformat.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QVariant>

namespace {

const char *const kFormatProperty = "phoneFormat";
const char *const kFilterProperty = "phoneBoxFilter";

// Characters that mean something in an input mask and must be escaped to stand as text.
bool isMaskCharacter(QChar c)
{
    return QStringLiteral("AaNnXx90DdHhBb#><![]{}\\;").contains(c);
}

// What a masked field holds when nothing was typed: the literal characters alone.
QString literalsOf(const QString &format)
{
    QString out;
    for (QChar c : format) {
        if (c != QLatin1Char('#'))
            out += c;
    }
    return out;
}

QString phoneDigitsOf(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.isDigit())
            out += c;
    }
    return out;
}

QString formatOf(const QLineEdit *field)
{
    return field->property(kFormatProperty).toString();
}

bool emptyMask(const QLineEdit *field)
{
    return field->text().isEmpty() || field->text() == literalsOf(formatOf(field));
}

// A mask places each character at the next place that takes it, so a number pasted with
// its own punctuation ("603-555-0147", "+1 603 555 0147") would land in the wrong places:
// a whole number fills the box from its start, anything else gives its digits at the
// cursor, as if typed.
void pasteInto(QLineEdit *field, const QString &text)
{
    const QString whole = PhoneFormat::Digits(text, formatOf(field));
    if (!whole.isEmpty()) {
        field->selectAll();
        field->insert(whole);
    } else {
        field->insert(phoneDigitsOf(text));
    }
}

// Makes a masked phone box take a number however it arrives: a click into the empty box
// starts at its first place rather than where the mouse hit (typing from there would fill
// the places after it, or nothing), and a paste by key, menu, middle button or drop lands
// whole. A box shown without its mask (a number it cannot hold) behaves as any text box.
class PhoneBoxFilter : public QObject
{
public:
    explicit PhoneBoxFilter(QLineEdit *field) : QObject(field), m_field(field) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field || m_field->inputMask().isEmpty() || m_field->isReadOnly())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
                pasteInto(m_field, QApplication::clipboard()->text(QClipboard::Selection));
                return true;
            }
            if (mouse->button() == Qt::LeftButton && emptyMask(m_field))
                m_field->setCursorPosition(0);
            return false;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
                pasteInto(m_field, QApplication::clipboard()->text());
                return true;
            }
            return false;
        case QEvent::ContextMenu: {
            QMenu *menu = m_field->createStandardContextMenu();
            // The menu's Paste is the action wired to the box's own paste (by signature in
            // Qt 6.4, by member function in later releases).
            for (QAction *action : menu->actions()) {
                if (disconnect(action, SIGNAL(triggered()), m_field, SLOT(paste()))
                    || disconnect(action, &QAction::triggered, m_field, &QLineEdit::paste))
                    connect(action, &QAction::triggered, m_field,
                            [field = m_field] { pasteInto(field, QApplication::clipboard()->text()); });
            }
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!drop->mimeData()->hasText())
                return false;
            m_field->setFocus(Qt::MouseFocusReason);
            pasteInto(m_field, drop->mimeData()->text());
            drop->acceptProposedAction();
            return true;
        }
        default:
            return false;
        }
    }

private:
    QLineEdit *m_field;
};

} // namespace

namespace PhoneField {

QString InputMask(const QString &format)
{
    if (format.trimmed().isEmpty())
        return QString();
    QString mask;
    for (QChar c : format) {
        if (c == QLatin1Char('#'))
            mask += QLatin1Char('0');   // a digit, not required
        else if (isMaskCharacter(c))
            mask += QLatin1Char('\\') + c;
        else
            mask += c;
    }
    return mask + QStringLiteral(";_");
}

void SetUp(QLineEdit *field, const QString &format)
{
    field->setProperty(kFormatProperty, format.trimmed().isEmpty() ? QString() : format);
    field->setInputMask(InputMask(format));
    if (!field->property(kFilterProperty).toBool()) {
        field->installEventFilter(new PhoneBoxFilter(field));
        field->setProperty(kFilterProperty, true);
    }
}

void Show(QLineEdit *field, const QString &number)
{
    // The mask only for a number it holds whole: anything else (an extension longer than
    // the format's, another country's number) is shown as the other windows show it, and
    // saved again as it stands.
    const QString format = formatOf(field);
    const bool masked = number.isEmpty() || PhoneFormat::Fits(number, format);
    field->setInputMask(masked ? InputMask(format) : QString());
    field->setText(masked ? PhoneFormat::Digits(number, format) : PhoneFormat::Shown(number, format));
}

QString Text(const QLineEdit *field)
{
    const QString text = field->text();
    if (field->inputMask().isEmpty())
        return text;
    if (text == literalsOf(formatOf(field)))
        return QString();
    // A whole number is kept in its shown form, without the blank places of an extension
    // it has not got.
    const QString format = formatOf(field);
    return PhoneFormat::Fits(text, format) ? PhoneFormat::Shown(text, format) : text;
}

} // namespace PhoneField
