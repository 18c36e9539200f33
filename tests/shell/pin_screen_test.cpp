#include "support/test_main.h"

#include "shell_support.h"

#include "screens/auth/pin_screen.h"
#include "services/app_lock.h"
#include "support/animation_clock.h"
#include "support/hold_meter.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kWrong = QStringLiteral("Noto'g'ri kod. Qayta urinib ko'ring.");
// A record of the written shape; %1 is its round count.
const char *const kSalt =
    "pbkdf2-sha256$%1$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

// Presses the keypad's keys for `digits`, as a teacher does.
void press(PinScreen *pin, const QString &digits)
{
    for (QChar digit : digits)
        QTest::mouseClick(pin->key(digit.digitValue()), Qt::LeftButton);
}

// Presses a whole code and lets the pause before its check pass.
void enterCode(PinScreen *pin, const QString &digits)
{
    QPointer<PinScreen> screen(pin);
    press(pin, digits);
    // Processed once the entry is cleared (or the screen closed); a loaded machine may take longer.
    shell::waitUntil([screen] { return !screen || screen->typed().size() < PinScreen::kCodeLength; });
}

// A signed-in application with a PIN screen pushed over the main screen, and its result.
struct PushedPin {
    explicit PushedPin(PinScreenMode mode) : app(QStringLiteral("token-1"), QSize(900, 800))
    {
        app.waitForMain();
        pin = new PinScreen(app.fixture.preferences, mode);
        [](PushedPin *self) -> Task<> {
            self->result = co_await self->app.root->navigator()->pushForResult(self->pin);
            self->closed = true;
        }(this);
    }
    Preferences &preferences() { return app.fixture.preferences; }

    // The application goes first, while the result it may still hand back has a place.
    QPointer<PinScreen> pin;
    QVariant result;
    bool closed = false;
    shell::ShellApp app;
};

} // namespace

class PinScreenTest : public QObject {
    Q_OBJECT
private slots:
    void setupAndConfirmStoreADigest()
    {
        PushedPin pushed(PinScreenMode::setup);
        PinScreen *pin = pushed.pin;
        QVERIFY(pin->closeButton());
        QVERIFY(!pin->removeButton());
        QCOMPARE(pin->title(), QStringLiteral("4 xonali kod yarating"));
        enterCode(pin, "2580");
        QCOMPARE(pin->mode(), PinScreenMode::confirm);
        QCOMPARE(pin->title(), QStringLiteral("Kodni tasdiqlang"));
        QVERIFY(pin->typed().isEmpty());
        QVERIFY(!PinScreen::getPin(pushed.preferences()));
        enterCode(pin, "2580");
        QTRY_VERIFY(pushed.closed);
        QCOMPARE(pushed.result, QVariant(true));
        const std::optional<QString> record = PinScreen::getPin(pushed.preferences());
        QVERIFY(record);
        QVERIFY(!record->contains(QStringLiteral("2580")));
        QVERIFY(PinScreen::matchesPin(pushed.preferences(), "2580"));
        QVERIFY(!PinScreen::matchesPin(pushed.preferences(), "2581"));
    }

    // A second entry that differs shakes and keeps asking for the same first entry.
    void mismatchedConfirmShakesAndKeepsTheFirstEntry()
    {
        PushedPin pushed(PinScreenMode::setup);
        PinScreen *pin = pushed.pin;
        enterCode(pin, "1234");
        TestAnimationClock clock;
        enterCode(pin, "4321");
        QCOMPARE(pin->mode(), PinScreenMode::confirm);
        QVERIFY(pin->hasError());
        QVERIFY(pin->typed().isEmpty());
        QCOMPARE(pin->errorLine()->text(), kWrong);
        QVERIFY(!PinScreen::getPin(pushed.preferences()));
        // The error line stays until the next digit; the dots are all empty.
        clock.advance(PinScreen::kShakeMs + 50);
        QCOMPARE(pin->errorLine()->text(), kWrong);
        for (int i = 0; i < PinScreen::kCodeLength; ++i)
            QCOMPARE(pin->dotColor(i).rgba(), AppAccent::withOpacity(AppAccent::violet, 0.18).rgba());
        QCOMPARE(pin->shakeOffset(), 0.0);
        press(pin, "1");
        QVERIFY(!pin->hasError());
        QVERIFY(pin->errorLine()->text().isEmpty());
        enterCode(pin, "234");
        QTRY_VERIFY(pushed.closed);
        QVERIFY(PinScreen::matchesPin(pushed.preferences(), "1234"));
    }

    void shakeMovesTheRowWhileItRuns()
    {
        PushedPin pushed(PinScreenMode::setup);
        PinScreen *pin = pushed.pin;
        enterCode(pin, "1234");
        TestAnimationClock clock;
        press(pin, "9999");
        QTRY_VERIFY_WITH_TIMEOUT(pin->hasError(), 10000);
        double largest = 0;
        for (int at = 0; at < PinScreen::kShakeMs; at += TestAnimationClock::kFrameMs) {
            clock.advance(TestAnimationClock::kFrameMs);
            largest = std::max(largest, std::abs(pin->shakeOffset()));
        }
        QVERIFY2(largest > 1, qPrintable(QString::number(largest)));
        QVERIFY(largest <= 8);
    }

    // While four digits wait for their check, a fifth press is ignored.
    void fifthPressIsIgnored()
    {
        PushedPin pushed(PinScreenMode::setup);
        PinScreen *pin = pushed.pin;
        press(pin, "12345");
        QCOMPARE(pin->typed(), QStringLiteral("1234"));
        QTRY_COMPARE(pin->mode(), PinScreenMode::confirm);
        QVERIFY(pin->typed().isEmpty());
        enterCode(pin, "1234");
        QTRY_VERIFY(pushed.closed);
    }

    void deleteKeyRemovesTheLastDigit()
    {
        PushedPin pushed(PinScreenMode::setup);
        PinScreen *pin = pushed.pin;
        QTest::mouseClick(pin->deleteKey(), Qt::LeftButton);
        QVERIFY(pin->typed().isEmpty());
        press(pin, "12");
        QTest::mouseClick(pin->deleteKey(), Qt::LeftButton);
        QCOMPARE(pin->typed(), QStringLiteral("1"));
    }

    void closeButtonAnswersFalse()
    {
        PushedPin pushed(PinScreenMode::setup);
        QTest::mouseClick(pushed.pin->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(pushed.closed);
        QCOMPARE(pushed.result, QVariant(false));
    }

    // Change: the old code first, then a new one created and confirmed.
    void changeAsksTheOldCodeFirst()
    {
        PushedPin pushed(PinScreenMode::change);
        PinScreen::setPin(pushed.preferences(), "1111");
        PinScreen *pin = pushed.pin;
        QCOMPARE(pin->title(), QStringLiteral("Eski kodingizni kiriting"));
        enterCode(pin, "2222");
        QCOMPARE(pin->mode(), PinScreenMode::change);
        QVERIFY(pin->hasError());
        enterCode(pin, "1111");
        QCOMPARE(pin->mode(), PinScreenMode::setup);
        enterCode(pin, "3333");
        QCOMPARE(pin->mode(), PinScreenMode::confirm);
        enterCode(pin, "3333");
        QTRY_VERIFY(pushed.closed);
        QCOMPARE(pushed.result, QVariant(true));
        QVERIFY(PinScreen::matchesPin(pushed.preferences(), "3333"));
        QVERIFY(!PinScreen::matchesPin(pushed.preferences(), "1111"));
    }

    // The root's lock at start: no close button, no way past without the code, and the removal
    // takes the right code.
    void lockAtStartRemovesOnlyWithTheRightCode()
    {
        ApiFixture fixture(QStringLiteral("token-1"));
        PinScreen::setPin(fixture.preferences, "4821");
        fixture.backend.onJson("GET", "/auth/me", 200, shell::sampleTeacher());
        fixture.backend.onJson("GET", "/sales", 200, nlohmann::ordered_json::array());
        TovrelTeacherApp app(fixture.preferences, *fixture.api);
        app.resize(900, 800);
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.findChild<PinScreen *>() && app.findChild<PinScreen *>()->isVisible(),
                                 8000);
        PinScreen *pin = app.findChild<PinScreen *>();
        QCOMPARE(pin->title(), QStringLiteral("Kirish kodini kiriting"));
        QVERIFY(!pin->closeButton());
        QVERIFY(pin->removeButton());
        QTest::keyClick(pin, Qt::Key_Escape);
        QCOMPARE(app.findChild<PinScreen *>(), pin);

        QTest::mouseClick(pin->removeButton(), Qt::LeftButton);
        enterCode(pin, "1111");
        QVERIFY(pin->hasError());
        QVERIFY(PinScreen::getPin(fixture.preferences));
        QVERIFY(!app.findChild<MainScreen *>());

        QTest::mouseClick(pin->removeButton(), Qt::LeftButton);
        enterCode(pin, "4821");
        QTRY_VERIFY(app.findChild<MainScreen *>() && app.findChild<MainScreen *>()->isVisible());
        QVERIFY(!PinScreen::getPin(fixture.preferences));
    }

    // A damaged record never locks the teacher out: it counts as no code and is removed.
    void unreadableRecordCountsAsNoCode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain code") << "1234";
        QTest::newRow("empty") << "";
        QTest::newRow("other scheme") << "md5$1$AAAAAAAAAAAAAAAAAAAAAA==$AA==";
        QTest::newRow("iterations not a number") << "pbkdf2-sha256$many$AAAAAAAAAAAAAAAAAAAAAA==$AA==";
        QTest::newRow("salt not base64")
            << "pbkdf2-sha256$10$***$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        QTest::newRow("short digest") << "pbkdf2-sha256$10$AAAAAAAAAAAAAAAAAAAAAA==$AAAA";
        QTest::newRow("too many parts") << "pbkdf2-sha256$10$AA==$AA==$AA==";
        // Well formed, but with a round count far from the written one.
        QTest::newRow("two million rounds") << QString(kSalt).arg(2000000);
        QTest::newRow("fifty million rounds") << QString(kSalt).arg(50000000);
        QTest::newRow("a thousand rounds") << QString(kSalt).arg(1000);
    }
    void unreadableRecordCountsAsNoCode()
    {
        QFETCH(QString, stored);
        ApiFixture fixture(QStringLiteral("token-1"));
        fixture.preferences.setString("app_pin_code", stored);
        fixture.backend.onJson("GET", "/auth/me", 200, shell::sampleTeacher());
        fixture.backend.onJson("GET", "/sales", 200, nlohmann::ordered_json::array());
        TovrelTeacherApp app(fixture.preferences, *fixture.api);
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(app.findChild<MainScreen *>() && app.findChild<MainScreen *>()->isVisible(),
                                 8000);
        QVERIFY(!app.findChild<PinScreen *>());
        QVERIFY(!fixture.preferences.contains("app_pin_code"));
    }

    // A round count out of range is never digested: a check against fifty million rounds would take
    // minutes; it reads as unreadable and fails at once. The written count reads.
    void roundCountsOutOfRangeNeverRun_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::addColumn<bool>("readable");
        QTest::newRow("fifty million") << 50000000 << false;
        QTest::newRow("two million") << 2000000 << false;
        QTest::newRow("the written count") << 120000 << true;
    }
    void roundCountsOutOfRangeNeverRun()
    {
        QFETCH(int, rounds);
        QFETCH(bool, readable);
        const QString record = QString(kSalt).arg(rounds);
        QCOMPARE(app_lock::isReadable(record), readable);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!app_lock::recordMatches(record, QStringLiteral("1234")));
        if (!readable)
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

    // The digest is worked out on a worker: the keypad shows its busy state, takes no keys and the
    // window keeps answering meanwhile; the answer then comes as before.
    void codeIsCheckedOffTheWindowsThread()
    {
        PushedPin pushed(PinScreenMode::change);
        PinScreen::setPin(pushed.preferences(), "2580");
        PinScreen *pin = pushed.pin;
        QTRY_VERIFY(pin->isVisible());
        bool sawBusy = false;
        bool keysTakenWhileBusy = false;
        // Holds are counted in the window thread's CPU time, which a loaded machine does not stretch.
        qint64 worst = 0;
        qint64 last = 0;
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const qint64 now = threadCpuMs();
            worst = std::max(worst, now - last);
            last = now;
            if (!pin->isBusy())
                return;
            sawBusy = true;
            QTest::mouseClick(pin->key(9), Qt::LeftButton);
            keysTakenWhileBusy = keysTakenWhileBusy || pin->key(9)->isEnabled() || pin->typed() != "2580";
        });
        press(pin, "2580");
        last = threadCpuMs();
        watch.start(2);
        QTRY_COMPARE_WITH_TIMEOUT(pin->mode(), PinScreenMode::setup, 20000);
        watch.stop();
        QVERIFY(sawBusy);
        QVERIFY(!keysTakenWhileBusy);
        QVERIFY(!pin->isBusy());
        QVERIFY(pin->key(1)->isEnabled());
        QVERIFY(pin->typed().isEmpty());
        // The digest alone takes a fifth of a second or more.
        const QString record = *PinScreen::getPin(pushed.preferences());
        const qint64 digestStart = threadCpuMs();
        QVERIFY(app_lock::recordMatches(record, QStringLiteral("2580")));
        const qint64 digest = threadCpuMs() - digestStart;
        QVERIFY2(worst < std::max<qint64>(digest * 3 / 4, 100),
                 qPrintable(QStringLiteral("held %1 ms, digest %2 ms").arg(worst).arg(digest)));
    }

    void twoSetupsOfOneCodeStoreDifferentDigests()
    {
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("p.ini"));
        PinScreen::setPin(preferences, "7777");
        const QString first = *PinScreen::getPin(preferences);
        PinScreen::setPin(preferences, "7777");
        const QString second = *PinScreen::getPin(preferences);
        QVERIFY(first != second);
        QVERIFY(PinScreen::matchesPin(preferences, "7777"));
        // A record that reads stays as it is.
        QCOMPARE(*PinScreen::getPin(preferences), second);
    }
};

TOVREL_REGISTER_TEST(PinScreenTest);
#include "pin_screen_test.moc"
