/*
 * Builds the hub of one lesson, a header above four cards, and keeps its texts in step with the
 * lesson store. Each card opens a page on a copy of m_lesson, and what that page saves comes back
 * through the store rather than from the page. refreshLesson() looks the lesson up there by id and
 * replaces m_lesson, then refresh() writes m_lesson into the header and the card subtitles. The
 * labels and cards must therefore exist before either of them runs.
 */
#include "screens/lessons/lesson_edit_screen.h"

#include "l10n/app_localizations.h"
#include "screens/lessons/lesson_edit_pages.h"
#include "screens/lessons/lesson_topics_page.h"
#include "screens/tests/composer_controls.h"
#include "screens/wizard/wizard_structure_page.h"
#include "state/lesson_state.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/hub_card.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kLessonEditPadding = 16;
constexpr int kLessonEditEmojiTile = 40;
constexpr double kLessonEditEmojiSize = 20;
constexpr double kLessonEditNameSize = 16;
// Width in pixels at which the name is cut: 700 - 120 = 580. The header's side margins (32), the
// emoji tile (40) and the gap beside it (14) already take 86 of those 120.
constexpr int kNameRoom = LessonEditScreen::kMaxWidth - 120;

} // namespace

LessonEditScreen::LessonEditScreen(Lesson lesson, QWidget *parent)
    : Page({.body = Page::Body::Scroll,
            .maxWidth = kMaxWidth,
            .padding =
                QMargins(kLessonEditPadding, kLessonEditPadding, kLessonEditPadding, kLessonEditPadding),
            .appBar = true,
            .backArrow = true},
           parent),
      m_lesson(std::move(lesson))
{
    setObjectName(QStringLiteral("LessonEditScreen"));
    QWidget *host = columnWidget();
    column()->setSpacing(2);
    // The cards draw their shadow inside their own edges: the header and the question line up
    // with the cards' faces.
    auto *lead = new QVBoxLayout;
    lead->setContentsMargins(HubCard::kShadow, 0, HubCard::kShadow, 0);
    lead->setSpacing(20);
    auto *header = new TintedCard(host);
    header->setObjectName(QStringLiteral("hubHeader"));
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(14);
    m_emoji = contentEmojiTile(QString(), kLessonEditEmojiTile, kLessonEditEmojiSize, header);
    m_emoji->setObjectName(QStringLiteral("hubEmoji"));
    line->addWidget(m_emoji, 0, Qt::AlignVCenter);
    m_name = composerLabel(QString(), kLessonEditNameSize, 700, TextTone::Primary, header);
    m_name->setObjectName(QStringLiteral("hubTitle"));
    m_name->setWordWrap(false);
    line->addWidget(m_name, 1);
    lead->addWidget(header);
    lead->addWidget(
        composerLabel(QStringLiteral("Qaysi bo'limni tahrir qilasiz?"), 15, 700, TextTone::Primary, host));
    column()->addLayout(lead);

    // One row per card, in the order shown on screen. `kept` is the address of the pointer that
    // receives the created card, so the loop can fill members and a local alike.
    struct Card {
        const char *name;
        AppIcon icon;
        const char *title;
        void (LessonEditScreen::*open)();
        HubCard **kept;
    };
    // Stays local because its subtitle is fixed text set once below; the other three cards are
    // members since refresh() rewrites their subtitles.
    HubCard *infoCard = nullptr;
    const Card cards[] = {
        {"infoCard", AppIcon::Image, "Alohida dars rasmi, nomi, tavsifi", &LessonEditScreen::openInfo,
         &infoCard},
        {"priceCard", AppIcon::Payments, "Alohida dars narxi, promo kod", &LessonEditScreen::openPrice,
         &m_priceCard},
        {"topicsCard", AppIcon::ListBulleted, "Alohida dars tarkibidagi mavzular",
         &LessonEditScreen::openTopics, &m_topicsCard},
        {"specialModeCard", AppIcon::Lock, "Maxsus kurs rejimi", &LessonEditScreen::openSpecialMode,
         &m_modeCard},
    };
    for (const Card &c : cards) {
        auto *card = new HubCard(c.icon, QString::fromUtf8(c.title), QString(), host);
        card->setObjectName(QString::fromLatin1(c.name));
        connect(card, &QAbstractButton::clicked, this, c.open);
        column()->addWidget(card);
        *c.kept = card;
    }
    infoCard->setSubtitle(QStringLiteral("Emoji, nom va tavsifni tahrirlash"));
    column()->addStretch();
    // Comes after the loop because it ends in refresh(), which uses the labels and the three kept
    // cards without null checks. It shows the lesson passed in, whatever the store holds.
    retranslate();
    bindStore<LessonState>(&LessonEditScreen::refreshLesson);
}

QString LessonEditScreen::priceLine(const Lesson &lesson)
{
    if (lesson.isFree)
        return QStringLiteral("Bepul dars");
    // The fraction is cut, not rounded, and digits are not grouped: 15000.9 gives "Narx: 15000
    // so'm".
    return QStringLiteral("Narx: ") + QString::number(qint64(std::trunc(lesson.price))) +
           QStringLiteral(" so'm");
}

QString LessonEditScreen::topicsLine(const Lesson &lesson)
{
    return QString::number(lesson.topics.size()) + QStringLiteral(" ta mavzu");
}

QString LessonEditScreen::specialModeLine(const Lesson &lesson)
{
    if (!lesson.isSpecialModeEnabled)
        return QStringLiteral("O'chirilgan — testlar doim ochiq");
    // A whole share prints without decimals: 80 gives "Yoqilgan — video 80% kerak".
    return QStringLiteral("Yoqilgan — video ") + QString::number(lesson.videoRequiredPercent) +
           QStringLiteral("% kerak");
}

void LessonEditScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Darsni tahrirlash"), QStringLiteral("Edit lesson")));
    refresh();
}

// Without a store, or when no stored lesson has this id, m_lesson keeps its last known value and
// the hub goes on showing it. The texts are rewritten in every case.
void LessonEditScreen::refreshLesson()
{
    if (LessonState *store = bound<LessonState>()) {
        const QList<Lesson> lessons = store->lessons();
        for (const Lesson &stored : lessons) {
            if (stored.id == m_lesson.id) {
                m_lesson = stored;
                break;
            }
        }
    }
    refresh();
}

void LessonEditScreen::refresh()
{
    m_emoji->setText(m_lesson.emoji);
    // The label does not wrap, so a name wider than kNameRoom is shortened here with an ellipsis
    // at its end. The accessible name set next keeps the full text.
    m_name->setText(QFontMetrics(m_name->font()).elidedText(m_lesson.name, Qt::ElideRight, kNameRoom));
    m_name->setAccessibleName(m_lesson.name);
    m_priceCard->setSubtitle(priceLine(m_lesson));
    m_topicsCard->setSubtitle(topicsLine(m_lesson));
    m_modeCard->setSubtitle(specialModeLine(m_lesson));
}

// Shared by the four open methods. The callback takes the store's copy again, so the cards show
// what the page saved.
Task<> LessonEditScreen::openSubScreen(QWidget *page)
{
    return openHubPage(this, page, [this] { refreshLesson(); });
}

// The page takes its lesson by value: a later refresh of m_lesson here does not change the copy
// the page was opened with. The same holds for the three methods below.
void LessonEditScreen::openInfo()
{
    openSubScreen(new LessonInfoPage(m_lesson));
}

void LessonEditScreen::openPrice()
{
    openSubScreen(new LessonPricePage(m_lesson));
}

void LessonEditScreen::openTopics()
{
    openSubScreen(new LessonTopicsPage(m_lesson));
}

void LessonEditScreen::openSpecialMode()
{
    openSubScreen(new LessonSpecialModePage(m_lesson));
}
