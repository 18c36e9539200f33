#pragma once

#include "models/misollar_formula_state.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AnimatedValue;
class GradientButton;
class HoverIconButton;
class IconView;
class ProgressRing;
class QAbstractAnimation;
class QLabel;
class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;

// The three practice players put one exercise in front of a pupil inside one pane of the practice
// screen and report the one answer. Every wait of theirs runs on the animation driver, so a test
// moves time with the test clock; the switch that ends decorations at once does not touch them,
// since the waits are the exercise itself.

namespace practice {
inline constexpr int kFlashReportMs = 700;
inline constexpr int kRightReportMs = 500;
inline constexpr int kWrongReportMs = 1100;
inline constexpr int kMinIntervalMs = 100;
inline constexpr int kMaxIntervalMs = 10000;
inline const QString kRightAnswerPrefix = QStringLiteral("To'g'ri javob: ");

// Milliseconds on the clock that times answers; a test puts in its own, an empty one the steady
// clock back.
qint64 nowMs();
void setTimeSource(std::function<qint64()> source);

// Runs `action` once after `milliseconds`, unless `owner` went first.
void after(QObject *owner, int milliseconds, std::function<void()> action);
// Runs `tick` every `milliseconds` until the returned run is stopped or `owner` goes.
QAbstractAnimation *every(QObject *owner, int milliseconds, std::function<void()> tick);
// A run from 0 to 1 over `milliseconds`, linear.
QVariantAnimation *progress(QObject *owner, int milliseconds, std::function<void(double)> update,
                            std::function<void()> finished);

// Whether `widget` is still on screen for its practice: its page is still a route of its
// navigator, or, outside one, it is visible.
bool stillShown(const QWidget *widget);

// A typed answer: the trimmed text as a whole number (leading zeros allowed) equal to `answer`.
// Text that is no integer, or one beyond 64 bits, is wrong.
bool isRightAnswer(const QString &typed, qint64 answer);
// Digits of the widest answer a chain of `qator` numbers of at most the largest of `xona` digits
// can have.
int maxAnswerDigits(int qator, const QList<int> &xona);
// A shown number: plain decimal, a minus for negative steps and no sign for the others.
QString numberText(qint64 value);
// The generator's failure as the pupil reads it.
QString failureText(const std::exception &error);
} // namespace practice

// What one player serves: the pane owner fills it per exercise.
struct PracticeExercise {
    FormulaUnitMap formulaUnits;
    QString operationType = QStringLiteral("addition");
    std::optional<QString> numberPattern;
    QList<int> xona{1};
    int qator = 5;
    double tezlik = 1.0;
    double numberFontSize = 72;
    bool showAnswerAtEnd = true;
    bool autofocus = false;
    QString difficulty = QStringLiteral("medium");
    int exerciseIndex = 0;
    // Where the numbers come from instead of the generator (fixed exercises of the picture runs
    // and tests); it may throw as the generator does.
    std::function<QList<int>()> source;

    bool isMultDiv() const;
};

// The full-pane right or wrong screen.
class ResultOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 140;
    static constexpr int kMessageGap = 14;
    static constexpr double kMessageSize = 20;

    ResultOverlay(bool correct, const QString &message, QWidget *parent);
    bool isCorrect() const { return m_correct; }
    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_correct;
    QLabel *m_message = nullptr;
};

// What a pane shows when no exercise can be made.
class FormulaGenerationErrorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 24;
    static constexpr int kIconSize = 40;
    static constexpr int kGap = 12;
    static constexpr double kTextSize = 13;

    explicit FormulaGenerationErrorView(const QString &message, QWidget *parent = nullptr);
    QString message() const;

private:
    QLabel *m_message = nullptr;
};

// One number or expression, extra bold in the accent colour, centred and scaled down only when it
// does not fit.
class PracticeNumberView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideMargin = 8;

    PracticeNumberView(double fontSize, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fontSize;
    QString m_text;
};

// The base of the players: the exercise, the one report, leaving.
class PracticePlayer : public QWidget {
    Q_OBJECT
public:
    // Receives the one answer of this exercise: right or wrong, and whole seconds taken.
    std::function<void(bool correct, int timeSpentSeconds)> onAnswered;

    const PracticeExercise &exercise() const { return m_exercise; }
    const QList<int> &numbers() const { return m_numbers; }
    const std::optional<QString> &errorMessage() const { return m_error; }
    qint64 sum() const;
    bool hasReported() const { return m_reported; }
    // The judged result, none before.
    std::optional<bool> result() const { return m_result; }
    ResultOverlay *overlay() const { return m_overlay; }

    // The pane owner takes the player away: nothing is reported from now on.
    void leave();

protected:
    PracticePlayer(PracticeExercise exercise, bool flash, QWidget *parent);

    bool stillShown() const;
    int secondsSinceStart() const;
    // Calls `onAnswered` once, and only while the player is shown.
    void report(bool correct, int seconds);
    // Reports after `milliseconds` if the player is still shown then.
    void reportLater(int milliseconds, bool correct, int seconds);
    void showOverlay(bool correct, const QString &message);
    void resizeEvent(QResizeEvent *event) override;

    PracticeExercise m_exercise;
    // Only the flash player plays × and ÷; the others always sum the list.
    bool m_flash;
    QList<int> m_numbers;
    std::optional<QString> m_error;
    std::optional<bool> m_result;
    qint64 m_startMs = 0;
    bool m_reported = false;
    bool m_left = false;
    ResultOverlay *m_overlay = nullptr;
};

// The prompt, the answer field and "Keyingi" of the flash and moving players.
class PracticeAnswerEntry : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFieldRadius = 12;
    static constexpr double kFieldTextSize = 30;
    static constexpr int kFieldHeight = 64;
    static constexpr int kMaxWidth = 360;

    PracticeAnswerEntry(std::function<void(const QString &)> onNext, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    GradientButton *nextButton() const { return m_next; }
    // Judged: the field is disabled and the button goes.
    void setJudged();
    void focusField();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
    GradientButton *m_next = nullptr;
};

// Shared by the flash and moving players: the answer entry and its judgement.
class TypedAnswerPlayer : public PracticePlayer {
    Q_OBJECT
public:
    bool isFinished() const { return m_finished; }
    PracticeAnswerEntry *entry() const { return m_entry; }

protected:
    TypedAnswerPlayer(PracticeExercise exercise, bool flash, QWidget *parent);
    void finish();
    void next(const QString &typed);

    bool m_finished = false;
    bool m_judged = false;
    PracticeAnswerEntry *m_entry = nullptr;
    QVBoxLayout *m_column = nullptr;
};

// The flash player: a progress circle for one interval, then one number per interval in the same
// place; × and ÷ as one expression with the answer entry at once.
class MisollarPlayerScreen : public TypedAnswerPlayer {
    Q_OBJECT
public:
    static constexpr int kRingSize = 48;

    explicit MisollarPlayerScreen(PracticeExercise exercise, QWidget *parent = nullptr);

    int intervalMs() const { return m_intervalMs; }
    int shownIndex() const { return m_index; }
    bool showsProgress() const;
    // The number or expression on show; empty while none is.
    QString shownText() const;

private:
    void tick();
    void refresh();

    int m_intervalMs = 0;
    int m_index = -1;
    QPointer<QAbstractAnimation> m_timer;
    ProgressRing *m_ring = nullptr;
    PracticeNumberView *m_number = nullptr;
};

// The moving player: the numbers rise through the pane in lanes, a new one every interval, all
// from one run of 0 to 1.
class MisollarMovingPlayerScreen : public TypedAnswerPlayer {
    Q_OBJECT
public:
    static constexpr double kLaneFactor = 1.15;
    static constexpr int kMaxLanes = 4;
    static constexpr int kSideMargin = 24;
    static constexpr double kVisibleFrom = -0.05;
    static constexpr double kVisibleTo = 1.05;

    explicit MisollarMovingPlayerScreen(PracticeExercise exercise, QWidget *parent = nullptr);

    int lanes() const { return m_lanes; }
    bool isConfigured() const { return m_configured; }
    double intervalMs() const { return m_intervalMs; }
    int durationMs() const { return m_durationMs; }
    // The numbers in view now: index and vertical offset from the centre, downwards positive.
    QList<std::pair<int, double>> visibleNumbers() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void configure();

    int m_lanes = kMaxLanes;
    bool m_configured = false;
    double m_intervalMs = 0;
    int m_durationMs = 0;
    double m_height = 0;
    double m_progress = 0;
    QPointer<QVariantAnimation> m_controller;
};

// One key of the keypad: a tap acts at once, the label grows for 100 ms and shrinks back.
class KeypadKey : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kPressedScale = 1.2;
    static constexpr int kGrowMs = 100;
    static constexpr int kReleaseMs = 100;

    KeypadKey(const QString &label, double fontSize, std::function<void()> onTap, QWidget *parent = nullptr);
    void setFontSize(double size);
    bool isPressedLook() const { return m_pressed; }
    double labelScale() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tapped();

    double m_fontSize;
    std::function<void()> m_onTap;
    bool m_pressed = false;
    AnimatedValue *m_scale = nullptr;
};

// The column of keys 0 to 9 and "⌫" beside the worksheet.
class VerticalNumericKeypad : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 76;
    static constexpr double kMinLabel = 15;
    static constexpr double kMaxLabel = 26;
    static constexpr double kLabelShare = 0.42;
    static const QString kBackspace;

    VerticalNumericKeypad(std::function<void(const QString &)> onDigit, std::function<void()> onBackspace,
                          QWidget *parent = nullptr);
    void setKeysEnabled(bool enabled);
    KeypadKey *key(const QString &label) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<KeypadKey *> m_keys;
};

// The worksheet player: the whole column at once, the answer tapped on the keypad and judged as
// soon as the digits decide.
class MisollarWorksheetPlayerScreen : public PracticePlayer {
    Q_OBJECT
public:
    static constexpr double kAnswerShare = 0.45;
    static constexpr double kSlotShare = 0.55;
    static constexpr double kMinColumnText = 10;
    static constexpr int kSwapIconSize = 20;

    explicit MisollarWorksheetPlayerScreen(PracticeExercise exercise, QWidget *parent = nullptr);

    QString typed() const { return m_typed; }
    int maxAnswerDigits() const;
    bool keypadAtRight() const { return m_keypadRight; }
    VerticalNumericKeypad *keypad() const { return m_keypad; }
    QLabel *answerLabel() const { return m_answer; }
    void tapDigit(const QString &digit);
    void tapBackspace();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void handleTyped();
    void arrange();
    void refreshAnswer();
    void sizeColumn();

    QString m_typed;
    int m_judgements = 0;
    bool m_keypadRight = true;
    QWidget *m_row = nullptr;
    QWidget *m_answerArea = nullptr;
    QWidget *m_columnArea = nullptr;
    QList<QLabel *> m_columnLabels;
    QLabel *m_answer = nullptr;
    QLabel *m_counter = nullptr;
    VerticalNumericKeypad *m_keypad = nullptr;
};
