/*
 * Runs the composer in which a test's questions are written, reordered by insertion and removal,
 * imported and handed on. The screen's state lives in m_entries and two text controllers, while
 * the widgets are a throwaway view: structural changes edit the entries and then call refresh(),
 * which builds a new body, either one scrolling column or an editor beside a column of finished
 * questions. Drafts sit in a process-wide table keyed by test id, written by the destructor and
 * read first by the constructor, so a preload has to run before the screen is created. goNext() is
 * the way out: it validates, stores the question list and then picks a route by context.
 */
#include "screens/tests/test_tuzish_screen.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/courses/jonli_test_sozlamalari_screen.h"
#include "screens/tests/composer_controls.h"
#include "screens/tests/question_card.h"
#include "screens/tests/test_import_screen.h"
#include "screens/tests/test_sozlamalari_screen.h"
#include "state/jonli_test_state.h"
#include "state/test_state.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/snack_bar.h"
#include "widgets/transform_effect.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using AppAccent::withOpacity;

namespace {

// Caps the single column's width in the narrow layout. It is not the point where the layout
// switches; isDesktopWidth() decides that.
constexpr int kNarrowWidth = 700;
constexpr int kEntranceMs = 700;
constexpr double kEntranceRise = 20;
// Stretch factors of the wide layout: 8 to 2 gives the editor about 80% of the width, so 1000 px
// split into roughly 800 and 200.
constexpr int kEditorShare = 8;
constexpr int kReadyShare = 2;
constexpr int kGoNextHeight = 54;
constexpr int kTestTuzishActionIcon = 28;

// The table is created on first use and lives until the process ends, so a draft outlasts its
// screen and stays until it is overwritten or dropDraft() removes it.
QHash<QString, DraftSnapshot> &draftStore()
{
    static QHash<QString, DraftSnapshot> store;
    return store;
}

// The sources a composer offers depend on where it was opened: never the kind of content it edits.
QList<ImportSourceType> importSources(TestContext context)
{
    switch (context) {
    case TestContext::kurs:
        return {ImportSourceType::darslar, ImportSourceType::testlar};
    case TestContext::dars:
        return {ImportSourceType::kurslar, ImportSourceType::testlar};
    case TestContext::standalone:
    case TestContext::jonliEdit:
        break;
    }
    // Standalone and live-edit composers break out of the switch to land here. Keeping the return
    // outside the switch also gives the function a result for a value that matches no case.
    return {ImportSourceType::kurslar, ImportSourceType::darslar};
}

// A missing result becomes an empty list, which appendImported() ignores, so leaving the import
// without a result changes nothing in the composer.
Task<QList<ImportedQuestion>> openImportScreen(QWidget *anchor, TestContext context)
{
    Task<std::optional<QList<ImportedQuestion>>> opening =
        TestImportScreen::open(anchor, importSources(context));
    const std::optional<QList<ImportedQuestion>> questions = co_await std::move(opening);
    co_return questions.value_or(QList<ImportedQuestion>());
}

// Returns a reference so that setImportOpener() can replace the stored function. The replacement
// applies to all composers, because the static is shared.
TestTuzishScreen::ImportOpener &importOpener()
{
    static TestTuzishScreen::ImportOpener opener = openImportScreen;
    return opener;
}

// A full-width action tile: a coloured icon square and a label, lifted under the mouse.
class DashedActionCard : public QAbstractButton {
public:
    DashedActionCard(AppIcon icon, const QString &label, const QColor &color, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_color(color)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(56);
        setAttribute(Qt::WA_Hover);
        // One value from 0 to 1 drives the whole hover look: the lift of up to 3 px here and the
        // border, fill and icon turn in paintEvent(). The effect is installed further down, hence
        // the null check.
        m_hover = new AnimatedValue(0, 180, Curves::easeOut(), this, [this] {
            if (auto *effect = transformOf(this))
                effect->setTranslation(QPointF(0, -3 * m_hover->value()));
            update();
        });
        setGraphicsEffect(new TransformEffect(this));
    }

protected:
    void enterEvent(QEnterEvent *) override { m_hover->animateTo(1); }
    void leaveEvent(QEvent *) override { m_hover->animateTo(0); }
    // Everything is interpolated by t. At rest the dashed border has opacity 0.3 and width 1.5
    // with no fill; fully hovered it has 0.7 and 1.8 over a 0.06 tint, and the icon square has
    // turned 90 degrees.
    void paintEvent(QPaintEvent *) override
    {
        const double t = m_hover->value();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(withOpacity(m_color, 0.3 + 0.4 * t), 1.5 + 0.3 * t, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(withOpacity(m_color, 0.06 * t));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        const QFont font = AppFonts::poppins(14, 700);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
        // Centres icon, 10 px gap and label as one group. With a width of 400 and a label 150
        // wide, left is (400 - 28 - 10 - 150) / 2 = 106, and the text starts at 106 + 28 + 10 =
        // 144.
        const double left = (width() - kTestTuzishActionIcon - 10 - textWidth) / 2;
        const QRectF square(left, (height() - kTestTuzishActionIcon) / 2.0, kTestTuzishActionIcon,
                            kTestTuzishActionIcon);
        // Moving the origin to the square's centre makes it spin in place. The matching restore()
        // brings back the normal coordinates, so the label is drawn unrotated.
        painter.save();
        painter.translate(square.center());
        painter.rotate(90 * t);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(-kTestTuzishActionIcon / 2.0, -kTestTuzishActionIcon / 2.0,
                                       kTestTuzishActionIcon, kTestTuzishActionIcon),
                                8, 8);
        paintIcon(painter, m_icon, QRectF(-8, -8, 16, 16), AppAccent::white);
        painter.restore();
        painter.setPen(m_color);
        painter.setFont(font);
        // The 4 extra pixels give the label slack, since drawText() clips to its rectangle and the
        // measured advance can fall slightly short of the drawn glyphs.
        painter.drawText(QRectF(square.right() + 10, 0, textWidth + 4, height()), Qt::AlignVCenter, text());
    }

private:
    AppIcon m_icon;
    QColor m_color;
    AnimatedValue *m_hover = nullptr;
};

class HeaderCard : public ComposerCard {
public:
    explicit HeaderCard(QWidget *parent = nullptr) : ComposerCard({16, 14, 16, 14}, 8, parent) {}
};

QLabel *testTuzishPlainLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    return composerLabel(text, size, weight, tone, parent);
}

// The content follows the viewport's width, so the layouts inside wrap instead of scrolling
// sideways. setWidget() takes ownership of the content, which is why callers may create it without
// a parent.
QScrollArea *testTuzishScrollOf(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// Questions come from the first source that has them: a draft for this id, then the list handed
// over through ContentDataStore, then, when editing, the bound stores. m_loaded records that the
// choice is made, so loadFromStores() cannot add a second set later.
TestTuzishScreen::TestTuzishScreen(QString testId, TestSaveHandler onSave, bool showBall, TestContext context,
                                   bool isEdit, bool isLive, std::optional<QString> liveTitle,
                                   QWidget *parent)
    : Page({.body = Body::Fill, .maxWidth = 100000, .padding = QMargins(), .appBar = true, .backArrow = true},
           parent),
      m_testId(std::move(testId)), m_onSave(std::move(onSave)), m_showBall(showBall), m_context(context),
      m_isEdit(isEdit), m_isLive(isLive), m_globalTime(std::make_unique<TextController>()),
      m_liveTitle(std::make_unique<TextController>(liveTitle.value_or(QString())))
{
    setObjectName(QStringLiteral("TestTuzishScreen"));
    // Both stores are bound before the whenBound() and bound() calls that look them up.
    bindStore<TestState>();
    bindStore<JonliTestState>();
    auto *next = new GradientButton(appBar());
    next->setObjectName(QStringLiteral("goNext"));
    next->setFixedHeight(40);
    next->setRadius(12);
    if (m_context == TestContext::jonliEdit) {
        next->setText(QStringLiteral("Saqlash"));
        next->setIcon(AppIcon::Document);
    } else {
        next->setText(QStringLiteral("Keyingi"));
        next->setIcon(AppIcon::ArrowForward);
    }
    next->setAccessibleName(next->text());
    connect(next, &QAbstractButton::clicked, this, [this] { goNext(); });
    appBar()->addAction(next);
    m_nextAction = next;
    // Sets the first title. A virtual call made during construction runs this class's version, so
    // a subclass override would not be reached here.
    retranslate();

    // A draft wins even when it holds no questions, because its presence alone sets m_loaded.
    // Entries receive fresh ids from this screen's counter.
    if (const auto draft = draftStore().constFind(m_testId); draft != draftStore().constEnd()) {
        m_timeEnabled = draft->timeEnabled;
        m_globalTime->setText(draft->globalTimeText);
        for (const QSnapshot &snapshot : draft->questions)
            m_entries.push_back(QuestionEntry::fromSnapshot(snapshot, nextId()));
        m_loaded = true;
    }
    if (!m_loaded) {
        const QList<Question> handed = ContentDataStore::testQuestions().value(m_testId);
        if (!handed.isEmpty()) {
            m_loaded = true;
            loadQuestions(handed);
        } else if (m_isEdit) {
            // The store may not be bound yet during construction, so loading waits for it. Until
            // then the screen can be displayed without questions.
            whenBound<TestState>([this](TestState &) { loadFromStores(); });
        } else {
            m_loaded = true;
        }
    }
    // Does nothing when the screen was created without a parent; the first resizeEvent() after
    // placement builds the body instead.
    refresh();
    QPointer<TestTuzishScreen> self(this);
    // The window's width is known only once the screen has been laid out, so the starting card is
    // decided after a frame. A wide layout with no entries gets one blank question for its editor;
    // a narrow one starts with just its buttons. The screen may have closed by then, hence the
    // guarded pointer.
    Navigator::afterFrame(this, [self] {
        if (!self || !self->m_entries.empty() || !isDesktopWidth(self.data()))
            return;
        self->m_entries.push_back(std::make_unique<QuestionEntry>(self->nextId()));
        self->m_activeIndex = 0;
        self->refresh();
    });
    // The body fades in and rises into place.
    auto *effect = new TransformEffect(columnWidget());
    columnWidget()->setGraphicsEffect(effect);
    // Opacity and position share one eased value. Halfway through the 700 ms, OutCubic has reached
    // 1 - 0.5³ = 0.875, so the body is 87.5% opaque and 2.5 px below its final place.
    animate(
        effect, 0.0, 1.0, kEntranceMs, QEasingCurve(QEasingCurve::OutCubic),
        [effect](const QVariant &value) {
            const double t = value.toDouble();
            effect->setOpacity(t);
            effect->setTranslation(QPointF(0, kEntranceRise * (1 - t)));
        },
        // The effect goes once its animation has returned: no offscreen pass stays over the cards.
        [this] { QTimer::singleShot(0, this, [this] { columnWidget()->setGraphicsEffect(nullptr); }); });
}

TestTuzishScreen::~TestTuzishScreen()
{
    // Has to come first, while the entries and the time controller still exist. It runs however
    // the screen is closed, after a successful save too, so the draft returns on the next opening
    // unless dropDraft() is called after this screen is destroyed.
    saveDraft();
    // The cards and their fields point into the entries: they go first, old bodies too.
    qDeleteAll(columnWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_body = nullptr;
}

// Overwrites any draft under this id. An empty list still stores a draft, and the constructor then
// treats the test as loaded and looks no further.
void TestTuzishScreen::preloadFromImport(const QString &testId, const QList<ImportedQuestion> &questions)
{
    DraftSnapshot draft;
    for (const ImportedQuestion &q : questions)
        draft.questions.append(QuestionEntry::snapshotOfImported(q));
    draftStore().insert(testId, draft);
}

void TestTuzishScreen::preloadFromCourseTest(const QString &testId, const CourseTest &test)
{
    // The shuffle flags are stored before the draft check, so they follow the course test even
    // when an existing draft keeps its questions.
    ContentDataStore::saveTestShuffle(testId, test.shuffleQuestions, test.shuffleVariants);
    // Keeps what was already written for this test; reseedFromCourseTest() is the call that
    // replaces it.
    if (draftStore().contains(testId))
        return;
    DraftSnapshot draft;
    for (const Question &q : test.questions)
        draft.questions.append(QuestionEntry::snapshotOfCourseQuestion(q));
    draftStore().insert(testId, draft);
}

void TestTuzishScreen::dropDraft(const QString &testId)
{
    draftStore().remove(testId);
}

// The draft must be dropped first, since preloadFromCourseTest() returns early when one exists.
void TestTuzishScreen::reseedFromCourseTest(const QString &testId, const CourseTest &test)
{
    dropDraft(testId);
    preloadFromCourseTest(testId, test);
}

// Hands out a copy, so changing the result does not touch the stored draft.
std::optional<DraftSnapshot> TestTuzishScreen::draftFor(const QString &testId)
{
    const auto found = draftStore().constFind(testId);
    if (found == draftStore().constEnd())
        return std::nullopt;
    return *found;
}

// An empty function restores the default import screen, so the stored opener is never empty after
// this call.
void TestTuzishScreen::setImportOpener(ImportOpener opener)
{
    importOpener() = opener ? std::move(opener) : ImportOpener(openImportScreen);
}

void TestTuzishScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Test tuzish"), QStringLiteral("Build test")));
}

// The counter only goes up, giving q1, q2 and so on. An id is not reused after its question is
// removed, so leftovers in m_collapsed or m_freshId cannot match a later entry.
QString TestTuzishScreen::nextId()
{
    return QStringLiteral("q") + QString::number(++m_entrySeq);
}

void TestTuzishScreen::loadQuestions(const QList<Question> &questions)
{
    for (const Question &q : questions)
        m_entries.push_back(QuestionEntry::fromQuestion(q, nextId()));
}

void TestTuzishScreen::loadFromStores()
{
    if (m_loaded)
        return;
    // Set before the search, so a test that is not found is not looked for again by this screen.
    m_loaded = true;
    std::optional<QList<Question>> found;
    if (auto *tests = bound<TestState>())
        if (const std::optional<TestItem> test = tests->findById(m_testId);
            test && !test->questions.isEmpty())
            found = test->questions;
    // Live tests are consulted only when the ordinary store has no such test or holds it without
    // questions. The search stops at the first matching id, even if that test is empty.
    if (!found)
        if (auto *live = bound<JonliTestState>())
            for (const JonliTest &test : live->items())
                if (test.id == m_testId) {
                    if (!test.questions.isEmpty())
                        found = test.questions;
                    break;
                }
    // Nothing was found, so entries added in the meantime are left as they are.
    if (!found)
        return;
    // A wide window may have put its empty starting card in already.
    if (m_entries.size() == 1 && m_entries.front()->questionCtrl->text().isEmpty())
        m_entries.clear();
    loadQuestions(*found);
    m_activeIndex = 0;
    refresh();
}

// Replaces the previous draft as a whole. The minutes text is kept even while the time switch is
// off.
void TestTuzishScreen::saveDraft()
{
    DraftSnapshot draft;
    draft.timeEnabled = m_timeEnabled;
    draft.globalTimeText = m_globalTime->text();
    for (const auto &entry : m_entries)
        draft.questions.append(entry->toSnapshot());
    draftStore().insert(m_testId, draft);
}

void TestTuzishScreen::snack(const QString &text, bool error)
{
    showSnackBar(this, text, error ? SnackKind::Error : SnackKind::Success);
}

void TestTuzishScreen::addQuestion()
{
    m_entries.push_back(std::make_unique<QuestionEntry>(nextId()));
    refresh();
}

void TestTuzishScreen::removeQuestion(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    // Uses the same clamp as buildWide(), so "active" means the question shown in the editor. It
    // has to be worked out before dropEntry() shifts the indices.
    const bool wasActive = m_wide && index == std::clamp(m_activeIndex, 0, int(m_entries.size()) - 1);
    dropEntry(index);
    // The finished questions stay in the ready column: the editor gets a fresh question instead.
    if (wasActive && !m_entries.empty())
        appendFresh();
}

// Expects a valid index; callers check it. Afterwards m_activeIndex still points to the same
// question if another one was removed: with 3 active, dropping 1 makes it 2. If the active last
// question goes, the new last one takes over: of four entries, dropping index 3 leaves 2 active.
void TestTuzishScreen::dropEntry(int index)
{
    // Ownership is moved out of the vector instead of being released by erase(), because refresh()
    // only schedules the old body's deletion and its cards still hold raw pointers to this entry.
    std::unique_ptr<QuestionEntry> removed = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + index);
    const int count = int(m_entries.size());
    if (index < m_activeIndex)
        m_activeIndex -= 1;
    else if (m_activeIndex >= count)
        m_activeIndex = std::max(0, count - 1);
    m_collapsed.remove(removed->id);
    // Remembered before refresh() overwrites m_body with the new one.
    QPointer<QWidget> old = m_body;
    refresh();
    // The old body's cards still point at the entry until the body is gone.
    if (old)
        connect(old, &QObject::destroyed, [keep = std::shared_ptr<QuestionEntry>(std::move(removed))] {});
}

// Adds a blank question at the end, makes it active and notes its id. Only the latest such id is
// remembered, and it marks the question that dropUntouchedFresh() may discard.
void TestTuzishScreen::appendFresh()
{
    m_entries.push_back(std::make_unique<QuestionEntry>(nextId()));
    m_freshId = m_entries.back()->id;
    m_activeIndex = int(m_entries.size()) - 1;
    refresh();
}

void TestTuzishScreen::dropUntouchedFresh()
{
    if (m_freshId.isEmpty())
        return;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        if (m_entries[i]->id != m_freshId)
            continue;
        // An entry counts as untouched when its snapshot equals that of a newly made one. This
        // needs toSnapshot() to leave the id out, because the blank used for comparison has an
        // empty id.
        if (m_entries[i]->toSnapshot() == QuestionEntry(QString()).toSnapshot())
            dropEntry(i);
        // dropEntry() has changed the vector, so the loop must end here.
        break;
    }
    // Forgotten in either case: a question somebody wrote in is an ordinary one from now on and
    // gets validated like the others.
    m_freshId.clear();
}

void TestTuzishScreen::duplicateQuestionAt(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    // The copy goes directly after its source under an id of its own.
    m_entries.insert(m_entries.begin() + index + 1, QuestionEntry::duplicateOf(*m_entries[index], nextId()));
    // Keeps the same question in the editor when the insertion pushes it down: with 2 active,
    // duplicating 0 puts the copy at 1 and moves the active index to 3. Duplicating the active
    // question itself leaves the original in the editor.
    if (m_activeIndex >= index + 1)
        m_activeIndex += 1;
    refresh();
}

// The question leaving the editor is not validated here; it simply moves to the ready column.
// goNext() checks it later with the rest.
void TestTuzishScreen::openQuestionForEdit(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    m_activeIndex = index;
    refresh();
}

// No "done" flag is stored. A question counts as ready by not being the active one, so finishing
// it means appending a blank question that takes over the editor. If validation fails, the message
// is shown and the question stays active.
void TestTuzishScreen::markActiveQuestionDone()
{
    if (m_entries.empty())
        return;
    const int active = std::clamp(m_activeIndex, 0, int(m_entries.size()) - 1);
    if (const std::optional<QString> message = m_entries[active]->validate(!isLiveTest())) {
        snack(*message, true);
        return;
    }
    appendFresh();
}

void TestTuzishScreen::setShowAll(bool on)
{
    m_showAll = on;
    refresh();
}

void TestTuzishScreen::appendImported(const QList<ImportedQuestion> &questions)
{
    // Returns without a redraw or a success message, which also covers an import that was
    // cancelled.
    if (questions.isEmpty())
        return;
    for (const ImportedQuestion &q : questions)
        m_entries.push_back(QuestionEntry::fromImported(q, nextId()));
    refresh();
    snack(QStringLiteral("Test savollari import qilindi"), false);
}

Task<> TestTuzishScreen::importTest()
{
    if (!importOpener())
        co_return;
    // The composer can be destroyed while the import is open, so the result is used only if this
    // pointer still holds.
    QPointer<TestTuzishScreen> self(this);
    Task<QList<ImportedQuestion>> opening = importOpener()(this, m_context);
    const QList<ImportedQuestion> questions = co_await std::move(opening);
    if (self)
        self->appendImported(questions);
}

// List order is entry order, which is also the order of the numbers shown on the cards.
QList<Question> TestTuzishScreen::buildQuestionList() const
{
    QList<Question> list;
    for (const auto &entry : m_entries)
        list.append(entry->toQuestion());
    return list;
}

// Control passes a series of gates: not busy, at least one question, all questions valid, a title
// for a live test, and consent to dropped answers. Then the list is stored and one route is taken:
// live editing saves here, a new live test goes to its own settings, a course or lesson waits for
// a yes or no result, and everything else goes to the settings step with a save handler.
Task<> TestTuzishScreen::goNext()
{
    // Blocks a second press of a next button while a dialog or save started by the first is still
    // pending.
    if (isBusy())
        co_return;
    // The empty question the composer put in the editor is no question while nobody wrote in it.
    dropUntouchedFresh();
    if (m_entries.empty()) {
        snack(QStringLiteral("Kamida 1 ta savol bo'lishi kerak"), true);
        co_return;
    }
    // Stops at the first question that fails and names it by its position from 1, so a failure at
    // i = 2 is reported as "3-savol: ".
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (const std::optional<QString> message = m_entries[i]->validate(!isLiveTest())) {
            snack(QString::number(i + 1) + QStringLiteral("-savol: ") + *message, true);
            co_return;
        }
    const QString title = m_liveTitle->text().trimmed();
    if (isLiveTest() && title.isEmpty()) {
        snack(QStringLiteral("Jonli test nomini yozing"), true);
        co_return;
    }
    QPointer<TestTuzishScreen> self(this);
    // A stored question with more than ten answers cannot keep the rest: the teacher decides.
    QStringList cut;
    // Builds one line per affected question: the second question with 3 dropped answers gives
    // "2-savol: 3 ta". Questions without variants are skipped whatever their count says.
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->hasVariants && m_entries[i]->droppedAnswers > 0)
            cut.append(QString::number(i + 1) + QStringLiteral("-savol: ") +
                       QString::number(m_entries[i]->droppedAnswers) + QStringLiteral(" ta"));
    if (!cut.isEmpty()) {
        BusyHold asking = holdBusy();
        const QString text =
            QStringLiteral("Bir savolda eng ko'pi 10 ta javob saqlanadi. Quyidagi javoblar saqlanmaydi:\n") +
            cut.join(QLatin1Char('\n'));
        Task<bool> confirming =
            showConfirmDialog(this, QStringLiteral("Ortiqcha javoblar"), text, QStringLiteral("Bekor qilish"),
                              QStringLiteral("Davom etish"), true);
        const bool proceed = co_await std::move(confirming);
        // Must precede any use of members, since the screen may have been destroyed while the
        // dialog was open. The same check follows the other awaits below.
        if (!self)
            co_return;
        asking.release();
        if (!proceed)
            co_return;
    }
    // Built after the dialog, so it holds the entries as they are when the user agreed to go on.
    const QList<Question> list = buildQuestionList();
    // Stored before a route is chosen, so the questions are already there even if the save handler
    // reports an error afterwards.
    ContentDataStore::saveTestQuestions(m_testId, list);
    const int count = int(m_entries.size());
    Navigator *navigator = Navigator::of(this);

    // Live editing has no settings step: the request goes out with status "update", no day and
    // default settings. On failure the error is shown and the screen stays open; on success, or
    // with no handler, it closes.
    if (m_context == TestContext::jonliEdit) {
        ContentDataStore::liveTestTitles().insert(m_testId, title);
        if (m_onSave) {
            BusyHold hold = holdBusy();
            TestSaveRequest request{QStringLiteral("update"), std::nullopt, count, list, {}};
            Task<std::optional<QString>> saving = m_onSave(std::move(request));
            const std::optional<QString> failure = co_await std::move(saving);
            if (!self)
                co_return;
            hold.release();
            if (failure) {
                snack(QStringLiteral("Xato: ") + *failure, true);
                co_return;
            }
        }
        if (navigator)
            navigator->popScreen(this);
        co_return;
    }
    if (!navigator)
        co_return;
    if (m_isLive) {
        navigator->push(new JonliTestSozlamalarScreen(m_testId, count, std::nullopt, title));
        co_return;
    }
    if (m_context == TestContext::kurs || m_context == TestContext::dars) {
        // The settings screen gets no save handler here and answers with a bool instead. A true
        // result closes the composer too; any result that does not convert to true leaves it open
        // for further editing.
        auto *settings = new TestSozlamalariScreen(count, false, {}, false, true, m_testId);
        Task<QVariant> pushing = navigator->pushForResult(settings);
        const QVariant result = co_await std::move(pushing);
        if (self && result.toBool())
            navigator->popScreen(self.data());
        co_return;
    }
    TestSozlamalariScreen::SaveHandler handler;
    if (m_onSave) {
        TestSaveHandler onSave = m_onSave;
        // Runs later, from the settings screen, when this composer may be gone. It therefore
        // captures the callback and the list by value and falls back to the list's size for the
        // count. A coroutine lambda reads its captures through the closure object, so the handler
        // has to stay alive until its task has finished with them.
        handler = [self, onSave, list](QString status, std::optional<QDate> day,
                                       TestSettingsChoice settings) -> Task<std::optional<QString>> {
            const int cards = self ? int(self->m_entries.size()) : int(list.size());
            TestSaveRequest request{status, day, cards, list, settings};
            Task<std::optional<QString>> saving = onSave(std::move(request));
            co_return co_await std::move(saving);
        };
    }
    // Filled only when editing a test the store knows; otherwise it stays empty and the settings
    // screen starts from its own initial values.
    std::optional<TestSettingsChoice> stored;
    if (m_isEdit)
        if (auto *tests = bound<TestState>())
            if (const std::optional<TestItem> test = tests->findById(m_testId))
                stored = TestSettingsChoice::of(*test);
    navigator->push(new TestSozlamalariScreen(count, m_showBall, handler, m_isEdit, false, m_testId, stored));
}

void TestTuzishScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    const bool wide = isDesktopWidth(this);
    // Rebuilds only when the layout crosses between narrow and wide, or when no body exists yet.
    // Other size changes are left to the layouts, so typing is not interrupted by new widgets.
    if (wide != m_wide || !m_body) {
        m_wide = wide;
        refresh();
    }
}

QWidget *TestTuzishScreen::buildHeaderCards(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *titleCard = new HeaderCard(holder);
    titleCard->column->addWidget(
        testTuzishPlainLabel(QStringLiteral("JONLI TESTni nomlang"), 13, 700, TextTone::Primary, titleCard));
    auto *title = new AppTextField(AppIcon::Edit, titleCard);
    title->setObjectName(QStringLiteral("liveTitle"));
    title->setHint(QStringLiteral("Masalan: Yakuniy jonli test"));
    title->edit()->setAccessibleName(QStringLiteral("JONLI TESTni nomlang"));
    // The text is set before the signal is connected, so filling the field does not write back to
    // the controller. From then on edits flow one way, from field to controller, which is what
    // lets the title survive a rebuild.
    title->edit()->setText(m_liveTitle->text());
    TextController *titleCtrl = m_liveTitle.get();
    connect(title->edit(), &QLineEdit::textChanged, titleCtrl,
            [titleCtrl](const QString &t) { titleCtrl->setText(t); });
    titleCard->column->addWidget(title);
    column->addWidget(titleCard);

    auto *timeCard = new HeaderCard(holder);
    auto *line = new QHBoxLayout;
    line->addWidget(testTuzishPlainLabel(QStringLiteral("Umumiy test vaqtini belgilash"), 13, 700,
                                         TextTone::Primary, timeCard),
                    1);
    auto *toggle = new PremiumSwitch(timeCard);
    toggle->setObjectName(QStringLiteral("globalTimeSwitch"));
    toggle->setAccessibleName(QStringLiteral("Umumiy test vaqtini belgilash"));
    toggle->setActiveColor(AppAccent::violet);
    toggle->setValue(m_timeEnabled);
    toggle->onChanged = [this](bool on) {
        // The rebuild adds or removes the minutes field below. Its text stays in m_globalTime
        // while the switch is off and reappears when it is turned on again.
        m_timeEnabled = on;
        refresh();
    };
    line->addWidget(toggle);
    timeCard->column->addLayout(line);
    if (m_timeEnabled) {
        auto *minutes = new AppTextField(AppIcon::Clock, timeCard);
        minutes->setObjectName(QStringLiteral("globalTime"));
        minutes->setHint(QStringLiteral("Umumiy vaqt (daqiqa)"));
        minutes->edit()->setAccessibleName(QStringLiteral("Umumiy vaqt (daqiqa)"));
        minutes->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        minutes->edit()->setText(m_globalTime->text());
        TextController *timeCtrl = m_globalTime.get();
        connect(minutes->edit(), &QLineEdit::textChanged, timeCtrl,
                [timeCtrl](const QString &t) { timeCtrl->setText(t); });
        timeCard->column->addWidget(minutes);
    }
    column->addWidget(timeCard);
    return holder;
}

// The card borrows a raw pointer to its entry, so the entry must outlive the card; dropEntry() and
// the destructor take care of that order.
QWidget *TestTuzishScreen::questionCard(int index, bool desktop, bool active, QWidget *parent)
{
    QuestionEntry *entry = m_entries[index].get();
    // The done button is there from the start: set later, it built the card's body again.
    std::function<void()> done;
    if (active)
        done = [this] { markActiveQuestionDone(); };
    auto *card = new QuestionCard(index, entry, desktop, isLiveTest(), parent, std::move(done));
    // The captured index is correct only for the present order of m_entries. Changes to that order
    // must be followed by refresh(), which creates cards with new indices.
    card->onDelete = [this, index] { removeQuestion(index); };
    // Folds the card again after a rebuild. This comes before onExpandedChanged is assigned, so
    // restoring the state does not report back to m_collapsed.
    if (m_collapsed.contains(entry->id))
        card->toggle();
    // Captures the id, not the index, because the collapsed state has to stay with the question
    // when positions shift.
    card->onExpandedChanged = [this, id = entry->id](bool expanded) {
        if (expanded)
            m_collapsed.remove(id);
        else
            m_collapsed.insert(id);
    };
    return card;
}

// All questions are shown as editable cards and none is active, so there is no done button here
// and m_activeIndex has no visible effect. The result has no parent yet; refresh() gives it one.
QWidget *TestTuzishScreen::buildNarrow()
{
    auto *content = new QWidget;
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 24);
    auto *inner = new QWidget(content);
    inner->setMaximumWidth(kNarrowWidth);
    outer->addWidget(inner);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    if (isLiveTest())
        column->addWidget(buildHeaderCards(inner));
    for (int i = 0; i < int(m_entries.size()); ++i)
        column->addWidget(questionCard(i, false, false, inner));
    auto *add =
        new DashedActionCard(AppIcon::Add, QStringLiteral("+ Savol qo'shish"), AppAccent::purple, inner);
    add->setObjectName(QStringLiteral("addQuestion"));
    connect(add, &QAbstractButton::clicked, this, [this] { addQuestion(); });
    column->addWidget(add);
    auto *import = new DashedActionCard(
        AppIcon::Download, tr2(this, QStringLiteral("Test import qilish"), QStringLiteral("Import test")),
        AppAccent::green, inner);
    import->setObjectName(QStringLiteral("importTest"));
    connect(import, &QAbstractButton::clicked, this, [this] { importTest(); });
    column->addWidget(import);
    auto *next = new GradientButton(inner);
    next->setObjectName(QStringLiteral("goNextBottom"));
    next->setFixedHeight(kGoNextHeight);
    // The label follows the route in goNext(): live editing saves at once, the other contexts move
    // on to another screen.
    if (m_context == TestContext::jonliEdit) {
        next->setText(QStringLiteral("O'zgarishlarni saqlash"));
        next->setIcon(AppIcon::Document);
    } else {
        next->setText(QStringLiteral("Keyingi"));
        next->setIcon(AppIcon::ArrowForward);
    }
    next->setAccessibleName(next->text());
    connect(next, &QAbstractButton::clicked, this, [this] { goNext(); });
    column->addWidget(next);
    column->addStretch();
    return testTuzishScrollOf(content, nullptr);
}

// The left side edits one question, or all of them in show-all mode, and the right side lists the
// rest. Both sides scroll separately.
QWidget *TestTuzishScreen::buildWide()
{
    auto *split = new QWidget;
    auto *row = new QHBoxLayout(split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *editor = new QWidget;
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(14);
    if (isLiveTest())
        column->addWidget(buildHeaderCards(editor));
    const int count = int(m_entries.size());
    if (m_showAll) {
        for (int i = 0; i < count; ++i) {
            column->addWidget(testTuzishPlainLabel(QString::number(i + 1) + QStringLiteral("-savol"), 13, 700,
                                                   TextTone::Secondary, editor));
            // Passing false for active leaves out the done button, since no single question is
            // being finished in this mode.
            column->addWidget(questionCard(i, true, false, editor));
        }
    } else if (count > 0) {
        // The clamp keeps the index inside the list if m_activeIndex is out of range.
        column->addWidget(questionCard(std::clamp(m_activeIndex, 0, count - 1), true, true, editor));
    }
    auto *import = new DashedActionCard(
        AppIcon::Download, tr2(this, QStringLiteral("Test import qilish"), QStringLiteral("Import test")),
        AppAccent::green, editor);
    import->setObjectName(QStringLiteral("importTest"));
    connect(import, &QAbstractButton::clicked, this, [this] { importTest(); });
    column->addWidget(import);
    column->addStretch();
    row->addWidget(testTuzishScrollOf(editor, split), kEditorShare);

    row->addWidget(newDivider(Qt::Vertical, split));

    auto *ready = new QWidget;
    ready->setObjectName(QStringLiteral("readyColumn"));
    auto *list = new QVBoxLayout(ready);
    list->setContentsMargins(14, 16, 14, 24);
    list->setSpacing(8);
    // The question in the editor is not counted: four entries give a heading of 3. The check for
    // zero avoids showing -1 when there are no questions.
    const int others = count > 0 ? count - 1 : 0;
    QLabel *heading = testTuzishPlainLabel(QStringLiteral("Tayyor savollar (") + QString::number(others) +
                                               QStringLiteral(")"),
                                           14, 700, TextTone::Primary, ready);
    heading->setObjectName(QStringLiteral("readyHeading"));
    list->addWidget(heading);
    auto *all = new QHBoxLayout;
    all->addWidget(testTuzishPlainLabel(QStringLiteral("Barcha savollarni ko'rish"), 12, 500,
                                        TextTone::Secondary, ready),
                   1);
    auto *toggle = new PremiumSwitch(ready);
    toggle->setObjectName(QStringLiteral("showAll"));
    toggle->setAccessibleName(QStringLiteral("Barcha savollarni ko'rish"));
    toggle->setActiveColor(AppAccent::violet);
    toggle->setValue(m_showAll);
    toggle->onChanged = [this](bool on) { setShowAll(on); };
    all->addWidget(toggle);
    list->addLayout(all);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (i == m_activeIndex)
            continue;
        any = true;
        auto *done = new DoneQuestionCard(i, m_entries[i].get(), ready);
        // These callbacks hold positions, which remain correct because each action they start ends
        // in a refresh() that replaces the cards.
        done->onTap = [this, i] { openQuestionForEdit(i); };
        done->onDuplicate = [this, i] { duplicateQuestionAt(i); };
        done->onDelete = [this, i] { removeQuestion(i); };
        list->addWidget(done);
    }
    // Reached when the list is empty or its single question is in the editor. One stretch above
    // and one below the hint centre it vertically.
    if (!any) {
        QLabel *hint =
            testTuzishPlainLabel(QStringLiteral("Savol yozib \"Tayyor\"ni bosing — shu yerda ko'rinadi"), 12,
                                 500, TextTone::Hint, ready);
        hint->setObjectName(QStringLiteral("readyHint"));
        hint->setAlignment(Qt::AlignCenter);
        list->addStretch();
        list->addWidget(hint);
    }
    list->addStretch();
    row->addWidget(testTuzishScrollOf(ready, split), kReadyShare);
    return split;
}

// Rebuilds the whole body from the entries and controllers, so anything not kept there, such as
// scroll position or keyboard focus, starts over. Call it after a change to the entries, the
// active index, the layout or a switch that adds fields.
void TestTuzishScreen::refresh()
{
    // Until the screen is placed its width is not the window's: a body built then was built again,
    // for the other layout, as soon as it was shown, and ten question cards twice held the window.
    if (!parentWidget())
        return;
    // The width is measured here only for the first body; later changes of layout arrive through
    // resizeEvent().
    if (!m_body)
        m_wide = isDesktopWidth(this);
    // The old body may hold the widget whose tap got here: it goes once the event is over.
    if (m_body) {
        // Deletion waits for the event loop, and hiding the old body keeps it from taking up
        // layout space beside the new one in the meantime.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = m_wide ? buildWide() : buildNarrow();
    m_body->setParent(columnWidget());
    column()->addWidget(m_body, 1);
    // setParent() leaves a widget hidden, so the new body has to be shown explicitly.
    m_body->show();
}
