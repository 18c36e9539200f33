/*
 * Drives the registration flow through simulated mouse and key input, from the sign-in screen
 * through the Telegram confirmation to the first specialisation choice, against a fake backend
 * whose answers each test sets up. Registration starts the signed-out application, opens the form
 * and offers the steps the tests share: fill, tick, then confirm once the sign-up button has been
 * pressed. A test registers its backend answers before the press that needs them, then checks the
 * screen, the navigator's stack and the requests the backend recorded. The interface language
 * lives in a singleton that outlasts a test, so it is put back after each one.
 */
#include "support/test_main.h"

#include "shell_support.h"

#include "screens/auth/login_screen.h"
#include "screens/auth/offer_agreement.h"
#include "screens/auth/register_screen.h"
#include "screens/auth/telegram_verify_screen.h"
#include "screens/subject/mutaxassislik_tanlash_screen.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// The five texts in the order the form shows them to fill(). Being a plain aggregate, it can be
// built straight from a braced list, so the member order must match the field order in the rows of
// rules_data().
struct Form {
    QString firstName;
    QString lastName;
    QString phone;
    QString password;
    QString confirmation;
};

// Finds the message bar by its object name and reads its accessible name. Without a bar it gives
// an empty string, so a comparison fails with a readable message instead of dereferencing null.
QString registerScreenSnackText(QWidget *window)
{
    auto *bar = window->findChild<QLabel *>(QStringLiteral("snackBar"));
    return bar ? bar->accessibleName() : QString();
}

// Walks the list backwards, so the newest request to the route wins when there are several, and
// gives null when there is none. The pointer refers into the caller's list: the list has to
// outlive every use of it.
const FakeBackend::Request *lastTo(const QList<FakeBackend::Request> &requests, const QString &route)
{
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->route == route)
            return &*it;
    }
    return nullptr;
}

// The signed-out application with the registration screen opened from the sign-in screen.
struct Registration {
    // No token is given, so the application starts at the sign-in screen, and the form is reached
    // by pressing its button. If something else ends up on top, the cast leaves screen null;
    // signInScreenOpensAndReturns checks that case.
    explicit Registration(QSize size = QSize(600, 900)) : app(std::nullopt, size)
    {
        auto *login = app.find<LoginScreen>();
        QTest::mouseClick(login->registerButton(), Qt::LeftButton);
        screen = qobject_cast<RegisterScreen *>(app.root->navigator()->top());
    }

    // Replaces whatever the fields hold with the given texts. The texts arrive as key events, so
    // the fields react as they would to a person typing, including any change made to the text on
    // the way.
    void fill(const Form &form)
    {
        const auto type = [](AppTextField *field, const QString &text) {
            // Key clicks insert into the existing text, so without clearing first a second fill
            // would add to the old content.
            field->edit()->clear();
            QTest::keyClicks(field->edit(), text);
        };
        type(screen->firstNameField(), form.firstName);
        type(screen->lastNameField(), form.lastName);
        type(screen->phoneField(), form.phone);
        type(screen->passwordField(), form.password);
        type(screen->confirmationField(), form.confirmation);
    }
    // A click toggles the box, so calling this twice leaves the offer unaccepted.
    void tick() { QTest::mouseClick(screen->offer()->box(), Qt::LeftButton); }
    // The confirmation that the backend answers at once: sent, then verified.
    void confirmationAnswers(const char *code)
    {
        // Call this before the sign-up button is pressed, as the first request follows that press.
        // The status route is matched by prefix, so one handler answers whatever comes after the
        // last slash, and it reports the code as sent from the first question on.
        FakeBackend &backend = app.fixture.backend;
        backend.onJson("POST", "/telegram/register/init", 200, {{"code", code}, {"botEnabled", true}});
        backend.onPrefix("GET", "/telegram/register/status/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, {{"otpSent", true}});
        });
        backend.onJson("POST", "/telegram/register/verify", 200, {{"verified", true}});
    }
    // The result of the wait is dropped and the top screen is looked up again, so a timeout shows
    // as a null return. If the confirmation is already on top, it is simply returned.
    TelegramVerifyScreen *waitForConfirmation()
    {
        shell::waitUntil(
            [this] { return qobject_cast<TelegramVerifyScreen *>(app.root->navigator()->top()); });
        return qobject_cast<TelegramVerifyScreen *>(app.root->navigator()->top());
    }
    // Types the six digits the bot sent and confirms them.
    bool confirm(const QString &digits)
    {
        // Digits may be typed only once the screen reports that the code was sent. If the screen
        // never opens, or that report does not come within 5000 ms, the answer is false and
        // nothing is typed.
        TelegramVerifyScreen *verify = waitForConfirmation();
        if (!verify || !shell::waitUntil([verify] { return verify->isCodeSent(); }, 5000))
            return false;
        QTest::keyClicks(verify->codeField(), digits);
        QTest::mouseClick(verify->verifyButton(), Qt::LeftButton);
        // True means only that another screen has taken the top. The registration request may
        // still be under way, so callers wait separately for its outcome. An empty stack is
        // excluded explicitly, because the cast of a null top is null too and would otherwise
        // count as success.
        return shell::waitUntil([this] {
            return app.root->navigator()->top() != nullptr &&
                   !qobject_cast<TelegramVerifyScreen *>(app.root->navigator()->top());
        });
    }

    // Declared before screen, so the application is already built when the constructor's body
    // looks for the sign-in screen.
    shell::ShellApp app;
    // A guarded pointer: it turns null when the form is destroyed, which signUpEndToEnd uses to
    // prove that the form is gone and not merely covered.
    QPointer<RegisterScreen> screen;
};

// Passes all the rules once the offer is ticked. Tests that need a variation change one field of a
// copy.
const Form kValid{QStringLiteral("Aziza"), QStringLiteral("Karimova"), QStringLiteral("+998901112233"),
                  QStringLiteral("secret1"), QStringLiteral("secret1")};

} // namespace

// Every test builds its own Registration, so windows, stack and backend start fresh; only the
// locale carries over from one to the next.
class RegisterScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, also after a failed one.
    // Without it an "en" row would leave the following tests in English, while most of them
    // compare Uzbek texts.
    void cleanup() { LocaleController::instance().setLocale(QStringLiteral("uz")); }

    void signInScreenOpensAndReturns()
    {
        Registration registration;
        QVERIFY(registration.screen);
        // The form lies over the sign-in screen, which stays on the stack; the link back therefore
        // has to uncover it, bringing the depth from 2 to 1.
        QCOMPARE(registration.app.root->navigator()->depth(), 2);
        QVERIFY(!registration.screen->signUpButton()->isEnabled());
        QVERIFY(!registration.screen->errorText());
        QTest::mouseClick(registration.screen->loginLink(), Qt::LeftButton);
        QTRY_COMPARE(registration.app.root->navigator()->depth(), 1);
        QVERIFY(registration.app.find<LoginScreen>()->isVisible());
    }

    // The five rules in their order, in both languages; Enter in the confirmation runs them even
    // while the button waits for the tick.
    void rules_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("error");
        // Expected in both languages: this message stays in Uzbek when the interface is English.
        const QString phoneText =
            QStringLiteral("Telefon raqami noto'g'ri formatda (masalan: +998901234567)");
        struct Row {
            const char *name;
            QStringList fields;
            bool ticked;
            QString uz;
            QString en;
        };
        // Several rows break more than one rule and so fix the order. "empty everything" also has
        // a bad phone and no tick, yet the empty-field message wins. "short mismatch" has two
        // passwords of three characters, and the mismatch is reported before the length. An empty
        // confirmation counts as a mismatch, not as an empty field. Blanks are trimmed before
        // comparing and counting: "  abcde  " has nine characters, equals "abcde" after trimming
        // and then fails as five.
        const QList<Row> rows{
            {"empty first name",
             {"", "K", "+998901112233", "secret1", "secret1"},
             true,
             "Barcha maydonlarni to'ldiring",
             "Please fill in all fields"},
            {"blank password",
             {"A", "K", "+998901112233", "   ", ""},
             true,
             "Barcha maydonlarni to'ldiring",
             "Please fill in all fields"},
            {"empty everything, bad phone later",
             {"", "", "12", "", ""},
             false,
             "Barcha maydonlarni to'ldiring",
             "Please fill in all fields"},
            {"eight digits", {"A", "K", "+99890111223", "secret1", "secret1"}, true, phoneText, phoneText},
            {"ten digits", {"A", "K", "+9989011122334", "secret1", "secret1"}, true, phoneText, phoneText},
            {"no 998", {"A", "K", "+997901112233", "secret1", "secret1"}, true, phoneText, phoneText},
            {"letters", {"A", "K", "+99890111223a", "secret1", "secret1"}, true, phoneText, phoneText},
            {"plus inside", {"A", "K", "998+901112233", "secret1", "secret1"}, true, phoneText, phoneText},
            {"empty confirmation",
             {"A", "K", "+998901112233", "secret1", ""},
             true,
             "Parollar mos kelmadi",
             "Passwords do not match"},
            {"short mismatch",
             {"A", "K", "+998901112233", "abc", "abd"},
             true,
             "Parollar mos kelmadi",
             "Passwords do not match"},
            {"five characters",
             {"A", "K", "+998901112233", "abcde", "abcde"},
             true,
             "Parol kamida 6 ta belgi bo'lsin",
             "Password must be at least 6 characters"},
            {"blanks around five",
             {"A", "K", "+998901112233", "  abcde  ", "abcde"},
             true,
             "Parol kamida 6 ta belgi bo'lsin",
             "Password must be at least 6 characters"},
            {"offer not ticked",
             {"A", "K", "+998901112233", "secret1", "secret1"},
             false,
             "Davom etish uchun oferta shartlarini qabul qiling",
             "Please accept the offer agreement to continue"},
        };
        // Each case becomes two rows, one per language, so 13 cases give 26 runs, each with its
        // own window.
        for (const Row &row : rows) {
            QTest::addRow("uz: %s", row.name) << "uz" << row.fields << row.ticked << row.uz;
            QTest::addRow("en: %s", row.name) << "en" << row.fields << row.ticked << row.en;
        }
    }
    void rules()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, fields);
        QFETCH(bool, ticked);
        QFETCH(QString, error);
        Registration registration;
        // The switch comes after the form was built in Uzbek, so the error has to follow the
        // current language and not the one at construction.
        LocaleController::instance().setLocale(language);
        registration.fill({fields[0], fields[1], fields[2], fields[3], fields[4]});
        if (ticked)
            registration.tick();
        QTest::keyClick(registration.screen->confirmationField()->edit(), Qt::Key_Return);
        // A missing error is compared as empty text, so the failure shows both strings.
        QCOMPARE(registration.screen->errorText().value_or(QString()), error);
        // The zero below means something only once the network is idle; a request still on its way
        // would otherwise be missed.
        QVERIFY(networkIdle(*registration.app.fixture.api));
        QCOMPARE(registration.app.root->navigator()->top(), registration.screen.data());
        QCOMPARE(
            shell::requestsTo(registration.app.fixture.backend, QStringLiteral("/telegram/register/init")),
            0);
        // Any change of a field hides the error box.
        QTest::keyClicks(registration.screen->lastNameField()->edit(), "x");
        QVERIFY(!registration.screen->errorText());
    }

    // The phone goes on cleaned: blanks, dashes and brackets out, the plus only if typed.
    void phoneIsCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plus and separators") << " +998 (90) 111-22-33 "
                                             << "+998901112233";
        QTest::newRow("without plus") << "998 90 111 22 33"
                                      << "998901112233";
    }
    void phoneIsCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        Registration registration;
        // This test never completes a confirmation. It needs the first request only for its body,
        // so the answer carries no code.
        registration.app.fixture.backend.onJson("POST", "/telegram/register/init", 200,
                                                {{"botEnabled", false}});
        Form form = kValid;
        form.phone = typed;
        registration.fill(form);
        registration.tick();
        QVERIFY(registration.screen->signUpButton()->isEnabled());
        QTest::mouseClick(registration.screen->signUpButton(), Qt::LeftButton);
        QVERIFY(registration.waitForConfirmation());
        QVERIFY(registration.app.fixture.backend.waitForRequests(1));
        // If the key is absent, value() gives an empty string and the comparison fails instead of
        // throwing.
        QCOMPARE(QString::fromStdString(
                     registration.app.fixture.backend.requests().first().json().value("phone", "")),
                 sent);
        // Going back without a code shows nothing and keeps the form.
        QTest::keyClick(registration.waitForConfirmation(), Qt::Key_Escape);
        QTRY_COMPARE(registration.app.root->navigator()->top(), registration.screen.data());
        QVERIFY(networkIdle(*registration.app.fixture.api));
        QVERIFY(!registration.screen->errorText());
        QVERIFY(!registration.screen->isSending());
        // The cleaning applies to what is sent; the field keeps the text as typed, separators
        // included.
        QCOMPARE(registration.screen->phoneField()->edit()->text(), typed);
    }

    void tapOnEmptyPhoneFillsThePrefix()
    {
        Registration registration;
        QLineEdit *phone = registration.screen->phoneField()->edit();
        // Clicks near the left edge at mid-height, well inside the edit. The cursor must end at 4,
        // the length of "+998", so that the next digits follow the prefix.
        QTest::mouseClick(phone, Qt::LeftButton, {}, QPoint(20, phone->height() / 2));
        QCOMPARE(phone->text(), QStringLiteral("+998"));
        QCOMPARE(phone->cursorPosition(), 4);
    }

    // End to end: the code of the exchange goes with the form, then the first specialisation
    // choice leaves the main screen alone on the stack.
    void signUpEndToEnd()
    {
        Registration registration;
        FakeBackend &backend = registration.app.fixture.backend;
        registration.confirmationAnswers("reg-77");
        Json teacher = shell::sampleTeacher();
        // The new teacher comes back without a specialisation, which is what the choice screen
        // then fills in.
        teacher["specializationKey"] = nullptr;
        backend.onJson("POST", "/auth/register", 200, {{"token", "new-token"}, {"teacher", teacher}});
        backend.onJson("PATCH", "/auth/specialization", 200, shell::sampleTeacher());
        Form form = kValid;
        // The confirmation stays "secret1", so the form passes only because blanks are trimmed,
        // and the body checked below must carry the trimmed password.
        form.password = QStringLiteral("  secret1 ");
        registration.fill(form);
        registration.tick();
        QTest::mouseClick(registration.screen->signUpButton(), Qt::LeftButton);
        QVERIFY(registration.confirm(QStringLiteral("135790")));
        QTRY_VERIFY(qobject_cast<MutaxassislikTanlashScreen *>(registration.app.root->navigator()->top()));
        auto *choice = qobject_cast<MutaxassislikTanlashScreen *>(registration.app.root->navigator()->top());
        QVERIFY(!choice->isChange());
        QVERIFY(!registration.screen);
        QCOMPARE(registerScreenSnackText(registration.app.window.get()),
                 QStringLiteral("Muvaffaqiyatli ro'yxatdan o'tdingiz!"));
        // A local copy, because lastTo() returns a pointer into the list it is given.
        const auto requests = backend.requests();
        const FakeBackend::Request *sent = lastTo(requests, QStringLiteral("/auth/register"));
        QVERIFY(sent);
        // telegramCode is "reg-77", the code from the init answer, and not the digits 135790 typed
        // on the confirmation screen.
        QCOMPARE(shell::dump(sent->json()), shell::dump(Json{{"firstName", "Aziza"},
                                                             {"lastName", "Karimova"},
                                                             {"phone", "+998901112233"},
                                                             {"password", "secret1"},
                                                             {"telegramCode", "reg-77"},
                                                             {"platform", "desktop"}}));
        QVERIFY(registration.app.root->authState().teacher());

        // Back does nothing at the first choice.
        const int depth = registration.app.root->navigator()->depth();
        QTest::keyClick(choice, Qt::Key_Escape);
        // Pending work is allowed to finish first, so a late pop would show in the depth.
        QVERIFY(networkIdle(*registration.app.fixture.api));
        QCOMPARE(registration.app.root->navigator()->depth(), depth);
        QCOMPARE(registration.app.root->navigator()->top(), choice);

        QTest::mouseClick(choice->card(QStringLiteral("matematika")), Qt::LeftButton);
        QTest::mouseClick(choice->confirmButton(), Qt::LeftButton);
        // Depth 1 shows that the choice and everything below it were replaced, so there is no way
        // back into the registration.
        QTRY_COMPARE(registration.app.root->navigator()->depth(), 1);
        QVERIFY(registration.app.waitForMain());
        // The list is fetched again, since the earlier copy was taken before this request was
        // sent.
        QCOMPARE(shell::dump(lastTo(backend.requests(), QStringLiteral("/auth/specialization"))->json()),
                 shell::dump(Json{{"key", "matematika"}}));
    }

    // A phone that is already registered is refused after the confirmation; the form stays.
    void conflictAfterConfirmationKeepsTheForm()
    {
        Registration registration;
        registration.confirmationAnswers("reg-9");
        // The status decides the message: the form shows its own Uzbek text, not the backend's
        // "exists".
        registration.app.fixture.backend.onJson("POST", "/auth/register", 409, {{"message", "exists"}});
        registration.fill(kValid);
        registration.tick();
        QTest::mouseClick(registration.screen->signUpButton(), Qt::LeftButton);
        QVERIFY(!registration.screen->errorText());
        QVERIFY(registration.confirm(QStringLiteral("111111")));
        // Waited for, because confirm() returns as soon as the confirmation screen leaves the top,
        // possibly before the 409 has been handled.
        QTRY_COMPARE(registration.screen->errorText().value_or(QString()),
                     QStringLiteral("Bu telefon allaqachon ro'yxatdan o'tgan"));
        QCOMPARE(registration.app.root->navigator()->top(), registration.screen.data());
        QVERIFY(!registration.screen->isSending());
        QVERIFY(registration.screen->signUpButton()->isEnabled());
        QVERIFY(registration.screen->offerAccepted());
        QCOMPARE(registration.screen->firstNameField()->edit()->text(), kValid.firstName);
        QCOMPARE(registration.screen->passwordField()->edit()->text(), kValid.password);
        QVERIFY(!registration.app.root->authState().teacher());
        // The next press goes through a new confirmation.
        QTest::mouseClick(registration.screen->signUpButton(), Qt::LeftButton);
        QVERIFY(registration.waitForConfirmation());
        // One init request for each press: the code from the first confirmation is not used again.
        QTRY_COMPARE(
            shell::requestsTo(registration.app.fixture.backend, QStringLiteral("/telegram/register/init")),
            2);
    }

    void eyesToggleEachFieldAlone()
    {
        Registration registration;
        RegisterScreen *screen = registration.screen;
        QCOMPARE(screen->passwordField()->edit()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen->confirmationField()->edit()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(screen->passwordEye(), Qt::LeftButton);
        QCOMPARE(screen->passwordField()->edit()->echoMode(), QLineEdit::Normal);
        // The icon changes along with the echo mode: EyeOff while the text is readable, Eye while
        // it is hidden.
        QCOMPARE(screen->passwordEye()->icon(), AppIcon::EyeOff);
        QCOMPARE(screen->confirmationField()->edit()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen->confirmationEye()->icon(), AppIcon::Eye);
    }

    // The tick box, the sentence and the agreement sheet.
    void offerSheet()
    {
        Registration registration;
        RegisterScreen *screen = registration.screen;
        registration.fill(kValid);
        // Everything but the tick is valid, so this produces the offer error. The steps below need
        // it on screen to show that closing the sheet keeps it and accepting clears it.
        QTest::keyClick(screen->confirmationField()->edit(), Qt::Key_Return);
        QVERIFY(screen->errorText());

        // The sentence opens the sheet; its close icon leaves the tick as it was.
        QTest::mouseClick(screen->offer()->sentence(), Qt::LeftButton);
        auto *sheet = registration.app.window->findChild<OfferAgreementSheet *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->fraction(), 0.85);
        // Two pixels are allowed for rounding: with a sheet 900 high, 0.85 gives 765, and a card
        // of 763 to 767 passes.
        QVERIFY(std::abs(sheet->card()->height() - 0.85 * sheet->height()) <= 2);
        QCOMPARE(sheet->button()->text(), QStringLiteral("Qabul qilaman"));
        QTest::mouseClick(sheet->closeIcon(), Qt::LeftButton);
        // Waits until the sheet is destroyed and not just hidden, so the lookup after the next
        // click cannot find the old one.
        QTRY_VERIFY(!registration.app.window->findChild<OfferAgreementSheet *>());
        QVERIFY(!screen->offerAccepted());
        QVERIFY(screen->errorText());

        // Accepting ticks the box and clears the error.
        QTest::mouseClick(screen->offer()->sentence(), Qt::LeftButton);
        sheet = registration.app.window->findChild<OfferAgreementSheet *>();
        // The fraction is held between 0.5 and 0.95: 0.2 is raised to the lower bound, and 1.0
        // below is cut to the upper one.
        sheet->setFraction(0.2);
        QCOMPARE(sheet->fraction(), 0.5);
        sheet->setFraction(1.0);
        QCOMPARE(sheet->fraction(), 0.95);
        QTest::mouseClick(sheet->button(), Qt::LeftButton);
        QVERIFY(screen->offerAccepted());
        QVERIFY(!screen->errorText());
        QVERIFY(screen->signUpButton()->isEnabled());
        // The box unticks again.
        QTest::mouseClick(screen->offer()->box(), Qt::LeftButton);
        QVERIFY(!screen->offerAccepted());
        QVERIFY(!screen->signUpButton()->isEnabled());
    }

    void offerTextsByLanguage()
    {
        Registration registration;
        LocaleController::instance().setLocale(QStringLiteral("en"));
        QCOMPARE(registration.screen->offer()->sentence()->accessibleName(),
                 QStringLiteral("I accept the public offer agreement"));
        // Opened directly and not through the sentence, so the button offers closing in place of
        // accepting.
        OfferAgreementSheet *sheet = showOfferAgreementSheet(registration.screen);
        QCOMPARE(sheet->title()->text(), QStringLiteral("Public offer agreement"));
        QCOMPARE(sheet->button()->text(), QStringLiteral("Close"));
        // Only the title and the button follow the language; the agreement itself remains Uzbek
        // under the English locale, as the checks below show.
        QCOMPARE(sheet->text()->text(), offerAgreementText());
        QVERIFY(offerAgreementText().startsWith(QStringLiteral("1. ATAMALAR VA TA'RIFLAR")));
        QVERIFY(offerAgreementText().contains(QStringLiteral("[Sizning F.I.O.]")));
        QVERIFY(offerAgreementText().contains(QStringLiteral("\n\n5. YAKUNIY QOIDALAR\n")));
        // Only closes: the registration's tick stays clear.
        QTest::mouseClick(sheet->button(), Qt::LeftButton);
        QVERIFY(!registration.screen->offerAccepted());
        // The sentence must be retranslated on the screen that is already open, in this direction
        // as well.
        LocaleController::instance().setLocale(QStringLiteral("uz"));
        QCOMPARE(registration.screen->offer()->sentence()->accessibleName(),
                 QStringLiteral("Men ommaviy oferta shartnomasi shartlarini qabul qilaman"));
    }
};

TOVREL_REGISTER_TEST(RegisterScreenTest);
#include "register_screen_test.moc"
