#include "test_main.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

QtMessageHandler g_forward = nullptr;
std::atomic<int> g_painterWarnings{0};

// Painting faults never pass unnoticed: each warning of a painter or a graphics effect fails the
// test that caused it.
bool isPainterWarning(const QString &message)
{
    static const char *const kMarks[] = {"QPainter",
                                         "Painter not active",
                                         "paint device",
                                         "Unbalanced save/restore",
                                         "QWidgetEffectSource",
                                         "QGraphicsEffect"};
    for (const char *mark : kMarks)
        if (message.contains(QLatin1String(mark)))
            return true;
    return false;
}

void watchPainting(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_forward)
        g_forward(type, context, message);
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    if (!isPainterWarning(message))
        return;
    ++g_painterWarnings;
    if (QThread::currentThread() == qApp->thread() && QTest::currentTestFunction())
        QTest::qFail(qPrintable(QStringLiteral("Qt warned about painting: ") + message), __FILE__, __LINE__);
}

// QTest puts its own handler in place for every class it runs; ours goes on top of it as soon
// as the class's events flow, and hands every message on to it.
void keepWatching()
{
    const QtMessageHandler previous = qInstallMessageHandler(watchPainting);
    if (previous != watchPainting)
        g_forward = previous;
}

} // namespace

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
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &app,
                     keepWatching);
    int failures = 0;
    for (const auto &[name, make] : tovrel::test::Registry::entries()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        std::unique_ptr<QObject> object(make());
        failures += QTest::qExec(object.get(), args);
    }
    if (g_painterWarnings > 0) {
        std::fprintf(stderr, "%d Qt warnings about painting\n", g_painterWarnings.load());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
