/*
 * Lays out a row of gift tile, two texts and a switch, and paints the rounded card behind them. A
 * tap on the switch area does not touch the stored flag: it hands the opposite value to onChanged,
 * and the switch moves only when the owner answers with setPromoEnabled(). Visibility follows
 * setIsPaid() alone and starts off hidden.
 */
#include "widgets/promo_card.h"
#include "widgets/text_label.h"

#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/premium_controls.h"
#include "widgets/tap_tracker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kPromoCardTileTint = 0.1;
constexpr int kPromoCardTileRadius = 10;
// Measured from the widget's edge, while the painted card is inset by 4, 2, 4 and 6 px, so 10, 10,
// 6 and 6 px remain inside it.
constexpr QMargins kPromoCardPadding{14, 12, 10, 12};
constexpr int kPromoCardGap = 12;

class Tile : public QWidget {
public:
    explicit Tile(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(PromoCard::kTileSize, PromoCard::kTileSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::amber, kPromoCardTileTint));
        painter.drawRoundedRect(QRectF(rect()), kPromoCardTileRadius, kPromoCardTileRadius);
        // Centres the icon: (38 - 20) / 2 leaves 9 px on each side.
        const double s = PromoCard::kIconSize;
        paintIcon(painter, AppIcon::GiftCard, QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                  AppAccent::amber, true);
    }
};

} // namespace

PromoCard::PromoCard(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPromoCardPadding);
    row->setSpacing(kPromoCardGap);
    row->addWidget(new Tile(this), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new TextLabel(QStringLiteral("Bir martalik promo kod berish"), this);
    title->setFont(AppFonts::poppins(kTitleSize, 600));
    setTextTone(title, TextTone::Primary);
    auto *body =
        new TextLabel(QStringLiteral("O'quvchiga pullik kontentni bepul ko'rish imkonini bering"), this);
    body->setFont(AppFonts::poppins(kTextSize));
    body->setWordWrap(true);
    // At most two lines.
    body->setMaximumHeight(QFontMetrics(body->font()).lineSpacing() * 2);
    setTextTone(body, TextTone::Hint);
    texts->addWidget(title);
    texts->addWidget(body);
    row->addLayout(texts, 1);
    // This wrapper, not the switch face, carries the cursor, the accessible name and the tap
    // tracker, so switchWidget() returns it.
    m_switchArea = new QWidget(this);
    m_switchArea->setCursor(Qt::PointingHandCursor);
    m_switchArea->setAccessibleName(title->text());
    auto *holder = new QVBoxLayout(m_switchArea);
    holder->setContentsMargins(0, 0, 0, 0);
    m_switch = new SwitchFace(m_switchArea);
    m_switch->setFaceScale(kSwitchScale);
    // The divider colour is looked up from the context widget whenever the function is called; a
    // fixed set of colours would keep the palette of construction time.
    m_switch->setColors([](const QWidget *context) {
        return SwitchFace::Colors{AppAccent::white, AppAccent::amber, AppAccent::white,
                                  appColors(context).divider};
    });
    holder->addWidget(m_switch);
    row->addWidget(m_switchArea, 0, Qt::AlignVCenter);
    auto *taps = new TapTracker(m_switchArea);
    // Reports the opposite of the stored flag without storing it: with m_enabled false, two taps
    // in a row both report true unless setPromoEnabled(true) comes between them.
    taps->onTap = [this] {
        if (onChanged)
            onChanged(!m_enabled);
    };
    // Matches the initial m_paid of false; setIsPaid(true) shows the card.
    hide();
}

void PromoCard::setIsPaid(bool paid)
{
    m_paid = paid;
    setVisible(paid);
}

void PromoCard::setPromoEnabled(bool enabled)
{
    m_enabled = enabled;
    m_switch->showValue(enabled);
}

bool PromoCard::shownSwitchValue() const
{
    return m_switch->shownValue();
}

QWidget *PromoCard::switchWidget() const
{
    return m_switchArea;
}

void PromoCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves room for the shadow inside the widget, most of it below because the shadow is shifted
    // 3 px down: a 300 x 80 widget gets a 292 x 72 card.
    const QRectF box = QRectF(rect()).adjusted(4, 2, -4, -6);
    paintBoxShadow(painter, box, kRadius,
                   {AppAccent::withOpacity(AppAccent::violet, 0.06), QPointF(0, 3), 10, 0});
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(box, kRadius, kRadius);
}
