/*
 * Runs a memory game as a chain of phases: start, countdown, arrows, guess, result. The free
 * functions compute the route, the frames and the dealt numbers without touching widgets, and
 * setupRound stores the route and its end before anything is shown. Each phase change and each
 * timer tick updates the members first and then calls rebuild, which swaps in a new body made from
 * them. Countdown and arrows share one timer slot, so starting one run ends the other. Once close
 * has set m_closed, taps, ticks and the result button have no further effect on the game.
 */
#include "screens/games/korinmas_qadamlar_screen.h"

#include "screens/courses/misollar_players.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/sound_channel.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <random>

namespace korinmas {

// The engine sits behind a shared_ptr because std::function copies its callable: copies of the
// source then advance one common sequence instead of each repeating the same numbers.
RandomSource systemRandom()
{
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine](int bound) {
        // The distribution needs its upper end to be no less than its lower one, so a bound of 0
        // or less is treated as 1 and yields 0.
        return std::uniform_int_distribution<int>(0, std::max(1, bound) - 1)(*engine);
    };
}

Cell startCell(int cols, int rows)
{
    // Integer division picks the lower index for even counts: 5 rows give row 2, 4 rows give row
    // 1. The arguments come as columns then rows, while Cell holds row first.
    return Cell{(rows - 1) / 2, (cols - 1) / 2};
}

// A corner leaves two moves, so (0, 0) on a 3 by 3 grid gives Down and Right. A grid of one cell
// leaves none, and route has to cope with the empty list. The order matters to a fixed random
// source, whose answers are indexes into this list.
QList<Direction> allowedDirections(Cell at, int cols, int rows)
{
    QList<Direction> allowed;
    if (at.row > 0)
        allowed << Direction::Up;
    if (at.row < rows - 1)
        allowed << Direction::Down;
    if (at.col > 0)
        allowed << Direction::Left;
    if (at.col < cols - 1)
        allowed << Direction::Right;
    return allowed;
}

// Rows grow downwards, so Up lowers the row. There is no bounds check here: the caller must pass a
// direction that allowedDirections gave for this cell.
Cell moved(Cell at, Direction direction)
{
    switch (direction) {
    case Direction::Up:
        return Cell{at.row - 1, at.col};
    case Direction::Down:
        return Cell{at.row + 1, at.col};
    case Direction::Left:
        return Cell{at.row, at.col - 1};
    case Direction::Right:
        return Cell{at.row, at.col + 1};
    }
    return at;
}

// Draws each move from the cell reached by the previous one, so the walker may turn back or cross
// its own track. The result has exactly `steps` moves unless a cell offers none, as on a 1 by 1
// grid, where it is empty.
QList<Direction> route(Cell start, int cols, int rows, int steps, const RandomSource &random)
{
    QList<Direction> moves;
    Cell at = start;
    for (int step = 0; step < steps; ++step) {
        const QList<Direction> allowed = allowedDirections(at, cols, rows);
        if (allowed.isEmpty())
            break;
        // A source that answers outside its bound still keeps the walker on the grid.
        const int pick = std::clamp(random(int(allowed.size())), 0, int(allowed.size()) - 1);
        at = moved(at, allowed[pick]);
        moves << allowed[pick];
    }
    return moves;
}

// Replays the moves on its own copy of the start cell. With the same start that route was given,
// the end lies on the grid; an empty route returns the start.
Cell walk(Cell start, const QList<Direction> &route)
{
    for (const Direction direction : route)
        start = moved(start, direction);
    return start;
}

// Two frames a move: 5 steps make 10 frames. The walker between arrows separates equal moves, so
// Up followed by Up is seen as two arrows and not as one that stays longer.
QList<Frame> framesOf(const QList<Direction> &route)
{
    static const Frame person{FrameKind::Person, std::nullopt};
    QList<Frame> frames;
    for (const Direction direction : route)
        frames << person << Frame{FrameKind::Arrow, direction};
    return frames;
}

int frameIntervalMs(double speed)
{
    // A walker and its arrow together last `speed` seconds, hence the half: 0.5 gives 250 ms a
    // frame and 1.0 gives 500 ms. Rounding absorbs the small errors of decimal fractions, and the
    // floor of 1 keeps the interval positive.
    return std::max(1, int(std::lround(speed * 1000 / 2)));
}

// Each position from the last down to 1 swaps with a drawn position at or before it. For 9 numbers
// the first draw is 0 to 8 and the last is 0 or 1. Drawing from the whole list at each step would
// make some arrangements likelier than others. A count of 0 gives an empty list.
QList<int> dealNumbers(int count, const RandomSource &random)
{
    QList<int> numbers;
    for (int n = 1; n <= count; ++n)
        numbers << n;
    // Fisher and Yates: every arrangement equally likely.
    for (int at = int(numbers.size()) - 1; at > 0; --at)
        numbers.swapItemsAt(at, std::clamp(random(at + 1), 0, at));
    return numbers;
}

QString emojiOf(const Frame &frame)
{
    // An arrow without a direction falls back to the walker, so the dereference below has a value
    // to read.
    if (frame.kind == FrameKind::Person || !frame.direction)
        return kWalker;
    switch (*frame.direction) {
    case Direction::Up:
        return QStringLiteral("⬆️");
    case Direction::Down:
        return QStringLiteral("⬇️");
    case Direction::Left:
        return QStringLiteral("⬅️");
    case Direction::Right:
        return QStringLiteral("➡️");
    }
    return kWalker;
}

} // namespace korinmas

namespace {

// One slot shared by the game screens, built on first use. An empty function tests false, which is
// how the constructor knows to take the system's source.
korinmas::RandomSource &randomOverride()
{
    static korinmas::RandomSource source;
    return source;
}

const QColor kArrowFrom{0xF9, 0x73, 0x16};
const QColor kArrowTo{0xFA, 0xCC, 0x15};
// Space on each side of the circle for its shadow and for the overshoot of the growth: the frame
// widget is 200 + 2 × 24 = 248 pixels square.
constexpr int kKorinmasQadamlarShadowRoom = 24;
// The first entry is shown as soon as the countdown starts; ticks 1 to 3 show the rest and tick 4
// moves on to the arrows. Adding an entry lengthens the countdown by one tick.
const QStringList kCountdown{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
                             QStringLiteral("Olg'a")};

// One picture of the arrows: a gradient circle with its emoji, which fades in while it grows.
class FrameView : public QWidget {
public:
    explicit FrameView(const korinmas::Frame &frame, QWidget *parent = nullptr)
        : QWidget(parent), m_frame(frame)
    {
        setObjectName(QStringLiteral("frame"));
        setAccessibleName(korinmas::emojiOf(frame));
        setFixedSize(korinmas::kFrameSide + 2 * kKorinmasQadamlarShadowRoom,
                     korinmas::kFrameSide + 2 * kKorinmasQadamlarShadowRoom);
        // With animations off the run has no length and may report nothing: the frame starts whole.
        m_progress = animationsEnabled() ? 0 : 1;
        // The fade takes 180 ms, shorter than the 250 ms a frame lasts at speed 0.5, so the
        // picture is whole before the next one replaces it. A longer fade or a higher pace has to
        // keep that margin.
        animate(this, 0.0, 1.0, korinmas::kFrameAnimationMs, Curves::easeOutBack(),
                [this](const QVariant &value) {
                    m_progress = value.toDouble();
                    update();
                });
    }
    const korinmas::Frame &frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool person = m_frame.kind == korinmas::FrameKind::Person;
        const QColor from = person ? AppAccent::violet : kArrowFrom;
        const QColor to = person ? AppAccent::violetLight : kArrowTo;
        // The easing curve runs past 1 before it settles. Opacity is clamped to its valid range,
        // while the scale below takes the raw value and so gives the bounce: 0 draws at 0.7 of
        // full size, 1.1 at 1.03.
        painter.setOpacity(std::clamp(m_progress, 0.0, 1.0));
        const double scale = 0.7 + 0.3 * m_progress;
        const QPointF centre = QRectF(rect()).center();
        // Moving the origin to the centre before scaling makes the picture grow from its middle;
        // the coordinates below are relative to that point.
        painter.translate(centre);
        painter.scale(scale, scale);
        const double radius = korinmas::kFrameSide / 2.0;

        // The soft shadow in the first colour, a little below the circle.
        QRadialGradient shadow(QPointF(0, 8), radius + kKorinmasQadamlarShadowRoom * 0.8);
        QColor glow = from;
        glow.setAlphaF(0.35);
        // The stop falls at 100 / 119.2 × 0.85, about 0.71, which is 85 pixels from the shadow's
        // centre. Even shifted down by 8 that lies under the circle, so just the fading part shows
        // around it.
        shadow.setColorAt(radius / (radius + kKorinmasQadamlarShadowRoom * 0.8) * 0.85, glow);
        // The outer stop keeps the same hue at zero alpha, so the shadow fades out without
        // shifting towards another colour.
        glow.setAlphaF(0);
        shadow.setColorAt(1, glow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(QPointF(0, 8), radius + kKorinmasQadamlarShadowRoom * 0.8,
                            radius + kKorinmasQadamlarShadowRoom * 0.8);

        QLinearGradient fill(QPointF(-radius, -radius), QPointF(radius, radius));
        fill.setColorAt(0, from);
        fill.setColorAt(1, to);
        painter.setBrush(fill);
        painter.drawEllipse(QPointF(0, 0), radius, radius);

        painter.setFont(AppFonts::poppins(korinmas::kFrameEmojiSize));
        painter.setPen(Qt::white);
        painter.drawText(QRectF(-radius, -radius, 2 * radius, 2 * radius), Qt::AlignCenter,
                         korinmas::emojiOf(m_frame));
    }

private:
    korinmas::Frame m_frame;
    double m_progress = 0;
};

// One square of the grid: the walker, a dealt number or nothing, on the card colour.
void paintCell(QWidget *cell, const QString &text, double size, int weight)
{
    QPainter painter(cell);
    const AppColorScheme &colors = appColors(cell);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    // A pen one pixel wide is centred on the outline, so half a pixel of inset keeps the whole
    // line inside the cell.
    painter.drawRect(QRectF(cell->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (text.isEmpty())
        return;
    painter.setPen(colors.textPrimary);
    painter.setFont(AppFonts::poppins(size, weight));
    painter.drawText(cell->rect(), Qt::AlignCenter, text);
}

class CellView : public QWidget {
public:
    CellView(QString text, double size, int weight) : m_text(std::move(text)), m_size(size), m_weight(weight)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { paintCell(this, m_text, m_size, m_weight); }

private:
    QString m_text;
    double m_size;
    int m_weight;
};

// The tappable twin of CellView. Both draw through paintCell, so a numbered square looks the same
// whether or not it takes clicks.
class CellButton : public QAbstractButton {
public:
    explicit CellButton(const QString &text)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override { paintCell(this, text(), korinmas::kNumberSize, 700); }
};

// `rows` rows of `cols` square cells, as big as three quarters of the room allows, centred.
class GridView : public QWidget {
public:
    GridView(int cols, int rows) : m_cols(cols), m_rows(rows)
    {
        setObjectName(QStringLiteral("grid"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Takes the cell as a child and appends it. Cells must arrive row by row, left to right,
    // because cellAt finds them by index: with 5 columns, row 1 column 2 is index 7. They get
    // their geometry at the next resize.
    void add(QWidget *cell)
    {
        cell->setParent(this);
        m_cells << cell;
    }
    QWidget *cellAt(int row, int col) const { return m_cells.value(row * m_cols + col); }
    // The tighter direction decides, which keeps the cells square. In 400 by 600 pixels with 5
    // columns and 9 rows, width allows 60 and height 50, so the side is 50.
    double side() const
    {
        return std::min(korinmas::kGridShare * width() / m_cols, korinmas::kGridShare * height() / m_rows);
    }
    QSize sizeHint() const override { return QSize(m_cols * 60, m_rows * 60); }
    QSize minimumSizeHint() const override { return QSize(m_cols * 24, m_rows * 24); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Whole pixels make neighbouring cells meet without gaps, and at least 1 keeps them from
        // vanishing in a tiny window. In the 400 by 600 example the grid is 250 by 450, leaving 75
        // on the left and 75 on top.
        const int s = std::max(1, int(std::floor(side())));
        const int left = (width() - s * m_cols) / 2;
        const int top = (height() - s * m_rows) / 2;
        for (int row = 0; row < m_rows; ++row)
            for (int col = 0; col < m_cols; ++col)
                if (QWidget *cell = cellAt(row, col))
                    cell->setGeometry(left + col * s, top + row * s, s, s);
    }

private:
    int m_cols;
    int m_rows;
    QList<QWidget *> m_cells;
};

// Equal stretches above and below centre the content vertically, and the alignment leaves it at
// its own width. The holder has no parent until the caller adds it to a layout.
QWidget *korinmasQadamlarCentred(QWidget *content)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return holder;
}

GradientButton *actionButton(const QString &label, const QString &objectName, std::function<void()> action)
{
    auto *button = new GradientButton;
    button->setObjectName(objectName);
    button->setText(label);
    button->setAccessibleName(label);
    button->setFill(AppAccent::violet);
    // The button is also the context object, so the connection and the stored action go when the
    // button does.
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
    return button;
}

} // namespace

const QString KorinmasQadamlarGameScreen::kTitlePrefix = QStringLiteral("Ko'rinmas qadamlar · Tur ");

// Copies the random source, so replacing the override later does not change a game already
// created. The holder's layout must exist before setupRound, whose rebuild adds the first body to
// it.
KorinmasQadamlarGameScreen::KorinmasQadamlarGameScreen(int steps, int cols, int rows, double speed,
                                                       int rounds, QWidget *parent)
    : Page(Options{.body = Body::Fill, .appBar = true, .backArrow = true}, parent), m_steps(steps),
      m_cols(cols), m_rows(rows), m_speed(speed), m_rounds(rounds),
      m_random(randomOverride() ? randomOverride() : korinmas::systemRandom())
{
    setObjectName(QStringLiteral("KorinmasQadamlarGameScreen"));
    auto *holder = new QWidget;
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(holder, 1);
    setupRound();
}

KorinmasQadamlarGameScreen::~KorinmasQadamlarGameScreen()
{
    cancelTimer();
}

void KorinmasQadamlarGameScreen::setRandomSource(korinmas::RandomSource source)
{
    randomOverride() = std::move(source);
}

// The check the ticks make before they touch the game: it fails once the game is closed, even if
// the widget itself still exists.
bool KorinmasQadamlarGameScreen::stillShown() const
{
    return !m_closed && practice::stillShown(this);
}

// Works with no run active. Clearing the pointer makes runningTimer report null at once, whatever
// becomes of the stopped animation.
void KorinmasQadamlarGameScreen::cancelTimer()
{
    if (m_timer)
        m_timer->stop();
    m_timer = nullptr;
}

void KorinmasQadamlarGameScreen::startTimer(int milliseconds, std::function<void()> tick)
{
    // One periodic run at a time: a new countdown or arrows run takes the old one's place.
    cancelTimer();
    m_timer = practice::every(this, milliseconds, std::move(tick));
}

// Serves the first round and each later one; the caller advances m_round. The end cell is derived
// from the path, so start, route and walk must stay in this order. Clearing the frames, numbers
// and verdict keeps the last round's answer out of the new one.
void KorinmasQadamlarGameScreen::setupRound()
{
    m_start = korinmas::startCell(m_cols, m_rows);
    m_path = korinmas::route(m_start, m_cols, m_rows, m_steps, m_random);
    m_final = korinmas::walk(m_start, m_path);
    m_phase = korinmas::Phase::Start;
    m_frames.clear();
    m_frameIndex = -1;
    m_cellNumbers.reset();
    m_correct.reset();
    rebuild();
}

void KorinmasQadamlarGameScreen::qadamTashla()
{
    if (m_closed)
        return;
    sounds::click();
    m_phase = korinmas::Phase::Countdown;
    m_countdownText = kCountdown[0];
    rebuild();
    // The count is shared with the stored tick function, so it survives this call, and a new
    // countdown begins with its own zero.
    auto ticks = std::make_shared<int>(0);
    startTimer(korinmas::kCountdownMs, [this, ticks] {
        // Ticks end with the screen; one that finds it gone does nothing, not even a click.
        if (!stillShown())
            return cancelTimer();
        const int k = ++*ticks;
        if (k < int(kCountdown.size())) {
            sounds::click();
            m_countdownText = kCountdown[k];
            rebuild();
            return;
        }
        cancelTimer();
        startArrows();
    });
}

// Shows frame 0 at once and lets the ticks bring the others, so the last frame also stays for a
// full interval before guessing begins. With an empty route nothing is drawn and the first tick
// goes on to the guess.
void KorinmasQadamlarGameScreen::startArrows()
{
    m_frames = korinmas::framesOf(m_path);
    m_phase = korinmas::Phase::Arrows;
    m_frameIndex = 0;
    rebuild();
    startTimer(korinmas::frameIntervalMs(m_speed), [this] {
        if (!stillShown())
            return cancelTimer();
        if (m_frameIndex + 1 >= m_frames.size()) {
            cancelTimer();
            startGuessing();
            return;
        }
        ++m_frameIndex;
        rebuild();
    });
}

void KorinmasQadamlarGameScreen::startGuessing()
{
    // One number per cell, in row order. They are labels for the pupil to name a square by;
    // cellTap compares positions, not numbers.
    m_cellNumbers = korinmas::dealNumbers(m_rows * m_cols, m_random);
    m_phase = korinmas::Phase::Guess;
    rebuild();
}

void KorinmasQadamlarGameScreen::cellTap(int row, int col)
{
    if (m_phase != korinmas::Phase::Guess || m_closed)
        return;
    const bool right = korinmas::Cell{row, col} == m_final;
    // Leaving the guess phase before the rebuild makes a second tap on the outgoing grid fall at
    // the check above.
    m_phase = korinmas::Phase::Result;
    m_correct = right;
    rebuild();
    sounds::play(right ? sounds::kBarakalla : sounds::kMingAfsus, 1.0);
    m_soundPlayed = true;
}

// With 3 rounds, a right answer in round 1 leads to round 2, while a right answer in round 3, or a
// wrong one in any round, leaves the screen.
void KorinmasQadamlarGameScreen::continueAfterResult()
{
    if (m_phase != korinmas::Phase::Result || m_closed)
        return;
    if (m_correct.value_or(false) && m_round < m_rounds) {
        ++m_round;
        setupRound();
        return;
    }
    // Closing first stops the timer and sound even when no navigator is found; the hide that
    // follows a pop then meets a closed game and changes nothing.
    close();
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
}

// May be reached from both the result button and hideEvent, so the second call returns early. The
// flag is not set back, and a new game needs a new screen. Sound is stopped only if this game
// played a verdict, which leaves other playback alone when it ends earlier.
void KorinmasQadamlarGameScreen::close()
{
    if (m_closed)
        return;
    m_closed = true;
    cancelTimer();
    // The player goes with the game: what it still plays stops.
    if (m_soundPlayed)
        sounds::stop();
}

// Being hidden is not enough to end the game: a screen the navigator still holds, or one without a
// navigator, stays open.
void KorinmasQadamlarGameScreen::hideEvent(QHideEvent *event)
{
    Page::hideEvent(event);
    // The back arrow, Esc or a pop from elsewhere: the game ends here.
    if (Navigator::of(this) && !Navigator::holds(this))
        close();
}

QWidget *KorinmasQadamlarGameScreen::part(const QString &objectName) const
{
    if (!m_body)
        return nullptr;
    // The body is compared by itself because findChildren looks through descendants and not at the
    // widget it is called on.
    if (m_body->objectName() == objectName)
        return m_body;
    for (QWidget *widget : m_body->findChildren<QWidget *>(objectName)) {
        if (!widget->isHidden())
            return widget;
    }
    return nullptr;
}

void KorinmasQadamlarGameScreen::rebuild()
{
    if (appBar())
        appBar()->setTitle(kTitlePrefix + QString::number(m_round) + QLatin1Char('/') +
                           QString::number(m_rounds));
    // The pressed control may still be delivering its click: the old body goes once it is done.
    if (m_body) {
        // A hidden widget takes no room in the layout, so the new body has the full space while
        // the old one waits for deletion. Clearing the name keeps a search for the body's name
        // from finding the outgoing one.
        m_body->hide();
        m_body->setObjectName(QString());
        m_body->deleteLater();
    }
    m_body = buildBody();
    m_holder->addWidget(m_body, 1);
}

// Used with a walker and no numbers at the start, and with numbers and no walker for the guess. If
// both were given, the walker's cell would show the walker in place of its number.
QWidget *KorinmasQadamlarGameScreen::buildGrid(std::optional<korinmas::Cell> personAt,
                                               const std::optional<QList<int>> &numbers, bool tappable)
{
    auto *grid = new GridView(m_cols, m_rows);
    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const QString name = QStringLiteral("cell_%1_%2").arg(row).arg(col);
            QString text;
            double size = korinmas::kNumberSize;
            if (personAt && *personAt == korinmas::Cell{row, col}) {
                text = korinmas::kWalker;
                size = korinmas::kWalkerSize;
            } else if (numbers) {
                text = QString::number(numbers->value(row * m_cols + col));
            }
            QWidget *cell = nullptr;
            if (tappable) {
                auto *button = new CellButton(text);
                // Row and column are captured by value, since the loop variables are gone by the
                // time of a click.
                connect(button, &QAbstractButton::clicked, this, [this, row, col] { cellTap(row, col); });
                cell = button;
            } else {
                cell = new CellView(text, size, personAt ? 400 : 700);
            }
            cell->setObjectName(name);
            grid->add(cell);
        }
    }
    return grid;
}

// Returns a body without a parent; rebuild hands it to the holder's layout. It reads the current
// members and changes none, so they must be up to date beforehand.
QWidget *KorinmasQadamlarGameScreen::buildBody()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    switch (m_phase) {
    case korinmas::Phase::Start: {
        body->setObjectName(QStringLiteral("startBody"));
        layout->addWidget(buildGrid(m_start, std::nullopt, false), 1);
        layout->addWidget(actionButton(QStringLiteral("Qadam tashla"), QStringLiteral("stepButton"),
                                       [this] { qadamTashla(); }));
        break;
    }
    case korinmas::Phase::Countdown: {
        body->setObjectName(QStringLiteral("countdownBody"));
        QLabel *label = makeLabel(m_countdownText, korinmas::kCountdownSize, 800, TextTone::Accent);
        label->setObjectName(QStringLiteral("countdown"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(korinmasQadamlarCentred(label), 1);
        break;
    }
    case korinmas::Phase::Arrows: {
        body->setObjectName(QStringLiteral("arrowsBody"));
        // The index is -1 between rounds and the list can be empty, so the frame is read only when
        // it exists.
        if (m_frameIndex >= 0 && m_frameIndex < m_frames.size())
            layout->addWidget(korinmasQadamlarCentred(new FrameView(m_frames[m_frameIndex])), 1);
        break;
    }
    case korinmas::Phase::Guess: {
        body->setObjectName(QStringLiteral("guessBody"));
        QLabel *prompt = makeLabel(korinmas::kPrompt, 15, 600, TextTone::Primary);
        prompt->setObjectName(QStringLiteral("prompt"));
        prompt->setAlignment(Qt::AlignCenter);
        prompt->setWordWrap(true);
        layout->addWidget(prompt);
        layout->addWidget(buildGrid(std::nullopt, m_cellNumbers, true), 1);
        break;
    }
    case korinmas::Phase::Result: {
        body->setObjectName(QStringLiteral("resultBody"));
        const bool right = m_correct.value_or(false);
        auto *column = new QWidget;
        auto *inner = new QVBoxLayout(column);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(12);
        QLabel *emoji = makeLabel(right ? QStringLiteral("🎉") : QStringLiteral("😔"),
                                  korinmas::kResultEmojiSize, 400, TextTone::Primary);
        emoji->setAlignment(Qt::AlignCenter);
        QLabel *text = makeLabel(right ? QStringLiteral("Barakalla!")
                                       : QStringLiteral("Ming afsus, qayta urinib ko'ring"),
                                 korinmas::kResultTextSize, 800, TextTone::Primary);
        text->setObjectName(QStringLiteral("resultText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        // These conditions mirror those in continueAfterResult, so the label matches what the
        // press does; change both together.
        const QString label = !right               ? QStringLiteral("Sozlamalarga qaytish")
                              : m_round < m_rounds ? QStringLiteral("Keyingi tur")
                                                   : QStringLiteral("Tugatish");
        GradientButton *button =
            actionButton(label, QStringLiteral("resultButton"), [this] { continueAfterResult(); });
        button->setFixedWidth(korinmas::kResultButtonWidth);
        inner->addWidget(emoji);
        inner->addWidget(text);
        inner->addSpacing(8);
        inner->addWidget(button, 0, Qt::AlignHCenter);
        layout->addWidget(korinmasQadamlarCentred(column), 1);
        break;
    }
    }
    return body;
}
