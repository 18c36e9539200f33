/*
 * Drives the video lesson editor through its real widgets against a fake backend, checking what it
 * asks the server and what it hands back. The first three tests call plain helper functions on
 * text or JSON and need no screen. The others build an EditorStage, install a reply for
 * /youtube/validate where the test needs one, and then open the editor. From there a test types or
 * clicks, waits with the QTRY macros because replies arrive through the event loop, and reads the
 * screen's state or, once stage.done is set, stage.result. A save leaves a result; closing the
 * editor another way leaves none.
 */
#include "support/test_main.h"

#include "video_support.h"

#include "screens/shared/youtube_check.h"
#include "screens/video/cover_section.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/premium_controls.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

using namespace video;

namespace {

// Both links are complete, with ids of eleven characters, so inserting one in a single edit starts
// a check at once on paid content. The handler in anOlderCheckEndingLateIsDropped tells them apart
// by a run of A's, so kLinkB must not contain "AAAA".
const QString kLinkA = QStringLiteral("https://youtu.be/AAAAAAAAAAA");
const QString kLinkB = QStringLiteral("https://www.youtube.com/watch?v=BBBBBBBBBBB");

// A request body without youtubeUrl gives an empty text through the default of value(), so the
// comparison in the test fails with both texts printed instead of a JSON exception.
QString sentLink(const FakeBackend::Request &request)
{
    return QString::fromStdString(request.json().value("youtubeUrl", std::string()));
}

// The button is hidden while saving is not allowed, so the visibility check catches an unticked
// rule or a missing cover before the click. A failing QVERIFY returns from this helper alone; the
// calling test still runs on to its own waits.
void clickSave(VideoDarsQoshishScreen *screen)
{
    auto *button = static_cast<ShimmerButton *>(screen->saveButtonWidget());
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class VideoEditorTest : public QObject {
    Q_OBJECT
private slots:
    void linkPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("full");
        QTest::newRow("watch page") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ" << true;
        QTest::newRow("short link") << "https://youtu.be/dQw4w9WgXcQ" << true;
        QTest::newRow("embed") << "https://youtube.com/embed/dQw4w9WgXcQ" << true;
        QTest::newRow("shorts") << "youtube.com/shorts/dQw4w9WgXcQ" << true;
        // The link is searched for inside the text, so words around it and a query after the id do
        // not spoil the match.
        QTest::newRow("inside other text") << "mana: https://youtu.be/dQw4w9WgXcQ?t=42 ko'ring" << true;
        QTest::newRow("mobile prefix") << "https://m.youtube.com/watch?v=a_b-c_d-e_f" << true;
        QTest::newRow("ten characters") << "https://youtu.be/dQw4w9WgXc" << false;
        QTest::newRow("a character outside the id set") << "https://youtu.be/dQw4w9WgX!Q" << false;
        // The pattern wants "v=" directly after "watch?". A link with another parameter first does
        // not count as complete, though a browser would open it.
        QTest::newRow("v not first in the query")
            << "https://www.youtube.com/watch?t=1&v=dQw4w9WgXcQ" << false;
        // Matching is case-sensitive for the host as well as for the id.
        QTest::newRow("upper-case host") << "https://YOUTU.BE/dQw4w9WgXcQ" << false;
        QTest::newRow("another host") << "https://vimeo.com/dQw4w9WgXcQ" << false;
        QTest::newRow("channel page") << "https://www.youtube.com/@kanal/videos" << false;
    }
    void linkPattern()
    {
        QFETCH(QString, text);
        QFETCH(bool, full);
        QCOMPARE(VideoDarsQoshishScreen::containsFullYoutubeLink(text), full);
    }

    void replyDurationsAreMadeWholeSafely_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("seconds");
        // The fraction is cut, not rounded: 95.7 gives 95, where rounding would give 96.
        QTest::newRow("fraction cut") << R"({"durationSeconds":95.7})" << 95;
        QTest::newRow("absent") << R"({})" << 0;
        // A number inside quotes is not converted; it counts as no duration, just like an absent
        // field or a negative one.
        QTest::newRow("a text") << R"({"durationSeconds":"95"})" << 0;
        QTest::newRow("negative") << R"({"durationSeconds":-5})" << 0;
        // Converting 1e300 straight to an integer is undefined behaviour in C++, so the value has
        // to be limited before the conversion. The expected result is the upper limit, not 0.
        QTest::newRow("beyond any int") << R"({"durationSeconds":1e300})" << int(kMaxVideoSeconds);
        // This is 2^64 - 1, which fits an unsigned 64-bit integer but would turn into -1 if read
        // as a signed one, and would then end as 0 instead of the limit.
        QTest::newRow("huge integer")
            << R"({"durationSeconds":18446744073709551615})" << int(kMaxVideoSeconds);
    }
    void replyDurationsAreMadeWholeSafely()
    {
        QFETCH(QString, reply);
        QFETCH(int, seconds);
        // The reply is parsed from text rather than built in code, so the number has the type the
        // JSON parser chooses: a double for 95.7, an unsigned integer for the huge one.
        QCOMPARE(youtubeDuration(Json::parse(reply.toStdString())), seconds);
    }

    void videoKeyOfUploadedLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("key"); // empty: none
        QTest::newRow("file with extension") << "https://cdn.example.org/videos/lesson-42.mp4"
                                             << "lesson-42";
        // The name is cut at its last dot, so a.b.mp4 keeps a.b. A last segment without a dot
        // gives no key at all, rather than the whole segment.
        QTest::newRow("last dot only") << "https://cdn.example.org/v/a.b.mp4"
                                       << "a.b";
        QTest::newRow("no dot") << "https://cdn.example.org/v/lesson"
                                << "";
        QTest::newRow("no segment") << "https://cdn.example.org/"
                                    << "";
    }
    void videoKeyOfUploadedLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, key);
        // value_or turns "no key" into the empty text that the rows use for it.
        QCOMPARE(VideoDarsQoshishScreen::videoKeyOf(link).value_or(QString()), key);
    }

    // Two quick edits give one check 700 ms after the last; a complete link is checked at once.
    void debouncedAndImmediateChecks()
    {
        EditorStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 30}});
        stage.open(std::nullopt, true);
        QTimer *debounce = debounceOf(stage.screen);
        QElapsedTimer clock;
        // Started before the first key, so the time read later cannot come out shorter than the
        // wait since the last key.
        clock.start();
        stage.typeLink(QStringLiteral("ab"));
        QVERIFY(debounce->isActive());
        QCOMPARE(stage.requestsTo("/youtube/validate"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stage.requestsTo("/youtube/validate"), 1, 10000);
        // A coarse timer may be 5 % early.
        QVERIFY(clock.elapsed() >= VideoDarsQoshishScreen::kDebounceMs * 95 / 100);
        QVERIFY(!debounce->isActive());
        // The count is taken again once the network is idle, since a second request caused by the
        // first of the two keys could arrive after the first count.
        QVERIFY(networkIdle(*stage.fixture.api));
        QCOMPARE(stage.requestsTo("/youtube/validate"), 1);
        QCOMPARE(sentLink(stage.fixture.backend.requests().first()), QStringLiteral("ab"));

        // Replacing the selection with one insert gives the field the whole link in a single step,
        // unlike typeLink, which sends one key at a time.
        stage.screen->linkEdit()->selectAll();
        stage.screen->linkEdit()->insert(kLinkA); // a paste
        QVERIFY(!debounce->isActive());           // checked at once, not after the pause
        QTRY_COMPARE_WITH_TIMEOUT(stage.requestsTo("/youtube/validate"), 2, 10000);
        // The backend records a request before the screen has handled its reply, so the duration
        // needs a wait of its own.
        QTRY_COMPARE(stage.screen->duration(), std::optional<qint64>(30));
        // Idle again with the count still at 2 shows that the immediate check did not leave a
        // delayed one behind for the same link.
        QVERIFY(networkIdle(*stage.fixture.api));
        QCOMPARE(stage.requestsTo("/youtube/validate"), 2);
    }

    void focusLossChecksPaidContentOnly_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::newRow("paid") << true;
        QTest::newRow("free") << false;
    }
    void focusLossChecksPaidContentOnly()
    {
        QFETCH(bool, paid);
        EditorStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 600}});
        VideoDarsQoshishScreen *screen = stage.open(std::nullopt, paid);
        // The text is deliberately not a complete link, because a complete one would be checked at
        // once on paid content and hide the effect of losing the focus.
        stage.typeLink(QStringLiteral("https://youtu"));
        // The description field takes the focus.
        screen->findChild<QWidget *>(QStringLiteral("descriptionField"))
            ->findChild<QPlainTextEdit *>()
            ->setFocus();
        if (paid)
            QTRY_COMPARE_WITH_TIMEOUT(stage.requestsTo("/youtube/validate"), 1, 10000);
        else
            QVERIFY(networkIdle(*stage.fixture.api));
        QCOMPARE(stage.requestsTo("/youtube/validate"), paid ? 1 : 0);
        QCOMPARE(screen->doneButton()->isVisible(), paid);
        // After the pause's own check too.
        QTRY_VERIFY_WITH_TIMEOUT(!debounceOf(screen)->isActive(), 10000);
        QVERIFY(networkIdle(*stage.fixture.api));
        // Looser than the comparison above: on paid content the pause may have added a second
        // check by now, so the exact count is not fixed. Free content must still have sent none.
        QCOMPARE(stage.requestsTo("/youtube/validate") > 0, paid);
        QCOMPARE(screen->previewSectionShown(), paid);
        // Field 2 is the start of the second window, a quarter into the video: 600 / 4 = 150 s,
        // shown as 02:30. It shows that the reply also filled the preview fields.
        if (paid)
            QCOMPARE(screen->previewEdit(2)->text(), QStringLiteral("02:30"));
    }

    // An older, slower check must not overwrite what the newer link's check found.
    void anOlderCheckEndingLateIsDropped()
    {
        EditorStage stage;
        // The reply for kLinkA takes 700 ms and says 300 s, while kLinkB is answered at once with
        // 120 s. The first request therefore ends last, and the two durations show whose reply the
        // screen kept.
        stage.fixture.backend.on("POST", "/youtube/validate", [](const FakeBackend::Request &request) {
            const bool old =
                QString::fromStdString(request.json()["youtubeUrl"].get<std::string>()).contains("AAAA");
            FakeBackend::Response response =
                FakeBackend::json(200, Json{{"durationSeconds", old ? 300 : 120}});
            response.delayMs = old ? 700 : 0;
            return response;
        });
        VideoDarsQoshishScreen *screen = stage.open(std::nullopt, true);
        screen->linkEdit()->insert(kLinkA);
        // The first request must have reached the backend before the link changes; otherwise there
        // would be no older check left to overtake.
        QTRY_COMPARE(stage.requestsTo("/youtube/validate"), 1);
        screen->linkEdit()->selectAll();
        screen->linkEdit()->insert(kLinkB);
        QTRY_COMPARE(screen->duration(), std::optional<qint64>(120));
        // The newer duration is already in place, yet the screen still reports checking because
        // the older request is running. Waiting for that to end makes the last comparison run
        // after the late reply, when a wrong overwrite would be visible.
        QVERIFY(screen->isChecking());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isChecking(), 3000);
        QCOMPARE(screen->duration(), std::optional<qint64>(120));
    }

    void theFiveRulesGateTheSave()
    {
        EditorStage stage;
        VideoDarsQoshishScreen *screen = stage.open(std::nullopt, false);
        // The missing link is reported first; the hint about the rules appears after a link has
        // been entered.
        QCOMPARE(screen->saveHint(), QStringLiteral("YouTube havolasini kiriting"));
        stage.typeLink(kLinkA);
        // At the start of round i exactly i rules are ticked, so saving is tested with 0 to
        // kRuleCount - 1 ticks and must be refused each time. The hint is read from the screen and
        // also looked for as a visible label.
        for (int i = 0; i < VideoDarsQoshishScreen::kRuleCount; ++i) {
            QVERIFY(!screen->canSave());
            QCOMPARE(screen->saveHint(), QStringLiteral("Barcha shartlarni tasdiqlang"));
            QVERIFY(windowShows(&stage.window, QStringLiteral("Barcha shartlarni tasdiqlang")));
            QTest::mouseClick(screen->ruleItem(i), Qt::LeftButton);
        }
        QVERIFY(screen->canSave());
        QVERIFY(screen->saveButtonWidget()->isVisible());
        // Unticking one rule takes the permission back and hides the button, so the state follows
        // the current ticks and not the fact that they were once complete.
        QTest::mouseClick(screen->ruleItem(3), Qt::LeftButton); // untick one again
        QVERIFY(!screen->canSave());
        QVERIFY(!screen->saveButtonWidget()->isVisible());
    }

    // Free content: nothing is checked while typing, but the save checks the link and keeps the
    // duration it gives.
    void freeContentIsCheckedAtSave()
    {
        EditorStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 95.7}});
        VideoDarsQoshishScreen *screen = stage.open(std::nullopt, false);
        // The spaces around the link must be gone both from the request sent at save and from the
        // saved lesson.
        stage.typeLink(QStringLiteral("  ") + kLinkA + QStringLiteral(" "));
        // Waits past the moment at which a delayed check would have been sent, so the zero counted
        // below is not just a count taken too early.
        QTRY_VERIFY_WITH_TIMEOUT(!debounceOf(screen)->isActive(), 10000);
        QVERIFY(networkIdle(*stage.fixture.api));
        QCOMPARE(stage.requestsTo("/youtube/validate"), 0);
        QVERIFY(!screen->isChecking());
        stage.tickRules();
        screen->addTimestamp();
        // The second row stays blank on purpose: the saved list is expected to keep it as a
        // chapter with two empty texts.
        screen->addTimestamp();
        // Typed without a colon; the field's input rule turns 0325 into 03:25.
        QTest::keyClicks(screen->chapterTime(0), QStringLiteral("0325"));
        // The spaces around a chapter title are kept, whereas those around the description below
        // are trimmed. The comparisons after the save fix both behaviours.
        QTest::keyClicks(screen->chapterTitle(0), QStringLiteral(" 1-masala "));
        screen->descriptionController()->setText(QStringLiteral("  **Kasrlar** darsi  "));
        // A new lesson's id is "v_" followed by a number of milliseconds. Taking the clock before
        // the click gives a lower bound for it without needing the exact value.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        clickSave(screen);
        QTRY_VERIFY(stage.done);
        QVERIFY(stage.result.has_value());
        const VideoLesson &video = *stage.result;
        QCOMPARE(sentLink(stage.fixture.backend.requests().last()), kLinkA);
        QCOMPARE(video.youtubeUrl, kLinkA);
        QCOMPARE(video.durationSeconds, std::optional<qint64>(95));
        // 95 s would be long enough for a preview, but free content is saved without one.
        QVERIFY(!video.previewSegments);
        QVERIFY(video.id.startsWith(QStringLiteral("v_")));
        QVERIFY(video.id.mid(2).toLongLong() >= before);
        QCOMPARE(video.description, QStringLiteral("**Kasrlar** darsi"));
        QCOMPARE(video.chapters, (QList<VideoChapter>{{QStringLiteral("03:25"), QStringLiteral(" 1-masala ")},
                                                      {QString(), QString()}}));
        QVERIFY(!video.isUploadedFile);
        QVERIFY(video.coverImage.isEmpty());
        QVERIFY(!stage.navigator->contains(stage.screen));
    }

    void paidSaveFillsOrChecksThePreviewWindows_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<QStringList>("typed"); // the eight texts, or none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<qint64>>("saved"); // empty: no preview windows
        // Four windows of 10 s start at 0, at a quarter, at half and 10 s before the end: 0, 150,
        // 300 and 590 for 600 s.
        QTest::newRow("defaults on 600 s")
            << 600 << QStringList() << QString() << QList<qint64>{0, 10, 150, 160, 300, 310, 590, 600};
        // Together with the next row this fixes the limit: a preview exists for videos longer than
        // 40 s, so 40 gives none and 41 gives four windows.
        QTest::newRow("40 s has none") << 40 << QStringList() << QString() << QList<qint64>();
        QTest::newRow("defaults on 41 s")
            << 41 << QStringList() << QString() << QList<qint64>{0, 10, 10, 20, 21, 31, 31, 41};
        // One window of 30 - 5 = 25 s lies between the limits of 20 and 50, so the save passes.
        // The blank fields are stored as 0 and are not filled with defaults again.
        QTest::newRow("one window typed, the rest count 0")
            << 600 << QStringList{"00:05", "00:30", "", "", "", "", "", ""} << QString()
            << QList<qint64>{5, 30, 0, 0, 0, 0, 0, 0};
        QTest::newRow("too long") << 600 << QStringList{"00:00", "00:51", "", "", "", "", "", ""}
                                  << "Kechirasiz! \"Preview\" hammasi bo'lib 50 soniyadan oshmaslik kerak"
                                  << QList<qint64>();
        // The first two windows take 40 + 30 = 70 s. If the third, running from 300 back to 280,
        // counted as -20, the sum would be 50 and pass; it counts as 0, so the save is refused.
        QTest::newRow("a backwards window cannot make room")
            << 600 << QStringList{"00:00", "00:40", "00:00", "00:30", "05:00", "04:40", "", ""}
            << "Kechirasiz! \"Preview\" hammasi bo'lib 50 soniyadan oshmaslik kerak" << QList<qint64>();
    }
    void paidSaveFillsOrChecksThePreviewWindows()
    {
        QFETCH(int, duration);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QList<qint64>, saved);
        EditorStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", duration}});
        VideoDarsQoshishScreen *screen = stage.open(std::nullopt, true);
        screen->linkEdit()->insert(kLinkA);
        QTRY_VERIFY(screen->duration().has_value());
        QCOMPARE(screen->previewSectionShown(), duration > 40);
        // The reply has already filled the fields with defaults. Writing the eight texts, blanks
        // included, replaces them, so no default window adds to the sum under test.
        if (!typed.isEmpty()) {
            for (int i = 0; i < 8; ++i)
                screen->previewEdit(i)->setText(typed[i]);
        }
        stage.tickRules();
        clickSave(screen);
        // A refused save leaves the editor open with the typed texts unchanged, so the teacher can
        // correct them. No result exists, hence the early return.
        if (!message.isEmpty()) {
            QTRY_VERIFY(windowShows(&stage.window, message));
            QVERIFY(!stage.done);
            QVERIFY(stage.navigator->contains(screen));
            QCOMPARE(screen->previewEdit(1)->text(), typed[1]);
            return;
        }
        QTRY_VERIFY(stage.done);
        QVERIFY(stage.result);
        QCOMPARE(stage.result->durationSeconds, std::optional<qint64>(duration));
        if (saved.isEmpty()) {
            QVERIFY(!stage.result->previewSegments);
            return;
        }
        const PreviewSegments &s = *stage.result->previewSegments;
        QCOMPARE((QList<qint64>{s.start1, s.end1, s.start2, s.end2, s.start3, s.end3, s.start4, s.end4}),
                 saved);
    }

    void aFailedSaveCheckKeepsTheScreenOpen()
    {
        EditorStage stage;
        // The error text comes from the server's reply, and the same text has to appear in the
        // window.
        stage.fixture.backend.onJson("POST", "/youtube/validate", 400, Json{{"message", "Video topilmadi"}});
        VideoDarsQoshishScreen *screen = stage.open(std::nullopt, false);
        stage.typeLink(kLinkA);
        stage.tickRules();
        clickSave(screen);
        QTRY_VERIFY(windowShows(&stage.window, QStringLiteral("Video topilmadi")));
        QVERIFY(!stage.done);
        QVERIFY(stage.navigator->contains(screen));
    }

    // Editing keeps the id and the fields the editor does not show.
    void editingKeepsWhatTheEditorDoesNotShow()
    {
        VideoLesson old;
        old.id = QStringLiteral("v_42");
        old.youtubeUrl = kLinkA;
        old.description = QStringLiteral("Tavsif");
        old.videoDescription = QStringLiteral("Eski video tavsifi");
        old.hashtags = {QStringLiteral("kasr"), QStringLiteral("algebra")};
        old.chapters = {{QStringLiteral("00:00"), QStringLiteral("Kirish")}};
        old.durationSeconds = 600;
        // The first window is 12 s long where the default would be 10 s, so 00:12 in its end field
        // shows that the stored windows were loaded and not calculated anew. The sum is 12 + 10 +
        // 10 + 10 = 42 s, within the limit of 50.
        old.previewSegments = PreviewSegments{0, 12, 100, 110, 200, 210, 590, 600};
        EditorStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 600}});
        VideoDarsQoshishScreen *screen = stage.open(old, true);
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Video darsni tahrirlash"));
        QVERIFY(screen->isEditing());
        QCOMPARE(screen->linkEdit()->text(), kLinkA);
        // The test ticks no rules: an existing lesson opens ready to be saved.
        QVERIFY(screen->canSave());
        QCOMPARE(screen->duration(), std::optional<qint64>(600));
        QVERIFY(screen->previewSectionShown());
        QCOMPARE(screen->previewEdit(1)->text(), QStringLiteral("00:12"));
        QCOMPARE(screen->chapterTitle(0)->text(), QStringLiteral("Kirish"));
        QVERIFY(networkIdle(*stage.fixture.api));
        QCOMPARE(stage.requestsTo("/youtube/validate"), 0); // filling starts no check
        clickSave(screen);
        QTRY_VERIFY(stage.done);
        QVERIFY(stage.result);
        // The video description and the hashtags have no field in the editor, so they survive the
        // save only if they are carried over from the opened lesson.
        QCOMPARE(stage.result->id, old.id);
        QCOMPARE(stage.result->videoDescription, old.videoDescription);
        QCOMPARE(stage.result->hashtags, old.hashtags);
        QCOMPARE(stage.result->previewSegments, old.previewSegments);
        QCOMPARE(stage.result->chapters, old.chapters);
    }

    void anUploadedFileNeedsACoverAndNoLinkCheck()
    {
        VideoLesson file = uploadedVideo();
        EditorStage stage;
        VideoDarsQoshishScreen *screen = stage.open(file, true);
        QVERIFY(screen->holdsUploadedFile());
        QVERIFY(screen->linkGroupLocked());
        QCOMPARE(screen->videoKey(), std::optional<QString>(QStringLiteral("lesson-42")));
        // The file has a link and a duration but no cover, and that alone blocks the save, as the
        // hint says.
        QVERIFY(!screen->canSave());
        QCOMPARE(screen->saveHint(), QStringLiteral("Muqova rasmini tanlang"));
        // The cover is stored in the lesson as base64 text of the picture. The editor already open
        // received the lesson before this change, so it is closed and a new one opened with the
        // cover.
        file.coverImage = QString::fromLatin1(png().toBase64());
        stage.navigator->pop();
        QTRY_VERIFY(stage.done);
        QVERIFY(!stage.result); // the back way hands back nothing
        screen = stage.open(file, true);
        QVERIFY(screen->coverSection()->showsPicture());
        clickSave(screen);
        QTRY_VERIFY(stage.done);
        // Counted over both openings: neither filling the form nor saving an uploaded file sends a
        // link check. The saved duration of 100 s is the one the lesson came with.
        QCOMPARE(stage.requestsTo("/youtube/validate"), 0);
        QVERIFY(stage.result);
        QVERIFY(stage.result->isUploadedFile);
        QCOMPARE(stage.result->youtubeUrl, file.youtubeUrl);
        QCOMPARE(stage.result->durationSeconds, std::optional<qint64>(100));
        QCOMPARE(stage.result->coverImage, file.coverImage);
        QVERIFY(stage.result->previewSegments); // 100 s, paid: the defaults
    }

    void droppingTheFileUnlocksTheLink()
    {
        VideoLesson file = uploadedVideo();
        file.coverImage = QString::fromLatin1(png().toBase64());
        EditorStage stage;
        VideoDarsQoshishScreen *screen = stage.open(file, false);
        QTest::mouseClick(screen->findChild<QAbstractButton *>(QStringLiteral("removeUploaded")),
                          Qt::LeftButton);
        // Dropping the file also clears what belonged to it: the duration, the key and the cover.
        // The link is then the first thing missing again.
        QTRY_VERIFY(!screen->holdsUploadedFile());
        QVERIFY(!screen->linkGroupLocked());
        QVERIFY(!screen->duration());
        QVERIFY(!screen->videoKey());
        QVERIFY(screen->coverText().isEmpty());
        QCOMPARE(screen->saveHint(), QStringLiteral("YouTube havolasini kiriting"));

        // The first editor is still open, so this one is pushed on top of it. stage.screen moves
        // on to the new editor.
        screen = stage.open(file, false);
        screen->linkEdit()->insert(kLinkA); // typing a link drops the file
        // No wait here: the file has to be gone as soon as insert returns.
        QVERIFY(!screen->holdsUploadedFile());
        QVERIFY(screen->canSave());
    }

    // A row goes through the list after its own click, and the rest keep their order and texts.
    void chaptersAreRemovedAfterTheirClick()
    {
        EditorStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 10}});
        VideoDarsQoshishScreen *screen = stage.open(std::nullopt, false);
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(screen->findChild<QAbstractButton *>(QStringLiteral("addChapter")),
                              Qt::LeftButton);
            QTest::keyClicks(screen->chapterTitle(i), QStringLiteral("Bo'lim %1").arg(i + 1));
        }
        QCOMPARE(screen->chapterCount(), 3);
        // A QPointer becomes null when its widget is deleted, so the wait below shows that the
        // row's field was really destroyed and not just taken out of the list.
        QPointer<QLineEdit> middle = screen->chapterTitle(1);
        QTest::mouseClick(screen->chapterRemove(1), Qt::LeftButton);
        // The removal is awaited because the click comes from a button of the row being removed;
        // deleting that button during its own click handling would leave Qt working on a destroyed
        // object.
        QTRY_COMPARE(screen->chapterCount(), 2);
        QTRY_VERIFY(!middle);
        // The former third row now has index 1 with its text intact, and the saved list must show
        // the same order.
        QCOMPARE(screen->chapterTitle(1)->text(), QStringLiteral("Bo'lim 3"));
        stage.typeLink(kLinkA);
        stage.tickRules();
        clickSave(screen);
        QTRY_VERIFY(stage.done);
        QCOMPARE(stage.result->chapters.size(), 2);
        QCOMPARE(stage.result->chapters[1].title, QStringLiteral("Bo'lim 3"));
    }

    void closingWhileASaveCheckRunsHandsBackNothing()
    {
        EditorStage stage;
        // The reply is held back for 400 ms so that the screen can be closed while the check
        // started by the save is still running.
        stage.fixture.backend.on("POST", "/youtube/validate",
                                 slowly(400, 200, Json{{"durationSeconds", 600}}));
        VideoDarsQoshishScreen *screen = stage.open(std::nullopt, false);
        stage.typeLink(kLinkA);
        stage.tickRules();
        clickSave(screen);
        stage.navigator->popScreen(screen);
        QTRY_VERIFY(stage.done);
        QVERIFY(!stage.result);
        // Stays until the request has ended, so that a late reply reaching for the closed screen
        // would do its damage inside this test and not in a later one.
        QVERIFY(networkIdle(*stage.fixture.api));
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class defined in a source file
// needs moc's output compiled after its full definition.
TOVREL_REGISTER_TEST(VideoEditorTest);
#include "video_editor_test.moc"
