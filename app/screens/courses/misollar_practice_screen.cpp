/*
 * Runs a practice session: up to four panes side by side, each playing its own chain of exercises
 * and ending in a score report. The screen builds a player per pane, and each player hands back
 * one answer through its callback, which is stored under the pane's index. Only when every pane
 * has answered does a short pause run, after which all panes move on together, sharing one
 * exercise counter. Once a pane holds as many records as the chain is long, the same content
 * factory returns the report instead of a player. Cell geometry is computed apart from the
 * widgets, in plain integer arithmetic.
 */
#include "screens/courses/misollar_practice_screen.h"

#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/scroll_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The tints of moving panes, in pane order.
const QColor kPaneTints[] = {QColor(0xF0, 0xF0, 0xF0), QColor(0xE3, 0xF5, 0xE6), QColor(0xFD, 0xE3, 0xEE),
                             QColor(0xFF, 0xF6, 0xD9)};
constexpr int kReportPadding = 16;
constexpr int kMisollarPracticeCardGap = 8;
constexpr int kCardPaddingX = 14;
constexpr int kCardPaddingY = 10;
constexpr double kMisollarPracticeCardTextSize = 14;

// One row of the report list: a check or cancel icon, the exercise's ordinal and the seconds
// taken. It copies what it needs into child widgets, so it keeps no reference to the record.
class ResultCard : public QWidget {
public:
    ResultCard(int ordinal, const MisollarSessionReport::Record &record)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kCardPaddingX, kCardPaddingY, kCardPaddingX, kCardPaddingY);
        row->setSpacing(10);
        auto *icon = new IconView(record.correct ? AppIcon::CheckCircle : AppIcon::Cancel,
                                  MisollarSessionReport::kIconSize, TextTone::Primary);
        icon->setColor(record.correct ? AppAccent::green : AppAccent::red);
        row->addWidget(icon);
        row->addWidget(makeLabel(QString::number(ordinal) + QStringLiteral("-misol"),
                                 kMisollarPracticeCardTextSize, 600, TextTone::Primary));
        row->addStretch(1);
        row->addWidget(makeLabel(QString::number(record.timeSpentSeconds) + QStringLiteral("s"),
                                 kMisollarPracticeCardTextSize, 500, TextTone::Secondary));
        setAccessibleName(QString::number(ordinal) + QStringLiteral("-misol"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).card);
        painter.drawRoundedRect(rect(), MisollarSessionReport::kCardRadius,
                                MisollarSessionReport::kCardRadius);
    }
};

} // namespace

// ---- the split

namespace practice {

// Divides the area into cells with a strip of kSplitLine between neighbours. A count of one or
// less gives one cell over the whole area, four or more gives exactly four cells in a 2 by 2 grid,
// row by row from the top left, and two or three line up along the longer side.
QList<QRect> splitCells(const QSize &size, int count)
{
    const int w = size.width();
    const int h = size.height();
    if (count <= 1)
        return {QRect(0, 0, w, h)};
    const int line = kSplitLine;
    // Gives the start and length of one part. Both edges come from the same running product, so
    // rounding leaves no gap or overlap and the last part ends exactly at the total. With a line
    // of 2, a total of 102 in 3 parts has 98 free pixels: the parts start at 0, 34 and 69 with
    // lengths 32, 33 and 33.
    const auto share = [line](int total, int parts, int index) {
        // An area narrower than its dividing lines yields zero lengths rather than negative ones.
        const int free = std::max(0, total - line * (parts - 1));
        const int from = free * index / parts;
        const int to = free * (index + 1) / parts;
        return std::pair<int, int>{from + line * index, to - from};
    };
    QList<QRect> cells;
    if (count >= 4) {
        for (int r = 0; r < 2; ++r) {
            const auto [y, height] = share(h, 2, r);
            for (int c = 0; c < 2; ++c) {
                const auto [x, width] = share(w, 2, c);
                cells << QRect(x, y, width, height);
            }
        }
        return cells;
    }
    // A square area counts as wide, so its cells stand in a row.
    const bool inRow = w >= h;
    for (int i = 0; i < count; ++i) {
        const auto [at, length] = share(inRow ? w : h, count, i);
        cells << (inRow ? QRect(at, 0, length, h) : QRect(0, at, w, length));
    }
    return cells;
}

} // namespace practice

PracticeSplit::PracticeSplit(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Reparenting a widget hides it, so the panes have to be shown explicitly; placing them first
// means they appear at their final geometry.
void PracticeSplit::setPanes(const QList<QWidget *> &panes)
{
    m_panes = panes;
    for (QWidget *pane : panes)
        pane->setParent(this);
    place();
    for (QWidget *pane : panes)
        pane->show();
}

void PracticeSplit::place()
{
    const QList<QRect> cells = practice::splitCells(size(), int(m_panes.size()));
    // Both bounds matter: an empty pane list still yields one cell, and more than four panes would
    // yield only four.
    for (int i = 0; i < m_panes.size() && i < cells.size(); ++i)
        m_panes[i]->setGeometry(cells[i]);
}

void PracticeSplit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void PracticeSplit::paintEvent(QPaintEvent *)
{
    // The dividing lines are not drawn one by one: the whole area is filled black and shows
    // through the strips that the panes leave uncovered. A single pane has no strip, so nothing is
    // painted.
    if (m_panes.size() < 2)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppAccent::black);
}

// ---- MisollarSessionReport

int MisollarSessionReport::percentOf(int right, int total)
{
    // An empty result list counts as 0 percent and avoids a division by zero.
    if (total <= 0)
        return 0;
    // The 100.0 forces floating-point division, and halves round up: 2 of 3 gives 67, 1 of 8 gives
    // 13. A long chain with one mistake can therefore read 100, as 199 of 200 does.
    return int(std::lround(right * 100.0 / total));
}

MisollarSessionReport::MisollarSessionReport(const QList<Record> &results, bool singlePane,
                                             std::function<void()> onDone, QWidget *parent)
    : QWidget(parent)
{
    const int total = int(results.size());
    int right = 0;
    for (const Record &record : results)
        right += record.correct ? 1 : 0;
    const int percent = percentOf(right, total);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kReportPadding, kReportPadding, kReportPadding, kReportPadding);
    column->setSpacing(6);
    // The threshold is compared with the rounded percentage, the same figure the pupil reads, and
    // reaching it exactly counts as a pass.
    m_emoji = makeLabel(percent < kPassPercent ? QStringLiteral("💪") : QStringLiteral("🎉"), kEmojiSize, 400,
                        TextTone::Primary);
    m_headline = makeLabel(QString::number(right) + QStringLiteral(" / ") + QString::number(total) +
                               QStringLiteral(" to'g'ri"),
                           kHeadlineSize, 800, TextTone::Primary);
    m_figures = makeLabel(QString::number(percent) + QStringLiteral("% · ") + QString::number(total - right) +
                              QStringLiteral(" ta xato"),
                          kFiguresSize, 400, TextTone::Secondary);
    for (QLabel *label : {m_emoji, m_headline, m_figures}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    column->addSpacing(10);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportList"));
    // Lets the list follow the viewport's width, which matters because the horizontal scroll bar
    // is switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBar(new ThemedScrollBar(scroll));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setThemeRole(scroll, ThemeRole::Transparent);
    setThemeRole(scroll->viewport(), ThemeRole::Transparent);
    auto *list = new QWidget;
    setThemeRole(list, ThemeRole::Transparent);
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kMisollarPracticeCardGap);
    for (int i = 0; i < results.size(); ++i)
        cards->addWidget(new ResultCard(i + 1, results[i]));
    // Takes up the spare height so that a few cards stay at the top instead of spreading out.
    cards->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Only a lone pane gets the closing button; with several panes each report fills just its own
    // cell and offers no way out itself.
    if (singlePane) {
        m_done = new GradientButton;
        m_done->setObjectName(QStringLiteral("reportDone"));
        m_done->setText(QStringLiteral("Tamom"));
        m_done->setAccessibleName(QStringLiteral("Tamom"));
        m_done->setFill(AppAccent::violet);
        connect(m_done, &QAbstractButton::clicked, this, [onDone = std::move(onDone)] {
            // Calling an empty std::function throws, so a report built without a callback just
            // ignores the click.
            if (onDone)
                onDone();
        });
        column->addWidget(m_done);
    }
}

QString MisollarSessionReport::emoji() const
{
    return m_emoji->text();
}

QString MisollarSessionReport::headline() const
{
    return m_headline->text();
}

QString MisollarSessionReport::figures() const
{
    return m_figures->text();
}

// ---- MisollarPracticeScreen

// One cell: its tint, and the player or report filling it.
class MisollarPracticeScreen::Pane : public QWidget {
public:
    // An invalid colour means no tint: the pane then takes the page's theme role and its
    // paintEvent draws nothing.
    explicit Pane(QColor tint) : m_tint(std::move(tint))
    {
        if (!m_tint.isValid())
            setThemeRole(this, ThemeRole::Page);
    }
    QWidget *content() const { return m_content; }
    QColor tint() const { return m_tint; }
    // Swaps the pane's content. An outgoing player is told to leave first, so that a wait still
    // running in it can no longer report; a report widget fails the cast and is simply removed.
    // Deletion is deferred to the event loop, hence the hide, which takes the old content off
    // screen at once.
    void setContent(QWidget *content)
    {
        if (QWidget *old = m_content) {
            if (auto *player = qobject_cast<PracticePlayer *>(old))
                player->leave();
            old->hide();
            old->deleteLater();
        }
        m_content = content;
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_tint.isValid())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), m_tint);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (m_content)
            m_content->setGeometry(rect());
    }

private:
    QColor m_tint;
    QPointer<QWidget> m_content;
};

const QString MisollarPracticeScreen::kTitle = QStringLiteral("Misol");

MisollarPracticeScreen::MisollarPracticeScreen(PracticeSettings settings, QWidget *parent)
    : Page(Options{Body::Fill, QWIDGETSIZE_MAX, QMargins(), false, true, true, ThemeRole::Page}, parent),
      m_settings(std::move(settings))
{
    // Four is also the most cells splitCells makes and the number of tints.
    m_settings.windowCount = std::clamp(m_settings.windowCount, 1, 4);
    // With a chain of zero, makeContent would find enough records at once and open on an empty
    // report.
    m_settings.chainCount = std::max(1, m_settings.chainCount);
    setObjectName(QStringLiteral("MisollarPracticeScreen"));
    appBar()->setTitle(kTitle);
    m_split = new PracticeSplit;
    m_split->setObjectName(QStringLiteral("practiceSplit"));
    column()->addWidget(m_split, 1);
    QList<QWidget *> cells;
    for (int i = 0; i < m_settings.windowCount; ++i) {
        auto *pane = new Pane(paneTint(i));
        pane->setObjectName(QStringLiteral("pane_") + QString::number(i));
        m_panes << pane;
        cells << pane;
    }
    // The panes go into the split before they get content, so each already has a parent and a cell
    // when its player is created and shown.
    m_split->setPanes(cells);
    for (int i = 0; i < m_panes.size(); ++i)
        m_panes[i]->setContent(makeContent(i));
}

// Returns an invalid colour, which Pane reads as no tint, unless several panes show moving
// numbers.
QColor MisollarPracticeScreen::paneTint(int pane) const
{
    if (m_settings.windowCount < 2 || m_settings.outputType != QLatin1String("moving_number"))
        return {};
    return kPaneTints[pane % 4];
}

QWidget *MisollarPracticeScreen::paneContent(int pane) const
{
    return pane >= 0 && pane < m_panes.size() ? m_panes[pane]->content() : nullptr;
}

// Builds what a pane shows next, judged by its stored records. With a chain of 3, a pane holding
// 0, 1 or 2 records gets a player and one holding 3 gets the report.
QWidget *MisollarPracticeScreen::makeContent(int pane)
{
    // Reads through value(), so a pane without answers yields an empty list and no entry is
    // created.
    const QList<MisollarSessionReport::Record> records = m_results.value(pane);
    if (records.size() >= m_settings.chainCount) {
        QPointer<MisollarPracticeScreen> self(this);
        return new MisollarSessionReport(records, m_settings.windowCount == 1, [self] {
            if (Navigator *navigator = self ? Navigator::of(self) : nullptr)
                navigator->popScreen(self);
        });
    }
    PracticeExercise exercise;
    exercise.formulaUnits = m_settings.formulaUnits;
    exercise.operationType = m_settings.operationType;
    exercise.xona = m_settings.xona;
    exercise.qator = m_settings.qator;
    exercise.tezlik = m_settings.tezlik;
    exercise.numberFontSize = m_settings.numberFontSize;
    exercise.showAnswerAtEnd = m_settings.showAnswerAtEnd;
    exercise.difficulty = m_settings.difficulty;
    // With several panes the answer fields would compete for the one keyboard focus, so only a
    // lone pane asks for it.
    exercise.autofocus = m_settings.windowCount == 1;
    exercise.exerciseIndex = m_counter;
    if (m_settings.source) {
        const auto source = m_settings.source;
        // The counter is captured by value, because the member moves on with the next exercise
        // while this source must keep naming its own.
        const int at = m_counter;
        exercise.source = [source, pane, at] { return source(pane, at); };
    }
    PracticePlayer *player = nullptr;
    if (m_settings.outputType == QLatin1String("single_example")) {
        player = new MisollarWorksheetPlayerScreen(std::move(exercise));
    } else if (m_settings.outputType == QLatin1String("moving_number")) {
        player = new MisollarMovingPlayerScreen(std::move(exercise));
    } else {
        // Only this branch passes the number pattern on, and it must do so before the exercise is
        // moved into the player.
        exercise.numberPattern = m_settings.numberPattern;
        player = new MisollarPlayerScreen(std::move(exercise));
    }
    // The identity of this exercise in this pane: a new counter makes a new player.
    player->setObjectName(QString::number(pane) + QLatin1Char('-') + QString::number(m_counter));
    QPointer<MisollarPracticeScreen> self(this);
    player->onAnswered = [self, pane](bool correct, int seconds) {
        if (self)
            self->onPaneAnswered(pane, correct, seconds);
    };
    return player;
}

// Inside a navigator the screen has to be one of its routes and still be held by it; without one,
// plain visibility decides.
bool MisollarPracticeScreen::isStillShown() const
{
    if (Navigator *navigator = Navigator::of(this))
        return navigator->contains(this) && Navigator::holds(this);
    return isVisible();
}

// Stores one answer per pane and round; a second one from the same pane is dropped. With two
// panes, the first to answer is recorded and waits, and the second answer starts the pause before
// the next round.
void MisollarPracticeScreen::onPaneAnswered(int pane, bool correct, int timeSpentSeconds)
{
    if (!isStillShown() || m_answered.contains(pane))
        return;
    QList<MisollarSessionReport::Record> &records = m_results[pane];
    // The index is read before the append, so records are numbered from 0.
    records.append({int(records.size()), correct, timeSpentSeconds});
    m_answered.insert(pane);
    if (m_answered.size() < m_settings.windowCount)
        return;
    QPointer<MisollarPracticeScreen> self(this);
    // The screen may be left during the pause, so whether it is still shown is checked again when
    // the pause ends.
    practice::after(this, practice::kNextExerciseMs, [self] {
        if (self && self->isStillShown())
            self->nextExercise();
    });
}

// The counter must advance and the answered set must be cleared before the new content is made,
// since the new players take their index and name from the counter and their answers are checked
// against the set. Every pane gains one record per round, so all reach their report in the same
// call; reports send no answers, which ends the session.
void MisollarPracticeScreen::nextExercise()
{
    ++m_counter;
    m_answered.clear();
    for (int i = 0; i < m_panes.size(); ++i)
        m_panes[i]->setContent(makeContent(i));
}
