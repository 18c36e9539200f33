/*
 * Builds a screen that offers three kinds of advertisement as tappable cards and pushes the
 * matching form through the Navigator. One entrance clock drives the banner, the section title and
 * the cards: each sits in a holder whose effect is set from the clock by its index, and the
 * holders lose their effects once the clock completes. A card has two animated values of its own,
 * tap and hover, and one function turns both into scale, opacity and lift. A tap plays its
 * animation first; the action that creates and pushes the form runs when that animation ends.
 */
#include "screens/reklama/reklama_joylash_screen.h"

#include "l10n/app_localizations.h"
#include "screens/reklama/kitob_reklama_screen.h"
#include "screens/reklama/markaz_reklama_screen.h"
#include "theme/animation.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/transform_effect.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kReklamaJoylashBannerRadius = 20;
constexpr int kReklamaJoylashCardRadius = 18;
constexpr int kReklamaJoylashTileSize = 56;
constexpr double kRevealShift = 26;
// A fraction of the entrance clock, like kRevealLength: with kEntranceMs at 900, neighbours start
// 81 ms apart and each one runs for 360 ms.
constexpr double kReklamaJoylashRevealStep = 0.09;
constexpr double kRevealLength = 0.4;
constexpr double kReklamaJoylashHoverLift = 4;
// At the end of a tap the card stands at 1.05 of its size and, through kTapFade, at an opacity of
// 0.65.
constexpr double kTapGrowth = 0.05;
constexpr double kTapFade = 0.35;
constexpr double kHoverScale = 1.02;
constexpr double kTileHoverScale = 1.08;
const QColor kBookAccent{0x8B, 0x5C, 0xF6};
const QColor kCentreAccent{0xF5, 0x9E, 0x0B};
const QColor kSchoolAccent{0x0E, 0xA5, 0xE9};

// Fast at first and slow towards the end: 0.5 gives 1 - 0.125 = 0.875. The argument must lie in 0
// to 1, which reveal() ensures by clamping.
double easeOutCubic(double t)
{
    const double u = 1 - t;
    return 1 - u * u * u;
}

// The banner's emoji, rocked once from one side to the other.
class RockingEmoji : public QWidget {
public:
    explicit RockingEmoji(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(64, 64);
        // The angle starts where the animation starts, so a paint before its first tick does not
        // show the emoji upright.
        m_angle = -ReklamaJoylashScreen::kRock;
        animate(this, -ReklamaJoylashScreen::kRock, ReklamaJoylashScreen::kRock,
                ReklamaJoylashScreen::kRockMs, Curves::easeInOut(), [this](const QVariant &value) {
                    m_angle = value.toDouble();
                    update();
                });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // With the origin in the middle the rotation turns about the emoji's centre, and the text
        // box runs from -32 to 32 on both axes.
        painter.translate(width() / 2.0, height() / 2.0);
        // The angle is kept in radians while QPainter takes degrees: 0.08 becomes about 4.6.
        painter.rotate(m_angle * 180.0 / 3.141592653589793);
        painter.setFont(AppFonts::poppins(36));
        painter.drawText(QRectF(-32, -32, 64, 64), Qt::AlignCenter, QStringLiteral("📢"));
    }

private:
    double m_angle = 0;
};

// The purple gradient box of the banner.
class ReklamaJoylashBanner : public QWidget {
public:
    explicit ReklamaJoylashBanner(QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(22, 20, 22, 22);
        column->setSpacing(8);
        column->addWidget(new RockingEmoji(this));
        QLabel *title = makeLabel(QStringLiteral("Nimani tanitmoqchisiz?"), 20, 800, TextTone::White, this);
        title->setWordWrap(true);
        column->addWidget(title);
        QLabel *line = makeLabel(QStringLiteral("Reklama turini tanlang va keng auditoriyaga yeting"), 13.5,
                                 QFont::Normal, TextTone::White, this);
        line->setWordWrap(true);
        column->addWidget(line);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
        painter.drawRoundedRect(QRectF(rect()), kReklamaJoylashBannerRadius, kReklamaJoylashBannerRadius);
    }
};

} // namespace

// The emoji tile of a card, grown about its centre under the mouse.
class AdTypeCard::Tile : public QWidget {
public:
    Tile(const QString &emoji, const QColor &accent, QWidget *parent) : QWidget(parent), m_accent(accent)
    {
        // Six pixels more than the box, so that the hovered box still fits: 56 * 1.08 = 60.48
        // inside 62.
        setFixedSize(kReklamaJoylashTileSize + 6, kReklamaJoylashTileSize + 6);
        m_grow = new AnimatedValue(1, 200, Curves::easeOutBack(), this, [this] { update(); });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel *label = makeLabel(emoji, 26, QFont::Normal, TextTone::Primary, this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    void setHovered(bool hovered) { m_grow->animateTo(hovered ? kTileHoverScale : 1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Only the painted box grows; the emoji is a child label and keeps its size.
        const double side = kReklamaJoylashTileSize * m_grow->value();
        const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_accent, 0.14));
        painter.drawRoundedRect(box, 16, 16);
    }

private:
    QColor m_accent;
    AnimatedValue *m_grow = nullptr;
};

// The order matters at the end: apply reads m_effect, m_tap and m_hover, so all three must exist
// before an animation ticks.
AdTypeCard::AdTypeCard(const QString &emoji, const QString &title, const QString &subtitle,
                       const QColor &accent, const QStringList &tags, std::function<void()> action,
                       QWidget *parent)
    : QAbstractButton(parent), m_accent(accent), m_action(std::move(action))
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    m_tile = new Tile(emoji, accent, this);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *titleLabel = makeLabel(title, 16, QFont::Bold, TextTone::Primary, this);
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    QLabel *sub = makeLabel(subtitle, 12.5, QFont::Normal, TextTone::Secondary, this);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    auto *tagRow = new QHBoxLayout;
    tagRow->setSpacing(6);
    for (const QString &tag : tags) {
        QLabel *label = makeLabel(tag, 11, QFont::DemiBold, TextTone::Primary, this);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, accent);
        label->setPalette(palette);
        label->setContentsMargins(8, 3, 8, 3);
        label->setAutoFillBackground(false);
        label->setObjectName(QStringLiteral("adTypeTag"));
        tagRow->addWidget(label);
    }
    tagRow->addStretch(1);
    texts->addLayout(tagRow);
    row->addLayout(texts, 1);
    auto *arrow = new IconView(AppIcon::ArrowForward, 22, TextTone::Primary, this);
    arrow->setColor(accent);
    m_arrow = arrow;
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    // Has to follow the last child added: tile, labels and arrow let the mouse through, so press
    // and hover belong to the card as a whole.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_effect = new TransformEffect(this);
    setGraphicsEffect(m_effect);
    // Both animations call this, and each call sets the whole transform from both values. Half-way
    // through a tap the scale is 1.025 and the opacity 0.825.
    auto apply = [this] {
        const double v = m_tap->value();
        // The hover scale counts only while the tap value is 0. Under the mouse the card thus ends
        // a tap at 1.05, not at 1.05 * 1.02.
        const double k = m_hovered && v == 0 ? kHoverScale : 1;
        m_effect->setScale((1 + kTapGrowth * v) * k);
        m_effect->setOpacity(1 - kTapFade * v);
        m_effect->setTranslation(QPointF(0, -kReklamaJoylashHoverLift * m_hover->value()));
        update();
    };
    m_tap = new AnimationClock(kTapMs, this, apply);
    m_hover = new AnimatedValue(0, kHoverMs, Curves::easeOut(), this, apply);
    // The action may destroy the card, so the card is touched afterwards only if the guarded
    // pointer still holds it. Reversing the clock brings back full opacity and the resting scale.
    connect(m_tap, &AnimationClock::completed, this, [this] {
        QPointer<AdTypeCard> self(this);
        if (m_action)
            m_action();
        if (self)
            self->m_tap->reverse();
    });
    connect(this, &QAbstractButton::clicked, this, &AdTypeCard::handleTap);
}

// Starts the clock and nothing else; m_action is called by the completed handler from the
// constructor, about kTapMs later.
void AdTypeCard::handleTap()
{
    // A tap during the run towards 1 joins it: the action runs once, where it ends.
    m_tap->forward();
}

void AdTypeCard::enterEvent(QEnterEvent *event)
{
    // The flag changes at once while m_hover glides, and apply reads both, so the flag is set
    // before the animation starts.
    m_hovered = true;
    m_hover->animateTo(1);
    m_tile->setHovered(true);
    QAbstractButton::enterEvent(event);
}

void AdTypeCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_hover->animateTo(0);
    m_tile->setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void AdTypeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = m_hover->value();
    // The border grows from 1.2 to 1.8 px under the mouse. Half of it, at most 0.9 px, falls
    // outside the box, and the inset of 1 px keeps that from being cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(AppAccent::withOpacity(m_accent, 0.25 + 0.35 * h), 1.2 + 0.6 * h));
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(box, kReklamaJoylashCardRadius, kReklamaJoylashCardRadius);
    // Under the mouse the card takes a tint of its accent.
    if (h > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_accent, 0.05 * h));
        painter.drawRoundedRect(box, kReklamaJoylashCardRadius, kReklamaJoylashCardRadius);
    }
}

// Gives each index its own window on the clock. Element 2 runs from 0.18 to 0.58; at 0.38, t is
// 0.5, the opacity 0.875 and the shift 0.125 * 26 = 3.25 px. Before its window an element is
// transparent and 26 px low, after it opaque and in place.
ReklamaJoylashScreen::Reveal ReklamaJoylashScreen::reveal(int index, double value)
{
    // The cap at 0.6, reached from index 7 on, leaves the full length of 0.4 before 1. Late
    // elements still finish with the clock, and the divisor below cannot become 0.
    const double start = std::clamp(index * kReklamaJoylashRevealStep, 0.0, 0.6);
    const double end = std::clamp(start + kRevealLength, 0.0, 1.0);
    const double t = std::clamp((value - start) / (end - start), 0.0, 1.0);
    const double e = easeOutCubic(t);
    return {e, (1 - e) * kRevealShift};
}

ReklamaJoylashScreen::ReklamaJoylashScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent)
{
    setObjectName(QStringLiteral("ReklamaJoylashScreen"));
    m_entrance = new AnimationClock(kEntranceMs, this, [this] { stepReveal(); });

    auto *banner = new ReklamaJoylashBanner(this);
    banner->setObjectName(QStringLiteral("adEntryBanner"));
    auto *glow = new PulseGlow(banner, AppAccent::violet, this);
    glow->setRadius(kReklamaJoylashBannerRadius);
    addRevealed(0, glow);
    QLabel *section = makeLabel(QStringLiteral("Reklama turini tanlang"), TextStyleName::Heading3, this);
    section->setObjectName(QStringLiteral("adEntrySection"));
    addRevealed(1, section);

    QPointer<ReklamaJoylashScreen> self(this);
    // Takes a factory instead of a screen: the form is created at the tap, and only if this page
    // is alive and has a Navigator, so no screen is made that nobody takes over.
    auto open = [self](auto make) {
        return [self, make] {
            if (!self)
                return;
            if (Navigator *navigator = Navigator::of(self))
                navigator->push(make());
        };
    };
    auto *book = new AdTypeCard(QStringLiteral("📖"), QStringLiteral("Kitobimni tanitaman"),
                                QStringLiteral("O'quv qo'llanma va kitoblar reklamasi"), kBookAccent,
                                {QStringLiteral("Kitob"), QStringLiteral("O'quv qo'llanma")},
                                open([] { return new KitobReklamaScreen; }), this);
    book->setObjectName(QStringLiteral("adTypeBook"));
    // This card and the school card open the same screen class and differ in the flag they pass,
    // false here and true there.
    auto *centre =
        new AdTypeCard(QStringLiteral("🏫"), QStringLiteral("O'quv markazimni tanitaman"),
                       QStringLiteral("Ta'lim markazi va kurslar reklamasi"), kCentreAccent,
                       {QStringLiteral("Markaz"), QStringLiteral("Kurslar"), QStringLiteral("Guruhlar")},
                       open([] { return new MarkazReklamaScreen(false); }), this);
    centre->setObjectName(QStringLiteral("adTypeCentre"));
    auto *school = new AdTypeCard(QStringLiteral("🏛️"), QStringLiteral("Maktabimni tanitaman"),
                                  QStringLiteral("Maktab va oylik to'lov haqida reklama"), kSchoolAccent,
                                  {QStringLiteral("Maktab"), QStringLiteral("Oylik to'lov")},
                                  open([] { return new MarkazReklamaScreen(true); }), this);
    school->setObjectName(QStringLiteral("adTypeSchool"));
    addRevealed(2, book);
    addRevealed(3, centre);
    addRevealed(4, school);
    column()->setSpacing(16);
    column()->addStretch(1);
    retranslate();
    // Puts the elements into their starting state before the clock runs, so they do not show in
    // place for a frame.
    stepReveal();
    m_entrance->forward();
    // The clean-up waits for the event loop, so no effect is deleted while the clock is still
    // delivering its signal.
    connect(m_entrance, &AnimationClock::completed, this, [this] {
        // Settled: the cards draw through their own effects only.
        QTimer::singleShot(0, this, [this] {
            // Setting a null effect deletes the old one, which leaves the pointers in m_revealed
            // dangling; the list must be cleared in the same go. After that stepReveal has nothing
            // to walk.
            for (auto &[holder, effect] : m_revealed)
                holder->setGraphicsEffect(nullptr);
            m_revealed.clear();
        });
    });
}

// The order of the calls decides the place in the column, the index only the moment at which the
// element comes in.
void ReklamaJoylashScreen::addRevealed(int index, QWidget *child)
{
    // The element sits in a holder that fades and slides it in, so its own effects stay its own.
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("revealHolder"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    auto *effect = new TransformEffect(holder);
    holder->setGraphicsEffect(effect);
    // stepReveal reads the index back from this property, since m_revealed keeps just the holder
    // and its effect.
    holder->setProperty("revealIndex", index);
    column()->addWidget(holder);
    m_revealed.append({holder, effect});
}

void ReklamaJoylashScreen::stepReveal()
{
    for (auto &[holder, effect] : m_revealed) {
        const Reveal r = reveal(holder->property("revealIndex").toInt(), m_entrance->value());
        effect->setOpacity(r.opacity);
        effect->setTranslation(QPointF(0, r.shift));
    }
}

void ReklamaJoylashScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Reklama joylash"), QStringLiteral("Place an ad")));
}
