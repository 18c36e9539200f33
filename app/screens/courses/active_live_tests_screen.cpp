/*
 * Lists the live tests that are running now as cards with a countdown, and opens the monitoring
 * screen of the one tapped. A repeating clock callback and the test store both lead to refresh(),
 * which filters the store's tests, replaces all the cards and shows either them or the empty
 * state. A resize only runs layoutCards(), which rearranges the existing cards when the column
 * count changes. The REST client is bound for open() alone, which hands it on to the pushed
 * screen.
 */
#include "screens/courses/active_live_tests_screen.h"
#include "widgets/text_label.h"

#include "screens/courses/live_monitoring_screen.h"
#include "screens/home/home_clock.h"
#include "screens/home/home_widgets.h"
#include "services/api_service.h"
#include "state/jonli_test_state.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/app_bar.h"
#include "widgets/card_grid.h"
#include "widgets/empty_state.h"
#include "widgets/navigator.h"
#include "widgets/transform_effect.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kTitleDot = 9;
constexpr int kActiveLiveTile = 46;
constexpr int kActiveLiveTileRadius = 12;
constexpr int kActiveLiveCardRadius = 16;
constexpr double kActiveLiveTileTint = 0.10;
constexpr double kActiveLiveShadowOpacity = 0.12;
constexpr double kActiveLiveEmojiSize = 22;
constexpr double kActiveLiveTitleSize = 15;
constexpr double kRemainingSize = 12;
constexpr int kTimerIcon = 14;
constexpr int kActiveLiveChevron = 22;
constexpr QMargins kActiveLiveCardPadding{14, 12, 10, 12};
constexpr QMargins kActiveLiveShadowRoom{4, 2, 4, 6};

// The red dot before the title.
class TitleDot : public QWidget {
public:
    explicit TitleDot(QWidget *parent) : QWidget(parent) { setFixedSize(kTitleDot, kTitleDot); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::red);
        painter.drawEllipse(rect());
    }
};

// The emoji on a red-tinted square.
class ActiveLiveEmojiTile : public TextLabel {
public:
    ActiveLiveEmojiTile(const QString &emoji, QWidget *parent) : TextLabel(emoji, parent)
    {
        setTextFormat(Qt::PlainText); // the emoji comes from the backend
        setFixedSize(kActiveLiveTile, kActiveLiveTile);
        setAlignment(Qt::AlignCenter);
        setFont(AppFonts::poppins(kActiveLiveEmojiSize));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before the base class paints the emoji, since a
            // widget can have only one active painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::red, kActiveLiveTileTint));
            painter.drawRoundedRect(rect(), kActiveLiveTileRadius, kActiveLiveTileRadius);
        }
        TextLabel::paintEvent(event);
    }
};

// One running test; the whole card is the tap target.
class LiveCard : public QAbstractButton {
public:
    LiveCard(const JonliTest &test, const DateTime &now, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("liveCard_") + test.id);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(test.title);
        // The grid cell alone decides the width, so a long title can't widen the card. The height
        // is fixed at the end of the constructor, once the contents are in place.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        // The shadow is painted inside the widget, so its room is added to the padding: 14 + 4 =
        // 18 on the left, 12 + 2 = 14 at the top, 14 on the right and 18 at the bottom.
        row->setContentsMargins(kActiveLiveCardPadding + kActiveLiveShadowRoom);
        row->setSpacing(12);
        row->addWidget(
            new ActiveLiveEmojiTile(test.emoji.isEmpty() ? QStringLiteral("🎯") : test.emoji, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        auto *live = new BadgePill(QStringLiteral("LIVE"), AppAccent::red, this);
        live->setVisible(true);
        // Presses on the badge go through to the card, which keeps the whole card a single tap
        // target. Without focus, the badge is no extra stop for the keyboard either.
        live->setAttribute(Qt::WA_TransparentForMouseEvents);
        live->setFocusPolicy(Qt::NoFocus);
        top->addWidget(live);
        auto *timer = new IconView(AppIcon::Timer, kTimerIcon, TextTone::Red, this);
        top->addWidget(timer);
        m_remaining = new TextLabel(
            QStringLiteral("Tugash: ") + ActiveLiveTestsScreen::fmtRemaining(test.endAt - now), this);
        m_remaining->setObjectName(QStringLiteral("remaining"));
        m_remaining->setFont(AppFonts::poppins(kRemainingSize, 600));
        setTextTone(m_remaining, TextTone::Red);
        top->addWidget(m_remaining);
        top->addStretch(1);
        texts->addLayout(top);
        m_title = new TextLabel(this);
        m_title->setObjectName(QStringLiteral("liveTitle"));
        // The title is data, so any markup in it is shown as typed.
        m_title->setTextFormat(Qt::PlainText);
        m_title->setFont(AppFonts::poppins(kActiveLiveTitleSize, 700));
        m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The label's own text gets shortened, so the full title is kept here for resizeEvent() to
        // start from.
        m_title->setProperty("fullText", test.title);
        texts->addWidget(m_title);
        row->addLayout(texts, 1);
        auto *chevron = new IconView(AppIcon::ChevronRight, kActiveLiveChevron, TextTone::Hint, this);
        row->addWidget(chevron);
        setFixedHeight(sizeHint().height());
    }
    QString remainingText() const { return m_remaining->text(); }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        // Shortening starts from the full title at each resize, so a card that grows wider shows
        // the hidden words again. The width is kept at 1 or more for a label that has no room yet.
        const QString full = m_title->property("fullText").toString();
        m_title->setText(
            m_title->fontMetrics().elidedText(full, Qt::ElideRight, std::max(1, m_title->width())));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves the shadow's room free, then moves in by 0.75, half the 1.5 outline, so the
        // stroke stays within the box. The room is largest at the bottom because the shadow is
        // shifted 3 down.
        const QRectF box = QRectF(rect())
                               .marginsRemoved(QMarginsF(kActiveLiveShadowRoom))
                               .adjusted(0.75, 0.75, -0.75, -0.75);
        paintBoxShadow(painter, box, kActiveLiveCardRadius,
                       BoxShadow{AppAccent::withOpacity(AppAccent::red, kActiveLiveShadowOpacity),
                                 QPointF(0, 3), 10, 0});
        // A stronger outline while the button is held down is the card's press feedback.
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::red, isDown() ? 0.9 : 0.55), 1.5));
        painter.setBrush(appColors(this).card);
        painter.drawRoundedRect(box, kActiveLiveCardRadius, kActiveLiveCardRadius);
    }

private:
    QLabel *m_remaining = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace

ActiveLiveTestsScreen::ActiveLiveTestsScreen(QWidget *parent)
    : Page(
          [] {
              Page::Options options;
              options.body = Page::Body::Scroll;
              options.appBar = true;
              options.backArrow = true;
              // The padding is added on both sides, so the content itself can still reach
              // kMaxContent.
              options.maxWidth = kMaxContent + 2 * kPadding;
              options.padding = QMargins(kPadding, kPadding, kPadding, kPadding);
              return options;
          }(),
          parent)
{
    setObjectName(QStringLiteral("ActiveLiveTestsScreen"));
    appBar()->setTitle(QStringLiteral("Jonli testlar"));
    appBar()->setTitleMark(new TitleDot(appBar()), true);

    auto *empty = new EmptyState(AppIcon::Monitor, this);
    empty->setObjectName(QStringLiteral("liveEmpty"));
    empty->setColor(AppAccent::red);
    m_empty = empty;
    column()->addWidget(m_empty);
    m_cards = new QWidget(this);
    m_grid = new QGridLayout(m_cards);
    m_grid->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(m_cards);
    column()->addStretch();

    // The callback and the store binding below lead to refresh(), which uses the grid, the card
    // holder and the empty state, so these are created first.
    HomeClock::current().every(this, kRefreshMs, [this] { refresh(); });
    retranslate();
    // Bound without a callback: the client is only looked up when a card is opened.
    bindStore<ApiService>();
    bindStore<JonliTestState>(&ActiveLiveTestsScreen::refresh);
    refresh();
}

bool ActiveLiveTestsScreen::isLiveNow(const JonliTest &test, const DateTime &now)
{
    // The home badge decides by the same rule.
    return home::isLiveNow(test, now);
}

// Hours appear only when there are any: 125 seconds give "02:05", and 3725 give "1:02:05". Part
// seconds are dropped, and a test past its end shows "00:00" rather than a negative time.
QString ActiveLiveTestsScreen::fmtRemaining(std::chrono::microseconds remaining)
{
    const qint64 total =
        std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(remaining).count());
    const qint64 h = total / 3600;
    const QString ms = QStringLiteral("%1:%2")
                           .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
                           .arg(total % 60, 2, 10, QLatin1Char('0'));
    return h == 0 ? ms : QString::number(h) + QLatin1Char(':') + ms;
}

int ActiveLiveTestsScreen::columnsFor(double available)
{
    return responsiveColumnCount(kMaxColumns, available, kCellWidth);
}

void ActiveLiveTestsScreen::retranslate()
{
    // The constructor stores an EmptyState in m_empty before it calls this method, and the cast
    // relies on that.
    auto *empty = static_cast<EmptyState *>(m_empty);
    empty->setTitle(QStringLiteral("📡\nHozirda faol jonli test yo'q"));
    empty->setLine(QStringLiteral("Test boshlangach shu yerda ko'rinadi"));
}

void ActiveLiveTestsScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutCards();
}

void ActiveLiveTestsScreen::refresh()
{
    // One reading of the clock serves the whole pass, so the filter and the countdowns on the
    // cards agree.
    const DateTime now = HomeClock::current().now();
    QList<JonliTest> live;
    // Without a bound store the list stays empty and the empty state is shown.
    if (auto *store = bound<JonliTestState>()) {
        for (const JonliTest &test : store->items()) {
            if (isLiveNow(test, now))
                live << test;
        }
    }
    m_shown = live;
    // The cards are made anew each time because a card writes its countdown only in its
    // constructor.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const JonliTest &test : std::as_const(m_shown)) {
        auto *card = new LiveCard(test, now, m_cards);
        // The test is captured by value, so the card's click doesn't depend on m_shown, which the
        // next refresh replaces.
        connect(card, &QAbstractButton::clicked, this, [this, test] { open(test); });
        m_grid->addWidget(card);
    }
    m_empty->setVisible(m_shown.isEmpty());
    m_cards->setVisible(!m_shown.isEmpty());
    // New cards have only default grid cells. No real layout has 0 columns, so this gets
    // layoutCards() past its early return and the cards are arranged even when the column count is
    // the same as before.
    m_columns = 0;
    layoutCards();
}

void ActiveLiveTestsScreen::layoutCards()
{
    const bool wide = isDesktopWidth(this);
    // The same width the page leaves its content: without the padding on both sides, capped at
    // kMaxContent and never below 0.
    const int available = std::max(0, std::min(width() - 2 * kPadding, kMaxContent));
    const int columns = wide ? columnsFor(available) : 1;
    // Resize events come in quick succession, and most of them need no new arrangement.
    if (columns == m_columns)
        return;
    m_columns = columns;
    reflowCards(m_grid, columns, wide ? kWideGap : kNarrowGap, kMaxColumns);
}

QList<QWidget *> ActiveLiveTestsScreen::cards() const
{
    return gridCards(m_grid);
}

bool ActiveLiveTestsScreen::showsEmpty() const
{
    // Asks for the hidden flag rather than visibility, so the answer is right even before the
    // screen itself is shown.
    return !m_empty->isHidden();
}

void ActiveLiveTestsScreen::open(const JonliTest &test)
{
    // The one REST client of the root, the one the auth store holds.
    ApiService *api = bound<ApiService>();
    // Monitoring needs the client by reference, so without one the tap does nothing. The same
    // holds when the screen has no navigator above it.
    if (!api)
        return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new LiveMonitoringScreen(test, *api));
}
