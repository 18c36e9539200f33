/*
 * Checks how questions, answers and video lessons are read from JSON and written back, and how a
 * video id is taken from a link. The tables hold JSON or links as text; each row is parsed, turned
 * into a model and compared with the expected fields or with the exact text written. Refusal rows
 * must fail with a type error, raised by the reader and not by the JSON parser. The last video
 * slot uses a temporary settings file to show that the media hosts can be replaced.
 */
#include "model_test_util.h"
#include "models/question.h"
#include "models/video_lesson.h"
#include "services/media_hosts.h"
#include "support/test_main.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace model_test;

// The reader is lenient about an unknown type and missing optional fields, but strict about the
// JSON kind of most values present; the two tables mark where that border runs.
class QuestionTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void writesEveryKeyInOrder();
};

void QuestionTest::reads_data()
{
    // The correctIndexes column holds the list joined with commas, so one text comparison covers
    // both its values and their order.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("ball");
    QTest::addColumn<QString>("correctIndexes");
    QTest::addColumn<int>("answers");

    auto add = [](const char *name, const char *input, const char *type, double ball, const char *indexes,
                  int answers) {
        QTest::newRow(name) << QString::fromUtf8(input) << QString::fromUtf8(type) << ball
                            << QString::fromUtf8(indexes) << answers;
    };
    // A missing, null, non-text or unknown type falls back to textVariants instead of failing, so
    // a question of a kind not known here can still be read.
    add("type missing", R"({"id":"q"})", "textVariants", 1.0, "", 0);
    add("type null", R"({"id":"q","type":null})", "textVariants", 1.0, "", 0);
    add("type a number", R"({"id":"q","type":5})", "textVariants", 1.0, "", 0);
    add("type unknown", R"({"id":"q","type":"essay"})", "textVariants", 1.0, "", 0);
    add("written answer", R"({"id":"q","type":"writtenAnswer","answers":[{"id":"a","text":"42"}]})",
        "writtenAnswer", 1.0, "", 1);
    // A known type must survive reading and writing unchanged; falling back to textVariants here
    // would alter the stored question.
    add("stored-only kind kept", R"({"id":"q","type":"fullImage"})", "fullImage", 1.0, "", 0);
    add("integer ball is real", R"({"id":"q","ball":2})", "textVariants", 2.0, "", 0);
    // Entries of the list are cut toward zero, so [2,0.9] becomes 2 and 0. The single correctIndex
    // is stricter and refuses even 1.0, as the refusal table shows.
    add("indexes truncated", R"({"id":"q","multiChoice":true,"correctIndexes":[2,0.9]})", "textVariants", 1.0,
        "2,0", 0);
}

void QuestionTest::reads()
{
    QFETCH(QString, input);
    QFETCH(QString, type);
    QFETCH(double, ball);
    QFETCH(QString, correctIndexes);
    QFETCH(int, answers);
    const Question question = Question::fromJson(json::parse(input));
    QCOMPARE(questionTypeName(question.type), type);
    QCOMPARE(question.ball, ball);
    QStringList indexes;
    for (qint64 index : question.correctIndexes)
        indexes << QString::number(index);
    QCOMPARE(indexes.join(QLatin1Char(',')), correctIndexes);
    QCOMPARE(question.answers.size(), answers);
    const json::Json written = question.toJson();
    QCOMPARE(QString::fromStdString(written["type"].get<std::string>()), type);
    // A whole ball such as 2 must still be written as a real number, 2.0, so the kind of the JSON
    // value is checked and not just its size.
    QVERIFY(written["ball"].is_number_float());
    // Reading the written form again must give an equal question, which catches a field that is
    // read but not written, provided the row sets it to something other than its default.
    QCOMPARE(Question::fromJson(written), question);
}

void QuestionTest::refuses_data()
{
    QTest::addColumn<QString>("input");
    auto add = [](const char *name, const char *input) { QTest::newRow(name) << QString::fromUtf8(input); };
    // The id is the field without a default: missing, null and numeric ids are all refused,
    // whereas a missing text reads as empty.
    add("id missing", R"({"text":"x"})");
    add("id null", R"({"id":null})");
    add("id a number", R"({"id":7})");
    add("text a number", R"({"id":"q","text":1})");
    // Whole-number fields take no real number, even one without a fraction such as 1.0.
    add("correctIndex real", R"({"id":"q","correctIndex":1.0})");
    add("difficulty real", R"({"id":"q","difficulty":2.5})");
    add("ball a text", R"({"id":"q","ball":"2"})");
    add("answers an object", R"({"id":"q","answers":{}})");
    add("answer not an object", R"({"id":"q","answers":["A"]})");
    add("answer without id", R"({"id":"q","answers":[{"text":"A"}]})");
    add("indexes a number", R"({"id":"q","correctIndexes":1})");
    add("index null", R"({"id":"q","correctIndexes":[null]})");
    add("index a text", R"({"id":"q","correctIndexes":["1"]})");
    add("multiChoice a number", R"({"id":"q","multiChoice":1})");
    add("not an object", R"(["q"])");
}

void QuestionTest::refuses()
{
    QFETCH(QString, input);
    // Parsing stays outside failureOf, so broken JSON in a row surfaces as an error of the test
    // itself and cannot pass for the refusal being checked.
    const json::Json value = json::parse(input);
    QCOMPARE(failureOf([&] { Question::fromJson(value); }), QStringLiteral("type"));
}

void QuestionTest::writesEveryKeyInOrder()
{
    const Question question = Question::fromJson(j(R"({"id":"q1","correctIndex":1})"));
    QCOMPARE(question.correctIndex, 1);
    // Comparing the dumped text fixes key order, defaults and number format together: ball appears
    // as 1.0, and empty fields are written out instead of being left out. A reordered key fails
    // here even though the JSON would mean the same.
    QCOMPARE(
        dumped(question.toJson()),
        QStringLiteral(R"({"id":"q1","text":"","imageEmoji":"","imageBase64":"","type":"textVariants",)"
                       R"("answers":[],"correctIndex":1,"ball":1.0,"multiChoice":false,"correctIndexes":[],)"
                       R"("difficulty":0})"));
    const Answer answer = Answer::fromJson(j(R"({"id":"a","imageEmoji":"🍎","extra":1})"));
    QCOMPARE(dumped(answer.toJson()),
             QStringLiteral(R"({"id":"a","text":"","imageEmoji":"🍎","imageBase64":""})"));
    // The type has two text forms: questionTypeName gives the bare name stored in JSON, and
    // questionTypeText adds the "QuestionType." prefix.
    QCOMPARE(questionTypeText(QuestionType::imageVariants), QStringLiteral("QuestionType.imageVariants"));
}

class VideoLessonTest : public QObject {
    Q_OBJECT

private slots:
    void videoId_data();
    void videoId();
    void readsAndWrites_data();
    void readsAndWrites();
    void refuses_data();
    void refuses();
    void hostsComeFromSettings();
};

// An empty id means the link names no video that can be recognised. That is a normal result for
// uploaded files and malformed links, so nothing is thrown.
void VideoLessonTest::videoId_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("id");
    auto add = [](const char *name, const char *link, const char *id) {
        QTest::newRow(name) << QString::fromUtf8(link) << QString::fromUtf8(id);
    };
    add("short link with time", "https://youtu.be/dQw4w9WgXcQ?t=42", "dQw4w9WgXcQ");
    // The id is the first path segment alone; what follows it is ignored.
    add("short link, more segments", "https://youtu.be/abc/def", "abc");
    // The segment is percent-decoded, so %2D becomes a hyphen.
    add("short link percent-encoded", "https://youtu.be/a%2Db", "a-b");
    add("watch link", "https://www.youtube.com/watch?feature=share&v=abc123&list=x", "abc123");
    add("mobile watch link", "https://m.youtube.com/watch?v=xyz", "xyz");
    // When v is repeated, the later value replaces the earlier one.
    add("last v wins", "https://www.youtube.com/watch?v=one&v=two", "two");
    add("embed link", "https://www.youtube.com/embed/abc123", "");
    add("channel link", "https://www.youtube.com/@teacher", "");
    add("uploaded file", "https://cdn.tovrel.uz/videos/lesson.mp4", "");
    // A v parameter counts only on a YouTube host; here it is a file version and must not be taken
    // for a video id.
    add("uploaded file with a version", "https://cdn.tovrel.uz/videos/lesson.mp4?v=3", "");
    // This host ends in "youtube.com" without being that domain or a subdomain of it, so a plain
    // substring or suffix test would wrongly accept it.
    add("look-alike host", "https://notyoutube.com/watch?v=abc", "");
    add("bare host", "https://youtube.com/watch?v=abc", "abc");
    add("short link empty path", "https://youtu.be/", "");
    add("short link no path", "https://youtu.be", "");
    // Without a scheme a URL parser sees no host, just a path, and the short form gives no id. The
    // watch form in the next row is still expected to give one.
    add("short link without scheme", "youtu.be/abc", "");
    add("watch link without scheme", "www.youtube.com/watch?v=abc", "abc");
    add("upper-case host", "https://YOUTU.BE/abc", "abc");
    add("broken escape", "https://youtu.be/%zz", "");
    add("bad port", "https://youtu.be:port/abc", "");
    add("bad scheme", "1http://youtu.be/abc", "");
    add("empty", "", "");
    add("text", "not a link at all", "");
}

void VideoLessonTest::videoId()
{
    QFETCH(QString, link);
    QFETCH(QString, id);
    VideoLesson video;
    video.youtubeUrl = link;
    QCOMPARE(video.videoId(), id);
    // The thumbnail depends on the id: without an id there must be no address at all, instead of
    // one with a gap in its path.
    QCOMPARE(video.thumbnailUrl(),
             id.isEmpty() ? QString()
                          : QStringLiteral("https://img.youtube.com/vi/%1/hqdefault.jpg").arg(id));
}

void VideoLessonTest::readsAndWrites_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("written");
    auto add = [](const char *name, const char *input, const char *written) {
        QTest::newRow(name) << QString::fromUtf8(input) << QString::fromUtf8(written);
    };
    add("minimal", R"({"id":"v_1","youtubeUrl":"u"})",
        R"({"id":"v_1","youtubeUrl":"u","description":"","videoDescription":"","hashtags":[],"chapters":[],"isUploadedFile":false})");
    // Seconds are cut, not rounded: 75.9 gives 75.
    add("duration truncated", R"({"id":"v","youtubeUrl":"u","durationSeconds":75.9})",
        R"({"id":"v","youtubeUrl":"u","description":"","videoDescription":"","hashtags":[],"chapters":[],"durationSeconds":75,"isUploadedFile":false})");
    // Once previewSegments is present, all eight bounds are written, with 0 for those not given
    // and 30.5 cut to 30. Without it the key is left out altogether.
    add("two preview bounds", R"({"id":"v","youtubeUrl":"u","previewSegments":{"start1":5,"end1":30.5}})",
        R"({"id":"v","youtubeUrl":"u","description":"","videoDescription":"","hashtags":[],"chapters":[],)"
        R"("previewSegments":{"start1":5,"end1":30,"start2":0,"end2":0,"start3":0,"end3":0,"start4":0,"end4":0},"isUploadedFile":false})");
    // The input keys are deliberately out of order, inside the chapter too, so the expected text
    // proves that the writer sets the order.
    add("everything",
        R"({"coverImage":"iVBO","isUploadedFile":true,"chapters":[{"title":"Kirish","time":"00:00"}],)"
        R"("hashtags":["a"],"videoDescription":"vd","description":"d","youtubeUrl":"https://cdn/x.mp4","id":"v"})",
        R"({"id":"v","youtubeUrl":"https://cdn/x.mp4","description":"d","videoDescription":"vd","hashtags":["a"],)"
        R"("chapters":[{"time":"00:00","title":"Kirish"}],"isUploadedFile":true,"coverImage":"iVBO"})");
    // An empty cover is treated like a missing one. The lesson read back has no coverImage key and
    // must still equal the first, so both forms have to end up as the same value.
    add("empty cover left out", R"({"id":"v","youtubeUrl":"u","coverImage":""})",
        R"({"id":"v","youtubeUrl":"u","description":"","videoDescription":"","hashtags":[],"chapters":[],"isUploadedFile":false})");
}

void VideoLessonTest::readsAndWrites()
{
    QFETCH(QString, input);
    QFETCH(QString, written);
    const VideoLesson video = VideoLesson::fromJson(json::parse(input));
    QCOMPARE(dumped(video.toJson()), written);
    QCOMPARE(VideoLesson::fromJson(video.toJson()), video);
}

void VideoLessonTest::refuses_data()
{
    QTest::addColumn<QString>("input");
    auto add = [](const char *name, const char *input) { QTest::newRow(name) << QString::fromUtf8(input); };
    add("id missing", R"({"youtubeUrl":"u"})");
    add("url missing", R"({"id":"v"})");
    add("url null", R"({"id":"v","youtubeUrl":null})");
    add("hashtag not text", R"({"id":"v","youtubeUrl":"u","hashtags":[1]})");
    add("chapter without title", R"({"id":"v","youtubeUrl":"u","chapters":[{"time":"01:00"}]})");
    add("chapter not object", R"({"id":"v","youtubeUrl":"u","chapters":["01:00"]})");
    add("duration a text", R"({"id":"v","youtubeUrl":"u","durationSeconds":"75"})");
    add("segments a list", R"({"id":"v","youtubeUrl":"u","previewSegments":[1,2]})");
    add("bound a text", R"({"id":"v","youtubeUrl":"u","previewSegments":{"end1":"9"}})");
    // A flag must be a JSON boolean; 0 is not taken as false.
    add("uploaded a number", R"({"id":"v","youtubeUrl":"u","isUploadedFile":0})");
}

void VideoLessonTest::refuses()
{
    QFETCH(QString, input);
    const json::Json value = json::parse(input);
    QCOMPARE(failureOf([&] { VideoLesson::fromJson(value); }), QStringLiteral("type"));
}

void VideoLessonTest::hostsComeFromSettings()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    // The file does not exist yet, so this checks the default used when no setting is found.
    QCOMPARE(MediaHosts::load(file).youtubeShortHost, QStringLiteral("youtu.be"));
    {
        // QSettings holds changes back and writes them when destroyed. The inner scope ends its
        // life before load() opens the file; without it the new hosts might not be on disk yet.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("youtube_short_host"), QStringLiteral("yt.example"));
        settings.setValue(QStringLiteral("youtube_thumbnail_host"), QStringLiteral("thumbs.example"));
    }
    const MediaHosts hosts = MediaHosts::load(file);
    QCOMPARE(hosts.youtubeShortHost, QStringLiteral("yt.example"));
    QCOMPARE(hosts.youtubeThumbnailHost, QStringLiteral("thumbs.example"));
    // The short host is passed in, so a replaced host is recognised by the same rule that finds
    // the first path segment under youtu.be.
    QCOMPARE(youtubeVideoId(QStringLiteral("https://yt.example/abc"), hosts.youtubeShortHost),
             QStringLiteral("abc"));
}

TOVREL_REGISTER_TEST(QuestionTest);
TOVREL_REGISTER_TEST(VideoLessonTest);
#include "question_video_test.moc"
