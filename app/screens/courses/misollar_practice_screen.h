#pragma once

#include "screens/courses/misollar_players.h"
#include "widgets/page.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class GradientButton;
class QLabel;

// What the practice setup hands over: a copy taken when the practice starts.
struct PracticeSettings {
    QString outputType = QStringLiteral("single_number");
    FormulaUnitMap formulaUnits;
    QString operationType = QStringLiteral("addition");
    std::optional<QString> numberPattern;
    QList<int> xona{1};
    int qator = 5;
    double tezlik = 1.0;
    double numberFontSize = 72;
    bool showAnswerAtEnd = true;
    int windowCount = 1;
    int chainCount = 1;
    QString difficulty = QStringLiteral("medium");
    // Fixed exercises per pane and exercise instead of the generator, for picture runs and tests.
    std::function<QList<int>(int pane, int exercise)> source;
};

namespace practice {
inline constexpr int kSplitLine = 2;
inline constexpr int kNextExerciseMs = 500;
// The cells of a split of `count` panes over `size`, with the 2-pixel lines between them left
// free: one cell, a 2 × 2 grid for four, else a row when the area is at least as wide as high.
QList<QRect> splitCells(const QSize &size, int count);
} // namespace practice

// Panes laid out by `practice::splitCells` over black, so the gaps read as lines.
class PracticeSplit : public QWidget {
    Q_OBJECT
public:
    explicit PracticeSplit(QWidget *parent = nullptr);
    void setPanes(const QList<QWidget *> &panes);
    const QList<QWidget *> &panes() const { return m_panes; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QList<QWidget *> m_panes;
};

// One pane's results: the header with its figures and one card per exercise; "Tamom" with a single
// pane.
class MisollarSessionReport : public QWidget {
    Q_OBJECT
public:
    struct Record {
        int index = 0;
        bool correct = false;
        int timeSpentSeconds = 0;
    };
    static constexpr double kEmojiSize = 40;
    static constexpr double kHeadlineSize = 26;
    static constexpr double kFiguresSize = 13;
    static constexpr int kCardRadius = 12;
    static constexpr int kIconSize = 22;
    static constexpr int kPassPercent = 70;

    MisollarSessionReport(const QList<Record> &results, bool singlePane, std::function<void()> onDone,
                          QWidget *parent = nullptr);

    static int percentOf(int right, int total);
    QString emoji() const;
    QString headline() const;
    QString figures() const;
    GradientButton *doneButton() const { return m_done; }

private:
    QLabel *m_emoji = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_figures = nullptr;
    GradientButton *m_done = nullptr;
};

// The on-device practice of one to four pupils at once: one pane each, all moving to the next
// exercise together, each ending on its report.
class MisollarPracticeScreen : public Page {
    Q_OBJECT
public:
    static const QString kTitle;

    explicit MisollarPracticeScreen(PracticeSettings settings, QWidget *parent = nullptr);

    const PracticeSettings &settings() const { return m_settings; }
    int exerciseCounter() const { return m_counter; }
    const QSet<int> &answeredPanes() const { return m_answered; }
    QList<MisollarSessionReport::Record> results(int pane) const { return m_results.value(pane); }
    PracticeSplit *split() const { return m_split; }
    // What pane `pane` shows now: its player or its report.
    QWidget *paneContent(int pane) const;
    // The tint behind a pane, invalid for the page background.
    QColor paneTint(int pane) const;

private:
    class Pane;

    QWidget *makeContent(int pane);
    void onPaneAnswered(int pane, bool correct, int timeSpentSeconds);
    void nextExercise();
    bool isStillShown() const;

    PracticeSettings m_settings;
    int m_counter = 0;
    QSet<int> m_answered;
    QMap<int, QList<MisollarSessionReport::Record>> m_results;
    PracticeSplit *m_split = nullptr;
    QList<Pane *> m_panes;
};
