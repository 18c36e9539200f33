/*
 * Runs the real app widget against a scripted backend and checks which screen the user ends on:
 * sign-in, PIN or main. Replies are set on the fixture before the app is built, because the app
 * may call the backend as soon as it exists. shown() and shows() turn the navigator state into a
 * screen type, and snackText() reads the notice. A change that depends on a reply or on the digest
 * is waited for with QTRY macros, while plain checks cover what must already hold. The last test
 * needs no window and works on stored PIN records alone.
 */
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "l10n/language_picker.h"
#include "root/tovrel_teacher_app.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/pin_screen.h"
#include "screens/main_screen.h"
#include "state/teacher_auth_state.h"
#include "support/settled.h"
#include "widgets/dialogs.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// The code digest is slow on purpose; a loaded machine needs longer than the usual 5 s.
constexpr int kSlowWait = 20000;

// Holds the four fields a teacher reply needs to be readable. In session_test.cpp an object
// without a phone, or with a number as id, is refused.
Json rootTeacherJson()
{
    return Json{{"id", "t1"}, {"firstName", "Ali"}, {"lastName", "Valiyev"}, {"phone", "+998901112233"}};
}

// The screen the user sees: the top route, or what the initial page shows.
QWidget *shown(TovrelTeacherApp &app)
{
    // An empty stack gives null, which is returned as it is; shows() then answers false because
    // qobject_cast accepts null.
    QWidget *top = app.navigator()->top();
    // HomePage is just a container: the screen the user sees is its visible child.
    if (top && top->objectName() == QLatin1String("HomePage")) {
        // Direct children only, otherwise a label or button deep inside a screen could be returned
        // instead of the screen itself.
        for (QWidget *child : top->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            // isVisibleTo(top) ignores whether the window itself has been shown, so the tests can
            // ask before app.show(). isVisible() would be false for each child then.
            if (child->isVisibleTo(top))
                return child;
        }
    }
    return top;
}

template <typename Screen> bool shows(TovrelTeacherApp &app)
{
    return qobject_cast<Screen *>(shown(app)) != nullptr;
}

QString snackText(QWidget *window)
{
    // The text is read from the accessible name. A missing bar and a bar without text both give an
    // empty string, which is what the "no notice" checks rely on.
    auto *bar = window->findChild<QLabel *>(QStringLiteral("snackBar"));
    return bar ? bar->accessibleName() : QString();
}

} // namespace

class RootTest : public QObject {
    Q_OBJECT
private slots:
    void startWithoutTokenShowsSignInFromTheFirstFrame()
    {
        // Without an argument the fixture starts with no stored token.
        ApiFixture f;
        TovrelTeacherApp app(f.preferences, *f.api);
        // Asked before show() and again once the window is exposed, so a different first frame
        // would be caught.
        QVERIFY(shows<LoginScreen>(app));
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QVERIFY(shows<LoginScreen>(app));
        // The count means something only when no request is still on its way.
        QVERIFY(networkIdle(*f.api));
        QCOMPARE(f.backend.requestCount(), 0);
        QCOMPARE(app.setKey(), QStringLiteral("default"));
        QCOMPARE(app.windowTitle(), QStringLiteral("Tovrel — Ustoz"));
    }

    void rejectedTokenEndsOnSignIn()
    {
        ApiFixture f(QStringLiteral("stale"));
        // A subject left from the earlier session has to disappear together with the token.
        f.preferences.setString("selected_subject", "fizika");
        f.backend.onJson("GET", "/auth/me", 401, {{"message", "expired"}});
        f.backend.onJson("PATCH", "/auth/subject", 200, Json::object());
        TovrelTeacherApp app(f.preferences, *f.api);
        // The event loop has not run since the constructor, so the 401 cannot have been handled
        // yet and the progress page must still be there.
        QVERIFY(qobject_cast<QWidget *>(shown(app))->objectName() == QLatin1String("ProgressPage"));
        QTRY_VERIFY(shows<LoginScreen>(app));
        QVERIFY(!f.vault->stored());
        QVERIFY(!f.preferences.contains("selected_subject"));
        QCOMPARE(app.setKey(), QStringLiteral("default"));
        // The user was not working in the app yet, so a refused token at start ends on sign-in
        // silently, unlike the forced sign-out in the next test.
        QVERIFY(snackText(&app).isEmpty());
        // The subject was told once, for the set made at start with the stored token.
        const auto subjectRequests = [&f] {
            int count = 0;
            for (const auto &request : f.backend.requests())
                count += request.route == QLatin1String("/auth/subject");
            return count;
        };
        // First waits for the one request to arrive, then counts again once the network is quiet,
        // so that a late second request would show up.
        QTRY_COMPARE(subjectRequests(), 1);
        QVERIFY(networkIdle(*f.api));
        QCOMPARE(subjectRequests(), 1);
    }

    void acceptedTokenShowsMainAndSignsOutOnAnyLaterUnauthorized()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/auth/me", 200, rootTeacherJson());
        TovrelTeacherApp app(f.preferences, *f.api);
        app.resize(900, 700);
        app.show();
        QTRY_VERIFY(shows<MainScreen>(app));

        // Something pushed above the main screen goes too.
        app.navigator()->push(new QWidget);
        // Replaces the 200 reply that let the main screen open; the same route now refuses the
        // token.
        f.backend.onJson("GET", "/auth/me", 401, {{"message", "blocked"}});
        // The call goes straight to the API object, not through the auth state, so the sign-out
        // has to come from the 401 itself.
        failureOf(f.api->getMe());
        // Depth 1 means the pushed widget is gone and just the initial page is left.
        QTRY_COMPARE(app.navigator()->depth(), 1);
        QTRY_VERIFY(shows<LoginScreen>(app));
        QCOMPARE(snackText(&app),
                 QStringLiteral("Hisobingiz administrator tomonidan bloklangan yoki o'chirilgan."));
        QVERIFY(!f.vault->stored());
    }

    // Whatever was open above the main screen when the account was blocked closes with it.
    void forcedSignOutClosesWhatWasOpen_data()
    {
        // Each row names one kind of thing to open; the test body maps the word to the call that
        // opens it.
        QTest::addColumn<QString>("open");
        QTest::newRow("language sheet") << "sheet";
        QTest::newRow("confirm dialog") << "dialog";
        QTest::newRow("picker window") << "picker";
    }
    void forcedSignOutClosesWhatWasOpen()
    {
        QFETCH(QString, open);
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/auth/me", 200, rootTeacherJson());
        TovrelTeacherApp app(f.preferences, *f.api);
        app.resize(900, 700);
        app.show();
        QTRY_VERIFY(shows<MainScreen>(app));
        QWidget *screen = shown(app);
        // The dialog deletes itself on close, so a guarded pointer is needed: it turns null and
        // can still be tested at the end.
        QPointer<QDialog> picker;
        if (open == QLatin1String("sheet")) {
            showLanguagePicker(screen);
        } else if (open == QLatin1String("dialog")) {
            showConfirmDialog(screen, "Chiqish", "Chiqmoqchimisiz?", "Bekor qilish", "Chiqish", true);
        } else {
            // A QDialog is a window of its own and not a ModalLayer, so openLayers() does not see
            // it and it is checked separately. open() returns at once, where exec() would block
            // the test here.
            picker = new QDialog(&app);
            picker->setAttribute(Qt::WA_DeleteOnClose);
            picker->open();
        }
        // A closed layer may still be a child of the app for a while, so existence alone does not
        // count: it must be both not closed and visible.
        const auto openLayers = [&app] {
            int count = 0;
            for (ModalLayer *layer : app.findChildren<ModalLayer *>())
                count += !layer->isClosed() && layer->isVisible();
            return count;
        };
        // Makes sure exactly one thing is open beforehand; without it the zero expected below
        // would prove nothing.
        QCOMPARE(openLayers() + (picker && picker->isVisible() ? 1 : 0), 1);

        f.backend.onJson("GET", "/auth/me", 401, {{"message", "blocked"}});
        failureOf(f.api->getMe());
        QTRY_VERIFY(shows<LoginScreen>(app));
        QTRY_COMPARE(openLayers(), 0);
        // Null means the dialog was closed and deleted, which is as good as hidden.
        QVERIFY(!picker || !picker->isVisible());
        QCOMPARE(app.navigator()->depth(), 1);
    }

    void signOutLeavesOnlySignInWithoutNotice()
    {
        ApiFixture f;
        f.backend.onJson("POST", "/auth/login", 200, {{"token", "t"}, {"teacher", rootTeacherJson()}});
        TovrelTeacherApp app(f.preferences, *f.api);
        app.show();
        auto *login = qobject_cast<LoginScreen *>(shown(app));
        QVERIFY(login);
        // The fields come in the order of the widget tree: the phone first, the password second.
        const auto fields = login->findChildren<QLineEdit *>();
        QVERIFY(fields.size() >= 2);
        QTest::keyClicks(fields[0], "901112233");
        QTest::keyClicks(fields[1], "secret");
        // Return in the password field submits the form, so no button has to be found.
        QTest::keyClick(fields[1], Qt::Key_Return);
        QTRY_VERIFY(shows<MainScreen>(app));
        QCOMPARE(app.navigator()->depth(), 1);

        // The same end as a forced sign-out, but asked for by the user, hence no notice below.
        await(app.authState().logout());
        QTRY_VERIFY(shows<LoginScreen>(app));
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(snackText(&app).isEmpty());
    }

    void pinIsAskedOncePerRun()
    {
        ApiFixture f(QStringLiteral("tok"));
        // The PIN must be stored before the app is built, since the app decides at start whether
        // to ask for it.
        PinScreen::setPin(f.preferences, "4821");
        // The record must not hold the code in readable form.
        QVERIFY(!f.preferences.getString("app_pin_code")->contains("4821"));
        f.backend.onJson("GET", "/auth/me", 200, rootTeacherJson());
        f.backend.onJson("POST", "/auth/login", 200, {{"token", "t2"}, {"teacher", rootTeacherJson()}});
        TovrelTeacherApp app(f.preferences, *f.api);
        app.show();
        QTRY_VERIFY_WITH_TIMEOUT(shows<PinScreen>(app), kSlowWait);
        // The keypad also takes digits from the keyboard.
        auto *entry = app.findChild<PinScreen *>();
        QTest::keyClicks(entry, "1111");
        // The wrong code is checked after a short pause and cleared; typing on before that would
        // be cut off at four digits.
        QTRY_VERIFY_WITH_TIMEOUT(entry->typed().isEmpty(), kSlowWait);
        QVERIFY(shows<PinScreen>(app));
        QTest::keyClicks(entry, "4821");
        QTRY_VERIFY_WITH_TIMEOUT(shows<MainScreen>(app), kSlowWait);

        // Signing out and in again in the same run does not ask again.
        await(app.authState().logout());
        QTRY_VERIFY_WITH_TIMEOUT(shows<LoginScreen>(app), kSlowWait);
        // login() gives an error text or nothing, so nullopt means success.
        QCOMPARE(await(app.authState().login("p", "w")), std::nullopt);
        // Searches the whole widget tree, so a PIN screen hidden behind another page would fail
        // too.
        QVERIFY(!app.findChild<PinScreen *>());
    }

    void pinRecords_data()
    {
        // Records that must not accept a code. "1234" equals the code tried, so a plain text
        // comparison would let it in. 999999999 iterations would keep the digest busy far too
        // long, so the count has to be refused before computing. An empty digest would match
        // everything if zero bytes were compared.
        QTest::addColumn<QString>("stored");
        QTest::newRow("garbage") << "1234";
        QTest::newRow("wrong scheme") << "md5$1$AA==$AA==";
        QTest::newRow("huge iterations") << "pbkdf2-sha256$999999999$AA==$AA==";
        QTest::newRow("empty digest") << "pbkdf2-sha256$10$AA==$";
    }

    void pinRecords()
    {
        QFETCH(QString, stored);
        QTemporaryDir folder;
        Preferences preferences(folder.filePath("p.ini"));
        preferences.setString("app_pin_code", stored);
        QVERIFY(!PinScreen::matchesPin(preferences, "1234"));
        // Setting a new PIN replaces an unusable record.
        PinScreen::setPin(preferences, "1234");
        QVERIFY(PinScreen::matchesPin(preferences, "1234"));
        QVERIFY(!PinScreen::matchesPin(preferences, "1235"));
        PinScreen::removePin(preferences);
        QVERIFY(!PinScreen::getPin(preferences));
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included after the class, so the include
// below has to stay at the end.
TOVREL_REGISTER_TEST(RootTest);
#include "root_test.moc"
