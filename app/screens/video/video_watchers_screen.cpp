/*
 * Shows one of four bodies, a spinner, an error with a retry button, an empty note or a grid of
 * pupil cards, for the watchers of one content. The constructor builds all four once, and refresh
 * picks the visible one from m_loading, m_error and m_rows, then rebuilds the cards. load is the
 * path that changes those three: it sets the flags, awaits the backend, stores rows or an error
 * and calls refresh before and after. layoutCards places the cards again when the width changes
 * the column count or the wide layout.
 */
#include "screens/video/video_watchers_screen.h"
#include "widgets/text_label.h"

#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_grid.h"
#include "widgets/form_controls.h"
#include "widgets/progress_line.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kVideoWatchersBarHeight = 6;
constexpr int kVideoWatchersCardRadius = 14;
constexpr int kVideoWatchersTile = 40;
constexpr int kVideoWatchersTileRadius = 10;
constexpr int kVideoWatchersTileIcon = 22;
constexpr double kVideoWatchersTileTint = 0.12;
constexpr double kVideoWatchersNameSize = 14;
constexpr double kPercentSize = 16;
constexpr double kEmptyEmojiSize = 44;
constexpr int kVideoWatchersRingSize = 36;
constexpr int kBodyTop = 60;
constexpr int kRetryWidth = 220;
constexpr int kReloadIcon = 22;
constexpr QMargins kVideoWatchersCardPadding{14, 12, 14, 12};

// One pupil: a person icon on a tinted square, the name over a bar, the percentage at the right.
class WatcherCard : public QWidget {
public:
    WatcherCard(const VideoWatcher &row, QWidget *parent) : QWidget(parent)
    {
        const QColor color = VideoWatchersScreen::stateColor(row.watchedPercent);
        setObjectName(QStringLiteral("watcherCard"));
        // The width hint is ignored so that the grid column decides the width; the height is fixed
        // at the end of the constructor.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(kVideoWatchersCardPadding);
        line->setSpacing(12);
        auto *tile = new Tile(color, this);
        line->addWidget(tile);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        m_name = new TextLabel(row.studentName, this);
        m_name->setObjectName(QStringLiteral("watcherName"));
        // The name is data from the backend, so it is shown letter for letter and never read as
        // rich text.
        m_name->setTextFormat(Qt::PlainText);
        m_name->setFont(AppFonts::poppins(kVideoWatchersNameSize, 700));
        // Without this a long name would ask for its full width and push the percentage out of the
        // card.
        m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(m_name);
        m_bar = new ProgressLine(this, kVideoWatchersBarHeight);
        // The bar takes a fraction, so 75 percent is passed as 0.75, in the same colour as the
        // number at the right.
        m_bar->set(row.watchedPercent / 100.0, color);
        texts->addWidget(m_bar);
        line->addLayout(texts, 1);
        m_percent = new TextLabel(QString::number(row.watchedPercent) + QLatin1Char('%'), this);
        m_percent->setTextFormat(Qt::PlainText);
        m_percent->setObjectName(QStringLiteral("watcherPercent"));
        m_percent->setFont(AppFonts::poppins(kPercentSize, 800));
        QPalette palette = m_percent->palette();
        palette.setColor(QPalette::WindowText, color);
        m_percent->setPalette(palette);
        line->addWidget(m_percent);
        // One name for the whole card lets a screen reader say the pupil and the percentage
        // together.
        setAccessibleName(row.studentName + QStringLiteral(", ") + m_percent->text());
        // Must stay last: the size hint comes from the layout, which is complete only after the
        // percentage was added.
        setFixedHeight(sizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors(this).divider, 1));
        painter.setBrush(appColors(this).card);
        // The half pixel keeps the one-pixel outline inside the widget, where it is neither cut
        // off nor blurred.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kVideoWatchersCardRadius,
                                kVideoWatchersCardRadius);
    }

private:
    class Tile : public QWidget {
    public:
        Tile(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
        {
            setFixedSize(kVideoWatchersTile, kVideoWatchersTile);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kVideoWatchersTileTint));
            painter.drawRoundedRect(rect(), kVideoWatchersTileRadius, kVideoWatchersTileRadius);
            // Centres the icon: (40 - 22) / 2 leaves 9 pixels on each side.
            const double inset = (kVideoWatchersTile - kVideoWatchersTileIcon) / 2.0;
            paintIcon(painter, AppIcon::Person,
                      QRectF(inset, inset, kVideoWatchersTileIcon, kVideoWatchersTileIcon), AppAccent::violet,
                      true);
        }

    private:
        QColor m_color;
    };

    QLabel *m_name = nullptr;
    ProgressLine *m_bar = nullptr;
    QLabel *m_percent = nullptr;
};

} // namespace

VideoWatchersScreen::VideoWatchersScreen(QString contentId, QString title, QString emoji, ApiService &api,
                                         QWidget *parent)
    : Page(
          [] {
              Page::Options options;
              options.body = Page::Body::Scroll;
              options.appBar = true;
              options.backArrow = true;
              // The limit counts the side paddings in: 1100 + 2 × 16 = 1132, so the cards
              // themselves can reach kMaxContent.
              options.maxWidth = kMaxContent + 2 * kPadding;
              options.padding = QMargins(kPadding, kPadding, kPadding, kPadding);
              return options;
          }(),
          parent),
      contentId(std::move(contentId)), m_api(api)
{
    setObjectName(QStringLiteral("VideoWatchersScreen"));
    appBar()->setTitle(QStringLiteral("Video ko'rganlar"));
    appBar()->setSubtitle(emoji + QStringLiteral("  ") + title);
    auto *reload = new IconButton(AppIcon::Refresh, kReloadIcon);
    reload->setObjectName(QStringLiteral("reloadButton"));
    reload->setAccessibleName(QStringLiteral("Yangilash"));
    reload->setToolTip(QStringLiteral("Yangilash (F5)"));
    appBar()->addAction(reload);
    connect(reload, &QAbstractButton::clicked, this, [this] { load(); });

    auto *spinner = new QWidget(this);
    auto *spinnerColumn = new QVBoxLayout(spinner);
    spinnerColumn->setContentsMargins(0, kBodyTop, 0, 0);
    spinnerColumn->addWidget(new ProgressRing(kVideoWatchersRingSize, AppAccent::violet, spinner), 0,
                             Qt::AlignHCenter);
    m_spinner = spinner;
    // The four bodies share this one column, and refresh hides three of them, so the visible one
    // sits at the top.
    column()->addWidget(m_spinner);

    m_failure = new QWidget(this);
    auto *failureColumn = new QVBoxLayout(m_failure);
    failureColumn->setContentsMargins(0, kBodyTop, 0, 0);
    failureColumn->setSpacing(14);
    m_errorLabel = new TextLabel(m_failure);
    m_errorLabel->setObjectName(QStringLiteral("errorText"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(m_errorLabel, TextStyleName::Body1);
    setTextTone(m_errorLabel, TextTone::Red);
    failureColumn->addWidget(m_errorLabel);
    auto *retry = new OutlineButton(m_failure);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setText(QStringLiteral("Qayta urinish"));
    retry->setIcon(AppIcon::Refresh);
    retry->setFixedWidth(kRetryWidth);
    connect(retry, &QAbstractButton::clicked, this, [this] { load(); });
    failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
    column()->addWidget(m_failure);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("watchersEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, kBodyTop, 0, 0);
    emptyColumn->setSpacing(10);
    auto *tv = new TextLabel(QStringLiteral("📺"), m_empty);
    tv->setTextFormat(Qt::PlainText);
    tv->setFont(AppFonts::poppins(kEmptyEmojiSize));
    tv->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(tv);
    auto *nobody = new TextLabel(QStringLiteral("Hali hech kim tomosha qilmagan"), m_empty);
    nobody->setObjectName(QStringLiteral("emptyText"));
    nobody->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(nobody, TextStyleName::Body1);
    setTextTone(nobody, TextTone::Secondary);
    emptyColumn->addWidget(nobody);
    column()->addWidget(m_empty);

    m_cards = new QWidget(this);
    m_grid = new QGridLayout(m_cards);
    m_grid->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(m_cards);
    // Takes up the spare height below the bodies, so that a short list is not spread over the
    // screen.
    column()->addStretch();

    // Needs all the widgets above, as it touches each body. m_loading starts as true, so this
    // first pass shows the spinner.
    refresh();
    load();
}

QColor VideoWatchersScreen::stateColor(qint64 percent)
{
    // The limits belong to the better colour: 39 is red, 40 and 79 are amber, 80 is green.
    if (percent < kLowPercent)
        return AppAccent::red;
    if (percent < kGoodPercent)
        return AppAccent::amber;
    return AppAccent::green;
}

int VideoWatchersScreen::columnsFor(double available)
{
    return responsiveColumnCount(kMaxColumns, available, kCellWidth);
}

Task<> VideoWatchersScreen::load()
{
    // A reload while one runs would only repeat it.
    if (m_requesting)
        co_return;
    // The screen can be closed while the request runs. The pointer turns null then, and each path
    // after the await checks it before it touches a member.
    QPointer<VideoWatchersScreen> self(this);
    // A flag apart from m_loading, which is true from the start: a guard on m_loading would refuse
    // the very first load.
    m_requesting = true;
    m_loading = true;
    // The old error goes before the refresh, so a retry starts without the text of the failure
    // before it.
    m_error.clear();
    refresh();
    try {
        const ApiService::Json reply = co_await m_api.getVideoWatchers(contentId);
        if (!self)
            co_return;
        // Reading the reply is inside the try as well, so a reply that makes it throw ends as a
        // failed load. The earlier rows then stay in m_rows, but refresh shows the error ahead of
        // them.
        m_rows = VideoWatcher::listFromJson(reply);
    } catch (...) {
        if (!self)
            co_return;
        m_error = QStringLiteral("Yuklab bo'lmadi");
    }
    // Both flags fall before the refresh; with m_loading still set it would pick the spinner
    // again.
    m_requesting = false;
    m_loading = false;
    refresh();
}

QString VideoWatchersScreen::shownBody() const
{
    // isHidden tells what refresh asked for. isVisible would be false for each body as long as the
    // screen itself is not on display.
    if (!m_spinner->isHidden())
        return QStringLiteral("loading");
    if (!m_failure->isHidden())
        return QStringLiteral("error");
    if (!m_empty->isHidden())
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

void VideoWatchersScreen::refresh()
{
    // The order decides: loading hides an old error, and an error hides rows kept from an earlier
    // load.
    const QString body = m_loading            ? QStringLiteral("loading")
                         : !m_error.isEmpty() ? QStringLiteral("error")
                         : m_rows.isEmpty()   ? QStringLiteral("empty")
                                              : QStringLiteral("list");
    m_spinner->setVisible(body == QLatin1String("loading"));
    m_failure->setVisible(body == QLatin1String("error"));
    m_errorLabel->setText(m_error);
    m_empty->setVisible(body == QLatin1String("empty"));
    m_cards->setVisible(body == QLatin1String("list"));
    // Cards go after the current event: a reload may come from within one's own event.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            // Deletion waits for the event loop, so the old card is hidden at once and does not
            // show among the new ones.
            card->hide();
            card->deleteLater();
        }
        // takeAt hands the layout item over to the caller. Deleting it frees the item alone, not
        // the card inside.
        delete item;
    }
    if (body == QLatin1String("list")) {
        for (const VideoWatcher &row : std::as_const(m_rows))
            m_grid->addWidget(new WatcherCard(row, m_cards));
    }
    // Forgets the last column count; otherwise layoutCards could return early at an unchanged
    // width and leave the new cards unplaced.
    m_columns = 0;
    layoutCards();
}

int VideoWatchersScreen::availableWidth() const
{
    // A screen of 1000 pixels leaves 968, one of 2000 is held at 1100, and one narrower than its
    // paddings gives 0.
    return std::max(0, std::min(width() - 2 * kPadding, kMaxContent));
}

void VideoWatchersScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutCards();
}

void VideoWatchersScreen::keyPressEvent(QKeyEvent *event)
{
    // F5 ends here; other keys go on to Page. Pressed during a running load it has no effect,
    // since load returns at once.
    if (event->key() == Qt::Key_F5) {
        load();
        return;
    }
    Page::keyPressEvent(event);
}

void VideoWatchersScreen::layoutCards()
{
    const bool wide = isDesktopWidth(this);
    const int columns = wide ? columnsFor(availableWidth()) : 1;
    // Both values count: a wide layout can also have a single column, but its gap is 12 where the
    // narrow one has 10.
    if (columns == m_columns && wide == m_wide)
        return;
    m_columns = columns;
    m_wide = wide;
    reflowCards(m_grid, columns, wide ? kWideGap : kNarrowGap, kMaxColumns);
}

QList<QWidget *> VideoWatchersScreen::cards() const
{
    return gridCards(m_grid);
}
