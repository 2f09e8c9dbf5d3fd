// windowshot WINDOW OUT.png — shows the named window on a fresh fixture database under the
// offscreen platform and saves what it draws. "windowshot --list" names the windows.

#include "frmedit.h"
#include "testsupport.h"

#include <QApplication>
#include <QMap>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
using Factory = std::function<std::unique_ptr<QWidget>()>;

QMap<QString, Factory> windows()
{
    QMap<QString, Factory> w;
    w.insert(QStringLiteral("frmEdit"), [] {
        auto dlg = std::make_unique<frmEdit>();
        dlg->SetValue(QStringLiteral("North East"));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    return w;
}
} // namespace

int main(int argc, char *argv[])
{
    TestSupport::InitEnvironment();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto table = windows();
    if (args.size() == 2 && args[1] == QStringLiteral("--list")) {
        for (const QString &name : table.keys())
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    if (args.size() != 3 || !table.contains(args[1])) {
        std::fprintf(stderr, "usage: windowshot WINDOW OUT.png  (windowshot --list)\n");
        return 2;
    }
    TestSupport::FreshDatabase();
    std::unique_ptr<QWidget> window = table.value(args[1])();
    window->show();
    QApplication::processEvents();
    if (!window->grab().save(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
