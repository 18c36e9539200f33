/*
 * Lets the user pick where the questions of a new live test come from: written by hand or imported
 * from existing tests. Two painted cards carry the choice, with a banner above and another at the
 * bottom. Both routes end in the same composer, opened under a newly made draft id. The import
 * route first waits for the picker, then stores the chosen questions under that id before the
 * composer opens, so the two steps have to share one id and keep their order.
 */
#include "screens/courses/jonli_test_qoshish_screen.h"

#include "l10n/app_localizations.h"
#include "models/client_id.h"
#include "models/jonli_test.h"
#include "screens/courses/jonli_test_controls.h"
#include "screens/tests/test_import_screen.h"
#include "screens/tests/test_tuzish_screen.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using AppAccent::withOpacity;

namespace {

// The tile size and bullet height are used both by the card's fixed height and by its painting, so
// a change here moves both together. The offsets written as plain numbers in those two places have
// to be kept in step by hand.
constexpr int kJonliTestQoshishEmojiTile = 52;
constexpr int kJonliTestQoshishPressMs = 130;
constexpr int kLookMs = 180;
constexpr double kJonliTestQoshishLift = 5;
constexpr double kEmojiGrow = 1.08;
constexpr double kArrowShift = 4;
constexpr int kBulletHeight = 22;

// One source of questions: the whole card is the tap target.
class OptionCard : public jonli::PressControl {
public:
    // The contents are painted rather than laid out as child widgets, so nothing else supplies a
    // height or a name for accessibility tools. The height is therefore added up from the same
    // parts the painting uses: with four bullets, 16 + 52 + 12 + 1 + 10 + 88 + 30 + 12 = 221.
    OptionCard(AppIcon icon, const QString &emoji, const QString &title, const QString &subtitle,
               const QColor &accent, const QStringList &bullets, QWidget *parent)
        : PressControl(kLookMs, kJonliTestQoshishPressMs, parent), m_icon(icon), m_emoji(emoji),
          m_title(title), m_subtitle(subtitle), m_accent(accent), m_bullets(bullets)
    {
        setAccessibleName(title);
        setFixedHeight(16 + kJonliTestQoshishEmojiTile + 12 + 1 + 10 + int(bullets.size()) * kBulletHeight +
                       30 + 12);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // Describes the box for the current hover state: a hovered card gets a stronger and thicker
    // border, a deeper and wider shadow, and a lift of 5.
    Look targetLook() const override
    {
        const AppColorScheme &colors = appColors(this);
        Look look;
        look.fill = colors.card;
        look.border = isHovered() ? withOpacity(m_accent, 0.6) : withOpacity(m_accent, 0.2);
        look.borderWidth = isHovered() ? 1.6 : 1;
        look.shadow = BoxShadow{withOpacity(m_accent, isHovered() ? 0.25 : 0.08),
                                QPointF(0, isHovered() ? 10 : 4), isHovered() ? 22.0 : 12.0, 0};
        look.lift = isHovered() ? kJonliTestQoshishLift : 0;
        return look;
    }
    // A full press, p = 1, shrinks the card to 0.98 of its size.
    double pressScale(double p) const override { return 1 - 0.02 * p; }
    // Draws from top to bottom: box, emoji tile, badge, two text lines, divider, bullets, then the
    // foot. From the divider on, y is a running position, so the foot follows the last bullet
    // whatever their number.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintBox(painter, QRectF(rect()), 20);
        const AppColorScheme &colors = appColors(this);
        // The tile grows around its centre. Hovered, the side is 52 * 1.08 = 56.16, so the origin
        // moves from 16 to 13.92, half of the extra size, and the neighbouring text does not
        // shift.
        const double side = kJonliTestQoshishEmojiTile * (isHovered() ? kEmojiGrow : 1);
        const QRectF tile(16 + (kJonliTestQoshishEmojiTile - side) / 2,
                          16 + (kJonliTestQoshishEmojiTile - side) / 2, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(m_accent, 0.12));
        painter.drawRoundedRect(tile, 14, 14);
        QFont emoji = painter.font();
        // Scales the emoji with its tile: 26 pixels at rest, and 28 when hovered, after 28.08 is
        // cut to a whole number.
        emoji.setPixelSize(int(26 * side / kJonliTestQoshishEmojiTile));
        painter.setFont(emoji);
        painter.setPen(colors.textPrimary);
        painter.drawText(tile, Qt::AlignCenter, m_emoji);
        // Sits 16 from the right edge and is centred on the resting tile's height, so its top is
        // 16 + 10 = 26. The icon inside is 18 wide after the inset of 7 on each side.
        const QRectF badge(width() - 16 - 32, 16 + (kJonliTestQoshishEmojiTile - 32) / 2.0, 32, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(m_accent, 0.14));
        painter.drawEllipse(badge);
        paintIcon(painter, m_icon, badge.adjusted(7, 7, -7, -7), m_accent);
        // Both text lines start at 82 and stop 8 before the badge. On a card 400 wide the badge
        // begins at 352, which leaves 262 for the text.
        const double left = 16 + kJonliTestQoshishEmojiTile + 14;
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(16, 700));
        painter.drawText(QRectF(left, 18, badge.left() - left - 8, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         m_title);
        painter.setPen(colors.textSecondary);
        painter.setFont(AppFonts::poppins(12));
        painter.drawText(QRectF(left, 42, badge.left() - left - 8, 22), Qt::AlignLeft | Qt::AlignVCenter,
                         m_subtitle);
        // The divider lies at 80 and the first bullet row starts at 90. Four rows bring y to 178,
        // so the foot text covers 182 to 206 inside the height of 221.
        double y = 16 + kJonliTestQoshishEmojiTile + 12;
        painter.setPen(QPen(colors.divider, 1));
        painter.drawLine(QPointF(16, y), QPointF(width() - 16, y));
        y += 10;
        painter.setFont(AppFonts::poppins(12, 500));
        for (const QString &bullet : m_bullets) {
            paintIcon(painter, AppIcon::Check, QRectF(16, y + 3, 16, 16), m_accent);
            painter.setPen(colors.textPrimary);
            // Text starts 8 after the check mark and ends 16 before the right edge, matching the
            // left margin.
            painter.drawText(QRectF(40, y, width() - 56, kBulletHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             bullet);
            y += kBulletHeight;
        }
        const double shift = isHovered() ? kArrowShift : 0;
        painter.setPen(m_accent);
        painter.setFont(AppFonts::poppins(12, 700));
        // Space for the arrow's full shift is reserved even at rest, so the word stays put while
        // the arrow moves. The foot ends at width - 42; the arrow spans width - 38 to width - 22,
        // and hovering moves its right end to width - 18, still within the margin of 16.
        const QRectF foot(16, y + 4, width() - 32 - 22 - kArrowShift, 24);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Bosish"));
        paintIcon(painter, AppIcon::ArrowForward, QRectF(foot.right() + 4 + shift, y + 8, 16, 16), m_accent);
    }

private:
    AppIcon m_icon;
    QString m_emoji;
    QString m_title;
    QString m_subtitle;
    QColor m_accent;
    QStringList m_bullets;
};

// A light banner with an icon and one line.
class JonliTestQoshishBanner : public QWidget {
public:
    JonliTestQoshishBanner(AppIcon icon, const QColor &accent, const QString &words, QWidget *parent)
        : QWidget(parent), m_accent(accent)
    {
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(14, 12, 14, 12);
        line->setSpacing(10);
        auto *view = new IconView(icon, 20, TextTone::Primary, this);
        view->setColor(accent);
        // Top alignment keeps the icon beside the first line when the text is taller than the
        // icon; the label takes the remaining width.
        line->addWidget(view, 0, Qt::AlignTop);
        line->addWidget(composerLabel(words, 12, 500, TextTone::Primary, this), 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(m_accent, 0.3), 1));
        painter.setBrush(withOpacity(m_accent, 0.08));
        // The half-pixel inset keeps the whole one-pixel outline inside the widget, since a pen is
        // centred on the path it draws.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QColor m_accent;
};

// The composer is created inside the check, so without a navigator nothing is allocated and the
// tap has no effect. The save handler is left empty and no title is passed, unlike when a saved
// live test is edited.
void openComposer(QWidget *from, const QString &draftId)
{
    if (Navigator *navigator = Navigator::of(from))
        navigator->push(
            new TestTuzishScreen(draftId, {}, false, TestContext::standalone, false, true, std::nullopt));
}

} // namespace

JonliTestQoshishScreen::JonliTestQoshishScreen(QWidget *parent)
    : Page({.body = Body::Fill,
            .maxWidth = kMaxWidth,
            .padding = {20, 20, 20, 20},
            .appBar = true,
            .backArrow = true},
           parent)
{
    setObjectName(QStringLiteral("JonliTestQoshishScreen"));
    column()->setSpacing(14);
    column()->addWidget(new JonliTestQoshishBanner(
        AppIcon::Info, AppAccent::violet,
        QStringLiteral("Jonli test uchun savol bazasini tanlang: yangi tuzing yoki mavjuddan import qiling."),
        columnWidget()));
    column()->addWidget(
        composerLabel(QStringLiteral("Test manbai"), 16, 700, TextTone::Primary, columnWidget()));
    auto *compose =
        new OptionCard(AppIcon::EditNote, QStringLiteral("✏️"), QStringLiteral("Test tuzish"),
                       QStringLiteral("Savollarni qo'lda kiriting"), AppAccent::violet,
                       {QStringLiteral("Variantli savollar"), QStringLiteral("Variantsiz savollar"),
                        QStringLiteral("Rasmli savollar"), QStringLiteral("Savol vaqti")},
                       columnWidget());
    compose->setObjectName(QStringLiteral("composeOption"));
    compose->onTap = [this] { goTestTuzish(); };
    column()->addWidget(compose);
    auto *import =
        new OptionCard(AppIcon::Download, QStringLiteral("📥"), QStringLiteral("Test import qilish"),
                       QStringLiteral("Mavjud testlardan savollarni oling"), AppAccent::green,
                       {QStringLiteral("Kurslar ichidan import"), QStringLiteral("Alohida darslardan import"),
                        QStringLiteral("Savollarni alohida tanlash"), QStringLiteral("Hammasini tanlash")},
                       columnWidget());
    import->setObjectName(QStringLiteral("importOption"));
    import->onTap = [this] { goTestImport();
};
column()->addWidget(import);
// Takes up the spare height, which pushes the second banner to the bottom of the page.
column()->addStretch();
column()->addWidget(new JonliTestQoshishBanner(
    AppIcon::Lightbulb, AppAccent::amber,
    QStringLiteral("Test tuzilib bo'lgandan so'ng jonli test vaqti va sozlamalarini belgilaysiz."),
    columnWidget()));
// Sets the first app bar title; the base constructor cannot call this override, as the derived
// part does not exist yet at that point.
retranslate();
}

void JonliTestQoshishScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Jonli test qo'shish"), QStringLiteral("Add a live test")));
}

// Asks for a new id on each tap, so a composer opened again does not reuse the id of an earlier
// draft.
void JonliTestQoshishScreen::goTestTuzish()
{
    openComposer(this, JonliTest::newId());
}

Task<> JonliTestQoshishScreen::goTestImport()
{
    // The picker may stay open for long, and this screen can be destroyed meanwhile. The guarded
    // pointer lives in the coroutine and is tested first after the wait, before this is used
    // again.
    QPointer<JonliTestQoshishScreen> self(this);
    Task<std::optional<QList<ImportedQuestion>>> opening = TestImportScreen::open(
        this, {ImportSourceType::kurslar, ImportSourceType::darslar, ImportSourceType::testlar});
    const std::optional<QList<ImportedQuestion>> questions = co_await std::move(opening);
    // A picker closed without an answer and one that returns an empty list are treated alike: no
    // draft id is made, no message appears and no composer opens.
    if (!self || !questions || questions->isEmpty())
        co_return;
    // One id serves both calls below. The questions are stored under it before the composer is
    // built with it; a second id there would leave the composer without the imported questions.
    const QString draftId = JonliTest::newId();
    TestTuzishScreen::preloadFromImport(draftId, *questions);
    showCheckedSnackBar(this, QString::number(questions->size()) + QStringLiteral(" ta savol import qilindi"),
                        AppAccent::green, kImportSnackMs);
    openComposer(this, draftId);
}
