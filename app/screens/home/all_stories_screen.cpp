/*
 * Shows a fixed list of stories as cards in a grid that fits its columns to the window. The
 * constructor builds one card per story, or a single line of text when the list is empty, and then
 * calls reflow, which a resize of the page calls again. reflow sizes the cards on each pass but
 * moves them only when the number of columns changes. A card in turn shortens its title and cuts
 * its rounded outline when its own size changes.
 */
#include "screens/home/all_stories_screen.h"

#include "l10n/app_localizations.h"
#include "screens/home/story_widgets.h"
#include "utils/responsive.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kAllStoriesCardRadius = 14;
// Cells grow to about twice their narrowest; read pictures for that.
constexpr QSize kCardDecodeSize{320, 440};
constexpr double kPlaySide = 40;

// One story: its picture over the title and the number of views.
class StoryCard : public QWidget {
public:
    StoryCard(const Story &story, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("storyCard_") + story.id);
        setThemeRole(this, ThemeRole::Card);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 8);
        layout->setSpacing(2);
        picture = new StoryPicture(StoryPicture::Fit::Fill, this);
        picture->setObjectName(QStringLiteral("storyCardPicture"));
        picture->setDecodeSize(kCardDecodeSize);
        const QString emoji = story.emoji;
        const bool video = stories::isVideo(story);
        // The painter runs after this constructor has returned, so it holds copies of the emoji
        // and the flag and not the story reference. The gradient goes down first; a story with
        // neither emoji nor video gets an icon on it.
        picture->setFallback([emoji, video](QPainter &painter, const QRectF &box) {
            painter.fillRect(box, AppAccent::brandGradient(box));
            // A video's play icon stands alone over the gradient.
            if (video && emoji.isEmpty())
                return;
            if (!emoji.isEmpty()) {
                painter.setPen(AppAccent::white);
                painter.setFont(AppFonts::poppins(32));
                painter.drawText(box, Qt::AlignCenter, emoji);
            } else {
                paintIcon(painter, AppIcon::Image,
                          QRectF(box.center().x() - 18, box.center().y() - 18, 36, 36), AppAccent::white,
                          true);
            }
        });
        if (stories::isVideo(story)) {
            picture->setOverlay([](QPainter &painter, const QRectF &box) {
                // Half the side is taken off the centre: in a box of 140 by 160 the icon starts at
                // 50, 60 and is 40 square.
                paintIcon(painter, AppIcon::PlayCircle,
                          QRectF(box.center().x() - kPlaySide / 2, box.center().y() - kPlaySide / 2,
                                 kPlaySide, kPlaySide),
                          AppAccent::white, true);
            });
        }
        picture->showStory(story, StoryPicture::Mode::Rule);
        layout->addWidget(picture, 1);
        title = makeLabel(story.title, 13, QFont::DemiBold, TextTone::Primary, this);
        title->setObjectName(QStringLiteral("storyCardTitle"));
        title->setContentsMargins(8, 4, 8, 0);
        // Lets the layout make the label narrower than its text; a long title would otherwise ask
        // for its full width.
        title->setMinimumWidth(1);
        title->setToolTip(story.title);
        // The label is later given a shortened text, so the whole title is kept here to be
        // measured again at each new width.
        fullTitle = story.title;
        layout->addWidget(title);
        views = makeLabel(QString::number(story.views) + QStringLiteral(" ko'rish"), TextStyleName::Caption,
                          this);
        views->setObjectName(QStringLiteral("storyCardViews"));
        views->setContentsMargins(8, 0, 8, 0);
        layout->addWidget(views);
    }
    StoryPicture *picture = nullptr;
    QLabel *title = nullptr;
    QLabel *views = nullptr;
    QString fullTitle;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The 16 is the label's left and right margins of 8. The floor of 1 keeps the width
        // positive on a very narrow card.
        title->setText(title->fontMetrics().elidedText(fullTitle, Qt::ElideRight, std::max(1, width() - 16)));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kAllStoriesCardRadius, kAllStoriesCardRadius);
        // The mask clips child widgets too, so the picture, which reaches the card's edges, gets
        // the same round corners. It follows the size and has to be made again on each resize.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

} // namespace

AllStoriesScreen::AllStoriesScreen(QList<Story> stories, QWidget *parent)
    : Page({.body = Body::Scroll,
            .maxWidth = kMaxWidth,
            .padding = {kMargin, kMargin, kMargin, kMargin},
            .appBar = true,
            .backArrow = true},
           parent),
      m_stories(std::move(stories))
{
    setObjectName(QStringLiteral("AllStoriesScreen"));
    if (m_stories.isEmpty()) {
        column()->addStretch();
        auto *empty = makeLabel(QStringLiteral("Hali story yo'q"), TextStyleName::Body1, this);
        empty->setObjectName(QStringLiteral("allStoriesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column()->addWidget(empty);
        column()->addStretch();
    } else {
        auto *host = new QWidget(this);
        host->setObjectName(QStringLiteral("allStoriesGrid"));
        m_grid = new QGridLayout(host);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(kGap);
        for (const Story &story : m_stories)
            m_cards << new StoryCard(story, host);
        column()->addWidget(host);
        column()->addStretch();
    }
    retranslate();
    reflow();
}

void AllStoriesScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Barcha storylar"), QStringLiteral("All stories")));
}

void AllStoriesScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    reflow();
}

void AllStoriesScreen::reflow()
{
    if (!m_grid)
        return;
    // At a width of 632, 600 are available; if that gives 4 columns, a cell is (600 - 30) / 4 =
    // 142 wide and 142 / 0.72 = 197 high. The floor of one cell keeps the sizes positive on a very
    // narrow page.
    const int available = std::max(kCellWidth, std::min(kMaxWidth, width()) - 2 * kMargin);
    const int columns = responsiveColumnCount(kMaxColumns, available, kCellWidth);
    const int cellWidth = (available - (columns - 1) * kGap) / columns;
    const int cellHeight = static_cast<int>(cellWidth / kAspect);
    for (QWidget *card : std::as_const(m_cards))
        card->setFixedSize(cellWidth, cellHeight);
    // The new sizes are set by now, so with the same columns no card has to move. m_columns starts
    // at 0, which makes the first pass place the cards.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Each card leaves its old cell before it gets a new one; it stays a child of the host
    // throughout.
    for (QWidget *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    // Fills row by row: with 4 columns, card 5 goes to row 1, column 1.
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
    m_grid->setColumnStretch(columns, 1);
}
