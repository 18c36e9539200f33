/*
 * Builds the face of a statistic card and hands it to ZoomInCard, which does the hovering, zooming
 * and tap reporting. makeFace() assembles the tile, chevron and two empty labels and names the
 * labels; the StatCard constructor finds them again by those names. From then on the labels
 * themselves hold the figure and caption, and the getters read them back.
 */
#include "widgets/stat_card.h"
#include "widgets/text_label.h"

#include "theme/app_theme.h"
#include "widgets/transform_effect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr QMargins kStatCardPadding{16, 16, 16, 16};
// Free border around the painted card for its shadow; Face insets its box by it and makeFace()
// adds it to the padding, so both must agree.
constexpr int kShadowRoom = 6;

// The card under the figures: the theme's card colour on a soft violet shadow.
class Face : public QWidget {
public:
    explicit Face(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The top gets half the room, as the shadow falls downwards: a 200 x 120 face paints a 188
        // x 111 box.
        const QRectF box =
            QRectF(rect()).adjusted(kShadowRoom, kShadowRoom / 2.0, -kShadowRoom, -kShadowRoom);
        paintBoxShadow(painter, box, StatCard::kRadius,
                       {AppAccent::withOpacity(AppAccent::violet, 0.08), QPointF(0, 4), 12, 0});
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).card);
        painter.drawRoundedRect(box, StatCard::kRadius, StatCard::kRadius);
    }
};

class IconTile : public QWidget {
public:
    IconTile(AppIcon icon, const QColor &background, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_background(background)
    {
        setFixedSize(StatCard::kTileSize, StatCard::kTileSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(QRectF(rect()), StatCard::kTileRadius, StatCard::kTileRadius);
        // Centres the icon, leaving (40 - 20) / 2 = 10 px around it.
        const double s = StatCard::kIconSize;
        paintIcon(painter, m_icon, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppAccent::violet,
                  true);
    }

private:
    AppIcon m_icon;
    QColor m_background;
};

QWidget *makeFace(AppIcon icon, const QColor &iconBackground)
{
    // Has no parent yet, since this runs while the arguments for StatCard's base class are being
    // evaluated.
    auto *face = new Face;
    auto *column = new QVBoxLayout(face);
    // Adds the shadow room to the padding, giving 22, 19, 22 and 22 px, so the content sits 16 px
    // inside the painted box on every side.
    column->setContentsMargins(kStatCardPadding +
                               QMargins(kShadowRoom, kShadowRoom / 2, kShadowRoom, kShadowRoom));
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->addWidget(new IconTile(icon, iconBackground, face));
    // Pushes the tile to the left end and the chevron to the right.
    top->addStretch();
    top->addWidget(new IconView(AppIcon::ForwardChevron, StatCard::kChevronSize, TextTone::Hint, face), 0,
                   Qt::AlignVCenter);
    column->addLayout(top);
    column->addSpacing(12);
    auto *value = new TextLabel(face);
    // The StatCard constructor looks both labels up by name; a name changed here must change there
    // too.
    value->setObjectName(QStringLiteral("statValue"));
    value->setFont(AppFonts::poppins(StatCard::kValueSize, 800));
    setTextTone(value, TextTone::Primary);
    auto *label = new TextLabel(face);
    label->setObjectName(QStringLiteral("statLabel"));
    label->setFont(AppFonts::poppins(StatCard::kLabelSize));
    setTextTone(label, TextTone::Secondary);
    column->addWidget(value);
    column->addWidget(label);
    return face;
}

} // namespace

StatCard::StatCard(AppIcon icon, const QColor &iconBackground, QWidget *parent)
    : ZoomInCard(makeFace(icon, iconBackground), kHoverScale, kZoomScale, parent)
{
    // The labels can be fetched only now: makeFace() runs before this class's members are
    // initialised, so it could not store them itself. The setters and getters rely on both being
    // found.
    m_value = child()->findChild<QLabel *>(QStringLiteral("statValue"));
    m_label = child()->findChild<QLabel *>(QStringLiteral("statLabel"));
}

void StatCard::setValue(const QString &value)
{
    m_value->setText(value);
}

void StatCard::setLabel(const QString &label)
{
    m_label->setText(label);
    // The caption doubles as the card's accessible name; setValue() leaves that name alone.
    setAccessibleName(label);
}

QString StatCard::value() const
{
    return m_value->text();
}

QString StatCard::label() const
{
    return m_label->text();
}
