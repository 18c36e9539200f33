/*
 * Builds the root widget with its theme, object nest, navigator and long-lived states, and decides
 * which first screen is shown. Session, subject and language changes lead to rebuild, which swaps
 * the store set when the selected subject differs and then asks homeRule for the page. A new set
 * is provided to the nest and announced before its loads start. Signing out closes whatever lies
 * above the pages and then returns the navigator to a single home page.
 */
#include "root/tovrel_teacher_app.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_controller.h"
#include "root/store_set.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/pin_screen.h"
#include "screens/main_screen.h"
#include "screens/subject/mutaxassislik_tanlash_screen.h"
#include "services/api_service.h"
#include "services/push_service.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/daromad_state.h"
#include "state/guruh_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/notification_state.h"
#include "state/pdf_book_state.h"
#include "state/profil_state.h"
#include "state/promo_state.h"
#include "state/reklama_state.h"
#include "state/story_state.h"
#include "state/subject_state.h"
#include "state/teacher_auth_state.h"
#include "state/teacher_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "state/vazifa_natija_state.h"
#include "state/vazifa_state.h"
#include "theme/app_theme.h"
#include "utils/export_file.h"
#include "widgets/accessible_controls.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/payment_contact.h"
#include "widgets/providers.h"
#include "widgets/snack_bar.h"
#include "widgets/stock_language.h"
#include "widgets/tray_notifier.h"

#include "async/task.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

const QString TovrelTeacherApp::kTitle = QStringLiteral("Tovrel — Ustoz");

// The initial page of the stack: shows what the first-screen rule gives while it is on the stack.
class TovrelTeacherApp::HomePage : public QWidget {
public:
    explicit HomePage(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("HomePage"));
        m_layout = new QStackedLayout(this);
    }

    // Keeps the shown screen when the rule gives the same answer, so typed text survives.
    void show(Home home, const std::function<QWidget *()> &make)
    {
        // The guarded pointer is tested as well, so a screen that has been deleted is made again
        // even when the rule's answer is unchanged.
        if (m_current && m_home == home)
            return;
        // Deleted later because the call may come from that very screen: the sign-in screen's
        // signal reaches this point through showHomeAlone and rebuild.
        if (m_current)
            m_current->deleteLater();
        m_home = home;
        m_current = make();
        m_layout->addWidget(m_current);
        m_layout->setCurrentWidget(m_current);
    }
    QWidget *current() const { return m_current; }

private:
    QStackedLayout *m_layout = nullptr;
    QPointer<QWidget> m_current;
    // Has meaning only while m_current is set; show tests that first, so this starting value is
    // not compared.
    Home m_home = Home::Progress;
};

namespace {

// The loading text, for screen readers.
QString loadingText()
{
    return LocaleController::instance().isUzbek() ? QStringLiteral("Yuklanmoqda...")
                                                  : QStringLiteral("Loading...");
}

QWidget *progressPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ProgressPage"));
    auto *layout = new QVBoxLayout(page);
    auto *spinner = new QProgressBar(page);
    // An equal minimum and maximum of 0 makes the bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    spinner->setAccessibleName(loadingText());
    layout->addStretch();
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

} // namespace

TovrelTeacherApp::TovrelTeacherApp(Preferences &preferences, ApiService &api, QWidget *parent)
    : QWidget(parent), m_preferences(preferences), m_api(api)
{
    setObjectName(QStringLiteral("TovrelTeacherApp"));
    accessible::install();
    setWindowTitle(kTitle);
    // Handed over as a function, like the texts below, so the language can be looked up when a
    // text is needed and is not fixed at startup.
    ProgressRing::setLoadingText(loadingText);
    stock::setEnglish([] { return !LocaleController::instance().isUzbek(); });
    PaymentContact::setNotConfiguredText(
        [](const QWidget *context) { return AppLocalizations::of(context).paymentContactMissing(); });
    exportfile::setSavedTexts([](const QWidget *anchor) {
        return exportfile::SavedTexts{
            tr2(anchor, QStringLiteral("Saqlandi"), QStringLiteral("Saved")),
            tr2(anchor, QStringLiteral("Yopish"), QStringLiteral("Close")),
            tr2(anchor, QStringLiteral("Papkani ochish"), QStringLiteral("Open folder"))};
    });
    // Theme level: the whole tree follows isDarkMode, blended over 200 ms; every run starts light.
    m_theme = new ThemeScope(this, isDarkMode().value() ? AppTheme::darkTheme() : AppTheme::lightTheme());
    connect(&isDarkMode(), &BoolNotifier::changed, this, [this](bool dark) {
        m_theme->setTheme(dark ? AppTheme::darkTheme() : AppTheme::lightTheme(), true);
    });
    m_nest = new ProviderNest(this);
    m_navigator = new Navigator(this);
    Navigator::setApp(m_navigator);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);

    // Made with the state object, then the rest in the order of its start.
    m_teacherState = new TeacherState(this);
    m_vazifaNatijaState = new VazifaNatijaState(this);
    m_authState = new TeacherAuthState(m_api, this);
    m_subjectState = new SubjectState(m_preferences, this);
    m_daromadState = new DaromadState(m_api, this);
    m_promoState = new PromoState(m_api, this);
    m_notificationState = new NotificationState(m_api, this);
    // Needs all the states made above, because they are provided and reloaded with the set. It
    // also comes before the connections below, so signals sent during this first build do not
    // reach the slots here.
    initStatesForSubject(m_subjectState->selected());
    connect(m_authState, &TeacherAuthState::changed, this, &TovrelTeacherApp::onAuthChanged);
    connect(m_authState, &TeacherAuthState::signedOut, this, &TovrelTeacherApp::onSignedOut);
    // Without a saved token the session store settles at once, before anyone listens.
    m_signedOutShown = !m_authState->isLoading() && !m_authState->teacher();
    connect(m_subjectState, &SubjectState::changed, this, &TovrelTeacherApp::rebuild);
    connect(&LocaleController::instance(), &LocaleController::changed, this, [this] {
        // Language level: every screen below rebuilds its texts; the stores are not touched.
        QEvent change(QEvent::LanguageChange);
        // sendEvent returns only after the event has been handled, so the event can live on the
        // stack and the new texts are in place before rebuild runs.
        QCoreApplication::sendEvent(this, &change);
        rebuild();
    });

    // The first choice of a specialisation reports success the way the sign-in screen does.
    connect(m_navigator, &Navigator::routesChanged, this, [this] {
        // This runs at each change of the routes and can meet the same screen again; the unique
        // connection keeps showHomeAlone from being called several times for one choice. Screens
        // opened to change an existing specialisation are passed over.
        for (QWidget *route : m_navigator->routes()) {
            if (auto *choice = qobject_cast<MutaxassislikTanlashScreen *>(route);
                choice && !choice->isChange())
                connect(choice, &MutaxassislikTanlashScreen::chosen, this, &TovrelTeacherApp::showHomeAlone,
                        Qt::UniqueConnection);
        }
    });

    // The page is pushed empty; the rebuild that follows puts the first screen into it.
    auto *home = new HomePage;
    m_homePage = home;
    m_navigator->push(home);
    rebuild();
    installEventFilter(this);
}

TovrelTeacherApp::~TovrelTeacherApp()
{
    // The session state is a child, so it is deleted after this body has run. Without the
    // disconnect, a signal sent in between could call a slot of a half-destroyed root.
    disconnect(m_authState, nullptr, this, nullptr);
    // The client may also live past this body, so its callback is emptied too.
    m_api.onUnauthorized = nullptr;
}

bool TovrelTeacherApp::eventFilter(QObject *watched, QEvent *event)
{
    // The root filters its own events to notice its first paint, and the flag makes push start
    // once. The event is passed on, so painting is not affected.
    if (watched == this && event->type() == QEvent::Paint && !m_firstFrameSeen) {
        m_firstFrameSeen = true;
        Navigator::afterFrame(this, [this] { startPush(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TovrelTeacherApp::startPush()
{
    PushService &push = PushService::instance();
    // A notifier that is already installed is kept.
    if (!push.localNotifier())
        push.setLocalNotifier(std::make_unique<TrayNotifier>());
    push.onToken = [api = &m_api](QString token) -> Task<> { co_await api->registerPushToken(token); };
    // The guarded pointer is a parameter, so it lives in the coroutine's own frame; a capture
    // would end with the temporary lambda. It is tested after the wait because the root may be
    // gone by then.
    [](QPointer<TovrelTeacherApp> self) -> Task<> {
        co_await PushService::instance().init();
        // Without a token there is no session to register for yet; onAuthChanged registers once a
        // teacher has signed in.
        if (self && self->m_api.token())
            PushService::instance().registerToken();
    }(this);
}

void TovrelTeacherApp::initStatesForSubject(const QString &subject)
{
    // Recorded first, because rebuild compares the selected subject with this key and would
    // otherwise build the same set again.
    m_setKey = StoreSet::keyFor(subject);
    // Guarded because the profile store is deleted later than its set and could still report a
    // name after the session state is gone.
    QPointer<TeacherAuthState> auth(m_authState);
    auto onNameChanged = [auth](QString firstName, QString lastName) {
        if (auth)
            auth->updateLocalName(firstName, lastName);
    };
    // The previous set is dropped here; its stores go later, and their late replies with them.
    m_storeSet = std::make_unique<StoreSet>(m_api, m_preferences, std::move(onNameChanged), m_setKey);
    // The order matters: the nest receives the new objects, the screens are told, and only then do
    // the loads start. The old stores are still alive at this point, since they wait for the event
    // loop, so screens can let go of them during the announcement.
    provideStores();
    m_nest->announceReplaced();
    m_storeSet->start(subject, {m_teacherState, m_daromadState, m_promoState, m_notificationState});
}

// The one list of what screens can bind to, in the order of the nest, outermost first; a page
// finds an object by its type. A new store is one line here.
void TovrelTeacherApp::provideStores()
{
    // The long-lived states are handed over again with each set, so the full list is repeated in
    // the same order.
    const StoreSet &set = *m_storeSet;
    m_nest->provide(&m_api);
    m_nest->provide(m_subjectState);
    m_nest->provide(m_authState);
    m_nest->provide(m_teacherState);
    m_nest->provide(set.course());
    m_nest->provide(set.lesson());
    m_nest->provide(set.test());
    m_nest->provide(set.testToplam());
    m_nest->provide(set.jonliTest());
    m_nest->provide(set.guruh());
    m_nest->provide(set.vazifa());
    m_nest->provide(m_vazifaNatijaState);
    m_nest->provide(set.reklama());
    m_nest->provide(set.article());
    m_nest->provide(set.pdfBook());
    m_nest->provide(set.story());
    m_nest->provide(set.profil());
    m_nest->provide(m_promoState);
    m_nest->provide(m_notificationState);
    m_nest->provide(m_daromadState);
}

// The order of the tests is the rule. While the session is loading a missing teacher proves
// nothing, so progress comes before sign-in, and the PIN is asked only of a signed-in teacher.
// With a saved PIN the answer is Pin until m_appLockPassed is set, then Main.
TovrelTeacherApp::Home TovrelTeacherApp::homeRule() const
{
    if (m_authState->isLoading())
        return Home::Progress;
    if (!m_authState->teacher())
        return Home::Login;
    if (PinScreen::getPin(m_preferences) && !m_appLockPassed)
        return Home::Pin;
    return Home::Main;
}

void TovrelTeacherApp::rebuild()
{
    const QString selected = m_subjectState->selected();
    // An empty selection is left out because its key is "default", which would differ from the
    // empty string each time and replace the set on every rebuild. With the key "a" a selection of
    // "b" makes a new set, and "a" keeps the current one.
    if (!selected.isEmpty() && selected != m_setKey)
        initStatesForSubject(selected);
    if (!m_homePage)
        return;
    const Home home = homeRule();
    // The maker is called only when show needs another screen, so an unchanged answer creates
    // nothing.
    m_homePage->show(home, [this, home]() -> QWidget * {
        switch (home) {
        case Home::Progress:
            return progressPage();
        case Home::Login: {
            auto *login = new LoginScreen;
            connect(login, &LoginScreen::signedIn, this, &TovrelTeacherApp::showHomeAlone);
            return login;
        }
        case Home::Pin:
            return new PinScreen(m_preferences, PinScreenMode::enter, [this] {
                // Set before the rebuild, since homeRule would otherwise answer Pin again and the
                // lock would stay.
                m_appLockPassed = true;
                rebuild();
            });
        case Home::Main:
            return new MainScreen;
        }
        return nullptr;
    });
}

void TovrelTeacherApp::onAuthChanged()
{
    // Nothing is decided until the session has settled, so the page keeps showing progress.
    if (m_authState->isLoading())
        return;
    if (!m_authState->teacher()) {
        m_signedOutShown = true;
        // Makes the next sign-in build a fresh set, even when it selects the same subject.
        m_setForTeacher = false;
        m_subjectState->clear();
        // Replaces the stores although nobody is signed in, so that the previous teacher's data
        // does not remain in them.
        initStatesForSubject(QString());
        rebuild();
        return;
    }
    // A teacher who just signed in here is past the app lock for this run.
    if (m_signedOutShown)
        m_appLockPassed = true;
    // Only a sign-in that follows a signed-out state skips the lock. A session restored at startup
    // finds this flag false, so a saved PIN is still asked for.
    m_signedOutShown = false;
    PushService::instance().registerToken();
    // The first change after a sign-in builds the set; later ones only rebuild, which keeps the
    // loaded stores.
    if (!m_setForTeacher) {
        m_setForTeacher = true;
        initStatesForSubject(m_subjectState->selected());
    }
    rebuild();
}

void TovrelTeacherApp::showHomeAlone()
{
    // When the home page is already the only route it is kept, and rebuild changes its screen only
    // if the rule's answer differs.
    if (m_homePage && m_navigator->depth() == 1 && m_navigator->top() == m_homePage) {
        rebuild();
        return;
    }
    auto *home = new HomePage;
    // Points to the new page before the old routes go, so a rebuild during the replacement fills
    // the new one.
    m_homePage = home;
    m_navigator->replaceAll(home);
    rebuild();
}

void TovrelTeacherApp::closeOverlays()
{
    for (ModalLayer *layer : findChildren<ModalLayer *>()) {
        if (!layer->isClosed())
            layer->close();
    }
    // Dialogs are windows of their own, so they are looked for among the application's top-level
    // widgets. Rejecting one also ends an exec() that is waiting on it.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            dialog->reject();
    }
}

void TovrelTeacherApp::onSignedOut(bool forced)
{
    // Nothing opened for the signed-out teacher may stay above the sign-in screen.
    closeOverlays();
    // The work below runs later, when the root may already have been deleted.
    QPointer<TovrelTeacherApp> self(this);
    Navigator::afterFrame(this, [self, forced] {
        if (!self)
            return;
        // Closes again whatever was opened between the signal and this frame, before the routes
        // are replaced.
        self->closeOverlays();
        self->showHomeAlone();
        Navigator *navigator = self->m_navigator;
        // Shown last, so the message appears over the new home page, and only when the session was
        // ended by force; a sign-out by choice stays silent.
        if (forced)
            showSnackBar(navigator,
                         QStringLiteral("Hisobingiz administrator tomonidan bloklangan yoki o'chirilgan."),
                         SnackKind::Error, 4000);
    });
}
