/*
 * Runs the Telegram confirmation step of a sign-up as one page that switches between a loading
 * ring, a wait for the bot, a code entry and a service-off notice. The first show event starts
 * init(), which stores the registration code and deep link and starts a timer. The timer's poll()
 * asks for the status until the bot has sent its code, then submitOtp() has the typed code checked
 * and pops the screen. Handlers change member state and call refresh(), which derives the widgets
 * from it. Request coroutines hold the screen through a QPointer and check it after each await.
 */
#include "screens/auth/telegram_verify_screen.h"
#include "widgets/text_label.h"

#include "models/telegram_register.h"
#include "services/api_service.h"
#include "utils/platform_channel.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include "async/task.h"
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTelegramVerifyMaxWidth = 480;
const QMargins kTelegramVerifyPadding{24, 8, 24, 24};
constexpr int kLoadingRing = 36;
constexpr int kEmblemSize = 84;
constexpr int kEmblemRadius = 24;
constexpr int kEmblemIcon = 40;
// Tints are opacities from 0 to 1, laid over whatever the page paints beneath.
constexpr double kEmblemTint = 0.12;
constexpr double kTelegramVerifyTitleSize = 22;
constexpr double kTelegramVerifyTextSize = 14;
constexpr double kSmallTextSize = 13;
constexpr int kWaitRing = 16;
constexpr int kTelegramVerifyNoticeRadius = 12;
constexpr double kTelegramVerifyNoticeTint = 0.10;
constexpr int kTelegramVerifyNoticeIcon = 20;
constexpr int kTelegramVerifyCodeRadius = 14;
constexpr int kCodeHeight = 64;
constexpr double kCodeTextSize = 22;
constexpr double kTelegramVerifyCodeSpacing = 8;
// Pen width of the focus ring; paintEvent() insets the field's box by half of it on each side.
constexpr double kTelegramVerifyFocusBorder = 2;
constexpr int kTelegramVerifyEmblemGap = 20;
constexpr int kTelegramVerifyTitleGap = 10;
constexpr int kTelegramVerifyBlockGap = 24;
constexpr int kTelegramVerifyRowGap = 14;
constexpr int kTelegramVerifyLabelGap = 8;
constexpr int kTelegramVerifyErrorGap = 14;

// Shown while the service reports the bot as enabled; refresh() swaps in kServiceOff when it does
// not.
const QString kExplanation = QStringLiteral(
    "Ro'yxatdan o'tishni yakunlash uchun Telegram botimizga ulaning — u sizga tasdiqlash kodini yuboradi.");
const QString kServiceOff = QStringLiteral(
    "Telegram tasdiqlash xizmati hozircha ishlamayapti. Birozdan so'ng qaytadan urinib ko'ring.");
// Covers a failed start request as well as a reply that fromJson() rejects with an exception,
// since both end in the same catch.
const QString kStartFailed = QStringLiteral("Ulanishda xatolik. Qaytadan urinib ko'ring");
const QString kExpired = QStringLiteral("Vaqt tugadi. Qaytadan urinib ko'ring");
// The backend answered and refused the code. kVerifyFailed stands for the other case, where the
// request threw and the code was never judged.
const QString kTelegramVerifyWrongCode = QStringLiteral("Kod noto'g'ri. Qaytadan tekshiring");
const QString kVerifyFailed = QStringLiteral("Xatolik yuz berdi. Qaytadan urinib ko'ring");
const QString kTelegramVerifyTelegramMissing = QStringLiteral("Telegram ilovasi topilmadi");

// The paper plane on a light blue rounded square.
class TelegramEmblem : public QWidget {
public:
    explicit TelegramEmblem(QWidget *parent) : QWidget(parent) { setFixedSize(kEmblemSize, kEmblemSize); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::telegram, kEmblemTint));
        painter.drawRoundedRect(rect(), kEmblemRadius, kEmblemRadius);
        // Centres the icon: (84 - 40) / 2 = 22, so it covers 22 to 62 on both axes.
        const QRectF box((width() - kEmblemIcon) / 2.0, (height() - kEmblemIcon) / 2.0, kEmblemIcon,
                         kEmblemIcon);
        paintIcon(painter, AppIcon::Send, box, AppAccent::telegram, true);
    }
};

// The green line that says the bot has sent the code.
class SentNotice : public QWidget {
public:
    explicit SentNotice(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto *icon = new IconView(AppIcon::CheckCircle, kTelegramVerifyNoticeIcon, TextTone::Primary, this);
        icon->setColor(AppAccent::green);
        icon->setFilled(true);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *text = new TextLabel(QStringLiteral("Kod Telegramga yuborildi. Uni pastga kiriting."), this);
        // Plain text keeps the label from looking for markup in the string.
        text->setTextFormat(Qt::PlainText);
        text->setObjectName(QStringLiteral("codeSentNotice"));
        text->setWordWrap(true);
        text->setFont(AppFonts::poppins(kSmallTextSize, 500));
        // Edits a copy of the label's own palette, so the roles other than WindowText keep their
        // values.
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, AppAccent::green);
        text->setPalette(palette);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::green, kTelegramVerifyNoticeTint));
        painter.drawRoundedRect(rect(), kTelegramVerifyNoticeRadius, kTelegramVerifyNoticeRadius);
    }
};

// Builds the centred, wrapping label shared by the title, the explanation and the error line. The
// last two start empty and get their text from refresh().
QLabel *telegramVerifyTextLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(AppFonts::poppins(size, weight));
    setTextTone(label, tone);
    return label;
}

} // namespace

// The six-digit field: digits only, centred and spaced, on the soft accent.
class TelegramVerifyScreen::CodeField : public QWidget {
public:
    explicit CodeField(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(kCodeHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(QStringLiteral("otpField"));
        m_edit->setFrame(false);
        m_edit->setAlignment(Qt::AlignCenter);
        m_edit->setPlaceholderText(QStringLiteral("000000"));
        m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
        m_edit->setAccessibleName(QStringLiteral("Tasdiqlash kodi (6 xonali)"));
        QFont font = AppFonts::poppins(kCodeTextSize, 700);
        font.setLetterSpacing(QFont::AbsoluteSpacing, kTelegramVerifyCodeSpacing);
        m_edit->setFont(font);
        // With a transparent Base the line edit paints no ground of its own, and the rounded box
        // from paintEvent() shows through.
        QPalette ground;
        ground.setBrush(QPalette::Base, Qt::transparent);
        m_edit->setPalette(ground);
        // Focus lands on the inner edit, not on this widget, so its focus events have to be
        // watched from here to redraw the ring.
        m_edit->installEventFilter(this);
        row->addWidget(m_edit);
        // Focus given to the box goes to the edit, so callers need not know about the inner
        // widget.
        setFocusProxy(m_edit);
        // Drops every character that is not a digit and anything past the sixth digit, at once.
        connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
            QString digits;
            for (QChar c : text) {
                if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < kCodeLength)
                    digits += c;
            }
            // setText() below emits textChanged again. That nested call finds only digits and
            // returns here, which ends the recursion.
            if (digits == text)
                return;
            // Moves the cursor back by the number of dropped characters. Typing a letter after
            // "12" in "123" gives "12a3" with the cursor at 3; one character goes, so it lands at
            // 3 - 1 = 2, still before the 3. More dropped characters than the cursor's position
            // would give a negative value, hence the clamp.
            const int cursor = m_edit->cursorPosition() - static_cast<int>(text.size() - digits.size());
            m_edit->setText(digits);
            m_edit->setCursorPosition(std::clamp(cursor, 0, static_cast<int>(digits.size())));
        });
    }
    QLineEdit *edit() const { return m_edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only asks for a repaint and passes the event on, so the edit still handles its focus as
        // usual.
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on the outline it draws. Insetting by half of the 2 px width, 1 px a
        // side, keeps the whole ring inside the widget. The inset stays without focus, so the fill
        // does not change size when the ring appears.
        const QRectF box =
            QRectF(rect()).adjusted(kTelegramVerifyFocusBorder / 2, kTelegramVerifyFocusBorder / 2,
                                    -kTelegramVerifyFocusBorder / 2, -kTelegramVerifyFocusBorder / 2);
        painter.setBrush(appColors(this).accentSoft);
        painter.setPen(m_edit->hasFocus() ? QPen(AppAccent::violet, kTelegramVerifyFocusBorder)
                                          : QPen(Qt::NoPen));
        painter.drawRoundedRect(box, kTelegramVerifyCodeRadius, kTelegramVerifyCodeRadius);
    }

private:
    QLineEdit *m_edit = nullptr;
};

// Builds every view once and never rebuilds them; later changes go through refresh(). No request
// is sent here, that waits for the first show event. The service is held by reference and must
// outlive the screen.
TelegramVerifyScreen::TelegramVerifyScreen(ApiService &api, QString phone, QWidget *parent)
    : Page({.body = Body::Fill,
            .maxWidth = kTelegramVerifyMaxWidth,
            .padding = kTelegramVerifyPadding,
            .appBar = true,
            .backArrow = true},
           parent),
      m_api(api), m_phone(std::move(phone))
{
    setObjectName(QStringLiteral("TelegramVerifyScreen"));
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    // Qt's default coarse timer may drift by about 5 percent, some 100 ms at 2000 ms; the precise
    // type keeps ticks at the set interval.
    m_poll->setTimerType(Qt::PreciseTimer);
    connect(m_poll, &QTimer::timeout, this, &TelegramVerifyScreen::poll);

    QVBoxLayout *layout = column();
    layout->setSpacing(0);
    // The loading view and the content both get stretch 1 in the same column. refresh() shows just
    // one of them, and a hidden widget takes no room in a layout, so the visible one fills the
    // page.
    m_loadingView = new QWidget(this);
    auto *loading = new QVBoxLayout(m_loadingView);
    loading->addStretch();
    loading->addWidget(new ProgressRing(kLoadingRing, AppAccent::violet, m_loadingView), 0, Qt::AlignCenter);
    loading->addStretch();
    layout->addWidget(m_loadingView, 1);

    m_content = new QWidget(this);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(new TelegramEmblem(m_content), 0, Qt::AlignHCenter);
    content->addSpacing(kTelegramVerifyEmblemGap);
    auto *title = telegramVerifyTextLabel(QStringLiteral("Telegram orqali tasdiqlash"),
                                          kTelegramVerifyTitleSize, 800, TextTone::Primary, m_content);
    title->setObjectName(QStringLiteral("verifyTitle"));
    content->addWidget(title);
    content->addSpacing(kTelegramVerifyTitleGap);
    // Created without text because refresh(), at the end of the constructor, picks between the two
    // explanations.
    m_explanation =
        telegramVerifyTextLabel(QString(), kTelegramVerifyTextSize, 400, TextTone::Secondary, m_content);
    m_explanation->setObjectName(QStringLiteral("verifyExplanation"));
    content->addWidget(m_explanation);
    content->addSpacing(kTelegramVerifyBlockGap);

    // Waiting for the teacher to start the bot.
    m_waiting = new QWidget(m_content);
    auto *waiting = new QVBoxLayout(m_waiting);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(kTelegramVerifyRowGap);
    m_openBot = new GradientButton(m_waiting);
    m_openBot->setObjectName(QStringLiteral("openBotButton"));
    m_openBot->setFill(AppAccent::telegram);
    m_openBot->setIcon(AppIcon::Send);
    m_openBot->setText(QStringLiteral("Telegram botni ochish"));
    m_openBot->setAccessibleName(m_openBot->text());
    waiting->addWidget(m_openBot);
    auto *waitRow = new QHBoxLayout;
    waitRow->addStretch();
    waitRow->addWidget(new ProgressRing(kWaitRing, AppAccent::violet, m_waiting));
    auto *waitText =
        new TextLabel(QStringLiteral("Botda \"Start\" tugmasini bosishingizni kutmoqdamiz..."), m_waiting);
    waitText->setObjectName(QStringLiteral("waitingLine"));
    waitText->setFont(AppFonts::poppins(kSmallTextSize));
    setTextTone(waitText, TextTone::Secondary);
    waitRow->addWidget(waitText);
    waitRow->addStretch();
    waiting->addLayout(waitRow);
    content->addWidget(m_waiting);

    // Entering the code the bot sent.
    m_entry = new QWidget(m_content);
    auto *entry = new QVBoxLayout(m_entry);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(0);
    entry->addWidget(new SentNotice(m_entry));
    entry->addSpacing(kTelegramVerifyBlockGap);
    auto *label = new TextLabel(QStringLiteral("Tasdiqlash kodi (6 xonali)"), m_entry);
    label->setFont(AppFonts::poppins(kSmallTextSize, 500));
    setTextTone(label, TextTone::Secondary);
    entry->addWidget(label);
    entry->addSpacing(kTelegramVerifyLabelGap);
    m_codeFieldBox = new CodeField(m_entry);
    // The edit belongs to CodeField; this is a shortcut for reading and clearing the text without
    // going through the box.
    m_codeEdit = m_codeFieldBox->edit();
    entry->addWidget(m_codeFieldBox);
    entry->addSpacing(kTelegramVerifyRowGap);
    m_verify = new GradientButton(m_entry);
    m_verify->setObjectName(QStringLiteral("verifyButton"));
    m_verify->setFill(AppAccent::violet);
    m_verify->setText(QStringLiteral("Tasdiqlash"));
    m_verify->setAccessibleName(m_verify->text());
    entry->addWidget(m_verify);
    content->addWidget(m_entry);

    // The service is off.
    m_restart = new OutlineButton(m_content);
    m_restart->setObjectName(QStringLiteral("restartButton"));
    m_restart->setText(QStringLiteral("Qaytadan urinish"));
    m_restart->setAccessibleName(m_restart->text());
    content->addWidget(m_restart);

    content->addSpacing(kTelegramVerifyErrorGap);
    m_errorLine = telegramVerifyTextLabel(QString(), kSmallTextSize, 500, TextTone::Red, m_content);
    m_errorLine->setObjectName(QStringLiteral("verifyError"));
    content->addWidget(m_errorLine);
    content->addStretch();
    layout->addWidget(m_content, 1);

    connect(m_openBot, &QAbstractButton::clicked, this, &TelegramVerifyScreen::openTelegram);
    connect(m_verify, &QAbstractButton::clicked, this, &TelegramVerifyScreen::submitOtp);
    // Enter in the field bypasses the button and its disabled state, so submitOtp() checks the
    // length and the busy flag itself.
    connect(m_codeEdit, &QLineEdit::returnPressed, this, &TelegramVerifyScreen::submitOtp);
    connect(m_restart, &QAbstractButton::clicked, this, &TelegramVerifyScreen::restart);
    // CodeField connected its filter to this signal earlier, so the filter runs first. refresh()
    // reads the text from the edit and not from the signal, and therefore sees the filtered
    // digits.
    connect(m_codeEdit, &QLineEdit::textChanged, this, &TelegramVerifyScreen::refresh);
    // Puts the widgets in line with the initial flags: m_loading is true, so the ring shows and
    // the content is hidden.
    refresh();
}

// A widget gets a show event each time it is shown again, for instance after being hidden.
// m_started lets only the first one start the exchange; a later one would request a second code
// and replace the one in use.
void TelegramVerifyScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    init();
}

bool TelegramVerifyScreen::isPolling() const
{
    return m_poll->isActive();
}

// Asks the navigator and not the widget, because a popped screen can exist for a while longer. A
// reply that arrives then must not change it.
bool TelegramVerifyScreen::isShown() const
{
    return Navigator::holds(this);
}

void TelegramVerifyScreen::init()
{
    // The lambda captures nothing and takes its inputs as parameters. Parameters are copied into
    // the coroutine frame and survive a suspension, while captures would live in the closure, a
    // temporary that is gone once this statement ends.
    [](QPointer<TelegramVerifyScreen> self, ApiService *api, QString phone) -> Task<> {
        std::optional<TelegramRegisterStart> start;
        try {
            start = TelegramRegisterStart::fromJson(co_await api->initTelegramRegisterCode(phone));
        } catch (const std::exception &) {
        }
        if (!self || !self->isShown())
            co_return;
        // Cleared on failure too: the error line is part of m_content, which stays hidden while
        // m_loading is set.
        self->m_loading = false;
        if (!start) {
            self->m_error = kStartFailed;
            self->refresh();
            co_return;
        }
        self->m_code = start->code;
        self->m_deepLink = start->deepLink;
        self->m_botEnabled = start->botEnabled;
        self->refresh();
        // With the bot disabled nothing would ever be sent, so no timer runs and the restart
        // button is the way on.
        if (self->m_botEnabled)
            self->startPolling();
    }(this, &m_api, m_phone);
}

// Restarts the interval from zero. The first status request therefore goes out one interval, 2
// seconds, after the start and not at once.
void TelegramVerifyScreen::startPolling()
{
    m_poll->stop();
    m_poll->start();
}

void TelegramVerifyScreen::poll()
{
    // A tick after the screen was popped asks nothing and ends the polling.
    if (!isShown()) {
        m_poll->stop();
        return;
    }
    // Without a registration code there is nothing to ask about, and once the code is sent the
    // answer is known.
    if (!m_code || m_codeSent)
        return;
    // Ticks do not wait for the previous answer, so a slow backend can have several requests open.
    // Each carries its own copy of the code.
    [](QPointer<TelegramVerifyScreen> self, ApiService *api, QString code) -> Task<> {
        std::optional<TelegramRegisterStatus> status;
        try {
            status = TelegramRegisterStatus::fromJson(co_await api->getTelegramRegisterStatus(code));
        } catch (const std::exception &) {
            // The next tick asks again.
        }
        if (!self || !self->isShown() || !status)
            co_return;
        // A status that is both sent and expired counts as sent, because this branch is tested
        // first. Either result stops the timer; a status with neither leaves it running for the
        // next tick.
        if (status->otpSent) {
            self->m_codeSent = true;
            self->m_poll->stop();
        } else if (status->expired) {
            self->m_poll->stop();
            self->m_error = kExpired;
        }
        self->refresh();
    }(this, &m_api, *m_code);
}

void TelegramVerifyScreen::openTelegram()
{
    // The link is unset until init() has succeeded, and the backend may give none; in both cases
    // the button does nothing.
    const QString link = m_deepLink.value_or(QString());
    if (link.isEmpty())
        return;
    [](QPointer<TelegramVerifyScreen> self, QString link) -> Task<> {
        try {
            // The launcher's own answer that it could not open the link is not reported.
            co_await platform::launchUrl(link);
        } catch (const std::exception &) {
            if (self && self->isShown())
                showSnackBar(self, kTelegramVerifyTelegramMissing, SnackKind::Error, kLongSnackMs);
        }
    }(this, link);
}

void TelegramVerifyScreen::submitOtp()
{
    const QString otp = m_codeEdit->text().trimmed();
    // Guards every way in: a short code, a missing registration code, and a second Enter or click
    // while a check is still running.
    if (otp.size() != kCodeLength || !m_code || m_verifying)
        return;
    // Set before the request starts, so the guard above already holds when control returns to the
    // event loop.
    m_verifying = true;
    m_error.reset();
    refresh();
    [](QPointer<TelegramVerifyScreen> self, ApiService *api, QString code, QString otp) -> Task<> {
        // Three outcomes: empty when the request threw, false when the code was refused, true when
        // it was accepted.
        std::optional<bool> verified;
        try {
            verified = co_await api->verifyTelegramRegisterOtp(code, otp);
        } catch (const std::exception &) {
        }
        if (!self || !self->isShown())
            co_return;
        if (verified && *verified) {
            // Stays busy until the screen is gone.
            self->m_poll->stop();
            // The registration code, not the typed one, is the screen's result for whoever opened
            // it.
            Navigator::of(self)->popScreen(self, code);
            co_return;
        }
        self->m_verifying = false;
        self->m_error = verified ? kTelegramVerifyWrongCode : kVerifyFailed;
        self->refresh();
    }(this, &m_api, *m_code, otp);
}

void TelegramVerifyScreen::restart()
{
    // Returns the state to that of a fresh screen before init() runs again. m_botEnabled keeps its
    // old value until the new answer arrives, which does not show because the loading view covers
    // the content.
    m_loading = true;
    m_codeSent = false;
    m_error.reset();
    m_code.reset();
    m_poll->stop();
    // Clearing a non-empty field calls refresh() through textChanged, so the flags are reset above
    // it. Clearing an empty field emits nothing, which is why refresh() is also called outright.
    m_codeEdit->clear();
    refresh();
    init();
}

// The one place that turns state into widgets. It only reads members and sets every property each
// time, so it can be called repeatedly and in any state; a handler that changes a flag must call
// it afterwards.
void TelegramVerifyScreen::refresh()
{
    m_loadingView->setVisible(m_loading);
    m_content->setVisible(!m_loading);
    m_explanation->setText(m_botEnabled ? kExplanation : kServiceOff);
    m_waiting->setVisible(m_botEnabled && !m_codeSent);
    m_entry->setVisible(m_botEnabled && m_codeSent);
    m_restart->setVisible(!m_botEnabled);
    m_verify->setBusy(m_verifying);
    // Needs exactly six digits and no check in progress: "12345" leaves the button disabled,
    // "123456" enables it.
    m_verify->setEnabled(!m_verifying && m_codeEdit->text().trimmed().size() == kCodeLength);
    m_errorLine->setVisible(m_error.has_value());
    m_errorLine->setText(m_error.value_or(QString()));
}
