/*
 * Paints a settings row's card, press tint and icon tile by hand, while the title and the trailing
 * widgets are children in one horizontal layout. The layout's left margin keeps free the place
 * where paintEvent draws the tile. addValue and addChevron make a widget and pass it to
 * addTrailing, which appends it, so trailing parts stand in the order of the calls.
 */
#include "widgets/menu_row.h"
#include "widgets/text_label.h"

#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr double kMenuRowTitleSize = 14;
constexpr double kValueSize = 13;
constexpr double kMenuRowPressedTint = 0.06;
constexpr double kMenuRowTileTint = 0.12;
} // namespace

MenuRow::MenuRow(AppIcon icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    // The title starts at 16 + 38 + 14 = 68 pixels: the painted tile covers 16 to 54, then comes
    // the gap.
    m_row->setContentsMargins(kPaddingX + kIconTile + kTileGap, 12, kPaddingX, 12);
    m_row->setSpacing(8);
    m_title = new TextLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setFont(AppFonts::poppins(kMenuRowTitleSize, 600));
    // The title alone has a stretch, so it takes the spare width and pushes the trailing parts to
    // the right edge.
    m_row->addWidget(m_title, 1);
}

void MenuRow::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void MenuRow::addTrailing(QWidget *widget)
{
    // The row becomes the parent and so deletes the widget along with itself.
    widget->setParent(this);
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
}

QLabel *MenuRow::addValue()
{
    auto *value = new TextLabel(this);
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    value->setFont(AppFonts::poppins(kValueSize, 500));
    setTextTone(value, TextTone::Secondary);
    addTrailing(value);
    return value;
}

IconView *MenuRow::addChevron()
{
    auto *chevron = new IconView(AppIcon::ChevronRight, kChevronSize, TextTone::Hint, this);
    chevron->setObjectName(QStringLiteral("menuRowChevron"));
    // Appended like any other part, so call this last to have the chevron at the end.
    addTrailing(chevron);
    return chevron;
}

void MenuRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(rect(), kRadius, kRadius);
    if (isDown()) {
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kMenuRowPressedTint));
        painter.drawRoundedRect(rect(), kRadius, kRadius);
    }
    const QRectF tile(kPaddingX, (height() - kIconTile) / 2.0, kIconTile, kIconTile);
    painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kMenuRowTileTint));
    painter.drawRoundedRect(tile, kTileRadius, kTileRadius);
    const double inset = (kIconTile - kTileIcon) / 2.0;
    paintIcon(painter, m_icon, tile.adjusted(inset, inset, -inset, -inset), AppAccent::violet);
}
