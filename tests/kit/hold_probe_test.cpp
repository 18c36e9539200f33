#include "support/test_main.h"

#include "utils/hold_probe.h"
#include "widgets/navigator.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The page on top while the window is held.
class ProbedPage : public QWidget {
    Q_OBJECT
};

// A window with a navigator and a page on it, probed into a file of its own.
struct ProbedWindow {
    ProbedWindow() : window(std::make_unique<QWidget>())
    {
        auto *layout = new QVBoxLayout(window.get());
        auto *navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        navigator->push(new ProbedPage);
        window->resize(300, 300);
        window->show();
        path = folder.filePath(QStringLiteral("holds.log"));
        hold_probe::start(window.get(), path);
    }
    QByteArray log() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QString path;
    std::unique_ptr<QWidget> window;
};

} // namespace

class HoldProbeTest : public QObject {
    Q_OBJECT
private slots:
    // A hold of the UI thread is written with its start, its length and the page on top.
    void aHoldIsWrittenWithThePageOnTop()
    {
        ProbedWindow probed;
        QTRY_VERIFY(hold_probe::answeredPings() >= 5);
        QTimer::singleShot(0, [] { QThread::msleep(200); });
        QTRY_VERIFY_WITH_TIMEOUT(probed.log().contains("\n"), 10000);
        const QList<QByteArray> lines = probed.log().trimmed().split('\n');
        bool found = false;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            QCOMPARE(fields.size(), 4);
            QCOMPARE(fields[0], QByteArray("hold"));
            QVERIFY(fields[1].startsWith("start="));
            QVERIFY(fields[2].startsWith("length="));
            const int length = fields[2].mid(7).toInt();
            QVERIFY(length > hold_probe::kHoldMs);
            // The hold is timed from the first ping it kept waiting, which can leave some pings
            // after the sleep began on a loaded machine.
            if (length >= 200 - 5 * hold_probe::kPingMs && fields[3] == "page=ProbedPage")
                found = true;
        }
        QVERIFY2(found, probed.log().constData());
    }

    // An answering window leaves the file empty, however many pings it answered.
    void nothingIsWrittenWithoutAHold()
    {
        ProbedWindow probed;
        QTRY_VERIFY_WITH_TIMEOUT(hold_probe::answeredPings() >= 30, 10000);
        QVERIFY(QFile::exists(probed.path));
        QCOMPARE(probed.log(), QByteArray());
    }

    // Without the variable there is no probe, and so no file.
    void theVariableUnsetStartsNothing()
    {
        qunsetenv("TOVREL_HOLD_LOG");
        QWidget window;
        hold_probe::startFromEnvironment(&window);
        QVERIFY(window.findChildren<QObject *>().isEmpty());
    }
};

TOVREL_REGISTER_TEST(HoldProbeTest);
#include "hold_probe_test.moc"
