#include "screens/auth/login_screen.h"

#include "l10n/app_localizations.h"
#include "l10n/language_picker.h"
#include "screens/main_screen.h"
#include "services/api_service.h"
#include "state/teacher_auth_state.h"
#include "theme/app_theme.h"
#include "utils/platform_channel.h"
#include "utils/responsive.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/state_providers.h"

#include "async/task.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 480;
constexpr int kBandRadius = 36;
constexpr int kFormPadding = 24;
constexpr int kEmblemSize = 72;
const QString kPhonePrefix = QStringLiteral("+998");
const QString kResetUnavailable = QStringLiteral("Telegram xizmati vaqtincha ishlamayapti");
const QString kTelegramMissing = QStringLiteral("Telegram ilovasi topilmadi");

class Emblem : public QLabel {
public:
    explicit Emblem(QWidget *parent) : QLabel(QStringLiteral("\U0001F393"), parent)
    {
        setFixedSize(kEmblemSize, kEmblemSize);
        setAlignment(Qt::AlignCenter);
        setFont(AppFonts::poppins(34));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 80), 1));
        painter.setBrush(QColor(255, 255, 255, 51));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

// The brand band at the top: gradient from the top left to the bottom right, lower corners round.
class LoginScreen::HeaderBand : public QWidget {
public:
    explicit HeaderBand(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QPainterPath path;
        path.moveTo(box.topLeft());
        path.lineTo(box.topRight());
        path.lineTo(box.right(), box.bottom() - kBandRadius);
        path.quadTo(box.bottomRight(), QPointF(box.right() - kBandRadius, box.bottom()));
        path.lineTo(box.left() + kBandRadius, box.bottom());
        path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - kBandRadius));
        path.closeSubpath();
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, AppAccent::violet);
        gradient.setColorAt(1, AppAccent::violetLight);
        painter.fillPath(path, gradient);
    }
};

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginScreen"));
    setThemeRole(this, "page");

    auto *content = new QWidget;
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Header band.
    m_band = new HeaderBand(content);
    auto *band = new QVBoxLayout(m_band);
    band->setContentsMargins(20, 16, 20, 34);
    band->setSpacing(0);
    auto *chips = new QHBoxLayout;
    chips->addStretch();
    m_languageChip = new ChipButton(AppIcon::Globe, m_band);
    m_languageChip->setObjectName(QStringLiteral("languageChip"));
    chips->addWidget(m_languageChip);
    band->addLayout(chips);
    band->addSpacing(8);
    band->addWidget(new Emblem(m_band), 0, Qt::AlignHCenter);
    band->addSpacing(14);
    auto *product = new QLabel(QStringLiteral("Tovrel"), m_band);
    product->setObjectName(QStringLiteral("productName"));
    product->setFont(AppFonts::poppins(28, 800));
    setTextTone(product, "white");
    band->addWidget(product, 0, Qt::AlignHCenter);
    m_subtitle = new QLabel(m_band);
    m_subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    m_subtitle->setFont(AppFonts::poppins(14, 500));
    setTextTone(m_subtitle, "white");
    band->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    page->addWidget(m_band);

    // The form.
    auto *form = new QVBoxLayout;
    form->setContentsMargins(kFormPadding, kFormPadding, kFormPadding, kFormPadding);
    form->setSpacing(0);
    m_heading = new QLabel(content);
    m_heading->setObjectName(QStringLiteral("loginHeading"));
    AppTextStyles::apply(m_heading, "heading2");
    m_headingLine = new QLabel(content);
    m_headingLine->setObjectName(QStringLiteral("loginHeadingLine"));
    AppTextStyles::apply(m_headingLine, "body2");
    form->addWidget(m_heading);
    form->addSpacing(4);
    form->addWidget(m_headingLine);
    form->addSpacing(24);

    m_phone = new AppTextField(AppIcon::Phone, content);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_phone->setHint(QStringLiteral("+998 XX XXX XX XX"));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phone->onTap = [this] {
        QLineEdit *edit = m_phone->edit();
        if (!edit->text().isEmpty())
            return;
        edit->setText(kPhonePrefix);
        edit->setCursorPosition(static_cast<int>(kPhonePrefix.size()));
    };
    form->addWidget(m_phone);
    form->addSpacing(14);

    m_password = new AppTextField(AppIcon::Lock, content);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->edit()->setEchoMode(QLineEdit::Password);
    m_eye = new IconButton(AppIcon::Eye, 20, m_password);
    m_eye->setObjectName(QStringLiteral("passwordEye"));
    m_password->setTrailing(m_eye);
    form->addWidget(m_password);
    form->addSpacing(6);

    auto *resetRow = new QHBoxLayout;
    resetRow->addStretch();
    m_reset = new LinkButton(content);
    m_reset->setObjectName(QStringLiteral("resetLink"));
    m_resetRing = new ProgressRing(18, AppAccent::violet, content);
    m_resetRing->setObjectName(QStringLiteral("resetProgress"));
    m_resetRing->hide();
    resetRow->addWidget(m_reset);
    resetRow->addWidget(m_resetRing);
    form->addLayout(resetRow);
    form->addSpacing(8);

    m_errorBox = new ErrorBox(content);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    m_errorBox->hide();
    form->addWidget(m_errorBox);
    form->addSpacing(16);

    m_signIn = new GradientButton(content);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    form->addWidget(m_signIn);
    form->addSpacing(12);
    m_register = new OutlineButton(content);
    m_register->setObjectName(QStringLiteral("registerButton"));
    form->addWidget(m_register);
    page->addLayout(form);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(content, kMaxWidth));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_languageChip, &QAbstractButton::clicked, this, [this] { showLanguagePicker(this); });
    connect(m_phone->edit(), &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });
    connect(m_password->edit(), &QLineEdit::textChanged, this, [this] { setError(std::nullopt); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, &LoginScreen::login);
    connect(m_eye, &QAbstractButton::clicked, this, [this] {
        m_passwordHidden = !m_passwordHidden;
        refresh();
    });
    connect(m_reset, &QAbstractButton::clicked, this, &LoginScreen::openForgotPassword);
    connect(m_signIn, &QAbstractButton::clicked, this, &LoginScreen::login);
    // Registration is not in this build yet; the button stays for the layout and does nothing.
    retranslate();
}

void LoginScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void LoginScreen::retranslate()
{
    const auto label = [this](QAbstractButton *button, const QString &text) {
        button->setText(text);
        button->setAccessibleName(text);
        button->updateGeometry();
    };
    label(m_languageChip, tr2(this, QStringLiteral("Til"), QStringLiteral("Language")));
    m_subtitle->setText(tr2(this, QStringLiteral("Ustoz paneli"), QStringLiteral("Teacher panel")));
    m_heading->setText(tr2(this, QStringLiteral("Xush kelibsiz!"), QStringLiteral("Welcome!")));
    m_headingLine->setText(tr2(this, QStringLiteral("Hisobingizga kiring"), QStringLiteral("Log in to your account")));
    m_phone->setLabel(tr2(this, QStringLiteral("Telefon raqam"), QStringLiteral("Phone number")));
    m_password->setLabel(tr2(this, QStringLiteral("Parol"), QStringLiteral("Password")));
    label(m_reset, tr2(this, QStringLiteral("Parolni unutdingizmi?"), QStringLiteral("Forgot password?")));
    label(m_signIn, tr2(this, QStringLiteral("Kirish"), QStringLiteral("Log in")));
    label(m_register, tr2(this, QStringLiteral("Ro'yxatdan o'tish"), QStringLiteral("Sign up")));
    refresh();
}

void LoginScreen::refresh()
{
    m_password->edit()->setEchoMode(m_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setIcon(m_passwordHidden ? AppIcon::Eye : AppIcon::EyeOff);
    m_eye->setAccessibleName(m_passwordHidden
                                 ? tr2(this, QStringLiteral("Parolni ko'rsatish"), QStringLiteral("Show password"))
                                 : tr2(this, QStringLiteral("Parolni yashirish"), QStringLiteral("Hide password")));
    m_reset->setVisible(!m_resetting);
    m_resetRing->setVisible(m_resetting);
    m_signIn->setBusy(m_signingIn);
    m_errorBox->setVisible(m_error.has_value());
    if (m_error)
        m_errorBox->setText(*m_error);
}

void LoginScreen::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    refresh();
}

void LoginScreen::login()
{
    if (m_signingIn)
        return;
    const QString phone = m_phone->edit()->text().trimmed();
    const QString password = m_password->edit()->text().trimmed();
    if (phone.isEmpty() || password.isEmpty()) {
        setError(tr2(this, QStringLiteral("Telefon va parolni kiriting"), QStringLiteral("Enter phone and password")));
        return;
    }
    m_signingIn = true;
    m_error.reset();
    refresh();
    [](QPointer<LoginScreen> self, QString phone, QString password) -> Task<> {
        const std::optional<QString> error = co_await TeacherAuthStateProvider::of(self).login(phone, password);
        if (!self)
            co_return;
        self->m_signingIn = false;
        self->m_error = error;
        self->refresh();
        if (error)
            co_return;
        if (Navigator *navigator = Navigator::of(self))
            navigator->replaceAll(new MainScreen);
    }(this, phone, password);
}

void LoginScreen::openForgotPassword()
{
    if (m_resetting)
        return;
    m_resetting = true;
    refresh();
    [](QPointer<LoginScreen> self, ApiService *api) -> Task<> {
        std::optional<QString> error;
        try {
            const json::Json reply = co_await api->getTelegramResetLink();
            const json::Json *value = json::find(reply, "deepLink");
            if (value && !value->is_null() && !value->is_string())
                throw TypeError(QStringLiteral("deepLink is not a text"));
            const QString link = value && value->is_string() ? json::qstr(value->get<std::string>()) : QString();
            if (link.isEmpty()) {
                error = kResetUnavailable;
            } else {
                const QUrl url(link, QUrl::StrictMode);
                if (!url.isValid() || url.scheme().isEmpty())
                    throw FormatError(QStringLiteral("the reset link does not parse"));
                if (!self)
                    co_return;
                QStringList schemes;
                schemes << QStringLiteral("https") << QStringLiteral("tg");
                if (!co_await platform::launchUrl(link, schemes))
                    error = kTelegramMissing;
            }
        } catch (const std::exception &) {
            error = kResetUnavailable;
        }
        if (!self)
            co_return;
        self->m_resetting = false;
        if (error)
            self->m_error = error;
        self->refresh();
    }(this, &TeacherAuthStateProvider::of(this).api);
}
