// The lesson edit hub and its four pages against the fake backend: what each page sends and when
// it refuses, a failed save keeping the page, the hub following the store (also while a page that
// was left is still saving), and the topics page's keys: loaded from the record, never from an
// earlier visit or another lesson, subtopic tests included.
#include "lesson_support.h"
#include "support/test_main.h"

#include "screens/lessons/lesson_edit_pages.h"
#include "screens/lessons/lesson_edit_screen.h"
#include "screens/lessons/lesson_topics_page.h"
#include "screens/tests/test_tuzish_screen.h"
#include "widgets/form_controls.h"
#include "widgets/hub_card.h"
#include "widgets/premium_controls.h"

#include <QPlainTextEdit>

using namespace lessons;
using composer::click;
using courses::sampleQuestion;
using courses::sampleVideo;

namespace {

// The hub over a lesson the store holds, and the ways into its pages.
struct EditApp : LessonApp {
    using LessonApp::LessonApp;

    // Stores `record` through the store and opens the hub on the stored copy.
    LessonEditScreen *openHub(const Lesson &record)
    {
        AlohidaDarsScreen *screen = openLesson();
        // The store is taken from the lesson creation screen, the one at hand that is bound to it.
        // It is used long after that screen has been popped.
        store = screen->bound<LessonState>();
        const std::optional<QString> error = async::waitFor(store->addLesson(record));
        // QVERIFY2 returns from the enclosing function without a value, which won't compile in one
        // that returns a pointer, so it sits in a lambda. A failure is thus recorded, but openHub
        // itself goes on.
        [&] { QVERIFY2(!error, qPrintable(error.value_or(QString()))); }();
        // Read back from the store instead of using `record`, because the id by which the tests
        // later find the lesson is the one the store holds.
        stored = *store->getLesson(*store->lastAddedId());
        Navigator::app()->popToFirst();
        hub = new LessonEditScreen(stored);
        Navigator::app()->push(hub);
        // Visible and bound are both waited for. `hub` is tested first because it is a QPointer
        // and turns null if the screen is deleted meanwhile.
        shell::waitUntil([this] { return hub && hub->isVisible() && hub->bound<LessonState>(); });
        // Drops the requests made while storing the lesson, so patchCount() starts from 0 for the
        // test.
        clearRequests();
        return hub;
    }
    // Taps the hub's card and waits for its page.
    template <typename P> P *openPage(const QString &card)
    {
        click(child(hub, card));
        P *page = nullptr;
        // The cast gives null while another screen is on top, so this waits for a page of the
        // asked type. If none comes in time the function returns null, which the callers check
        // with QVERIFY.
        shell::waitUntil([&page] { return (page = qobject_cast<P *>(Navigator::app()->top())); });
        // A page can be on top before it is shown and has its state, and clicks or reads at that
        // point would come too early.
        if (page)
            shell::waitUntil([page] { return page->isVisible() && page->template bound<LessonState>(); });
        return page;
    }
    // The data of the lesson as the last update sent it.
    Lesson sent() const
    {
        // Decodes the "data" part of the newest PATCH. With no update sent it returns a default
        // Lesson, so a test expecting values fails on the comparison instead of reading past an
        // empty list.
        const QList<Json> patches = bodies(QStringLiteral("PATCH"), QStringLiteral("/contents/"));
        return patches.isEmpty() ? Lesson() : Lesson::fromJson(patches.last()["data"]);
    }
    int patchCount() const
    {
        return int(requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size());
    }
    // The hub's parts, also while a page covers it.
    QString subtitle(const QString &card) const { return hub->findChild<HubCard *>(card)->subtitle(); }
    QString hubEmoji() const { return hub->findChild<QLabel *>(QStringLiteral("hubEmoji"))->text(); }
    // Takes the title's accessible name and not the text the label displays.
    QString hubName() const { return hub->findChild<QLabel *>(QStringLiteral("hubTitle"))->accessibleName(); }
    // Every update answers only after `ms`.
    void slowUpdates(int ms)
    {
        // The handler stays in place for the rest of the test, so later updates are delayed by
        // `ms` too.
        backend().onPrefix(QStringLiteral("PATCH"), QStringLiteral("/contents/"),
                           [ms](const FakeBackend::Request &) {
                               FakeBackend::Response response = FakeBackend::json(200, Json{{"ok", true}});
                               response.delayMs = ms;
                               return response;
                           });
    }

    // Guarded pointers, since the navigator can delete a screen while the test still holds it. One
    // test also puts a second hub in place of the first.
    QPointer<LessonState> store;
    QPointer<LessonEditScreen> hub;
    // The lesson as it was when openHub stored it. It isn't refreshed after saves; the tests use
    // its id to ask the store for the current copy.
    Lesson stored;
};

// A free lesson with no topics, the starting point that tests then alter. The hub tests rely on
// the 📘 and on isFree being true.
Lesson lessonNamed(const QString &name)
{
    Lesson lesson;
    lesson.name = name;
    lesson.emoji = QStringLiteral("📘");
    lesson.isFree = true;
    return lesson;
}

// A topic or subtopic with its id, name and test.
template <typename Part> Part part(const QString &id, const QString &name, QList<Question> questions = {})
{
    Part p;
    p.id = id;
    p.name = name;
    p.questions = std::move(questions);
    return p;
}

// Reduces questions to their texts, so a test can name the questions it expects without building
// whole Question values.
QStringList questionTexts(const QList<Question> &questions)
{
    QStringList texts;
    for (const Question &q : questions)
        texts.append(q.text);
    return texts;
}

} // namespace

class LessonEditTest : public QObject {
    Q_OBJECT
private slots:
    void cardLines_data()
    {
        QTest::addColumn<bool>("free");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("special");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("topics");
        QTest::addColumn<QString>("priceLine");
        QTest::addColumn<QString>("modeLine");
        QTest::newRow("free, mode off, no topics") << true << 0.0 << false << 80 << 0 << "Bepul dars"
                                                   << "O'chirilgan — testlar doim ochiq";
        // The hub writes 49000 without a space, unlike the price page, whose field shows the same
        // amount as "49 000".
        QTest::newRow("paid 49000 without grouping, mode on")
            << false << 49000.0 << true << 80 << 2 << "Narx: 49000 so'm"
            << "Yoqilgan — video 80% kerak";
        // 12500.9 is shown as 12500; rounding would give 12501. The percentage in the mode line
        // comes from the record, here 35 instead of 80.
        QTest::newRow("a fraction is cut, not rounded")
            << false << 12500.9 << true << 35 << 1 << "Narx: 12500 so'm"
            << "Yoqilgan — video 35% kerak";
    }
    void cardLines()
    {
        QFETCH(bool, free);
        QFETCH(double, price);
        QFETCH(bool, special);
        QFETCH(int, percent);
        QFETCH(int, topics);
        QFETCH(QString, priceLine);
        QFETCH(QString, modeLine);
        CourseBackend server;
        EditApp app(server);
        Lesson record = lessonNamed(QStringLiteral("Atom tuzilishi"));
        record.isFree = free;
        record.price = price;
        record.isSpecialModeEnabled = special;
        record.videoRequiredPercent = percent;
        // Two topics get the ids t0 and t1; just their number matters to the topics card.
        for (int i = 0; i < topics; ++i)
            record.topics.append(part<LessonTopic>(QStringLiteral("t%1").arg(i), QStringLiteral("Mavzu")));
        app.openHub(record);
        QCOMPARE(app.subtitle(QStringLiteral("priceCard")), priceLine);
        QCOMPARE(app.subtitle(QStringLiteral("specialModeCard")), modeLine);
        QCOMPARE(app.subtitle(QStringLiteral("topicsCard")), QStringLiteral("%1 ta mavzu").arg(topics));
        QCOMPARE(app.subtitle(QStringLiteral("infoCard")),
                 QStringLiteral("Emoji, nom va tavsifni tahrirlash"));
        QCOMPARE(app.hubEmoji(), QStringLiteral("📘"));
        QCOMPARE(app.hubName(), QStringLiteral("Atom tuzilishi"));
    }

    void infoPageChecksAndSends()
    {
        CourseBackend server;
        EditApp app(server);
        Lesson record = lessonNamed(QStringLiteral("Atom"));
        record.emoji = QStringLiteral("🚀"); // not one of the choices
        record.description = QStringLiteral("Eski tavsif");
        record.price = 0;
        app.openHub(record);
        auto *page = app.openPage<LessonInfoPage>(QStringLiteral("infoCard"));
        QVERIFY(page);
        // A stored emoji outside the grid shows, with no tile marked.
        QCOMPARE(page->emoji()->selected(), QStringLiteral("🚀"));
        for (EmojiPickerTile *tile : page->emoji()->tiles())
            QVERIFY(!tile->isSelected());
        QCOMPARE(page->nameEdit()->text(), QStringLiteral("Atom"));
        QCOMPARE(page->descriptionEdit()->toPlainText(), QStringLiteral("Eski tavsif"));

        // A name of three spaces counts as empty. The snack is waited for first, so that the
        // following check of no PATCH is made after the press was handled.
        page->nameEdit()->setText(QStringLiteral("   "));
        click(page->saveButton());
        QTRY_COMPARE(app.snack(), QStringLiteral("Dars nomini kiriting"));
        QCOMPARE(app.patchCount(), 0);
        QCOMPARE(app.top(), page);

        page->nameEdit()->setText(QStringLiteral("  Yadro fizikasi "));
        // Unlike the name, a blank description is accepted: it is trimmed and sent as an empty
        // string.
        page->descriptionEdit()->setPlainText(QStringLiteral("   "));
        click(page->emoji()->tiles().at(5)); // ⚗️, with its variation selector
        click(page->saveButton());
        // The page closes itself after a successful save, so once the hub is on top the request
        // has been made and can be read.
        QTRY_COMPARE(app.top(), app.hub.data());
        // The name travels twice, as the content's own "title" and inside "data"; both have to
        // carry the trimmed form.
        const Json body = app.bodies(QStringLiteral("PATCH"), QStringLiteral("/contents/")).last();
        QCOMPARE(courses::text(body["title"]), QStringLiteral("Yadro fizikasi"));
        const Lesson sent = app.sent();
        QCOMPARE(sent.name, QStringLiteral("Yadro fizikasi"));
        QCOMPARE(sent.description, QString());
        QCOMPARE(sent.emoji, QStringLiteral("⚗️"));
        // Nothing of another page's fields moved.
        QCOMPARE(sent.isFree, true);
        // An update has to keep the lesson's id, or it would no longer describe the stored record.
        QCOMPARE(sent.id, app.stored.id);
        // The hub shows the saved values at once.
        QCOMPARE(app.hubEmoji(), QStringLiteral("⚗️"));
        QCOMPARE(app.hubName(), QStringLiteral("Yadro fizikasi"));
    }

    void pricePageChecksAndSends_data()
    {
        QTest::addColumn<bool>("free");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("promo");
        QTest::addColumn<QString>("steps"); // taps: f(ree) p(aid) c(lear price) t(oggle promo) 7(7 000)
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("sentFree");
        QTest::addColumn<double>("sentPrice");
        QTest::addColumn<bool>("sentPromo");
        QTest::newRow("unchanged paid keeps all") << false << 49000.0 << true << ""
                                                  << "" << false << 49000.0 << true;
        // Choosing free clears both paid settings in what is sent: 49000 becomes 0 and the promo
        // goes from on to off.
        QTest::newRow("free drops price and promo") << false << 49000.0 << true << "f"
                                                    << "" << true << 0.0 << false;
        // The two settings behave differently on the way back: the amount 49000 is still in the
        // field, while the promo stays off until it is switched on again.
        QTest::newRow("free then paid leaves promo off") << false << 49000.0 << true << "fp"
                                                         << "" << false << 49000.0 << false;
        // The field is emptied, 77000 is typed and the promo is toggled from off to on, so the
        // update carries 77000 and true.
        QTest::newRow("a new price, promo on") << false << 49000.0 << false << "c7t"
                                               << "" << false << 77000.0 << true;
        // In the refusal rows the three sent columns are fillers: the test returns after checking
        // the refusal, before it reads them.
        QTest::newRow("emptied price refused") << false << 49000.0 << false << "c"
                                               << "Narxni belgilang" << false << 0.0 << false;
        // A free lesson opens with an empty price field, so switching to paid leaves nothing to
        // save until an amount is typed.
        QTest::newRow("free to paid needs a price") << true << 0.0 << false << "p"
                                                    << "Narxni belgilang" << false << 0.0 << false;
    }
    void pricePageChecksAndSends()
    {
        QFETCH(bool, free);
        QFETCH(double, price);
        QFETCH(bool, promo);
        QFETCH(QString, steps);
        QFETCH(QString, refusal);
        QFETCH(bool, sentFree);
        QFETCH(double, sentPrice);
        QFETCH(bool, sentPromo);
        CourseBackend server;
        EditApp app(server);
        Lesson record = lessonNamed(QStringLiteral("Narxli dars"));
        record.isFree = free;
        record.price = price;
        record.oneTimeReferralEnabled = promo;
        app.openHub(record);
        auto *page = app.openPage<LessonPricePage>(QStringLiteral("priceCard"));
        QVERIFY(page);
        // The literal holds for all paid rows because they all start from 49000. A free lesson
        // shows an empty field, not 0.
        QCOMPARE(page->price()->priceEdit()->text(), free ? QString() : QStringLiteral("49 000"));
        QCOMPARE(page->promo()->isVisible(), !free);
        // child() gives a pointer, turned into a bool here: the note has to be found for a free
        // lesson and not found for a paid one.
        QCOMPARE(bool(app.child(page, QStringLiteral("freeNote"))), free);
        // Plays the row's taps in order. For "c7t" the field is cleared, 77000 is typed key by key
        // so that the field's own formatting takes part, and the promo's change callback gets the
        // opposite of the page's present value.
        for (const QChar step : steps) {
            if (step == QLatin1Char('f'))
                click(app.child(page, QStringLiteral("freeCard")));
            else if (step == QLatin1Char('p'))
                click(app.child(page, QStringLiteral("paidCard")));
            else if (step == QLatin1Char('c'))
                page->price()->priceEdit()->clear();
            else if (step == QLatin1Char('7'))
                QTest::keyClicks(page->price()->priceEdit(), QStringLiteral("77000"));
            else if (step == QLatin1Char('t'))
                page->promo()->onChanged(!page->promoEnabled());
        }
        // After "fp" and "p" the paid part is back on screen, and its switch has to show the promo
        // as off, in line with what would be saved.
        if (steps.endsWith(QLatin1Char('p')))
            QCOMPARE(page->promo()->shownSwitchValue(), false);
        click(page->saveButton());
        // The snack shows that the press was handled; only then do no PATCH and an unchanged top
        // screen prove that the save was refused.
        if (!refusal.isEmpty()) {
            QTRY_COMPARE(app.snack(), refusal);
            QCOMPARE(app.patchCount(), 0);
            QCOMPARE(app.top(), page);
            return;
        }
        QTRY_COMPARE(app.top(), app.hub.data());
        const Json body = app.bodies(QStringLiteral("PATCH"), QStringLiteral("/contents/")).last();
        // The price is sent beside "data" as well as within it, and the two must agree.
        QCOMPARE(body["price"].get<double>(), sentPrice);
        const Lesson sent = app.sent();
        QCOMPARE(sent.isFree, sentFree);
        QCOMPARE(sent.price, sentPrice);
        QCOMPARE(sent.oneTimeReferralEnabled, sentPromo);
        // The hub's line follows from the saved values: 77000 gives "Narx: 77000 so'm", while a
        // lesson made free loses its amount.
        QCOMPARE(app.subtitle(QStringLiteral("priceCard")),
                 sentFree ? QStringLiteral("Bepul dars")
                          : QStringLiteral("Narx: %1 so'm").arg(qint64(sentPrice)));
    }

    void specialModeClampsAndSends_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("sentOn");
        QTest::addColumn<int>("sentPercent");
        // The page limits the stored percentage to 10 through 100 when it opens and saves the
        // limited value even if the slider isn't touched: 5 is shown and sent as 10, and in the
        // next row 150 as 100.
        QTest::newRow("5 opens at 10") << true << 5 << false << 10.0 << true << 10;
        QTest::newRow("150 opens at 100") << true << 150 << false << 100.0 << true << 100;
        // Switching the mode off clears the flag but leaves the 80 in the record, so switching it
        // on later finds the same percentage.
        QTest::newRow("off keeps the percentage") << true << 80 << true << 80.0 << false << 80;
        QTest::newRow("on from off") << false << 40 << true << 40.0 << true << 40;
    }
    void specialModeClampsAndSends()
    {
        QFETCH(bool, on);
        QFETCH(int, stored);
        QFETCH(bool, toggle);
        QFETCH(double, shown);
        QFETCH(bool, sentOn);
        QFETCH(int, sentPercent);
        CourseBackend server;
        EditApp app(server);
        Lesson record = lessonNamed(QStringLiteral("Rejimli dars"));
        record.isSpecialModeEnabled = on;
        record.videoRequiredPercent = stored;
        app.openHub(record);
        auto *page = app.openPage<LessonSpecialModePage>(QStringLiteral("specialModeCard"));
        QVERIFY(page);
        QCOMPARE(page->videoSlider()->value(), shown);
        // The slider and the page's own value are compared separately: the save must not send an
        // amount other than the one shown.
        QCOMPARE(page->videoPercent(), shown);
        // Calls the switch's callback directly with the new state; in the rows without a toggle
        // the page is saved as it opened.
        if (toggle)
            page->modeSwitch()->onChanged(!on);
        QCOMPARE(app.child<QLabel>(page, QStringLiteral("modeLine"))->text(),
                 sentOn ? QStringLiteral("Yoqilgan — ketma-ket o'rganish")
                        : QStringLiteral("O'chirilgan — testlar doim ochiq"));
        // The percentage part is waited for, since it may come or go some time after the switch
        // changes. The note for the off state is its counterpart: one of the two is there at a
        // time.
        QTRY_COMPARE(bool(app.child(page, QStringLiteral("videoPercent"))), sentOn);
        QCOMPARE(bool(app.child(page, QStringLiteral("offNote"))), !sentOn);
        click(page->saveButton());
        QTRY_COMPARE(app.top(), app.hub.data());
        const Lesson sent = app.sent();
        QCOMPARE(sent.isSpecialModeEnabled, sentOn);
        // The model keeps the percentage as a 64-bit integer, and QCOMPARE wants both sides of one
        // type.
        QCOMPARE(sent.videoRequiredPercent, qint64(sentPercent));
    }

    void failedSaveKeepsThePage()
    {
        CourseBackend server;
        EditApp app(server);
        app.openHub(lessonNamed(QStringLiteral("Atom")));
        auto *page = app.openPage<LessonInfoPage>(QStringLiteral("infoCard"));
        QVERIFY(page);
        // Set after the page is open, so that storing the lesson succeeded and just the update
        // fails.
        server.updateStatus = 500;
        page->nameEdit()->setText(QStringLiteral("Yangi nom"));
        click(page->saveButton());
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: ApiException(500): Saqlab bo'lmadi"));
        QCOMPARE(app.top(), page);
        // Both saving marks have to be cleared after a failure, or the second press below would
        // have no effect.
        QVERIFY(!page->isSaving());
        QVERIFY(!page->saveButton()->isBusy());
        QCOMPARE(page->nameEdit()->text(), QStringLiteral("Yangi nom"));
        // The store still has the old name: a change reaches it after the backend has accepted it,
        // not before, so a failed save needs no undoing.
        QCOMPARE(app.store->getLesson(app.stored.id)->name, QStringLiteral("Atom"));
        QCOMPARE(app.hubName(), QStringLiteral("Atom"));
        // A second press, the backend well again, saves what the page kept.
        server.updateStatus = 200;
        click(page->saveButton());
        QTRY_COMPARE(app.top(), app.hub.data());
        QCOMPARE(app.store->getLesson(app.stored.id)->name, QStringLiteral("Yangi nom"));
    }

    // A page left with its back arrow while saving: the save still reaches the store, nothing
    // follows on the closed page, and a page opened meanwhile from the older copy neither shows
    // nor saves the older values once the store has the newer ones.
    void leavingDuringASaveAndAPageOpenedMeanwhile()
    {
        CourseBackend server;
        EditApp app(server);
        Lesson record = lessonNamed(QStringLiteral("Atom"));
        record.isFree = false;
        record.price = 10000;
        app.openHub(record);
        // With 400 ms per update there is time to leave the page and open another one before the
        // first save ends.
        app.slowUpdates(400);
        // A guarded pointer, because this page is closed while the test goes on.
        QPointer<LessonPricePage> price = app.openPage<LessonPricePage>(QStringLiteral("priceCard"));
        QVERIFY(price);
        price->price()->priceEdit()->clear();
        QTest::keyClicks(price->price()->priceEdit(), QStringLiteral("25000"));
        click(price->saveButton());
        // Confirms that the save is under way before the back arrow is tapped; otherwise the test
        // would just leave an idle page.
        QVERIFY(price->isSaving());
        click(app.child(price, QStringLiteral("appBarBack")));
        QTRY_COMPARE(app.top(), app.hub.data());
        // The hub came back before the save ended: the next page starts from the older copy.
        QCOMPARE(app.subtitle(QStringLiteral("priceCard")), QStringLiteral("Narx: 10000 so'm"));
        auto *info = app.openPage<LessonInfoPage>(QStringLiteral("infoCard"));
        QVERIFY(info);
        // The info page holds a copy with 10000 while the save of 25000 is still running, which is
        // the stale state this test is about.
        QCOMPARE(info->openedLesson().price, 10000.0);

        // The page that began the save is closed by now, yet its update has to finish and change
        // the store from 10000 to 25000.
        QTRY_COMPARE(app.store->getLesson(app.stored.id)->price, 25000.0);
        QCOMPARE(app.patchCount(), 1);
        // No snack and no pop came from the closed page: the info page is still on top.
        QCOMPARE(app.top(), info);
        QVERIFY(app.snack() != QStringLiteral("Saqlandi"));
        // The hub followed the store while it was covered.
        QCOMPARE(app.subtitle(QStringLiteral("priceCard")), QStringLiteral("Narx: 25000 so'm"));

        info->nameEdit()->setText(QStringLiteral("Atom yadrosi"));
        click(info->saveButton());
        QTRY_COMPARE(app.top(), app.hub.data());
        const Lesson sent = app.sent();
        QCOMPARE(sent.name, QStringLiteral("Atom yadrosi"));
        // The info page opened with 10000 but sends 25000: a page applies its own fields to the
        // store's current lesson, not to the copy it was opened with. Sending that copy would undo
        // the price saved in between.
        QCOMPARE(sent.price, 25000.0);
        QCOMPARE(app.store->getLesson(app.stored.id)->price, 25000.0);
        // A page opened now starts from the newest copy.
        auto *again = app.openPage<LessonPricePage>(QStringLiteral("priceCard"));
        QVERIFY(again);
        // The field is filled from the 25000 now held by the store, in the grouped form.
        QCOMPARE(again->price()->priceEdit()->text(), QStringLiteral("25 000"));
    }

    void hubKeepsItsLessonWhenTheStoreLostIt()
    {
        CourseBackend server;
        EditApp app(server);
        app.openHub(lessonNamed(QStringLiteral("Atom")));
        // The fake backend gets an answer for DELETE here, because deleteLesson goes through it
        // before the store drops the lesson.
        app.backend().onPrefix(QStringLiteral("DELETE"), QStringLiteral("/contents/"),
                               [](const FakeBackend::Request &) {
                                   return FakeBackend::json(200, Json{{"ok", true}});
                               });
        // The awaited value is an optional error, so an empty one means the lesson was deleted.
        QVERIFY(!async::waitFor(app.store->deleteLesson(app.stored.id)));
        QVERIFY(!app.store->getLesson(app.stored.id));
        // The store has nothing to offer for this id any more, so the hub goes on showing its last
        // copy instead of an empty lesson.
        QCOMPARE(app.hub->lesson().name, QStringLiteral("Atom"));
        QCOMPARE(app.subtitle(QStringLiteral("priceCard")), QStringLiteral("Bepul dars"));
    }

    void topicsPageLoadsAndRebuilds()
    {
        CourseBackend server;
        EditApp app(server);
        Lesson record = lessonNamed(QStringLiteral("Mavzuli dars"));
        LessonTopic flat = part<LessonTopic>(QStringLiteral("lt1"), QStringLiteral("Kasrlar"),
                                             {sampleQuestion(QStringLiteral("Q1"))});
        // This topic has no subtopics, so its video, its test and its shuffle flag belong to the
        // topic itself and should come through unchanged.
        flat.video = sampleVideo(QStringLiteral("v1"));
        flat.shuffleQuestions = true;
        // A topic with subtopics that also carries a video and a test of its own. The two are
        // treated differently: the video is dropped on opening, the test T2 survives both saves
        // below.
        LessonTopic split = part<LessonTopic>(QStringLiteral("lt2"), QStringLiteral("Aralash"),
                                              {sampleQuestion(QStringLiteral("T2"))});
        split.hasSubtopics = true;
        split.video = sampleVideo(QStringLiteral("hidden"));
        LessonSubtopic withTest = part<LessonSubtopic>(QStringLiteral("ls1"), QStringLiteral("Qo'shish"),
                                                       {sampleQuestion(QStringLiteral("S1"))});
        withTest.video = sampleVideo(QStringLiteral("v2"));
        withTest.shuffleVariants = true;
        // The second subtopic has an empty id and no test, so it shows both how an id is filled in
        // and that a missing test stays missing.
        split.subtopics = {withTest, part<LessonSubtopic>(QString(), QStringLiteral("Ayirish"))};
        record.topics = {flat, split, part<LessonTopic>(QString(), QStringLiteral("Nomsiz id"))};
        app.openHub(record);
        auto *page = app.openPage<LessonTopicsPage>(QStringLiteral("topicsCard"));
        QVERIFY(page);
        QCOMPARE(app.child<QLabel>(page, QStringLiteral("appBarTitle"))->text(),
                 QStringLiteral("Mavzular tarkibi"));

        // A reference into the page, to be used just until the save below closes it.
        const auto &entries = page->topics();
        QCOMPARE(int(entries.size()), 3);
        QCOMPARE(entries[0]->id, QStringLiteral("lt1"));
        // An empty id is filled from the topic's place in the list: the third topic becomes
        // topic_3. In the same way the second subtopic becomes sub_2.
        QCOMPARE(entries[2]->id, QStringLiteral("topic_3"));
        QVERIFY(entries[0]->video.has_value());
        // A split topic opens without its own video.
        QVERIFY(!entries[1]->video.has_value());
        QCOMPARE(entries[1]->subtopics[0]->id, QStringLiteral("ls1"));
        QCOMPARE(entries[1]->subtopics[1]->id, QStringLiteral("sub_2"));
        QCOMPARE(entries[1]->subtopics[1]->name->text(), QStringLiteral("Ayirish"));

        // The stored tests lie under the page's keys: the lesson's own, by entry id.
        const HandOverKeys keys(app.stored.id);
        QCOMPARE(page->topicKey(*entries[0]), keys.topicTest(QStringLiteral("lt1")));
        const QString subKey = keys.subtopicTest(QStringLiteral("lt2"), QStringLiteral("ls1"));
        // Tests are handed between screens through ContentDataStore by key, so what lies under a
        // key is what the composer and the save will find.
        QCOMPARE(
            questionTexts(ContentDataStore::testQuestions().value(keys.topicTest(QStringLiteral("lt1")))),
            QStringList{QStringLiteral("Q1")});
        QCOMPARE(ContentDataStore::testShuffleQ(keys.topicTest(QStringLiteral("lt1"))), true);
        QCOMPARE(questionTexts(ContentDataStore::testQuestions().value(subKey)),
                 QStringList{QStringLiteral("S1")});
        QCOMPARE(ContentDataStore::testShuffleV(subKey), true);
        // Opening the page also prepares a composer draft for a stored test, so the composer can
        // start from the questions already there.
        QVERIFY(TestTuzishScreen::draftFor(subKey).has_value());
        QVERIFY(ContentDataStore::testQuestions().value(keys.topicTest(QStringLiteral("topic_3"))).isEmpty());

        // Saving unchanged gives back the same topics, the split one without a video and the
        // empty ids filled.
        click(page->saveButton());
        QTRY_COMPARE(app.top(), app.hub.data());
        QTRY_COMPARE(app.snack(), QStringLiteral("Mavzular saqlandi"));
        // Starts from the record and changes just what opening the page alters; the whole lists
        // are then compared, so any other field that moved would show.
        QList<LessonTopic> expected = record.topics;
        expected[1].video.reset();
        expected[1].subtopics[1].id = QStringLiteral("sub_2");
        expected[2].id = QStringLiteral("topic_3");
        QCOMPARE(app.sent().topics, expected);
        QCOMPARE(app.subtitle(QStringLiteral("topicsCard")), QStringLiteral("3 ta mavzu"));

        // Opened again: a new topic and subtopic count on from the loaded ones and start empty;
        // a subtopic test composed here is saved with the lesson.
        page = app.openPage<LessonTopicsPage>(QStringLiteral("topicsCard"));
        QVERIFY(page);
        WizardTopicEntry &added = page->addTopic();
        // Three topics were loaded, so numbering goes on at 4 and can't meet topic_3, the id
        // filled in by the first opening.
        QCOMPARE(added.id, QStringLiteral("topic_4"));
        QVERIFY(ContentDataStore::testQuestions().value(page->topicKey(added)).isEmpty());
        added.name->setText(QStringLiteral("  Yangi  "));
        page->setHasSubtopics(added.id, true);
        // Turning the switch on opened the first subtopic row.
        QCOMPARE(int(added.subtopics.size()), 1);
        WizardSubtopicEntry &sub = *added.subtopics.front();
        // Subtopic numbers run across the whole lesson and not per topic: lt2 already has two, so
        // the first one of the new topic is sub_3.
        QCOMPARE(sub.id, QStringLiteral("sub_3"));
        // Puts a test under the subtopic's key. The two flags are shuffled questions and shuffled
        // variants, both read back from the saved lesson below.
        giveTest(page->subtopicKey(added, sub), QStringLiteral("S9"), true, true);
        page->removeTopic(QStringLiteral("lt1"));
        click(page->saveButton());
        QTRY_COMPARE(app.top(), app.hub.data());
        const QList<LessonTopic> saved = app.sent().topics;
        // Three loaded, one added and one removed leaves lt2, topic_3 and topic_4 in that order,
        // so the new topic is at index 2 and its name arrives trimmed.
        QCOMPARE(saved.size(), 3);
        QCOMPARE(saved[0].id, QStringLiteral("lt2"));
        QCOMPARE(questionTexts(saved[0].subtopics[0].questions), QStringList{QStringLiteral("S1")});
        // The topic's own test is kept though the topic works with subtopics, and it isn't mixed
        // up with S1 of its first subtopic.
        QCOMPARE(questionTexts(saved[0].questions), QStringList{QStringLiteral("T2")});
        QCOMPARE(saved[2].name, QStringLiteral("Yangi"));
        QCOMPARE(saved[2].hasSubtopics, true);
        QCOMPARE(questionTexts(saved[2].subtopics[0].questions), QStringList{QStringLiteral("S9")});
        QCOMPARE(saved[2].subtopics[0].shuffleQuestions, true);
        QCOMPARE(saved[2].subtopics[0].shuffleVariants, true);
    }

    // On the edit page the switch opens the first subtopic row, as the course topics page does,
    // and a stored topic with a blank name still opens its test and its video.
    void topicsPageSwitchAndBlankNames()
    {
        CourseBackend server;
        EditApp app(server);
        Lesson record = lessonNamed(QStringLiteral("Dars"));
        record.topics = {part<LessonTopic>(QStringLiteral("a"), QStringLiteral("Bir")),
                         part<LessonTopic>(QStringLiteral("b"), QStringLiteral("  "))};
        app.openHub(record);
        auto *page = app.openPage<LessonTopicsPage>(QStringLiteral("topicsCard"));
        QVERIFY(page);
        // The entry is held by reference, so the checks below read its state after the switch
        // clicks instead of a copy from before.
        const WizardTopicEntry &first = *page->topics()[0];
        TopicCard *named = page->card(QStringLiteral("a"));
        QVERIFY(named);
        click(named->subtopicSwitch());
        QCOMPARE(int(first.subtopics.size()), 1);
        QVERIFY(first.hasSubtopics);
        QWidget *row = named->subtopicRow(first.subtopics[0]->id);
        QVERIFY(row);
        // The badge counts from one: first topic, first subtopic.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("subtopicBadge"))->text(), QStringLiteral("1.1"));
        // Off and on again keeps the one row.
        click(named->subtopicSwitch());
        // Switching off hides the rows without deleting them, and switching on adds one just when
        // there is none; otherwise there would be two after this click.
        click(named->subtopicSwitch());
        QCOMPARE(int(first.subtopics.size()), 1);

        TopicCard *blank = page->card(QStringLiteral("b"));
        QVERIFY(blank);
        // The topic's name is two spaces. Its buttons still have to be active, or a stored test or
        // video could not be reached before a name is typed.
        QVERIFY(blank->ownButtons()->isActive());
        QVERIFY(blank->ownButtons()->videoPill()->isEnabled());
        QVERIFY(blank->ownButtons()->testPill()->isEnabled());
        click(blank->ownButtons()->testPill());
        QTRY_VERIFY(qobject_cast<TestTuzishScreen *>(Navigator::app()->top()));
    }

    void topicsPageWithoutTopics()
    {
        CourseBackend server;
        EditApp app(server);
        app.openHub(lessonNamed(QStringLiteral("Bo'sh dars")));
        auto *page = app.openPage<LessonTopicsPage>(QStringLiteral("topicsCard"));
        QVERIFY(page);
        QVERIFY(page->topics().empty());
        // An empty list offers the way to add a topic, but neither the save type nor the hint,
        // which have nothing to refer to yet.
        QVERIFY(app.child(page, QStringLiteral("addTopic")));
        QVERIFY(!app.child(page, QStringLiteral("saveType")));
        QVERIFY(!app.child(page, QStringLiteral("contentHint")));
        WizardTopicEntry &first = page->addTopic();
        // With nothing loaded, numbering begins at 1.
        QCOMPARE(first.id, QStringLiteral("topic_1"));
        click(page->saveButton());
        QTRY_COMPARE(app.top(), app.hub.data());
        QCOMPARE(app.sent().topics.size(), 1);
        // The name was left empty and the topic is saved all the same: a blank topic name isn't
        // refused here, unlike a blank lesson name on the info page.
        QCOMPARE(app.sent().topics[0].name, QString());
    }

    void failedTopicsSaveSendsTheSameAgain()
    {
        CourseBackend server;
        EditApp app(server);
        Lesson record = lessonNamed(QStringLiteral("Dars"));
        record.topics = {part<LessonTopic>(QStringLiteral("a"), QStringLiteral("Bir"),
                                           {sampleQuestion(QStringLiteral("Q"))})};
        app.openHub(record);
        auto *page = app.openPage<LessonTopicsPage>(QStringLiteral("topicsCard"));
        QVERIFY(page);
        // Adds an unsaved second topic next to the stored one, so the retry has to carry both
        // loaded and new content.
        page->addTopic().name->setText(QStringLiteral("Ikki"));
        server.updateStatus = 500;
        click(page->saveButton());
        QTRY_COMPARE(app.snack(), QStringLiteral("Xato: ApiException(500): Saqlab bo'lmadi"));
        QCOMPARE(app.top(), page);
        QVERIFY(!page->isSaving());
        server.updateStatus = 200;
        click(page->saveButton());
        QTRY_COMPARE(app.top(), app.hub.data());
        const QList<Json> patches = app.bodies(QStringLiteral("PATCH"), QStringLiteral("/contents/"));
        // The failed attempt counts as well, since the request reached the backend and was
        // answered with 500.
        QCOMPARE(patches.size(), 2);
        // Equal topics show that the first attempt used up nothing: the tests under the page's
        // keys and the typed name were still there for the second.
        QVERIFY(patches[0]["data"]["topics"] == patches[1]["data"]["topics"]);
        QCOMPARE(app.store->getLesson(app.stored.id)->topics.size(), 2);
    }

    // Keys are the lesson's own and are rewritten from the record on every opening: a draft left
    // by an earlier visit, or another lesson's test under a coinciding topic id, never shows.
    void noQuestionLeaksBetweenOpenings()
    {
        CourseBackend server;
        EditApp app(server);
        Lesson first = lessonNamed(QStringLiteral("Birinchi"));
        first.topics = {part<LessonTopic>(QStringLiteral("topic_1"), QStringLiteral("Bir"),
                                          {sampleQuestion(QStringLiteral("A1"))}),
                        part<LessonTopic>(QStringLiteral("topic_2"), QStringLiteral("Ikki"))};
        app.openHub(first);
        // Kept aside because the second openHub call overwrites `stored`.
        const QString firstId = app.stored.id;
        auto *page = app.openPage<LessonTopicsPage>(QStringLiteral("topicsCard"));
        QVERIFY(page);
        // Keys are plain strings, so they stay usable after the page that made them has closed.
        const QString withTest = page->topicKey(*page->topics()[0]);
        const QString without = page->topicKey(*page->topics()[1]);
        // Composed on the page but left unsaved, each with a composer draft beside it.
        for (const QString &key : {withTest, without}) {
            // Fills both places a question could come back from: the stored test under the key
            // and, below, the composer's draft.
            giveTest(key, QStringLiteral("Draft"));
            CourseTest draft;
            draft.questions = {sampleQuestion(QStringLiteral("Draft"))};
            TestTuzishScreen::preloadFromCourseTest(key, draft);
        }
        // Leaves without saving, so neither topic's "Draft" question becomes part of the lesson.
        click(app.child(page, QStringLiteral("appBarBack")));
        QTRY_COMPARE(app.top(), app.hub.data());

        // Another lesson whose topic has the same id shares no key with the first.
        Navigator::app()->popToFirst();
        Lesson second = lessonNamed(QStringLiteral("Ikkinchi"));
        second.topics = {part<LessonTopic>(QStringLiteral("topic_1"), QStringLiteral("Boshqa"))};
        app.openHub(second);
        page = app.openPage<LessonTopicsPage>(QStringLiteral("topicsCard"));
        QVERIFY(page);
        const QString secondKey = page->topicKey(*page->topics()[0]);
        // Both topics are called topic_1; the keys differ because the lesson's id is part of them.
        QVERIFY(secondKey != withTest);
        QVERIFY(ContentDataStore::testQuestions().value(secondKey).isEmpty());
        QVERIFY(!TestTuzishScreen::draftFor(secondKey).has_value());
        // The save collects tests by key, so a shared key would have sent the first lesson's
        // question with this one.
        click(page->saveButton());
        QTRY_COMPARE(app.top(), app.hub.data());
        QVERIFY(app.sent().topics[0].questions.isEmpty());

        // The first lesson again: its stored test and no test at all, not the unsaved drafts.
        Navigator::app()->popToFirst();
        // The hub is built by hand because openHub would store another lesson. It opens on the
        // store's current copy of the first one, and openPage works with it once `hub` points to
        // it.
        app.hub = new LessonEditScreen(*app.store->getLesson(firstId));
        Navigator::app()->push(app.hub);
        page = app.openPage<LessonTopicsPage>(QStringLiteral("topicsCard"));
        QVERIFY(page);
        // The key held "Draft" when the page was left; opening the page again has overwritten it
        // with the stored question A1.
        QCOMPARE(questionTexts(ContentDataStore::testQuestions().value(withTest)),
                 QStringList{QStringLiteral("A1")});
        const std::optional<DraftSnapshot> reseeded = TestTuzishScreen::draftFor(withTest);
        QVERIFY(reseeded.has_value());
        // One question and not two: the draft was replaced, not extended.
        QCOMPARE(reseeded->questions.size(), 1);
        QCOMPARE(reseeded->questions[0].text, QStringLiteral("A1"));
        // This topic has no stored test, so opening has to clear what lies under its key. Writing
        // just the tests that exist would leave the old "Draft" there.
        QVERIFY(ContentDataStore::testQuestions().value(without).isEmpty());
        QVERIFY(!TestTuzishScreen::draftFor(without).has_value());
        // openHub does this for the other visits; here the hub was opened without it.
        app.clearRequests();
        click(page->saveButton());
        QTRY_COMPARE(app.top(), app.hub.data());
        // The last link of the chain: what is sent also comes from the record, A1 for the first
        // topic and no question for the second.
        QCOMPARE(questionTexts(app.sent().topics[0].questions), QStringList{QStringLiteral("A1")});
        QVERIFY(app.sent().topics[1].questions.isEmpty());
    }
};

TOVREL_REGISTER_TEST(LessonEditTest);
#include "lesson_edit_test.moc"
