/*
 * Drives the content preview screen from outside: a test builds a content record, PreviewApp
 * pushes it over the running application, and the checks find child widgets by object name and
 * read their text, properties or number. The launcher's list of opened URLs and the hand-over maps
 * in ContentDataStore are static and outlive a single test, so init() empties them before a test
 * or data row starts. One engine serves the whole class, because launches travel over its platform
 * channel to FakeLauncher. Some tests change a record or a map between two previews to compare the
 * results.
 */
#include "support/test_main.h"

#include "library_support.h"

#include "data/content_data_store.h"
#include "screens/contents/content_preview_screen.h"
#include "screens/contents/preview_parts.h"
#include "screens/rich/rich_text_display.h"
#include "utils/platform_channel.h"
#include "widgets/app_bar.h"

#include "tovrel_engine.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

// Upper limit for the polling QTRY checks; a condition met earlier ends the wait at once.
constexpr int kWaitMs = library_test::LibraryApp::kWaitMs;

// The URL launcher plug-in as a test double: remembers what it was asked to open.
struct FakeLauncher {
    // Static because the handler is a plain function registered with a null user pointer, so there
    // is no object that could hold the list.
    static inline QStringList opened;

    // Keeps the arguments as raw text without parsing them, which is why the tests search for a
    // URL with contains() instead of comparing the whole string.
    static void handle(const char *method, const char *arguments, TovrelMethodReplyRef reply, void *)
    {
        if (qstrcmp(method, "launch") == 0)
            opened << QString::fromUtf8(arguments);
        // Sent whatever the method was, so a call other than "launch" also gets an answer while
        // leaving the list untouched.
        TovrelMethodReplySuccess(reply, "true");
    }
};

// The application with one preview pushed over its main screen.
struct PreviewApp {
    // The content records used below convert implicitly to PreviewItem, so a test can pass a
    // Course or a Lesson directly. The routes go to the application's constructor and are
    // therefore handed over before the preview is pushed.
    explicit PreviewApp(PreviewItem item, const std::function<void(FakeBackend &)> &routes = {})
        : app(QStringLiteral("token-1"), QSize(1000, 900), std::nullopt, std::nullopt, routes)
    {
        // The main screen has to be up first, since the preview is pushed on top of it.
        app.waitForMain();
        screen = new ContentPreviewScreen(std::move(item));
        Navigator::app()->push(screen);
        // Waits for visibility and nothing more: content that arrives later, such as a book cover,
        // needs its own wait in the test.
        shell::waitUntil([this] { return screen->isVisible(); });
    }

    // Returns the texts in the order findChildren yields the labels, so comparing with a list also
    // checks the order. An unknown name gives an empty list, and a widget that is not a QLabel is
    // left out even if the name matches.
    QStringList texts(const char *name) const
    {
        QStringList out;
        for (QLabel *label : screen->findChildren<QLabel *>(QString::fromLatin1(name)))
            out << label->text();
        return out;
    }
    // For names expected exactly once. With none or several it returns a marker such as "<2
    // labels>", so a failed comparison prints the count instead of passing on the first match.
    QString text(const char *name) const
    {
        const QStringList all = texts(name);
        return all.size() == 1 ? all.first() : QStringLiteral("<%1 labels>").arg(all.size());
    }
    // Tests existence, not visibility: a hidden widget still counts. A negated check therefore
    // says that the widget was not built or has been removed.
    bool has(const char *name) const
    {
        return screen->findChild<QWidget *>(QString::fromLatin1(name)) != nullptr;
    }

    // Lives as long as the PreviewApp, so tests that need two previews in a row put the first in
    // its own block to end it before the second starts.
    shell::ShellApp app;
    ContentPreviewScreen *screen = nullptr;
};

// The correct index counts from zero and is not checked against the answers, so a test can build a
// question whose index points past the end.
Question question(QuestionType type, QStringList answers, qint64 correct,
                  QString text = QStringLiteral("Savol"))
{
    Question q;
    q.type = type;
    q.text = std::move(text);
    q.correctIndex = correct;
    for (const QString &answer : answers) {
        Answer a;
        a.text = answer;
        q.answers << a;
    }
    return q;
}

// Leaves the cover image unset; videoCardPaths adds one where a row asks for it.
VideoLesson video(const QString &url, QList<VideoChapter> chapters = {})
{
    VideoLesson v;
    v.youtubeUrl = url;
    v.chapters = std::move(chapters);
    return v;
}

// Both stages get the same one-question test, titled after the subtopic: "a1" gives "a1 testi". A
// flag that is off leaves its field unset, which makes a subtopic with a second-stage test alone
// possible.
Subtopic subtopic(const QString &name, bool withVideo, bool stage1, bool stage2 = false)
{
    Subtopic s;
    s.name = name;
    if (withVideo)
        s.video = video(QStringLiteral("https://youtu.be/abc"));
    CourseTest test;
    test.title = name + QStringLiteral(" testi");
    test.questions = {question(QuestionType::textVariants, {QStringLiteral("1"), QStringLiteral("2")}, 1)};
    if (stage1)
        s.test = test;
    if (stage2)
        s.test2 = test;
    return s;
}

Topic topic(const QString &name, QList<Subtopic> subtopics = {})
{
    Topic t;
    t.name = name;
    t.subtopics = std::move(subtopics);
    return t;
}

CourseSection section(QList<Topic> topics)
{
    CourseSection s;
    s.topics = std::move(topics);
    return s;
}

// Makes a small one-colour picture at run time, so no image file is needed. Base64 text is the
// form in which a video's coverImage is stored.
QString pngBase64(QColor color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to derive it from. The buffer writes
    // straight into bytes, which holds the encoded picture afterwards.
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Decodes the text form back to raw bytes, as needed for the body of the backend's image answer.
QByteArray pngBytes()
{
    return QByteArray::fromBase64(pngBase64(Qt::red).toLatin1());
}

} // namespace

// QtTest finds the private slots by itself: a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class ContentPreviewTest : public QObject {
    Q_OBJECT
private slots:
    // The launcher double is registered before the engine is handed to the platform layer, so the
    // first call made through it already reaches the double.
    void initTestCase()
    {
        TovrelEngineProperties properties{};
        m_engine = TovrelEngineCreate(&properties);
        // A failure here makes QtTest skip the test functions, so they do not run without an
        // engine.
        QVERIFY(m_engine);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(m_engine, "UrlLauncherPlugin"),
                                              "tovrel/url_launcher", &FakeLauncher::handle, nullptr);
        platform::setEngine(m_engine);
    }
    // Detaches the engine before destroying it; in the other order the platform layer would hold a
    // pointer to a destroyed engine.
    void cleanupTestCase()
    {
        platform::setEngine(nullptr);
        TovrelEngineDestroy(m_engine);
    }
    // The screen prefers a hand-over entry to the record itself, so a leftover would change what
    // the next test sees. The rows of videoCardPaths, for example, save under the same lesson id.
    void init()
    {
        FakeLauncher::opened.clear();
        ContentDataStore::lessonVideos().clear();
        ContentDataStore::lessonTestQuestions().clear();
        ContentDataStore::testQuestions().clear();
        ContentDataStore::toplamMavzular().clear();
    }

    // The money form: grouped digits and " so'm"; free whatever the price.
    void prices_data()
    {
        QTest::addColumn<bool>("isFree");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("shown");
        QTest::newRow("free") << true << 150000.0 << "Bepul";
        QTest::newRow("150 000") << false << 150000.0 << "150 000 so'm";
        QTest::newRow("1500") << false << 1500.0 << "1 500 so'm";
        QTest::newRow("1 250 000") << false << 1250000.0 << "1 250 000 so'm";
        // A price of zero does not read as free: the flag alone decides between "Bepul" and an
        // amount.
        QTest::newRow("paid 0") << false << 0.0 << "0 so'm";
    }
    // Checks a row twice, first the formatting function alone and then the header of a real
    // preview, so a header that formats the price differently is caught.
    void prices()
    {
        QFETCH(bool, isFree);
        QFETCH(double, price);
        QFETCH(QString, shown);
        QCOMPARE(preview::priceText(isFree, price), shown);
        TestItem test;
        test.id = QStringLiteral("t1");
        test.isFree = isFree;
        test.price = price;
        PreviewApp app(test);
        QCOMPARE(app.text("headerPrice"), shown);
    }

    void chapterTimes_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("seconds");
        QTest::newRow("mm:ss") << "02:30" << 150;
        // 1 × 3600 + 2 × 60 + 3 = 3723.
        QTest::newRow("h:mm:ss") << "1:02:03" << 3723;
        // The part that is not a number counts as 0 but keeps its place: 5 × 60 + 0 = 300.
        QTest::newRow("bad part") << "5:xx" << 300;
        // A value without a colon is not read as 90 seconds; it gives 0.
        QTest::newRow("one part") << "90" << 0;
    }
    void chapterTimes()
    {
        QFETCH(QString, time);
        QFETCH(int, seconds);
        QCOMPARE(preview::chapterSeconds(time), seconds);
    }

    // The course body: chips, topic numbering across sections and the topic summaries.
    void courseBody_data()
    {
        QTest::addColumn<Course>("course");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("summaries");
        QTest::addColumn<bool>("emptyHint");
        Course empty;
        empty.name = QStringLiteral("Bo'sh");
        empty.duration = QStringLiteral("3 oy");
        // One section without topics: the hint must depend on the number of topics, not of
        // sections.
        empty.sections = {section({})};
        // The course chips show their counts even at zero, whereas a topic summary leaves out a
        // part that is zero.
        QTest::newRow("empty course")
            << empty << QStringList{"⏱ 3 oy", "📹 0 video", "📝 0 test"} << QStringList{} << true;
        Course spread;
        // Videos: a1 and a2 make 2. Tests: a1 makes 1, because the second-stage test of d1 is not
        // counted, neither in the chip nor in the summary of topic D.
        spread.sections = {
            section({topic(QStringLiteral("A"), {subtopic("a1", true, true), subtopic("a2", true, false),
                                                 subtopic("a3", false, false)}),
                     topic(QStringLiteral("B")), topic(QStringLiteral("C"))}),
            section({topic(QStringLiteral("D"), {subtopic("d1", false, false, true)})})};
        QTest::newRow("topics across sections, no duration")
            << spread << QStringList{"📹 2 video", "📝 1 test"}
            << QStringList{"3 ta mavzucha · 2 video · 1 test", "0 ta mavzucha", "0 ta mavzucha",
                           "1 ta mavzucha"}
            << false;
    }
    void courseBody()
    {
        QFETCH(Course, course);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, summaries);
        QFETCH(bool, emptyHint);
        PreviewApp app(course);
        QCOMPARE(app.screen->appBar()->title()->text(), QStringLiteral("Kurs ko'rinishi"));
        QCOMPARE(app.text("previewPill"), QStringLiteral("👁 Preview"));
        QVERIFY(app.has("previewBanner"));
        QCOMPARE(app.texts("headerChip"), chips);
        QCOMPARE(app.texts("topicSummary"), summaries);
        QCOMPARE(app.has("noTopics"), emptyHint);
        // Numbered through the whole course, section names not shown.
        QList<int> numbers, expected;
        // A card without the property would read as 0, which cannot match because the expected
        // numbers start at 1.
        for (QWidget *card : app.screen->findChildren<QWidget *>(QStringLiteral("courseTopicCard")))
            numbers << card->property("number").toInt();
        // There is one summary per topic, so their number gives the expected range. Four topics in
        // two sections must give 1, 2, 3, 4; numbering restarted per section would give 1, 2, 3,
        // 1.
        for (int i = 1; i <= summaries.size(); ++i)
            expected << i;
        QCOMPARE(numbers, expected);
    }

    // A topic unfolds into its subtopics with their video and first-stage test; folding removes them.
    void courseTopicUnfolds()
    {
        Course course;
        course.sections = {section(
            {topic(QStringLiteral("A"), {subtopic("a1", true, true), subtopic("a2", false, false, true)})})};
        PreviewApp app(course);
        auto *header = app.screen->findChild<QAbstractButton *>(QStringLiteral("topicHeader"));
        QVERIFY(header);
        // A folded topic has no subtopic widgets at all; has() would find hidden ones too.
        QVERIFY(!app.has("subtopicBlock"));
        QTest::mouseClick(header, Qt::LeftButton);
        // The counts below are read without waiting, so they rely on this wait for both subtopics
        // to be there.
        QTRY_COMPARE_WITH_TIMEOUT(app.texts("subtopicName"), (QStringList{"a1", "a2"}), kWaitMs);
        // Only the first stage test shows; the second-stage-only subtopic has none.
        QCOMPARE(app.texts("subtopicTest"), QStringList{"Test: a1 testi"});
        QCOMPARE(app.screen->findChildren<preview::VideoCard *>().size(), 1);
        // One card for the single question of a1; drawing the second-stage test of a2 as well
        // would make it 2.
        QCOMPARE(app.screen->findChildren<QWidget *>(QStringLiteral("questionCard")).size(), 1);
        QTest::mouseClick(header, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!app.has("subtopicBlock"), kWaitMs);
    }

    // The duration drops a part that is zero: 90 is 1 × 60 + 30 and shows both, 45 shows minutes
    // alone, and 120 is 2 × 60 + 0 and shows hours alone.
    void liveTest_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("durationChip");
        QTest::newRow("90 minutes") << 90 << "Izoh"
                                    << "⏱ 1 soat 30 daqiqa";
        QTest::newRow("45 minutes, no comment") << 45 << ""
                                                << "⏱ 45 daqiqa";
        QTest::newRow("two hours") << 120 << "Izoh"
                                   << "⏱ 2 soat";
    }
    void liveTest()
    {
        QFETCH(int, minutes);
        QFETCH(QString, comment);
        QFETCH(QString, durationChip);
        JonliTest live;
        live.id = QStringLiteral("jt1");
        live.title = QStringLiteral("Jonli");
        live.status = QStringLiteral("published");
        live.comment = comment;
        live.startAt = DateTime::local(2026, 3, 7, 9, 5);
        // The minute can exceed 59: for 90 it is 5 + 90 = 95, which has to carry over to 10:35 for
        // the duration to come out as one and a half hours.
        live.endAt = DateTime::local(2026, 3, 7, 9, 5 + minutes);
        // The 45-minute row doubles as the subscribers-only case, so both audience texts are
        // covered without another column.
        live.forSubscribersOnly = minutes == 45;
        PreviewApp app(live);
        QCOMPARE(app.texts("headerChip"), (QStringList{"Nashr etilgan", durationChip}));
        QCOMPARE(app.has("headerDescription"), !comment.isEmpty());
        QStringList values;
        // The rows share the label name "infoValue", so the value is searched inside its own row.
        // The order of the names matters: first() below is the start and last() the audience.
        for (const char *row : {"startRow", "endRow", "audienceRow"})
            values << app.screen->findChild<QWidget *>(QString::fromLatin1(row))
                          ->findChild<QLabel *>(QStringLiteral("infoValue"))
                          ->text();
        // Day before month, with leading zeros: 7 March 2026, 9:05.
        QCOMPARE(values.first(), QStringLiteral("07.03.2026 09:05"));
        QCOMPARE(values.last(), minutes == 45 ? QStringLiteral("Faqat obunachilar")
                                              : QStringLiteral("Barcha foydalanuvchilar"));
        // No own questions and none handed over: the hint, and no count pill.
        QVERIFY(app.has("noQuestions"));
        QVERIFY(!app.has("questionCountPill"));
    }

    // A test without questions of its own shows the handed-over ones, else the hint, and keeps
    // its stored count in its chip.
    void testQuestionsFallBack()
    {
        TestItem test;
        test.id = QStringLiteral("t9");
        test.title = QStringLiteral("Test");
        // Differs from the numbers of questions shown below, 0 and then 2, so the stored count
        // cannot be mistaken for a real one.
        test.questionCount = 5;
        {
            PreviewApp app(test);
            QCOMPARE(app.texts("headerChip").first(), QStringLiteral("5 ta savol"));
            QVERIFY(app.has("noQuestions"));
            QVERIFY(!app.has("questionCountPill"));
        }
        // Saved under the test's id between the two previews; the record itself stays the same, so
        // the change on screen comes from the map.
        ContentDataStore::saveTestQuestions(test.id, {question(QuestionType::textVariants, {"a", "b"}, 0),
                                                      question(QuestionType::textVariants, {"a", "b"}, 1)});
        PreviewApp app(test);
        // The pill counts the questions on show, not questionCount.
        QCOMPARE(app.text("questionCountPill"), QStringLiteral("2 ta"));
        QCOMPARE(app.screen->findChildren<QWidget *>(QStringLiteral("questionCard")).size(), 2);
    }

    // A lesson or collection from an earlier run shows what its record holds; the hand-over map
    // wins when it has an entry.
    void recordFallBack()
    {
        Lesson lesson;
        lesson.id = QStringLiteral("lesson_1");
        LessonTopic first;
        first.hasSubtopics = true;
        LessonSubtopic sub;
        sub.video = video(QStringLiteral("https://youtu.be/fromRecord"));
        sub.questions = {question(QuestionType::textVariants, {"x", "y"}, 0)};
        first.subtopics = {sub};
        first.questions = {question(QuestionType::writtenAnswer, {"42"}, 0)};
        lesson.topics = {first};
        {
            PreviewApp app(lesson);
            const auto cards = app.screen->findChildren<preview::VideoCard *>();
            QCOMPARE(cards.size(), 1);
            QCOMPARE(cards.first()->video().youtubeUrl, QStringLiteral("https://youtu.be/fromRecord"));
            // One question from the subtopic and one from the topic itself: hasSubtopics does not
            // hide the topic's own questions.
            QCOMPARE(app.screen->findChildren<QWidget *>(QStringLiteral("questionCard")).size(), 2);
            QVERIFY(!app.has("noVideo"));
        }
        // The record still holds its own video, so the next preview shows which of the two wins.
        ContentDataStore::saveLessonVideo(lesson.id, video(QStringLiteral("https://youtu.be/handed")));
        {
            PreviewApp app(lesson);
            QCOMPARE(app.screen->findChild<preview::VideoCard *>()->video().youtubeUrl,
                     QStringLiteral("https://youtu.be/handed"));
        }
        // Neither the record nor the map has anything for this id, so both hints must appear.
        Lesson bare;
        bare.id = QStringLiteral("lesson_2");
        {
            PreviewApp app(bare);
            QVERIFY(app.has("noVideo"));
            QVERIFY(app.has("noQuestions"));
        }

        TestToplam collection;
        collection.id = QStringLiteral("masala_1");
        collection.topicCount = 2;
        ToplamMavzu withVideo;
        withVideo.name = QStringLiteral("Kasrlar");
        withVideo.video = video(QStringLiteral("https://youtu.be/kasr"));
        ToplamMavzu plain;
        plain.name = QStringLiteral("Tenglamalar");
        collection.topics = {withVideo, plain};
        // Nothing was saved in the hand-over map for this collection, so the names must come from
        // the record, in its order.
        PreviewApp app(collection);
        QCOMPARE(app.texts("topicName"), (QStringList{"Kasrlar", "Tenglamalar"}));
        QVERIFY(!app.has("noTopics"));
    }

    // Which picture a card shows, and what its play button does.
    void videoCardPaths_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("withCover");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("launched");
        using P = preview::VideoCard::Picture;
        // The thumbnail is preferred to the uploaded cover, and the short link is opened as a
        // watch address with the same id.
        QTest::newRow("short link with cover: thumbnail")
            << "https://youtu.be/abc" << true << int(P::Thumbnail) << "https://www.youtube.com/watch?v=abc";
        // The expected text stops after the video id; as it is matched with contains(), whatever
        // follows in the launched address is not checked.
        QTest::newRow("watch link") << "https://www.youtube.com/watch?v=xyz&list=1" << false
                                    << int(P::Thumbnail) << "https://www.youtube.com/watch?v=xyz";
        // An empty last column means that nothing is launched and the click copies the link.
        // Without a cover, the fallback picture is left.
        QTest::newRow("embed link is copied")
            << "https://www.youtube.com/embed/abc" << false << int(P::Fallback) << "";
        // The v parameter of an ordinary file link is not taken for a video id. The cover is
        // shown, and the copied text must keep "?v=3".
        QTest::newRow("uploaded file with a version")
            << "https://cdn.tovrel.uz/v/lesson.mp4?v=3" << true << int(P::Cover) << "";
    }
    void videoCardPaths()
    {
        QFETCH(QString, url);
        QFETCH(bool, withCover);
        QFETCH(int, source);
        QFETCH(QString, launched);
        VideoLesson v = video(url);
        if (withCover)
            v.coverImage = pngBase64(Qt::blue);
        Lesson lesson;
        lesson.id = QStringLiteral("lesson_v");
        // The video goes in through the hand-over map, so the lesson record can stay empty apart
        // from its id.
        ContentDataStore::saveLessonVideo(lesson.id, v);
        PreviewApp app(lesson);
        auto *card = app.screen->findChild<preview::VideoCard *>();
        QVERIFY(card);
        QCOMPARE(int(card->source()), source);
        // source() is compared at once, while picture() is polled because it may settle later. A
        // thumbnail has to come over the network, so its picture is not checked.
        if (source != int(preview::VideoCard::Picture::Thumbnail))
            QTRY_COMPARE_WITH_TIMEOUT(int(card->picture()), source, kWaitMs);
        // A known text makes both outcomes visible: copying must replace it and launching must
        // leave it alone. The clipboard is shared and would otherwise still hold text from an
        // earlier row.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("videoMedia")), Qt::LeftButton);
        if (launched.isEmpty()) {
            // Waiting for the copy comes first, because it shows that the click has been handled;
            // the negative checks after it would say little before that.
            QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), url, kWaitMs);
            QVERIFY(FakeLauncher::opened.isEmpty());
            QVERIFY(!card->isPlaying());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(FakeLauncher::opened.size(), 1, kWaitMs);
            QVERIFY(FakeLauncher::opened.first().contains(launched));
            // Polled separately, since the card may switch to playing later than the launch is
            // recorded.
            QTRY_VERIFY_WITH_TIMEOUT(card->isPlaying(), kWaitMs);
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        }
    }

    // Chapter rows unfold before play but do nothing; after play a row opens the video at its second.
    void chaptersBeforeAndAfterPlay()
    {
        Lesson lesson;
        lesson.id = QStringLiteral("lesson_c");
        ContentDataStore::saveLessonVideo(lesson.id,
                                          video(QStringLiteral("https://youtu.be/abc"),
                                                {{QStringLiteral("00:00"), QStringLiteral("Kirish")},
                                                 {QStringLiteral("01:15"), QStringLiteral("Asosiy")}}));
        PreviewApp app(lesson);
        auto *card = app.screen->findChild<preview::VideoCard *>();
        auto *toggle = card->findChild<QAbstractButton *>(QStringLiteral("chaptersToggle"));
        QCOMPARE(toggle->accessibleName(), QStringLiteral("2 ta bo'lim (chapters)"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(card->findChildren<QAbstractButton *>(QStringLiteral("chapterRow")).size(),
                                  2, kWaitMs);
        // The last row is the 01:15 chapter. Its time is not zero, so it can be recognised in the
        // launched address.
        QAbstractButton *row = card->findChildren<QAbstractButton *>(QStringLiteral("chapterRow")).last();
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(FakeLauncher::opened.isEmpty());

        QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("videoMedia")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(card->isPlaying(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(card->findChildren<QAbstractButton *>(QStringLiteral("chapterRow")).size(),
                                  2, kWaitMs);
        // The rows are looked up again because the card may have rebuilt them when play started,
        // and the earlier pointer could then be dangling.
        row = card->findChildren<QAbstractButton *>(QStringLiteral("chapterRow")).last();
        QVERIFY(row->isEnabled());
        QTest::mouseClick(row, Qt::LeftButton);
        // Two launches in total: the play button and this row.
        QTRY_COMPARE_WITH_TIMEOUT(FakeLauncher::opened.size(), 2, kWaitMs);
        // 01:15 becomes 1 × 60 + 15 = 75 seconds.
        QVERIFY(FakeLauncher::opened.last().contains(QStringLiteral("watch?v=abc&t=75s")));
    }

    // The one mark sits at correctIndex; letters run A to J; emoji, empty and written answers.
    void questionMarks()
    {
        Question multi = question(QuestionType::textVariants, {"a", "b", "c"}, 1);
        multi.multiChoice = true;
        // Names all three answers, yet the expected marks are false, true, false: the preview
        // follows correctIndex even for a multiple-choice question.
        multi.correctIndexes = {0, 1, 2};
        Question outOfRange = question(QuestionType::textVariants, {"a", "b"}, 5);
        // The null text must leave out the question's text widget altogether. The second answer
        // has neither text nor emoji.
        Question emoji = question(QuestionType::imageVariants, {"ignored", ""}, 0, QString());
        emoji.answers[0].imageEmoji = QStringLiteral("🍎");
        // Differs from the answer's emoji, so the answer check cannot pass on the question's own.
        emoji.imageEmoji = QStringLiteral("🍏");
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QString::number(i);
        // Index 9 is the tenth and last answer, the one lettered J.
        Question many = question(QuestionType::textVariants, ten, 9);
        Question written = question(QuestionType::writtenAnswer, {"42", "other"}, 0);
        Question unwritten = question(QuestionType::writtenAnswer, {}, 0);
        unwritten.ball = 1.5;

        // The question list is tested without starting the application; a plain host widget is
        // enough.
        QWidget host;
        QWidget *list = preview::questionList({multi, outOfRange, emoji, many, written, unwritten}, &host);
        host.resize(700, 2000);
        host.show();
        // Direct children only, so a nested widget of the same name cannot shift the indexes:
        // cards[n] belongs to the nth question passed in, counted from zero.
        const auto cards =
            list->findChildren<QWidget *>(QStringLiteral("questionCard"), Qt::FindDirectChildrenOnly);
        // Leaves the test on a mismatch, so the indexes used below stay in range.
        QCOMPARE(cards.size(), 6);
        // Collects the "correct" property of a card's answer tiles in order; a tile without the
        // property reads as false.
        const auto marks = [](QWidget *card) {
            QList<bool> out;
            for (QWidget *tile : card->findChildren<QWidget *>(QStringLiteral("answerTile")))
                out << tile->property("correct").toBool();
            return out;
        };
        QCOMPARE(marks(cards[0]), (QList<bool>{false, true, false}));
        QCOMPARE(cards[0]->findChildren<QWidget *>(QStringLiteral("correctMark")).size(), 1);
        // An index past the last answer marks nothing; it is neither clamped nor wrapped.
        QCOMPARE(marks(cards[1]), (QList<bool>{false, false}));
        // The emoji answer shows its emoji and not its text; the empty one shows "—".
        QCOMPARE(cards[2]->findChild<QLabel *>(QStringLiteral("answerEmoji"))->text(), QStringLiteral("🍎"));
        // findChild returns a single match, so this would find "ignored" if the emoji answer had
        // also made a text label ahead of the dash.
        QCOMPARE(cards[2]->findChild<QLabel *>(QStringLiteral("answerText"))->text(), QStringLiteral("—"));
        QVERIFY(!cards[2]->findChild<QWidget *>(QStringLiteral("questionText")));
        QCOMPARE(cards[2]->findChild<QLabel *>(QStringLiteral("kindChip"))->text(),
                 QStringLiteral("🎨 Rasmli variantlar"));
        QStringList letters;
        for (QLabel *letter : cards[3]->findChildren<QLabel *>(QStringLiteral("answerLetter")))
            letters << letter->text();
        QCOMPARE(letters.join(QString()), QStringLiteral("ABCDEFGHIJ"));
        QCOMPARE(marks(cards[3]).last(), true);
        // A written answer shows only its first answer, or "Javob yozilmagan".
        QVERIFY(cards[4]->findChildren<QWidget *>(QStringLiteral("answerTile")).isEmpty());
        QCOMPARE(cards[4]->findChild<RichTextDisplay *>(QStringLiteral("writtenText"))->text(),
                 QStringLiteral("42"));
        // The placeholder shares its object name with a real answer but is a QLabel instead of a
        // RichTextDisplay, so the type in the lookup matters.
        QCOMPARE(cards[5]->findChild<QLabel *>(QStringLiteral("writtenText"))->text(),
                 QStringLiteral("Javob yozilmagan"));
        QCOMPARE(cards[5]->findChild<QLabel *>(QStringLiteral("ballChip"))->text(),
                 QStringLiteral("1.5 ball"));
        // This question keeps the default score, shown without decimals, while 1.5 keeps its
        // fraction.
        QCOMPARE(cards[0]->findChild<QLabel *>(QStringLiteral("ballChip"))->text(), QStringLiteral("1 ball"));
    }

    // For a school or centre the banner column lists the expected lines, otherwise just the emoji.
    // Its size also steers the test: more than two entries means that the ad gets an address and a
    // phone number.
    void advertisements_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("banner");
        // The centre body shows its own school emoji, not the one stored in the ad. The phone gets
        // "+998 " in front and otherwise keeps its stored spacing.
        QTest::newRow("school, phone as stored")
            << "maktab"
            << ""
            << "centreAdBody" << QStringList{"🏫", "Reklama", "📍 Toshkent", "📞 +998 90 123-45-67"};
        // Missing contacts leave out their lines altogether instead of showing empty ones.
        QTest::newRow("centre without contacts") << "markaz"
                                                 << ""
                                                 << "centreAdBody" << QStringList{"🏫", "Reklama"};
        QTest::newRow("content ad without subtitle") << "kontent"
                                                     << ""
                                                     << "defaultAdBody" << QStringList{"📣"};
        // An empty type ends up in the same default body as a content ad.
        QTest::newRow("no type") << ""
                                 << "Matn"
                                 << "defaultAdBody" << QStringList{"📣"};
    }
    void advertisements()
    {
        QFETCH(QString, type);
        QFETCH(QString, subtitle);
        QFETCH(QString, body);
        QFETCH(QStringList, banner);
        Reklama ad;
        ad.name = QStringLiteral("Reklama");
        ad.emoji = QStringLiteral("📣");
        ad.subtitle = subtitle;
        ad.reklamaType = type;
        if (banner.size() > 2) {
            ad.address = QStringLiteral("Toshkent");
            ad.phone = QStringLiteral("90 123-45-67");
        } else {
            ad.address = QString();
        }
        PreviewApp app(ad);
        QCOMPARE(app.screen->appBar()->title()->text(), QStringLiteral("Reklama ko'rinishi"));
        QVERIFY(!app.has("contentHeader"));
        QWidget *shown = app.screen->findChild<QWidget *>(body);
        QVERIFY(shown);
        if (body == QLatin1String("centreAdBody")) {
            QStringList lines;
            // Looping over the names fixes the order of the collected lines, wherever the labels
            // sit in the widget tree. A missing label adds nothing, so the comparison notices it.
            for (const char *name : {"adEmoji", "adName", "adAddress", "adPhone"})
                for (QLabel *label : shown->findChildren<QLabel *>(QString::fromLatin1(name)))
                    lines << label->text();
            QCOMPARE(lines, banner);
        } else {
            QCOMPARE(shown->findChild<QLabel *>(QStringLiteral("adEmoji"))->text(), banner.first());
            // As with written answers, the placeholder is a QLabel and a real subtitle is a
            // RichTextDisplay under the same name.
            if (subtitle.isEmpty())
                QCOMPARE(shown->findChild<QLabel *>(QStringLiteral("adSubtitle"))->text(),
                         QStringLiteral("Tavsif yo'q"));
            else
                QCOMPARE(shown->findChild<RichTextDisplay *>(QStringLiteral("adSubtitle"))->text(), subtitle);
        }
    }

    // A book cover comes from its image key on the backend; an old local path shows the placeholder.
    void bookCover()
    {
        Reklama ad;
        ad.reklamaType = QStringLiteral("kitob");
        ad.bookImagePath = QStringLiteral("cover-key-1");
        // Both previews get this route, so a missing request in the second one comes from the
        // local path and not from a missing answer.
        const auto routes = [](FakeBackend &backend) {
            backend.onText(QStringLiteral("GET"), QStringLiteral("/book/image/cover-key-1"), 200, pngBytes(),
                           "image/png");
        };
        {
            PreviewApp app(ad, routes);
            QTRY_VERIFY_WITH_TIMEOUT(app.has("bookCover"), kWaitMs);
            QWidget *cover = app.screen->findChild<QWidget *>(QStringLiteral("bookCover"));
            // The cover widget can exist before its picture has been loaded, hence a second wait
            // on the property.
            QTRY_VERIFY_WITH_TIMEOUT(cover->property("hasPicture").toBool(), kWaitMs);
        }
        ad.bookImagePath = QStringLiteral("/home/teacher/cover.png");
        PreviewApp app(ad, routes);
        QTRY_VERIFY_WITH_TIMEOUT(app.has("bookCover"), kWaitMs);
        // Lets outstanding requests finish first; otherwise the loop could run before an unwanted
        // image request had been recorded.
        networkIdle(*app.app.fixture.api);
        for (const FakeBackend::Request &request : app.app.fixture.backend.requests())
            QVERIFY(!request.route.startsWith(QStringLiteral("/book/image")));
        QVERIFY(
            !app.screen->findChild<QWidget *>(QStringLiteral("bookCover"))->property("hasPicture").toBool());
        // A Windows path, with its drive letter and backslashes, must also be recognised as local;
        // an empty address means there is nothing to fetch.
        QVERIFY(
            preview::bookCoverUrl(QStringLiteral("http://b"), QStringLiteral("C:\\covers\\a.png")).isEmpty());
    }

private:
    // Set in initTestCase and destroyed in cleanupTestCase; the tests in between share it.
    TovrelEngineRef m_engine = nullptr;
};

// The moc include after this is needed because a class with Q_OBJECT is defined in a source file;
// without it the class's meta-object code would be missing at link time.
TOVREL_REGISTER_TEST(ContentPreviewTest);
#include "content_preview_test.moc"
