/*
 * Runs one exercise in one of three forms: numbers flashed in turn, numbers rising through lanes,
 * or a worksheet column with a keypad. The PracticePlayer base obtains the numbers or an error in
 * its constructor, starts the clock, computes the answer and reports the outcome at most once. The
 * two typed forms call finish() after the numbers have been shown, which opens the entry whose
 * text next() judges; the worksheet judges after each key. The helpers in practice tie each wait
 * to an owner object, so a deleted player gets no late callback.
 */
#include "screens/courses/misollar_players.h"

#include "models/misollar_generator.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/arith_controls.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/scroll_bar.h"

#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPromptSize = 13;
constexpr int kEntryGap = 14;
constexpr int kCounterMargin = 8;
constexpr double kCounterSize = 12;
constexpr int kAreaPadding = 12;

const QString kAnswerPrompt = QStringLiteral("Javobingizni kiriting");
const QString kMisollarPlayersNext = QStringLiteral("Keyingi");
const QString kSwapTip = QStringLiteral("Joylashuvni almashtirish");

// Holds the replaceable clock behind nowMs(). An empty function means that the built-in steady
// timer is used.
std::function<qint64()> &timeSource()
{
    static std::function<qint64()> source;
    return source;
}

// A wait on the animation driver: nothing to draw, only its length and its end.
class Wait : public QAbstractAnimation {
public:
    Wait(int milliseconds, QObject *parent) : QAbstractAnimation(parent), m_milliseconds(milliseconds) {}
    int duration() const override { return m_milliseconds; }

protected:
    // The base class requires this override; the wait acts only through the signals the base emits
    // at the end or at a loop change.
    void updateCurrentTime(int) override {}

private:
    int m_milliseconds;
};

// Painting and measuring share this font. The height limit in MisollarPlayerScreen and the fit in
// PracticeNumberView depend on both using the same face and weight.
QFont numberFont(double size)
{
    return AppFonts::poppins(size, 800);
}

QLabel *misollarPlayersPlain(const QString &text, double size, int weight, TextTone tone)
{
    return makeLabel(text, size, weight, tone);
}

} // namespace

// ---- timing and judging

namespace practice {

qint64 nowMs()
{
    if (timeSource())
        return timeSource()();
    // Starts at the first call, so a reading means something only as a difference from another
    // one. A monotonic timer is not moved by a change of the system time during an exercise.
    static QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

// Passing an empty function restores the built-in timer. A player that is already running keeps
// its old start reading, so a swap should come before it is created, or its elapsed time mixes two
// clocks.
void setTimeSource(std::function<qint64()> source)
{
    timeSource() = std::move(source);
}

// The wait is a child of owner, which is also the context of the connection, so deleting the owner
// cancels the action. A wait that runs to its end deletes itself.
void after(QObject *owner, int milliseconds, std::function<void()> action)
{
    auto *wait = new Wait(milliseconds, owner);
    QObject::connect(wait, &QAbstractAnimation::finished, owner, std::move(action));
    wait->start(QAbstractAnimation::DeleteWhenStopped);
}

// Calls tick at each loop boundary, so the first call comes after one full interval and not at
// once. An update that spans several intervals causes a single loop change and therefore one tick.
// The returned object deletes itself when stopped, so it must not be used after stop().
QAbstractAnimation *every(QObject *owner, int milliseconds, std::function<void()> tick)
{
    auto *wait = new Wait(milliseconds, owner);
    wait->setLoopCount(-1);
    QObject::connect(wait, &QAbstractAnimation::currentLoopChanged, owner,
                     [tick = std::move(tick)](int) { tick(); });
    wait->start(QAbstractAnimation::DeleteWhenStopped);
    return wait;
}

// Drives update from 0 to 1 over the duration and then calls finished. Like the other waits it
// belongs to owner and frees itself at the end.
QVariantAnimation *progress(QObject *owner, int milliseconds, std::function<void(double)> update,
                            std::function<void()> finished)
{
    auto *run = new QVariantAnimation(owner);
    run->setStartValue(0.0);
    run->setEndValue(1.0);
    // Keeps the length positive, since QVariantAnimation refuses a negative duration and zero
    // would leave no run to show.
    run->setDuration(std::max(1, milliseconds));
    QObject::connect(run, &QVariantAnimation::valueChanged, owner,
                     [update = std::move(update)](const QVariant &value) { update(value.toDouble()); });
    QObject::connect(run, &QAbstractAnimation::finished, owner, std::move(finished));
    run->start(QAbstractAnimation::DeleteWhenStopped);
    return run;
}

// Climbs to the ancestor that sits directly under a Navigator and asks whether that page is still
// held. Visibility is not consulted there, so a page that is hidden but still held counts as
// shown. Outside a navigator, plain visibility decides, and null gives false.
bool stillShown(const QWidget *widget)
{
    if (!widget)
        return false;
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (Navigator *navigator = qobject_cast<Navigator *>(at->parentWidget()))
            return navigator->contains(at) && Navigator::holds(at);
    }
    return widget->isVisible();
}

// Compares by value, not by spelling: " 007 " and "+7" both match 7. Empty text, letters and
// decimals fail the pattern, and a number too large for 64 bits fails the conversion, so each of
// them counts as wrong.
bool isRightAnswer(const QString &typed, qint64 answer)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = typed.trimmed();
    if (!whole.match(text).hasMatch())
        return false;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok && value == answer;
}

// Gives the digit count of the largest possible sum, with each row at its widest. For 5 rows and a
// widest xona of 2 that is 5 times 99, or 495, so 3 digits. An empty list counts as width 1, and
// the cap of 9 keeps the product well inside 64 bits.
int maxAnswerDigits(int qator, const QList<int> &xona)
{
    const int widest = xona.isEmpty() ? 1 : std::clamp(*std::max_element(xona.begin(), xona.end()), 1, 9);
    qint64 top = 1;
    for (int i = 0; i < widest; ++i)
        top *= 10;
    return arif::digitCount(std::max(1, qator) * (top - 1));
}

QString numberText(qint64 value)
{
    return QString::number(value);
}

// The application's own errors carry their text in message(); for other exceptions what() is read
// as UTF-8.
QString failureText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const AppError *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace practice

bool PracticeExercise::isMultDiv() const
{
    return operationType == QLatin1String("multiplication") || operationType == QLatin1String("division");
}

// ---- ResultOverlay

ResultOverlay::ResultOverlay(bool correct, const QString &message, QWidget *parent)
    : QWidget(parent), m_correct(correct)
{
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(kMessageGap);
    auto *icon = new IconView(correct ? AppIcon::CheckCircle : AppIcon::Cancel, kIconSize, TextTone::White);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // The label exists only for a non-empty message, so message() has to allow for a null pointer
    // and returns an empty string then.
    if (!message.isEmpty()) {
        m_message = misollarPlayersPlain(message, kMessageSize, 800, TextTone::White);
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        column->addWidget(m_message);
    }
    // Without a message the overlay is only an icon, so the verdict itself becomes the accessible
    // name; showOverlay() passes this name on as the alert text.
    setAccessibleName(message.isEmpty() ? (correct ? QStringLiteral("To'g'ri") : QStringLiteral("Noto'g'ri"))
                                        : message);
    // The overlay is in no layout. It takes the parent's size here and follows later resizes
    // through the event filter.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    raise();
}

QString ResultOverlay::message() const
{
    return m_message ? m_message->text() : QString();
}

void ResultOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_correct ? AppAccent::green : AppAccent::red);
}

bool ResultOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// ---- FormulaGenerationErrorView

FormulaGenerationErrorView::FormulaGenerationErrorView(const QString &message, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kGap);
    // This stretch and the equal one after the message keep the icon and text in the vertical
    // middle.
    column->addStretch(1);
    auto *icon = new IconView(AppIcon::Error, kIconSize, TextTone::Red);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_message = misollarPlayersPlain(message, kTextSize, 600, TextTone::Primary);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addStretch(1);
}

QString FormulaGenerationErrorView::message() const
{
    return m_message->text();
}

// ---- PracticeNumberView

PracticeNumberView::PracticeNumberView(double fontSize, QWidget *parent)
    : QWidget(parent), m_fontSize(fontSize)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The tiny minimum lets the layout shrink the view below the size of its text; paintEvent()
    // then reduces the font instead of forcing the window to grow.
    setMinimumSize(1, 1);
}

void PracticeNumberView::setText(const QString &text)
{
    // Setting the same text again causes neither a repaint nor a new accessible name.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

void PracticeNumberView::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = numberFont(m_fontSize);
    const QFontMetricsF metrics(font);
    const double room = std::max(1.0, width() - 2.0 * kSideMargin);
    const double wide = metrics.horizontalAdvance(m_text);
    const double tall = metrics.height();
    // The smallest ratio wins, and 1 keeps text from being enlarged beyond the chosen size. With a
    // font of 300, text 800 wide and room for 600, the scale is 0.75 and the font becomes 225.
    // Rounding down keeps the result within the room, and the floor of 1 avoids a pixel size of
    // zero, which QFont rejects.
    const double scale = std::min({1.0, room / std::max(1.0, wide), height() / std::max(1.0, tall)});
    if (scale < 1)
        font.setPixelSize(std::max(1, int(std::floor(m_fontSize * scale))));
    painter.setFont(font);
    painter.setPen(AppAccent::violet);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---- PracticePlayer

PracticePlayer::PracticePlayer(PracticeExercise exercise, bool flash, QWidget *parent)
    : QWidget(parent), m_exercise(std::move(exercise)), m_flash(flash)
{
    // After this block there are either usable numbers or an error with an empty list, never both.
    // Derived constructors rely on that and check m_error before they build anything that reads
    // m_numbers.
    try {
        // A supplied source replaces the generator completely, but its result still has to pass
        // the size check below.
        if (m_exercise.source) {
            m_numbers = m_exercise.source();
        } else {
            MisollarGenerator &generator = MisollarGenerator::shared();
            const QString &operation = m_exercise.operationType;
            // Only the flash form takes operand pairs directly. The same flag makes sum() multiply
            // or divide, so the two conditions have to stay in step.
            if (flash && operation == QLatin1String("multiplication")) {
                ArifRandom random(ArifRandom::systemSeed());
                m_numbers = MisollarGenerator::multiplicationOperands(
                    m_exercise.numberPattern.value_or(QStringLiteral("1x2")), random);
            } else if (flash && operation == QLatin1String("division")) {
                ArifRandom random(ArifRandom::systemSeed());
                m_numbers = MisollarGenerator::divisionOperands(
                    m_exercise.numberPattern.value_or(QStringLiteral("2/1")), random);
            } else {
                m_numbers = generator.generateNumbers(
                    m_exercise.difficulty, m_exercise.formulaUnits, operation, m_exercise.qator,
                    m_exercise.xona, forcedXonaLenFor(m_exercise.xona, m_exercise.exerciseIndex));
            }
        }
        // The flash form reads the first two numbers by index for multiplication and division, so
        // a shorter list is turned into an error here.
        if (m_numbers.isEmpty() || (flash && m_exercise.isMultDiv() && m_numbers.size() < 2))
            throw ArifStateError(arif::kUnexpected);
    } catch (const std::exception &error) {
        m_error = practice::failureText(error);
        m_numbers.clear();
    }
    // Taken after generation, so the time spent finding numbers is not counted against the user.
    m_startMs = practice::nowMs();
}

// In the flash form 12 and 3 give 36 for multiplication and 4 for division; otherwise the list is
// added up, so 3, 4 and -2 give 5. Widening to 64 bits before the multiplication keeps a large
// product from overflowing int, and the divisor is tested before it is used.
qint64 PracticePlayer::sum() const
{
    const QString &operation = m_exercise.operationType;
    if (m_flash && operation == QLatin1String("multiplication") && m_numbers.size() >= 2)
        return qint64(m_numbers[0]) * m_numbers[1];
    if (m_flash && operation == QLatin1String("division") && m_numbers.size() >= 2 && m_numbers[1] != 0)
        return qint64(m_numbers[0]) / m_numbers[1];
    qint64 total = 0;
    for (int number : m_numbers)
        total += number;
    return total;
}

// Marks the player as left for good: stillShown() is false from here on, so a report still waiting
// is dropped even if the widget exists.
void PracticePlayer::leave()
{
    m_left = true;
}

bool PracticePlayer::stillShown() const
{
    return !m_left && practice::stillShown(this);
}

// Whole seconds, rounded down: 2999 ms counts as 2. A clock that steps backwards gives 0, not a
// negative time.
int PracticePlayer::secondsSinceStart() const
{
    return int(std::max<qint64>(0, practice::nowMs() - m_startMs) / 1000);
}

void PracticePlayer::report(bool correct, int seconds)
{
    // A report refused because the player is not shown does not set the flag, so only a delivered
    // verdict uses up the single report.
    if (m_reported || !stillShown())
        return;
    // Set before the callback, so a callback that leads back into report() cannot deliver a second
    // verdict.
    m_reported = true;
    if (onAnswered)
        onAnswered(correct, seconds);
}

// The seconds are captured now, so the time the overlay stays up is not added. Whether the player
// is still shown is checked at the end of the wait, inside report().
void PracticePlayer::reportLater(int milliseconds, bool correct, int seconds)
{
    practice::after(this, milliseconds, [this, correct, seconds] { report(correct, seconds); });
}

void PracticePlayer::showOverlay(bool correct, const QString &message)
{
    m_overlay = new ResultOverlay(correct, message, this);
    m_overlay->setGeometry(rect());
    // The overlay is marked as an alert before it is shown, and announced only once it is visible
    // and on top.
    accessible::markAlert(m_overlay, m_overlay->accessibleName());
    m_overlay->show();
    m_overlay->raise();
    accessible::announce(m_overlay);
}

void PracticePlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

// ---- PracticeAnswerEntry

PracticeAnswerEntry::PracticeAnswerEntry(std::function<void(const QString &)> onNext, QWidget *parent)
    : QWidget(parent)
{
    setMaximumWidth(kMaxWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(kEntryGap);
    auto *prompt = misollarPlayersPlain(kAnswerPrompt, kPromptSize, 400, TextTone::Secondary);
    prompt->setAlignment(Qt::AlignCenter);
    column->addWidget(prompt);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("practiceAnswer"));
    m_field->setAccessibleName(kAnswerPrompt);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFont(AppFonts::poppins(kFieldTextSize, 700));
    // This is only a hint for on-screen keyboards and filters nothing from a physical one;
    // isRightAnswer() deals with whatever text arrives.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    m_field->setFrame(false);
    m_field->setMinimumHeight(kFieldHeight);
    m_field->setTextMargins(8, 0, 8, 0);
    // The entry paints the rounded card behind the field, in the theme in force.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    column->addWidget(m_field);
    m_next = new GradientButton;
    m_next->setObjectName(QStringLiteral("practiceNext"));
    m_next->setText(kMisollarPlayersNext);
    m_next->setAccessibleName(kMisollarPlayersNext);
    m_next->setFill(AppAccent::violet);
    column->addWidget(m_next);
    // The button and the Return key share this handler, so both judge the text in the field at
    // that moment. The entry does not guard against repeats; TypedAnswerPlayer::next() does.
    const auto run = [this, onNext] {
        if (onNext)
            onNext(m_field->text());
    };
    connect(m_next, &QAbstractButton::clicked, this, run);
    connect(m_field, &QLineEdit::returnPressed, this, run);
}

void PracticeAnswerEntry::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors(this).card);
    // Follows the field's current geometry, so the card stays behind it after a layout change.
    painter.drawRoundedRect(QRectF(m_field->geometry()), kFieldRadius, kFieldRadius);
}

// Locks the typed text but leaves it readable, and removes the button so that no second answer is
// offered.
void PracticeAnswerEntry::setJudged()
{
    m_field->setEnabled(false);
    m_next->hide();
}

// Focus is requested after the next frame, when the new entry has been laid out and shown. By then
// the field may be deleted or already judged, hence the guarded pointer and the enabled check.
void PracticeAnswerEntry::focusField()
{
    QPointer<QLineEdit> field(m_field);
    Navigator::afterFrame(this, [field] {
        if (field && field->isEnabled())
            field->setFocus(Qt::OtherFocusReason);
    });
}

// ---- TypedAnswerPlayer

TypedAnswerPlayer::TypedAnswerPlayer(PracticeExercise exercise, bool flash, QWidget *parent)
    : PracticePlayer(std::move(exercise), flash, parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kAreaPadding, kAreaPadding, kAreaPadding, kAreaPadding);
    m_column->setSpacing(kEntryGap);
}

// Opens the answer entry once; further calls return at the flag. The flag is also what lets next()
// accept text, so an answer cannot be judged before the numbers are over.
void TypedAnswerPlayer::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_entry) {
        m_entry = new PracticeAnswerEntry([this](const QString &typed) { next(typed); });
        m_column->addWidget(m_entry, 0, Qt::AlignHCenter);
        m_column->addStretch(1);
    }
    m_entry->show();
    if (m_exercise.autofocus)
        m_entry->focusField();
}

void TypedAnswerPlayer::next(const QString &typed)
{
    if (m_judged || m_error || !m_finished)
        return;
    // Set before any report or overlay, so a second Return or click is ignored by the check above.
    m_judged = true;
    const bool correct = practice::isRightAnswer(typed, sum());
    const int seconds = secondsSinceStart();
    // When answers are kept for the end, the verdict is reported at once and the user sees no sign
    // of right or wrong here.
    if (m_exercise.showAnswerAtEnd) {
        report(correct, seconds);
        return;
    }
    m_result = correct;
    m_entry->setJudged();
    showOverlay(correct, correct ? QString() : practice::kRightAnswerPrefix + practice::numberText(sum()));
    // The delay leaves the overlay readable before the owner of the callback can move on.
    reportLater(practice::kFlashReportMs, correct, seconds);
}

// ---- MisollarPlayerScreen

MisollarPlayerScreen::MisollarPlayerScreen(PracticeExercise exercise, QWidget *parent)
    : TypedAnswerPlayer(std::move(exercise), true, parent)
{
    if (m_error) {
        m_column->addWidget(new FormulaGenerationErrorView(*m_error), 1);
        return;
    }
    // tezlik is in seconds: 1.5 becomes 1500 ms per number.
    m_intervalMs = int(std::lround(m_exercise.tezlik * 1000));
    m_ring = new ProgressRing(kRingSize, AppAccent::violet);
    m_number = new PracticeNumberView(m_exercise.numberFontSize);
    m_column->addStretch(1);
    m_column->addWidget(m_ring, 0, Qt::AlignCenter);
    m_column->addWidget(m_number, 1);
    // Both operands are shown together with nothing to wait for, so the entry opens already in the
    // constructor and no timer is started.
    if (m_exercise.isMultDiv()) {
        m_number->setText(practice::numberText(m_numbers[0]) +
                          (m_exercise.operationType == QLatin1String("multiplication")
                               ? QStringLiteral(" × ")
                               : QStringLiteral(" ÷ ")) +
                          practice::numberText(m_numbers[1]));
        // Limits the view to one line of text, otherwise its stretch would take the height that
        // the entry needs.
        m_number->setMaximumHeight(
            int(std::ceil(QFontMetricsF(numberFont(m_exercise.numberFontSize)).height())));
        m_ring->hide();
        finish();
        return;
    }
    m_column->addStretch(1);
    // Puts the waiting state on screen, since the first tick comes only after a full interval.
    refresh();
    m_timer = practice::every(this, std::max(1, m_intervalMs), [this] { tick(); });
}

// Moves one step along the numbers. From an index of -1, three numbers are shown on ticks one to
// three, and the fourth tick ends the show and opens the entry, so the last number also stays for
// a full interval.
void MisollarPlayerScreen::tick()
{
    ++m_index;
    if (m_index >= m_numbers.size()) {
        if (m_timer)
            m_timer->stop();
        // Steps back to the last number so that the index stays valid for m_numbers after the end.
        m_index = int(m_numbers.size()) - 1;
        // The numbers leave room for the answer entry.
        m_number->hide();
        m_ring->hide();
        // Deleting a layout item does not delete its widget, so the ring and the number remain
        // children of this screen, only hidden. The stretch added next pairs with the one from
        // finish() and centres the entry.
        while (m_column->count() > 0) {
            QLayoutItem *item = m_column->takeAt(0);
            delete item;
        }
        m_column->addStretch(1);
        finish();
        return;
    }
    refresh();
}

void MisollarPlayerScreen::refresh()
{
    // A negative index means that no number is due yet; the ring then stands in for it.
    const bool waiting = m_index < 0;
    m_ring->setVisible(waiting);
    m_number->setVisible(!waiting);
    if (!waiting && m_index < m_numbers.size())
        m_number->setText(practice::numberText(m_numbers[m_index]));
}

bool MisollarPlayerScreen::showsProgress() const
{
    // isHidden() reflects an explicit hide() and not whether the window is on screen, so the
    // result is also right before the player is first shown.
    return m_ring && !m_ring->isHidden();
}

QString MisollarPlayerScreen::shownText() const
{
    if (!m_number || m_number->isHidden())
        return {};
    return m_number->text();
}

// ---- MisollarMovingPlayerScreen

MisollarMovingPlayerScreen::MisollarMovingPlayerScreen(PracticeExercise exercise, QWidget *parent)
    : TypedAnswerPlayer(std::move(exercise), false, parent)
{
    if (m_error) {
        m_column->addWidget(new FormulaGenerationErrorView(*m_error), 1);
        return;
    }
    // The limits keep the interval positive, which matters because visibleNumbers() divides by a
    // product of it.
    m_intervalMs = std::clamp(m_exercise.tezlik * 1000, double(practice::kMinIntervalMs),
                              double(practice::kMaxIntervalMs));
}

void MisollarMovingPlayerScreen::showEvent(QShowEvent *event)
{
    TypedAnswerPlayer::showEvent(event);
    // The run needs a visible widget with a real height. A show and a resize can come in either
    // order, so both try and the first that meets the conditions starts it.
    configure();
}

void MisollarMovingPlayerScreen::resizeEvent(QResizeEvent *event)
{
    TypedAnswerPlayer::resizeEvent(event);
    configure();
}

// Fixes the height, the lanes and the duration once. A later resize changes none of them, so the
// numbers keep their pace and spacing.
void MisollarMovingPlayerScreen::configure()
{
    if (m_configured || m_error || !isVisible() || height() <= 0)
        return;
    m_configured = true;
    m_height = height();
    const double numberHeight = m_exercise.numberFontSize * kLaneFactor;
    // The lane factor stands on both sides, so this is about height divided by font size: 900 over
    // 200 gives 4 lanes, before the upper cap. Tall digits still get at least one.
    m_lanes = std::clamp(int(std::floor(m_height * kLaneFactor / std::max(1.0, numberHeight))), 1, kMaxLanes);
    const qsizetype count = m_numbers.size();
    // Covers the starts of all numbers plus the full travel of the last one. With 5 numbers, 1000
    // ms and 4 lanes, the last starts at 4000 and needs 4000 more, so the run takes 8000 ms.
    m_durationMs = int(std::lround(m_intervalMs * double(count - 1) + m_lanes * m_intervalMs));
    m_controller = practice::progress(
        this, m_durationMs,
        [this](double value) {
            m_progress = value;
            update();
        },
        [this] {
            m_progress = 1;
            // finish() comes before the repaint, because visibleNumbers() returns nothing once the
            // finished flag is set, and that clears the numbers from behind the entry.
            finish();
            update();
        });
}

QList<std::pair<int, double>> MisollarMovingPlayerScreen::visibleNumbers() const
{
    QList<std::pair<int, double>> shown;
    if (!m_configured || m_finished)
        return shown;
    const double t = m_progress * m_durationMs;
    const double travel = m_intervalMs * m_lanes;
    for (int i = 0; i < m_numbers.size(); ++i) {
        // c is the share of its path that number i has covered. At t 2000 with 1000 ms and 4
        // lanes, the first number has c 0.5 and offset 0, the exact middle. The second has c 0.25
        // and a positive offset, below the middle, so numbers move upwards.
        const double c = (t - i * m_intervalMs) / travel;
        if (c >= kVisibleFrom && c <= kVisibleTo)
            shown.append({i, (0.5 - c) * m_height * kLaneFactor});
    }
    return shown;
}

void MisollarMovingPlayerScreen::paintEvent(QPaintEvent *)
{
    const QList<std::pair<int, double>> shown = visibleNumbers();
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(AppAccent::violet);
    const QFont base = numberFont(m_exercise.numberFontSize);
    const QFontMetricsF metrics(base);
    const double room = std::max(1.0, width() - 2.0 * kSideMargin);
    for (const auto &[index, offset] : shown) {
        const QString text = practice::numberText(m_numbers[index]);
        QFont font = base;
        const double wide = metrics.horizontalAdvance(text);
        double tall = metrics.height();
        // Only the width limits the font here; a number may run past the top or bottom edge as it
        // enters and leaves. Each number is fitted separately, so one long value does not shrink
        // its neighbours.
        if (wide > room) {
            font.setPixelSize(std::max(1, int(std::floor(m_exercise.numberFontSize * room / wide))));
            tall = QFontMetricsF(font).height();
        }
        painter.setFont(font);
        // The height is measured again after shrinking, so the box stays centred on the number's
        // position in the lane.
        const QRectF box(kSideMargin, height() / 2.0 + offset - tall / 2, room, tall);
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

// ---- KeypadKey

KeypadKey::KeypadKey(const QString &label, double fontSize, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_fontSize(fontSize), m_onTap(std::move(onTap))
{
    setText(label);
    setAccessibleName(label == VerticalNumericKeypad::kBackspace ? QStringLiteral("O'chirish") : label);
    // The backspace symbol is replaced by a plain word in the object name and by a spoken one in
    // the accessible name.
    setObjectName(QStringLiteral("key_") +
                  (label == VerticalNumericKeypad::kBackspace ? QStringLiteral("back") : label));
    // A tap leaves keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Each step of the animation repaints the key, and paintEvent() reads the current scale from
    // it.
    m_scale = new AnimatedValue(1, kGrowMs, Curves::easeOut(), this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, &KeypadKey::tapped);
}

void KeypadKey::setFontSize(double size)
{
    m_fontSize = size;
    update();
}

double KeypadKey::labelScale() const
{
    return m_scale->value();
}

void KeypadKey::tapped()
{
    if (!isEnabled())
        return;
    // The action runs first and may disable this key through setKeysEnabled(); the press effect
    // still plays and is released afterwards.
    if (m_onTap)
        m_onTap();
    m_pressed = true;
    m_scale->animateTo(kPressedScale);
    QPointer<KeypadKey> self(this);
    // The release is skipped when the page has gone by then. The scale is then left as it is,
    // since nobody sees it.
    practice::after(this, kReleaseMs, [self] {
        if (!self || !practice::stillShown(self))
            return;
        self->m_pressed = false;
        self->m_scale->animateTo(1);
    });
}

void KeypadKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.fillRect(rect(), colors.card);
    painter.setFont(AppFonts::poppins(m_fontSize * m_scale->value(), 700));
    painter.setPen(colors.textPrimary);
    // The opacity is set after the background is filled, so a disabled key dims only its label and
    // the divider colour behind it does not show through.
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// ---- VerticalNumericKeypad

const QString VerticalNumericKeypad::kBackspace = QStringLiteral("⌫");

VerticalNumericKeypad::VerticalNumericKeypad(std::function<void(const QString &)> onDigit,
                                             std::function<void()> onBackspace, QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // Digits 0 to 9 and then backspace, 11 keys of equal stretch. resizeEvent() divides the height
    // by that same 11, so an added key has to change both.
    for (int digit = 0; digit <= 9; ++digit) {
        const QString label = QString::number(digit);
        auto *key = new KeypadKey(label, kMinLabel, [onDigit, label] { onDigit(label); });
        m_keys << key;
        column->addWidget(key, 1);
    }
    auto *back = new KeypadKey(kBackspace, kMinLabel, std::move(onBackspace));
    m_keys << back;
    column->addWidget(back, 1);
}

void VerticalNumericKeypad::setKeysEnabled(bool enabled)
{
    for (KeypadKey *key : m_keys)
        key->setEnabled(enabled);
}

// Matches the visible label, so backspace is found by kBackspace and not by its object name. Null
// when no key has the label.
KeypadKey *VerticalNumericKeypad::key(const QString &label) const
{
    for (KeypadKey *key : m_keys) {
        if (key->text() == label)
            return key;
    }
    return nullptr;
}

void VerticalNumericKeypad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Scales the labels with the height of one key: a keypad 660 high gives 60 per key, of which
    // kLabelShare is used within the two limits.
    const double size = std::clamp(height() / 11.0 * kLabelShare, kMinLabel, kMaxLabel);
    for (KeypadKey *key : m_keys)
        key->setFontSize(size);
}

void VerticalNumericKeypad::paintEvent(QPaintEvent *)
{
    // The 1-pixel gaps between the keys show this: the divider lines.
    QPainter painter(this);
    const AppColorScheme &colors = appColors(this);
    painter.fillRect(rect(), colors.divider);
}

// ---- MisollarWorksheetPlayerScreen

MisollarWorksheetPlayerScreen::MisollarWorksheetPlayerScreen(PracticeExercise exercise, QWidget *parent)
    : PracticePlayer(std::move(exercise), false, parent)
{
    setThemeRole(this, ThemeRole::Transparent);
    if (m_error) {
        auto *column = new QVBoxLayout(this);
        column->addWidget(new FormulaGenerationErrorView(*m_error), 1);
        return;
    }
    // The row is a plain child without a layout around it, so resizeEvent() has to size it. This
    // leaves the counter and the overlay free to lie on top of it.
    m_row = new QWidget(this);
    m_answerArea = new QWidget;
    auto *answerColumn = new QVBoxLayout(m_answerArea);
    answerColumn->setContentsMargins(kAreaPadding, kAreaPadding, kAreaPadding, kAreaPadding);
    // Swapping sides only moves the existing widgets, so the typed digits and the clock are not
    // touched.
    auto *swap = new HoverIconButton(AppIcon::SwapHoriz, [this] {
        m_keypadRight = !m_keypadRight;
        arrange();
    });
    swap->setObjectName(QStringLiteral("worksheetSwap"));
    swap->setToolTip(kSwapTip);
    swap->setAccessibleName(kSwapTip);
    answerColumn->addStretch(1);
    answerColumn->addWidget(swap, 0, Qt::AlignHCenter);
    m_answer = misollarPlayersPlain(QStringLiteral("?"), m_exercise.numberFontSize * kAnswerShare, 800,
                                    TextTone::Accent);
    m_answer->setObjectName(QStringLiteral("worksheetAnswer"));
    m_answer->setAlignment(Qt::AlignCenter);
    answerColumn->addWidget(m_answer);
    answerColumn->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("worksheetColumn"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new ThemedScrollBar(scroll));
    setThemeRole(scroll, ThemeRole::Transparent);
    setThemeRole(scroll->viewport(), ThemeRole::Transparent);
    m_columnArea = scroll;
    auto *column = new QWidget;
    setThemeRole(column, ThemeRole::Transparent);
    scroll->setWidget(column);
    auto *numbers = new QVBoxLayout(column);
    numbers->setContentsMargins(kAreaPadding, 0, kAreaPadding, 0);
    numbers->setSpacing(0);
    for (int number : std::as_const(m_numbers)) {
        // Labels start at the minimum size; sizeColumn() gives them their real font once the
        // height is known.
        QLabel *label =
            misollarPlayersPlain(practice::numberText(number), kMinColumnText, 700, TextTone::Primary);
        m_columnLabels << label;
        numbers->addWidget(label, 1);
    }

    m_keypad = new VerticalNumericKeypad([this](const QString &digit) { tapDigit(digit); },
                                         [this] { tapBackspace(); });
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_counter = misollarPlayersPlain(QStringLiteral("#1"), kCounterSize, 600, TextTone::Secondary);
    // The counter floats in the corner outside the row layout, so it is moved and raised by hand
    // on each resize.
    m_counter->setParent(this);
    m_counter->setObjectName(QStringLiteral("worksheetCounter"));
    arrange();
    refreshAnswer();
}

int MisollarWorksheetPlayerScreen::maxAnswerDigits() const
{
    return practice::maxAnswerDigits(m_exercise.qator, m_exercise.xona);
}

void MisollarWorksheetPlayerScreen::arrange()
{
    auto *row = static_cast<QHBoxLayout *>(m_row->layout());
    // Only the layout items are deleted here. The three areas are kept and added again in the new
    // order, and on the first call the row is still empty.
    while (row->count() > 0)
        delete row->takeAt(0);
    // The numbers are aligned towards the keypad, on whichever side it stands.
    const Qt::Alignment side = m_keypadRight ? Qt::AlignRight : Qt::AlignLeft;
    for (QLabel *label : std::as_const(m_columnLabels))
        label->setAlignment(side | Qt::AlignVCenter);
    if (m_keypadRight) {
        row->addWidget(m_answerArea, 1);
        row->addWidget(m_columnArea, 1);
        row->addWidget(m_keypad);
    } else {
        row->addWidget(m_keypad);
        row->addWidget(m_columnArea, 1);
        row->addWidget(m_answerArea, 1);
    }
    if (m_overlay)
        m_overlay->raise();
}

void MisollarWorksheetPlayerScreen::resizeEvent(QResizeEvent *event)
{
    // The base resizes an existing overlay first. The counter is raised after that, so the overlay
    // has to be brought back to the top at the end.
    PracticePlayer::resizeEvent(event);
    if (m_row) {
        m_row->setGeometry(rect());
        m_counter->move(kCounterMargin, kCounterMargin);
        m_counter->adjustSize();
        m_counter->raise();
        sizeColumn();
    }
    if (m_overlay)
        m_overlay->raise();
}

void MisollarWorksheetPlayerScreen::sizeColumn()
{
    if (m_columnLabels.isEmpty())
        return;
    // Shares the height equally between the numbers: 600 for 10 numbers gives slots of 60, and
    // kSlotShare of a slot becomes the text size.
    const double slot = double(height()) / m_columnLabels.size();
    // The upper limit is never below the lower one, which std::clamp requires; a small chosen size
    // would otherwise break that.
    const double top = std::max(kMinColumnText, m_exercise.numberFontSize * kAnswerShare);
    const double size = std::clamp(slot * kSlotShare, kMinColumnText, top);
    const QFont font = AppFonts::poppins(size, 700);
    // Slots never shrink below a line of the text: a column that does not fit scrolls.
    const int line = int(std::ceil(QFontMetricsF(font).height()));
    for (QLabel *label : std::as_const(m_columnLabels)) {
        label->setFont(font);
        label->setMinimumHeight(line);
    }
}

void MisollarWorksheetPlayerScreen::tapDigit(const QString &digit)
{
    // Once there is a verdict or an error, taps change nothing, even before the keys are disabled.
    if (m_result || m_error)
        return;
    m_typed += digit;
    handleTyped();
}

void MisollarWorksheetPlayerScreen::tapBackspace()
{
    if (m_result || m_error || m_typed.isEmpty())
        return;
    m_typed.chop(1);
    handleTyped();
}

// Judges after each key without a confirm button. A right value ends the exercise at once, while a
// wrong one counts only at full length. With at most 3 digits and an answer of 47, "4" waits, "47"
// is right, "52" can still be erased and "523" is wrong.
void MisollarWorksheetPlayerScreen::handleTyped()
{
    refreshAnswer();
    // Erasing the last digit returns to the question mark and is not an attempt.
    if (m_typed.isEmpty())
        return;
    const int seconds = secondsSinceStart();
    const qint64 answer = sum();
    if (practice::isRightAnswer(m_typed, answer)) {
        // The result is set before refreshAnswer(), which takes the colour from it, and it also
        // blocks further taps.
        m_result = true;
        ++m_judgements;
        refreshAnswer();
        m_keypad->setKeysEnabled(false);
        showOverlay(true, QString());
        reportLater(practice::kRightReportMs, true, seconds);
        return;
    }
    // Leading zeros count towards this length, although the value is compared without them.
    if (m_typed.size() < maxAnswerDigits())
        return;
    m_result = false;
    ++m_judgements;
    refreshAnswer();
    m_keypad->setKeysEnabled(false);
    showOverlay(false, practice::kRightAnswerPrefix + practice::numberText(answer));
    reportLater(practice::kWrongReportMs, false, seconds);
}

void MisollarWorksheetPlayerScreen::refreshAnswer()
{
    m_answer->setText(m_typed.isEmpty() ? QStringLiteral("?") : m_typed);
    m_answer->setAccessibleName(m_answer->text());
    // No result yet gives the accent colour; after that green stands for right and red for wrong.
    setTextTone(m_answer, !m_result ? TextTone::Accent : (*m_result ? TextTone::Green : TextTone::Red));
    // The counter runs one ahead of the judgements, so it reads #1 while the first answer is open
    // and #2 once it has been judged. The label is outside any layout, so its size is adjusted by
    // hand.
    m_counter->setText(QStringLiteral("#") + QString::number(m_judgements + 1));
    m_counter->adjustSize();
}
