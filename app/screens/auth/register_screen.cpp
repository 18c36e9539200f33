/*
 * Builds the sign-up form and carries a new account from typed fields to the first screen after
 * registration. Editing a field clears the shown error, and both the button and Return in the last
 * field call register_, which cleans the texts and lets validate pick the first broken rule. A
 * coroutine then awaits the code from the Telegram screen, sends the account through
 * TeacherAuthState and replaces this screen on success. m_error, m_sending and m_offerAccepted
 * hold the state, and refresh brings the widgets in line with it.
 */
#include "screens/auth/register_screen.h"

#include "l10n/app_localizations.h"
#include "screens/auth/auth_form.h"
#include "screens/auth/offer_agreement.h"
#include "screens/auth/telegram_verify_screen.h"
#include "screens/subject/mutaxassislik_tanlash_screen.h"
#include "state/teacher_auth_state.h"
#include "widgets/form_controls.h"
#include "widgets/gradient_band.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include "async/task.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QMargins kRegisterBandPadding{20, 28, 20, 34};
constexpr int kRegisterFieldGap = 14;
constexpr int kRegisterErrorGap = 14;
constexpr int kOfferGap = 16;
constexpr int kRegisterButtonGap = 12;
constexpr double kRegisterTitleSize = 26;
constexpr int kRegisterBackIcon = 16;
constexpr int kMinPassword = 6;
const QString kRegisterEmblem = QStringLiteral("\U0001F4DD");
// A sample mobile number in the national form, for the phone-format text.
const QString kSamplePhone = QStringLiteral("+998901234567");

} // namespace

RegisterScreen::RegisterScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = auth_form::kMaxWidth, .padding = QMargins()}, parent)
{
    setObjectName(QStringLiteral("RegisterScreen"));
    QWidget *content = columnWidget();
    QVBoxLayout *page = column();
    page->setSpacing(0);

    // The band comes with empty-handed labels as far as this screen is concerned; retranslate
    // gives them their texts.
    const auth_form::Band header =
        auth_form::buildBand(content, kRegisterEmblem, kRegisterTitleSize, kRegisterBandPadding);
    m_band = header.band;
    m_title = header.title;
    m_title->setObjectName(QStringLiteral("registerTitle"));
    m_subtitle = header.subtitle;
    m_subtitle->setObjectName(QStringLiteral("registerSubtitle"));
    page->addWidget(m_band);

    auto *form = new QVBoxLayout;
    // The page itself has no padding, so the band reaches its edges and only the form is inset.
    form->setContentsMargins(auth_form::kFormPadding, auth_form::kFormPadding, auth_form::kFormPadding,
                             auth_form::kFormPadding);
    form->setSpacing(kRegisterFieldGap);
    m_firstName = buildField(AppIcon::Person, QStringLiteral("firstNameField"));
    m_lastName = buildField(AppIcon::Person, QStringLiteral("lastNameField"));
    m_phone = auth_form::phoneField(content);
    // This field is not made by buildField, so it needs its own connection to clear the error.
    connect(m_phone->edit(), &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });
    m_password = buildPasswordField(QStringLiteral("passwordField"), m_passwordEye, m_passwordHidden);
    m_confirmation =
        buildPasswordField(QStringLiteral("confirmationField"), m_confirmationEye, m_confirmationHidden);
    for (AppTextField *field : {m_firstName, m_lastName, m_phone, m_password, m_confirmation})
        form->addWidget(field);
    // Return works even while the sign-up button is disabled, which is why register_ and validate
    // test m_sending and the offer themselves.
    connect(m_confirmation->edit(), &QLineEdit::returnPressed, this, &RegisterScreen::register_);

    // The gap constants are full distances, and the layout already puts 14 between items, so only
    // the difference is added: 14 - 14 = 0 here and 16 - 14 = 2 before the offer.
    form->addSpacing(kRegisterErrorGap - kRegisterFieldGap);
    m_errorBox = new ErrorBox(content);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    m_errorBox->hide();
    form->addWidget(m_errorBox);

    form->addSpacing(kOfferGap - kRegisterFieldGap);
    m_offer = new OfferAgreementCheckbox(content);
    // Resets m_error directly instead of through setError, which returns early when there was no
    // error and would leave the sign-up button in its old state.
    m_offer->onChanged = [this](bool accepted) {
        m_offerAccepted = accepted;
        m_error.reset();
        refresh();
    };
    form->addWidget(m_offer);

    form->addSpacing(kOfferGap - kRegisterFieldGap);
    m_signUp = new GradientButton(content);
    m_signUp->setObjectName(QStringLiteral("signUpButton"));
    connect(m_signUp, &QAbstractButton::clicked, this, &RegisterScreen::register_);
    form->addWidget(m_signUp);

    form->addSpacing(kRegisterButtonGap - kRegisterFieldGap);
    auto *loginRow = new QHBoxLayout;
    loginRow->setSpacing(0);
    loginRow->addStretch();
    auto *back = new IconButton(AppIcon::ArrowBack, kRegisterBackIcon, content);
    back->setObjectName(QStringLiteral("registerBack"));
    back->setTone(TextTone::Accent);
    back->setFocusPolicy(Qt::NoFocus);
    loginRow->addWidget(back);
    m_login = new LinkButton(content);
    m_login->setObjectName(QStringLiteral("loginLink"));
    loginRow->addWidget(m_login);
    loginRow->addStretch();
    form->addLayout(loginRow);
    // Shared by the arrow and the link, which look like one control and both leave the screen
    // without a result.
    const auto close = [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popScreen(this);
    };
    connect(back, &QAbstractButton::clicked, this, close);
    connect(m_login, &QAbstractButton::clicked, this, close);
    page->addLayout(form);

    // register_ fetches this store through bound and does nothing when there is none.
    bindStore<TeacherAuthState>();
    // Sets texts on every field and ends in refresh, so it has to come after all widgets exist.
    retranslate();
}

// Expects a number already passed through cleanPhone: the pattern accepts +998901234567 and
// 998901234567 but no spaces or dashes inside.
const QRegularExpression &RegisterScreen::phoneRe()
{
    static const QRegularExpression pattern(QStringLiteral("^\\+?998\\d{9}$"));
    return pattern;
}

// Turns "+998 (90) 123-45-67" into "+998901234567". It adds no missing prefix, so "901234567"
// stays as it is and fails phoneRe.
QString RegisterScreen::cleanPhone(const QString &typed)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\-()]"));
    return typed.trimmed().remove(separators);
}

AppTextField *RegisterScreen::buildField(AppIcon icon, const QString &objectName)
{
    auto *field = new AppTextField(icon, columnWidget());
    field->setObjectName(objectName);
    connect(field->edit(), &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });
    return field;
}

// Returns the field and hands the eye button back through the reference. The click handler keeps
// the reference to hidden after this returns, so the flag must be a member that lives as long as
// the screen, never a local variable.
AppTextField *RegisterScreen::buildPasswordField(const QString &objectName, IconButton *&eye, bool &hidden)
{
    AppTextField *field = buildField(AppIcon::Lock, objectName);
    eye = auth_form::addPasswordEye(field);
    eye->setObjectName(objectName + QStringLiteral("Eye"));
    connect(eye, &QAbstractButton::clicked, this, [this, &hidden] {
        hidden = !hidden;
        refresh();
    });
    return field;
}

void RegisterScreen::retranslate()
{
    const auto label = [](QAbstractButton *button, const QString &text) {
        button->setText(text);
        button->setAccessibleName(text);
        // A new language changes the text's length, so the layout is told to ask for the size
        // again.
        button->updateGeometry();
    };
    m_title->setText(tr2(this, QStringLiteral("Ro'yxatdan o'tish"), QStringLiteral("Sign up")));
    m_subtitle->setText(tr2(this, QStringLiteral("Yangi ustoz hisobini yarating"),
                            QStringLiteral("Create a new teacher account")));
    m_firstName->setLabel(tr2(this, QStringLiteral("Ism"), QStringLiteral("First name")));
    m_lastName->setLabel(tr2(this, QStringLiteral("Familiya"), QStringLiteral("Last name")));
    m_phone->setLabel(tr2(this, QStringLiteral("Telefon raqam"), QStringLiteral("Phone number")));
    m_password->setLabel(tr2(this, QStringLiteral("Parol"), QStringLiteral("Password")));
    m_confirmation->setLabel(
        tr2(this, QStringLiteral("Parolni tasdiqlang"), QStringLiteral("Confirm password")));
    label(m_signUp, tr2(this, QStringLiteral("Ro'yxatdan o'tish"), QStringLiteral("Sign up")));
    label(m_login, tr2(this, QStringLiteral("Kirish"), QStringLiteral("Log in")));
    // The arrow has no member of its own and is found by object name, so the name here must match
    // the one set in the constructor.
    if (auto *back = findChild<QWidget *>(QStringLiteral("registerBack")))
        back->setAccessibleName(tr2(this, QStringLiteral("Orqaga"), QStringLiteral("Back")));
    refresh();
}

void RegisterScreen::refresh()
{
    auth_form::showPassword(m_password, m_passwordEye, m_passwordHidden);
    auth_form::showPassword(m_confirmation, m_confirmationEye, m_confirmationHidden);
    m_offer->setValue(m_offerAccepted);
    m_signUp->setBusy(m_sending);
    // The offer must be accepted and no request may be running; the button comes back by itself
    // when m_sending falls.
    m_signUp->setEnabled(!m_sending && m_offerAccepted);
    m_errorBox->setVisible(m_error.has_value());
    if (m_error)
        m_errorBox->setText(*m_error);
}

void RegisterScreen::setError(std::optional<QString> error)
{
    // Text changes call this on every keystroke, mostly with no error before or after, and the
    // early return spares a refresh each time.
    if (error == m_error)
        return;
    m_error = std::move(error);
    refresh();
}

// Takes trimmed texts and a cleaned phone, and the order of the tests decides which message is
// shown. An empty confirmation is not caught by the first test but by the comparison with the
// password. Two equal entries of "abc" pass that comparison and then fail the length rule, 3 being
// less than 6.
std::optional<QString> RegisterScreen::validate(const QString &firstName, const QString &lastName,
                                                const QString &phone, const QString &password,
                                                const QString &confirmation) const
{
    if (firstName.isEmpty() || lastName.isEmpty() || phone.isEmpty() || password.isEmpty())
        return tr2(this, QStringLiteral("Barcha maydonlarni to'ldiring"),
                   QStringLiteral("Please fill in all fields"));
    if (!phoneRe().match(phone).hasMatch())
        return QStringLiteral("Telefon raqami noto'g'ri formatda (masalan: %1)").arg(kSamplePhone);
    if (password != confirmation)
        return tr2(this, QStringLiteral("Parollar mos kelmadi"), QStringLiteral("Passwords do not match"));
    if (password.size() < kMinPassword)
        return tr2(this, QStringLiteral("Parol kamida 6 ta belgi bo'lsin"),
                   QStringLiteral("Password must be at least 6 characters"));
    if (!m_offerAccepted)
        return tr2(this, QStringLiteral("Davom etish uchun oferta shartlarini qabul qiling"),
                   QStringLiteral("Please accept the offer agreement to continue"));
    return std::nullopt;
}

void RegisterScreen::register_()
{
    auto *auth = bound<TeacherAuthState>();
    if (m_sending || !auth)
        return;
    const QString firstName = m_firstName->edit()->text().trimmed();
    const QString lastName = m_lastName->edit()->text().trimmed();
    const QString phone = cleanPhone(m_phone->edit()->text());
    // Spaces at both ends are dropped before the checks and the sending, so they do not count
    // towards the six characters.
    const QString password = m_password->edit()->text().trimmed();
    const QString confirmation = m_confirmation->edit()->text().trimmed();
    if (std::optional<QString> failed = validate(firstName, lastName, phone, password, confirmation)) {
        setError(std::move(failed));
        return;
    }
    setError(std::nullopt);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The lambda captures nothing and takes everything as parameters, because these are copied
    // into the coroutine's frame while captures would vanish with the temporary lambda at the
    // first suspension.
    [](QPointer<RegisterScreen> self, Navigator *navigator, TeacherAuthState *auth, QString firstName,
       QString lastName, QString phone, QString password) -> Task<> {
        const QVariant code = co_await navigator->pushForResult(new TelegramVerifyScreen(auth->api, phone));
        // An invalid result means no code came back; the form then stays as it was typed. The
        // screen itself may also have gone during the wait, so it is checked before any member is
        // used.
        if (!self || !Navigator::holds(self) || !code.isValid())
            co_return;
        self->m_sending = true;
        self->refresh();
        const std::optional<QString> error =
            co_await auth->register_(firstName, lastName, password, phone, code.toString());
        // The request is a second wait, so the screen is checked once more.
        if (!self || !Navigator::holds(self))
            co_return;
        // Cleared on success and failure alike, so after an error the button can be pressed again.
        // One refresh shows both changes.
        self->m_sending = false;
        self->m_error = error;
        self->refresh();
        if (error)
            co_return;
        // The message is given the navigator, not this screen, which the next line replaces.
        showSnackBar(navigator, QStringLiteral("Muvaffaqiyatli ro'yxatdan o'tdingiz!"), SnackKind::Success,
                     kLongSnackMs);
        navigator->replace(new MutaxassislikTanlashScreen(false));
    }(this, navigator, auth, firstName, lastName, phone, password);
}
