#include "test_main.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

// Runs every registered class; "-class Name" runs only that one, other arguments go to QTest.
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString only;
    const int classIndex = args.indexOf(QStringLiteral("-class"));
    if (classIndex >= 0 && classIndex + 1 < args.size()) {
        only = args.at(classIndex + 1);
        args.remove(classIndex, 2);
    }
    int failures = 0;
    for (const auto &[name, make] : tovrel::test::Registry::entries()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        std::unique_ptr<QObject> object(make());
        failures += QTest::qExec(object.get(), args);
    }
    return failures == 0 ? 0 : 1;
}
