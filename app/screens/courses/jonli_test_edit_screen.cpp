/*
 * Shows one saved live test as two tappable cards, one opening the question composer and the other
 * the live-test settings. The screen works on its own copy of the record, and the bound store
 * stays the source it is refreshed from. Both cards go through the same path: a section screen is
 * pushed, the coroutine waits for it to close, then the copy is looked up again by id and the
 * header redrawn. Saving runs the other way, from the composer through a guarded handler into the
 * store, whose answer goes back to the composer.
 */
#include "screens/courses/jonli_test_edit_screen.h"
#include "widgets/text_label.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/courses/jonli_test_sozlamalari_screen.h"
#include "screens/shared/edit_section_card.h"
#include "screens/tests/composer_controls.h"
#include "screens/tests/test_tuzish_screen.h"
#include "state/jonli_test_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kJonliTestEditEmojiTile = 40;

// The record's emoji on the purple gradient, as stored.
class JonliTestEditEmojiTile : public TextLabel {
public:
    explicit JonliTestEditEmojiTile(QWidget *parent) : TextLabel(parent)
    {
        setTextFormat(Qt::PlainText); // the emoji comes from the backend
        setFixedSize(kJonliTestEditEmojiTile, kJonliTestEditEmojiTile);
        setAlignment(Qt::AlignCenter);
        QFont font = this->font();
        font.setPixelSize(20);
        setFont(font);
    }

protected:
    // The inner braces end the first painter before the base class paints the text. Qt allows one
    // active painter on a widget at a time, so the gradient must be finished before the label
    // draws over it.
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
            painter.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        TextLabel::paintEvent(event);
    }
};

} // namespace

JonliTestEditScreen::JonliTestEditScreen(JonliTest test, QWidget *parent)
    : Page({.body = Body::Scroll, .padding = {16, 16, 16, 16}, .appBar = true, .backArrow = true}, parent),
      m_jonliTest(std::move(test))
{
    setObjectName(QStringLiteral("JonliTestEditScreen"));
    // Both saving and refreshing look the store up through this binding, and each has its own path
    // for a missing store.
    bindStore<JonliTestState>();
    column()->setSpacing(14);

    auto *header = new ComposerCard({16, 14, 16, 14}, 8, columnWidget());
    header->setObjectName(QStringLiteral("headerCard"));
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    m_emoji = new JonliTestEditEmojiTile(header);
    m_emoji->setObjectName(QStringLiteral("emoji"));
    line->addWidget(m_emoji);
    m_title = composerLabel(QString(), 16, 700, TextTone::Primary, header);
    m_title->setObjectName(QStringLiteral("title"));
    line->addWidget(m_title, 1);
    header->column->addLayout(line);
    column()->addWidget(header);

    column()->addWidget(composerLabel(QStringLiteral("Qaysi bo'limni tahrir qilasiz?"), 14, 600,
                                      TextTone::Secondary, columnWidget()));
    // The subtitle starts empty because it depends on the record; redraw() fills it here and after
    // each refresh.
    m_questions = new EditSectionCard(AppIcon::Quiz, AppAccent::violet,
                                      QStringLiteral("Jonli test nomi, test savollari tahriri"), QString(),
                                      columnWidget());
    m_questions->setObjectName(QStringLiteral("questionsSection"));
    m_questions->onTap = [this] { openQuestionsEdit(); };
    column()->addWidget(m_questions);
    auto *settings =
        new EditSectionCard(AppIcon::Tune, AppAccent::violet, QStringLiteral("Jonli test umumiy tahriri"),
                            QStringLiteral("Vaqt, narx, auditoriya, ball sozlamalari"), columnWidget());
    settings->setObjectName(QStringLiteral("settingsSection"));
    settings->onTap = [this] { openSozlamalar(); };
    column()->addWidget(settings);
    column()->addStretch();
    // Needs the emoji, title and questions card to exist already, so it comes after the layout is
    // built.
    redraw();
    // Called here because a base constructor cannot reach this class's override; it puts the first
    // title on the app bar.
    retranslate();
}

JonliTestEditScreen::~JonliTestEditScreen() = default;

void JonliTestEditScreen::retranslate()
{
    appBar()->setTitle(
        tr2(this, QStringLiteral("Jonli testni tahrirlash"), QStringLiteral("Edit live test")));
}

// An empty list gives a sentence instead of a zero, and twelve questions give "12 ta savol".
QString JonliTestEditScreen::questionsSubtitle(const JonliTest &test)
{
    // The list itself counts, not the stored count.
    return test.questions.isEmpty() ? QStringLiteral("Savol qo'shilmagan")
                                    : QString::number(test.questions.size()) + QStringLiteral(" ta savol");
}

void JonliTestEditScreen::redraw()
{
    m_emoji->setText(m_jonliTest.emoji);
    m_title->setText(m_jonliTest.title);
    m_questions->setSubtitle(questionsSubtitle(m_jonliTest));
}

// Static, with the guarded pointer as a parameter, so the coroutine holds no bare pointer to the
// hub before the check. If the hub is gone, nothing is saved and the answer is empty, the same
// answer as for a save without an error.
Task<std::optional<QString>> JonliTestEditScreen::saveVia(QPointer<JonliTestEditScreen> self, int count,
                                                          QList<Question> questions)
{
    if (!self)
        co_return std::nullopt;
    Task<std::optional<QString>> saving = self->saveQuestions(count, std::move(questions));
    co_return co_await std::move(saving);
}

Task<std::optional<QString>> JonliTestEditScreen::saveQuestions(int count, QList<Question> questions)
{
    // Without a store the caller gets an error text, not the empty answer that would read as
    // success.
    JonliTestState *store = bound<JonliTestState>();
    if (!store)
        co_return QStringLiteral("Jonli testlar yuklanmagan");
    // The title kept under this test's id wins over the one in the hub's copy, so a rename is
    // carried into the save. With no entry, value() gives an empty string and the copy's title
    // stays.
    const QString named = ContentDataStore::liveTestTitles().value(m_jonliTest.id);
    // Builds a separate record and leaves the hub's copy alone, so a failed save does not alter
    // what the hub shows. The hub picks up the new values in refresh().
    const JonliTest updated = m_jonliTest.copyWith({.title = named.isEmpty() ? m_jonliTest.title : named,
                                                    .questionCount = count,
                                                    .questions = std::move(questions)});
    Task<std::optional<QString>> saving = store->updateJonliTest(updated);
    // The composer waits for this answer: a failure keeps it open with the store's text in a red
    // snack bar, so the edited questions are neither lost nor taken for saved.
    co_return co_await std::move(saving);
}

Task<> JonliTestEditScreen::openQuestionsEdit()
{
    // The composer receives the id but not the list, so the questions are put in the shared map
    // under that id first. An empty list is not written, which leaves an existing entry as it is.
    if (!m_jonliTest.questions.isEmpty())
        ContentDataStore::testQuestions().insert(m_jonliTest.id, m_jonliTest.questions);
    QPointer<JonliTestEditScreen> self(this);
    // Captures the guarded pointer rather than this, because the handler is handed to another
    // screen and may be called after the hub is destroyed.
    TestSaveHandler onSave = [self](TestSaveRequest request) {
        return saveVia(self, request.questionCount, std::move(request.questions));
    };
    Task<> opening = openSection(new TestTuzishScreen(
        m_jonliTest.id, std::move(onSave), false, TestContext::jonliEdit, true, false, m_jonliTest.title));
    co_await std::move(opening);
}

Task<> JonliTestEditScreen::openSozlamalar()
{
    // Passes the stored question count, while the card's subtitle counts the list, so the two can
    // differ for one record.
    Task<> opening = openSection(new JonliTestSozlamalarScreen(m_jonliTest.id, int(m_jonliTest.questionCount),
                                                               m_jonliTest, std::nullopt));
    co_await std::move(opening);
}

// Takes over the new screen: it goes to the navigator, or is deleted here when there is none. The
// value the screen closes with is ignored, and the record is refreshed either way.
Task<> JonliTestEditScreen::openSection(QWidget *screen)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        delete screen;
        co_return;
    }
    // The hub can be destroyed while the section is open, so the pointer is checked after the wait
    // and before any member is touched.
    QPointer<JonliTestEditScreen> self(this);
    Task<QVariant> pushing = navigator->pushForResult(screen);
    co_await std::move(pushing);
    if (!self)
        co_return;
    Task<> refreshing = self->refresh();
    co_await std::move(refreshing);
}

// Replaces the copy with the first store item that has the same id and redraws. With no store or
// no match the old copy stays on screen.
Task<> JonliTestEditScreen::refresh()
{
    JonliTestState *store = bound<JonliTestState>();
    if (!store)
        co_return;
    for (const JonliTest &test : store->items())
        if (test.id == m_jonliTest.id) {
            m_jonliTest = test;
            redraw();
            co_return;
        }
}
