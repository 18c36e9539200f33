// The course edit hub and its pages: the summary, each page's check and update body, a failed
// save, the two exits, a save that outlives its page, and the topics page's load and rebuild with
// hand-over keys that never carry one course's questions into another.
#include "course_support.h"
#include "support/test_main.h"

#include "data/content_data_store.h"
#include "screens/courses/course_edit_pages.h"
#include "screens/courses/course_edit_screen.h"
#include "screens/courses/course_topics_page.h"
#include "screens/wizard/wizard_structure.h"
#include "widgets/card_controls.h"
#include "widgets/form_controls.h"
#include "widgets/hub_card.h"
#include "widgets/premium_controls.h"

#include <QPlainTextEdit>
#include <QRegularExpression>

using namespace courses;
using composer::click;

namespace {

// Until the screens' requests were answered and what they posted ran.
void settle(WizardApp &app)
{
    // Needed before a check that nothing was sent, and between two screens, so that late answers
    // from the first do not fall into the steps of the second.
    networkIdle(*app.composerApp.app.fixture.api);
}

// A course as the store holds it, with its own id.
Course storeCourse(WizardApp &app, const Course &record)
{
    // The store is reached through a screen that is bound to it, so the information screen of the
    // wizard is opened just to borrow its CourseState.
    CreateCourseScreen *screen = app.openInfo();
    // Guarded, because the state could be destroyed while the call below waits; it is tested again
    // before it is used.
    QPointer<CourseState> store(screen->bound<CourseState>());
    const std::optional<QString> error = async::waitFor(store->addCourse(record));
    // QVERIFY expands to a plain return, which does not compile in a function that returns a
    // Course. Inside a lambda it does, but a failure leaves only the lambda and the function runs
    // on.
    [&] { QVERIFY(!error); }();
    std::optional<Course> stored;
    if (store && store->lastAddedId())
        stored = store->getCourse(*store->lastAddedId());
    [&] { QVERIFY(stored); }();
    // Closes the borrowed screen and lets its requests finish, so that each test starts from the
    // first screen with nothing pending.
    Navigator::app()->popToFirst();
    settle(app);
    // Reached without a stored copy when a check above failed. The unsaved record keeps the rest
    // of the test from reading an empty optional.
    return stored.value_or(record);
}

// The base record of these tests. Several expect its exact values: 150000 is shown as "150 000",
// "3 oy" puts the slider at 3, and the stage 2 percentage of 40 lies below the range of its slider
// on purpose. The third stage has a percentage but is not switched on here.
Course paidCourse()
{
    Course course;
    course.name = QStringLiteral("Kimyo");
    course.imageEmoji = QStringLiteral("🧪");
    course.description = QStringLiteral("Eski tavsif");
    course.hashtags = {QStringLiteral("kimyo")};
    course.price = 150000;
    course.duration = QStringLiteral("3 oy");
    course.status = CourseStatus::published;
    course.isSpecial = true;
    course.oneTimeReferralEnabled = true;
    course.videoPassPercent = 80;
    course.testPassPercent = 85;
    course.stage2Enabled = true;
    course.stage2PassPercent = 40;
    course.stage3PassPercent = 70;
    return course;
}

CourseTest storedTest(const QString &id, const QString &title, const QStringList &questions)
{
    CourseTest test;
    test.id = id;
    test.title = title;
    for (const QString &q : questions)
        test.questions.append(sampleQuestion(q));
    // Differs from the 85 that a recomposed test gets on saving, so a test kept as stored can be
    // told from one built anew.
    test.passingScore = 70;
    test.shuffleQuestions = true;
    return test;
}

// Has no video and no tests; callers add what their case needs.
Subtopic subtopic(const QString &id, const QString &name)
{
    Subtopic sub;
    sub.id = id;
    sub.name = name;
    return sub;
}

// Section s1 holds a flat topic (its one "_sub" subtopic named otherwise), a topic with two
// subtopics and a topic with one subtopic the teacher made; section s2 is empty.
Course structuredCourse()
{
    // Each part serves a rule of the topics page: what counts as flat or split, what survives a
    // save untouched, and that a section which was empty from the start is kept.
    Course course = paidCourse();
    Topic flat{QStringLiteral("tA"), QStringLiteral("Atom"), {}};
    // The id is the topic's id with "_sub" added, which marks the topic as flat. The name differs
    // from "Atom", so that a save can be seen to replace it with the topic's name.
    Subtopic own = subtopic(QStringLiteral("tA_sub"), QStringLiteral("Eski nom"));
    own.video = sampleVideo(QStringLiteral("v1"));
    // The chapters are there to show that they are still in the video after a save.
    own.video->chapters = {VideoChapter{QStringLiteral("00:10"), QStringLiteral("Kirish")}};
    own.test = storedTest(QStringLiteral("t1"), QStringLiteral("Atom testi"), {"a1", "a2"});
    own.test3 = storedTest(QStringLiteral("t3"), QStringLiteral("Atom 3"), {"a3"});
    flat.subtopics = {own};
    Topic split{QStringLiteral("tB"), QStringLiteral("Molekula"), {}};
    Subtopic water = subtopic(QStringLiteral("b1"), QStringLiteral("Suv"));
    water.video = sampleVideo(QStringLiteral("v2"));
    // The upload flag and the cover must outlast an edit of the link, which is why this video has
    // both.
    water.video->isUploadedFile = true;
    water.video->coverImage = QStringLiteral("Y292ZXI=");
    water.test2 = storedTest(QStringLiteral("tb2"), QStringLiteral("Suv 2"), {"b"});
    split.subtopics = {water, subtopic(QStringLiteral("b2"), QStringLiteral("Tuz"))};
    Topic made{QStringLiteral("tC"), QStringLiteral("Ion"), {}};
    // The only subtopic of its topic, like the one in the flat topic, but its id does not follow
    // the "_sub" form. It therefore has to open as a split topic and not lose its name.
    Subtopic cation = subtopic(QStringLiteral("c_custom"), QStringLiteral("Kation"));
    cation.test = storedTest(QStringLiteral("tc"), QStringLiteral("Kation testi"), {"c"});
    made.subtopics = {cation};
    course.sections = {CourseSection{QStringLiteral("s1"), QStringLiteral("Bo'lim 1"), {flat, split, made}},
                       CourseSection{QStringLiteral("s2"), QStringLiteral("Bo'sh bo'lim"), {}}};
    return course;
}

// One flat topic "topic_1" in "main_section", as the wizard leaves it; with a stage-1 test when
// `question` is given.
Course wizardCourse(const QString &name, const QString &question)
{
    // The section and topic ids are the same in each call, so two courses made here get the same
    // hand-over keys. With an empty question the subtopic has no test at all, not one without
    // questions.
    Course course = paidCourse();
    course.name = name;
    Subtopic own = subtopic(QStringLiteral("topic_1_sub"), QStringLiteral("Atom"));
    if (!question.isEmpty())
        own.test = storedTest(QStringLiteral("k"), QStringLiteral("Atom"), {question});
    course.sections = {CourseSection{QStringLiteral("main_section"),
                                     name,
                                     {Topic{QStringLiteral("topic_1"), QStringLiteral("Atom"), {own}}}}};
    return course;
}

// Ties one running app to the hub and to the state the hub is bound to. openHub() must come first,
// since open() and store() rely on what it sets. The two pointers are guarded and turn null when
// their object is destroyed, which some tests use to see that a screen is gone.
struct EditApp {
    explicit EditApp(CourseBackend &server) : app(server) {}

    CourseEditScreen *openHub(const Course &course)
    {
        hub = new CourseEditScreen(course);
        Navigator::app()->push(hub);
        // Visible is not enough: the course state is bound to the hub as well before it is read on
        // the next line.
        shell::waitUntil([this] { return hub && hub->isVisible() && hub->bound<CourseState>(); });
        courses = hub->bound<CourseState>();
        return hub;
    }
    // Takes the hub's own method for opening a page, for example openPrice, and P must be the page
    // which that method shows. For another type the cast gives null and the wait runs out.
    template <typename P> P *open(void (CourseEditScreen::*opener)())
    {
        (hub->*opener)();
        P *page = nullptr;
        shell::waitUntil([&] {
            // Asked again at each poll, since the top screen is still the hub until the new page
            // has been pushed.
            page = qobject_cast<P *>(Navigator::app()->top());
            return page && page->isVisible() && page->template bound<CourseState>();
        });
        return page;
    }
    // Returns a null value when nothing was saved yet, and at() on that throws, so callers first
    // wait for a save.
    Json lastBody() const
    {
        const QList<FakeBackend::Request> patches =
            app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/"));
        return patches.isEmpty() ? Json() : patches.last().json();
    }
    // Counts the updates since the app started. Creating a course does not add to it, so it is
    // still 0 after storeCourse().
    int patchCount() const
    {
        return int(app.requests(QStringLiteral("PATCH"), QStringLiteral("/contents/")).size());
    }
    CourseState *store() const { return courses; }
    // Skips bars that are hidden but not yet destroyed. With no bar showing it returns an invalid
    // colour, which equals none of the expected ones.
    QColor snackColour() const
    {
        for (QLabel *bar : app.composerApp.app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->property("background").value<QColor>();
        return QColor();
    }

    WizardApp app;
    QPointer<CourseEditScreen> hub;
    QPointer<CourseState> courses;
};

// The number is the total for the test, not the saves since the last wait. It tells that the
// request was made, not that the store has taken the answer, so checks on the store or the hub
// that follow are polled. A failure here returns only from this helper.
void waitForSave(const EditApp &edit, int count)
{
    QTRY_COMPARE(edit.patchCount(), count);
}

} // namespace

// Each test builds its own CourseBackend and then an EditApp on it. The order matters: the app
// holds on to the server it is given, and a local declared first is destroyed last.
class CourseEditTest : public QObject {
    Q_OBJECT
private slots:
    void summaryShowsPriceAndStatus_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        // The free flag wins over the price: 50000 is stored and the hub still says "Bepul".
        QTest::newRow("free whatever its price")
            << R"({"id":"c9","name":"K","isFree":true,"price":50000,"status":"published"})"
            << "Bepul"
            << "Nashr etilgan" << QColor(0x10, 0xB9, 0x81);
        // The reverse case: a price of 0 does not make a course free, so the amount is shown.
        QTest::newRow("paid at zero")
            << R"({"id":"c9","name":"K","isFree":false,"price":0,"status":"archived"})"
            << "0 so'm"
            << "Arxivlangan" << QColor(0x94, 0xA3, 0xB8);
        // 1250000.6 is rounded to the nearest whole number, 1250001, and written without spaces,
        // unlike the price field on the edit page, which shows groups.
        QTest::newRow("rounded, no groups")
            << R"({"id":"c9","name":"K","isFree":false,"price":1250000.6,"status":"scheduled"})"
            << "1250001 so'm"
            << "Rejalashtirilgan" << QColor(0x8B, 0x5C, 0xF6);
        QTest::newRow("draft") << R"({"id":"c9","name":"K","price":1000,"status":"draft"})"
                               << "1000 so'm"
                               << "Qoralama" << QColor(0xF5, 0x9E, 0x0B);
        // Without a status the hub falls back to the label and colour of a draft, and the next row
        // asks the same of a status it does not know.
        QTest::newRow("missing status") << R"({"id":"c9","name":"K","price":1000})"
                                        << "1000 so'm"
                                        << "Qoralama" << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("unknown status") << R"({"id":"c9","name":"K","price":1000,"status":"deleted"})"
                                        << "1000 so'm"
                                        << "Qoralama" << QColor(0xF5, 0x9E, 0x0B);
    }
    void summaryShowsPriceAndStatus()
    {
        QFETCH(QString, record);
        QFETCH(QString, price);
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        CourseBackend server;
        EditApp edit(server);
        // A stored record without the fields the row does not give; a missing status stays missing.
        Json read = paidCourse().toJson();
        // The base record is published. Unless that is taken out, the row without a status would
        // inherit it and show the wrong case.
        read.erase("status");
        // Replaces the keys that the row names and leaves the others as the base record has them.
        read.update(Json::parse(record.toStdString()));
        const Course course = Course::fromJson(read);
        CourseEditScreen *hub = edit.openHub(course);
        QCOMPARE(hub->findChild<QLabel *>(QStringLiteral("summaryPrice"))->text(), price);
        auto *chip = hub->findChild<StatusChip *>(QStringLiteral("summaryStatus"));
        QCOMPARE(chip->text(), status);
        QCOMPARE(chip->color(), colour);
        // The number of cards does not depend on the price or the status.
        QCOMPARE(hub->findChildren<HubCard *>().size(), 4);
    }

    // Whole months from 1 to 12 are taken as they are; anything else gives 3.
    void durationParse_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("months");
        QTest::newRow("3 oy") << "3 oy" << 3;
        QTest::newRow("12 oy") << "12 oy" << 12;
        QTest::newRow("empty") << "" << 3;
        // A number above the range falls back to 3 and is not cut to 12.
        QTest::newRow("above 12") << "18 oy" << 3;
        QTest::newRow("no digits") << "oy" << 3;
        // Zero is below the smallest duration, so it is treated like a text without digits.
        QTest::newRow("zero") << "0 oy" << 3;
    }
    void durationParse()
    {
        QFETCH(QString, duration);
        QFETCH(int, months);
        QCOMPARE(CoursePriceEditPage::durationMonths(duration), months);
    }

    void infoPageChecksNameAndSavesItsFields()
    {
        CourseBackend server;
        EditApp edit(server);
        // The course has to be in the store before its page is opened, because a save updates the
        // stored record by its id.
        const Course course = storeCourse(edit.app, paidCourse());
        edit.openHub(course);
        auto *page = edit.open<CourseInfoEditPage>(&CourseEditScreen::openInfo);
        QCOMPARE(page->nameEdit()->text(), QStringLiteral("Kimyo"));

        // A name of blanks saves nothing and says nothing.
        page->nameEdit()->setText(QStringLiteral("   "));
        click(page->saveBar()->saveButton());
        // Gives a request sent by mistake time to arrive; without the wait the count of 0 could be
        // read too early.
        settle(edit.app);
        QCOMPARE(edit.patchCount(), 0);
        QCOMPARE(Navigator::app()->top(), page);

        page->pickEmoji();
        ModalLayer *sheet = nullptr;
        QTRY_VERIFY((sheet = edit.app.layer(QStringLiteral("emojiSheet"))) != nullptr);
        const QList<EmojiPickerTile *> tiles =
            sheet->findChildren<EmojiPickerTile *>(QStringLiteral("emojiChoice"));
        // The picker offers a fixed list, and the loop after this asks two things at once: that
        // the course's own emoji is marked and that no other is.
        QCOMPARE(tiles.size(), 18);
        // The course's own emoji is marked; it is in the list.
        for (EmojiPickerTile *tile : tiles)
            QCOMPARE(tile->isSelected(), tile->emoji() == QStringLiteral("🧪"));
        click(tiles.at(15)); // 🎓
        // Choosing a tile closes the sheet by itself; there is no separate confirmation.
        QTRY_VERIFY(!edit.app.layer(QStringLiteral("emojiSheet")));
        QCOMPARE(page->emoji(), QStringLiteral("🎓"));

        // The blanks around the name and the description, the line break included, must be gone
        // from the request.
        page->nameEdit()->setText(QStringLiteral("  Fizika  "));
        page->descriptionEdit()->setPlainText(QStringLiteral("  Yangi tavsif \n"));
        click(page->saveBar()->saveButton());
        waitForSave(edit, 1);
        const Json body = edit.lastBody();
        // The name is sent twice, as the title of the record and inside its data, and both have to
        // change together.
        QCOMPARE(text(body.at("title")), QStringLiteral("Fizika"));
        QCOMPARE(text(body.at("data").at("name")), QStringLiteral("Fizika"));
        QCOMPARE(text(body.at("data").at("description")), QStringLiteral("Yangi tavsif"));
        QCOMPARE(text(body.at("data").at("imageEmoji")), QStringLiteral("🎓"));
        // Fields of other pages travel unchanged.
        QCOMPARE(body.at("data").at("price").get<double>(), 150000.0);
        QCOMPARE(body.at("data").at("stage2PassPercent").get<double>(), 40.0);
        QCOMPARE(text(body.at("status")), QStringLiteral("published"));
        // Back on the hub, which shows the new name at once.
        QTRY_COMPARE(Navigator::app()->top(), edit.hub.data());
        QCOMPARE(edit.hub->findChild<QLabel *>(QStringLiteral("summaryName"))->text(),
                 QStringLiteral("Fizika"));
        QCOMPARE(edit.hub->findChild<QLabel *>(QStringLiteral("summaryEmoji"))->text(), QStringLiteral("🎓"));
        QCOMPARE(edit.app.snack(), QStringLiteral("Saqlandi ✅"));
    }

    // The first three columns are what the teacher does, the last three what the request must
    // hold. "keep" in the price column is a marker for leaving the field alone and is never typed.
    void pricePageBody_data()
    {
        QTest::addColumn<bool>("turnFree");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<int>("months");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("free");
        QTest::addColumn<bool>("promo");
        // The amount typed before the switch was turned is not sent: a free course is saved with a
        // price of 0.
        QTest::newRow("free drops price and promo") << true << "1 000" << 3 << 0.0 << true << false;
        // An empty field is sent as 0 but does not make the course free, and the promo setting is
        // kept.
        QTest::newRow("paid with an empty price stays paid") << false << "" << 12 << 0.0 << false << true;
        // The field is shown with a space, and 150000 has to be read back from "150 000" without a
        // change.
        QTest::newRow("paid price as opened") << false << "keep" << 1 << 150000.0 << false << true;
        QTest::newRow("paid in millions") << false << "1250000" << 6 << 1250000.0 << false << true;
    }
    void pricePageBody()
    {
        QFETCH(bool, turnFree);
        QFETCH(QString, priceText);
        QFETCH(int, months);
        QFETCH(double, price);
        QFETCH(bool, free);
        QFETCH(bool, promo);
        CourseBackend server;
        EditApp edit(server);
        const Course course = storeCourse(edit.app, paidCourse());
        edit.openHub(course);
        auto *page = edit.open<CoursePriceEditPage>(&CourseEditScreen::openPrice);
        QCOMPARE(page->priceEdit()->text(), QStringLiteral("150 000"));
        QCOMPARE(page->months(), 3);
        QCOMPARE(page->monthsSlider()->value(), 3.0);
        // A month counts as 30 days in the badge, so 3 months are shown as 90.
        QCOMPARE(page->monthsSlider()->badge()->text(), QStringLiteral("3 × 30 = 90 kun"));
        QVERIFY(page->promoEnabled());

        if (priceText != QLatin1String("keep")) {
            page->priceEdit()->clear();
            // Typed key by key, so that the field regroups the digits as it would for a user:
            // 1250000 becomes "1 250 000".
            QTest::keyClicks(page->priceEdit(), priceText);
        }
        if (priceText == QLatin1String("1250000"))
            QCOMPARE(page->priceEdit()->text(), QStringLiteral("1 250 000"));
        // Turning the course free hides the price and switches the promo off, and it also locks
        // the promo switch, so that it cannot be turned on for a free course.
        if (turnFree) {
            click(page->findChild<PremiumSwitch *>(QStringLiteral("freeSwitch")));
            QVERIFY(page->isFree());
            QVERIFY(!page->priceEdit()->isVisible());
            QVERIFY(!page->promoEnabled());
            QVERIFY(!page->findChild<PremiumSwitch *>(QStringLiteral("promoSwitch"))->isEnabled());
            // Paid again: the promo stays off.
            page->setFree(false);
            // The old promo setting is not remembered across the change. The row expects a free
            // course, so the page is set back to free before the save.
            QVERIFY(!page->promoEnabled());
            page->setFree(true);
        }
        page->monthsSlider()->setValue(months);
        QCOMPARE(page->monthsSlider()->title(), QString::number(months) + QStringLiteral(" oy"));
        click(page->saveBar()->saveButton());
        waitForSave(edit, 1);
        const Json data = edit.lastBody().at("data");
        QCOMPARE(data.at("price").get<double>(), price);
        QCOMPARE(data.at("isFree").get<bool>(), free);
        QCOMPARE(data.at("oneTimeReferralEnabled").get<bool>(), promo);
        // The number of months is written back in the form it was read from, such as "12 oy".
        QCOMPARE(text(data.at("duration")), QString::number(months) + QStringLiteral(" oy"));
        QCOMPARE(text(data.at("name")), QStringLiteral("Kimyo"));
        // The expected text is worked out from the stored course, so the hub is compared with what
        // the store now holds and not with the values typed on the page.
        QTRY_COMPARE(edit.hub->findChild<QLabel *>(QStringLiteral("summaryPrice"))->text(),
                     CourseEditScreen::priceLine(*edit.store()->getCourse(course.id)));
    }

    void modePageKeepsStoredValuesAndSavesSwitches()
    {
        CourseBackend server;
        EditApp edit(server);
        const Course course = storeCourse(edit.app, paidCourse());
        edit.openHub(course);
        auto *page = edit.open<CourseModeEditPage>(&CourseEditScreen::openMode);
        QCOMPARE(page->videoSlider()->badge()->text(), QStringLiteral("80%"));
        QCOMPARE(page->videoSlider()->value(), 80.0);
        // A stored 40 below the slider's range: its own text, the slider at 50.
        QVERIFY(page->stageSlider(2)->isVisible());
        QCOMPARE(page->stageSlider(2)->badge()->text(), QStringLiteral("40%"));
        // The slider cannot show 40 and stands at its lower end, while the badge above still gives
        // the stored number.
        QCOMPARE(page->stageSlider(2)->value(), 50.0);
        QVERIFY(!page->stageSlider(3)->isVisible());

        // Switching a stage off hides its slider but does not touch its percentage.
        click(page->stageSwitch(2));
        QVERIFY(!page->stageSlider(2)->isVisible());
        click(page->stageSwitch(3));
        QVERIFY(page->stageSlider(3)->isVisible());
        page->stageSlider(3)->setValue(90);
        page->testSlider()->setValue(95);
        page->videoSlider()->setValue(60);
        QCOMPARE(page->videoSlider()->badge()->text(), QStringLiteral("60%"));
        click(page->saveBar()->saveButton());
        // The request is read only after it has arrived, since the save runs on after the click.
        waitForSave(edit, 1);
        const Json data = edit.lastBody().at("data");
        QCOMPARE(data.at("videoPassPercent").get<double>(), 60.0);
        QCOMPARE(data.at("testPassPercent").get<double>(), 95.0);
        QCOMPARE(data.at("stage2Enabled").get<bool>(), false);
        // Still 40 and not the 50 at which the slider stood: a slider that nobody moved must not
        // overwrite the stored value.
        QCOMPARE(data.at("stage2PassPercent").get<double>(), 40.0);
        QCOMPARE(data.at("stage3Enabled").get<bool>(), true);
        QCOMPARE(data.at("stage3PassPercent").get<double>(), 90.0);
        // A switch that was not touched goes out as it was opened.
        QCOMPARE(data.at("isSpecial").get<bool>(), true);
    }

    void failedSaveKeepsThePage()
    {
        CourseBackend server;
        // Affects updates only, so storing the course below still works.
        server.updateStatus = 500;
        EditApp edit(server);
        const Course course = storeCourse(edit.app, paidCourse());
        edit.openHub(course);
        auto *page = edit.open<CoursePriceEditPage>(&CourseEditScreen::openPrice);
        page->setFree(true);
        // The button that would go past the hub is used, as a page that closed in spite of the
        // error would show most clearly there.
        click(page->saveBar()->leaveButton());
        QTRY_COMPARE(edit.app.snack(), QStringLiteral("ApiException(500): Saqlab bo'lmadi"));
        QCOMPARE(edit.snackColour(), QColor(0xEF, 0x44, 0x44));
        QCOMPARE(Navigator::app()->top(), page);
        // Polled, because the message may show up a moment before the page has finished its save.
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(page->saveBar()->saveButton()->isEnabled());
        QVERIFY(page->saveBar()->leaveButton()->isEnabled());
        QVERIFY(!page->saveBar()->leaveButton()->isBusy());
        // What the teacher changed stays on the page for another try, while the store, checked
        // next, still has the old value.
        QVERIFY(page->isFree());
        QCOMPARE(edit.store()->getCourse(course.id)->isFree, false);
    }

    // The number is how many screens the button closes: 1 for the save button, 2 for the one that
    // also leaves the hub.
    void exitsCloseOneOrTwoRoutes_data()
    {
        QTest::addColumn<int>("popCount");
        QTest::newRow("back to the hub") << 1;
        QTest::newRow("past the hub") << 2;
    }
    void exitsCloseOneOrTwoRoutes()
    {
        QFETCH(int, popCount);
        CourseBackend server;
        EditApp edit(server);
        const Course course = storeCourse(edit.app, paidCourse());
        // What the contents library is to the hub.
        auto *below = new Page(Page::Options{});
        // Gives the exit past the hub a screen of its own to land on. Without it that would be the
        // first screen, and closing one route too many would go unnoticed.
        below->setObjectName(QStringLiteral("underTheHub"));
        Navigator::app()->push(below);
        edit.openHub(course);
        auto *page = edit.open<CourseModeEditPage>(&CourseEditScreen::openMode);
        page->videoSlider()->setValue(50);
        // While it saves both buttons are off.
        server.updateDelayMs = 200;
        // The two buttons are cast to a common type because both branches of the conditional must
        // have one.
        click(popCount == 1 ? static_cast<QWidget *>(page->saveBar()->saveButton())
                            : static_cast<QWidget *>(page->saveBar()->leaveButton()));
        QVERIFY(page->isSaving());
        QVERIFY(!page->saveBar()->saveButton()->isEnabled());
        QVERIFY(!page->saveBar()->leaveButton()->isEnabled());
        QTRY_COMPARE(Navigator::app()->top(),
                     popCount == 1 ? static_cast<QWidget *>(edit.hub.data()) : below);
        QCOMPARE(edit.app.snack(), QStringLiteral("Saqlandi ✅"));
        QCOMPARE(edit.store()->getCourse(course.id)->videoPassPercent, 50.0);
        if (popCount == 2)
            QTRY_VERIFY(!edit.hub);
        // Neither exit saves a second time.
        QCOMPARE(edit.patchCount(), 1);
    }

    // The teacher leaves an information save that is still running and opens the price page at
    // once, from the copy the hub had: the save lands, the hub shows it, and the price page's own
    // save keeps the new name.
    void saveOutlivesItsPageAndTheNextPageKeepsIt()
    {
        CourseBackend server;
        EditApp edit(server);
        const Course course = storeCourse(edit.app, paidCourse());
        edit.openHub(course);
        auto *info = edit.open<CourseInfoEditPage>(&CourseEditScreen::openInfo);
        info->nameEdit()->setText(QStringLiteral("Organik kimyo"));
        // Long enough for the page to be left and the next one opened before the answer arrives.
        server.updateDelayMs = 400;
        click(info->saveBar()->saveButton());
        QVERIFY(info->isSaving());
        // Set before the page is left, to find out later whether it was really destroyed.
        QPointer<CourseInfoEditPage> left(info);
        info->goBack();
        QTRY_COMPARE(Navigator::app()->top(), edit.hub.data());
        auto *price = edit.open<CoursePriceEditPage>(&CourseEditScreen::openPrice);
        // Confirms that the price page did start from the old copy; with the new name already
        // here, the rest of the test would prove nothing.
        QCOMPARE(price->course().name, QStringLiteral("Kimyo"));
        waitForSave(edit, 1);
        QTRY_COMPARE(edit.store()->getCourse(course.id)->name, QStringLiteral("Organik kimyo"));
        // The hub follows the store even though the page that started the save is no longer there.
        QTRY_COMPARE(edit.hub->findChild<QLabel *>(QStringLiteral("summaryName"))->text(),
                     QStringLiteral("Organik kimyo"));
        // The finished save closed nothing: the price page is still open over the hub.
        QCOMPARE(Navigator::app()->top(), price);
        QVERIFY(Navigator::holds(edit.hub));
        QTRY_VERIFY(!left);

        server.updateDelayMs = 0;
        price->priceEdit()->setText(QStringLiteral("99 000"));
        click(price->saveBar()->saveButton());
        waitForSave(edit, 2);
        // The page was opened with "Kimyo", yet the title it sends is the new one: a save puts its
        // own fields on the newest stored course and not on the copy the page was opened with.
        // Otherwise the second save would undo the first.
        QCOMPARE(text(edit.lastBody().at("title")), QStringLiteral("Organik kimyo"));
        QCOMPARE(edit.lastBody().at("data").at("price").get<double>(), 99000.0);
        QTRY_COMPARE(Navigator::app()->top(), edit.hub.data());

        // A page opened now starts from the newest copy.
        auto *info2 = edit.open<CourseInfoEditPage>(&CourseEditScreen::openInfo);
        QCOMPARE(info2->nameEdit()->text(), QStringLiteral("Organik kimyo"));
        // Both saves are in the copy the new page starts from: the name from the first and the
        // price from the second.
        QCOMPARE(info2->course().price, 99000.0);
    }

    void topicsPageLoadsEverySection()
    {
        CourseBackend server;
        EditApp edit(server);
        const Course course = storeCourse(edit.app, structuredCourse());
        edit.openHub(course);
        auto *page = edit.open<CourseTopicsPage>(&CourseEditScreen::openTopics);
        QCOMPARE(int(page->topics().size()), 3);

        const CourseTopicEntry &flat = *page->topics().at(0);
        QVERIFY(!flat.hasSubtopics);
        QVERIFY(!flat.isExpanded);
        // The key is "cedit_", the section's id and then the topic's id for a flat topic; stages 2
        // and 3 add a suffix. The composer and this page exchange questions under these keys.
        QCOMPARE(flat.stages[0].key, QStringLiteral("cedit_s1_tA"));
        QCOMPARE(flat.stages[1].key, QStringLiteral("cedit_s1_tA_stage2"));
        QCOMPARE(flat.stages[2].key, QStringLiteral("cedit_s1_tA_stage3"));
        // The counts are questions, not tests: stage 1 has a1 and a2, stage 2 has no test, and
        // stage 3 has a3.
        QCOMPARE(flat.stages[0].count, 2);
        QCOMPARE(flat.stages[1].count, 0);
        QCOMPARE(flat.stages[2].count, 1);
        // Loading the page also puts the stored questions and the shuffle flag into the hand-over
        // store, so that the composer finds them when a stage is opened.
        QCOMPARE(ContentDataStore::testQuestions().value(QStringLiteral("cedit_s1_tA")).size(), 2);
        QVERIFY(ContentDataStore::testShuffleQ(QStringLiteral("cedit_s1_tA")));
        QCOMPARE(flat.savedVideo->id, QStringLiteral("v1"));
        QCOMPARE(flat.youtubeCtrl->text(), QStringLiteral("https://youtu.be/v1"));

        const CourseTopicEntry &split = *page->topics().at(1);
        QVERIFY(split.hasSubtopics);
        QCOMPARE(int(split.subtopicEntries.size()), 2);
        // In a split topic the key is built from the subtopic's id, so that the rows of one topic
        // do not share questions.
        QCOMPARE(split.subtopicEntries.at(0)->stages[0].key, QStringLiteral("cedit_s1_b1"));
        QCOMPARE(split.subtopicEntries.at(0)->stages[1].count, 1);

        // One subtopic the teacher made opens as a split topic with its own id and name.
        const CourseTopicEntry &made = *page->topics().at(2);
        // Decided by the id and not by the number of subtopics, as the flat topic has exactly one
        // too.
        QVERIFY(made.hasSubtopics);
        QCOMPARE(int(made.subtopicEntries.size()), 1);
        QCOMPARE(made.subtopicEntries.at(0)->id, QStringLiteral("c_custom"));
        QCOMPARE(made.subtopicEntries.at(0)->nameCtrl->text(), QStringLiteral("Kation"));

        // Expanded, a split topic shows its rows and each stage its count.
        page->setExpanded(*page->topics().at(1), true);
        QWidget *card = page->card(QStringLiteral("tB"));
        QTRY_VERIFY(card->findChild<QWidget *>(QStringLiteral("subtopicRow_b1"))->isVisible());
        auto *stage2 = card->findChild<QWidget *>(QStringLiteral("subtopicRow_b1"))
                           ->findChild<ActionPill *>(QStringLiteral("stageButton2"));
        // Shows the one question of the test stored for stage 2 of this subtopic.
        QCOMPARE(stage2->caption(), QStringLiteral("1 ta"));
        QCOMPARE(stage2->color(), QColor(0x10, 0xB9, 0x81));
        QVERIFY(page->card(QStringLiteral("tA"))
                    ->findChild<StatusChip *>(QStringLiteral("videoMark"))
                    ->isVisible());

        // Saved untouched, only the flat topic's subtopic takes the topic's name; the empty
        // section stays.
        click(page->saveBar()->saveButton());
        waitForSave(edit, 1);
        // The whole tree is compared with the stored one after a single change, so losing a
        // chapter, a cover, a test or the empty section anywhere would be caught.
        QList<CourseSection> expected = course.sections;
        expected[0].topics[0].subtopics[0].name = QStringLiteral("Atom");
        QTRY_VERIFY(edit.store()->getCourse(course.id)->sections == expected);
        // The request itself carries the test under its old id; an untouched test is not given a
        // new one.
        QCOMPARE(text(edit.lastBody()
                          .at("data")
                          .at("sections")
                          .at(0)
                          .at("topics")
                          .at(0)
                          .at("subtopics")
                          .at(0)
                          .at("test")
                          .at("id")),
                 QStringLiteral("t1"));
    }

    void topicsPageRebuildsTheSections()
    {
        CourseBackend server;
        EditApp edit(server);
        const Course course = storeCourse(edit.app, structuredCourse());
        edit.openHub(course);
        auto *page = edit.open<CourseTopicsPage>(&CourseEditScreen::openTopics);

        CourseTopicEntry &fresh = page->addTopic();
        // The number at the end comes from a counter on the page, which starts at 1; the middle
        // part varies from run to run, so only its form is checked.
        QVERIFY(QRegularExpression(QStringLiteral("^ntopic_[0-9a-z]+_1$")).match(fresh.topicId).hasMatch());
        QCOMPARE(fresh.sectionId, QStringLiteral("s1"));
        QCOMPARE(fresh.sectionName, QStringLiteral("Bo'lim 1"));
        QVERIFY(fresh.isExpanded);
        fresh.nameCtrl->setText(QStringLiteral(" Yangi "));
        // Copied, because saving closes the page and with it the entry this text belongs to, and
        // the id is still needed for the checks at the end.
        const QString freshId = fresh.topicId;
        const QString freshKey = fresh.stages[0].key;
        QCOMPARE(freshKey, QStringLiteral("cedit_s1_") + freshId);

        // A test composed for the new topic.
        page->openTest(freshId, std::nullopt, 1);
        QTRY_VERIFY(qobject_cast<TestTuzishScreen *>(Navigator::app()->top()));
        // Written straight into the hand-over store in place of composing by hand. Going back is
        // what makes the page read the store again and update its count.
        ContentDataStore::saveTestQuestions(freshKey, {sampleQuestion(QStringLiteral("n1"))});
        ContentDataStore::saveTestShuffle(freshKey, true, false);
        Navigator::app()->pop();
        QTRY_COMPARE(page->topic(freshId)->stages[0].count, 1);

        // The flat topic renamed and its first stage reopened with new questions.
        CourseTopicEntry &flat = *page->topic(QStringLiteral("tA"));
        flat.nameCtrl->setText(QStringLiteral("Atom 2"));
        page->openTest(QStringLiteral("tA"), std::nullopt, 1);
        QTRY_VERIFY(qobject_cast<TestTuzishScreen *>(Navigator::app()->top()));
        // One question replaces the two stored ones, so the count has to fall from 2 to 1 when the
        // composer closes.
        ContentDataStore::saveTestQuestions(flat.stages[0].key, {sampleQuestion(QStringLiteral("a9"))});
        Navigator::app()->pop();
        QTRY_COMPARE(page->topic(QStringLiteral("tA"))->stages[0].count, 1);

        // The split topic: one subtopic blank, a new one left unnamed, the other's link edited.
        CourseTopicEntry &split = *page->topic(QStringLiteral("tB"));
        // A name of blanks counts as no name, and the subtopic is dropped on saving.
        split.subtopicEntries.at(1)->nameCtrl->setText(QStringLiteral("  "));
        CourseSubtopicEntry &added = page->addSubtopicEntry(split);
        // The ending is 2 because topics and subtopics take their numbers from the same counter,
        // and the new topic took 1.
        QVERIFY(QRegularExpression(QStringLiteral("^nsub_[0-9a-z]+_2$")).match(added.id).hasMatch());
        QCOMPARE(added.stages[2].key, QStringLiteral("cedit_s1_") + added.id + QStringLiteral("_stage3"));
        // Edits the link of a video that is already stored; the checks below ask that the rest of
        // that video is kept.
        split.subtopicEntries.at(0)->youtubeCtrl->setText(QStringLiteral("  https://youtu.be/new  "));
        split.subtopicEntries.at(0)->descCtrl->setText(QStringLiteral(" Tavsif "));

        // The made subtopic removed: the topic is saved flat, without tests.
        page->removeSubtopicEntry(*page->topic(QStringLiteral("tC")), QStringLiteral("c_custom"));
        // A topic switched to subtopics gets one empty row, and without a name it is left out.
        CourseTopicEntry &empty = page->addTopic();
        // Has a name, but the only row it gets has none. With no subtopic left to save, the whole
        // topic is dropped, as is the nameless one added after it.
        empty.nameCtrl->setText(QStringLiteral("Bo'linadi"));
        page->setHasSubtopics(empty, true);
        QCOMPARE(int(empty.subtopicEntries.size()), 1);
        // A nameless topic is left out.
        page->addTopic();

        click(page->saveBar()->saveButton());
        waitForSave(edit, 1);
        // The topics were changed in several ways, so a difference from the opened course shows
        // that the store has taken the save.
        QTRY_VERIFY(edit.store()->getCourse(course.id)->sections != course.sections);
        const QList<CourseSection> saved = edit.store()->getCourse(course.id)->sections;
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).id, QStringLiteral("s2"));
        QVERIFY(saved.at(1).topics.isEmpty());
        const QList<Topic> &topics = saved.at(0).topics;
        QCOMPARE(saved.at(0).name, QStringLiteral("Bo'lim 1"));
        // Three stored topics and the composed one. The two left out are the split topic with an
        // unnamed row and the topic without a name.
        QCOMPARE(topics.size(), 4);

        const Subtopic &atom = topics.at(0).subtopics.at(0);
        QCOMPARE(atom.name, QStringLiteral("Atom 2"));
        // A recomposed test keeps its id but takes the topic's new name as its title, and its
        // passing score goes from the stored 70 to 85.
        QCOMPARE(atom.test->id, QStringLiteral("t1"));
        QCOMPARE(atom.test->title, QStringLiteral("Atom 2"));
        QCOMPARE(atom.test->passingScore, 85.0);
        QCOMPARE(atom.test->questions.first().id, QStringLiteral("a9"));
        // The stage the composer never opened is saved as it was stored.
        QCOMPARE(*atom.test3, *structuredCourse().sections.at(0).topics.at(0).subtopics.at(0).test3);
        QCOMPARE(atom.video->chapters.size(), 1);

        // Only "Suv" is left: the second subtopic was blanked and the added one never got a name.
        QCOMPARE(topics.at(1).subtopics.size(), 1);
        const Subtopic &water = topics.at(1).subtopics.at(0);
        // The new link, without its blanks, goes into the existing video, so the id, the upload
        // flag and the cover are still the old ones.
        QCOMPARE(water.video->youtubeUrl, QStringLiteral("https://youtu.be/new"));
        QCOMPARE(water.video->description, QStringLiteral("Tavsif"));
        QCOMPARE(water.video->id, QStringLiteral("v2"));
        QVERIFY(water.video->isUploadedFile);
        QCOMPARE(water.video->coverImage, QStringLiteral("Y292ZXI="));
        QCOMPARE(water.test2->id, QStringLiteral("tb2"));

        QCOMPARE(topics.at(2).subtopics.size(), 1);
        // With its last subtopic removed, the topic gets a plain one under the "_sub" id, and the
        // test of the removed one does not move over to it.
        QCOMPARE(topics.at(2).subtopics.at(0).id, QStringLiteral("tC_sub"));
        QVERIFY(!topics.at(2).subtopics.at(0).test);

        QCOMPARE(topics.at(3).id, freshId);
        QCOMPARE(topics.at(3).name, QStringLiteral("Yangi"));
        const CourseTest &composed = *topics.at(3).subtopics.at(0).test;
        // A test that never had an id is given its hand-over key as one.
        QCOMPARE(composed.id, freshKey);
        QCOMPARE(composed.title, QStringLiteral("Yangi"));
        QCOMPARE(composed.passingScore, 85.0);
        // The shuffle setting was saved beside the questions under the same key and has to travel
        // with them.
        QVERIFY(composed.shuffleQuestions);
        QCOMPARE(topics.at(3).subtopics.at(0).id, freshId + QStringLiteral("_sub"));
    }

    void removingEveryTopicKeepsOnlyEmptySections()
    {
        CourseBackend server;
        EditApp edit(server);
        Course record = wizardCourse(QStringLiteral("Fizika"), QStringLiteral("q"));
        const Course course = storeCourse(edit.app, record);
        edit.openHub(course);
        auto *page = edit.open<CourseTopicsPage>(&CourseEditScreen::openTopics);
        page->removeTopic(QStringLiteral("topic_1"));
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("noTopics"))->isVisible());
        click(page->saveBar()->saveButton());
        waitForSave(edit, 1);
        // The section lost its last topic on this page, so it is dropped. One that was already
        // empty when the page opened would be kept.
        QVERIFY(edit.lastBody().at("data").at("sections").empty());

        // A course without sections puts a new topic into "main_section" under its name.
        QTRY_COMPARE(Navigator::app()->top(), edit.hub.data());
        auto *again = edit.open<CourseTopicsPage>(&CourseEditScreen::openTopics);
        QVERIFY(again->findChild<QWidget *>(QStringLiteral("noTopics"))->isVisible());
        CourseTopicEntry &fresh = again->addTopic();
        // There is no section left to join, so a fixed id is used, and the section takes the name
        // of the course.
        QCOMPARE(fresh.sectionId, QStringLiteral("main_section"));
        QCOMPARE(fresh.sectionName, QStringLiteral("Fizika"));
    }

    // Two courses the wizard made share section and topic ids, so they share keys: the second
    // shows none of the first's questions, also not the ones composed and never saved.
    void twoCoursesOneAfterTheOtherLeakNothing()
    {
        CourseBackend server;
        EditApp edit(server);
        const Course first = storeCourse(edit.app, wizardCourse(QStringLiteral("X"), QStringLiteral("x1")));
        const Course second = storeCourse(edit.app, wizardCourse(QStringLiteral("Y"), QString()));
        // Built from the ids that wizardCourse() gives to both courses, so each line that uses it
        // asks about a place the two of them share.
        const QString key = QStringLiteral("cedit_main_section_topic_1");
        const QString key2 = key + QStringLiteral("_stage2");

        edit.openHub(first);
        auto *page = edit.open<CourseTopicsPage>(&CourseEditScreen::openTopics);
        QCOMPARE(page->topics().at(0)->stages[0].count, 1);
        // Opening the page also prepares a draft for the composer, a second place besides the
        // hand-over store where questions could stay behind.
        QVERIFY(TestTuzishScreen::draftFor(key));
        // Composed under stage 2 and left without saving the course.
        page->openTest(QStringLiteral("topic_1"), std::nullopt, 2);
        QTRY_VERIFY(qobject_cast<TestTuzishScreen *>(Navigator::app()->top()));
        // Lies in the hand-over store alone; the course is never saved with it.
        ContentDataStore::saveTestQuestions(key2, {sampleQuestion(QStringLiteral("x2"))});
        Navigator::app()->pop();
        QTRY_COMPARE(page->topics().at(0)->stages[1].count, 1);
        // Closes the page and then the hub without a save, as a teacher who changes their mind
        // would.
        page->goBack();
        Navigator::app()->popScreen(edit.hub);
        settle(edit.app);

        edit.openHub(second);
        auto *other = edit.open<CourseTopicsPage>(&CourseEditScreen::openTopics);
        QCOMPARE(other->topics().at(0)->stages[0].count, 0);
        QCOMPARE(other->topics().at(0)->stages[1].count, 0);
        // Asks for the key itself and not for an empty list, so the entry must be really gone. The
        // drafts are checked in the same way after it.
        QVERIFY(!ContentDataStore::testQuestions().contains(key));
        QVERIFY(!ContentDataStore::testQuestions().contains(key2));
        QVERIFY(!TestTuzishScreen::draftFor(key));
        QVERIFY(!TestTuzishScreen::draftFor(key2));
        // A leak that the counts do not show would still end up in the saved record, so the second
        // course is saved and read back. The count is 1 because the first course was never saved.
        click(other->saveBar()->saveButton());
        waitForSave(edit, 1);
        const Subtopic saved =
            edit.store()->getCourse(second.id)->sections.at(0).topics.at(0).subtopics.at(0);
        QVERIFY(!saved.test && !saved.test2 && !saved.test3);
        Navigator::app()->popToFirst();
        settle(edit.app);

        // The first course shows its own stored test again.
        edit.openHub(first);
        auto *back = edit.open<CourseTopicsPage>(&CourseEditScreen::openTopics);
        QCOMPARE(back->topics().at(0)->stages[0].count, 1);
        // What was composed for stage 2 and not saved does not return, while stage 1 is loaded
        // again from the stored course.
        QCOMPARE(back->topics().at(0)->stages[1].count, 0);
        QCOMPARE(ContentDataStore::testQuestions().value(key).first().id, QStringLiteral("x1"));
    }

    void videoWarningComesBeforeTheFirstVideoOnly()
    {
        CourseBackend server;
        EditApp edit(server);
        const Course course = storeCourse(edit.app, structuredCourse());
        edit.openHub(course);
        auto *page = edit.open<CourseTopicsPage>(&CourseEditScreen::openTopics);
        CourseTopicEntry &fresh = page->addTopic();
        // The topic was just added and holds no video, which is the case in which the warning has
        // to come first.
        page->openVideo(fresh.topicId, std::nullopt);
        ModalLayer *warning = nullptr;
        QTRY_VERIFY((warning = edit.app.layer(QStringLiteral("unlistedWarning"))) != nullptr);
        QCOMPARE(warning->findChild<QLabel *>(QStringLiteral("unlistedText"))->text(),
                 QStringLiteral("Faqat Unlisted YouTube video havolasini joylashtiring."));
        // Closed by a click beside it, the warning still leads to the editor.
        warning->close();
        QTRY_VERIFY(Navigator::app()->top() != page);
        Navigator::app()->pop();
        QTRY_COMPARE(Navigator::app()->top(), page);
        // Leaving the editor without saving must not create a video. The topic was added last, so
        // it is the last entry.
        QVERIFY(!page->topics().back()->savedVideo);

        // A topic that holds a video goes straight to the editor.
        page->openVideo(QStringLiteral("tA"), std::nullopt);
        QTRY_VERIFY(Navigator::app()->top() != page);
        // The editor is already on top here, so a warning for this topic would have been shown by
        // now.
        QVERIFY(!edit.app.layer(QStringLiteral("unlistedWarning")));
        Navigator::app()->pop();
        QTRY_COMPARE(Navigator::app()->top(), page);
        // Going back without a change leaves the stored video in place.
        QCOMPARE(page->topic(QStringLiteral("tA"))->savedVideo->id, QStringLiteral("v1"));
    }
};

TOVREL_REGISTER_TEST(CourseEditTest);
#include "course_edit_test.moc"
