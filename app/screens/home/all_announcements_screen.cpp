/*
 * Shows the platform announcements held by TeacherState as a grid of gradient cards, or a notice
 * when there are none. refresh throws the old cards away and makes new ones from the store's list,
 * then layoutCards spreads them over as many columns as the width allows. A resize goes straight
 * to layoutCards, which moves the existing cards and does nothing while the column count stays the
 * same. The grid and the notice are built before the store is bound, because refresh uses both.
 */
#include "screens/home/all_announcements_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "state/teacher_state.h"
#include "utils/platform_channel.h"
#include "utils/responsive.h"
#include "widgets/app_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kAllAnnouncementsCardRadius = 20;
constexpr QMargins kAllAnnouncementsCardPadding{18, 16, 16, 16};
constexpr double kBodyOpacity = 0.9;
constexpr double kAllAnnouncementsEmojiSize = 40;
constexpr double kDecorOpacity = 0.10;
// The circle's diameter; the painter halves it to a radius of 55.
constexpr int kDecorSize = 110;
} // namespace

AnnouncementCard::AnnouncementCard(const PlatformAnnouncement &announcement, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("announcementCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kAllAnnouncementsCardPadding);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *title = new TextLabel(announcement.title, this);
    title->setObjectName(QStringLiteral("announcementTitle"));
    title->setWordWrap(true);
    title->setFont(AppFonts::poppins(15, QFont::Bold));
    setTextTone(title, TextTone::White);
    auto *body = new TextLabel(announcement.body, this);
    // Plain text shows the announcement as written, with tags appearing as characters instead of
    // being formatted.
    body->setTextFormat(Qt::PlainText);
    body->setObjectName(QStringLiteral("announcementBody"));
    body->setWordWrap(true);
    body->setFont(AppFonts::poppins(12));
    // The label draws its text in the WindowText colour, so changing that role on a copy of the
    // palette makes the body slightly paler than the title.
    QPalette pale = body->palette();
    pale.setColor(QPalette::WindowText, AppAccent::withOpacity(AppAccent::white, kBodyOpacity));
    body->setPalette(pale);
    texts->addWidget(title);
    texts->addWidget(body);
    // Without a link, or with an empty one, the card has no button and m_button keeps its initial
    // value.
    if (announcement.link && !announcement.link->isEmpty()) {
        auto *button = new QPushButton(announcement.buttonText.value_or(QStringLiteral("Ko'rish")), this);
        button->setObjectName(QStringLiteral("announcementLink"));
        button->setAccessibleName(button->text());
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(AppFonts::poppins(12, QFont::DemiBold));
        button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: none;"
                                             " border-radius: 14px; padding: 5px 14px; }")
                                  .arg(AppAccent::css(AppAccent::violet)));
        // The click comes long after the constructor has returned, so the handler keeps its own
        // copy of the link and not a reference into the announcement.
        const QString link = *announcement.link;
        // Only the kit's schemes open; any other link does nothing visible.
        connect(button, &QPushButton::clicked, this, [link] { (void)platform::launchUrl(link); });
        texts->addWidget(button, 0, Qt::AlignLeft);
        m_button = button;
    }
    // Keeps the texts at the top when the emoji makes the row taller than they are.
    texts->addStretch();
    row->addLayout(texts, 1);
    auto *emoji = new TextLabel(announcement.emoji, this);
    emoji->setTextFormat(Qt::PlainText);
    emoji->setFont(AppFonts::poppins(kAllAnnouncementsEmojiSize));
    row->addWidget(emoji, 0, Qt::AlignVCenter);
}

void AnnouncementCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kAllAnnouncementsCardRadius, kAllAnnouncementsCardRadius);
    // The clip cuts the decorative circle along the rounded corner. On a card 300 by 120 its
    // centre is (290, 114) and it would reach x 345 and y 169, so only its upper left part
    // remains.
    painter.setClipPath(clip);
    QLinearGradient fill(rect().topLeft(), rect().topRight());
    fill.setColorAt(0, AppAccent::violet);
    fill.setColorAt(1, AppAccent::violetLight);
    painter.fillPath(clip, fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(AppAccent::white, kDecorOpacity));
    painter.drawEllipse(QPointF(width() - 10, height() - 6), kDecorSize / 2.0, kDecorSize / 2.0);
}

AllAnnouncementsScreen::AllAnnouncementsScreen(QWidget *parent)
    : Page({.body = Body::Scroll,
            .maxWidth = Page::kDefaultMaxWidth,
            .padding = QMargins(kMargin, kMargin, kMargin, kMargin),
            .appBar = true,
            .backArrow = true},
           parent)
{
    setObjectName(QStringLiteral("AllAnnouncementsScreen"));
    m_empty = new TextLabel(QStringLiteral("E'lon yo'q"), this);
    m_empty->setObjectName(QStringLiteral("announcementsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(m_empty, TextStyleName::Body1);
    m_empty->setMinimumHeight(240);
    column()->addWidget(m_empty);
    // The cards share one container, so refresh can hide or show the whole grid in a single call.
    m_cards = new QWidget(this);
    m_grid = new QGridLayout(m_cards);
    m_grid->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(m_cards);
    column()->addStretch();
    retranslate();
    bindStore<TeacherState>(&AllAnnouncementsScreen::refresh);
}

void AllAnnouncementsScreen::retranslate()
{
    appBar()->setTitle(
        tr2(this, QStringLiteral("Platforma e'lonlari"), QStringLiteral("Platform announcements")));
}

void AllAnnouncementsScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutCards();
}

// takeAt hands over the layout item but does not delete the widget it holds, so both are deleted
// here. A missing store counts as an empty list, which brings up the notice.
void AllAnnouncementsScreen::refresh()
{
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *store = bound<TeacherState>();
    const QList<PlatformAnnouncement> list = store ? store->announcements() : QList<PlatformAnnouncement>();
    for (const PlatformAnnouncement &announcement : list)
        m_grid->addWidget(new AnnouncementCard(announcement, m_cards));
    m_empty->setVisible(list.isEmpty());
    m_cards->setVisible(!list.isEmpty());
    // Forgets the previous column count; otherwise layoutCards could return early and leave the
    // new cards where addWidget first put them.
    m_columns = 0;
    layoutCards();
}

void AllAnnouncementsScreen::layoutCards()
{
    const bool wide = isDesktopWidth(this);
    // The content is no wider than the page's maximum, so a very wide window adds no room beyond
    // it. The outer max keeps the result from going negative in a window narrower than its
    // margins.
    const int available = std::max(0, std::min(width(), Page::kDefaultMaxWidth) - 2 * kMargin);
    const int columns = wide ? responsiveColumnCount(kWideColumns, available, kCellWidth) : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    // The cards are collected before any is removed, because removal shifts the indexes of the
    // remaining items. removeWidget leaves them alive under m_cards, and the list keeps their
    // order.
    QList<QWidget *> cards;
    for (int i = 0; i < m_grid->count(); ++i)
        cards << m_grid->itemAt(i)->widget();
    for (QWidget *card : cards)
        m_grid->removeWidget(card);
    const int gap = wide ? kWideGap : kNarrowGap;
    m_grid->setHorizontalSpacing(gap);
    m_grid->setVerticalSpacing(gap);
    // Fills row by row: with 3 columns, card 4 goes to row 1, column 1. Top alignment lets a short
    // card keep its own height beside a taller one.
    for (int i = 0; i < cards.size(); ++i)
        m_grid->addWidget(cards[i], i / columns, i % columns, Qt::AlignTop);
    // Columns no longer used must go back to stretch 0. After shrinking from 3 columns to 1, the
    // two empty ones would otherwise still claim a share of the width.
    for (int c = 0; c < kWideColumns; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}
