/*
 * Lets a teacher pick questions out of existing courses, lessons and tests, and returns them to
 * the page that asked. TestImportScreen lists the tests of one source at a time; a tap opens
 * QuestionSelectScreen, which sends back the marked question indexes, kept per test id. The final
 * import builds the test lists again from the stores and looks the marks up in them, so ids and
 * question order must mean the same in both passes. Both screens draw by discarding their body and
 * building it anew from their state in refresh(). Results travel through the navigator as
 * QVariant, and the receiver tells a real answer from a plain exit by its type.
 */
#include "screens/tests/test_import_screen.h"
#include "widgets/text_label.h"

#include "async/awaiters.h"
#include "formula/readable_math.h"
#include "l10n/app_localizations.h"
#include "screens/rich/math_text.h"
#include "screens/tests/composer_controls.h"
#include "services/json.h"
#include "state/course_state.h"
#include "state/lesson_state.h"
#include "state/test_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/animated_difficulty_stars.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/pressable.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using AppAccent::withOpacity;

namespace {

constexpr int kListWidth = 900;
constexpr int kQuestionsWidth = 1100;
constexpr int kConfirmWidth = 800;
constexpr int kBottomHeight = 52;
constexpr int kTestImportTabGap = 10;
constexpr int kTestImportTabHeight = 62;
constexpr int kTestImportCardRadius = 16;
constexpr int kCardPressMs = 170;
constexpr int kTestImportGridGap = 12;
constexpr int kThumbHeight = 120;
constexpr int kVariantThumbHeight = 70;
constexpr int kLetterBox = 24;
constexpr double kEmptyEmoji = 48;

// Holds UTF-8 literals, so the table needs no QString at start-up. `correct` is a zero-based index
// into the four variants.
struct Sample {
    const char *text;
    const char *variants[4];
    int correct;
};

// The order counts: sampleQuestions() takes rows from the front, so a request for five gives the
// first five of these eight.
const Sample kSamples[] = {
    {"Suvning kimyoviy formulasi qanday?", {"H₂O", "CO₂", "NaCl", "O₂"}, 0},
    {"Yorug'lik tezligi qancha?", {"300 000 km/s", "150 000 km/s", "600 000 km/s", "30 000 km/s"}, 0},
    {"Atom nima?", {"Eng kichik zarra", "Katta zarra", "Molekula", "Ion"}, 0},
    {"Yer yuzasidan osmongicha masofa qancha?", {"10 000 km", "6 400 km", "1 000 km", "400 km"}, 1},
    {"Quyosh sistemasida nechta sayyora bor?", {"7", "8", "9", "10"}, 1},
    {"Biologiyada DNK nima degan ma'noni anglatadi?",
     {"Dezoksiribonuklein kislota", "Ribonuklein kislota", "Aminokislota", "Fosfolipid"},
     0},
    {"1 metr necha santimetrga teng?", {"10", "100", "1000", "0.1"}, 1},
    {"Matematik belgi π (pi) taxminan qanday qiymatga ega?", {"3.14", "2.72", "1.41", "4.13"}, 0},
};

// Converted on the first call and kept for the rest of the run, so repeated refreshes do not
// decode the table again. Fields not set here keep the defaults of ImportedQuestion.
const QList<ImportedQuestion> &sampleBank()
{
    static const QList<ImportedQuestion> bank = [] {
        QList<ImportedQuestion> list;
        for (const Sample &sample : kSamples) {
            ImportedQuestion q;
            q.questionText = QString::fromUtf8(sample.text);
            for (const char *variant : sample.variants)
                q.variants.append(QString::fromUtf8(variant));
            q.correctIndex = sample.correct;
            list.append(q);
        }
        return list;
    }();
    return bank;
}

// Keeps the order and the number of questions, so an index marked on the question screen is also
// the question's position in its source list.
QList<ImportedQuestion> convertAll(const QList<Question> &questions)
{
    QList<ImportedQuestion> out;
    for (const Question &q : questions)
        out.append(testimport::fromQuestion(q));
    return out;
}

// A rounded card in the card colour; tinted and outlined in `accent` while marked.
class TintCard : public QWidget {
public:
    TintCard(QWidget *parent, const QColor &accent) : QWidget(parent), m_accent(accent) {}
    void setMarked(bool marked)
    {
        m_marked = marked;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        // The inset is half of the widest pen, 1.5 px, so the marked outline fits inside the
        // widget. Using the same inset in both states keeps the card from shifting when it is
        // marked.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(m_marked ? m_accent : colors.divider, m_marked ? 1.5 : 1));
        painter.setBrush(colors.card);
        painter.drawRoundedRect(box, kTestImportCardRadius, kTestImportCardRadius);
        // A second pass over the filled card: the 6% accent tints the card colour, whereas a
        // single fill with it would let the page behind show through.
        if (m_marked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(m_accent, 0.06));
            painter.drawRoundedRect(box, kTestImportCardRadius, kTestImportCardRadius);
        }
    }

private:
    QColor m_accent;
    bool m_marked = false;
};

// One colour gives both parts of the chip: the text at full strength and the background at 12%
// opacity.
QLabel *testImportChip(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::poppins(11, 600));
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; }")
            .arg(AppAccent::css(color), AppAccent::css(withOpacity(color, 0.12))));
    return label;
}

// A source tab: the emoji above the label, the active one on the brand gradient.
class SourceTab : public QAbstractButton {
public:
    // The active state is fixed for the life of the tab. Choosing another source makes refresh()
    // build new tabs, so the button is not checkable and has no state to switch.
    SourceTab(ImportSourceType source, bool active, QWidget *parent)
        : QAbstractButton(parent), m_active(active)
    {
        m_emoji = importSourceEmoji(source);
        setText(importSourceLabel(source));
        setAccessibleName(text());
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kTestImportTabHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void enterEvent(QEnterEvent *) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hover = false;
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        // Only an inactive tab rises under the mouse. The box moves without changing size: in a
        // tab 62 high it spans 2.75 to 61.25 at rest and 0.75 to 59.25 when lifted, 58.5 px both
        // times.
        const double lift = !m_active && m_hover ? 2 : 0;
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75 + 2 - lift, -0.75, -0.75 - lift);
        if (m_active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::brandGradient(box));
        } else {
            painter.setPen(QPen(colors.divider, 1));
            painter.setBrush(colors.card);
        }
        painter.drawRoundedRect(box, 14, 14);
        QFont emojiFont = AppFonts::poppins(!m_active && m_hover ? 20 : 18, 400);
        painter.setFont(emojiFont);
        painter.setPen(toneColor(TextTone::Primary, colors));
        painter.drawText(QRectF(box.left(), box.top() + 4, box.width(), box.height() / 2), Qt::AlignCenter,
                         m_emoji);
        painter.setFont(AppFonts::poppins(12, 600));
        painter.setPen(m_active ? AppAccent::white : toneColor(TextTone::Primary, colors));
        // The label is cut with an ellipsis to the box width less 4 px on each side. The metrics
        // come from the painter's current font, so the 12 pt label font has to be set before this
        // call.
        painter.drawText(
            QRectF(box.left() + 4, box.center().y(), box.width() - 8, box.height() / 2 - 4), Qt::AlignCenter,
            QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, int(box.width() - 8)));
    }

private:
    QString m_emoji;
    bool m_active;
    bool m_hover = false;
};

// The active form of a page's bottom button. `name` is the object name and `label` is both the
// visible and the accessible text, while `tap` runs when the button is pressed.
QWidget *gradientAction(const QString &label, const QString &name, QWidget *parent, std::function<void()> tap)
{
    auto *face = new QWidget;
    auto *line = new QHBoxLayout(face);
    line->setContentsMargins(16, 0, 16, 0);
    QLabel *text = composerLabel(label, 15, 700, TextTone::White, face);
    text->setWordWrap(false);
    text->setAlignment(Qt::AlignCenter);
    line->addWidget(text, 1);
    auto *button = new ShimmerButton(face, parent);
    button->setObjectName(name);
    button->setAccessibleName(label);
    button->setFixedHeight(kBottomHeight);
    button->onTap = std::move(tap);
    return button;
}

// The disabled counterpart of gradientAction(), shown while nothing is marked. It has the same
// height, and callers give it the same object name, so the footer keeps its size and its lookup
// name when the two swap.
QWidget *idleBox(const QString &label, const QString &name, QWidget *parent)
{
    auto *box = new GradientButton(parent);
    box->setObjectName(name);
    box->setText(label);
    box->setAccessibleName(label);
    box->setIdleFill(AppAccent::idleGrey);
    box->setEnabled(false);
    box->setFixedHeight(kBottomHeight);
    return box;
}

// A picture from Base64, `height` high, left-aligned; nothing when it does not decode.
QWidget *thumb(const QString &base64, int height, QWidget *parent)
{
    // Characters outside the Base64 alphabet are skipped while decoding, so broken input shows
    // itself here, when the bytes fail to load as an image. Callers must check for null before
    // adding the result to a layout.
    QImage image;
    if (!image.loadFromData(QByteArray::fromBase64(base64.toLatin1())) || image.isNull())
        return nullptr;
    auto *label = new TextLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // The width follows the picture's own ratio: a 400 x 300 image at height 120 becomes 160 x
    // 120.
    label->setPixmap(QPixmap::fromImage(image.scaledToHeight(height, Qt::SmoothTransformation)));
    label->setAlignment(Qt::AlignLeft);
    return label;
}

// The one bottom action of a page, put in place of the last one.
QWidget *footerHolder(int maxWidth)
{
    // The holder needs its layout from the start, because replaceFooter() adds the button through
    // holder->layout().
    auto *holder = new QWidget;
    auto *line = new QVBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    holder->setMaximumWidth(maxWidth);
    return holder;
}

void replaceFooter(QWidget *holder, QWidget *action)
{
    // Callers create the new button with the holder as its parent, so it turns up among the
    // children found here and must be left out of the removal.
    for (QWidget *old : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (old != action) {
            // Hiding takes the old button out of the layout at once, while its deletion waits for
            // the event loop. Without the hide, both buttons could show for a moment.
            old->hide();
            old->deleteLater();
        }
    holder->layout()->addWidget(action);
}

// The colour is resolved here from the scheme of `context`, which lets a caller style text for a
// card that has no parent yet.
MathStyle mathStyle(const QWidget *context, double size, int weight, TextTone tone)
{
    MathStyle style;
    style.font = AppFonts::poppins(size, weight);
    style.size = size;
    style.colour = toneColor(tone, appColors(context));
    return style;
}

} // namespace

// The switch names each source without a default branch, which lets the compiler warn when a new
// enumerator is left out. The return after it covers a value outside the enum.
QString importSourceLabel(ImportSourceType source)
{
    switch (source) {
    case ImportSourceType::kurslar:
        return QStringLiteral("Kurslar");
    case ImportSourceType::darslar:
        return QStringLiteral("Alohida darslar");
    case ImportSourceType::testlar:
        return QStringLiteral("Testlar");
    case ImportSourceType::ulashilgan:
        return QStringLiteral("Ulashilgan testlar");
    }
    return {};
}

// Serves both the source tab and the large picture on the empty list page.
QString importSourceEmoji(ImportSourceType source)
{
    switch (source) {
    case ImportSourceType::kurslar:
        return QStringLiteral("📚");
    case ImportSourceType::darslar:
        return QStringLiteral("📗");
    case ImportSourceType::testlar:
        return QStringLiteral("📋");
    case ImportSourceType::ulashilgan:
        return QStringLiteral("🤝");
    }
    return {};
}

namespace testimport {

// Turns stored question text into a single readable string. Rich text is a JSON array of insert
// operations: [{"insert":"Suv "},{"insert":{"formula":"x^2"}}] gives "Suv " followed by the
// readable form of x^2. Anything else comes back trimmed but otherwise as written.
QString plainText(const QString &text)
{
    // A cheap test before parsing: plain text that does not start with a bracket, or has no
    // "insert" key in it, skips the parser.
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.contains(QStringLiteral("\"insert\"")))
        return trimmed;
    json::Json ops;
    try {
        ops = json::parse(trimmed);
    } catch (...) {
        // Ordinary text may begin with a bracket and mention "insert" without being JSON. It is
        // then a question as typed, not an error, so it is returned unchanged.
        return trimmed;
    }
    if (!ops.is_array())
        return trimmed;
    QString out;
    for (const json::Json &op : ops) {
        if (!op.is_object())
            continue;
        const json::Json *insert = json::find(op, "insert");
        // Operations without an insert add no text, so they are passed over and the rest of the
        // array is still read.
        if (!insert)
            continue;
        if (insert->is_string()) {
            out += json::qstr(insert->get<std::string>());
        } else if (insert->is_object()) {
            // Of the embedded objects only formulas have a text form here; another kind, such as a
            // picture, adds nothing to the result.
            const json::Json *formula = json::find(*insert, "formula");
            if (formula && !formula->is_null())
                out += latexToReadable(json::textForm(*formula));
        }
    }
    return out.trimmed();
}

// Hands plainText over as a function, so the model does the field mapping and this file decides
// how rich text is flattened.
ImportedQuestion fromQuestion(const Question &question)
{
    return ImportedQuestion::fromQuestion(question, plainText);
}

QList<ImportedQuestion> sampleQuestions(int count)
{
    // The count is clamped to the bank: -1 gives an empty list and 20 gives all eight samples.
    return sampleBank().mid(0, std::clamp(count, 0, int(sampleBank().size())));
}

// Builds the list afresh from the given stores on each call, with ids made from the stored ids, so
// the same test gets the same id again. Marks are kept by that id. The prefixes keep sources
// apart: a test "7" is "test_7" among the own tests and "shared_7" among the shared ones.
QList<ImportableTest> testsForSource(ImportSourceType source, const ImportStores &stores)
{
    QList<ImportableTest> out;
    switch (source) {
    case ImportSourceType::kurslar:
        // Walks down to the subtopics and takes those whose test has questions. The id joins the
        // course and the test: course "c1" with test "t9" gives "c1_t9".
        for (const Course &course : stores.courses)
            for (const CourseSection &section : course.sections)
                for (const Topic &topic : section.topics)
                    for (const Subtopic &subtopic : topic.subtopics)
                        if (subtopic.test && !subtopic.test->questions.isEmpty())
                            out.append({course.id + QLatin1Char('_') + subtopic.test->id,
                                        subtopic.test->title,
                                        course.imageEmoji + QLatin1Char(' ') + course.name,
                                        convertAll(subtopic.test->questions), QStringLiteral("📝")});
        // Used when no course has a test with questions: each course then offers one entry with
        // eight samples, under the course id alone. Without courses the list stays empty.
        if (out.isEmpty())
            for (const Course &course : stores.courses)
                out.append({course.id, course.name + QStringLiteral(" — umumiy test"),
                            course.imageEmoji + QLatin1Char(' ') + course.name, sampleQuestions(8),
                            QStringLiteral("📝")});
        break;
    case ImportSourceType::darslar:
        // Unlike the other sources, a lesson is listed even when it has no questions of its own.
        for (const Lesson &lesson : stores.lessons) {
            // A lesson offers its own questions; one without any keeps the sample test.
            const QList<Question> own = lesson.allQuestions();
            out.append({QStringLiteral("dars_") + lesson.id, lesson.name + QStringLiteral(" — test"),
                        lesson.emoji + QLatin1Char(' ') + lesson.name,
                        own.isEmpty() ? sampleQuestions(6) : convertAll(own), lesson.emoji});
        }
        // With no lessons in the store, one sample entry with a fixed id is offered, so marks on
        // it are found again at import.
        if (stores.lessons.isEmpty())
            out.append({QStringLiteral("dars_mock_1"), QStringLiteral("Kimyo asoslari darsi — test"),
                        QStringLiteral("📗 Kimyo asoslari darsi"), sampleQuestions(6), QStringLiteral("📗")});
        break;
    case ImportSourceType::testlar:
        for (const TestItem &test : stores.tests)
            if (!test.questions.isEmpty())
                out.append({QStringLiteral("test_") + test.id, test.title, QStringLiteral("📋 Test"),
                            convertAll(test.questions), QStringLiteral("📋")});
        // Reached when there are no tests, and also when the tests there are have no questions.
        // The two entries use fixed ids and different sample counts, eight and five.
        if (out.isEmpty()) {
            out.append({QStringLiteral("test_mock_1"), QStringLiteral("Kimyo DTM 2024"),
                        QStringLiteral("📋 Standalone test"), sampleQuestions(8), QStringLiteral("📋")});
            out.append({QStringLiteral("test_mock_2"), QStringLiteral("Biologiya test toplami"),
                        QStringLiteral("📋 Standalone test"), sampleQuestions(5), QStringLiteral("📋")});
        }
        break;
    case ImportSourceType::ulashilgan:
        // This source has no sample fallback: without a shared test that has questions the list is
        // empty, and the page shows its empty state.
        for (const TestItem &test : stores.sharedTests)
            if (!test.questions.isEmpty())
                out.append({QStringLiteral("shared_") + test.id, test.title,
                            QStringLiteral("🤝 Ulashilgan"), convertAll(test.questions),
                            QStringLiteral("🤝")});
        break;
    }
    return out;
}

// Both sides are lowercased, so "KIM" finds "Kimyo DTM 2024". A match in the title or the subtitle
// is enough, and a query of spaces alone returns the whole list.
QList<ImportableTest> filtered(const QList<ImportableTest> &tests, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return tests;
    QList<ImportableTest> out;
    for (const ImportableTest &test : tests)
        if (test.title.toLower().contains(needle) || test.subtitle.toLower().contains(needle))
            out.append(test);
    return out;
}

// Marked questions come out in the order of the sources, then of the tests within each, then by
// question index. The order in which they were tapped has no effect, and marks under a source that
// is not in `sources` are left out.
QList<ImportedQuestion> collect(const QList<ImportSourceType> &sources, const ImportStores &stores,
                                const QHash<QString, QSet<int>> &selections)
{
    QList<ImportedQuestion> out;
    for (ImportSourceType source : sources)
        for (const ImportableTest &test : testsForSource(source, stores)) {
            const auto marks = selections.constFind(test.id);
            if (marks == selections.constEnd() || marks->isEmpty())
                continue;
            // A QSet has no defined order, so the indexes are sorted first: marks {4, 1} give
            // question 1 and then question 4.
            QList<int> order = marks->values();
            std::sort(order.begin(), order.end());
            // The store may have changed since the marks were made, so an index past the end of
            // the current list is dropped instead of read.
            for (int index : order)
                if (index >= 0 && index < test.questions.size())
                    out.append(test.questions.at(index));
        }
    return out;
}

} // namespace testimport

// With an empty source list the course source becomes the active one, although no tab is drawn for
// it. The widgets that refresh() works on are created first; the stores and the texts follow once
// those widgets exist.
TestImportScreen::TestImportScreen(QList<ImportSourceType> sources, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kListWidth, .appBar = true, .backArrow = true}, parent),
      m_sources(std::move(sources)),
      m_active(m_sources.isEmpty() ? ImportSourceType::kurslar : m_sources.first())
{
    setObjectName(QStringLiteral("TestImportScreen"));
    column()->setSpacing(14);
    m_tabs = new QWidget(columnWidget());
    column()->addWidget(m_tabs);
    // The layout attaches itself to m_tabs through its parent argument, and refresh() gets it back
    // with m_tabs->layout().
    new QHBoxLayout(m_tabs);

    m_search = new AppTextField(AppIcon::Search, columnWidget());
    m_search->edit()->setObjectName(QStringLiteral("searchField"));
    auto *clear = new IconButton(AppIcon::Close, 18, m_search);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setAccessibleName(QStringLiteral("Tozalash"));
    connect(clear, &QAbstractButton::clicked, this, [this] { m_search->edit()->clear(); });
    m_clear = clear;
    m_search->setTrailing(clear);
    column()->addWidget(new FocusGlow(m_search, columnWidget()));
    // The query is normalised once here and kept in m_query, so a rebuild caused by a store change
    // still filters by what was typed.
    connect(m_search->edit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text.trimmed().toLower();
        refresh();
    });

    m_status = composerLabel(QString(), 13, 600, TextTone::Secondary, columnWidget());
    m_status->setObjectName(QStringLiteral("importStatus"));
    column()->addWidget(m_status);

    m_footer = footerHolder(kListWidth);
    setFooter(m_footer, QMargins(16, 8, 16, 16));
    // Remembers the current width class, so resizeEvent() can tell when the limit is crossed.
    m_wide = isDesktopWidth(this);
    // A change in one of the three stores rebuilds the list. The marks are held by this screen and
    // not by the stores, so they survive the rebuild.
    bindStore<CourseState>(&TestImportScreen::refresh);
    bindStore<LessonState>(&TestImportScreen::refresh);
    bindStore<TestState>(&TestImportScreen::refresh);
    retranslate();
    refresh();
}

// Gives the chosen questions, or nullopt when the opener has no navigator or the page closes
// without an import.
Task<std::optional<QList<ImportedQuestion>>> TestImportScreen::open(QWidget *opener,
                                                                    QList<ImportSourceType> sources)
{
    Navigator *navigator = Navigator::of(opener);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->pushForResult(new TestImportScreen(std::move(sources)));
    // importSelected() is what returns a list of this exact type. Comparing types, and not testing
    // for an empty list, keeps leaving the page distinct from an import.
    if (result.metaType() != QMetaType::fromType<QList<ImportedQuestion>>())
        co_return std::nullopt;
    co_return result.value<QList<ImportedQuestion>>();
}

void TestImportScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Test import qilish"), QStringLiteral("Import test")));
    const QString hint =
        tr2(this, QStringLiteral("Test nomini qidirish..."), QStringLiteral("Search by test name..."));
    // The hint doubles as the accessible name, as the field has no visible label.
    m_search->setHint(hint);
    m_search->edit()->setAccessibleName(hint);
    // The texts in the body and the footer are written while those are built, so a new language
    // needs a rebuild.
    refresh();
}

// Takes a snapshot of the bound stores; a store that is not bound leaves its list empty. Listing
// and importing each take their own snapshot, so both work on the data of that moment.
ImportStores TestImportScreen::stores() const
{
    ImportStores s;
    if (auto *courses = bound<CourseState>())
        s.courses = courses->courses();
    if (auto *lessons = bound<LessonState>())
        s.lessons = lessons->lessons();
    if (auto *tests = bound<TestState>()) {
        s.tests = tests->tests();
        s.sharedTests = tests->sharedTests();
    }
    return s;
}

// Counts marks across all tests and sources, not just the visible ones, so the total stays the
// same when the tab or the search changes.
int TestImportScreen::totalSelected() const
{
    int n = 0;
    for (const QSet<int> &marks : m_selections)
        n += int(marks.size());
    return n;
}

// Applies the search to the active source alone. A test hidden by the search keeps its marks,
// because they live in m_selections.
QList<ImportableTest> TestImportScreen::visibleTests() const
{
    return testimport::filtered(testimport::testsForSource(m_active, stores()), m_query);
}

void TestImportScreen::setActiveSource(ImportSourceType source)
{
    // Changing the source also drops the search. Clearing a filled field emits textChanged, whose
    // handler refreshes, whereas clearing an empty one emits nothing. Hence the direct refresh()
    // in the first case, and just one rebuild in either.
    m_active = source;
    if (m_search->edit()->text().isEmpty())
        refresh();
    else
        m_search->edit()->clear();
}

void TestImportScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Rebuilding on each resize step would be wasteful, so it happens only when the width crosses
    // the desktop limit and the column count changes.
    const bool wide = isDesktopWidth(this);
    if (wide != m_wide) {
        m_wide = wide;
        refresh();
    }
}

// Redraws the tabs, the status, the list and the footer from the active source, the query, the
// marks and the stores. The search field is left alone, so typing keeps its focus and cursor while
// the list under it is replaced.
void TestImportScreen::refresh()
{
    // The status line is created late in the constructor; a call that comes before it has nothing
    // to draw on yet.
    if (!m_status)
        return;
    // Tabs.
    QLayout *tabRow = m_tabs->layout();
    // takeAt() hands the layout item to the caller, so it is deleted here. The tab itself goes
    // through deleteLater(), because this code may be running inside that tab's own click handler.
    while (QLayoutItem *item = tabRow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(kTestImportTabGap);
    for (ImportSourceType source : m_sources) {
        auto *tab = new SourceTab(source, source == m_active, m_tabs);
        tab->setObjectName(QStringLiteral("sourceTab"));
        connect(tab, &QAbstractButton::clicked, this, [this, source] { setActiveSource(source); });
        tabRow->addWidget(tab);
    }
    // Looks at the raw text and not at the trimmed query, so a field holding only spaces can still
    // be cleared with the button.
    m_clear->setVisible(!m_search->edit()->text().isEmpty());

    const int total = totalSelected();
    m_status->setText(total > 0 ? QString::number(total) + QStringLiteral(" ta savol tanlandi")
                                : QStringLiteral("Testni oching va savollarni belgilang"));

    // Hiding the old body removes it from view and from the layout's space at once. It stays alive
    // until control returns to the event loop, so handlers of its cards that are still running do
    // not lose their widget.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(columnWidget());
    const QList<ImportableTest> tests = visibleTests();
    if (tests.isEmpty()) {
        auto *empty = new QVBoxLayout(m_body);
        empty->setContentsMargins(0, 40, 0, 40);
        empty->setSpacing(8);
        auto *emoji = new TextLabel(importSourceEmoji(m_active), m_body);
        emoji->setTextFormat(Qt::PlainText);
        emoji->setFont(AppFonts::poppins(kEmptyEmoji, 400));
        emoji->setAlignment(Qt::AlignCenter);
        empty->addWidget(emoji);
        QLabel *title =
            composerLabel(tr2(this, QStringLiteral("Test topilmadi"), QStringLiteral("Test not found")), 16,
                          700, TextTone::Primary, m_body);
        title->setObjectName(QStringLiteral("emptyTitle"));
        title->setAlignment(Qt::AlignCenter);
        empty->addWidget(title);
        // Names what is missing through the source's own label: for the tests source the line
        // reads "Avval testlar yarating".
        QLabel *line = composerLabel(QStringLiteral("Avval ") + importSourceLabel(m_active).toLower() +
                                         QStringLiteral(" yarating"),
                                     13, 500, TextTone::Secondary, m_body);
        line->setObjectName(QStringLiteral("emptyLine"));
        line->setAlignment(Qt::AlignCenter);
        empty->addWidget(line);
    } else {
        auto *grid = new QGridLayout(m_body);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(kTestImportGridGap);
        const int columns = m_wide ? 2 : 1;
        for (int i = 0; i < tests.size(); ++i) {
            const ImportableTest &test = tests.at(i);
            // value() returns an empty set for a test without marks and, unlike operator[], adds
            // no entry to the hash.
            const int marked = int(m_selections.value(test.id).size());
            auto *card = new TintCard(nullptr, AppAccent::green);
            card->setMarked(marked > 0);
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(14, 12, 14, 12);
            row->setSpacing(12);
            auto *tile = new TextLabel(test.emoji, card);
            tile->setTextFormat(Qt::PlainText);
            tile->setFont(AppFonts::poppins(22, 400));
            tile->setFixedSize(48, 48);
            tile->setAlignment(Qt::AlignCenter);
            tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }")
                                    .arg(AppAccent::css(withOpacity(AppAccent::violet, 0.10))));
            row->addWidget(tile, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(4);
            QLabel *title = composerLabel(test.title, 14, 700, TextTone::Primary, card);
            title->setObjectName(QStringLiteral("testTitle"));
            // Limits the title to two lines plus 2 px of slack, so one long name cannot stretch
            // its card far beyond the others.
            title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2 + 2);
            texts->addWidget(title);
            QLabel *subtitle = composerLabel(test.subtitle, 12, 400, TextTone::Secondary, card);
            subtitle->setWordWrap(false);
            texts->addWidget(subtitle);
            auto *chips = new QHBoxLayout;
            chips->setSpacing(6);
            chips->addWidget(
                testImportChip(QString::number(test.questions.size()) + QStringLiteral(" ta savol"),
                               AppAccent::violet, card));
            if (marked > 0) {
                QLabel *markedChip = testImportChip(QString::number(marked) + QStringLiteral(" tanlandi"),
                                                    AppAccent::green, card);
                markedChip->setObjectName(QStringLiteral("markedChip"));
                chips->addWidget(markedChip);
            }
            chips->addStretch();
            texts->addLayout(chips);
            row->addLayout(texts, 1);
            auto *press = new AnimatedTapCard(card, m_body);
            press->setObjectName(QStringLiteral("testCard"));
            press->setAccessibleName(test.title);
            press->setCursor(Qt::PointingHandCursor);
            QPointer<TestImportScreen> self(this);
            // The inner lambda is a coroutine and captures nothing: its parameters are copied into
            // the coroutine frame. Captures would live in the closure, which can be destroyed with
            // its card when refresh() runs during the delay.
            press->onTap = [self, test] {
                // The press plays out before the questions open.
                [](QPointer<TestImportScreen> self, ImportableTest test) -> Task<> {
                    co_await async::delay(std::chrono::milliseconds(kCardPressMs));
                    // The screen may have been closed within the 170 ms, so the pointer is checked
                    // before the next page opens.
                    if (self)
                        co_await self->openQuestionSelect(test);
                }(self, test);
            };
            // Fills row by row: with two columns the card at index 3 goes to row 1, column 1; with
            // one column it goes to row 3.
            grid->addWidget(press, i / columns, i % columns);
        }
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
    }
    // Placed by position and not appended, so the list stays directly under the status line
    // whatever else the column holds.
    column()->insertWidget(column()->indexOf(m_status) + 1, m_body);
    m_body->show();

    // The import button under the list.
    replaceFooter(
        m_footer,
        total > 0 ? gradientAction(QStringLiteral("Import qilish (") + QString::number(total) +
                                       QStringLiteral(" ta savol)"),
                                   QStringLiteral("importSelected"), m_footer, [this] { importSelected(); })
                  : idleBox(QStringLiteral("Import qilish"), QStringLiteral("importSelected"), m_footer));
}

// Opens the question page with the marks the test already has and stores what comes back. The test
// is taken by value because the coroutine outlives the caller's copy.
Task<> TestImportScreen::openQuestionSelect(ImportableTest test)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<TestImportScreen> self(this);
    auto *screen = new QuestionSelectScreen(test, m_selections.value(test.id));
    const QVariant result = co_await navigator->pushForResult(screen);
    // A value of another type means the page was left without giving marks, so the earlier ones
    // stay. The screen is checked first, as it may be gone after the wait.
    if (!self || result.metaType() != QMetaType::fromType<QList<int>>())
        co_return;
    const QList<int> marks = result.value<QList<int>>();
    // An empty list is a real answer: the marks were cleared. The entry is removed, so the hash
    // keeps no empty sets from here.
    if (marks.isEmpty())
        self->m_selections.remove(test.id);
    else
        self->m_selections.insert(test.id, QSet<int>(marks.begin(), marks.end()));
    self->refresh();
}

void TestImportScreen::importSelected()
{
    // Keeps an import without marks from closing the page with an empty list, which open() would
    // pass on as a valid result.
    if (totalSelected() == 0) {
        showSnackBar(this, QStringLiteral("Import qilish uchun kamida bitta savol tanlang"),
                     SnackKind::Error);
        return;
    }
    // Reads all sources of the page, not just the active tab, and takes the questions as the
    // stores hold them now.
    const QList<ImportedQuestion> result = testimport::collect(m_sources, stores(), m_selections);
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this, QVariant::fromValue(result));
}

// The question screen.

namespace {

// Builds a preview of one question: number, kind, difficulty, text, picture, and its variants or
// written answer. The tile handles no taps itself; the card that wraps it does. `context` supplies
// the colour scheme, since the tile is created without a parent.
QWidget *questionTile(const ImportedQuestion &q, int index, bool marked, QWidget *context)
{
    auto *card = new TintCard(nullptr, AppAccent::violet);
    card->setMarked(marked);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(testImportChip(QString::number(index + 1), AppAccent::violet, card));
    // Written questions are tested first, as multiChoice only matters for a question that has
    // variants.
    const QString kind = !q.hasVariants   ? QStringLiteral("Yozma javobli")
                         : !q.multiChoice ? QStringLiteral("Variantli")
                                          : QStringLiteral("Ko'p javobli");
    head->addWidget(testImportChip(kind, AppAccent::indigo, card));
    // A difficulty outside 1 to 5, such as an unset 0, draws no stars. A value of 3 gives three
    // filled stars and two unfilled ones.
    if (q.difficulty >= 1 && q.difficulty <= 5) {
        auto *stars = new QWidget(card);
        auto *line = new QHBoxLayout(stars);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(1);
        for (int s = 0; s < 5; ++s) {
            auto *star = new IconView(AppIcon::Star, 14, TextTone::Primary, stars);
            star->setColor(AppAccent::amber);
            star->setFilled(s < q.difficulty);
            line->addWidget(star);
        }
        stars->setAccessibleName(QString::number(q.difficulty) + QStringLiteral(" / 5"));
        head->addWidget(stars);
    }
    head->addStretch();
    auto *box = new CheckRow(QString(), card);
    box->setObjectName(QStringLiteral("questionMark"));
    box->setAccessibleName(QString::number(index + 1) + QStringLiteral("-savol"));
    box->setChecked(marked);
    // Lets clicks on the box reach the card around it. The mark then changes through toggle() and
    // the rebuild, and the box cannot switch on its own and disagree with m_selected.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    head->addWidget(box);
    column->addLayout(head);
    if (!q.questionText.trimmed().isEmpty())
        column->addWidget(new MathText(q.questionText, mathStyle(context, 14, 600, TextTone::Primary),
                                       std::nullopt, false, card));
    // A picture that does not decode is left out, and the rest of the tile is still built.
    if (!q.imageBase64.isEmpty())
        if (QWidget *picture = thumb(q.imageBase64, kThumbHeight, card))
            column->addWidget(picture);
    if (q.hasVariants) {
        for (int v = 0; v < q.variants.size(); ++v) {
            // A question with several answers keeps them in correctIndexes, one with a single
            // answer in correctIndex; the field that does not apply is ignored.
            const bool correct = q.multiChoice ? q.correctIndexes.contains(v) : q.correctIndex == v;
            auto *line = new QHBoxLayout;
            line->setSpacing(8);
            // Variants are lettered from A: index 0 is A and index 2 is C. From index 25 on the
            // letter stays Z, so it cannot run into the characters after the alphabet.
            auto *letter = new TextLabel(QString(QChar(u'A' + std::min(v, 25))), card);
            letter->setTextFormat(Qt::PlainText);
            letter->setFixedSize(kLetterBox, kLetterBox);
            letter->setAlignment(Qt::AlignCenter);
            letter->setFont(AppFonts::poppins(11, 700));
            const QColor tint = correct ? AppAccent::green : AppAccent::slate;
            letter->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; }")
                                      .arg(AppAccent::css(correct ? AppAccent::white : tint),
                                           AppAccent::css(correct ? tint : withOpacity(tint, 0.12))));
            line->addWidget(letter, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->addWidget(new MathText(
                q.variants.at(v),
                mathStyle(context, 13, correct ? 600 : 400, correct ? TextTone::Green : TextTone::Primary), 1,
                true, card));
            // The image list may be shorter than the variant list, so the index is checked before
            // it is read. An empty entry means a variant without a picture.
            if (v < q.variantImages.size() && !q.variantImages.at(v).isEmpty())
                if (QWidget *picture = thumb(q.variantImages.at(v), kVariantThumbHeight, card))
                    texts->addWidget(picture);
            line->addLayout(texts, 1);
            column->addLayout(line);
        }
    } else if (!q.writtenAnswer.isEmpty()) {
        // Shown for a question without variants that has a stored answer; with an empty answer the
        // tile ends after the text and picture.
        auto *line = new QHBoxLayout;
        auto *pencil = new IconView(AppIcon::Edit, 16, TextTone::Green, card);
        line->addWidget(pencil);
        line->addWidget(new MathText(QStringLiteral("Javob: ") + q.writtenAnswer,
                                     mathStyle(context, 13, 600, TextTone::Green), 1, true, card),
                        1);
        column->addLayout(line);
    }
    return card;
}

} // namespace

// Works on its own copies of the test and the marks. Nothing reaches the import page until this
// page closes with a result, which is what makes it possible to leave without keeping the changes.
QuestionSelectScreen::QuestionSelectScreen(ImportableTest test, QSet<int> selected, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kQuestionsWidth, .appBar = true, .backArrow = true}, parent),
      m_test(std::move(test)), m_selected(std::move(selected))
{
    setObjectName(QStringLiteral("QuestionSelectScreen"));
    appBar()->setTitle(m_test.title);
    appBar()->setSubtitle(m_test.subtitle);
    // Only the arrow keeps the marks on the way out; Esc and the other ways back return nothing.
    if (appBar()->backButton())
        connect(appBar()->backButton(), &QAbstractButton::pressed, this, [this] { m_byArrow = true; });
    auto *toggleAll = new LinkButton(appBar());
    toggleAll->setObjectName(QStringLiteral("toggleAll"));
    // The local button hides the method of the same name, hence the explicit this->.
    connect(toggleAll, &QAbstractButton::clicked, this, [this] { this->toggleAll(); });
    appBar()->addAction(toggleAll);
    m_toggleAll = toggleAll;
    m_footer = footerHolder(kConfirmWidth);
    setFooter(m_footer, QMargins(16, 8, 16, 16));
    m_wide = isDesktopWidth(this);
    refresh();
}

// Comparing counts is enough as long as each mark is an index of this test, since a set holds no
// duplicates.
bool QuestionSelectScreen::allSelected() const
{
    return m_selected.size() == m_test.questions.size();
}

// Flips one mark and rebuilds the page, so the tile, the counter, the header button and the footer
// follow from the same set.
void QuestionSelectScreen::toggle(int index)
{
    if (m_selected.contains(index))
        m_selected.remove(index);
    else
        m_selected.insert(index);
    refresh();
}

void QuestionSelectScreen::toggleAll()
{
    // A partial selection is completed first: with 2 of 5 marked, one tap gives 5 and the next
    // gives 0.
    if (allSelected()) {
        m_selected.clear();
    } else {
        for (int i = 0; i < m_test.questions.size(); ++i)
            m_selected.insert(i);
    }
    refresh();
}

// Sorts the marks, as a QSet has no defined order, and wraps them as QList<int>, the type
// openQuestionSelect() looks for. An empty set becomes an empty list of that type, which still
// counts as an answer.
static QVariant marksValue(const QSet<int> &marks)
{
    QList<int> list(marks.begin(), marks.end());
    std::sort(list.begin(), list.end());
    return QVariant::fromValue(list);
}

void QuestionSelectScreen::confirm()
{
    // Confirming needs at least one mark. Removing all marks of a test goes through the back
    // arrow, which also returns an empty list.
    if (m_selected.isEmpty()) {
        showSnackBar(this, QStringLiteral("Kamida bitta savol tanlang"), SnackKind::Error);
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this, marksValue(m_selected));
}

// For the arrow, this closes the page itself with the marks and answers false, so the plain exit
// without a result does not follow. For the other ways back it answers true and the page leaves
// without marks.
bool QuestionSelectScreen::mayLeave()
{
    if (!m_byArrow)
        return true;
    // Cleared before the pop, so if the question is asked again it is treated as a plain exit and
    // does not start a second pop.
    m_byArrow = false;
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this, marksValue(m_selected));
    return false;
}

void QuestionSelectScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // As on the list page, only crossing the desktop limit changes the number of columns, so other
    // resizes keep the tiles.
    const bool wide = isDesktopWidth(this);
    if (wide != m_wide) {
        m_wide = wide;
        refresh();
    }
}

// Rebuilds the header button, the tiles and the footer from m_selected. It runs after each change
// of the marks, so the tiles need no update path of their own.
void QuestionSelectScreen::refresh()
{
    // The member is set once, in the constructor, from a LinkButton, so the cast back to that type
    // holds.
    auto *toggleAll = static_cast<LinkButton *>(m_toggleAll);
    toggleAll->setText(allSelected() ? QStringLiteral("Bekor") : QStringLiteral("Hammasini tanlash"));
    toggleAll->setAccessibleName(toggleAll->text());
    toggleAll->setStyleSheet(
        allSelected() ? QStringLiteral("color: %1;").arg(AppAccent::css(AppAccent::green)) : QString());

    if (m_body) {
        m_body->hide();
        // A tap on a tile runs toggle(), which comes here while that tile's handler is still on
        // the stack. Deleting the body directly would destroy the tile under its own handler.
        m_body->deleteLater();
    }
    m_body = new QWidget(columnWidget());
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    QLabel *count = composerLabel(QString::number(m_test.questions.size()) + QStringLiteral(" ta savol"), 14,
                                  700, TextTone::Primary, m_body);
    count->setWordWrap(false);
    header->addWidget(count);
    if (!m_selected.isEmpty()) {
        QLabel *marked = testImportChip(QString::number(m_selected.size()) + QStringLiteral(" ta tanlandi"),
                                        AppAccent::green, m_body);
        marked->setObjectName(QStringLiteral("selectedChip"));
        header->addWidget(marked);
    }
    header->addStretch();
    column->addLayout(header);
    auto *grid = new QGridLayout;
    grid->setSpacing(kTestImportGridGap);
    const int columns = m_wide ? 2 : 1;
    for (int i = 0; i < m_test.questions.size(); ++i) {
        QWidget *tile = questionTile(m_test.questions.at(i), i, m_selected.contains(i), this);
        auto *press = new AnimatedTapCard(tile, m_body);
        press->setObjectName(QStringLiteral("questionTile"));
        press->setAccessibleName(QString::number(i + 1) + QStringLiteral("-savol"));
        press->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, since the loop variable is gone by the time of the tap.
        // It is the position in m_test.questions, the same number that m_selected holds.
        press->onTap = [this, i] { toggle(i); };
        // Top alignment lets a short question keep its own height beside a long one, instead of
        // stretching to the height of the row.
        grid->addWidget(press, i / columns, i % columns, Qt::AlignTop);
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addLayout(grid);
    // The local layout hides the page's column() method, hence this->.
    this->column()->addWidget(m_body);
    m_body->show();

    // Decides the footer: with marks the button shows their number and confirms, and without any a
    // disabled box asks for a selection.
    const int k = int(m_selected.size());
    replaceFooter(
        m_footer,
        k > 0 ? gradientAction(QString::number(k) + QStringLiteral(" ta savol tanlandi — Tasdiqlash"),
                               QStringLiteral("confirmMarks"), m_footer, [this] { confirm(); })
              : idleBox(QStringLiteral("Savollarni tanlang"), QStringLiteral("confirmMarks"), m_footer));
}
