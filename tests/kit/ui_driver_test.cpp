#include "support/test_main.h"

#include "utils/ui_driver.h"
#include "widgets/tap_tracker.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window with two cards of one object name told apart by their accessible names, as a list's
// cards are, and a button; it counts what each card was given.
struct DrivenWindow {
    DrivenWindow() : window(std::make_unique<QWidget>())
    {
        auto *layout = new QVBoxLayout(window.get());
        for (const char *name : {"Birinchi", "Ikkinchi"}) {
            auto *card = new QWidget(window.get());
            card->setObjectName(QStringLiteral("card"));
            card->setAccessibleName(QString::fromUtf8(name));
            card->setMinimumSize(120, 60);
            auto *taps = new TapTracker(card);
            const QString title = QString::fromUtf8(name);
            taps->onTap = [this, title] { tapped << title; };
            taps->onLongPress = [this, title] { held << title; };
            layout->addWidget(card);
        }
        auto *button = new QPushButton(QStringLiteral("Ok"), window.get());
        button->setObjectName(QStringLiteral("okButton"));
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        layout->addWidget(button);
        window->resize(300, 300);
        window->show();
        path = folder.filePath(QStringLiteral("ui.log"));
    }
    void drive(const QString &steps)
    {
        qputenv("TOVREL_UI_LOG", path.toUtf8());
        qunsetenv("TOVREL_UI_TIMES");
        qputenv("TOVREL_UI_STEPS", steps.toUtf8());
        ui_driver::startFromEnvironment(window.get());
        qunsetenv("TOVREL_UI_STEPS");
    }
    QStringList notes() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
    QString path;
    std::unique_ptr<QWidget> window;
    QStringList tapped;
    QStringList held;
    int clicks = 0;
};

// A page that is settling until told otherwise, and counts how often it was asked.
class SettlingPage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool settling READ isSettling)
public:
    bool isSettling() const
    {
        ++asked;
        return settling;
    }
    bool settling = true;
    mutable int asked = 0;
};

} // namespace

class UiDriverTest : public QObject {
    Q_OBJECT
private slots:
    // A press reaches the card a screen reader names, a hold is a long press on it, and a press
    // of a button clicks it; each is noted.
    void pressAndHoldReachTheNamedCard()
    {
        DrivenWindow driven;
        driven.drive(QStringLiteral("press card Ikkinchi;hold card Birinchi;press okButton;done"));
        QTRY_VERIFY_WITH_TIMEOUT(driven.notes().contains(QStringLiteral("done")), 20000);
        QCOMPARE(driven.notes(), QStringList({QStringLiteral("pressed card"), QStringLiteral("held card"),
                                              QStringLiteral("pressed okButton"), QStringLiteral("done")}));
        QCOMPARE(driven.tapped, QStringList{QStringLiteral("Ikkinchi")});
        QTRY_COMPARE(driven.held, QStringList{QStringLiteral("Birinchi")});
        QCOMPARE(driven.clicks, 1);
    }

    // A pause lets the window run without failing the step, and memory notes the resident size.
    void pauseAndMemory()
    {
        DrivenWindow driven;
        driven.drive(QStringLiteral("memory;pause 300;click okButton;done"));
        QTRY_VERIFY_WITH_TIMEOUT(driven.notes().contains(QStringLiteral("done")), 20000);
        const QStringList notes = driven.notes();
        QCOMPARE(notes.size(), 4);
        QVERIFY(notes[0].startsWith(QStringLiteral("memory ")));
        QVERIFY2(notes[0].mid(7).toLongLong() > 1000, qPrintable(notes[0])); // kB, a Qt program's at least
        QCOMPARE(notes[1], QStringLiteral("paused 300"));
        QCOMPARE(notes[2], QStringLiteral("clicked okButton"));
        QCOMPARE(driven.clicks, 1);
    }

    // A settled step waits while the named page says it is settling, and the steps after it wait
    // with it: a click sent meanwhile would race the page's rebuild.
    void settledWaitsForThePage()
    {
        DrivenWindow driven;
        auto *page = new SettlingPage;
        page->setParent(driven.window.get());
        page->setObjectName(QStringLiteral("page"));
        page->show();
        driven.drive(QStringLiteral("settled page;click okButton;done"));
        QTRY_VERIFY_WITH_TIMEOUT(page->asked >= 3, 20000);
        QCOMPARE(driven.clicks, 0);
        QCOMPARE(driven.notes(), QStringList());
        page->settling = false;
        QTRY_VERIFY_WITH_TIMEOUT(driven.notes().contains(QStringLiteral("done")), 20000);
        QCOMPARE(driven.notes(), QStringList({QStringLiteral("settled page"),
                                              QStringLiteral("clicked okButton"), QStringLiteral("done")}));
        QCOMPARE(driven.clicks, 1);
    }
};

TOVREL_REGISTER_TEST(UiDriverTest);
#include "ui_driver_test.moc"
