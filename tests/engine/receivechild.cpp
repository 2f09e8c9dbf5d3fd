// What the program's Receive does, as a process of its own that a test can kill at any
// moment: read the mailbox into the database named on the command line, then merge the
// staged leads. The settings and data folders come from the environment.

#include "mailutil.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    MailUtil engine;
    engine.SetServerString(QStringLiteral("Driver=QSQLITE;Data Source=") + QString::fromLocal8Bit(argv[1]));
    engine.FindLeads();
    engine.CleanandMove();
    engine.SetServerString(QString());
    return 0;
}
