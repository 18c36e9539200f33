/*
 * Builds the course hub from a local copy of the course: a summary card on top and a table of
 * cards, each tied to a method that opens one page. The copy feeds both sides, since showCourse()
 * draws the summary from it and every page opened here starts from it. refreshCourse() renews it
 * from CourseState, on the store binding and again through the callback given to openHubPage().
 * The labels have to exist before showCourse() runs, so the constructor builds them first and
 * binds the store last.
 */
#include "screens/courses/course_edit_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/contents/library_model.h"
#include "screens/courses/course_edit_pages.h"
#include "screens/courses/course_topics_page.h"
#include "screens/wizard/wizard_structure_page.h"
#include "state/course_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/card_controls.h"
#include "widgets/hub_card.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kCourseEditPadding = 16;
constexpr int kCourseEditGap = 12;
// The pixel width past which the course name in the summary is cut with an ellipsis.
constexpr int kNameWidth = 420;

// One row of the card table. The texts are UTF-8 literals and `open` is a member function pointer,
// so a further card needs only a new row and a method without arguments.
struct CardSpec {
    const char *name;
    const char *emoji;
    const char *title;
    const char *subtitle;
    QColor accent;
    void (CourseEditScreen::*open)();
};

} // namespace

CourseEditScreen::CourseEditScreen(Course course, QWidget *parent)
    : Page({.body = Page::Body::Scroll,
            .maxWidth = kMaxWidth,
            .padding =
                QMargins(kCourseEditPadding, kCourseEditPadding, kCourseEditPadding, kCourseEditPadding),
            .appBar = true,
            .backArrow = true},
           parent),
      m_course(std::move(course))
{
    setObjectName(QStringLiteral("CourseEditScreen"));
    QWidget *host = columnWidget();
    column()->setSpacing(kCourseEditGap);

    auto *summary = new SurfaceCard(host);
    summary->setObjectName(QStringLiteral("courseSummary"));
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    // The tile starts without an emoji; showCourse() fills it in, as it does the name, price and
    // status.
    m_emoji = contentEmojiTile(QString(), kSummaryTile, kSummaryEmoji, summary);
    m_emoji->setObjectName(QStringLiteral("summaryEmoji"));
    row->addWidget(m_emoji);
    auto *words = new QVBoxLayout;
    words->setSpacing(4);
    m_name = new TextLabel(summary);
    m_name->setObjectName(QStringLiteral("summaryName"));
    // The name is typed by a user, and QLabel would otherwise guess the format and could render
    // something like "<b>x</b>" as markup.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(AppFonts::poppins(16, 700));
    words->addWidget(m_name);
    m_price = new TextLabel(summary);
    m_price->setObjectName(QStringLiteral("summaryPrice"));
    m_price->setFont(AppFonts::poppins(13, 500));
    setTextTone(m_price, TextTone::Secondary);
    words->addWidget(m_price);
    row->addLayout(words, 1);
    m_status = new StatusChip(summary);
    m_status->setObjectName(QStringLiteral("summaryStatus"));
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    summary->column()->addLayout(row);
    column()->addWidget(summary);

    auto *heading = new TextLabel(QStringLiteral("Qaysi bo'limni tahrir qilasiz?"), host);
    heading->setObjectName(QStringLiteral("hubHeading"));
    AppTextStyles::apply(heading, TextStyleName::Heading3);
    heading->setContentsMargins(0, 8, 0, 0);
    column()->addWidget(heading);

    const CardSpec cards[] = {
        {"infoCard", "🖼️", "Kurs rasmi, nomi, tavsifi", "Kurs haqida qisqacha", AppAccent::indigo,
         &CourseEditScreen::openInfo},
        {"priceCard", "💰", "Kurs davomiyligi, narxi, promo kod", "Moliyaviy sozlamalar", AppAccent::green,
         &CourseEditScreen::openPrice},
        {"modeCard", "🎯", "Kurs ketma-ketlik rejimi", "Video foizi, test foizi", AppAccent::amber,
         &CourseEditScreen::openMode},
        {"topicsCard", "📋", "Kurs tarkibidagi mavzular", "Mavzular ro'yxatiga kirish", AppAccent::pink,
         &CourseEditScreen::openTopics},
    };
    for (const CardSpec &spec : cards) {
        auto *card = new HubCard(QString::fromUtf8(spec.emoji), spec.accent, QString::fromUtf8(spec.title),
                                 QString::fromUtf8(spec.subtitle), host);
        card->setObjectName(QString::fromLatin1(spec.name));
        // The slot differs per row, so the pointer from the table is connected directly and no
        // switch over the card names is needed.
        connect(card, &QAbstractButton::clicked, this, spec.open);
        column()->addWidget(card);
    }
    column()->addStretch();
    retranslate();
    showCourse();
    bindStore<CourseState>(&CourseEditScreen::refreshCourse);
}

// A free course shows no number even when a price is still stored. Otherwise the price is rounded
// to a whole number, halves away from zero: 149999.5 gives "150000 so'm".
QString CourseEditScreen::priceLine(const Course &course)
{
    if (course.isFree)
        return QStringLiteral("Bepul");
    return QString::number(std::llround(course.price)) + QStringLiteral(" so'm");
}

void CourseEditScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Kursni tahrirlash"), QStringLiteral("Edit course")));
    // The status text goes through contentStatusLabel(), so the summary is written again along
    // with the title.
    showCourse();
}

// Without a store, or when the store no longer has this id, the last known course stays on show.
void CourseEditScreen::refreshCourse()
{
    if (const CourseState *store = bound<CourseState>())
        if (std::optional<Course> stored = store->getCourse(m_course.id))
            m_course = *stored;
    showCourse();
}

void CourseEditScreen::showCourse()
{
    m_emoji->setText(m_course.imageEmoji);
    // The text is cut to a fixed width using the label's own font, so the font must be set before
    // this runs; the tooltip keeps the full name.
    m_name->setText(QFontMetrics(m_name->font()).elidedText(m_course.name, Qt::ElideRight, kNameWidth));
    m_name->setToolTip(m_course.name);
    m_price->setText(priceLine(m_course));
    const QString status = courseStatusName(m_course.status);
    m_status->setStatus(contentStatusLabel(this, status), library::statusColor(status));
}

Task<> CourseEditScreen::openSubScreen(CourseEditPage *page)
{
    return openHubPage(this, page, [this] { refreshCourse(); });
}

// The page is given m_course as it stands at the tap, so a stale copy here would open the page
// with old values. The other three open methods work the same way.
void CourseEditScreen::openInfo()
{
    openSubScreen(new CourseInfoEditPage(m_course));
}

void CourseEditScreen::openPrice()
{
    openSubScreen(new CoursePriceEditPage(m_course));
}

void CourseEditScreen::openMode()
{
    openSubScreen(new CourseModeEditPage(m_course));
}

void CourseEditScreen::openTopics()
{
    openSubScreen(new CourseTopicsPage(m_course));
}
