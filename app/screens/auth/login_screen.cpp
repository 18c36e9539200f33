/*
 * Lays out the sign-in page and runs its two requests, signing in and fetching the Telegram reset
 * link. The constructor builds the widgets without most of their texts, then retranslate fills
 * these in and ends in refresh, which copies the flags and the error into the widgets. Handlers
 * change the members first and call refresh afterwards. Each request runs as a coroutine that
 * holds the screen through a QPointer and checks it after waiting, because the page may be gone by
 * then.
 */
#include "screens/auth/login_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "l10n/language_picker.h"
#include "models/reset_link.h"
#include "screens/auth/auth_form.h"
#include "screens/auth/register_screen.h"
#include "services/api_service.h"
#include "state/teacher_auth_state.h"
#include "utils/platform_channel.h"
#include "widgets/form_controls.h"
#include "widgets/gradient_band.h"
#include "widgets/navigator.h"

#include "async/task.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QMargins kLoginBandPadding{20, 16, 20, 34};
// Gaps down the band and the form, top to bottom.
constexpr int kLoginChipGap = 8;
constexpr int kHeadingGap = 4;
constexpr int kFieldsGap = 24;
constexpr int kLoginFieldGap = 14;
constexpr int kResetGap = 6;
constexpr int kLoginErrorGap = 8;
constexpr int kButtonsGap = 16;
constexpr int kLoginButtonGap = 12;
constexpr double kProductNameSize = 28;
constexpr int kResetRing = 18;
const QString kLoginEmblem = QStringLiteral("\U0001F393");
// Stands both for an empty link and for an exception thrown while the link is fetched, parsed or
// launched.
const QString kResetUnavailable = QStringLiteral("Telegram xizmati vaqtincha ishlamayapti");
const QString kLoginTelegramMissing = QStringLiteral("Telegram ilovasi topilmadi");

} // namespace

// Order matters towards the end: retranslate reaches every widget through its member pointer, so
// it can run only after all of them exist.
LoginScreen::LoginScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = auth_form::kMaxWidth, .padding = QMargins()}, parent)
{
    setObjectName(QStringLiteral("LoginScreen"));
    scrollArea()->setObjectName(QStringLiteral("loginScroll"));
    QWidget *content = columnWidget();
    QVBoxLayout *page = column();
    page->setSpacing(0);

    // Header band.
    const auth_form::Band header =
        auth_form::buildBand(content, kLoginEmblem, kProductNameSize, kLoginBandPadding);
    m_band = header.band;
    header.title->setObjectName(QStringLiteral("productName"));
    header.title->setText(QStringLiteral("Tovrel"));
    m_subtitle = header.subtitle;
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    auto *chips = new QHBoxLayout;
    chips->addStretch();
    m_languageChip = new ChipButton(AppIcon::Globe, m_band);
    m_languageChip->setObjectName(QStringLiteral("languageChip"));
    chips->addWidget(m_languageChip);
    // The band comes from buildBand with the emblem already in its column. Inserting the chip row
    // at 0 and its gap at 1 moves what buildBand added down by two places, so the language chip
    // sits above the emblem.
    m_band->column()->insertLayout(0, chips);
    m_band->column()->insertSpacing(1, kLoginChipGap);
    page->addWidget(m_band);

    // The form.
    auto *form = new QVBoxLayout;
    form->setContentsMargins(auth_form::kFormPadding, auth_form::kFormPadding, auth_form::kFormPadding,
                             auth_form::kFormPadding);
    form->setSpacing(0);
    m_heading = new TextLabel(content);
    m_heading->setObjectName(QStringLiteral("loginHeading"));
    AppTextStyles::apply(m_heading, TextStyleName::Heading2);
    m_headingLine = new TextLabel(content);
    m_headingLine->setObjectName(QStringLiteral("loginHeadingLine"));
    AppTextStyles::apply(m_headingLine, TextStyleName::Body2);
    form->addWidget(m_heading);
    form->addSpacing(kHeadingGap);
    form->addWidget(m_headingLine);
    form->addSpacing(kFieldsGap);

    m_phone = auth_form::phoneField(content);
    form->addWidget(m_phone);
    form->addSpacing(kLoginFieldGap);

    m_password = new AppTextField(AppIcon::Lock, content);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_eye = auth_form::addPasswordEye(m_password);
    m_eye->setObjectName(QStringLiteral("passwordEye"));
    form->addWidget(m_password);
    form->addSpacing(kResetGap);

    // The stretch pushes the link to the right edge. The link and the ring share this row and
    // refresh shows one of them at a time, so the ring turns up where the link was.
    auto *resetRow = new QHBoxLayout;
    resetRow->addStretch();
    m_reset = new LinkButton(content);
    m_reset->setObjectName(QStringLiteral("resetLink"));
    m_resetRing = new ProgressRing(kResetRing, AppAccent::violet, content);
    m_resetRing->setObjectName(QStringLiteral("resetProgress"));
    m_resetRing->hide();
    resetRow->addWidget(m_reset);
    resetRow->addWidget(m_resetRing);
    form->addLayout(resetRow);
    form->addSpacing(kLoginErrorGap);

    m_errorBox = new ErrorBox(content);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    m_errorBox->hide();
    form->addWidget(m_errorBox);
    form->addSpacing(kButtonsGap);

    m_signIn = new GradientButton(content);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    form->addWidget(m_signIn);
    form->addSpacing(kLoginButtonGap);
    m_register = new OutlineButton(content);
    m_register->setObjectName(QStringLiteral("registerButton"));
    form->addWidget(m_register);
    page->addLayout(form);

    connect(m_languageChip, &QAbstractButton::clicked, this, [this] { showLanguagePicker(this); });
    // Any edit in either field takes the old message away, including the prefix that the phone
    // field fills in on a tap, since setText emits textChanged too.
    connect(m_phone->edit(), &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });
    connect(m_password->edit(), &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &LoginScreen::login);
    connect(m_eye, &QAbstractButton::clicked, this, [this] {
        // The flag is the source of truth and the echo mode follows it through refresh, so field,
        // icon and accessible name can't drift apart.
        m_passwordHidden = !m_passwordHidden;
        refresh();
    });
    connect(m_reset, &QAbstractButton::clicked, this, &LoginScreen::openForgotPassword);
    connect(m_signIn, &QAbstractButton::clicked, this, &LoginScreen::login);
    connect(m_register, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new RegisterScreen);
    });
    // Gives the widgets their first texts and, through refresh, their first state.
    retranslate();
    bindStore<TeacherAuthState>();
    bindStore<ApiService>();
}

void LoginScreen::retranslate()
{
    // Text and accessible name are set together so a screen reader hears what is on the button.
    // The geometry update makes the layout ask for the size again, as the two languages differ in
    // length: "Til" against "Language".
    const auto label = [this](QAbstractButton *button, const QString &text) {
        button->setText(text);
        button->setAccessibleName(text);
        button->updateGeometry();
    };
    label(m_languageChip, tr2(this, QStringLiteral("Til"), QStringLiteral("Language")));
    m_subtitle->setText(tr2(this, QStringLiteral("Ustoz paneli"), QStringLiteral("Teacher panel")));
    m_heading->setText(tr2(this, QStringLiteral("Xush kelibsiz!"), QStringLiteral("Welcome!")));
    m_headingLine->setText(
        tr2(this, QStringLiteral("Hisobingizga kiring"), QStringLiteral("Log in to your account")));
    m_phone->setLabel(tr2(this, QStringLiteral("Telefon raqam"), QStringLiteral("Phone number")));
    m_password->setLabel(tr2(this, QStringLiteral("Parol"), QStringLiteral("Password")));
    label(m_reset, tr2(this, QStringLiteral("Parolni unutdingizmi?"), QStringLiteral("Forgot password?")));
    label(m_signIn, tr2(this, QStringLiteral("Kirish"), QStringLiteral("Log in")));
    label(m_register, tr2(this, QStringLiteral("Ro'yxatdan o'tish"), QStringLiteral("Sign up")));
    // The eye's accessible name depends on the language as well, and it is set in showPassword,
    // which refresh calls.
    refresh();
}

// Derives the widget state from the members alone, so it may be called at any time and as often as
// needed. A new flag that affects the display belongs here rather than in the handlers.
void LoginScreen::refresh()
{
    auth_form::showPassword(m_password, m_eye, m_passwordHidden);
    m_reset->setVisible(!m_resetting);
    m_resetRing->setVisible(m_resetting);
    m_signIn->setBusy(m_signingIn);
    m_errorBox->setVisible(m_error.has_value());
    if (m_error)
        m_errorBox->setText(*m_error);
}

void LoginScreen::setError(std::optional<QString> error)
{
    // Typing calls this with nullopt on every change. With no message showing, both sides are
    // empty and compare equal, so the refresh is skipped.
    if (error == m_error)
        return;
    m_error = std::move(error);
    refresh();
}

void LoginScreen::login()
{
    // The button and the Return key in the password field both lead here, so the flag has to stop
    // a second request while the first is running.
    if (m_signingIn)
        return;
    const QString phone = m_phone->edit()->text().trimmed();
    // Spaces at both ends are cut off before the check and before sending, so a password of spaces
    // alone counts as empty.
    const QString password = m_password->edit()->text().trimmed();
    if (phone.isEmpty() || password.isEmpty()) {
        setError(tr2(this, QStringLiteral("Telefon va parolni kiriting"),
                     QStringLiteral("Enter phone and password")));
        return;
    }
    // Looked up before the busy flag is raised: returning later would leave the button busy with
    // no request to end it.
    auto *auth = bound<TeacherAuthState>();
    if (!auth)
        return;
    m_signingIn = true;
    // Cleared directly instead of through setError, as the refresh below shows the busy state and
    // the cleared error in one go.
    m_error.reset();
    refresh();
    // The lambda captures nothing on purpose. Its closure object is gone once this statement ends,
    // while parameters are copied into the coroutine frame and live on through the wait; a
    // captured value would dangle after the first suspension.
    [](QPointer<LoginScreen> self, TeacherAuthState *auth, QString phone, QString password) -> Task<> {
        const std::optional<QString> error = co_await auth->login(phone, password);
        if (!self)
            co_return;
        self->m_signingIn = false;
        // An empty result means success and also leaves the error box hidden.
        self->m_error = error;
        self->refresh();
        // Emitted last, with flags and widgets settled, so nothing here touches the screen after a
        // slot has reacted, even one that closes it.
        if (!error)
            emit self->signedIn();
    }(this, auth, phone, password);
}

void LoginScreen::openForgotPassword()
{
    auto *api = bound<ApiService>();
    // One request at a time. Without the service the method returns before the ring is shown.
    if (m_resetting || !api)
        return;
    m_resetting = true;
    refresh();
    [](QPointer<LoginScreen> self, ApiService *api) -> Task<> {
        std::optional<QString> error;
        try {
            const QString link = ResetLink::fromJson(co_await api->getTelegramResetLink()).deepLink;
            if (link.isEmpty()) {
                error = kResetUnavailable;
            } else {
                // Strict parsing alone is not enough: text such as "bot/start" is a valid relative
                // URL with an empty scheme, and no app could be picked for it. Both cases throw
                // instead of being launched.
                const QUrl url(link, QUrl::StrictMode);
                if (!url.isValid() || url.scheme().isEmpty())
                    throw FormatError(QStringLiteral("the reset link does not parse"));
                // Checked before launching as well as at the end, so Telegram doesn't open for a
                // user who has already left the page.
                if (!self)
                    co_return;
                if (!co_await platform::launchUrl(link))
                    error = kLoginTelegramMissing;
            }
        } catch (const std::exception &) {
            error = kResetUnavailable;
        }
        if (!self)
            co_return;
        self->m_resetting = false;
        // Only a failure writes the error. A successful reset leaves a message from an earlier
        // sign-in attempt standing.
        if (error)
            self->m_error = error;
        self->refresh();
    }(this, api);
}
