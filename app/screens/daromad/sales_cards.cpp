/*
 * Provides the building blocks of card lists: a label that shortens its text, a way to pin a
 * label's colour, a bordered card that works as a button, and a scrolling grid. The grid owns its
 * cards; new cards and resizes both go through place(), which chooses columns and gaps from the
 * available width. The label and card report a minimum width of zero so that narrow columns can
 * squeeze them.
 */
#include "screens/daromad/sales_cards.h"

#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/card_grid.h"
#include "widgets/scroll_bar.h"
#include "widgets/transform_effect.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace sales {

ElidedLabel::ElidedLabel(QWidget *parent) : TextLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // The layout ignores the text's own width, so the label takes whatever it is given and
    // paintEvent() shortens to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Without the zero width, a long text would stop its row from shrinking.
    return QSize(0, TextLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    // Only the drawing is shortened; text() still returns the full string.
    painter.drawText(contentsRect(), int(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
}

void setFixedColor(QLabel *label, const QColor &color)
{
    QPalette fixed = label->palette();
    fixed.setColor(QPalette::WindowText, color);
    label->setPalette(fixed);
    // The role selects which palette entry is drawn, so the new colour shows only if the label
    // uses WindowText.
    label->setForegroundRole(QPalette::WindowText);
}

BorderedCard::BorderedCard(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(kPadding);
    m_row->setSpacing(12);
}

void BorderedCard::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

// The focus policy doubles as the flag that paintEvent() reads: without focus there is no hover or
// press tint.
void BorderedCard::setPressable(bool pressable)
{
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize BorderedCard::sizeHint() const
{
    return QSize(300, m_row->sizeHint().height());
}

QSize BorderedCard::minimumSizeHint() const
{
    return QSize(0, m_row->minimumSize().height());
}

void BorderedCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const QColor border = m_border.value_or(colors.divider);
    painter.setPen(QPen(border, hasFocus() ? 2 : 1));
    QColor fill = colors.card;
    if (focusPolicy() != Qt::NoFocus && (underMouse() || isDown()))
        fill = mixColors(fill, AppAccent::violet, isDown() ? 0.08 : 0.04);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

CardGrid::CardGrid(const Look &look, QWidget *parent) : QScrollArea(parent), m_look(look)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new ThemedScrollBar(this));
    m_body = new QWidget;
    m_body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_grid);
    column->addStretch();
    // The margins lie outside the widest content.
    auto *center =
        new ResponsiveCenter(m_body, kMaxWidth + look.margins.left() + look.margins.right(), look.margins);
    center->setAutoFillBackground(false);
    setWidget(center);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

// Takes ownership of the new cards and drops all present ones, so a card already in the grid must
// not be passed again.
void CardGrid::setCards(const QList<QWidget *> &cards)
{
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            card->hide();
            // Deletion waits for the event loop, as the call may come from a card's own handler;
            // hiding it first removes it from view at once.
            card->deleteLater();
        }
        delete item;
    }
    for (QWidget *card : cards)
        m_grid->addWidget(card);
    // Forced, because new cards need placing even if the column count is unchanged.
    place(true);
}

QList<QWidget *> CardGrid::cards() const
{
    return gridCards(m_grid);
}

void CardGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    place(false);
}

void CardGrid::place(bool force)
{
    const int width =
        std::min(viewport()->width() - m_look.margins.left() - m_look.margins.right(), int(kMaxWidth));
    const bool wide = isDesktopWidth(this);
    const int columns = wide ? responsiveColumnCount(kMaxColumns, width, m_look.cellWidth) : 1;
    // Skips needless work while resizing. The wide flag is compared too, since one column can
    // occur in both modes with different gaps.
    if (!force && columns == m_columns && wide == m_wide)
        return;
    m_columns = columns;
    m_wide = wide;
    reflowCards(m_grid, columns, wide ? m_look.wideGap : m_look.narrowGap, kMaxColumns);
    m_grid->setVerticalSpacing(wide ? m_look.wideRowGap : m_look.narrowGap);
}

} // namespace sales
