/*
 * Builds two kinds of sheet on ModalLayer: one that stacks a handle, a title and rows, and one
 * whose height is a share of the layer and can be dragged. In the draggable one, the strip at the
 * top turns mouse movement into vertical steps, and dragBy turns these into a new share within
 * fixed limits. Both use the same title label, handle and measures from BottomSheet. Option rows
 * ask whether they are the current choice as they paint, so a changed choice shows at the next
 * repaint.
 */
#include "widgets/bottom_sheet.h"
#include "widgets/text_label.h"

#include "theme/app_theme.h"
#include "widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The strip at the top of a draggable sheet: the handle in its middle, the whole strip draggable.
class DragStrip : public QWidget {
public:
    static constexpr int kHeight = 24;
    // The callback receives steps in whole pixels, positive downwards.
    DragStrip(QWidget *parent, std::function<void(int)> drag) : QWidget(parent), m_drag(std::move(drag))
    {
        setFixedHeight(kHeight);
        setCursor(Qt::SizeVerCursor);
        auto *handle = new DragHandle(this);
        // Lets presses on the handle reach the strip, which does the dragging.
        handle->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(handle, 0, Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Screen coordinates are needed because the strip moves with the sheet's top edge, so a
        // position inside it would shift during the drag.
        m_lastY = event->globalPosition().y();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const qreal y = event->globalPosition().y();
        // Reports the step since the previous event, not since the press, because dragBy adds each
        // step to the current share.
        m_drag(int(y - m_lastY));
        m_lastY = y;
    }

private:
    std::function<void(int)> m_drag;
    qreal m_lastY = 0;
};

QLabel *newSheetTitle(const QString &title, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    // Any markup in the title is shown as typed, not rendered.
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
    label->setFont(AppFonts::poppins(BottomSheet::kTitleSize, 800));
    label->setContentsMargins(BottomSheet::kTitleInset, 0, 0, 0);
    return label;
}

} // namespace

BottomSheet::BottomSheet(QWidget *anchor, const QString &title) : ModalLayer(anchor, Placement::Bottom)
{
    setCardMargin(kMargin);
    setCardRadius(kRadius);
    QVBoxLayout *column = cardLayout();
    column->setContentsMargins(kPadding);
    column->setSpacing(0);
    // Only a visual handle: it sits here without a DragStrip, so this sheet is not resized by it.
    column->addWidget(new DragHandle(card()), 0, Qt::AlignHCenter);
    column->addSpacing(kHandleGap);
    m_title = newSheetTitle(title, card());
    column->addWidget(m_title);
    column->addSpacing(kTitleGap);
}

// The gap goes before the row, so none is left after the last one, and the first row sits
// kTitleGap + kRowGap below the title. The card becomes the row's parent and deletes it with
// itself.
void BottomSheet::addRow(QWidget *row)
{
    cardLayout()->addSpacing(kRowGap);
    row->setParent(card());
    cardLayout()->addWidget(row);
}

SheetOptionRow::SheetOptionRow(const QString &leading, const QString &label, std::function<bool()> isCurrent,
                               QWidget *parent)
    : QAbstractButton(parent), m_leading(leading), m_isCurrent(std::move(isCurrent))
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kPadding * 2 + 24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SheetOptionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const bool current = isCurrent();
    // The border is drawn centred on this edge, so the inset keeps the outer half of a pen up to
    // 1.5 wide inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(current ? QPen(AppAccent::violet, kCurrentBorder) : Qt::NoPen);
    painter.setBrush(current ? AppAccent::withOpacity(AppAccent::violet, kCurrentTint) : colors.accentSoft);
    painter.drawRoundedRect(box, kRadius, kRadius);

    const QFont leadingFont = AppFonts::poppins(kLeadingSize);
    painter.setFont(leadingFont);
    painter.setPen(colors.textPrimary);
    painter.drawText(QRect(kPadding, 0, static_cast<int>(kLeadingSize) + 10, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_leading);
    // Must be measured with the font the leading text was drawn in, since the label starts after
    // it. An empty leading text has width 0, and the label then starts at kPadding + kLeadingGap.
    const int leadingWidth = QFontMetrics(leadingFont).horizontalAdvance(m_leading);

    const int labelLeft = kPadding + leadingWidth + kLeadingGap;
    painter.setFont(AppFonts::poppins(kLabelSize, current ? 700 : 500));
    painter.setPen(current ? AppAccent::violet : colors.textPrimary);
    // Room for the check mark is kept on every row, current or not, so the label's space does not
    // change with the choice.
    painter.drawText(QRect(labelLeft, 0, width() - labelLeft - kPadding - kCheckSize - 8, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (current)
        paintIcon(
            painter, AppIcon::CheckCircle,
            QRectF(width() - kPadding - kCheckSize, (height() - kCheckSize) / 2.0, kCheckSize, kCheckSize),
            AppAccent::violet, true);
}

// minShare must not exceed maxShare, because std::clamp is undefined otherwise; dragBy relies on
// the same two limits.
DraggableSheet::DraggableSheet(QWidget *anchor, double initialShare, double minShare, double maxShare)
    : ModalLayer(anchor, Placement::Bottom), m_minShare(minShare), m_maxShare(maxShare)
{
    setCardRadius(BottomSheet::kRadius);
    setCardHeightShare(std::clamp(initialShare, minShare, maxShare));
    QVBoxLayout *column = cardLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Added first, so the strip stays at the card's top edge, above any body.
    column->addWidget(new DragStrip(card(), [this](int dy) { dragBy(dy); }));
}

// Moving down is positive and shrinks the sheet, hence the minus: in a layer 800 high, 40 pixels
// down turn a share of 0.6 into 0.55. A layer without height is skipped, as it would divide by
// zero.
void DraggableSheet::dragBy(int dy)
{
    if (height() <= 0)
        return;
    setCardHeightShare(std::clamp(share() - double(dy) / height(), m_minShare, m_maxShare));
}

// Returns the body's column for the caller to fill; its spacing puts kRowGap between the items, so
// no gaps need adding by hand. The top margin is 0 because the strip already leaves space there.
QVBoxLayout *DraggableSheet::addTitledBody(const QString &title)
{
    auto *body = new QWidget(card());
    auto *column = new QVBoxLayout(body);
    const QMargins padding = BottomSheet::kPadding;
    column->setContentsMargins(padding.left(), 0, padding.right(), padding.bottom());
    column->setSpacing(BottomSheet::kRowGap);
    column->addWidget(newSheetTitle(title, body));
    // The stretch gives the body the height left under the strip, so it grows and shrinks with the
    // drag.
    cardLayout()->addWidget(body, 1);
    return column;
}

DragHandle::DragHandle(QWidget *parent) : QWidget(parent)
{
    setFixedSize(BottomSheet::kHandle);
}

void DragHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors(this).divider);
    // A radius of half the height makes the ends fully round.
    painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
}
