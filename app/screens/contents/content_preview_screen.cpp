/*
 * Builds the page that previews one content record, whichever kind the variant holds, much as
 * users would see it. The constructor sets the app bar and banner, then visits the record and
 * hands it to the build method for its type. Those methods append widgets to the page's one
 * column, so the order of calls is the order on screen. Headers, section titles, hints and
 * question lists come from shared helpers, and record parsing is left to the preview functions.
 * Two parts are built later than the constructor: a topic card's subtopics, made on unfolding, and
 * a book advertisement's body, which waits for the API service.
 */
#include "screens/contents/content_preview_screen.h"
#include "widgets/text_label.h"

#include "data/content_data_store.h"
#include "screens/contents/library_model.h"
#include "screens/contents/preview_parts.h"
#include "screens/rich/rich_text_display.h"
#include "services/api_service.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/empty_state.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kContentPreviewNameSize = 20;
constexpr double kContentPreviewCountSize = 13;
// Shared by the topic names of a course and the entry names of a collection, so both lists read at
// one size.
constexpr double kEntrySize = 14;
// The line limit, used with an ellipsis, for header descriptions and collection entries. A
// collection's own description passes 0 with Overflow::Clip instead.
constexpr int kExcerptLines = 2;

// The number of an entry in a violet circle.
class ContentPreviewNumberBadge : public QWidget {
public:
    ContentPreviewNumberBadge(int number, QWidget *parent) : QWidget(parent), m_number(number)
    {
        // Both sides use the same constant and the size is fixed, so a layout can't stretch the
        // circle into an oval.
        setFixedSize(ContentPreviewScreen::kNumberSize, ContentPreviewScreen::kNumberSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The default pen would draw an outline around the filled circle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
        painter.drawEllipse(QRectF(rect()));
        // Text is drawn with the pen, so it has to be set again after NoPen or the number would
        // not appear.
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(13, 700));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// Wraps by default, so a long name from a record grows in height instead of widening the page. A
// caller that needs a single line turns wrapping off afterwards, as the collection's topic count
// does.
QLabel *contentPreviewPlainLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    QLabel *label = makeLabel(text, size, weight, tone, parent);
    label->setWordWrap(true);
    return label;
}

// A card of the course's content: a topic, folded at first; unfolding builds its subtopics.
class CourseTopicCard : public SurfaceCard {
public:
    // The card keeps its own topic, because the subtopic widgets are built from it long after the
    // constructor returns. The parameter has been moved from by the time the body runs, so the
    // code below must read m_topic, not topic.
    CourseTopicCard(int number, Topic topic, QWidget *parent) : SurfaceCard(parent), m_topic(std::move(topic))
    {
        setObjectName(QStringLiteral("courseTopicCard"));
        setProperty("number", number);
        int videos = 0, tests = 0;
        for (const Subtopic &subtopic : m_topic.subtopics) {
            // has_value() adds 0 or 1. Three subtopics, two with a video and one with a test, give
            // "3 ta mavzucha · 2 video · 1 test".
            videos += subtopic.video.has_value();
            tests += subtopic.test.has_value();
        }
        QString summary = QString::number(m_topic.subtopics.size()) + QStringLiteral(" ta mavzucha");
        // Zero counts are left out, so a topic without videos or tests shows just its number of
        // subtopics, even when that is 0.
        if (videos > 0)
            summary += QStringLiteral(" · ") + QString::number(videos) + QStringLiteral(" video");
        if (tests > 0)
            summary += QStringLiteral(" · ") + QString::number(tests) + QStringLiteral(" test");

        // The button has no text of its own, so the topic's name is passed in to serve as its
        // accessible name.
        m_header = new HeaderButton(m_topic.name, this);
        m_header->setObjectName(QStringLiteral("topicHeader"));
        auto *line = new QHBoxLayout(m_header);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new ContentPreviewNumberBadge(number, m_header), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *name = contentPreviewPlainLabel(m_topic.name, kEntrySize, 700, TextTone::Primary, m_header);
        name->setObjectName(QStringLiteral("topicName"));
        texts->addWidget(name);
        QLabel *counts = contentPreviewPlainLabel(summary, 12, 500, TextTone::Secondary, m_header);
        counts->setObjectName(QStringLiteral("topicSummary"));
        texts->addWidget(counts);
        line->addLayout(texts, 1);
        // Only a topic with subtopics can unfold. Otherwise the arrow stays null, nothing is
        // connected and the button is disabled, so setExpanded is not reached for an empty topic.
        if (!m_topic.subtopics.isEmpty()) {
            m_arrow = new IconView(AppIcon::ExpandMore, 22, TextTone::Secondary, m_header);
            line->addWidget(m_arrow, 0, Qt::AlignVCenter);
            m_header->setCheckable(true);
            // A click flips the checkable button, and toggled carries the new state; the button's
            // checked state therefore drives folding, and setChecked from code works the same way
            // as a click.
            connect(m_header, &QAbstractButton::toggled, this, [this](bool open) { setExpanded(open); });
        } else {
            m_header->setEnabled(false);
        }
        // Lets presses reach the button itself rather than the badge, labels and arrow lying on
        // it. This has to follow the building of the row, since findChildren returns just the
        // widgets that exist at that moment.
        for (QWidget *child : m_header->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        column()->addWidget(m_header);
    }
    // The body's existence is the state; there is no separate flag. That is why setExpanded must
    // reset the pointer after deleting the body.
    bool isExpanded() const { return m_body != nullptr; }
    QAbstractButton *header() const { return m_header; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base paints the card first, so the outline lies on top. Its painting is over before
        // the painter below opens, as a widget takes one active painter at a time.
        SurfaceCard::paintEvent(event);
        if (!isExpanded())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::violet, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Insets the outline by half of its 1.5 pen width, so the stroke isn't cut at the widget's
        // edge. On a card 300 wide the line runs from 0.75 to 299.25 and its outer edges fall on 0
        // and 300.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadius, kRadius);
    }

private:
    // The topic's header row as one button.
    class HeaderButton : public QAbstractButton {
    public:
        HeaderButton(const QString &name, QWidget *parent) : QAbstractButton(parent)
        {
            setAccessibleName(name);
            setCursor(Qt::PointingHandCursor);
        }
        // The size follows the row's layout, so the button grows with the topic's name and
        // summary. Until a layout is installed the hint is an invalid QSize, which sets no
        // preference.
        QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
        QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

    protected:
        // QAbstractButton leaves paintEvent pure virtual, so an override is required; it stays
        // empty because the child widgets draw the whole row.
        void paintEvent(QPaintEvent *) override {}
    };

    // Folding destroys the body and unfolding builds a new one from m_topic. Nothing held by the
    // subtopic widgets survives a fold, and a folded card costs no video or question widgets.
    void setExpanded(bool open)
    {
        if (m_arrow)
            m_arrow->setIcon(open ? AppIcon::ExpandLess : AppIcon::ExpandMore);
        // Deleting the widget also takes it out of the card's column and destroys its children. On
        // the first unfolding the pointer is null and the delete does nothing.
        delete m_body;
        m_body = nullptr;
        // The outline depends on the state, so both folding and unfolding need a repaint. update()
        // merely schedules it, so painting sees the m_body set further down.
        update();
        if (!open)
            return;
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("topicBody"));
        auto *blocks = new QVBoxLayout(m_body);
        blocks->setContentsMargins(0, 8, 0, 0);
        blocks->setSpacing(10);
        // Subtopic numbers start again at 1 in each topic, unlike topic numbers, which run through
        // the whole course.
        for (int i = 0; i < m_topic.subtopics.size(); ++i)
            blocks->addWidget(subtopicBlock(i + 1, m_topic.subtopics[i], m_body));
        column()->addWidget(m_body);
    }

    // Builds one subtopic from its arguments alone: a numbered name, then the video and the test
    // if present. Being static, it can't touch the card's state, and the local column is the
    // block's own layout rather than the card's column().
    static QWidget *subtopicBlock(int number, const Subtopic &subtopic, QWidget *parent)
    {
        auto *block = new QWidget(parent);
        block->setObjectName(QStringLiteral("subtopicBlock"));
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(8);
        auto *head = new QHBoxLayout;
        QLabel *badge = makeLabel(QString::number(number), 11, 700, TextTone::White, block);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(22, 22);
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 6px;")
                                 .arg(AppAccent::css(AppAccent::violet)));
        head->addWidget(badge);
        QLabel *name = contentPreviewPlainLabel(subtopic.name, 13, 600, TextTone::Primary, block);
        name->setObjectName(QStringLiteral("subtopicName"));
        head->addWidget(name, 1);
        column->addLayout(head);
        // Video and test are independent optionals, so a block may hold both, one of them, or just
        // the name.
        if (subtopic.video) {
            auto *label = new QHBoxLayout;
            label->addWidget(new IconView(AppIcon::PlayCircle, 16, TextTone::Accent, block));
            label->addWidget(makeLabel(QStringLiteral("Video dars"), 12, 600, TextTone::Accent, block), 1);
            column->addLayout(label);
            column->addWidget(new preview::VideoCard(*subtopic.video, block));
        }
        if (subtopic.test) {
            auto *row = new QHBoxLayout;
            row->addWidget(new IconView(AppIcon::Quiz, 16, TextTone::Accent, block));
            QLabel *title = contentPreviewPlainLabel(QStringLiteral("Test: ") + subtopic.test->title, 12, 600,
                                                     TextTone::Accent, block);
            title->setObjectName(QStringLiteral("subtopicTest"));
            row->addWidget(title, 1);
            row->addWidget(
                makeLabel(QString::number(subtopic.test->questions.size()) + QStringLiteral(" savol"), 12,
                          600, TextTone::Accent, block));
            column->addLayout(row);
            // A test without questions still shows its title and "0 savol"; just the list is left
            // out.
            if (!subtopic.test->questions.isEmpty())
                column->addWidget(preview::questionList(subtopic.test->questions, block));
        }
        return block;
    }

    Topic m_topic;
    HeaderButton *m_header = nullptr;
    // Null for a topic without subtopics, so it must be checked before use.
    IconView *m_arrow = nullptr;
    // Set exactly while the card is unfolded. The card owns it as its parent.
    QWidget *m_body = nullptr;
};

} // namespace

QString ContentPreviewScreen::titleFor(const PreviewItem &item)
{
    // Picked by item.index(), so the entries must stand in the same order as the alternatives of
    // PreviewItem. Index 2, for example, gives "Test ko'rinishi". Adding or moving an alternative
    // means changing this array along with it.
    static const char *const titles[] = {"Kurs ko'rinishi",       "Alohida dars ko'rinishi",
                                         "Test ko'rinishi",       "Testlar ishlanishi ko'rinishi",
                                         "Jonli test ko'rinishi", "Reklama ko'rinishi"};
    return QString::fromUtf8(titles[item.index()]);
}

// The argument is moved into item before the body runs, so everything below reads item. The build
// methods receive references into that member.
ContentPreviewScreen::ContentPreviewScreen(PreviewItem previewed, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      item(std::move(previewed))
{
    setObjectName(QStringLiteral("ContentPreviewScreen"));
    appBar()->setTitle(titleFor(item));
    appBar()->title()->setTextFormat(Qt::PlainText);
    auto *mark = new TextLabel(QStringLiteral("👁 Preview"), appBar());
    mark->setObjectName(QStringLiteral("previewPill"));
    mark->setFont(AppFonts::poppins(11, 700));
    mark->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                            .arg(AppAccent::css(AppAccent::violet),
                                 AppAccent::css(AppAccent::withOpacity(AppAccent::violet, 0.14))));
    appBar()->addAction(mark);
    column()->setSpacing(14);
    buildBanner();
    // The type is chosen at compile time, and each instantiation keeps just the branch whose
    // method accepts its record. The final else takes whatever type remains, so a new alternative
    // needs its own branch above it, or it has to be convertible to Reklama to compile.
    std::visit(
        [this](const auto &record) {
            using T = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<T, Course>)
                buildCourse(record);
            else if constexpr (std::is_same_v<T, Lesson>)
                buildLesson(record);
            else if constexpr (std::is_same_v<T, TestItem>)
                buildTest(record);
            else if constexpr (std::is_same_v<T, TestToplam>)
                buildCollection(record);
            else if constexpr (std::is_same_v<T, JonliTest>)
                buildLiveTest(record);
            else
                buildAdvertisement(record);
        },
        item);
    // Takes up the spare height, so short content stays at the top. It has to come last: a widget
    // added to the column later would land below the stretch.
    column()->addStretch();
}

void ContentPreviewScreen::buildBanner()
{
    auto *banner = new QWidget(columnWidget());
    banner->setObjectName(QStringLiteral("previewBanner"));
    // Has the plain QWidget paint the background and border given by its style sheet.
    banner->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the rule on the banner; a bare rule would cascade to the children and
    // draw a border around the icon and the text as well.
    banner->setStyleSheet(
        QStringLiteral("#previewBanner { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::amber, 0.12)),
                 AppAccent::css(AppAccent::withOpacity(AppAccent::amber, 0.4))));
    auto *line = new QHBoxLayout(banner);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(10);
    auto *eye = new IconView(AppIcon::Eye, 18, TextTone::Primary, banner);
    eye->setColor(AppAccent::amber);
    line->addWidget(eye);
    QLabel *text =
        contentPreviewPlainLabel(QStringLiteral("Bu foydalanuvchilarga ko'rinadigan tasavvuriy ko'rinish"),
                                 12, 600, TextTone::Primary, banner);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppAccent::css(AppAccent::amberDeep)));
    line->addWidget(text, 1);
    column()->addWidget(banner);
}

// The common head of courses, lessons, tests and live tests; collections and advertisements build
// their own. An empty description, an unset price and empty chips are each left out without
// leaving a gap.
void ContentPreviewScreen::buildHeader(const QString &emoji, const QString &title, const QString &description,
                                       const std::optional<std::pair<QString, QColor>> &price,
                                       const QStringList &chips)
{
    auto *head = new SurfaceCard(columnWidget());
    head->setObjectName(QStringLiteral("contentHeader"));
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    auto *tile = new TextLabel(emoji, head);
    tile->setTextFormat(Qt::PlainText);
    tile->setObjectName(QStringLiteral("headerEmoji"));
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(64, 64);
    tile->setFont(AppFonts::poppins(30));
    tile->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       " border-radius: 14px;")
            .arg(AppAccent::css(AppAccent::violet), AppAccent::css(AppAccent::violetLight)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel *name = contentPreviewPlainLabel(title, 17, 700, TextTone::Primary, head);
    name->setObjectName(QStringLiteral("headerTitle"));
    texts->addWidget(name);
    if (!description.isEmpty()) {
        auto *text = new RichTextDisplay(description, AppTextStyles::body2(head), kExcerptLines,
                                         RichTextDisplay::Overflow::Ellipsis, head);
        text->setObjectName(QStringLiteral("headerDescription"));
        texts->addWidget(text);
    }
    // Stays outside any parent layout until it is known whether a chip was added, as an empty row
    // would still add spacing below the title.
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    int shown = 0;
    for (const QString &chip : chips) {
        // Lets callers pass a label that may be empty, such as a status text, without checking it
        // first.
        if (chip.isEmpty())
            continue;
        QLabel *label = makeLabel(chip, 11, 600, TextTone::Accent, head);
        label->setObjectName(QStringLiteral("headerChip"));
        label->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;")
                                 .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::violet, 0.1))));
        chipRow->addWidget(label);
        ++shown;
    }
    chipRow->addStretch();
    // Adding the row hands it over to texts. When no chip was shown nothing owns it yet, so it has
    // to be deleted here by hand; the labels are parented to the card, not to the layout.
    if (shown > 0)
        texts->addLayout(chipRow);
    else
        delete chipRow;
    // The texts take the spare width, which pushes the price to the right edge.
    row->addLayout(texts, 1);
    if (price) {
        QLabel *label = makeLabel(price->first, 15, 700, TextTone::Primary, head);
        label->setObjectName(QStringLiteral("headerPrice"));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppAccent::css(price->second)));
        row->addWidget(label, 0, Qt::AlignTop);
    }
    // head->column() is the card's inner layout, while the plain column() on the next line is the
    // page's.
    head->column()->addLayout(row);
    column()->addWidget(head);
}

// The green pill appears just for a positive count: 12 gives "12 ta", while 0 leaves the bare
// title, since the hint that follows already says the list is empty.
void ContentPreviewScreen::addSectionTitle(const QString &text, int count)
{
    auto *row = new QHBoxLayout;
    auto *heading = new TextLabel(text, columnWidget());
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    AppTextStyles::apply(heading, TextStyleName::Heading3);
    row->addWidget(heading, 1);
    if (count > 0) {
        QLabel *pill = makeLabel(QString::number(count) + QStringLiteral(" ta"), 11, 700, TextTone::White,
                                 columnWidget());
        pill->setObjectName(QStringLiteral("questionCountPill"));
        pill->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px; padding: 2px 10px;")
                                .arg(AppAccent::css(AppAccent::green)));
        row->addWidget(pill, 0, Qt::AlignVCenter);
    }
    column()->addLayout(row);
}

// Stands in for a missing part of the content. The name becomes the object name, which tells the
// hints apart ("noVideo", "noQuestions", "noTopics"); it is read as Latin-1, so keep it plain
// ASCII.
void ContentPreviewScreen::addEmptyHint(const QString &text, const char *name)
{
    QWidget *hint = preview::softBox(columnWidget());
    hint->setObjectName(QString::fromLatin1(name));
    hint->setAccessibleName(text);
    auto *line = new QHBoxLayout(hint);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(10);
    line->addWidget(new IconView(AppIcon::Info, 18, TextTone::Secondary, hint));
    QLabel *label = contentPreviewPlainLabel(text, 13, 500, TextTone::Secondary, hint);
    label->setObjectName(QStringLiteral("hintText"));
    line->addWidget(label, 1);
    column()->addWidget(hint);
}

void ContentPreviewScreen::addVideoOrHint(const std::optional<VideoLesson> &video, const QString &hint)
{
    if (video)
        column()->addWidget(new preview::VideoCard(*video, columnWidget()));
    else
        addEmptyHint(hint, "noVideo");
}

// Lessons, tests and live tests share this, so each shows either a question list or a hint under
// its title, never an empty space.
void ContentPreviewScreen::addQuestionsOrHint(const QList<Question> &questions, const QString &hint)
{
    if (questions.isEmpty())
        addEmptyHint(hint, "noQuestions");
    else
        column()->addWidget(preview::questionList(questions, columnWidget()));
}

namespace {

// The flag alone decides the colour: a record marked free is green even if it carries a price, and
// one that isn't free is violet even at 0.
std::pair<QString, QColor> priceOf(bool isFree, double price)
{
    return {preview::priceText(isFree, price), isFree ? AppAccent::green : AppAccent::violet};
}

} // namespace

void ContentPreviewScreen::buildCourse(const Course &course)
{
    QStringList chips;
    // This check can't be left to buildHeader, which skips empty chips: with the clock prefix the
    // chip would never be empty.
    if (!course.duration.isEmpty())
        chips << QStringLiteral("⏱ ") + course.duration;
    chips << QStringLiteral("📹 ") + QString::number(course.totalVideos()) + QStringLiteral(" video")
          << QStringLiteral("📝 ") + QString::number(course.totalTests()) + QStringLiteral(" test");
    buildHeader(course.imageEmoji, course.name, course.description, priceOf(course.isFree, course.price),
                chips);
    addSectionTitle(QStringLiteral("📚 Kurs tarkibi"));
    // Counts topics across the sections, whose own names are not shown. Sections of 2 and 3 topics
    // give cards 1 to 5.
    int number = 0;
    for (const CourseSection &section : course.sections)
        for (const Topic &topic : section.topics)
            column()->addWidget(new CourseTopicCard(++number, topic, columnWidget()));
    // Testing the counter covers both a course without sections and one whose sections hold no
    // topics.
    if (number == 0)
        addEmptyHint(QStringLiteral("Kurs tarkibi hali qo'shilmagan"), "noTopics");
}

void ContentPreviewScreen::buildLesson(const Lesson &lesson)
{
    // A lesson passes an empty description, so its header goes straight from the name to the
    // status chip.
    buildHeader(lesson.emoji, lesson.name, QString(), priceOf(lesson.isFree, lesson.price),
                {library::statusLabel(lesson.status)});
    addSectionTitle(QStringLiteral("📹 Video dars"));
    addVideoOrHint(preview::lessonVideo(lesson), QStringLiteral("Video hali qo'shilmagan"));
    addSectionTitle(QStringLiteral("📝 Test savollari"));
    addQuestionsOrHint(preview::lessonQuestions(lesson), QStringLiteral("Test hali qo'shilmagan"));
}

void ContentPreviewScreen::buildTest(const TestItem &test)
{
    // Read once and used for both the pill and the list, so those two agree. The header chip
    // instead shows the record's own questionCount field.
    const QList<Question> questions = preview::testQuestions(test.id, test.questions);
    buildHeader(QStringLiteral("📋"), test.title, QString(), priceOf(test.isFree, test.price),
                {QString::number(test.questionCount) + QStringLiteral(" ta savol"),
                 library::statusLabel(test.status)});
    addSectionTitle(QStringLiteral("📝 Savollar"), questions.size());
    addQuestionsOrHint(questions, QStringLiteral("Savollar hali qo'shilmagan"));
}

void ContentPreviewScreen::buildLiveTest(const JonliTest &live)
{
    const QList<Question> questions = preview::testQuestions(live.id, live.questions);
    buildHeader(live.emoji, live.title, live.comment, priceOf(live.isFree, live.price),
                {library::statusLabel(live.status), QStringLiteral("⏱ ") + live.duration()});
    // Appends one tinted row to the page per call, so the calls below set the order. One colour
    // serves the whole row: at 0.08 opacity behind it, at 0.75 for the small label and in full for
    // the value.
    const auto infoRow = [this](AppIcon icon, const QString &label, const QString &value, const QColor &color,
                                const char *name) {
        auto *row = new QWidget(columnWidget());
        row->setObjectName(QString::fromLatin1(name));
        row->setAttribute(Qt::WA_StyledBackground);
        // The object name doubles as the style selector, so it must be set before this line and be
        // a valid id. For "startRow" the rule begins with "#startRow", which keeps the background
        // off the labels inside.
        row->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                               .arg(row->objectName(), AppAccent::css(AppAccent::withOpacity(color, 0.08))));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(12);
        auto *iconView = new IconView(icon, 20, TextTone::Primary, row);
        iconView->setColor(color);
        line->addWidget(iconView);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel *top = makeLabel(label, 11, 500, TextTone::Primary, row);
        top->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppAccent::css(AppAccent::withOpacity(color, 0.75))));
        texts->addWidget(top);
        QLabel *bottom = makeLabel(value, 14, 700, TextTone::Primary, row);
        bottom->setObjectName(QStringLiteral("infoValue"));
        bottom->setStyleSheet(QStringLiteral("color: %1;").arg(AppAccent::css(color)));
        texts->addWidget(bottom);
        line->addLayout(texts, 1);
        column()->addWidget(row);
    };
    infoRow(AppIcon::PlayCircle, QStringLiteral("Boshlanish"), preview::dateTimeText(live.startAt),
            AppAccent::green, "startRow");
    infoRow(AppIcon::StopCircle, QStringLiteral("Tugash"), preview::dateTimeText(live.endAt), AppAccent::red,
            "endRow");
    // One of the two audience rows is shown in either case, under the same object name.
    if (live.forSubscribersOnly)
        infoRow(AppIcon::Star, QStringLiteral("Auditoriya"), QStringLiteral("Faqat obunachilar"),
                AppAccent::amber, "audienceRow");
    else
        infoRow(AppIcon::People, QStringLiteral("Auditoriya"), QStringLiteral("Barcha foydalanuvchilar"),
                AppAccent::violet, "audienceRow");
    addSectionTitle(QStringLiteral("🎯 Test savollari"), questions.size());
    addQuestionsOrHint(questions, QStringLiteral("Savollar hali qo'shilmagan"));
}

void ContentPreviewScreen::buildAdvertisement(const Reklama &ad)
{
    // A missing type counts as an empty string and so falls in with the other kinds, which need no
    // cover address and are built at once.
    if (ad.reklamaType.value_or(QString()) != QLatin1String("kitob")) {
        column()->addWidget(preview::reklamaBody(ad, QString(), columnWidget()));
        return;
    }
    // Holds the body's place in the column. The constructor adds the final stretch after this
    // method returns, so a body added to the column later could end up below it.
    auto *holder = new QWidget(columnWidget());
    auto *line = new QVBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(holder);
    // The cover's address needs the backend's base, known once the page is bound.
    whenBound<ApiService>([this, holder, ad](ApiService &api) {
        // The advertisement is captured by copy, so the callback doesn't depend on the reference
        // this method was given.
        const QString cover = preview::bookCoverUrl(api.baseUrl(), ad.bookImagePath);
        holder->layout()->addWidget(preview::reklamaBody(ad, cover, holder));
    });
}

// Uses its own head instead of buildHeader, with the emoji above the name, the topic count and the
// status, and no price. The entries follow as numbered cards, or an empty state takes their place.
void ContentPreviewScreen::buildCollection(const TestToplam &collection)
{
    auto *head = new SurfaceCard(columnWidget());
    head->setObjectName(QStringLiteral("collectionHead"));
    auto *emoji = new TextLabel(collection.emoji, head);
    emoji->setTextFormat(Qt::PlainText);
    emoji->setObjectName(QStringLiteral("collectionEmoji"));
    emoji->setFont(AppFonts::poppins(kEmojiSize));
    head->column()->addWidget(emoji);
    QLabel *name =
        contentPreviewPlainLabel(collection.name, kContentPreviewNameSize, 700, TextTone::Primary, head);
    name->setObjectName(QStringLiteral("collectionName"));
    head->column()->addWidget(name);
    if (!collection.description.isEmpty()) {
        auto *description = new RichTextDisplay(collection.description, AppTextStyles::body2(head), 0,
                                                RichTextDisplay::Overflow::Clip, head);
        description->setObjectName(QStringLiteral("collectionDescription"));
        head->column()->addWidget(description);
    }
    auto *facts = new QHBoxLayout;
    facts->setSpacing(10);
    QLabel *count =
        contentPreviewPlainLabel(QString::number(collection.topicCount) + QStringLiteral(" mavzu"),
                                 kContentPreviewCountSize, 600, TextTone::Secondary, head);
    count->setObjectName(QStringLiteral("collectionTopicCount"));
    // Undoes the helper's wrapping, so the short count stays on one line beside the status chip.
    count->setWordWrap(false);
    facts->addWidget(count);
    auto *status = new StatusChip(head);
    status->setObjectName(QStringLiteral("collectionStatus"));
    status->setStatus(library::statusLabel(collection.status), library::statusColor(collection.status));
    facts->addWidget(status);
    facts->addStretch();
    head->column()->addLayout(facts);
    column()->addWidget(head);

    auto *heading = new TextLabel(QStringLiteral("📐 Mavzular"), columnWidget());
    AppTextStyles::apply(heading, TextStyleName::Heading3);
    column()->addWidget(heading);

    const QList<MavzuVideoData> entries = preview::collectionEntries(collection);
    // Judged by the entries actually obtained, not by topicCount, which is a separate field shown
    // in the head. The head and the heading are already in place when this returns.
    if (entries.isEmpty()) {
        auto *none = new EmptyState(AppIcon::Movie, columnWidget());
        none->setObjectName(QStringLiteral("noTopics"));
        none->setTitle(QStringLiteral("Mavzular hali qo'shilmagan"));
        column()->addWidget(none);
        return;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const MavzuVideoData &entry = entries[i];
        auto *card = new SurfaceCard(columnWidget());
        card->setObjectName(QStringLiteral("topicCard"));
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        // The loop counts from 0 and the badges from 1, so the first entry shows 1.
        line->addWidget(new ContentPreviewNumberBadge(i + 1, card), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        QLabel *label = contentPreviewPlainLabel(entry.label, kEntrySize, 600, TextTone::Primary, card);
        label->setObjectName(QStringLiteral("topicName"));
        texts->addWidget(label);
        // The video is optional and must be checked before its description is read. An entry
        // without a video or with an empty description still gets its card, with just the name.
        if (entry.video && !entry.video->description.isEmpty()) {
            auto *excerpt = new RichTextDisplay(entry.video->description, AppTextStyles::caption(card),
                                                kExcerptLines, RichTextDisplay::Overflow::Ellipsis, card);
            texts->addWidget(excerpt);
        }
        line->addLayout(texts, 1);
        auto *play = new IconView(AppIcon::PlayCircle, 22, TextTone::Accent, card);
        line->addWidget(play, 0, Qt::AlignVCenter);
        card->column()->addLayout(line);
        column()->addWidget(card);
    }
}
