/*
 * Checks how the language is looked up, loaded, saved and switched, and that visible texts follow
 * it without the screens being rebuilt. LocaleController is one instance for the whole process, so
 * the tests share it, and cleanup() puts Uzbek back after each run. Low-level tests drive the
 * controller with a bare ApiFixture; the others build a ShellApp, act on it through clicks and
 * dialogs, and compare texts found by object name. The sheet named LanguagePicker is reached both
 * from the sign-in screen and from the profile tab.
 */
#include "support/test_main.h"

#include "shell_support.h"

#include "l10n/app_localizations.h"
#include "screens/auth/login_screen.h"
#include "screens/bildirishnomalar/bildirishnomalar_screen.h"
#include "screens/profil/profil_screen.h"
#include "utils/export_file.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// A label that is not found gives a text such as "<missing loginHeading>", so the failing
// comparison names the label instead of crashing on a null pointer.
QString labelText(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Every two-language text of the sign-in screen, in the order a person reads them.
QStringList loginTexts(LoginScreen *login)
{
    // The order must match the literal lists in pickerSwitchesEveryText(), which are compared
    // element by element. Text fields contribute their accessible name, as their own text is what
    // the user types.
    return {login->languageChip()->text(),
            labelText(login, "loginSubtitle"),
            labelText(login, "loginHeading"),
            labelText(login, "loginHeadingLine"),
            login->phoneField()->edit()->accessibleName(),
            login->passwordField()->edit()->accessibleName(),
            login->resetLink()->text(),
            login->signInButton()->text(),
            login->registerButton()->text()};
}

} // namespace

class LocalisationTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row as well as after each plain test, even a failed one,
    // so a row that switched to English cannot affect the next.
    void cleanup() { LocaleController::instance().setLocale(QStringLiteral("uz")); }

    // The lookup itself is strict and throws on an unsupported code; falling back to Uzbek is the
    // job of LocaleController::load(), tested further down.
    void lookup()
    {
        QVERIFY(lookupAppLocalizations(QStringLiteral("uz")).isUzbek());
        QVERIFY(!lookupAppLocalizations(QStringLiteral("en")).isUzbek());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lookupAppLocalizations(QStringLiteral("ru")));
    }

    void contentStatusLabel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("en");
        QTest::newRow("published") << "published"
                                   << "Nashr etilgan"
                                   << "Published";
        QTest::newRow("archived") << "archived"
                                  << "Arxivlangan"
                                  << "Archived";
        QTest::newRow("scheduled") << "scheduled"
                                   << "Rejalashtirilgan"
                                   << "Scheduled";
        QTest::newRow("draft") << "draft"
                               << "Qoralama"
                               << "Draft";
        // A status outside the known set is labelled as a draft, and so is an empty one.
        QTest::newRow("unknown") << "pending"
                                 << "Qoralama"
                                 << "Draft";
        QTest::newRow("empty") << ""
                               << "Qoralama"
                               << "Draft";
        // Only the lower-case spelling matches, so "Published" with a capital falls through to the
        // draft label.
        QTest::newRow("case matters") << "Published"
                                      << "Qoralama"
                                      << "Draft";
    }
    void contentStatusLabel()
    {
        QFETCH(QString, status);
        QFETCH(QString, uz);
        QFETCH(QString, en);
        QWidget place;
        LocaleController::instance().setLocale(QStringLiteral("uz"));
        // The leading :: is needed: inside this class the bare name would find the test slot, not
        // the free function under test.
        QCOMPARE(::contentStatusLabel(&place, status), uz);
        LocaleController::instance().setLocale(QStringLiteral("en"));
        QCOMPARE(::contentStatusLabel(&place, status), en);
    }

    void load_data()
    {
        QTest::addColumn<QString>("saved"); // "-" for nothing saved
        QTest::addColumn<QString>("inForce");
        QTest::newRow("nothing saved") << "-"
                                       << "uz";
        QTest::newRow("english") << "en"
                                 << "en";
        QTest::newRow("uzbek") << "uz"
                               << "uz";
        QTest::newRow("unsupported") << "ru"
                                     << "uz";
        // An empty saved string differs from an absent key, which is why the first row uses "-" as
        // its marker.
        QTest::newRow("empty") << ""
                               << "uz";
    }
    void load()
    {
        QFETCH(QString, saved);
        QFETCH(QString, inForce);
        ApiFixture fixture;
        if (saved != QLatin1String("-"))
            fixture.preferences.setString(QStringLiteral("app_locale"), saved);
        // For "ru" the controller ends up on "uz" while the preference still reads "ru": loading
        // applies the fallback in memory and writes nothing back.
        LocaleController::instance().load(fixture.preferences);
        QCOMPARE(LocaleController::instance().locale(), inForce);
        // An unsupported value stays as it was until a language is picked.
        if (saved != QLatin1String("-"))
            QCOMPARE(fixture.preferences.getString(QStringLiteral("app_locale")).value_or(QString()), saved);
        // The preferences end with the local fixture, but the controller lives on, so it has to
        // let go of them first.
        LocaleController::instance().forget(fixture.preferences);
    }

    void pickingTheLanguageInForceSavesWithoutNotifying()
    {
        ApiFixture fixture;
        LocaleController::instance().load(fixture.preferences);
        // The spy is made after load(), so only signals caused by the setLocale() calls below are
        // counted.
        QSignalSpy spy(&LocaleController::instance(), &LocaleController::changed);
        LocaleController::instance().setLocale(QStringLiteral("uz"));
        QCOMPARE(spy.count(), 0);
        // Nothing was saved before, so "uz" was in force only as the default; picking it must
        // still write the key, even though no change is signalled.
        QCOMPARE(fixture.preferences.getString(QStringLiteral("app_locale")),
                 std::optional<QString>(QStringLiteral("uz")));
        // An unsupported code is ignored: no signal is sent and the language in force stays.
        LocaleController::instance().setLocale(QStringLiteral("de"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(LocaleController::instance().locale(), QStringLiteral("uz"));
        LocaleController::instance().forget(fixture.preferences);
    }

    // With "en" saved the first frame is already English.
    void savedEnglishFromTheFirstFrame()
    {
        // The arguments are the token, the window size, the backend address and the saved
        // language. The texts are read right after construction, with no wait that could hide a
        // late switch from Uzbek.
        shell::ShellApp app(std::nullopt, QSize(1280, 800), std::nullopt, QStringLiteral("en"));
        auto *login = app.find<LoginScreen>();
        QVERIFY(login);
        QCOMPARE(login->signInButton()->text(), QStringLiteral("Log in"));
        QCOMPARE(labelText(login, "loginHeading"), QStringLiteral("Welcome!"));
    }

    // Picking English in the sheet switches every two-language text at once and saves "en";
    // the reset texts stay Uzbek.
    void pickerSwitchesEveryText()
    {
        shell::ShellApp app(std::nullopt);
        auto *login = app.find<LoginScreen>();
        QVERIFY(login);
        // Taken before the switch and checked against literals, so that the English list below is
        // known to come from a real change.
        const QStringList uzbek = loginTexts(login);
        QCOMPARE(uzbek,
                 (QStringList{"Til", "Ustoz paneli", "Xush kelibsiz!", "Hisobingizga kiring", "Telefon raqam",
                              "Parol", "Parolni unutdingizmi?", "Kirish", "Ro'yxatdan o'tish"}));

        QTest::mouseClick(login->languageChip(), Qt::LeftButton);
        // The sheet is a child of the application's root widget, not of the sign-in screen, so the
        // search starts at the root.
        auto *sheet = app.root->findChild<ModalLayer *>(QStringLiteral("LanguagePicker"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(labelText(sheet, "languagePickerTitle"), QStringLiteral("Tilni tanlang"));
        auto *english = sheet->findChild<QAbstractButton *>(QStringLiteral("languageRow_en"));
        QVERIFY(english);
        QCOMPARE(english->accessibleName(), QStringLiteral("English"));
        QTest::mouseClick(english, Qt::LeftButton);

        // There is no waiting between the click and these checks: the switch, the save and the
        // closing of the sheet all have to happen inside the click.
        QCOMPARE(LocaleController::instance().locale(), QStringLiteral("en"));
        QVERIFY(sheet->isClosed());
        QCOMPARE(app.fixture.preferences.getString(QStringLiteral("app_locale")),
                 std::optional<QString>(QStringLiteral("en")));
        QCOMPARE(loginTexts(login),
                 (QStringList{"Language", "Teacher panel", "Welcome!", "Log in to your account",
                              "Phone number", "Password", "Forgot password?", "Log in", "Sign up"}));
        // The same screen, not a new one.
        QCOMPARE(app.find<LoginScreen>(), login);
        saveScreenshot(app.window.get(), QStringLiteral("shell_login_english"));

        // The sheet opened under English has the English title.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(login->languageChip(), Qt::LeftButton);
        // Pending deferred deletions were carried out just before the second click, so a first
        // sheet awaiting deletion cannot be found here under the same name.
        auto *again = app.root->findChild<ModalLayer *>(QStringLiteral("LanguagePicker"));
        QVERIFY(again);
        QCOMPARE(labelText(again, "languagePickerTitle"), QStringLiteral("Choose language"));
        // Esc closes the sheet without picking a language.
        QTest::keyClick(again, Qt::Key_Escape);
        QVERIFY(again->isClosed());
    }

    // The desktop's share step saves a copy where the teacher picks and then confirms it in the
    // language in force.
    void savedCopyIsConfirmedInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts"); // title, then the two buttons
        QTest::newRow("uz") << "uz" << QStringList{"Saqlandi", "Yopish", "Papkani ochish"};
        QTest::newRow("en") << "en" << QStringList{"Saved", "Close", "Open folder"};
    }
    // Plays the user's part while share() is suspended: wait for the file dialog, choose a target,
    // wait for the confirmation, close it. The task is awaited only at the end, because it needs
    // these dialogs answered before it can finish.
    void savedCopyIsConfirmedInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        shell::ShellApp app(std::nullopt, QSize(1280, 800), std::nullopt, language);
        QTemporaryDir folder;
        const QString source = folder.filePath(QStringLiteral("davomat_a.pdf"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is arbitrary; the source only has to exist so that there is something to
        // copy.
        file.write("%PDF-1.4 sample");
        file.close();
        Task<> sharing = exportfile::share(app.root, source, QStringLiteral("Davomat — mart"));
        QFileDialog *picker = nullptr;
        // The file dialog is looked for among the application's top-level windows. The lambda
        // gives null until one is visible, and QTRY_VERIFY keeps calling it while events are
        // processed.
        QTRY_VERIFY((picker = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QFileDialog *>(top); dialog && dialog->isVisible())
                    return dialog;
            // The cast gives both return statements the same type, without which the lambda's
            // return type could not be deduced.
            return static_cast<QFileDialog *>(nullptr);
        }()));
        const QString target = folder.filePath(QStringLiteral("nusxa.pdf"));
        picker->selectFile(target);
        // QFileDialog::accept() is protected, so it is invoked by name through the meta-object
        // system.
        QMetaObject::invokeMethod(picker, "accept");
        ModalLayer *confirm = nullptr;
        // Layers already closed, or without a dialogTitle label, are passed over, so another modal
        // layer is not taken for the confirmation.
        QTRY_VERIFY((confirm = [&app] {
            for (ModalLayer *layer : app.root->findChildren<ModalLayer *>())
                if (!layer->isClosed() && layer->findChild<QLabel *>(QStringLiteral("dialogTitle")))
                    return layer;
            return static_cast<ModalLayer *>(nullptr);
        }()));
        // Collects the title first and then the buttons in child order, for example "Saved",
        // "Close", "Open folder", to match the texts column.
        QStringList shown{labelText(confirm, "dialogTitle")};
        for (QPushButton *button : confirm->findChildren<QPushButton *>())
            shown << button->text();
        QCOMPARE(shown, texts);
        // The first button is the closing one, as the comparison above has just established, so no
        // folder is opened during the test.
        confirm->findChildren<QPushButton *>().first()->click();
        await(std::move(sharing));
        QVERIFY(QFile::exists(target));
    }

    void mainScreenTextsFollowTheLanguage()
    {
        shell::ShellApp app(QStringLiteral("token-1"));
        MainScreen *main = app.waitForMain();
        QVERIFY(main);
        // Every tab made before the change, so each follows it.
        for (int i = MainScreen::Home; i <= MainScreen::Profile; ++i)
            QVERIFY(main->tab(i));
        main->selectTab(MainScreen::Profile);
        auto *profile = app.find<ProfilScreen>();
        QCOMPARE(profile->languageRow()->accessibleName(), QStringLiteral("Til"));
        // The value shows the language's own name with its flag, so it is expected to change along
        // with the row's title.
        QCOMPARE(labelText(profile, "profilLanguageValue"), QString::fromUtf8("🇺🇿 O'zbek"));
        QTest::mouseClick(profile->languageRow(), Qt::LeftButton);
        auto *sheet = app.root->findChild<ModalLayer *>(QStringLiteral("LanguagePicker"));
        QVERIFY(sheet);
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("languageRow_en")),
                          Qt::LeftButton);

        QCOMPARE(profile->languageRow()->accessibleName(), QStringLiteral("Language"));
        QCOMPARE(labelText(profile, "profilLanguageValue"), QString::fromUtf8("🇬🇧 English"));
        QCOMPARE(profile->darkModeSwitch()->accessibleName(), QStringLiteral("Dark mode"));
        QCOMPARE(profile->logoutButton()->text(), QStringLiteral("Log out"));
        // These labels sit on tabs other than the selected profile tab, which shows that hidden
        // tabs are retranslated too and not only the visible one.
        QCOMPARE(labelText(app.root, "notificationsTitle"), QStringLiteral("Notifications"));
        QCOMPARE(labelText(app.root, "jurnalTitle"), QStringLiteral("Journal"));
        QCOMPARE(labelText(app.root, "daromadTitle"), QStringLiteral("Income"));
        QCOMPARE(labelText(app.root, "homeQuickActionsTitle"), QStringLiteral("QUICK ACTIONS"));
        QStringList sidebar;
        // Each sidebar button is named "nav_" plus its tab key, so the list follows the order of
        // tabKeys() and the literal below must do the same.
        for (const QString &key : MainScreen::tabKeys())
            sidebar << main->findChild<QAbstractButton *>(QStringLiteral("nav_") + key)->accessibleName();
        QCOMPARE(sidebar,
                 (QStringList{"Home", "Journal", "Income", "Notifications", "Assistent", "Profile"}));
        // The stores are untouched: the same teacher, the same screen.
        QVERIFY(app.root->authState().teacher());
        // The same pointer and the same selected tab show that the language changed in place,
        // without a new main screen.
        QCOMPARE(app.find<MainScreen>(), main);
        QCOMPARE(main->currentIndex(), int(MainScreen::Profile));
    }
};

TOVREL_REGISTER_TEST(LocalisationTest);
#include "localisation_test.moc"
