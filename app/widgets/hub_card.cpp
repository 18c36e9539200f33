/*
 * Draws a tappable card by hand (shadow, surface, tile and icon), while its texts and chevron are
 * child widgets in a layout. Both constructors end in build(), which keeps the tile's place free
 * as the layout's left margin, and paintEvent later draws the tile there. Mouse enter and leave
 * drive one animated value, m_hover, whose steps repaint the card. openHubPage pushes a page from
 * a hub and reports back once the page has closed.
 */
#include "widgets/hub_card.h"
#include "widgets/text_label.h"

#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr double kHubCardTitleSize = 15;
constexpr double kSubtitleSize = 12;
constexpr double kHubCardTileTint = 0.12;
constexpr double kHubCardPressedTint = 0.06;
constexpr double kShadowRest = 0.05;
constexpr double kShadowHover = 0.14;
} // namespace

HubCard::HubCard(AppIcon icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_accent(AppAccent::violet),
      m_hover(new AnimatedValue(0, kHoverMs, Curves::easeInOut(), this, [this] { update(); }))
{
    build(title, subtitle);
}

HubCard::HubCard(const QString &emoji, const QColor &accent, const QString &title, const QString &subtitle,
                 QWidget *parent)
    : QAbstractButton(parent), m_icon(AppIcon::ChevronRight), m_emoji(emoji), m_accent(accent),
      m_hover(new AnimatedValue(0, kHoverMs, Curves::easeInOut(), this, [this] { update(); }))
{
    build(title, subtitle);
}

int HubCard::tileSize() const
{
    // An empty emoji stands for the icon form, so m_emoji must be set before build() asks for the
    // size.
    return m_emoji.isEmpty() ? kIconTile : kEmojiTile;
}

void HubCard::build(const QString &title, const QString &subtitle)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto *row = new QHBoxLayout(this);
    // The painted tile is no layout item, so the left margin leaves room for it: 6 + 16 + 44 + 14
    // = 80 pixels for an icon, 84 for an emoji. A change to the tile's place in paintEvent must be
    // matched here.
    row->setContentsMargins(kShadow + kPadding + tileSize() + kGap, kShadow + kPadding, kShadow + kPadding,
                            kShadow + kPadding);
    row->setSpacing(8);
    auto *words = new QVBoxLayout;
    words->setSpacing(3);
    m_title = new TextLabel(title, this);
    m_title->setObjectName(QStringLiteral("hubCardTitle"));
    m_title->setFont(AppFonts::poppins(kHubCardTitleSize, 700));
    m_title->setWordWrap(true);
    m_subtitle = new TextLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("hubCardSubtitle"));
    m_subtitle->setFont(AppFonts::poppins(kSubtitleSize, 400));
    m_subtitle->setWordWrap(true);
    setTextTone(m_subtitle, TextTone::Secondary);
    for (QLabel *label : {m_title, m_subtitle}) {
        // The mouse passes through the labels, so a press on the words reaches the button beneath
        // them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setTextFormat(Qt::PlainText);
        words->addWidget(label);
    }
    row->addLayout(words, 1);
    auto *chevron = new IconView(AppIcon::ChevronRight, kChevronSize, TextTone::Hint, this);
    if (!m_emoji.isEmpty())
        chevron->setColor(m_accent);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // The layout knows only the height of the words, so the tile's height is secured here: 2 * (6
    // + 16) + 44 = 88 pixels, or 92 with an emoji.
    setMinimumHeight(2 * (kShadow + kPadding) + tileSize());
}

QString HubCard::title() const
{
    return m_title->text();
}

QString HubCard::subtitle() const
{
    return m_subtitle->text();
}

void HubCard::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    setAccessibleDescription(subtitle);
}

void HubCard::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hover->animateTo(1);
}

void HubCard::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hover->animateTo(0);
}

void HubCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double hover = std::clamp(m_hover->value(), 0.0, 1.0);
    // Hover lifts the card without resizing it: at full hover the gap above goes from 6 to 4
    // pixels and the one below from 6 to 8.
    const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow - hover * 2, -kShadow, -kShadow - hover * 2);
    // A soft accent shadow: a few widening rings, faint at the edge.
    const double strength = kShadowRest + (kShadowHover - kShadowRest) * hover;
    // The rings are filled, not stroked, so they overlap and the tint builds up towards the card.
    // Each carries a sixth of the strength: about 0.008 at rest and 0.023 at full hover. The 2
    // added to top and bottom shifts the shadow down.
    for (int ring = kShadow; ring > 0; --ring) {
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, strength / kShadow));
        painter.drawRoundedRect(card.adjusted(-ring, -ring + 2, ring, ring + 2), kRadius + ring,
                                kRadius + ring);
    }
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(card, kRadius, kRadius);
    if (isDown()) {
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kHubCardPressedTint));
        painter.drawRoundedRect(card, kRadius, kRadius);
    }
    const int size = tileSize();
    // Placed from the card and not from the widget, so the tile rises with the card while the laid
    // out texts stay still.
    const QRectF tile(card.left() + kPadding, card.center().y() - size / 2.0, size, size);
    painter.setBrush(AppAccent::withOpacity(m_accent, kHubCardTileTint));
    painter.drawRoundedRect(tile, kTileRadius, kTileRadius);
    if (!m_emoji.isEmpty()) {
        painter.setPen(appColors(this).textPrimary);
        painter.setFont(AppFonts::poppins(kEmojiSize));
        painter.drawText(tile, Qt::AlignCenter, m_emoji);
        return;
    }
    // Only the icon form gets here, so kIconTile is the tile's size: (44 - 24) / 2 leaves 10
    // pixels around the icon.
    const double inset = (kIconTile - kTileIcon) / 2.0;
    paintIcon(painter, m_icon, tile.adjusted(inset, inset, -inset, -inset), AppAccent::violet);
}

Task<> openHubPage(QWidget *hub, QWidget *page, std::function<void()> closed)
{
    Navigator *navigator = Navigator::of(hub);
    // Without a navigator nobody takes the page over, so it is deleted here and `closed` does not
    // run.
    if (!navigator) {
        delete page;
        co_return;
    }
    // The hub may be destroyed during the wait; the QPointer then turns null and the callback is
    // skipped.
    QPointer<QWidget> self(hub);
    Task<QVariant> pushed = navigator->pushForResult(page);
    co_await std::move(pushed);
    if (self && closed)
        closed();
}
