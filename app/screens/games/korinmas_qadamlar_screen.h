#pragma once

#include "widgets/page.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include <QAbstractAnimation>
class QVBoxLayout;

// The hidden-steps game: a walker stands on the middle cell of a grid, its moves are shown one by
// one as big arrows with the grid hidden, and the pupil taps the cell where it stopped. A wrong
// answer ends the game; a right one goes on to the next round until the last.
namespace korinmas {
inline constexpr int kCountdownMs = 700;
inline constexpr int kFrameAnimationMs = 180;
inline constexpr int kFrameSide = 200;
inline constexpr double kFrameEmojiSize = 92;
inline constexpr double kWalkerSize = 28;
inline constexpr double kNumberSize = 16;
inline constexpr double kCountdownSize = 56;
inline constexpr double kResultEmojiSize = 72;
inline constexpr double kResultTextSize = 20;
inline constexpr int kResultButtonWidth = 220;
inline constexpr double kGridShare = 0.75;
inline const QString kWalker = QStringLiteral("🚶");
inline const QString kPrompt = QStringLiteral("Odamcha qaysi katakda turibdi deb o'ylaysiz? Katakni bosing.");

enum class Direction { Up, Down, Left, Right };
enum class Phase { Start, Countdown, Arrows, Guess, Result };
enum class FrameKind { Person, Arrow };

struct Cell {
    int row = 0;
    int col = 0;
    bool operator==(const Cell &) const = default;
};

struct Frame {
    FrameKind kind = FrameKind::Person;
    std::optional<Direction> direction;
    bool operator==(const Frame &) const = default;
};

// A whole number drawn uniformly from 0 to bound − 1.
using RandomSource = std::function<int(int bound)>;
// Unseeded: no two games are alike.
RandomSource systemRandom();

// The middle cell; for an even count the upper, or left, of the two middle ones.
Cell startCell(int cols, int rows);
// The moves that stay on the grid from `at`, in the order up, down, left, right.
QList<Direction> allowedDirections(Cell at, int cols, int rows);
Cell moved(Cell at, Direction direction);
// `steps` moves from `start`, each drawn among the allowed ones.
QList<Direction> route(Cell start, int cols, int rows, int steps, const RandomSource &random);
Cell walk(Cell start, const QList<Direction> &route);
// For each move the walker, then its arrow.
QList<Frame> framesOf(const QList<Direction> &route);
// Half the step's seconds, in whole milliseconds, halves away from zero; at least 1.
int frameIntervalMs(double speed);
// 1 to count, shuffled uniformly.
QList<int> dealNumbers(int count, const RandomSource &random);
QString emojiOf(const Frame &frame);
} // namespace korinmas

class KorinmasQadamlarGameScreen : public Page {
    Q_OBJECT
public:
    static const QString kTitlePrefix;

    KorinmasQadamlarGameScreen(int steps, int cols, int rows, double speed, int rounds,
                               QWidget *parent = nullptr);
    ~KorinmasQadamlarGameScreen() override;

    // Where the games draw their randomness from; an empty one puts the system's back. Taken when
    // a game is created.
    static void setRandomSource(korinmas::RandomSource source);

    int steps() const { return m_steps; }
    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    double speed() const { return m_speed; }
    int rounds() const { return m_rounds; }

    korinmas::Phase phase() const { return m_phase; }
    int round() const { return m_round; }
    korinmas::Cell start() const { return m_start; }
    korinmas::Cell finalCell() const { return m_final; }
    const QList<korinmas::Direction> &path() const { return m_path; }
    QString countdownText() const { return m_countdownText; }
    const QList<korinmas::Frame> &frames() const { return m_frames; }
    int frameIndex() const { return m_frameIndex; }
    const std::optional<QList<int>> &cellNumbers() const { return m_cellNumbers; }
    std::optional<bool> correct() const { return m_correct; }
    // The countdown or arrows run; at most one exists.
    QAbstractAnimation *runningTimer() const { return m_timer; }

    // "Qadam tashla": the countdown, then the arrows.
    void qadamTashla();
    // A tap on a cell; only a guess takes it.
    void cellTap(int row, int col);
    // The result's button: the next round, or back to the settings.
    void continueAfterResult();

    // What the body shows now; a part by its object name, skipping the ones on their way out.
    QWidget *part(const QString &objectName) const;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void setupRound();
    void startArrows();
    void startGuessing();
    void startTimer(int milliseconds, std::function<void()> tick);
    void cancelTimer();
    void close();
    bool stillShown() const;
    void rebuild();
    QWidget *buildBody();
    QWidget *buildGrid(std::optional<korinmas::Cell> personAt, const std::optional<QList<int>> &numbers,
                       bool tappable);

    const int m_steps;
    const int m_cols;
    const int m_rows;
    const double m_speed;
    const int m_rounds;
    korinmas::RandomSource m_random;
    korinmas::Phase m_phase = korinmas::Phase::Start;
    int m_round = 1;
    korinmas::Cell m_start;
    QList<korinmas::Direction> m_path;
    korinmas::Cell m_final;
    QString m_countdownText = QStringLiteral("3");
    QList<korinmas::Frame> m_frames;
    int m_frameIndex = -1;
    std::optional<QList<int>> m_cellNumbers;
    std::optional<bool> m_correct;
    QPointer<QAbstractAnimation> m_timer;
    bool m_soundPlayed = false;
    bool m_closed = false;
    QVBoxLayout *m_holder = nullptr;
    QPointer<QWidget> m_body;
};
