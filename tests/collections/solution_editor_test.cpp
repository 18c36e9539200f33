/*
 * Drives the video solution editor through its widgets and checks what it sends, shows and hands
 * back. A SolutionStage supplies a fake backend, a window and a navigator. A test scripts the
 * replies for a route, opens the screen, types or clicks, and then reads the recorded requests and
 * the visible text. A save or a closed screen ends in stage.done and stage.result, where an empty
 * result means nothing was saved. Much of the work is asynchronous, so the QTRY macros wait for a
 * state, while a fixed wait is used to show that something did not happen.
 */
#include "support/test_main.h"

#include "collections_support.h"

#include "screens/video/cover_section.h"
#include "widgets/app_bar.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

using namespace collections;

namespace {

// Reads the link from a recorded validate request. A body without the field gives an empty string,
// so a comparison fails with a readable difference.
QString sentLink(const FakeBackend::Request &request)
{
    return QString::fromStdString(request.json().value("youtubeUrl", std::string()));
}

// A PNG whose header declares a picture far larger than any that may be decoded.
QByteArray hugeDeclaredPng()
{
    // Starting from a real small picture keeps the signature and the chunk layout valid, so only
    // the declared size is out of the ordinary.
    QByteArray bytes = video::png(4, 4);
    // IHDR: length (4), "IHDR" (4), width (4), height (4), ... CRC over type and data.
    const int ihdr = 8;
    // PNG stores integers with the high byte first: 200000 is 0x00030D40 and is written as 00 03
    // 0D 40.
    auto put32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    put32(ihdr + 8, 200000);
    put32(ihdr + 12, 200000);
    // The CRC has to be recomputed after the size is changed. With a stale one a decoder could
    // refuse the header as corrupt, and the declared size would never be put to the test.
    quint32 crc = 0xFFFFFFFF;
    // Covers the 4 type bytes and the 13 data bytes, offsets 12 to 28; the length field before
    // them is not part of the checksum.
    for (int i = ihdr + 4; i < ihdr + 8 + 13; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    // CRC-32 ends with a bitwise complement of the register, and the result is stored right after
    // the data, at offset 29.
    put32(ihdr + 8 + 13, ~crc);
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix. Every test builds its own SolutionStage, so request
// counts and scripted replies do not carry over from one test to another.
class SolutionEditorTest : public QObject {
    Q_OBJECT
private slots:
    // A free collection checks the link too: a full link at once, other text 700 ms after the last
    // keystroke; a refusal shows nothing until the save.
    void immediateAndDebouncedChecks()
    {
        SolutionStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 400, Json{{"message", "Video topilmadi"}});
        // The first argument is the solution to edit, with nullopt for a new one; the second says
        // whether the collection is paid.
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Video ishlanish qo'shish"));
        stage.typeLink(QStringLiteral("abc"));
        QVERIFY(screen->doneButton()->isVisible());
        // 450 ms lies inside the 700 ms pause, so a request seen here would mean that the text was
        // sent too early.
        QTest::qWait(450);
        QCOMPARE(stage.requestsTo("/youtube/validate"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stage.requestsTo("/youtube/validate"), 1, 2000);
        QCOMPARE(sentLink(stage.fixture.backend.requests().last()), QStringLiteral("abc"));
        QTRY_VERIFY(!screen->isChecking());
        // The 400 reply ends the check without a length, and the message it carried must stay off
        // the screen at this point.
        QVERIFY(!screen->duration());
        QVERIFY(!windowShows(&stage.window, QStringLiteral("Video topilmadi")));

        // Selecting first makes the insert replace "abc", so the field holds the bare link in a
        // single edit.
        screen->linkEdit()->selectAll();
        screen->linkEdit()->insert(kLink);
        // The 300 ms limit is shorter than the 700 ms pause, so this passes only if a full link
        // skips the pause.
        QTRY_COMPARE_WITH_TIMEOUT(stage.requestsTo("/youtube/validate"), 2, 300);
        QCOMPARE(sentLink(stage.fixture.backend.requests().last()), kLink);
        // Waits longer than the pause to show that no delayed check sends the same link a second
        // time.
        QTest::qWait(900);
        QCOMPARE(stage.requestsTo("/youtube/validate"), 2);

        // The question and the rules are filled in so that the link is the one thing left to
        // refuse the save.
        stage.typeQuestion(0, kProblem);
        stage.tickRules();
        stage.clickSave();
        QTRY_VERIFY(windowShows(&stage.window, QStringLiteral("Video topilmadi")));
        QVERIFY(!stage.done);
    }

    // Checks overlap; the result of one overtaken by a later edit of the link is dropped.
    void onlyTheNewestCheckApplies()
    {
        SolutionStage stage;
        // The reply depends on the link: one containing AAAA reports 300 s after 700 ms, any other
        // 120 s at once. The older answer therefore arrives after the newer one, which is the
        // order that could overwrite the right value.
        stage.fixture.backend.on("POST", "/youtube/validate", [](const FakeBackend::Request &request) {
            const bool old = sentLink(request).contains(QStringLiteral("AAAA"));
            FakeBackend::Response response =
                FakeBackend::json(200, Json{{"durationSeconds", old ? 300 : 120}});
            response.delayMs = old ? 700 : 0;
            return response;
        });
        MasalalarVideoScreen *screen = stage.open(std::nullopt, true);
        screen->linkEdit()->insert(kLink);
        // The first request must be out before the link is replaced, otherwise the two checks
        // would not overlap.
        QTRY_COMPARE(stage.requestsTo("/youtube/validate"), 1);
        screen->linkEdit()->selectAll();
        screen->linkEdit()->insert(QStringLiteral("https://youtu.be/BBBBBBBBBBB"));
        QTRY_COMPARE(screen->duration(), std::optional<qint64>(120));
        // The limit leaves room for the 700 ms reply. The length is read again afterwards, because
        // a late 300 must not take the place of 120.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isChecking(), 3000);
        QCOMPARE(screen->duration(), std::optional<qint64>(120));
        // Field 2 is the start of the second segment, a quarter of the length: 120 / 4 = 30. A
        // length of 300 s would put it at 01:15.
        QCOMPARE(screen->previewEdit(2)->text(), QStringLiteral("00:30"));
    }

    // Rows for the preview that the screen proposes once the length is known. 40 s and 41 s stand
    // on the two sides of the limit: the first gets no preview, the second gets four segments of
    // ten seconds.
    void previewDefaults_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QStringList>("shown"); // empty: no preview section
        QTest::addColumn<QList<qint64>>("saved");
        QTest::newRow("paid, 40 s") << true << 40 << QStringList() << QList<qint64>();
        // The starts are zero, a quarter, a half and ten seconds before the end, rounded to whole
        // seconds: 41 / 4 = 10.25 gives 10, 41 / 2 = 20.5 gives 21, and 41 - 10 = 31. At this
        // length the segments nearly fill the video without overlapping.
        QTest::newRow("paid, 41 s") << true << 41 << QStringList{"00:00", "00:10", "00:10", "00:20",
                                                                 "00:21", "00:31", "00:31", "00:41"}
                                    << QList<qint64>{0, 10, 10, 20, 21, 31, 31, 41};
        // The same rule with gaps between the segments: 125 / 4 = 31.25 gives 31, 62.5 gives 63,
        // and 125 - 10 = 115.
        QTest::newRow("paid, 125 s") << true << 125 << QStringList{"00:00", "00:10", "00:31", "00:41",
                                                                   "01:03", "01:13", "01:55", "02:05"}
                                     << QList<qint64>{0, 10, 31, 41, 63, 73, 115, 125};
        QTest::newRow("free, 600 s") << false << 600 << QStringList() << QList<qint64>();
    }
    // Checks the proposal twice, first as text in the eight fields and then as seconds in the
    // saved record, without touching the fields in between.
    void previewDefaults()
    {
        QFETCH(bool, paid);
        QFETCH(int, duration);
        QFETCH(QStringList, shown);
        QFETCH(QList<qint64>, saved);
        SolutionStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", duration}});
        MasalalarVideoScreen *screen = stage.open(std::nullopt, paid);
        screen->linkEdit()->insert(kLink);
        QTRY_COMPARE(screen->duration(), std::optional<qint64>(duration));
        QCOMPARE(screen->previewSectionShown(), !shown.isEmpty());
        // A free collection keeps no preview, not even in hidden fields.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(screen->previewEdit(i)->text(), shown.isEmpty() ? QString() : shown[i]);
        stage.typeQuestion(0, kProblem);
        stage.tickRules();
        stage.clickSave();
        QTRY_VERIFY(stage.done);
        QVERIFY(stage.result);
        // A row with no expected seconds must save a record that has no segments at all, rather
        // than segments filled with zeros.
        if (saved.isEmpty()) {
            QVERIFY(!stage.result->previewSegments);
            return;
        }
        const PreviewSegments &s = *stage.result->previewSegments;
        QCOMPARE((QList<qint64>{s.start1, s.end1, s.start2, s.end2, s.start3, s.end3, s.start4, s.end4}),
                 saved);
    }

    // Rows for the limits on the total preview time, the sum of end minus start over the filled
    // rows. Totals from 20 to 50 s are accepted with both ends included, and 19 and 51 are the
    // nearest refused values.
    void previewTotals_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message"); // empty: saved
        const QString over =
            QStringLiteral("Kechirasiz! \"Preview\" hammasi bo'lib 50 soniyadan oshmaslik kerak");
        const QString under =
            QStringLiteral("Kechirasiz! \"Preview\" hammasi bo'lib 20 soniyadan kam bo'lmasligi kerak");
        // Four rows of 5 s make exactly 20. The rows cover the same seconds of the video, yet each
        // one counts in full.
        QTest::newRow("20 in four rows")
            << QStringList{"00:00", "00:05", "00:00", "00:05", "00:00", "00:05", "00:00", "00:05"}
            << QString();
        // 60 - 10 = 50 in a single row; the rows left empty add nothing and do not block the save.
        QTest::newRow("50 in one row") << QStringList{"00:10", "01:00", "", "", "", "", "", ""} << QString();
        QTest::newRow("51") << QStringList{"00:00", "00:51", "", "", "", "", "", ""} << over;
        QTest::newRow("19") << QStringList{"00:00", "00:19", "", "", "", "", "", ""} << under;
        // 30 s and then 50 - 60 = -10 s add up to 20, which is still on the lower limit, so the
        // save goes through.
        QTest::newRow("a backwards row counts negative")
            << QStringList{"00:00", "00:30", "01:00", "00:50", "", "", "", ""} << QString();
    }
    // Types the row over the proposed preview and saves. An empty message stands for a save that
    // succeeds; otherwise the message must appear and the editor must stay open.
    void previewTotals()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        SolutionStage stage;
        // 600 s is longer than every typed time, so only the total can decide the outcome.
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 600}});
        MasalalarVideoScreen *screen = stage.open(std::nullopt, true);
        screen->linkEdit()->insert(kLink);
        // The proposed times are filled in when the length arrives, so typing has to wait for them
        // or it could be overwritten.
        QTRY_VERIFY(screen->previewSectionShown());
        // All eight fields are set, the empty ones too, because a default left in place would add
        // to the total.
        for (int i = 0; i < 8; ++i)
            screen->previewEdit(i)->setText(typed[i]);
        stage.typeQuestion(0, kProblem);
        stage.tickRules();
        stage.clickSave();
        if (message.isEmpty()) {
            QTRY_VERIFY(stage.done);
            QVERIFY(stage.result && stage.result->previewSegments);
            return;
        }
        QTRY_VERIFY(windowShows(&stage.window, message));
        QVERIFY(!stage.done);
        // A refused save must leave the typed times as they were, so the user can correct them.
        QCOMPARE(screen->previewEdit(1)->text(), typed[1]);
    }

    // Digits enter at the right and push the earlier ones left. One or two digits stay bare, the
    // third brings in the colon and a leading zero (123 becomes 01:23), and a fifth drops the
    // oldest, so 12345 keeps 2345 and shows 23:45.
    void timeFieldsTakeDigitsFromTheRight()
    {
        SolutionStage stage;
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        screen->addTimestamp();
        QLineEdit *time = screen->chapterTime(0);
        time->setFocus();
        QStringList seen;
        for (const char digit : {'1', '2', '3', '4', '5'}) {
            // Key events go through the field as typing does, one digit at a time, so the text can
            // be read after every step.
            QTest::keyClick(time, digit);
            seen << time->text();
        }
        QCOMPARE(seen, (QStringList{"1", "12", "01:23", "12:34", "23:45"}));
        // The cursor has to stay at the end after the text is rewritten, or the next digit would
        // land in the middle.
        QCOMPARE(time->cursorPosition(), time->text().size());
    }

    // Rows without a time are left out; the rest are trimmed, in row order.
    void chaptersKeptAndDropped()
    {
        SolutionStage stage;
        // The length of 30 s is shorter than the chapters at 03:25 and 10:00, and the save still
        // succeeds: chapter times are not held to the length of the video.
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 30}});
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        // The second row has a title but no time and is dropped. The third has a time but no title
        // and is kept, with "5" left as a bare digit because the colon comes only with the third
        // one.
        const QList<std::pair<QString, QString>> rows{
            {"0325", "  1-masala "}, {"", "Vaqtsiz bo'lim"}, {"5", ""}, {"1000", "Oxiri"}};
        for (int i = 0; i < rows.size(); ++i) {
            screen->addTimestamp();
            QTest::keyClicks(screen->chapterTime(i), rows[i].first);
            QTest::keyClicks(screen->chapterTitle(i), rows[i].second);
        }
        stage.typeLink(kLink);
        stage.typeQuestion(0, kProblem);
        stage.tickRules();
        stage.clickSave();
        QTRY_VERIFY(stage.done);
        QVERIFY(stage.result);
        QCOMPARE(stage.result->chapters,
                 (QList<VideoChapter>{{"03:25", "1-masala"}, {"5", ""}, {"10:00", "Oxiri"}}));
    }

    // Follows canSave() and its hint as the missing parts are supplied, first for a new solution
    // with a link and then for a stored one that holds an uploaded file.
    void saveGateAndHints()
    {
        SolutionStage stage;
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("rulesPanel"))->isVisible());
        // The link and the rules are both missing here, and the hint names the link first.
        QCOMPARE(screen->saveHint(), QStringLiteral("YouTube havolasini kiriting"));
        QVERIFY(windowShows(&stage.window, QStringLiteral("YouTube havolasini kiriting")));
        screen->linkEdit()->insert(kLink);
        // The save stays closed until the last rule is ticked, so canSave() is checked before each
        // click.
        for (int i = 0; i < VideoDarsQoshishScreen::kRuleCount; ++i) {
            QVERIFY(!screen->canSave());
            QCOMPARE(screen->saveHint(), QStringLiteral("Barcha shartlarni tasdiqlang"));
            QTest::mouseClick(screen->ruleItem(i), Qt::LeftButton);
        }
        // No question has been typed yet. The gate does not look at it; a missing question is
        // refused only when the save is pressed.
        QVERIFY(screen->canSave());
        QVERIFY(screen->saveButtonWidget()->isVisible());

        // An uploaded file needs a cover; in edit mode no rules are asked.
        VideoLesson file = video::uploadedVideo();
        file.id = QStringLiteral("vid_7");
        file.description = kProblem;
        screen = stage.open(file, true);
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Video ishlanishni tahrirlash"));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("rulesPanel"))->isVisible());
        QVERIFY(!screen->linkGroupLocked());
        QVERIFY(!screen->coverSection()->frameButton()->isVisible());
        QVERIFY(screen->coverSection()->galleryButton()->isVisible());
        QVERIFY(!screen->canSave());
        QCOMPARE(screen->saveHint(), QStringLiteral("Muqova rasmini tanlang"));
        // The cover is held in the record as base64 text of the image bytes.
        file.coverImage = QString::fromLatin1(video::png().toBase64());
        // Leaving without a save still finishes the stage, but with an empty result.
        stage.navigator->pop();
        QTRY_VERIFY(stage.done);
        QVERIFY(!stage.result);
        screen = stage.open(file, true);
        QVERIFY(screen->canSave());
        // Keeps the count so far as a baseline, since the link typed into the first screen may
        // already have sent a check.
        const int checks = stage.requestsTo("/youtube/validate");
        stage.clickSave();
        QTRY_VERIFY(stage.done);
        QCOMPARE(stage.requestsTo("/youtube/validate"), checks); // a file is not checked
        QVERIFY(stage.result);
        QCOMPARE(stage.result->id, file.id);
        QVERIFY(stage.result->isUploadedFile);
        QCOMPARE(stage.result->youtubeUrl, file.youtubeUrl);
        QCOMPARE(stage.result->coverImage, file.coverImage);
        QCOMPARE(stage.result->durationSeconds, std::optional<qint64>(100));
    }

    // The record: a new "vid_" id, the blocks' joined plain text as the description, the
    // description field as the video description, no hashtags.
    void theResultRecord()
    {
        SolutionStage stage;
        // The fractional length shows the rounding: 95.7 is saved as 95, cut down and not rounded
        // up to 96.
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 95.7}});
        MasalalarVideoScreen *screen = stage.open(std::nullopt, false);
        // The spaces around the link must be gone from the saved record.
        screen->linkEdit()->insert(QStringLiteral(" ") + kLink + QStringLiteral(" "));
        stage.tickRules();
        stage.typeQuestion(0, QStringLiteral("abcd"));
        // Waits for the running check to settle, so that the count taken next changes only if the
        // save sends a request.
        QTRY_VERIFY(!screen->isChecking());
        const int checks = stage.requestsTo("/youtube/validate");
        stage.clickSave();
        const QString refusal =
            QStringLiteral("Savol(lar) matnini yozish shart, bu kontentingizni ommalashtiradi. "
                           "O'quvchilar savollarni matni orqali qidiradilar");
        QTRY_VERIFY(windowShows(&stage.window, refusal));
        QVERIFY(!stage.done);
        QCOMPARE(stage.requestsTo("/youtube/validate"), checks); // refused before the link check

        // The one action button moves the block through its states: the first click locks the
        // text, the second searches for similar questions, and the third, after no matches, stores
        // the block and opens an empty one below.
        stage.clickAction(0); // "Tayyor"
        QTRY_COMPARE(screen->blockStatus(0), BlockStatus::locked);
        // The search reply is scripted before the click that asks for it; an empty list leads to
        // the noMatches state.
        stage.fixture.backend.onJson("POST", "/teacher/masalalar-search/check", 200,
                                     Json{{"matches", Json::array()}});
        stage.clickAction(0);
        QTRY_COMPARE(screen->blockStatus(0), BlockStatus::noMatches);
        stage.clickAction(0); // "Saqlansin"
        QTRY_COMPARE(screen->blockCount(), 2);
        stage.typeQuestion(1, QStringLiteral("efgh")); // still editing: it counts
        // Blocks are joined by a blank line. "abcd" alone was refused above, while the joined text
        // passes, so the question is judged over all blocks together.
        QCOMPARE(screen->questionPlainText(), QStringLiteral("abcd\n\nefgh"));
        QVERIFY(screen->hasValidQuestion());
        screen->descriptionController()->setText(QStringLiteral("  *Usul*: proporsiya  "));
        // Taken before the save as a lower bound: the digits after the four characters of "vid_"
        // are a time in milliseconds and must not be earlier.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        stage.clickSave();
        QTRY_VERIFY(stage.done);
        QVERIFY(stage.result);
        const VideoLesson &video = *stage.result;
        QVERIFY(video.id.startsWith(QStringLiteral("vid_")));
        QVERIFY(video.id.mid(4).toLongLong() >= before);
        QCOMPARE(video.youtubeUrl, kLink);
        QCOMPARE(video.description, QStringLiteral("abcd\n\nefgh"));
        // Only the outer spaces are trimmed; the asterisks stay in the stored text.
        QCOMPARE(video.videoDescription, QStringLiteral("*Usul*: proporsiya"));
        QVERIFY(video.hashtags.isEmpty());
        QCOMPARE(video.durationSeconds, std::optional<qint64>(95));
        QVERIFY(!video.isUploadedFile);
    }

    // Editing brings the stored questions back as one plain block and keeps the id; the stored
    // hashtags are not kept.
    void editingAStoredSolution()
    {
        VideoLesson old;
        old.id = QStringLiteral("vid_42");
        old.youtubeUrl = kLink;
        // The outer spaces are there to be trimmed, while the blank line between the two questions
        // must survive and must not split them into two blocks.
        old.description = QStringLiteral("  Birinchi masala\n\nIkkinchi masala  ");
        old.videoDescription = QStringLiteral("Eski tavsif");
        old.hashtags = {QStringLiteral("kimyo")};
        old.durationSeconds = 600;
        SolutionStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 600}});
        MasalalarVideoScreen *screen = stage.open(old, false);
        QCOMPARE(screen->blockCount(), 1);
        QCOMPARE(MasalalarVideoScreen::plainTextOf(screen->blockText(0)->text()),
                 QStringLiteral("Birinchi masala\n\nIkkinchi masala"));
        // The block's stored text and its visible editor are checked separately, since either
        // could be filled without the other.
        QCOMPARE(screen->blockCard(0)->field()->editor()->toPlainText().trimmed(),
                 QStringLiteral("Birinchi masala\n\nIkkinchi masala"));
        QCOMPARE(screen->descriptionController()->text(), QStringLiteral("Eski tavsif"));
        QCOMPARE(screen->linkEdit()->text(), kLink);
        // No rule has been ticked: a stored solution can be saved as soon as it is opened.
        QVERIFY(screen->canSave());
        // Gives an immediate check time to show up; merely opening a stored link must not send
        // one.
        QTest::qWait(100);
        QCOMPARE(stage.requestsTo("/youtube/validate"), 0);
        stage.clickSave();
        QTRY_VERIFY(stage.done);
        QVERIFY(stage.result);
        QCOMPARE(stage.result->id, old.id);
        QCOMPARE(stage.result->description, QStringLiteral("Birinchi masala\n\nIkkinchi masala"));
        QCOMPARE(stage.result->videoDescription, old.videoDescription);
        QVERIFY(stage.result->hashtags.isEmpty());
    }

    // Typing a link into a solution that holds an uploaded file drops the file and its cover.
    void typingALinkDropsTheUploadedFile()
    {
        VideoLesson file = video::uploadedVideo();
        file.coverImage = QString::fromLatin1(video::png().toBase64());
        file.description = kProblem;
        SolutionStage stage;
        stage.fixture.backend.onJson("POST", "/youtube/validate", 200, Json{{"durationSeconds", 200}});
        MasalalarVideoScreen *screen = stage.open(file, false);
        QVERIFY(screen->holdsUploadedFile());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("uploadedCard"))->isVisible());
        stage.typeLink(kLink);
        QVERIFY(!screen->holdsUploadedFile());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("uploadedCard"))->isVisible());
        stage.clickSave();
        QTRY_VERIFY(stage.done);
        QVERIFY(stage.result);
        QVERIFY(!stage.result->isUploadedFile);
        QCOMPARE(stage.result->youtubeUrl, kLink);
        QVERIFY(stage.result->coverImage.isEmpty());
        // 200 s is what the link check reported, so the length of the dropped file has not been
        // carried over.
        QCOMPARE(stage.result->durationSeconds, std::optional<qint64>(200));
    }

    // A picked picture enters the record only as a re-encoded JPEG within the bounds; anything
    // else is refused with the reason.
    void pickedPicturesBecomeImages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // empty: taken
        QTest::newRow("large picture") << "large" << QString();
        QTest::newRow("not a picture") << "text" << QStringLiteral("Rasm tanlashda xatolik: rasm o'qilmadi");
        QTest::newRow("a header that asks for too much")
            << "bomb" << QStringLiteral("Rasm tanlashda xatolik: rasm o'qilmadi");
        QTest::newRow("a file above the cap")
            << "huge" << QStringLiteral("Rasm tanlashda xatolik: rasm o'qilmadi");
    }
    void pickedPicturesBecomeImages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("picked.png"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("large")) {
            // At 16:9 and above the allowed width, the picture has to be scaled down to 720 lines,
            // half of its 1440.
            QImage picture(2560, 1440, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            out.write(buffer.data());
        } else if (kind == QLatin1String("text")) {
            out.write("not a picture");
        } else if (kind == QLatin1String("bomb")) {
            out.write(hugeDeclaredPng());
        } else {
            out.write(video::png());
            // The bytes at the start are still a real PNG and the file is only extended past the
            // cap, so its size alone is the reason for the refusal.
            QVERIFY(out.resize(VideoDarsQoshishScreen::kGalleryMaxBytes + 16));
        }
        // Closing writes out the buffered bytes, so the screen reads the complete file when the
        // button is clicked.
        out.close();
        VideoDarsQoshishScreen::ImagePicker saved = VideoDarsQoshishScreen::imagePicker();
        // The picker is a replaceable function, and this one returns the prepared path at once
        // instead of opening a dialog.
        VideoDarsQoshishScreen::imagePicker() = [path](QWidget *) -> Task<std::optional<QString>> {
            co_return path;
        };
        VideoLesson file = video::uploadedVideo();
        SolutionStage stage;
        MasalalarVideoScreen *screen = stage.open(file, true);
        QTest::mouseClick(screen->coverSection()->galleryButton(), Qt::LeftButton);
        if (message.isEmpty()) {
            // The re-encode runs on a worker, which a loaded machine can keep waiting.
            QTRY_VERIFY_WITH_TIMEOUT(!screen->coverText().isEmpty(), 60000);
            QByteArray bytes = QByteArray::fromBase64(screen->coverText().toLatin1());
            // QImageReader opens the buffer for reading by itself and finds the format from the
            // content, so the check does not depend on the .png name of the picked file.
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            QCOMPARE(reader.size(), QSize(VideoDarsQoshishScreen::kGalleryMaxWidth, 720));
            QVERIFY(screen->coverSection()->showsPicture());
        } else {
            QTRY_VERIFY(windowShows(&stage.window, message));
            // A refused picture must leave no cover text behind, not even a partial one.
            QVERIFY(screen->coverText().isEmpty());
        }
        VideoDarsQoshishScreen::imagePicker() = saved;
    }
};

// Because the class with Q_OBJECT is declared in a source file, the .moc include below is needed;
// without it the meta-object code would be missing when linking.
TOVREL_REGISTER_TEST(SolutionEditorTest);
#include "solution_editor_test.moc"
