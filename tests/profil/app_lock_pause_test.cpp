/*
 * Drives the PIN lock screen with wrong and right codes under a clock the tests control, and
 * checks the pause that follows too many failures. Time comes from the replaceable
 * app_lock::clock, so a test moves a local variable instead of waiting. The failure count and the
 * end of the pause are kept in the preferences, which is why they outlast a single screen.
 */
#include "profil_support.h"

#include "support/test_main.h"

#include "screens/auth/pin_screen.h"
#include "services/app_lock_throttle.h"
#include "widgets/navigator.h"

using namespace profiltest;

namespace {

const QString kWrong = QStringLiteral("Noto'g'ri kod. Qayta urinib ko'ring.");

PinScreen *pushLock(ProfileApp &f)
{
    auto *pin = new PinScreen(f.app.fixture.preferences, PinScreenMode::enter);
    Navigator::of(f.profile)->push(pin);
    return pin;
}

} // namespace

class AppLockPauseTest : public QObject {
    Q_OBJECT
private slots:
    // The tests install a clock that refers to one of their own locals, so it has to be replaced
    // before anything reads the time after they return.
    void cleanup()
    {
        app_lock::clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    }

    void wrongCodesPauseTheKeypad()
    {
        qint64 now = 1800000000000LL;
        app_lock::clock = [&now] { return now; };
        ProfileApp f;
        QVERIFY(f.profile);
        Preferences &preferences = f.app.fixture.preferences;
        // A code stored the way sign-up stores it.
        PinScreen::setPin(preferences, "1234");
        PinScreen *pin = pushLock(f);
        QTRY_VERIFY(pin->isVisible());

        // Starting at 1 leaves the last of the kFreeTries codes for after the loop, where it
        // begins the pause.
        for (int i = 1; i < app_lock::kFreeTries; ++i) {
            typeCode(pin, "0000");
            QTRY_COMPARE(app_lock::failures(preferences), i);
            QTRY_VERIFY(!pin->isBusy());
            QVERIFY(pin->key(0)->isEnabled());
            QCOMPARE(pin->errorLine()->text(), kWrong);
        }
        typeCode(pin, "0000");
        QTRY_COMPARE(pin->pauseSecondsLeft(), 30);
        QTRY_VERIFY(!pin->isBusy());
        QVERIFY(!pin->key(0)->isEnabled());
        QCOMPARE(pin->errorLine()->text(), kWrong + QStringLiteral("\n30"));
        // Keys typed meanwhile are not taken.
        QTest::keyClick(pin, Qt::Key_1);
        QVERIFY(pin->typed().isEmpty());

        // 30 s less 10.5 s leaves 19.5 s, shown as 20, so seconds are rounded up. The next 20 s go
        // past the end.
        now += 10500;
        QTRY_COMPARE(pin->errorLine()->text(), kWrong + QStringLiteral("\n20"));
        now += 20000;
        QTRY_VERIFY(pin->key(0)->isEnabled());
        QCOMPARE(pin->errorLine()->text(), kWrong);

        // The next wrong code pauses twice as long, and a new lock screen keeps the pause.
        typeCode(pin, "9999");
        QTRY_COMPARE(pin->pauseSecondsLeft(), 60);
        // Built on the same preferences but never shown, so its pause can only come from what was
        // stored.
        auto *restarted = new PinScreen(preferences, PinScreenMode::enter);
        QCOMPARE(restarted->pauseSecondsLeft(), 60);
        QVERIFY(!restarted->key(0)->isEnabled());
        QCOMPARE(restarted->errorLine()->text(), kWrong + QStringLiteral("\n60"));
        delete restarted;

        now += 61000;
        QTRY_VERIFY(pin->key(0)->isEnabled());
        // The right code takes the screen off the navigator, which may delete it, so the guard is
        // set before typing.
        QPointer<PinScreen> guard(pin);
        typeCode(pin, "1234");
        QTRY_VERIFY(!guard || !Navigator::holds(guard));
        QCOMPARE(app_lock::failures(preferences), 0);
        QCOMPARE(app_lock::pausedUntil(preferences), 0);
    }

    void otherModesAreNotPaused()
    {
        qint64 now = 1800000000000LL;
        app_lock::clock = [&now] { return now; };
        ProfileApp f;
        QVERIFY(f.profile);
        Preferences &preferences = f.app.fixture.preferences;
        PinScreen::setPin(preferences, "1234");
        // Enough failures to pause a screen in enter mode.
        for (int i = 0; i < app_lock::kFreeTries; ++i)
            app_lock::countFailure(preferences);
        PinScreen change(preferences, PinScreenMode::change);
        QCOMPARE(change.pauseSecondsLeft(), 0);
        QVERIFY(change.key(0)->isEnabled());
        // A pause stored far ahead (a clock set back) lasts at most the longest pause.
        preferences.setString(QStringLiteral("app_pin_paused_until"),
                              QString::number(now + 100LL * 3600 * 1000));
        QCOMPARE(app_lock::secondsLeft(preferences), int(app_lock::kLongestPauseMs / 1000));
    }
};

TOVREL_REGISTER_TEST(AppLockPauseTest);
#include "app_lock_pause_test.moc"
