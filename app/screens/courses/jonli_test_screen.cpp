/*
 * Builds an intro page for live tests: a glowing header card, a heading, four feature rows and a
 * button that pushes JonliTestQoshishScreen. The constructor makes these seven blocks in display
 * order, wraps each in a holder widget and then overwrites m_blocks with the holders. One
 * AnimationClock drives step(), which asks reveal() for each block's progress and sets the
 * holder's opacity and offset from it. The order of m_blocks is therefore also the order in which
 * the blocks appear. The emoji's tilt and the rows' hover run apart from that entrance, inside
 * their own widget classes.
 */
#include "screens/courses/jonli_test_screen.h"

#include "l10n/app_localizations.h"
#include "screens/courses/jonli_test_controls.h"
#include "screens/courses/jonli_test_qoshish_screen.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/transform_effect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using AppAccent::withOpacity;

namespace {

constexpr int kJonliTile = 52;
// An angle in radians that paintEvent() converts to degrees: 0.06 is about 3.4 degrees to either
// side.
constexpr double kTilt = 0.06;
constexpr int kTiltMs = 1400;
constexpr int kFeatureMs = 180;
constexpr double kFeatureLift = 3;
constexpr double kFeatureIconGrow = 1.1;

// The target on its tile, turning once from one side to the other.
class TiltingEmoji : public QWidget {
public:
    explicit TiltingEmoji(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kJonliTile, kJonliTile);
        // paintEvent() reads this clock, so it has to exist before the first paint. It is started
        // once and not reversed, so the emoji comes to rest at the far end of its turn.
        m_clock = new AnimationClock(kTiltMs, this, [this] { update(); });
        m_clock->forward();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        // Maps the eased progress from 0..1 onto -kTilt..kTilt: 0 gives -0.06, 0.5 gives 0 and 1
        // gives 0.06.
        const double turn = -kTilt + 2 * kTilt * Curves::easeInOut().valueForProgress(m_clock->value());
        // With the origin at the tile's middle the rotation pivots there, and the text rectangle
        // below is laid out around that origin. The tile was painted before the turn, so it stays
        // upright.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(turn * 180 / M_PI);
        QFont font = painter.font();
        font.setPixelSize(26);
        painter.setFont(font);
        painter.setPen(AppAccent::white);
        painter.drawText(QRectF(-kJonliTile / 2.0, -kJonliTile / 2.0, kJonliTile, kJonliTile),
                         Qt::AlignCenter, QStringLiteral("🎯"));
    }

private:
    AnimationClock *m_clock;
};

// One thing a live test offers; it only answers the mouse, a tap does nothing.
class FeatureRow : public ComposerControl {
public:
    FeatureRow(AppIcon icon, const QColor &accent, const QString &title, const QString &subtitle,
               QWidget *parent)
        : ComposerControl(kFeatureMs, Curves::easeOut(), parent), m_icon(icon), m_accent(accent),
          m_title(title), m_subtitle(subtitle)
    {
        setAccessibleName(title);
        // A row has no action, so the keyboard passes it by and the cursor gives no hint that it
        // can be clicked.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFixedHeight(72);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // Describes the look for the current hover state. Scale stays 1 in both states, so hovering
    // shows in the border, shadow and lift without resizing the box.
    Look targetLook() const override
    {
        const AppColorScheme &colors = appColors(this);
        Look look;
        look.fill = colors.card;
        look.border = isHovered() ? m_accent : colors.divider;
        look.shadow =
            isHovered() ? BoxShadow{withOpacity(m_accent, 0.22), QPointF(0, 6), 16, 0} : BoxShadow{};
        look.lift = isHovered() ? kFeatureLift : 0;
        look.scale = 1;
        return look;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintBox(painter, QRectF(rect()), 16);
        const AppColorScheme &colors = appColors(this);
        const double side = 44 * (isHovered() ? kFeatureIconGrow : 1);
        // Half of the growth is taken off the left edge, so the tile grows around a fixed centre.
        // Hovered, side is 48.4 and the left edge moves from 14 to 11.8, while the centre stays at
        // 36.
        const QRectF tile(14 + (44 - side) / 2, (height() - side) / 2, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(m_accent, 0.12));
        painter.drawRoundedRect(tile, 12, 12);
        paintIcon(painter, m_icon, tile.adjusted(side * 0.25, side * 0.25, -side * 0.25, -side * 0.25),
                  m_accent);
        // The text starts after the margin, the unhovered tile and a gap, at 72. It uses the
        // constant 44 rather than side, so the words do not shift when the tile grows.
        const double left = 14 + 44 + 14;
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(14, 700));
        painter.drawText(QRectF(left, 14, width() - left - 14, 22), Qt::AlignLeft | Qt::AlignVCenter,
                         m_title);
        painter.setPen(colors.textSecondary);
        painter.setFont(AppFonts::poppins(12));
        painter.drawText(QRectF(left, 36, width() - left - 14, 22), Qt::AlignLeft | Qt::AlignVCenter,
                         m_subtitle);
    }

private:
    AppIcon m_icon;
    QColor m_accent;
    QString m_title;
    QString m_subtitle;
};

} // namespace

JonliTestScreen::JonliTestScreen(QWidget *parent)
    : Page({.body = Body::Scroll,
            .maxWidth = kMaxWidth,
            .padding = {20, 20, 20, 20},
            .appBar = true,
            .backArrow = true},
           parent)
{
    setObjectName(QStringLiteral("JonliTestScreen"));
    column()->setSpacing(14);

    auto *card = new ComposerCard({16, 16, 16, 16}, 8, columnWidget());
    auto *line = new QHBoxLayout;
    line->setSpacing(14);
    line->addWidget(new TiltingEmoji(card));
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(composerLabel(QStringLiteral("Jonli test"), 18, 800, TextTone::Primary, card));
    words->addWidget(composerLabel(QStringLiteral("O'quvchilar bir vaqtda ishtirok etadi"), 12, 500,
                                   TextTone::Secondary, card));
    line->addLayout(words, 1);
    card->column->addLayout(line);
    auto *glow = new PulseGlow(card, AppAccent::violet, columnWidget());
    // The glow takes the card's own radius so that its corners follow the card's.
    glow->setRadius(ComposerCard::kRadius);
    glow->setObjectName(QStringLiteral("headerCard"));
    m_blocks.append(glow);

    QLabel *heading =
        composerLabel(QStringLiteral("Jonli test imkoniyatlari"), 16, 700, TextTone::Primary, columnWidget());
    m_blocks.append(heading);

    struct Feature {
        AppIcon icon;
        QColor accent;
        const char *title;
        const char *subtitle;
    };
    const Feature features[] = {
        {AppIcon::People, AppAccent::violet, "Bir vaqtda ishtirok",
         "Barcha o'quvchilar bir vaqtda test ishlaydi"},
        {AppIcon::Clock, AppAccent::amber, "Belgilangan vaqt", "Boshlanish va tugash vaqtini belgilaysiz"},
        {AppIcon::Leaderboard, AppAccent::green, "Natijalar", "Barcha ishtirokchilar natijasi ko'rinadi"},
        {AppIcon::EditNote, AppAccent::purple, "Test manbai",
         "Yangi test tuzing yoki mavjuddan import qiling"},
    };
    for (const Feature &f : features) {
        auto *row = new FeatureRow(f.icon, f.accent, QString::fromUtf8(f.title),
                                   QString::fromUtf8(f.subtitle), columnWidget());
        row->setObjectName(QStringLiteral("featureRow"));
        m_blocks.append(row);
    }

    auto *face = new QWidget;
    auto *faceLine = new QHBoxLayout(face);
    faceLine->setContentsMargins(0, 0, 0, 0);
    faceLine->setSpacing(8);
    faceLine->addStretch();
    faceLine->addWidget(new IconView(AppIcon::AddCircle, 22, TextTone::White, face));
    QLabel *label = composerLabel(QStringLiteral("Jonli test qo'shish"), 15, 700, TextTone::White, face);
    // Without wrapping the label keeps to one line, and the stretches on both sides hold it and
    // the icon in the middle of the button.
    label->setWordWrap(false);
    faceLine->addWidget(label);
    faceLine->addStretch();
    auto *button = new ShimmerButton(face, columnWidget());
    button->setObjectName(QStringLiteral("addLiveTest"));
    button->setAccessibleName(QStringLiteral("Jonli test qo'shish"));
    button->setFixedHeight(kButtonHeight);
    // The navigator is looked up at the tap, since the screen is not yet placed in one while it is
    // being constructed. If none is found, the tap does nothing.
    button->onTap = [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new JonliTestQoshishScreen);
    };
    m_blocks.append(button);

    // Each block sits in a holder that carries the entrance, so a block's own effect stays its own.
    for (QWidget *&block : m_blocks) {
        auto *holder = new QWidget(columnWidget());
        auto *holding = new QVBoxLayout(holder);
        holding->setContentsMargins(0, 0, 0, 0);
        // Changing a widget's parent hides it, which is why show() follows once the block is in
        // the holder's layout.
        block->setParent(holder);
        holding->addWidget(block);
        block->show();
        column()->addWidget(holder);
        // The loop variable is a reference, so this replaces the list entry itself. step() then
        // animates the holder and not the block.
        block = holder;
    }
    column()->addStretch();

    m_entranceCtrl = new AnimationClock(kEntranceMs, this, [this] { step(); });
    // Puts the blocks in their starting state, transparent and shifted down, before the clock
    // runs, so they do not flash up in place first. step() reads m_entranceCtrl and m_blocks, so
    // both must be filled by now.
    step();
    m_entranceCtrl->forward();
    retranslate();
}

double JonliTestScreen::reveal(int index, double value)
{
    // Blocks start 0.09 apart and each takes 0.4 of the run. Block 3 at value 0.5 runs from 0.27
    // to 0.67, so t is 0.23 / 0.4 = 0.575, eased to about 0.92. Block 6 ends at 0.94. The cap at
    // 0.6 matters from index 7 on and keeps the end within 1, so the division is never by zero.
    const double start = std::min(0.09 * index, 0.6);
    const double end = std::min(start + 0.4, 1.0);
    const double t = std::clamp((value - start) / (end - start), 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

double JonliTestScreen::entranceValue() const
{
    return m_entranceCtrl->value();
}

void JonliTestScreen::step()
{
    for (int i = 0; i < m_blocks.size(); ++i) {
        const double t = reveal(i, m_entranceCtrl->value());
        TransformEffect *effect = transformOf(m_blocks.at(i));
        effect->setOpacity(t);
        // The offset shrinks as the block fades in: at t = 0.5 it sits 13 below its place, at t =
        // 1 exactly on it.
        effect->setTranslation(QPointF(0, (1 - t) * kDrop));
    }
    // Once the blocks stand, their holders lose the effect: the header's glow and the button's
    // shimmer are effects of their own, and one effect's pass does not draw another inside it.
    if (m_entranceCtrl->value() >= 1.0)
        QTimer::singleShot(0, this, [this] {
            // This runs from the event loop and not inside the tick, because
            // setGraphicsEffect(nullptr) deletes the effect step() has just been using. With
            // `this` as context, the call is dropped if the screen is destroyed first.
            for (QWidget *holder : std::as_const(m_blocks))
                holder->setGraphicsEffect(nullptr);
        });
}

void JonliTestScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Jonli test o'tkazish"), QStringLiteral("Hold a live test")));
}
