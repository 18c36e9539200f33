/*
 * Runs a four-digit code entry as a small state machine on top of a keypad. Digits from the
 * on-screen keys and the keyboard meet in typeDigit, which hands a full entry to process after a
 * short delay. There setup leads to confirm, change leads to setup, and enter compares the entry
 * with the stored record; digests run on a worker while m_busy blocks input. State lives in plain
 * members, and refresh copies it to the title, error line and dots, so it must run after a change.
 * A coroutine that resumes checks its QPointer before touching the screen.
 */
#include "screens/auth/pin_screen.h"
#include "widgets/text_label.h"

#include "async/awaiters.h"
#include "l10n/app_localizations.h"
#include "services/app_lock.h"
#include "services/app_lock_throttle.h"
#include "services/preferences.h"
#include "theme/animation.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr int kPinCloseIcon = 24;
constexpr int kPinBadgeSize = 76;
constexpr int kPinLockIcon = 36;
constexpr double kPinBadgeTint = 0.12;
constexpr double kPinTitleSize = 20;
constexpr double kPinErrorSize = 13;
constexpr int kErrorLineHeight = 22;
constexpr int kPinDotSize = 16;
constexpr int kDotGap = 18;
constexpr double kIdleDot = 0.18;
constexpr int kDotColourMs = 150;
constexpr int kShakeAmplitude = 8;
constexpr int kKeypadWidth = 300;
constexpr int kKeyRowGap = 14;
constexpr int kBadgeGap = 20;
constexpr int kPinTitleGap = 10;
constexpr int kDotsGap = 12;
constexpr int kKeypadGap = 36;
constexpr int kRemoveGap = 12;
constexpr double kPressedTint = 0.16;

constexpr double kDisabledOpacity = 0.45;
const QString kPinWrongCode = QStringLiteral("Noto'g'ri kod. Qayta urinib ko'ring.");

// The lock in a tinted circle above the title.
class LockBadge : public QWidget {
public:
    explicit LockBadge(QWidget *parent) : QWidget(parent) { setFixedSize(kPinBadgeSize, kPinBadgeSize); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kPinBadgeTint));
        painter.drawEllipse(rect());
        // Half of what the icon leaves free goes on each side: (76 - 36) / 2 = 20 pixels.
        const QRectF box((width() - kPinLockIcon) / 2.0, (height() - kPinLockIcon) / 2.0, kPinLockIcon,
                         kPinLockIcon);
        paintIcon(painter, AppIcon::Lock, box, AppAccent::violet, true);
    }
};

} // namespace

// The four dots: filled for the typed digits, each easing to its colour.
class PinScreen::Dots : public QWidget {
public:
    explicit Dots(QWidget *parent) : QWidget(parent)
    {
        // Gaps stand only between dots, so four dots take 4 * 16 + 3 * 18 = 118 pixels.
        setFixedSize(PinScreen::kCodeLength * kPinDotSize + (PinScreen::kCodeLength - 1) * kDotGap,
                     kPinDotSize);
        for (QColor &colour : m_colours)
            colour = idle();
        // Targets equal to the colours make the first display of an empty entry start no
        // animation.
        m_targets = m_colours;
    }

    // Compares with the target of each dot, not with the colour it shows now. refresh calls this
    // on every frame of a shake, and comparing with a half-eased colour would restart the ease
    // each time.
    void display(int filled, bool error)
    {
        for (int i = 0; i < PinScreen::kCodeLength; ++i) {
            const QColor target = i < filled ? (error ? AppAccent::red : AppAccent::violet) : idle();
            if (target == m_targets[i])
                continue;
            m_targets[i] = target;
            // A change of mind replaces the running ease, so a late end never paints the old colour.
            if (m_animations[i])
                m_animations[i]->stop();
            m_animations[i] = animate(this, m_colours[i], target, kDotColourMs, QEasingCurve::Linear,
                                      [this, i](const QVariant &value) {
                                          m_colours[i] = value.value<QColor>();
                                          update();
                                      });
        }
    }
    QColor colourOf(int i) const { return m_colours[i]; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < PinScreen::kCodeLength; ++i) {
            painter.setBrush(m_colours[i]);
            painter.drawEllipse(QRectF(i * (kPinDotSize + kDotGap), 0, kPinDotSize, kPinDotSize));
        }
    }

private:
    static QColor idle() { return AppAccent::withOpacity(AppAccent::violet, kIdleDot); }

    std::array<QColor, PinScreen::kCodeLength> m_colours;
    std::array<QColor, PinScreen::kCodeLength> m_targets;
    // QPointer turns null once an animation is deleted, so display can test an old entry before
    // stopping it.
    std::array<QPointer<QVariantAnimation>, PinScreen::kCodeLength> m_animations;
};

PinKey::PinKey(const QString &digit, QWidget *parent) : QAbstractButton(parent)
{
    setText(digit);
    setAccessibleName(digit);
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    // Keys never take the focus, so after a click the digits typed on a keyboard still reach
    // PinScreen::keyPressEvent.
    setFocusPolicy(Qt::NoFocus);
}

// The empty digit leaves the accessible name empty too; PinScreen::retranslate gives the delete
// key its name.
PinKey::PinKey(AppIcon icon, QWidget *parent) : PinKey(QString(), parent)
{
    m_icon = icon;
}

void PinKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paler while the keypad takes no keys (a pause after wrong codes).
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    painter.setPen(Qt::NoPen);
    const AppColorScheme &colors = appColors(this);
    painter.setBrush(isDown() ? AppAccent::withOpacity(AppAccent::violet, kPressedTint) : colors.accentSoft);
    painter.drawRoundedRect(rect(), kRadius, kRadius);
    if (m_icon) {
        const QRectF box((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
        paintIcon(painter, *m_icon, box, colors.textPrimary);
        return;
    }
    painter.setPen(colors.textPrimary);
    painter.setFont(AppFonts::poppins(kDigitSize, 600));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// The widgets are built once, and m_openedIn decides which of them exist: a close button for
// setup, confirm and change, or a remove button and pause timer for enter. m_mode starts equal but
// moves on as codes are accepted, so a test for an optional widget must not rely on it.
PinScreen::PinScreen(Preferences &preferences, PinScreenMode mode, std::function<void()> onSuccess,
                     QWidget *parent)
    : Page({.body = Body::Fill, .maxWidth = kKeypadWidth + 40}, parent), m_preferences(preferences),
      m_openedIn(mode), m_mode(mode), m_onSuccess(std::move(onSuccess))
{
    setObjectName(QStringLiteral("PinScreen"));
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout *layout = column();
    layout->setSpacing(0);

    auto *top = new QHBoxLayout;
    if (m_openedIn != PinScreenMode::enter) {
        m_close = new IconButton(AppIcon::Close, kPinCloseIcon, this);
        m_close->setObjectName(QStringLiteral("pinClose"));
        m_close->setAccessibleName(tr2(this, QStringLiteral("Yopish"), QStringLiteral("Close")));
        m_close->setTone(TextTone::Primary);
        top->addWidget(m_close);
        // Pops with false, where succeed pops with true, so whoever opened the screen can tell the
        // two apart.
        connect(m_close, &QAbstractButton::clicked, this, [this] {
            if (Navigator *navigator = Navigator::of(this))
                navigator->popScreen(this, false);
        });
    }
    top->addStretch();
    layout->addLayout(top);
    layout->addStretch();

    layout->addWidget(new LockBadge(this), 0, Qt::AlignHCenter);
    layout->addSpacing(kBadgeGap);
    m_title = new TextLabel(this);
    m_title->setObjectName(QStringLiteral("pinTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(AppFonts::poppins(kPinTitleSize, 700));
    setTextTone(m_title, TextTone::Primary);
    layout->addWidget(m_title);
    layout->addSpacing(kPinTitleGap);

    // The error line and the dots move together while the screen shakes.
    m_shaken = new QWidget(this);
    auto *shaken = new QVBoxLayout(m_shaken);
    shaken->setContentsMargins(0, 0, 0, 0);
    shaken->setSpacing(kDotsGap);
    m_errorLine = new TextLabel(m_shaken);
    m_errorLine->setObjectName(QStringLiteral("pinError"));
    m_errorLine->setAlignment(Qt::AlignCenter);
    // The height is fixed even while the line is empty, so a first error does not push the dots
    // and keypad down.
    m_errorLine->setFixedHeight(kErrorLineHeight);
    m_errorLine->setFont(AppFonts::poppins(kPinErrorSize, 500));
    setTextTone(m_errorLine, TextTone::Red);
    shaken->addWidget(m_errorLine);
    m_dots = new Dots(m_shaken);
    shaken->addWidget(m_dots, 0, Qt::AlignHCenter);
    layout->addWidget(m_shaken);
    layout->addSpacing(kKeypadGap);

    auto *keypad = new QWidget(this);
    // One parent for all keys lets a single setEnabled switch them together, while the close and
    // remove buttons outside it stay usable.
    m_keypad = keypad;
    keypad->setFixedWidth(kKeypadWidth);
    auto *grid = new QGridLayout(keypad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(kKeyRowGap);
    for (int digit = 0; digit <= 9; ++digit) {
        auto *key = new PinKey(QString::number(digit), keypad);
        key->setObjectName(QStringLiteral("pinKey%1").arg(digit));
        m_digitKeys[digit] = key;
        connect(key, &QAbstractButton::clicked, this, [this, digit] { typeDigit(digit); });
        // Digits 1 to 9 fill three rows of three: 6 gives row 5 / 3 = 1 and column 5 % 3 = 2. Zero
        // stands in the middle of the fourth row with the delete key to its right.
        if (digit == 0)
            grid->addWidget(key, 3, 1, Qt::AlignCenter);
        else
            grid->addWidget(key, (digit - 1) / 3, (digit - 1) % 3, Qt::AlignCenter);
    }
    m_deleteKey = new PinKey(AppIcon::Backspace, keypad);
    m_deleteKey->setObjectName(QStringLiteral("pinDelete"));
    grid->addWidget(m_deleteKey, 3, 2, Qt::AlignCenter);
    connect(m_deleteKey, &QAbstractButton::clicked, this, &PinScreen::deleteDigit);
    layout->addWidget(keypad, 0, Qt::AlignHCenter);

    if (m_openedIn == PinScreenMode::enter) {
        layout->addSpacing(kRemoveGap);
        m_remove = new LinkButton(this);
        m_remove->setObjectName(QStringLiteral("pinRemove"));
        m_remove->setText(QStringLiteral("Kodni o'chirish"));
        m_remove->setAccessibleName(m_remove->text());
        layout->addWidget(m_remove, 0, Qt::AlignHCenter);
        // Pressing this removes nothing yet. It arms a flag that the next full entry uses up in
        // process, and the code goes only if that entry matches.
        connect(m_remove, &QAbstractButton::clicked, this, [this] { m_removeNext = true; });
    }
    layout->addStretch();

    m_shakeClock = new QVariantAnimation(this);
    m_shakeClock->setStartValue(0.0);
    m_shakeClock->setEndValue(1.0);
    m_shakeClock->setDuration(kShakeMs);
    // OutElastic swings past its end value, so m_shake can briefly exceed 1 before it settles
    // there.
    m_shakeClock->setEasingCurve(QEasingCurve::OutElastic);
    connect(m_shakeClock, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shake = value.toDouble();
        refresh();
    });
    if (m_openedIn == PinScreenMode::enter) {
        m_pauseTick = new QTimer(this);
        m_pauseTick->setInterval(kPauseTickMs);
        connect(m_pauseTick, &QTimer::timeout, this, &PinScreen::updatePause);
    }
    // Both calls end in refresh, which uses the title, error line and dots, so they come after all
    // widgets are built. updatePause then shows a pause that was already running when the screen
    // opened.
    retranslate();
    updatePause();
}

int PinScreen::pauseSecondsLeft() const
{
    return m_mode == PinScreenMode::enter ? app_lock::secondsLeft(m_preferences) : 0;
}

// Called on opening, after a wrong code at the lock and on each timer tick. While paused it keeps
// m_error set, so the line with the countdown stays; when the pause ends, the plain error line
// remains until the next digit clears it. m_paused must be updated before refresh, which reads it
// to decide whether to show seconds.
void PinScreen::updatePause()
{
    if (!m_pauseTick)
        return;
    const bool paused = pauseSecondsLeft() > 0;
    if (paused) {
        m_error = true;
        if (!m_pauseTick->isActive())
            m_pauseTick->start();
    } else {
        m_pauseTick->stop();
    }
    if (paused != m_paused) {
        m_paused = paused;
        m_keypad->setEnabled(!m_busy && !m_paused);
    }
    refresh();
}

std::optional<QString> PinScreen::getPin(Preferences &preferences)
{
    return app_lock::stored(preferences);
}

// Stores on the calling thread, unlike process, which makes the record on a worker and stores the
// result.
void PinScreen::setPin(Preferences &preferences, const QString &code)
{
    app_lock::store(preferences, code);
}

bool PinScreen::matchesPin(const Preferences &preferences, const QString &code)
{
    return app_lock::matches(preferences, code);
}

void PinScreen::removePin(Preferences &preferences)
{
    app_lock::remove(preferences);
}

QString PinScreen::title() const
{
    switch (m_mode) {
    case PinScreenMode::setup:
        return QStringLiteral("4 xonali kod yarating");
    case PinScreenMode::confirm:
        return QStringLiteral("Kodni tasdiqlang");
    case PinScreenMode::enter:
        return QStringLiteral("Kirish kodini kiriting");
    case PinScreenMode::change:
        return QStringLiteral("Eski kodingizni kiriting");
    }
    return {};
}

QColor PinScreen::dotColor(int index) const
{
    return m_dots->colourOf(index);
}

// The direction flips with each tenth of m_shake while the distance shrinks. At 0.2 the count is
// 2, even, so the shift is 8 * 0.8 = 6.4; at 0.3 it is odd, giving -8 * 0.7 = -5.6; at 1 it is 0.
// m_shake starts at 1, so an error set by a pause on opening shifts nothing.
double PinScreen::shakeOffset() const
{
    if (!m_error)
        return 0;
    const bool odd = std::lround(10 * m_shake) % 2 != 0;
    return (odd ? -kShakeAmplitude : kShakeAmplitude) * (1 - m_shake);
}

bool PinScreen::mayLeave()
{
    // The lock at the start can only be passed with the code.
    return m_openedIn != PinScreenMode::enter;
}

void PinScreen::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // isDigit also accepts digits of other scripts; the limit of 128 leaves just 0 to 9.
    if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128) {
        typeDigit(text[0].digitValue());
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        deleteDigit();
        return;
    }
    Page::keyPressEvent(event);
}

void PinScreen::retranslate()
{
    m_deleteKey->setAccessibleName(tr2(this, QStringLiteral("O'chirish"), QStringLiteral("Delete")));
    if (m_close)
        m_close->setAccessibleName(tr2(this, QStringLiteral("Yopish"), QStringLiteral("Close")));
    refresh();
}

// The flags are tested here as well as on the keypad, because keyboard input does not pass through
// the disabled keys.
void PinScreen::typeDigit(int digit)
{
    if (m_busy || m_paused || m_typed.size() >= kCodeLength)
        return;
    m_typed += QString::number(digit);
    m_error = false;
    refresh();
    // m_processing keeps one timer per entry. If 1234 is typed, the 4 deleted and a 5 typed within
    // the delay, no second timer starts and the pending one reads 1235.
    if (m_typed.size() == kCodeLength && !m_processing) {
        m_processing = true;
        // With this as context the call is dropped if the screen is destroyed first. The delay
        // also gives the fourth dot time to show before process clears the entry.
        QTimer::singleShot(kProcessDelayMs, this, [this] {
            m_processing = false;
            (void)process();
        });
    }
}

void PinScreen::deleteDigit()
{
    if (m_busy || m_typed.isEmpty())
        return;
    m_typed.chop(1);
    refresh();
}

void PinScreen::setBusy(bool busy)
{
    m_busy = busy;
    // Busy and paused can overlap, so the keys come back only when both are over; updatePause
    // applies the same rule.
    m_keypad->setEnabled(!busy && !m_paused);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// Returns none when the screen was destroyed during the check, so callers can tell that from a
// wrong code. The code comes by value because the coroutine outlives the caller's expression.
Task<std::optional<bool>> PinScreen::checkOffThread(QString code)
{
    QPointer<PinScreen> self(this);
    // The record is read before the worker starts, so the job holds two copied strings and touches
    // neither the preferences nor the screen.
    const QString record = getPin(m_preferences).value_or(QString());
    setBusy(true);
    auto job = [record, code] { return app_lock::recordMatches(record, code); };
    // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
    Task<bool> checking = async::onWorker(this, std::move(job));
    const bool matched = co_await std::move(checking);
    if (!self)
        co_return std::nullopt;
    setBusy(false);
    co_return matched;
}

Task<> PinScreen::process()
{
    QPointer<PinScreen> self(this);
    const QString entry = m_typed;
    // A digit may have been deleted during the delay; the entry then waits for its fourth digit
    // again.
    if (entry.size() != kCodeLength)
        co_return;
    switch (m_mode) {
    case PinScreenMode::setup:
        // The first entry is kept in memory only. Nothing is stored until it has been repeated.
        m_firstEntry = entry;
        m_typed.clear();
        m_mode = PinScreenMode::confirm;
        refresh();
        co_return;
    case PinScreenMode::confirm: {
        // A mismatch stays in confirm and keeps m_firstEntry, so the user repeats the same first
        // code again.
        if (entry != m_firstEntry) {
            shake();
            co_return;
        }
        setBusy(true);
        auto job = [entry] { return app_lock::recordFor(entry); };
        Task<QString> making = async::onWorker(this, std::move(job));
        const QString record = co_await std::move(making);
        if (!self)
            co_return;
        setBusy(false);
        // Storing comes before succeed, so the callback already finds the new code in place.
        app_lock::storeRecord(m_preferences, record);
        succeed();
        co_return;
    }
    case PinScreenMode::enter: {
        // Reading the flag also resets it: after a wrong code the remove button has to be pressed
        // again.
        const bool removal = std::exchange(m_removeNext, false);
        Task<std::optional<bool>> checking = checkOffThread(entry);
        const std::optional<bool> matched = co_await std::move(checking);
        if (!matched)
            co_return;
        if (!*matched) {
            // The failure must be counted before updatePause, which asks the service whether a
            // pause has begun.
            app_lock::countFailure(m_preferences);
            shake();
            updatePause();
            co_return;
        }
        app_lock::clearFailures(m_preferences);
        if (removal)
            removePin(m_preferences);
        succeed();
        co_return;
    }
    case PinScreenMode::change: {
        Task<std::optional<bool>> checking = checkOffThread(entry);
        const std::optional<bool> matched = co_await std::move(checking);
        if (!matched)
            co_return;
        if (!*matched) {
            shake();
            co_return;
        }
        // The old code stays stored while a new one is made, so closing the screen here or in
        // confirm leaves it in force.
        m_typed.clear();
        m_mode = PinScreenMode::setup;
        refresh();
        co_return;
    }
    }
}

void PinScreen::shake()
{
    m_typed.clear();
    m_error = true;
    m_shake = 0;
    // Starting a running animation does nothing, so it is stopped first; a second wrong code then
    // shakes from the beginning.
    m_shakeClock->stop();
    m_shakeClock->start();
    refresh();
}

void PinScreen::succeed()
{
    // The callback may destroy the screen, so members are used again only after the pointer is
    // checked.
    QPointer<PinScreen> self(this);
    if (m_onSuccess)
        m_onSuccess();
    if (!self)
        return;
    Navigator *navigator = Navigator::of(this);
    // The callback may also have taken the screen off the navigator already, and a screen that
    // stands alone there is left in place.
    if (navigator && navigator->contains(this) && navigator->depth() > 1)
        navigator->popScreen(this, true);
}

void PinScreen::refresh()
{
    m_title->setText(title());
    const int left = m_paused ? pauseSecondsLeft() : 0;
    // During a pause the seconds left stand under the line, as a bare number.
    m_errorLine->setText(
        m_error ? (left > 0 ? kPinWrongCode + QLatin1Char('\n') + QString::number(left) : kPinWrongCode)
                : QString());
    // The seconds need a second row, so the height goes from 22 to 44 during a pause.
    m_errorLine->setFixedHeight(left > 0 ? 2 * kErrorLineHeight : kErrorLineHeight);
    m_dots->display(static_cast<int>(m_typed.size()), m_error);
    m_dots->setAccessibleName(QStringLiteral("%1/%2").arg(m_typed.size()).arg(kCodeLength));
    const int offset = static_cast<int>(std::lround(shakeOffset()));
    // Margins on one side move the centred row by the offset.
    m_shaken->layout()->setContentsMargins(offset > 0 ? 2 * offset : 0, 0, offset < 0 ? -2 * offset : 0, 0);
}
