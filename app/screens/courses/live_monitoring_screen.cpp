/*
 * Keeps three tabs of pupils in step with a LiveMonitor. The model's observables call the refresh
 * methods; changes to pupils or leaderboard first mark a refresh as due and post it, so a burst of
 * changes costs one pass. Those passes reuse rows by pupil, build a limited number of new ones and
 * leave the rest to a timer run by buildRest. Cards have no layout: placeCards gives each a slot
 * and parkCardsAwayFromView idles the distant ones. closeMonitor ends the flow of data before rows
 * are dropped. The actions are coroutines that check the screen again after each wait.
 */
#include "screens/courses/live_monitoring_screen.h"

#include "l10n/app_localizations.h"
#include "screens/courses/live_monitor_parts.h"
#include "screens/home/home_clock.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/underline_tab_bar.h"
#include "widgets/web_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

using namespace live_monitor;

namespace {

constexpr int kLiveMonitoringDot = 8;
constexpr int kListMargin = 12;
constexpr int kSlideMs = 350;
constexpr int kBannerHeight = 56;
constexpr int kLiveMonitoringBannerRadius = 14;
constexpr QMargins kLiveMonitoringBarPadding{12, 12, 12, 0};
constexpr int kLiveMonitoringChipRadius = 12;
constexpr double kLiveMonitoringChipTint = 0.10;
constexpr double kLiveMonitoringCountSize = 20;
constexpr double kChipLabelSize = 11;
constexpr int kReadyAvatar = 40;
constexpr int kLiveMonitoringRowRadius = 12;
constexpr double kLiveMonitoringRowTint = 0.06;
constexpr double kLiveMonitoringRowBorder = 0.5;
constexpr double kMedalSize = 22;
constexpr int kPlaceWidth = 36;
// The least horizontal distance in pixels, between press and release, that turns the tab.
constexpr int kSwipe = 80;
constexpr double kLiveMonitoringEmptySize = 14;
constexpr int kEndIcon = 18;
// How many pupils' rows a turn of the loop deletes once the monitor is left.
constexpr int kLiveMonitoringDropSlice = 40;
// How many pupils' rows a turn of the loop builds while a class arrives at once: building 300
// cards and 300 leaderboard rows in one turn held the window for over 150 ms, and a turn of 30
// still held it 50 to 90 ms, as showing a card asks the display server where the pointer is.
constexpr int kLiveMonitoringBuildSlice = 10;
// How many cards' slots beyond each edge of the view are kept unparked, so a scroll step finds
// them laid out.
constexpr int kLiveMonitoringCardsAhead = 3;

// The connection dot after the title.
class ConnectionDot : public QWidget {
public:
    explicit ConnectionDot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kLiveMonitoringDot, kLiveMonitoringDot);
    }
    void setConnected(bool connected)
    {
        m_connected = connected;
        update();
    }
    bool connected() const { return m_connected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_connected ? AppAccent::green : AppAccent::red);
        painter.drawEllipse(rect());
    }

private:
    // Starts as not connected, so the dot is red until the model says otherwise.
    bool m_connected = false;
};

QLabel *emptyLabel(const QString &value, QWidget *parent)
{
    QLabel *label = textLabel(value, kLiveMonitoringEmptySize, 500, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextTone(label, TextTone::Secondary);
    return label;
}

// The content may come without a parent: setWidget hands it to the scroll area, which then owns
// it. Both the content and the viewport are made transparent so the page behind shows through.
QScrollArea *liveMonitoringScrollOf(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setThemeRole(content, ThemeRole::Transparent);
    scroll->setWidget(content);
    setThemeRole(scroll->viewport(), ThemeRole::Transparent);
    return scroll;
}

// A page of a tab: its list, or its empty text in the middle.
QWidget *tabPage(QWidget *list, QLabel *empty, QWidget *parent)
{
    auto *page = new QStackedWidget(parent);
    // The list is page 0 and the empty text page 1; showList and emptyText count on this order.
    page->addWidget(list);
    page->addWidget(empty);
    return page;
}

void showList(QWidget *page, bool hasRows)
{
    // The cast holds because the pages handed in are those made by tabPage.
    static_cast<QStackedWidget *>(page)->setCurrentIndex(hasRows ? 0 : 1);
}

// One ready pupil: the avatar, the name and the ready time in an amber chip.
class ReadyRow : public TintBox {
public:
    explicit ReadyRow(QWidget *parent)
        : TintBox(AppAccent::amber, kLiveMonitoringRowTint, kLiveMonitoringRowBorder,
                  kLiveMonitoringRowRadius, parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        m_avatar = new WebAvatar(kReadyAvatar, AppAccent::amber, this);
        row->addWidget(m_avatar);
        m_name = textLabel(QString(), 14, 600, this);
        row->addWidget(m_name, 1);
        m_time = new InfoChip(QString(), AppAccent::amber, this);
        row->addWidget(m_time);
    }
    void setRecord(const LiveParticipant &record)
    {
        // The flag is needed beside the comparison: a first record equal to the default one would
        // otherwise leave the row blank.
        if (m_filled && record == m_record)
            return;
        m_filled = true;
        m_record = record;
        m_avatar->setPhoto(record.studentPhoto.value_or(QString()));
        m_name->setText(nameOf(record));
        const std::optional<QString> time = readyTime(record.readyAt);
        // A missing or unreadable ready time hides the chip, and rowText goes by that hidden state
        // to leave the time out.
        m_time->setVisible(time.has_value());
        m_time->setText(time.value_or(QString()));
    }
    QString rowText() const
    {
        return m_time->isHidden() ? m_name->text() : m_name->text() + QLatin1Char(' ') + m_time->text();
    }

private:
    LiveParticipant m_record;
    bool m_filled = false;
    WebAvatar *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    InfoChip *m_time = nullptr;
};

// One leaderboard entry. A row stays with its pupil while places change: it takes the place it
// is given and only the texts that differ change.
class LeaderboardRow : public TintBox {
public:
    // Whether the row has a score label is settled here for good; without one m_ball stays null,
    // and later uses test for that. The tint starts at 0 and the first setEntry applies the look
    // of the place.
    LeaderboardRow(bool showsBall, QWidget *parent)
        : TintBox(AppAccent::violet, 0, 0, kLiveMonitoringRowRadius, parent)
    {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(12, 10, 14, 10);
        line->setSpacing(10);
        m_rank = textLabel(QString(), 15, 700, this);
        m_rank->setFixedWidth(kPlaceWidth);
        m_rank->setAlignment(Qt::AlignCenter);
        line->addWidget(m_rank);
        auto *who = new QVBoxLayout;
        who->setSpacing(0);
        m_name = textLabel(QString(), 14, 600, this);
        who->addWidget(m_name);
        m_state = textLabel(QString(), 11.5, 500, this);
        setTextTone(m_state, TextTone::Secondary);
        who->addWidget(m_state);
        line->addLayout(who, 1);
        auto *figures = new QVBoxLayout;
        figures->setSpacing(0);
        if (showsBall) {
            m_ball = textLabel(QString(), 13, 700, this);
            setTextColor(m_ball, AppAccent::violet);
            m_ball->setAlignment(Qt::AlignRight);
            figures->addWidget(m_ball);
        }
        m_right = textLabel(QString(), 11.5, 500, this);
        m_right->setAlignment(Qt::AlignRight);
        figures->addWidget(m_right);
        m_time = textLabel(QString(), 11.5, 500, this);
        setTextTone(m_time, TextTone::Secondary);
        m_time->setAlignment(Qt::AlignRight);
        figures->addWidget(m_time);
        line->addLayout(figures);
    }

    // The entry at `place` (from 0).
    void setEntry(const LiveParticipant &entry, int place)
    {
        // Place and entry are compared separately, since a pupil can be overtaken without a new
        // record, or get a new record and keep the place.
        if (place != m_place) {
            static const char *const medals[] = {"🥇", "🥈", "🥉"};
            const bool podium = place < 3;
            // The font and tint change only on crossing the edge of the first three places or on
            // the first call. Going from place 1 to 2 just swaps the medal; going from 2 to 3 also
            // resets the look. The test for a negative place is needed because the initial -1
            // would pass for a podium place in the second comparison.
            if (m_place < 0 || podium != (m_place < 3)) {
                setTint(podium ? kLiveMonitoringRowTint : 0, podium ? kLiveMonitoringRowBorder : 0);
                m_rank->setFont(AppFonts::poppins(podium ? kMedalSize : 15, podium ? 400 : 700));
            }
            // Places count from 0, so place 3 reads "4."; the medal table is indexed only for
            // places 0 to 2.
            m_rank->setText(podium ? QString::fromUtf8(medals[place]) : QStringLiteral("%1.").arg(place + 1));
            m_place = place;
        }
        if (m_filled && entry == m_entry)
            return;
        m_filled = true;
        m_entry = entry;
        m_name->setText(nameOf(entry));
        m_state->setText(entry.status == QLatin1String("submitted") ? QStringLiteral("✅ Topshirdi")
                                                                    : QStringLiteral("⏳ Davomda"));
        if (m_ball)
            m_ball->setText(QString::number(entry.totalScore, 'f', 1) + QStringLiteral(" ball"));
        // The last percent sign has no digit after it, so it stays as text: 7 right at 87.5
        // percent reads with "88%" at the end.
        m_right->setText(QStringLiteral("%1 to'g'ri  •  %2%")
                             .arg(entry.correctAnswers)
                             .arg(QString::number(entry.scorePercent, 'f', 0)));
        // The record's own total, which moves with a new entry and not with the tick.
        m_time->setText(clockText(entry.totalTimeSeconds) + QStringLiteral(" vaqt"));
    }

    QString rowText() const
    {
        QStringList parts{m_rank->text(), m_name->text(), m_state->text()};
        if (m_ball)
            parts << m_ball->text();
        parts << m_right->text() << m_time->text();
        return parts.join(QStringLiteral(" | "));
    }

private:
    LiveParticipant m_entry;
    bool m_filled = false;
    int m_place = -1;
    QLabel *m_rank = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_ball = nullptr;
    QLabel *m_right = nullptr;
    QLabel *m_time = nullptr;
};

// Brings a column's rows into `rows`' order ahead of its closing stretch, moving only the rows
// out of place: a list where a few pupils changed places costs a few moves.
void arrange(QVBoxLayout *column, const QList<QWidget *> &rows)
{
    // Turning A B C D into D A B C takes one move: D goes to the front and the others then match.
    // Rows of pupils who are gone must be taken out beforehand, or they would be pushed down
    // behind the wanted ones and stay in the column.
    for (int i = 0; i < rows.size(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        if (item && item->widget() == rows[i])
            continue;
        // For a row just built this does nothing, as it is not in the column yet; the insertion
        // then pushes the closing stretch further down.
        column->removeWidget(rows[i]);
        column->insertWidget(i, rows[i]);
    }
}

// The key of a pupil's row in a list that may name a pupil twice or not at all: each further
// entry of the same id gets a key of its own.
QString rowKey(const QString &studentId, QHash<QString, int> &seen)
{
    // The first entry of id "a" gets "a", the second "a", a line break and 1, the third the same
    // with 2. The counts must start empty for each pass over the list, so that the same order of
    // entries yields the same keys again.
    const int earlier = seen[studentId]++;
    return earlier == 0 ? studentId : studentId + QLatin1Char('\n') + QString::number(earlier);
}

// Whether a card at `top` of the cards' host is in or about `view`.
bool cardNearView(int top, const QRect &view)
{
    // Three slots of 162 make 486 pixels of margin. For a view from 0 to 599, a card whose top is
    // at 984 still counts as near, and the next one at 1146 does not.
    const int ahead = kLiveMonitoringCardsAhead * live_monitor::ParticipantCard::kSlot;
    return top + live_monitor::ParticipantCard::kSlot > view.top() - ahead && top <= view.bottom() + ahead;
}

// After a wait: the screen still exists and has not been popped meanwhile.
bool stillOpen(const QPointer<LiveMonitoringScreen> &screen)
{
    // The pointer is tested first because it is null once the screen is destroyed. A screen that
    // stands in no navigator cannot have been popped, so it counts as open.
    return screen && (Navigator::holds(screen) || !Navigator::of(screen));
}

} // namespace

LiveMonitoringScreen::LiveMonitoringScreen(JonliTest test, ApiService &api, QWidget *parent,
                                           LiveChannelOptions channel)
    : Page(
          [] {
              Page::Options options;
              options.body = Page::Body::Fill;
              options.appBar = true;
              options.backArrow = true;
              options.padding = QMargins();
              return options;
          }(),
          parent),
      test(std::move(test)), m_api(api)
{
    setObjectName(QStringLiteral("LiveMonitoringScreen"));
    // Reads the member through this, because the parameter of the same name has already been moved
    // from.
    m_monitor = new LiveMonitor(api, this->test, std::move(channel), this);
    // Set before the first readClock below, so card times are counted from HomeClock from the
    // start.
    m_monitor->model.clock = [] { return HomeClock::current().now().toQDateTime(); };

    appBar()->setTitle(QStringLiteral("Live Monitoring"));
    AppTextStyles::apply(appBar()->title(), TextStyleName::Heading2);
    auto *dot = new ConnectionDot(appBar());
    dot->setObjectName(QStringLiteral("connectionDot"));
    m_dot = dot;
    appBar()->setTitleMark(dot);
    appBar()->setSubtitle(this->test.title);
    auto *end = new DialogAction(QString(), true, appBar());
    end->setObjectName(QStringLiteral("endAction"));
    end->setIcon(QIcon(iconPixmap(AppIcon::StopCircle, kEndIcon, AppAccent::red, true, devicePixelRatioF())));
    connect(end, &QAbstractButton::clicked, this, [this] { (void)endTest(); });
    m_endButton = end;
    appBar()->addAction(end);

    m_tabs = new UnderlineTabBar(this);
    m_tabs->setObjectName(QStringLiteral("monitorTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Monitoring / Tayyor / Reyting"));
    // The order matches the pages that buildBody adds, because the tab's index is passed straight
    // on as the page's index.
    for (const char *name : {"Monitoring", "Tayyor", "Reyting"})
        m_tabs->addTab(QString::fromLatin1(name));
    setHeader(m_tabs);

    // Needs m_tabs to exist, since it connects the tab bar to the pages.
    buildBody();

    LiveMonitorModel &model = m_monitor->model;
    connect(&m_monitor->loading, &ObservableBase::changed, this, [this] { refreshLoading(); });
    connect(&model.counts, &ObservableBase::changed, this, [this] { refreshCounts(); });
    connect(&model.sessionStatus, &ObservableBase::changed, this, [this] { refreshStatus(); });
    connect(&model.connected, &ObservableBase::changed, this, [this] { refreshConnected(); });
    connect(&model.revision, &ObservableBase::changed, this, [this] {
        // Sets the mark and looks at its old value in one step: if a refresh is already due, this
        // change will be covered by it and nothing more is posted. Ten changes in one turn of the
        // loop thus lead to one pass.
        if (std::exchange(m_pupilsDue, true))
            return;
        // The screen is the call's context, so a call still waiting when the screen is destroyed
        // is dropped.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the refresh, not after, so a change reported while it runs posts
                // another one.
                m_pupilsDue = false;
                refreshPupils();
            },
            Qt::QueuedConnection);
    });
    connect(&model.leaderboard, &ObservableBase::changed, this, [this] {
        // Works as for the pupils above, with a mark of its own, so that a change of one does not
        // hold back the other.
        if (std::exchange(m_boardDue, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_boardDue = false;
                refreshLeaderboard();
            },
            Qt::QueuedConnection);
    });

    HomeClock::current().every(this, kTickMs, [this] {
        // Must come before the tick is raised: the cards listen to it and read m_nowMs at that
        // moment, and would otherwise show the previous second.
        readClock();
        m_tick.set(m_tick.value() + 1);
    });
    readClock();
    retranslate();
    // The connections report changes only, so the starting values are fetched by hand. The session
    // is started after that, when the widgets it will affect are already filled.
    refreshLoading();
    refreshCounts();
    refreshStatus();
    refreshConnected();
    refreshPupils();
    refreshLeaderboard();
    (void)m_monitor->initSession();
}

// The monitor is a child of the screen and would otherwise be deleted by the base class, after the
// members that its signals lead to are gone.
LiveMonitoringScreen::~LiveMonitoringScreen()
{
    closeMonitor();
}

void LiveMonitoringScreen::readClock()
{
    // Local times convert to the epoch through the zone files on every call: once per tick or
    // rebuild, then every card counts from it.
    if (m_monitor)
        m_nowMs = m_monitor->model.clock().toMSecsSinceEpoch();
}

// Can be called more than once: both the deferred delete and the destructor come here, and the
// second call finds no monitor.
void LiveMonitoringScreen::closeMonitor()
{
    if (!m_monitor)
        return;
    // The model's observables go with the monitor; nothing here may hear them on the way out.
    disconnect(&m_monitor->model.connected, nullptr, this, nullptr);
    disconnect(&m_monitor->model.revision, nullptr, this, nullptr);
    // The refresh methods return early without a monitor and then do not reach buildRest, which is
    // what normally stops this timer. Left running, it would fire without end.
    if (m_building)
        m_building->stop();
    delete m_monitor;
    // The null pointer also marks the screen as closed for refreshes that were posted earlier and
    // run after this.
    m_monitor = nullptr;
}

bool LiveMonitoringScreen::event(QEvent *event)
{
    // Leaving a class of hundreds: its pupils' rows go a slice per tick of a timer before the
    // screen does. Deleting the screen with them all held the window for the whole class; a
    // timer, unlike a posted call, lets the frame of the screen below come between two slices.
    if (event->type() == QEvent::DeferredDelete && rowCount() > kLiveMonitoringDropSlice) {
        // Ends the supply of records first, so that no refresh builds new rows while the old ones
        // are being dropped.
        closeMonitor();
        // A further delete request during the dropping finds the timer already there and is just
        // taken in.
        if (!m_dropping) {
            m_dropping = new QTimer(this);
            // With 300 cards and 300 leaderboard rows this takes 15 ticks of 40 rows. Once none is
            // left the screen asks for its deletion again, and that request passes the row check
            // above and reaches the base class.
            connect(m_dropping, &QTimer::timeout, this, [this] {
                dropRows(kLiveMonitoringDropSlice);
                if (rowCount() == 0) {
                    m_dropping->stop();
                    deleteLater();
                }
            });
            m_dropping->start(0);
        }
        // Reporting the event as handled, without passing it on, is what keeps the screen alive
        // until the rows are gone.
        return true;
    }
    return Page::event(event);
}

qsizetype LiveMonitoringScreen::rowCount() const
{
    return m_cards.size() + m_readyRows.size() + m_boardRows.size();
}

void LiveMonitoringScreen::dropRows(int count)
{
    // Slides move cards, so they are stopped before the cards they belong to are deleted.
    for (const QPointer<QVariantAnimation> &slide : std::as_const(m_slides))
        if (slide)
            slide->stop();
    m_slides.clear();
    // Cleared as a whole even though only some cards go now. The order is used to look cards up,
    // and placing or parking would use a null pointer for an id whose card is deleted.
    m_cardOrder.clear();
    m_cardSlots.clear();
    // The count is captured by reference, so the three collections share one allowance: with 25
    // cards left and a count of 40, up to 15 ready rows go in the same call.
    const auto dropFrom = [&count](auto &rows) {
        while (count > 0 && !rows.isEmpty()) {
            const auto first = rows.begin();
            QWidget *row = first.value();
            // Taken out of the hash before the deletion, so the hash does not hold a pointer to a
            // deleted row.
            rows.erase(first);
            delete row;
            --count;
        }
    };
    dropFrom(m_cards);
    dropFrom(m_readyRows);
    dropFrom(m_boardRows);
}

void LiveMonitoringScreen::buildBody()
{
    // The order in which pages are added here is fixed by its users: 0 is loading, 1 the error and
    // 2 the content, as refreshLoading and isLoading expect.
    m_body = new QStackedWidget(columnWidget());
    column()->addWidget(m_body, 1);

    auto *loading = new QWidget(m_body);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressRing(32, AppAccent::violet, loading), 0, Qt::AlignCenter);
    m_body->addWidget(loading);

    m_error = textLabel(QString(), 14, 500, m_body);
    m_error->setObjectName(QStringLiteral("monitorError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setContentsMargins(24, 0, 24, 0);
    setTextColor(m_error, AppAccent::red);
    m_body->addWidget(m_error);

    m_content = new QWidget(m_body);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_body->addWidget(m_content);

    m_statsBar = new QWidget(m_content);
    m_statsBar->setObjectName(QStringLiteral("statsBar"));
    auto *stats = new QHBoxLayout(m_statsBar);
    stats->setContentsMargins(kLiveMonitoringBarPadding);
    stats->setSpacing(8);
    // The order has to match the values in refreshCounts, which fills the numbers by position.
    const struct {
        const char *label;
        QColor color;
    } chips[] = {{"🟡 Tayyor", AppAccent::amber},
                 {"🟢 Ishlamoqda", AppAccent::green},
                 {"🟣 Topshirdi", AppAccent::purple},
                 {"🔵 Kirdi", AppAccent::violet}};
    for (const auto &chip : chips) {
        auto *box =
            new TintBox(chip.color, kLiveMonitoringChipTint, 0, kLiveMonitoringChipRadius, m_statsBar);
        auto *chipColumn = new QVBoxLayout(box);
        chipColumn->setContentsMargins(6, 8, 6, 8);
        chipColumn->setSpacing(0);
        QLabel *count = textLabel(QStringLiteral("0"), kLiveMonitoringCountSize, 800, box);
        count->setAlignment(Qt::AlignCenter);
        setTextColor(count, chip.color);
        QLabel *label = textLabel(QString::fromUtf8(chip.label), kChipLabelSize, 500, box);
        label->setAlignment(Qt::AlignCenter);
        // Together with the ignored size policy this lets the label become narrower than its text,
        // so a long caption cannot force the four boxes wider than the window. resizeEvent then
        // shortens the text to fit.
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The label's own text gets shortened later, so the whole caption is kept beside it.
        label->setProperty("fullText", label->text());
        setTextTone(label, TextTone::Secondary);
        chipColumn->addWidget(count);
        chipColumn->addWidget(label);
        stats->addWidget(box, 1);
        m_statCounts << count;
        m_statLabels << label;
    }
    content->addWidget(m_statsBar);

    m_startBanner = new QWidget(m_content);
    auto *startRow = new QVBoxLayout(m_startBanner);
    startRow->setContentsMargins(12, 12, 12, 0);
    m_startButton = new GradientButton(m_startBanner);
    m_startButton->setObjectName(QStringLiteral("startBanner"));
    m_startButton->setIcon(AppIcon::Play);
    m_startButton->setFixedHeight(kBannerHeight);
    connect(m_startButton, &QAbstractButton::clicked, this, [this] { (void)startTest(); });
    startRow->addWidget(m_startButton);
    content->addWidget(m_startBanner);

    m_endedBanner = new QWidget(m_content);
    auto *endedOuter = new QVBoxLayout(m_endedBanner);
    endedOuter->setContentsMargins(12, 12, 12, 0);
    auto *ended = new TintBox(AppAccent::red, kLiveMonitoringChipTint, kLiveMonitoringRowBorder,
                              kLiveMonitoringBannerRadius, m_endedBanner);
    ended->setObjectName(QStringLiteral("endedBanner"));
    auto *endedRow = new QHBoxLayout(ended);
    endedRow->setContentsMargins(14, 12, 14, 12);
    auto *stop = new IconView(AppIcon::Stop, 20, TextTone::Red, ended);
    endedRow->addWidget(stop);
    m_endedLabel = textLabel(QString(), 14, 700, ended);
    setTextColor(m_endedLabel, AppAccent::red);
    endedRow->addWidget(m_endedLabel, 1);
    endedOuter->addWidget(ended);
    content->addWidget(m_endedBanner);

    m_pages = new QStackedWidget(m_content);
    content->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    m_cardsHost = new QWidget;
    m_cardsHost->setObjectName(QStringLiteral("monitoringCards"));
    // The host has no layout. Its resize events are watched instead, and eventFilter answers them
    // by placing the cards again.
    m_cardsHost->installEventFilter(this);
    m_monitoringEmpty = emptyLabel(QStringLiteral("Hali hech kim test ishlamayapti"), m_pages);
    m_cardsScroll = liveMonitoringScrollOf(m_cardsHost, m_pages);
    // Scrolling moves the view without resizing anything, so the choice of parked cards is renewed
    // here.
    connect(m_cardsScroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { parkCardsAwayFromView(); });
    m_monitoringPage = tabPage(m_cardsScroll, m_monitoringEmpty, m_pages);
    m_pages->addWidget(m_monitoringPage);

    m_readyList = new QWidget;
    auto *readyColumn = new QVBoxLayout(m_readyList);
    readyColumn->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    readyColumn->setSpacing(8);
    // The closing stretch keeps the rows at the top; arrange inserts rows ahead of it.
    readyColumn->addStretch(1);
    m_readyEmpty = emptyLabel(QStringLiteral("Hali hech kim tayyor emasligini bildirmagan"), m_pages);
    m_readyPage = tabPage(liveMonitoringScrollOf(m_readyList, m_pages), m_readyEmpty, m_pages);
    m_pages->addWidget(m_readyPage);

    m_boardList = new QWidget;
    auto *boardColumn = new QVBoxLayout(m_boardList);
    boardColumn->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    boardColumn->setSpacing(8);
    boardColumn->addStretch(1);
    m_boardEmpty = emptyLabel(QStringLiteral("Hali ma'lumot yo'q"), m_pages);
    m_boardPage = tabPage(liveMonitoringScrollOf(m_boardList, m_pages), m_boardEmpty, m_pages);
    m_pages->addWidget(m_boardPage);

    // A horizontal drag over a page turns to the next or previous tab.
    for (QScrollArea *scroll : m_pages->findChildren<QScrollArea *>())
        scroll->viewport()->installEventFilter(this);
    // The empty texts lie outside the scroll areas, so they need the filter themselves for a swipe
    // to work on an empty tab.
    for (QLabel *empty : {m_monitoringEmpty, m_readyEmpty, m_boardEmpty})
        empty->installEventFilter(this);
}

void LiveMonitoringScreen::retranslate()
{
    auto *end = static_cast<DialogAction *>(m_endButton);
    end->setText(tr2(this, QStringLiteral("Yakunlash"), QStringLiteral("Finish")));
    end->setAccessibleName(end->text());
    m_startButton->setText(tr2(this, QStringLiteral("TESTNI BOSHLASH"), QStringLiteral("START TEST")));
    m_startButton->setAccessibleName(m_startButton->text());
    m_endedLabel->setText(tr2(this, QStringLiteral("Test yakunlandi"), QStringLiteral("Test finished")));
}

void LiveMonitoringScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    elideSubtitle();
    for (QLabel *label : std::as_const(m_statLabels)) {
        // Shortens from the kept caption and not from the current text, so that letters come back
        // when the window grows.
        const QString full = label->property("fullText").toString();
        label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, std::max(1, label->width())));
    }
}

void LiveMonitoringScreen::elideSubtitle()
{
    auto *subtitle = appBar()->findChild<QLabel *>(QStringLiteral("appBarSubtitle"));
    if (!subtitle)
        return;
    // The space left beside the back icon, the end button and three paddings, but at least 40
    // pixels, so a narrow bar still shows the start of the title.
    const int room =
        std::max(40, appBar()->width() - m_endButton->width() - 3 * AppBar::kPaddingX - AppBar::kBackIcon);
    subtitle->setText(subtitle->fontMetrics().elidedText(test.title, Qt::ElideRight, room));
    // The whole title stays readable here when the bar shows a shortened one.
    subtitle->setToolTip(test.title);
}

bool LiveMonitoringScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A new width applies to all cards at once, so they are put in place without sliding.
    if (watched == m_cardsHost && event->type() == QEvent::Resize)
        placeCards(false);
    else if (m_cardsScroll && watched == m_cardsScroll->viewport() && event->type() == QEvent::Resize)
        parkCardsAwayFromView();
    auto *widget = qobject_cast<QWidget *>(watched);
    // The pages may not exist yet while the body is being built. The cards' host is left out, as
    // its filter is there for resizing only.
    if (widget && widget != m_cardsHost && m_pages && m_pages->isAncestorOf(widget)) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_swipeStartX = int(static_cast<QMouseEvent *>(event)->globalPosition().x());
        } else if (event->type() == QEvent::MouseButtonRelease && m_swipeStartX >= 0) {
            // A press at 500 and a release at 410 give -90, which reaches the limit of 80 and
            // turns to the next tab; a drag to the right goes back. On the first and last tab a
            // drag outwards does nothing.
            const int dx = int(static_cast<QMouseEvent *>(event)->globalPosition().x()) - m_swipeStartX;
            // Forgets the press, so a release without a new press is not taken for a swipe.
            m_swipeStartX = -1;
            if (dx <= -kSwipe && m_tabs->currentIndex() < m_tabs->count() - 1)
                m_tabs->setCurrentIndex(m_tabs->currentIndex() + 1);
            else if (dx >= kSwipe && m_tabs->currentIndex() > 0)
                m_tabs->setCurrentIndex(m_tabs->currentIndex() - 1);
        }
    }
    return Page::eventFilter(watched, event);
}

void LiveMonitoringScreen::refreshLoading()
{
    // Loading takes precedence: an error text is looked at only once loading is over, and the
    // content shows when there is none.
    if (m_monitor->loading.value())
        m_body->setCurrentIndex(0);
    else if (!m_monitor->startupError.value().isEmpty()) {
        m_error->setText(m_monitor->startupError.value());
        m_body->setCurrentIndex(1);
    } else
        m_body->setCurrentIndex(2);
}

void LiveMonitoringScreen::refreshCounts()
{
    const LiveCounts &counts = *m_monitor->model.counts.value();
    // In the order of the boxes built in buildBody.
    const int values[] = {counts.ready, counts.active, counts.submitted, counts.joined};
    for (int i = 0; i < 4; ++i)
        m_statCounts[i]->setText(QString::number(values[i]));
}

void LiveMonitoringScreen::refreshStatus()
{
    const QString status = m_monitor->model.sessionStatus.value();
    const bool ended = status == QLatin1String("ended");
    m_endButton->setVisible(!ended);
    // The start button is for tests that are triggered by hand, and only until they start; it
    // disappears with the first status other than "waiting".
    m_startBanner->setVisible(test.startMode == QLatin1String("triggered") &&
                              status == QLatin1String("waiting"));
    m_endedBanner->setVisible(ended);
}

void LiveMonitoringScreen::refreshConnected()
{
    static_cast<ConnectionDot *>(m_dot)->setConnected(m_monitor->model.connected.value());
}

void LiveMonitoringScreen::refreshPupils()
{
    // A posted refresh can arrive after closeMonitor.
    if (!m_monitor)
        return;
    const LiveMonitorModel &model = m_monitor->model;
    const QList<LiveParticipant> all = model.participants();
    // Read before the records are handed out, because setRecord works out the running time from
    // it.
    readClock();

    // Cards are kept per pupil: a record that did not change leaves its card alone, and a new
    // order only moves cards.
    const QList<LiveParticipant> working = activeList(all);
    QStringList order;
    order.reserve(working.size());
    // Begins with the cards of the last pass. Each working pupil takes its card back out, so what
    // remains at the end belongs to pupils no longer in the list.
    QHash<QString, ParticipantCard *> gone = std::exchange(m_cards, {});
    // The rows this turn may still build; the rest wait for the next tick of the building timer.
    int room = kLiveMonitoringBuildSlice;
    bool unbuilt = false;
    for (const LiveParticipant &record : working) {
        ParticipantCard *card = gone.take(record.studentId);
        // Only new cards are put off; existing ones are updated in every pass. With 25 new working
        // pupils and 4 newly ready, the passes build 10 cards, then 10, then 5 cards and the 4
        // ready rows.
        if (!card && room == 0) {
            unbuilt = true;
            continue;
        }
        order << record.studentId;
        if (!card) {
            --room;
            card = new ParticipantCard(
                m_tick, [this] { return m_nowMs; }, m_cardsHost);
            // Parked before it gets its first texts, so filling them causes no layout. placeCards
            // unparks it later if its slot is near the view.
            card->setParked(true);
            card->setObjectName(QStringLiteral("card_") + record.studentId);
            // Asks the card for its record at the time of the click, so a tap uses the latest one
            // and not the one the card was made with.
            connect(card, &QAbstractButton::clicked, this,
                    [this, card] { (void)openStudentDetail(card->record()); });
        }
        m_cards.insert(record.studentId, card);
        card->setRecord(record, model.lastSeen(record.studentId));
    }
    for (auto it = gone.cbegin(); it != gone.cend(); ++it) {
        // Without its slot, a pupil who returns counts as new to the list and is put in place
        // without a slide.
        m_cardSlots.remove(it.key());
        if (QVariantAnimation *running = m_slides.take(it.key()))
            running->stop();
        // Hidden now because the deletion waits for the event loop, and the card would stay on
        // screen until then.
        it.value()->hide();
        it.value()->deleteLater();
    }
    // Set before placeCards, which goes by this order. Pupils whose cards are still to be built
    // are left out.
    m_cardOrder = order;
    // The host has no layout to report a size, so its height is stated for the scroll area: three
    // cards need 3 * 162 + 24 = 510.
    m_cardsHost->setMinimumHeight(int(order.size()) * ParticipantCard::kSlot + 2 * kListMargin);
    placeCards(true);
    showList(m_monitoringPage, !working.isEmpty());

    const QList<LiveParticipant> ready = readyList(all);
    auto *readyColumn = static_cast<QVBoxLayout *>(m_readyList->layout());
    QSet<QString> readyIds;
    for (const LiveParticipant &record : ready)
        readyIds.insert(record.studentId);
    // Rows of pupils no longer ready leave the column before arrange runs, which expects to find
    // only wanted rows there.
    for (auto it = m_readyRows.begin(); it != m_readyRows.end();) {
        if (readyIds.contains(it.key())) {
            ++it;
            continue;
        }
        readyColumn->removeWidget(it.value());
        it.value()->hide();
        it.value()->deleteLater();
        it = m_readyRows.erase(it);
    }
    QList<QWidget *> rows;
    rows.reserve(ready.size());
    for (const LiveParticipant &record : ready) {
        // Asks with contains, because the indexing below would add an empty entry for a pupil
        // whose row is not built in this pass.
        if (room == 0 && !m_readyRows.contains(record.studentId)) {
            unbuilt = true;
            continue;
        }
        // A reference into the hash, so assigning the new row also stores it. The hash must not be
        // changed while the reference is in use.
        QWidget *&row = m_readyRows[record.studentId];
        if (!row) {
            --room;
            row = new ReadyRow(m_readyList);
            row->setObjectName(QStringLiteral("readyRow_") + record.studentId);
        }
        static_cast<ReadyRow *>(row)->setRecord(record);
        rows << row;
    }
    arrange(readyColumn, rows);
    showList(m_readyPage, !ready.isEmpty());
    m_pupilsUnbuilt = unbuilt;
    // Comes after the mark is stored, since it decides from the two marks whether the timer runs.
    buildRest();
}

void LiveMonitoringScreen::buildRest()
{
    // Both refresh methods end here, so the slice that builds the last missing row also stops the
    // timer that started it.
    if (!m_pupilsUnbuilt && !m_boardUnbuilt) {
        if (m_building)
            m_building->stop();
        return;
    }
    // A timer, unlike a posted call, lets a frame and the pupils' next events come between two
    // slices.
    if (!m_building) {
        m_building = new QTimer(this);
        m_building->setInterval(0);
        // The cards first: the Monitoring tab is the one the screen opens on.
        connect(m_building, &QTimer::timeout, this, [this] {
            if (m_pupilsUnbuilt)
                refreshPupils();
            else
                refreshLeaderboard();
        });
    }
    if (!m_building->isActive())
        m_building->start();
}

bool LiveMonitoringScreen::isBuilding() const
{
    // True while a refresh is posted as well as while rows are missing. The marks can remain set
    // after the monitor is closed, so without a monitor the answer is no.
    return m_monitor && (m_pupilsDue || m_boardDue || m_pupilsUnbuilt || m_boardUnbuilt);
}

QRect LiveMonitoringScreen::cardsView() const
{
    // The host can be resized while the body is built, before it has its scroll area.
    if (!m_cardsScroll)
        return {};
    const QWidget *viewport = m_cardsScroll->viewport();
    // The viewport's rectangle in the host's coordinates: scrolled down by 300 with a viewport 600
    // high, it starts at 300. Clipping to the host leaves out space where there can be no cards.
    return QRect(m_cardsHost->mapFrom(viewport, QPoint(0, 0)), viewport->size()) & m_cardsHost->rect();
}

void LiveMonitoringScreen::placeCards(bool animated)
{
    const int width = std::max(0, m_cardsHost->width() - 2 * kListMargin);
    // Only a card seen before or after its move slides; one far off the view goes at once, so a
    // pupil climbing over hundreds of others does not start hundreds of animations. The view is
    // the viewport's rectangle: the host's visible region sums up every card's opaque parts.
    const QRect seen = animated && m_cardsHost->isVisible() ? cardsView() : QRect();
    const auto inView = [&](int top) {
        return seen.intersects(QRect(kListMargin, top, std::max(1, width), ParticipantCard::kSlot));
    };
    for (int i = 0; i < m_cardOrder.size(); ++i) {
        const QString &id = m_cardOrder[i];
        ParticipantCard *card = m_cards.value(id);
        // Slot tops are 12, 174, 336 and so on.
        const int top = kListMargin + i * ParticipantCard::kSlot;
        card->setFixedWidth(width);
        // The recorded slot is where a card is headed, not where it is. A card whose target stays
        // the same is therefore skipped in an animated pass, and a slide already under way goes on
        // undisturbed.
        const auto placed = m_cardSlots.constFind(id);
        const bool fresh = placed == m_cardSlots.cend();
        if (fresh) {
            // Sized already, so showing it does not lay it out again to find its size.
            card->resize(width, card->height());
            card->show();
        } else if (animated && placed.value() == top)
            continue;
        m_cardSlots.insert(id, top);
        // A slide towards the old slot has to end first, or two animations would move the same
        // card. The new one starts from wherever the card is now.
        if (QVariantAnimation *running = m_slides.take(id))
            running->stop();
        // A card new to the list takes its slot at once; a known one slides there.
        if (fresh || !animated || card->y() == top || (!inView(card->y()) && !inView(top))) {
            card->move(kListMargin, top);
            continue;
        }
        // The animation can still call back after the card or the screen is deleted, so both are
        // held by pointers that turn null.
        const QPointer<ParticipantCard> moving(card);
        const QPointer<LiveMonitoringScreen> self(this);
        m_slides.insert(id, animate(
                                card, card->y(), top, kSlideMs, Curves::easeInOut(),
                                [moving](const QVariant &y) {
                                    if (moving)
                                        moving->move(kListMargin, y.toInt());
                                },
                                // A card that slid away from the view parks at the end.
                                [self, moving] {
                                    if (self && moving)
                                        moving->setParked(!cardNearView(moving->y(), self->cardsView()));
                                }));
    }
    // Done after the loop, when every slot is known and new slides are recorded.
    parkCardsAwayFromView();
}

void LiveMonitoringScreen::parkCardsAwayFromView()
{
    // A round of answers changes the texts of most cards, and every changed card laid itself out
    // again and marked itself for painting wherever it was: only the few about the view do now.
    const QRect view = cardsView();
    for (const QString &id : std::as_const(m_cardOrder)) {
        ParticipantCard *card = m_cards.value(id);
        // A sliding card stays unparked for the whole of its slide.
        const bool sliding = m_slides.value(id) != nullptr;
        // Goes by the target slot, so a card sliding in is ready before it arrives. A card sliding
        // out also stays active as long as its current position is near the view.
        card->setParked(!cardNearView(m_cardSlots.value(id, card->y()), view) &&
                        !(sliding && cardNearView(card->y(), view)));
    }
}

void LiveMonitoringScreen::refreshLeaderboard()
{
    // Reached by a posted refresh after the monitor was closed.
    if (!m_monitor)
        return;
    const LiveLeaderboardRef board = m_monitor->model.leaderboard.value();
    auto *column = static_cast<QVBoxLayout *>(m_boardList->layout());
    // The same scheme as for the cards: rows are taken back by key, and those left over are
    // removed below.
    QHash<QString, QWidget *> gone = std::exchange(m_boardRows, {});
    QHash<QString, int> seen;
    QList<QWidget *> rows;
    rows.reserve(board->size());
    int place = -1;
    int room = kLiveMonitoringBuildSlice;
    bool unbuilt = false;
    for (const LiveParticipant &entry : *board) {
        // Counted before a row may be put off, so the rows already built show their true place
        // even while some above them are missing.
        ++place;
        // Worked out for entries that are put off as well; otherwise the repeats of an id would
        // get other keys in the next pass and lose their rows.
        const QString key = rowKey(entry.studentId, seen);
        auto *row = static_cast<LeaderboardRow *>(gone.take(key));
        if (!row && room == 0) {
            unbuilt = true;
            continue;
        }
        if (!row) {
            --room;
            row = new LeaderboardRow(test.ballMode > 0, m_boardList);
            row->setObjectName(QStringLiteral("boardRow_") + entry.studentId);
        }
        row->setEntry(entry, place);
        m_boardRows.insert(key, row);
        rows << row;
    }
    // Leftover rows go before arrange, as with the ready list.
    for (QWidget *row : std::as_const(gone)) {
        column->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    arrange(column, rows);
    showList(m_boardPage, !board->isEmpty());
    m_boardUnbuilt = unbuilt;
    buildRest();
}

void LiveMonitoringScreen::showSnack(const QString &message)
{
    showSnackBar(this, message, AppAccent::red, kSnackMs);
}

Task<> LiveMonitoringScreen::startTest()
{
    // Without a session there is nothing to start, and a second click while the request runs is
    // ignored.
    if (!model().sessionId || m_starting)
        co_return;
    // Taken before the wait, because afterwards the screen may be deleted and its members may not
    // be touched until this pointer has been tested.
    const QPointer<LiveMonitoringScreen> self(this);
    m_starting = true;
    m_startButton->setBusy(true);
    const std::optional<QString> failure = co_await m_monitor->startSession();
    if (!self)
        co_return;
    // A screen that was popped but still exists shows no message, yet gets its button state back
    // below.
    if (failure && stillOpen(self))
        showSnack(*failure);
    m_starting = false;
    m_startButton->setBusy(false);
}

Task<> LiveMonitoringScreen::endTest()
{
    const QPointer<LiveMonitoringScreen> self(this);
    const bool yes = co_await showConfirmDialog(
        this, tr2(this, QStringLiteral("Testni yakunlash"), QStringLiteral("Finish test")),
        QStringLiteral("Barcha o'quvchilar uchun test tugaydi. Davom etasizmi?"),
        tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
        tr2(this, QStringLiteral("Yakunlash"), QStringLiteral("Finish")), true);
    // A second confirmation while the first end request runs sends nothing more.
    if (!stillOpen(self) || !yes || !model().sessionId || m_ending)
        co_return;
    // Set after the checks and not before the dialog, so a cancelled question leaves nothing to
    // undo. In those checks stillOpen stands first because model() may not be called on a deleted
    // screen.
    m_ending = true;
    const std::optional<QString> failure = co_await m_monitor->endSession();
    if (!self)
        co_return;
    // Cleared on success and on failure, so that a failed end can be tried again.
    m_ending = false;
    if (failure && stillOpen(self))
        showSnack(*failure);
}

// Takes the record by value: the copy lives in the coroutine, while the card it came from may be
// deleted during the wait.
Task<> LiveMonitoringScreen::openStudentDetail(LiveParticipant record)
{
    if (!model().sessionId)
        co_return;
    const QString id = record.studentId;
    // Noted before the check for a running request. After taps on A, B and A again, A's first
    // request is the one that opens a sheet, and B's answer is dropped.
    m_latestDetail = id;
    // The same pupil's detail already on its way: this tap only makes it the one that opens.
    if (m_detailRunning.contains(id))
        co_return;
    const QPointer<LiveMonitoringScreen> self(this);
    m_detailRunning.insert(id);
    std::optional<LiveStudentDetail> detail;
    QString failure;
    try {
        detail = co_await m_monitor->studentDetail(id);
    } catch (...) {
        // The failure is kept as text and shown after the checks below, since the screen may be
        // gone by now.
        failure = ::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    // Removed before the check for an open screen and before the result is looked at, so a failure
    // does not block the pupil's next request.
    m_detailRunning.remove(id);
    if (!stillOpen(self))
        co_return;
    if (!detail) {
        showSnack(failure);
        co_return;
    }
    // Only the card tapped last opens its sheet, and never over another one.
    if (id != m_latestDetail || m_sheetLayer)
        co_return;
    // Opens at 85 percent, with 40 and 95 percent as its limits.
    auto *layer = new DraggableSheet(this, StudentDetailSheet::kInitialShare, StudentDetailSheet::kMinShare,
                                     StudentDetailSheet::kMaxShare);
    layer->setObjectName(QStringLiteral("studentDetail"));
    auto *sheet = new StudentDetailSheet(*detail, layer->card());
    layer->cardLayout()->addWidget(sheet, 1);
    connect(sheet, &StudentDetailSheet::closeRequested, layer, &ModalLayer::close);
    m_sheetLayer = layer;
    m_sheet = sheet;
    co_await layer->exec();
    // The sheet is finished once exec returns; the pointer is cleared unless the screen itself
    // went in the meantime.
    if (self)
        m_sheet = nullptr;
}

void LiveMonitoringScreen::selectTab(Tab tab)
{
    m_tabs->setCurrentIndex(int(tab));
}

bool LiveMonitoringScreen::isConnectedDotGreen() const
{
    return static_cast<ConnectionDot *>(m_dot)->connected();
}

QWidget *LiveMonitoringScreen::endAction() const
{
    return m_endButton->isHidden() ? nullptr : m_endButton;
}

bool LiveMonitoringScreen::showsStartBanner() const
{
    // The banner can be unhidden while the loading or error page covers it, so the page on show is
    // checked too. The hidden flag, unlike visibility, does not depend on the screen being shown.
    return !m_startBanner->isHidden() && m_body->currentWidget() == m_content;
}

bool LiveMonitoringScreen::showsEndedBanner() const
{
    return !m_endedBanner->isHidden() && m_body->currentWidget() == m_content;
}

QString LiveMonitoringScreen::errorText() const
{
    return m_body->currentWidget() == m_error ? m_error->text() : QString();
}

bool LiveMonitoringScreen::isLoading() const
{
    return m_body->currentIndex() == 0;
}

QStringList LiveMonitoringScreen::statCounts() const
{
    QStringList counts;
    for (const QLabel *count : m_statCounts)
        counts << count->text();
    return counts;
}

// From top to bottom as placed; pupils whose cards are still waiting to be built are missing here.
QList<ParticipantCard *> LiveMonitoringScreen::cards() const
{
    QList<ParticipantCard *> ordered;
    for (const QString &id : m_cardOrder)
        ordered << m_cards.value(id);
    return ordered;
}

QStringList LiveMonitoringScreen::readyRows() const
{
    QStringList rows;
    auto *column = m_readyList->layout();
    for (int i = 0; i < column->count(); ++i) {
        // The closing stretch is an item without a widget; the cast then gives null and it is
        // passed over.
        if (auto *row = dynamic_cast<ReadyRow *>(column->itemAt(i)->widget()))
            rows << row->rowText();
    }
    return rows;
}

QStringList LiveMonitoringScreen::leaderboardRows() const
{
    QStringList rows;
    auto *column = m_boardList->layout();
    for (int i = 0; i < column->count(); ++i) {
        if (auto *row = dynamic_cast<LeaderboardRow *>(column->itemAt(i)->widget()))
            rows << row->rowText();
    }
    return rows;
}

QString LiveMonitoringScreen::emptyText(Tab tab) const
{
    // Indexed by tab, so both lists have to follow the order of the tabs.
    QWidget *pages[] = {m_monitoringPage, m_readyPage, m_boardPage};
    QLabel *empties[] = {m_monitoringEmpty, m_readyEmpty, m_boardEmpty};
    auto *page = static_cast<QStackedWidget *>(pages[tab]);
    return page->currentIndex() == 1 ? empties[tab]->text() : QString();
}

StudentDetailSheet *LiveMonitoringScreen::detailSheet() const
{
    // Goes by the layer first, so the stored sheet is not handed out when there is no layer.
    return m_sheetLayer ? m_sheet : nullptr;
}
