/*
 * Draws a group as a clickable card that rises under the pointer, along with the filled, rounded
 * label used for its initial and its student count. Entering or leaving the card sends an animated
 * value towards 1 or 0, and each change moves the card's contents margins and repaints it. The
 * layout and paintEvent both work from those margins, so the children and the painted background
 * move together.
 */
#include "screens/jurnal/guruh_card.h"
#include "widgets/text_label.h"

#include "screens/jurnal/guruh_look.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr double kGuruhCardInitialSize = 20;
constexpr double kGuruhCardNameSize = 16;
constexpr double kGuruhCardDateSize = 12;
constexpr double kGuruhCardChipSize = 12;
constexpr double kGuruhCardChipTint = 0.14;
constexpr int kGuruhCardChipRadius = 10;
constexpr int kGuruhCardChevron = 18;
constexpr int kShadowSteps = 6;
// Opacity of a single shadow layer at rest. The layers overlap, so the shadow is darkest near the
// card and fades outwards.
constexpr double kShadowAlpha = 0.05;
constexpr int kLiftMs = 160;
} // namespace

TintLabel::TintLabel(QWidget *parent) : TextLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
}

void TintLabel::setFill(const QColor &fill, double radius)
{
    m_fill = fill;
    m_radius = radius;
    update();
}

// An invalid colour is allowed and makes paintEvent fall back to the palette's text colour.
void TintLabel::setTextColor(const QColor &color)
{
    m_text = color;
    update();
}

// Measures the text as one line and adds the contents margins, which act as the padding of a chip.
// With margins of 10, 4, 10, 4, a text of 80 by 18 asks for 100 by 26.
QSize TintLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSize text = QFontMetrics(font()).size(Qt::TextSingleLine, this->text());
    return text + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Paints everything itself without the base class. The fill covers the whole widget, while the
// text is centred inside the contents margins.
void TintLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setPen(m_text.isValid() ? m_text : palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignCenter, text());
}

GuruhCard::GuruhCard(const Guruh &guruh, const QString &dateText, QWidget *parent)
    : QAbstractButton(parent), m_guruh(guruh), m_color(parseGuruhColor(guruh.color))
{
    setObjectName(QStringLiteral("guruhCard_") + guruh.id);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(guruh.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The top and bottom margins always add up to kLift, so the card moves without changing its
    // height: at 0 the whole gap is above, at 0.5 it is split (give or take rounding), at 1 it is
    // below.
    m_lift = new AnimatedValue(0, kLiftMs, QEasingCurve::OutCubic, this, [this] {
        const int up = qRound(m_lift->value() * kLift);
        setContentsMargins(0, kLift - up, 0, up);
        update();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(14);
    // The resting state, equal to what the animation callback sets at 0. These margins belong to
    // the widget and come on top of the row's own padding.
    setContentsMargins(0, kLift, 0, 0);

    m_initial = new TintLabel(this);
    m_initial->setObjectName(QStringLiteral("guruhInitial"));
    m_initial->setFixedSize(kTile, kTile);
    m_initial->setFont(AppFonts::poppins(kGuruhCardInitialSize, 700));
    m_initial->setFill(m_color, kTileRadius);
    m_initial->setTextColor(AppAccent::white);
    m_initial->setText(nameInitial(guruh.name, QStringLiteral("G")));
    row->addWidget(m_initial);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new TextLabel(this);
    m_name->setObjectName(QStringLiteral("guruhName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(AppFonts::poppins(kGuruhCardNameSize, 700));
    m_name->setText(guruh.name);
    m_date = new TextLabel(this);
    m_date->setObjectName(QStringLiteral("guruhDate"));
    m_date->setFont(AppFonts::poppins(kGuruhCardDateSize));
    setTextTone(m_date, TextTone::Secondary);
    m_date->setText(dateText);
    // The stretches above and below keep name and date together at mid-height.
    texts->addStretch();
    texts->addWidget(m_name);
    texts->addWidget(m_date);
    texts->addStretch();
    row->addLayout(texts, 1);

    auto *trailing = new QVBoxLayout;
    trailing->setSpacing(6);
    m_count = new TintLabel(this);
    m_count->setObjectName(QStringLiteral("guruhCount"));
    m_count->setFont(AppFonts::poppins(kGuruhCardChipSize, 600));
    // Feeds TintLabel::sizeHint, so the chip grows with its text.
    m_count->setContentsMargins(10, 4, 10, 4);
    m_count->setFill(AppAccent::withOpacity(m_color, kGuruhCardChipTint), kGuruhCardChipRadius);
    // rgb() drops any transparency of the group's colour, which keeps the text opaque on its faint
    // tint.
    m_count->setTextColor(QColor(m_color.rgb()));
    m_count->setText(QString::number(guruh.students.size()) + QStringLiteral(" ta o'quvchi"));
    trailing->addWidget(m_count, 0, Qt::AlignRight);
    trailing->addWidget(new IconView(AppIcon::ChevronRight, kGuruhCardChevron, TextTone::Hint, this), 0,
                        Qt::AlignRight);
    row->addLayout(trailing);
}

void GuruhCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QMargins margins = contentsMargins();
    // The same margins that position the children, with 2 pixels more at the sides and the bottom
    // left for the shadow.
    const QRectF box = QRectF(rect()).adjusted(2, margins.top(), -2, -margins.bottom() - 2);
    // A soft shadow in the group's colour, deeper while the card is raised.
    const double lift = m_lift->value();
    painter.setPen(Qt::NoPen);
    // Runs from the widest layer to the narrowest. At rest, layer 6 has a spread of 6: 3 pixels
    // wider on each side, its top 3 lower and its bottom 6 lower. Fully raised, the spread doubles
    // to 12. What falls outside the widget is clipped.
    for (int i = kShadowSteps; i > 0; --i) {
        QColor shade = m_color;
        // Goes from 0.05 at rest to 0.1 when raised, scaled by the colour's own alpha and clamped
        // to the range setAlphaF accepts.
        shade.setAlphaF(std::clamp(kShadowAlpha * (1 + lift) * m_color.alphaF(), 0.0, 1.0));
        painter.setBrush(shade);
        const double spread = i * (1 + lift);
        painter.drawRoundedRect(box.adjusted(-spread / 2, spread / 2, spread / 2, spread),
                                kRadius + spread / 2, kRadius + spread / 2);
    }
    // Drawn last, over the inner part of the shadow layers.
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(box, kRadius, kRadius);
}

void GuruhCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    // Sets only the target; the callback given to m_lift in the constructor does the moving and
    // repainting.
    m_lift->animateTo(1);
    QAbstractButton::enterEvent(event);
}

void GuruhCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_lift->animateTo(0);
    QAbstractButton::leaveEvent(event);
}
