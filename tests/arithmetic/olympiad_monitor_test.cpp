/*
 * Runs the olympiad monitor screen against a fake backend and a clock the tests step by hand, and
 * compares what its widgets show. Opened installs the routes, pushes the screen and offers the
 * waits. MonitorRoute holds the record served to the first load, the polls, the refresh and the
 * reloads after a start or finish. A test waits until the screen is settled, swaps the served
 * record, then clicks or steps time, because the next request picks up whatever the route holds at
 * that moment. Request counts show which loads went out. The link and file name helpers are tested
 * directly, without a screen.
 */
#include "support/test_main.h"

#include "olympiad_support.h"

#include "models/arifmetika_olympiad.h"
#include "screens/courses/arifmetika_olympiad_monitor_screen.h"
#include "services/api_service.h"
#include "services/pdf_bound.h"
#include "widgets/form_controls.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

using namespace olympiad_test;
using View = ArifmetikaOlympiadMonitorScreen::View;

namespace {

// The id a1 in these paths must match the id Opened gives the screen; otherwise its requests would
// miss the fake routes.
const QString kMonitor = QStringLiteral("/mental-arifmetika/assignments/a1/monitor");
const QString kStart = QStringLiteral("/mental-arifmetika/assignments/a1/start");
const QString kFinish = QStringLiteral("/mental-arifmetika/assignments/a1/finish");
const QString kPdf = QStringLiteral("/mental-arifmetika/assignments/a1/results-pdf");

// The set id enables the waiting room's share button, and the total of 12 makes lobby(5) show as
// "5 / 12".
Json lobby(int ready)
{
    return Json{{"title", "Bahor olimpiadasi"}, {"started", false},   {"finished", false}, {"setId", "set9"},
                {"readyCount", ready},          {"totalStudents", 12}};
}

// The three students cover the three known statuses, and the last one carries no counts. The limit
// of 300 differs from the fallback of 500, so a test can tell a value that was read from one that
// was filled in.
Json running(bool finished = false)
{
    return Json{{"title", "Bahor olimpiadasi"},
                {"started", true},
                {"finished", finished},
                {"setId", "set9"},
                {"readyCount", 3},
                {"totalStudents", 3},
                {"finishedCount", 1},
                {"totalChains", 10},
                {"maxParticipants", 300},
                {"students", Json::array({Json{{"studentName", "Ali Valiyev"},
                                               {"status", "completed"},
                                               {"chainsDone", 10},
                                               {"totalChains", 10},
                                               {"correct", 9},
                                               {"errors", 1}},
                                          Json{{"studentName", "Madina"},
                                               {"status", "in_progress"},
                                               {"chainsDone", 4},
                                               {"totalChains", 10},
                                               {"correct", 4},
                                               {"errors", 0}},
                                          Json{{"studentName", "Jasur"}, {"status", "not_started"}}})}};
}

// What the monitor serves: a record the test swaps, each reply after an optional delay.
struct MonitorRoute {
    // Taken by the route handler and by the tests that change the fields, so that a reply is built
    // from a record, status and delay that belong together.
    std::mutex lock;
    Json record;
    int status = 200;
    // The delay of the next reply only.
    int nextDelayMs = 0;
    // Stands in for the record in one reply and is then cleared. It is cleared by a failing reply
    // too, although that one does not send it.
    std::optional<Json> nextRecord;

    void install(FakeBackend &backend)
    {
        // The handler keeps a pointer to this object, so the route must stay where it is for as
        // long as the backend can answer.
        backend.on(QStringLiteral("GET"), kMonitor, [this](const FakeBackend::Request &) {
            std::lock_guard guard(lock);
            // With a status other than 200 the record is left out and an error message is sent in
            // its place.
            FakeBackend::Response response = FakeBackend::json(
                status, status == 200 ? nextRecord.value_or(record) : Json{{"message", "down"}});
            // Reads the delay and zeroes it in one step, so a slow reply does not slow the ones
            // after it.
            response.delayMs = std::exchange(nextDelayMs, 0);
            nextRecord.reset();
            return response;
        });
    }
    void set(Json value, int code = 200)
    {
        // Record and status change under one lock, so no reply pairs the new record with the old
        // status. A pending one-time delay or record is left as it is.
        std::lock_guard guard(lock);
        record = std::move(value);
        status = code;
    }
};

// A small PDF with one line of text in a built-in font, written by hand.
QByteArray resultsPdf(const QString &line)
{
    // The line goes into a PDF string literal unescaped, so it should hold Latin-1 text without
    // parentheses or backslashes.
    const QByteArray text = "BT /F1 18 Tf 72 760 Td (" + line.toLatin1() + ") Tj ET";
    // The position in this list is the object number: catalog 1, page tree 2, page 3, content 4,
    // font 5. The "2 0 R" style references rely on that order. The stream length counts the text
    // alone, without the line breaks around it.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is noted before the object is appended, so it points at the "1 0 obj" line
        // itself. The first one is 9, the length of the header with its line break.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Five objects give a table size of 6, because entry 0 is the head of the free list.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A table entry has to be exactly 20 bytes: ten digits, a blank, five digits, a blank, the
    // letter, a blank and a line break. Dropping the blank before the line break would shift the
    // entries after it.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // A reader starts from the end: startxref gives the table's offset, and the trailer names
    // object 1 as the root.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Lets a separate program read the file, so the check does not rest on the code that wrote it. The
// "-" sends the text to standard output.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // Also false when the program could not be started. The marker returned then cannot contain
    // the expected line, so the caller's check fails with a readable reason.
    if (!process.waitForFinished(30000))
        return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A save dialog's answer, already there.
Task<std::optional<QString>> answered(std::optional<QString> path)
{
    // The path is a by-value parameter, so the coroutine keeps its own copy after the caller's
    // temporary is gone. An empty optional stands for a cancelled dialog.
    co_return path;
}

// Member order matters: members are destroyed in reverse, so the harness with its backend goes
// first, while the route its handler points to and the stepped time still exist.
struct Opened {
    practice_test::SteppedTime time;
    MonitorRoute route;
    std::unique_ptr<Harness> harness;
    ArifmetikaOlympiadMonitorScreen *screen = nullptr;

    explicit Opened(Json record, std::function<void(FakeBackend &)> more = {})
    {
        // Filled before the harness exists, so that the screen's first request already finds the
        // record.
        route.record = std::move(record);
        // The callback registers the routes before the screen is pushed, since the screen loads by
        // itself once it is open.
        harness = std::make_unique<Harness>([this, more](FakeBackend &backend) {
            route.install(backend);
            // Starting and finishing succeed by default. The extra setup runs after these lines,
            // so a test can put its own answer on the same path, as the 409 case does.
            backend.onJson(QStringLiteral("POST"), kStart, 200, Json::object());
            backend.onJson(QStringLiteral("POST"), kFinish, 200, Json::object());
            if (more)
                more(backend);
        });
        screen = harness->push(new ArifmetikaOlympiadMonitorScreen(QStringLiteral("a1")));
    }
    // Both parts are needed: a silent poll counts as a running load without setting the loading
    // state.
    bool settled() const { return screen->runningLoads() == 0 && !screen->isLoading(); }
    // The poll's next tick, and its reply.
    void nextPoll()
    {
        // Counted afresh on each call, so the helper works after any number of earlier requests.
        // No load may be running when it is called, since a tick is skipped during a request and
        // the wait would then time out.
        const int before = harness->count(QStringLiteral("GET"), kMonitor);
        // One full period holds exactly one tick, wherever between two ticks the test stands.
        time.advance(ArifmetikaOlympiadMonitorScreen::kPollMs);
        QTRY_COMPARE(harness->count(QStringLiteral("GET"), kMonitor), before + 1);
        QTRY_COMPARE(screen->runningLoads(), 0);
    }
    // Answers the open dialog with the named action, as a click does.
    void answer(const QString &action)
    {
        // Time is stepped before the layer is looked up and again after the click, so that the
        // dialog can finish opening and then closing. Together that is 800 ms, less than a poll
        // period.
        time.advance(400);
        QTRY_VERIFY(harness->layer());
        click(named(harness->layer(), action));
        time.advance(400);
    }
};

bool shown(const QWidget *screen, const QString &name)
{
    // Tells that the widget exists, not that it is enabled; tests that care about that ask
    // separately.
    return named(screen, name) != nullptr;
}

} // namespace

// Lets the data tables hold an optional string in a column. The macro has to stand outside any
// namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<QString>)

class OlympiadMonitorTest : public QObject {
    Q_OBJECT
private slots:
    void joinLinkAndInvitation_data();
    void joinLinkAndInvitation();
    void resultsFileName_data();
    void resultsFileName();
    void recordDecidesTheView_data();
    void recordDecidesTheView();
    void waitingRoomByReadyCount_data();
    void waitingRoomByReadyCount();
    void rankingRows_data();
    void rankingRows();
    void pollsEveryFourSecondsUntilClosed();
    void slowReplyAfterTheStartIsDropped();
    void failedPollsAndLoads();
    void startAndFinishMoveTheOlympiad();
    void startAndFinishFailures_data();
    void startAndFinishFailures();
    void finishDialogDeclined_data();
    void finishDialogDeclined();
    void invitationGoesToTheClipboard_data();
    void invitationGoesToTheClipboard();
    void resultsPdfSaved_data();
    void resultsPdfSaved();
    void resultsPdfRefused_data();
    void resultsPdfRefused();
    void closedScreenChangesNothing();
};

// The id and the set id are encoded separately. In the last row the slash becomes %2F and the
// blank %20 while the dots stay, and the "&" and "=" of the set id become %26 and %3D.
void OlympiadMonitorTest::joinLinkAndInvitation_data()
{
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<QString>("id");
    QTest::addColumn<std::optional<QString>>("setId");
    QTest::addColumn<QString>("text");
    QTest::newRow("with set") << std::optional<QString>(QStringLiteral("Bahor")) << "a1"
                              << std::optional<QString>(QStringLiteral("s9"))
                              << "🏆 \"Bahor\" Mental arifmetika Olimpiadasiga qo'shiling!\n"
                                 "http://h/go/olympiad/a1?setId=s9";
    // A missing title takes the general name, and a missing set id drops the whole query, not just
    // its value.
    QTest::newRow("without set, without title")
        << std::optional<QString>() << "a1" << std::optional<QString>()
        << "🏆 \"Mental arifmetika Olimpiadasi\" Mental arifmetika Olimpiadasiga qo'shiling!\n"
           "http://h/go/olympiad/a1";
    // An id can neither climb out of the path nor add keys to the query.
    QTest::newRow("odd ids are encoded") << std::optional<QString>(QStringLiteral("X")) << "../a b"
                                         << std::optional<QString>(QStringLiteral("s&x=1"))
                                         << "🏆 \"X\" Mental arifmetika Olimpiadasiga qo'shiling!\n"
                                            "http://h/go/olympiad/..%2Fa%20b?setId=s%26x%3D1";
}

void OlympiadMonitorTest::joinLinkAndInvitation()
{
    QFETCH(std::optional<QString>, title);
    QFETCH(QString, id);
    QFETCH(std::optional<QString>, setId);
    QFETCH(QString, text);
    // The invitation ends with the link, so one comparison covers both helpers.
    QCOMPARE(olympiad::invitationText(title, olympiad::joinLink(QStringLiteral("http://h"), id, setId)),
             text);
}

void OlympiadMonitorTest::resultsFileName_data()
{
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<QString>("name");
    // The exclamation mark is dropped, while the blank between the words is kept.
    QTest::newRow("title") << std::optional<QString>(QStringLiteral("Bahor olimpiadasi!"))
                           << "Bahor olimpiadasi-natijalar.pdf";
    // The fallback name is for a missing title. A title whose characters are all dropped does not
    // get it, as the next row shows.
    QTest::newRow("no title") << std::optional<QString>() << "Olimpiada-natijalar.pdf";
    // Cyrillic letters, quotes and the question mark are all removed, which leaves an empty stem
    // before the fixed ending.
    QTest::newRow("nothing kept") << std::optional<QString>(QStringLiteral("“Ўқувчи”?")) << "-natijalar.pdf";
    // Removing the slash leaves the blanks on both sides of it, hence two in the middle. Blanks at
    // the ends are cut, and the hyphen and underscore stay.
    QTest::newRow("blanks trimmed, kept signs")
        << std::optional<QString>(QStringLiteral("  7-A_sinf / 2026  ")) << "7-A_sinf  2026-natijalar.pdf";
    QTest::newRow("line break becomes a blank")
        << std::optional<QString>(QStringLiteral("a\nb")) << "a b-natijalar.pdf";
    // Dots and slashes both go, so "../../etc/x" shrinks to "etcx" and cannot point to another
    // folder.
    QTest::newRow("no path through the name")
        << std::optional<QString>(QStringLiteral("../../etc/x")) << "etcx-natijalar.pdf";
}

void OlympiadMonitorTest::resultsFileName()
{
    QFETCH(std::optional<QString>, title);
    QFETCH(QString, name);
    QCOMPARE(olympiad::resultsFileName(title), name);
}

// The view follows "started" alone; the badge, the share action and the finish button follow
// "finished"; missing keys take their fallbacks.
void OlympiadMonitorTest::recordDecidesTheView_data()
{
    // Records travel as JSON text, which lets a row leave out keys or give them the wrong kind;
    // the test parses them again.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<bool>("finishButton");
    // Three tile texts joined by blanks: total students, finished students, chains. Waiting room
    // rows leave this and the limit line empty, since neither is compared there.
    QTest::addColumn<QString>("tiles");
    QTest::addColumn<QString>("maxLine");
    QTest::addColumn<int>("rows");

    QTest::newRow("waiting") << QByteArray::fromStdString(lobby(2).dump()) << int(View::Lobby)
                             << "Bahor olimpiadasi"
                             << "JONLI" << true << false << false << ""
                             << "" << 0;
    // The PDF button is offered while the olympiad still runs, not just after the finish.
    QTest::newRow("running") << QByteArray::fromStdString(running().dump()) << int(View::Results)
                             << "Bahor olimpiadasi"
                             << "JONLI" << true << true << true << "3 1 10"
                             << "Maksimal 300 ta o'quvchi qatnashadi" << 3;
    // Differs from the row above in the finished flag alone: the badge changes, sharing and
    // finishing disappear, and the numbers stay.
    QTest::newRow("finished") << QByteArray::fromStdString(running(true).dump()) << int(View::Results)
                              << "Bahor olimpiadasi"
                              << "YAKUNLANGAN" << false << true << false << "3 1 10"
                              << "Maksimal 300 ta o'quvchi qatnashadi" << 3;
    // Finished without started still gives the waiting room, yet the badge and the share action
    // already follow the finish.
    QTest::newRow("finished without started")
        << QByteArray(R"({"started":false,"finished":true,"readyCount":0})") << int(View::Lobby)
        << "Olimpiada"
        << "YAKUNLANGAN" << false << false << false << ""
        << "" << 0;
    // Missing numbers show as dashes, not as zeros, while the limit falls back to 500 and the
    // ranking is empty.
    QTest::newRow("started, every other key missing")
        << QByteArray(R"({"started":true})") << int(View::Results) << "Olimpiada"
        << "JONLI" << true << true << true << "— — —"
        << "Maksimal 500 ta o'quvchi qatnashadi" << 0;
    // Nothing is converted: the text "3" is not read as the number 3 and gives a dash, and a null
    // limit gives 500 like a missing one.
    QTest::newRow("keys of other kinds count as missing")
        << QByteArray(
               R"({"started":true,"title":7,"students":"many","totalStudents":"3","maxParticipants":null})")
        << int(View::Results) << "Olimpiada"
        << "JONLI" << true << true << true << "— — —"
        << "Maksimal 500 ta o'quvchi qatnashadi" << 0;
    QTest::newRow("empty object") << QByteArray("{}") << int(View::Lobby) << "Olimpiada"
                                  << "JONLI" << true << false << false << ""
                                  << "" << 0;
}

void OlympiadMonitorTest::recordDecidesTheView()
{
    QFETCH(QByteArray, record);
    QFETCH(int, view);
    QFETCH(QString, title);
    QFETCH(QString, badge);
    QFETCH(bool, share);
    QFETCH(bool, pdf);
    QFETCH(bool, finishButton);
    QFETCH(QString, tiles);
    QFETCH(QString, maxLine);
    QFETCH(int, rows);
    Opened open(Json::parse(record.toStdString()));
    ArifmetikaOlympiadMonitorScreen *screen = open.screen;
    QTRY_VERIFY(open.settled());
    QCOMPARE(int(screen->view()), view);
    QCOMPARE(screen->appBar()->title()->text(), title);
    QCOMPARE(textOf(screen, QStringLiteral("monitorBadgeWord")), badge);
    QCOMPARE(shown(screen, QStringLiteral("monitorShare")), share);
    // The first half guards the second: where no share button is expected, the lookup has nothing
    // to return and must not be dereferenced.
    QVERIFY(!share || named(screen, QStringLiteral("monitorShare"))->isEnabled());
    QCOMPARE(shown(screen, QStringLiteral("monitorPdf")), pdf);
    QCOMPARE(shown(screen, QStringLiteral("monitorFinish")), finishButton);
    // The tiles and the limit line belong to the results view, so they are looked up there alone.
    if (view == int(View::Results)) {
        QCOMPARE(QStringList({textOf(screen, QStringLiteral("monitorTotal")),
                              textOf(screen, QStringLiteral("monitorFinished")),
                              textOf(screen, QStringLiteral("monitorChains"))})
                     .join(QLatin1Char(' ')),
                 tiles);
        QCOMPARE(textOf(screen, QStringLiteral("monitorMaxLine")), maxLine);
        QVERIFY(shown(screen, QStringLiteral("monitorRanking")));
    }
    // Compared for the waiting room too, where the list of rows has to be empty.
    QCOMPARE(screen->rows().size(), rows);
}

void OlympiadMonitorTest::waitingRoomByReadyCount_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<bool>("lobbyShareEnabled");
    // With nobody ready the start is locked, but the link can be shared, because that depends on
    // the set and not on the count.
    QTest::newRow("nobody ready") << QByteArray::fromStdString(lobby(0).dump()) << "0 / 12" << false << true;
    QTest::newRow("some ready") << QByteArray::fromStdString(lobby(5).dump()) << "5 / 12" << true << true;
    // The missing total shows as 0. One ready student is enough to start even so, because the
    // total plays no part; without a set id the waiting room's own share button is off.
    QTest::newRow("no set, no total") << QByteArray(R"({"readyCount":1})") << "1 / 0" << true << false;
}

void OlympiadMonitorTest::waitingRoomByReadyCount()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, counter);
    QFETCH(bool, startEnabled);
    QFETCH(bool, lobbyShareEnabled);
    Opened open(Json::parse(record.toStdString()));
    QTRY_VERIFY(open.settled());
    ArifmetikaOlympiadMonitorScreen *screen = open.screen;
    QCOMPARE(int(screen->view()), int(View::Lobby));
    QCOMPARE(textOf(screen, QStringLiteral("monitorCounter")), counter);
    QCOMPARE(named(screen, QStringLiteral("monitorStart"))->isEnabled(), startEnabled);
    // The hint that one student is needed appears exactly when the start button is off.
    QCOMPARE(shown(screen, QStringLiteral("monitorNeedOne")), !startEnabled);
    // None of these records names a limit, so each row shows the fallback.
    QCOMPARE(textOf(screen, QStringLiteral("monitorLobbyLimit")),
             QStringLiteral("Maksimal 500 ta o'quvchi qatnashadi"));
    QCOMPARE(named(screen, QStringLiteral("monitorLobbyShare"))->isEnabled(), lobbyShareEnabled);
    // The title bar's share copies the link with or without a set.
    QVERIFY(named(screen, QStringLiteral("monitorShare"))->isEnabled());
}

void OlympiadMonitorTest::rankingRows_data()
{
    QTest::addColumn<QByteArray>("student");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("correct");
    QTest::addColumn<QString>("errors");
    // Taken from the light scheme, so the comparison holds while the harness shows the screen in
    // light colours.
    const QColor hint = AppColorScheme::light().textHint;
    QTest::newRow("completed with errors")
        << QByteArray(
               R"({"studentName":"Ali","status":"completed","chainsDone":10,"totalChains":10,"correct":9,"errors":1})")
        << "Ali"
        << "10/10 misol · Tugatdi" << AppAccent::green << "9 ✓"
        << "1 ✗";
    // Zero errors give an empty text, not "0 ✗".
    QTest::newRow("working, no errors")
        << QByteArray(
               R"({"studentName":"Madina","status":"in_progress","chainsDone":4,"totalChains":10,"correct":4,"errors":0})")
        << "Madina"
        << "4/10 misol · Ishlamoqda" << AppAccent::amber << "4 ✓"
        << "";
    // Missing counts differ by place: the progress shows 0/0, while the correct answers show a
    // dash.
    QTest::newRow("empty status") << QByteArray(R"({"studentName":"Jasur","status":""})") << "Jasur"
                                  << "0/0 misol · Boshlamagan" << hint << "— ✓"
                                  << "";
    // An unknown status reads as not started, in words and in colour, but the errors received are
    // still shown.
    QTest::newRow("unknown status") << QByteArray(R"({"studentName":"Jasur","status":"paused","errors":2})")
                                    << "Jasur"
                                    << "0/0 misol · Boshlamagan" << hint << "— ✓"
                                    << "2 ✗";
    // An empty student object still gets a row, under a general name.
    QTest::newRow("nothing known") << QByteArray("{}") << "O'quvchi"
                                   << "0/0 misol · Boshlamagan" << hint << "— ✓"
                                   << "";
}

void OlympiadMonitorTest::rankingRows()
{
    QFETCH(QByteArray, student);
    QFETCH(QString, name);
    QFETCH(QString, progress);
    QFETCH(QColor, colour);
    QFETCH(QString, correct);
    QFETCH(QString, errors);
    Json record{{"started", true}};
    // The ranking keeps the order received: the row under test comes second.
    record["students"] = Json::array({Json{{"studentName", "Birinchi"}}, Json::parse(student.toStdString())});
    Opened open(record);
    QTRY_VERIFY(open.settled());
    const QList<OlympiadStudentRow *> rows = open.screen->rows();
    // A mismatch ends the test here, which protects the indexing below.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]->nameText(), QStringLiteral("Birinchi"));
    OlympiadStudentRow *row = rows[1];
    // Positions count from 1 in the order received, so the second entry reads "2" even though
    // neither row is ranked by its score.
    QCOMPARE(row->positionText(), QStringLiteral("2"));
    QCOMPARE(row->nameText(), name);
    QCOMPARE(row->progressText(), progress);
    QCOMPARE(row->statusColor(), colour);
    QCOMPARE(row->correctText(), correct);
    QCOMPARE(row->errorsText(), errors);
}

// The poll runs every 4 s also after the finish, and ends with the screen.
void OlympiadMonitorTest::pollsEveryFourSecondsUntilClosed()
{
    // A finished olympiad is used on purpose: a poll that stopped at the finish would fail the
    // second count.
    Opened open(running(true));
    QTRY_VERIFY(open.settled());
    QCOMPARE(open.harness->count(QStringLiteral("GET"), kMonitor), 1);
    // Stops 100 ms short of the period, where the first load is still the sole request. The next
    // step completes the period and brings the second.
    open.time.advance(ArifmetikaOlympiadMonitorScreen::kPollMs - 100);
    QCOMPARE(open.harness->count(QStringLiteral("GET"), kMonitor), 1);
    open.time.advance(100);
    QTRY_COMPARE(open.harness->count(QStringLiteral("GET"), kMonitor), 2);
    // The reply has to be in before the next tick, because a tick during a running request sends
    // nothing.
    QTRY_COMPARE(open.screen->runningLoads(), 0);
    // A silent poll never shows the loading view.
    open.route.set(running(true));
    open.nextPoll();
    QCOMPARE(int(open.screen->view()), int(View::Results));

    // Keeps the screen object alive after it is popped. The silence that follows then shows that
    // closing stopped the poll, rather than the object being gone.
    practice_test::KeepAlive keep;
    open.screen->installEventFilter(&keep);
    open.harness->navigator->pop();
    QCoreApplication::processEvents();
    // Counted after the pop, so a request sent before the closing does not spoil the comparison.
    const int requests = open.harness->count(QStringLiteral("GET"), kMonitor);
    // Three whole periods, so a poll still running would have had several chances to send.
    open.time.advance(3 * ArifmetikaOlympiadMonitorScreen::kPollMs);
    QCoreApplication::processEvents();
    QCOMPARE(open.harness->count(QStringLiteral("GET"), kMonitor), requests);
    // With the filter off, the deletion it held back can go through; the test has to ask for it
    // itself.
    open.screen->removeEventFilter(&keep);
    open.screen->deleteLater();
}

// A poll still out when the teacher starts is answered with the waiting room; that old reply comes
// after the fresh one and is dropped, and no tick goes out while a request runs.
void OlympiadMonitorTest::slowReplyAfterTheStartIsDropped()
{
    Opened open(lobby(3));
    QTRY_VERIFY(open.settled());
    {
        // The delay is written directly and not through set(), so the lock the handler uses is
        // taken here.
        std::lock_guard guard(open.route.lock);
        open.route.nextDelayMs = 1500;
    }
    // This tick sends the poll whose reply is held back for 1500 ms.
    open.time.advance(ArifmetikaOlympiadMonitorScreen::kPollMs);
    // The poll must have reached the backend before the record is swapped, or its late reply would
    // carry the running olympiad and prove nothing.
    QTRY_COMPARE(open.harness->count(QStringLiteral("GET"), kMonitor), 2);
    QCOMPARE(open.screen->runningLoads(), 1);
    // A second period passes while the slow poll is out, and the count stays at 2.
    open.time.advance(ArifmetikaOlympiadMonitorScreen::kPollMs);
    QCoreApplication::processEvents();
    QCOMPARE(open.harness->count(QStringLiteral("GET"), kMonitor), 2);

    // Swapped before the click, because the start is followed by a reload that should find the
    // olympiad running.
    open.route.set(running());
    click(named(open.screen, QStringLiteral("monitorStart")));
    QTRY_COMPARE(open.harness->count(QStringLiteral("POST"), kStart), 1);
    QCOMPARE(bodyText(*open.harness->last(QStringLiteral("POST"), kStart)), QStringLiteral("{}"));
    // The reload's reply switches the view while the older poll may still be on its way.
    QTRY_COMPARE(int(open.screen->view()), int(View::Results));
    // Waits for the slow reply as well; without this the checks below could pass before it
    // arrives.
    QTRY_COMPARE(open.screen->runningLoads(), 0);
    // Three in all: the first load, the slow poll and the reload after the start.
    QCOMPARE(open.harness->count(QStringLiteral("GET"), kMonitor), 3);
    // Asked again now that the old waiting room reply is in: had it been taken, the view would be
    // back in the lobby.
    QCOMPARE(int(open.screen->view()), int(View::Results));
    QVERIFY(open.screen->record()->started);
    QVERIFY(!open.screen->isStarting());
}

void OlympiadMonitorTest::failedPollsAndLoads()
{
    Opened open(running());
    QTRY_VERIFY(open.settled());
    // A failed silent poll keeps what is shown.
    open.route.set(running(), 500);
    open.nextPoll();
    QCOMPARE(int(open.screen->view()), int(View::Results));
    QCOMPARE(open.screen->rows().size(), 3);
    // No snack either, so a passing failure does not disturb the teacher at each tick.
    QVERIFY(open.harness->snack().isEmpty());
    // A failed load that shows itself (the refresh) puts the text in place of the body.
    click(named(open.screen, QStringLiteral("monitorRefresh")));
    QTRY_COMPARE(int(open.screen->view()), int(View::Error));
    QCOMPARE(textOf(open.screen, QStringLiteral("monitorError")), QStringLiteral("Yuklab bo'lmadi"));
    // The error view covers the record without discarding it.
    QVERIFY(open.screen->record().has_value());
    // The next good poll brings the record back.
    open.route.set(running(true));
    open.nextPoll();
    QCOMPARE(int(open.screen->view()), int(View::Results));
    QCOMPARE(textOf(open.screen, QStringLiteral("monitorBadgeWord")), QStringLiteral("YAKUNLANGAN"));
}

void OlympiadMonitorTest::startAndFinishMoveTheOlympiad()
{
    Opened open(lobby(4));
    QTRY_VERIFY(open.settled());
    // The new record must be in place before the click, since the screen reloads as soon as the
    // start succeeds.
    open.route.set(running());
    click(named(open.screen, QStringLiteral("monitorStart")));
    QTRY_COMPARE(int(open.screen->view()), int(View::Results));
    QTRY_VERIFY(!open.screen->isStarting());
    // The first load and the reload after the start; no poll tick has come due in between.
    QCOMPARE(open.harness->count(QStringLiteral("GET"), kMonitor), 2);

    // Served to the reload that follows the confirmed finish. The dialog alone changes nothing on
    // the backend.
    open.route.set(running(true));
    click(named(open.screen, QStringLiteral("monitorFinish")));
    open.time.advance(400);
    QTRY_VERIFY(open.harness->layer());
    QCOMPARE(textOf(open.harness->layer(), QStringLiteral("dialogTitle")),
             QStringLiteral("Olimpiadani yakunlash"));
    QCOMPARE(textOf(open.harness->layer(), QStringLiteral("dialogText")),
             QStringLiteral("Olimpiadani hozir yakunlaysizmi? Hali tugatmagan o'quvchilar joriy misolini "
                            "tugatgach, natijalar hammaga ko'rinadi."));
    open.answer(QStringLiteral("dialogConfirm"));
    QTRY_COMPARE(open.harness->count(QStringLiteral("POST"), kFinish), 1);
    QCOMPARE(bodyText(*open.harness->last(QStringLiteral("POST"), kFinish)), QStringLiteral("{}"));
    // The badge changes through the reloaded record, so this wait covers the finish request and
    // the load after it.
    QTRY_COMPARE(textOf(open.screen, QStringLiteral("monitorBadgeWord")), QStringLiteral("YAKUNLANGAN"));
    QTRY_VERIFY(!open.screen->isFinishing());
    QVERIFY(!shown(open.screen, QStringLiteral("monitorFinish")));
    QVERIFY(!shown(open.screen, QStringLiteral("monitorShare")));
    QVERIFY(shown(open.screen, QStringLiteral("monitorPdf")));
}

void OlympiadMonitorTest::startAndFinishFailures_data()
{
    // One test body serves both actions; the flag picks the starting record, the path that fails
    // and the button.
    QTest::addColumn<bool>("finishing");
    QTest::newRow("start") << false;
    QTest::newRow("finish") << true;
}

// The snack tells the failure; the record stays and no load follows.
void OlympiadMonitorTest::startAndFinishFailures()
{
    QFETCH(bool, finishing);
    // This answer takes the place of the default 200 on the chosen path. The lobby has two
    // students ready because the start button is locked at zero.
    Opened open(finishing ? running() : lobby(2), [finishing](FakeBackend &backend) {
        backend.onJson(QStringLiteral("POST"), finishing ? kFinish : kStart, 409, Json{{"message", "band"}});
    });
    QTRY_VERIFY(open.settled());
    const View before = open.screen->view();
    if (finishing) {
        click(named(open.screen, QStringLiteral("monitorFinish")));
        open.answer(QStringLiteral("dialogConfirm"));
    } else {
        click(named(open.screen, QStringLiteral("monitorStart")));
    }
    // The text carries the status code and the backend's own message.
    QTRY_COMPARE(open.harness->snack(), QStringLiteral("Xatolik: ApiException(409): band"));
    QTRY_VERIFY(!open.screen->isStarting() && !open.screen->isFinishing());
    // Just the first load. The dialog steps 800 ms of the 4000 ms period, so no tick can add to
    // the count.
    QCOMPARE(open.harness->count(QStringLiteral("GET"), kMonitor), 1);
    QCOMPARE(open.screen->view(), before);
    // The button has to be usable again, so that the teacher can retry.
    QVERIFY(named(open.screen, finishing ? QStringLiteral("monitorFinish") : QStringLiteral("monitorStart"))
                ->isEnabled());
}

void OlympiadMonitorTest::finishDialogDeclined_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Bekor qilish") << false;
    QTest::newRow("dismissed") << true;
}

void OlympiadMonitorTest::finishDialogDeclined()
{
    QFETCH(bool, escape);
    Opened open(running());
    QTRY_VERIFY(open.settled());
    click(named(open.screen, QStringLiteral("monitorFinish")));
    // Escape is sent to the layer itself, so the dialog has to be open first; the other branch
    // goes through its cancel button.
    if (escape) {
        open.time.advance(400);
        QTRY_VERIFY(open.harness->layer());
        QTest::keyClick(open.harness->layer(), Qt::Key_Escape);
        open.time.advance(400);
    } else {
        open.answer(QStringLiteral("dialogCancel"));
    }
    QTRY_VERIFY(!open.harness->layer());
    // Another poll's round trip: had a finish gone out, it would be recorded by now.
    open.nextPoll();
    QCOMPARE(open.harness->count(QStringLiteral("POST"), kFinish), 0);
    QVERIFY(!open.screen->isFinishing());
}

void OlympiadMonitorTest::invitationGoesToTheClipboard_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    // The %1 is filled in later with the fake backend's address, which is known only at run time.
    QTest::newRow("waiting room's button, with set")
        << QByteArray::fromStdString(lobby(1).dump()) << "monitorLobbyShare"
        << "🏆 \"Bahor olimpiadasi\" Mental arifmetika Olimpiadasiga "
           "qo'shiling!\n%1/go/olympiad/a1?setId=set9";
    // Without a set id the title bar still shares, and the link simply ends after the olympiad's
    // id.
    QTest::newRow("title bar, without set or title")
        << QByteArray(R"({"readyCount":1})") << "monitorShare"
        << "🏆 \"Mental arifmetika Olimpiadasi\" Mental arifmetika Olimpiadasiga "
           "qo'shiling!\n%1/go/olympiad/a1";
    QTest::newRow("title bar while running") << QByteArray::fromStdString(running().dump()) << "monitorShare"
                                             << "🏆 \"Bahor olimpiadasi\" Mental arifmetika Olimpiadasiga "
                                                "qo'shiling!\n%1/go/olympiad/a1?setId=set9";
}

void OlympiadMonitorTest::invitationGoesToTheClipboard()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, button);
    QFETCH(QString, text);
    Opened open(Json::parse(record.toStdString()));
    QTRY_VERIFY(open.settled());
    // Emptied first, so that a text left by an earlier row cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    click(named(open.screen, button));
    // Read right after the click without waiting, so the copying has to happen within the click
    // itself.
    QCOMPARE(QGuiApplication::clipboard()->text(), text.arg(open.harness->fixture.backend.baseUrl()));
    QCOMPARE(open.harness->snack(), QStringLiteral("Havola nusxalandi"));
}

void OlympiadMonitorTest::resultsPdfSaved_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // The ending is added when missing and recognised in capitals, so "NATIJA.PDF" does not become
    // "NATIJA.PDF.pdf".
    QTest::newRow("suffix added") << "natija"
                                  << "natija.pdf";
    QTest::newRow("capital suffix kept") << "NATIJA.PDF"
                                         << "NATIJA.PDF";
}

// The bytes are fetched first, the dialog offers the title's file name, the file is written where
// the teacher chose and reads back as the document.
void OlympiadMonitorTest::resultsPdfSaved()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // Without the tool the whole test is skipped, including the checks that do not need it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    const QByteArray pdf = resultsPdf(QStringLiteral("Natijalar jadvali"));
    Opened open(running(true), [pdf](FakeBackend &backend) {
        backend.onText(QStringLiteral("GET"), kPdf, 200, pdf, "application/pdf");
    });
    QTRY_VERIFY(open.settled());
    QTemporaryDir folder;
    QString asked;
    // Starts at -1, so a handler that was not called differs from one called before any request
    // went out.
    int pdfRequestsWhenAsked = -1;
    Harness *harness = open.harness.get();
    // The handler replaces the real dialog and refers to locals of this test, so it must not be
    // called once the test has returned.
    pdfsave::setSavePathHandler(
        [&](const QPointer<QWidget> &, const QString &title, const QString &suggested) {
            asked = title + QLatin1Char('|') + suggested;
            pdfRequestsWhenAsked = harness->count(QStringLiteral("GET"), kPdf);
            return answered(folder.filePath(chosen));
        });
    click(named(open.screen, QStringLiteral("monitorPdf")));
    // Checked straight after the click: the download state and its ring must appear before the
    // reply can be processed.
    QVERIFY(open.screen->isDownloading());
    QVERIFY(shown(open.screen, QStringLiteral("monitorPdfRing")));
    // This snack comes once the file is written, so waiting for it makes the reads below reliable.
    QTRY_COMPARE(open.harness->snack(), QStringLiteral("Saqlandi: ") + folder.filePath(written));
    QCOMPARE(asked, QStringLiteral("PDF ni saqlash|Bahor olimpiadasi-natijalar.pdf"));
    // One request had gone out when the dialog asked, so the fetch came first and was not repeated
    // for the saving.
    QCOMPARE(pdfRequestsWhenAsked, 1);
    QVERIFY(!open.screen->isDownloading());
    QVERIFY(shown(open.screen, QStringLiteral("monitorPdf")));
    QFile file(folder.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares byte for byte, so a text conversion or a changed line ending would show.
    QCOMPARE(file.readAll(), pdf);
    QVERIFY(pdfText(folder.filePath(written)).contains(QStringLiteral("Natijalar jadvali")));
}

void OlympiadMonitorTest::resultsPdfRefused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<bool>("red");
    // Just enough to pass as a PDF by its first bytes. At 15 bytes it is far below the 2048 set in
    // the test.
    const QByteArray pdf = "%PDF-1.4\n%%EOF\n";
    QTest::newRow("not a PDF") << 200 << QByteArray("<html>proxy</html>") << "x"
                               << "PDF xatolik: ApiException(200): PDF yuklab olinmadi" << false;
    // A genuine PDF body is refused when the status is 202: success codes other than 200 do not
    // count.
    QTest::newRow("other status") << 202 << pdf << "x"
                                  << "PDF xatolik: ApiException(202): PDF yuklab olinmadi" << false;
    // 15 bytes plus 4096 blanks make 4111, above the bound of 2048, although the beginning is
    // right.
    QTest::newRow("past the bound") << 200 << (pdf + QByteArray(4096, ' ')) << "x"
                                    << "PDF xatolik: ApiException(200): PDF yuklab olinmadi" << false;
    // Names that Windows reserves for devices are refused after the dialog has answered, in small
    // or capital letters and with or without the suffix.
    QTest::newRow("device name") << 200 << pdf << "con" << pdfsave::kReservedNameText << true;
    QTest::newRow("device name with suffix")
        << 200 << pdf << "LPT1.pdf" << pdfsave::kReservedNameText << true;
    // An empty choice becomes a cancelled dialog, which ends without any message.
    QTest::newRow("cancelled") << 200 << pdf << ""
                               << "" << false;
}

void OlympiadMonitorTest::resultsPdfRefused()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, chosen);
    QFETCH(QString, snack);
    QFETCH(bool, red);
    // Lowers the size limit so that a small body can exceed it. The setting is shared by the whole
    // process, not tied to this screen.
    pdfbound::setForTests(2048);
    Opened open(running(true), [status, body](FakeBackend &backend) {
        backend.onText(QStringLiteral("GET"), kPdf, status, body, "application/pdf");
    });
    QTRY_VERIFY(open.settled());
    QTemporaryDir folder;
    bool asked = false;
    pdfsave::setSavePathHandler([&](const QPointer<QWidget> &, const QString &, const QString &) {
        asked = true;
        return answered(chosen.isEmpty() ? std::nullopt : std::optional<QString>(folder.filePath(chosen)));
    });
    click(named(open.screen, QStringLiteral("monitorPdf")));
    QTRY_VERIFY(!open.screen->isDownloading());
    // Lifted before the comparisons, because a failing one returns at once and would leave the low
    // limit to later tests.
    pdfbound::setForTests(std::nullopt);
    QCOMPARE(open.harness->snack(), snack);
    if (red)
        QCOMPARE(open.harness->snackColour(), AppAccent::red);
    // Nothing is written and, for a refused body, nobody is asked where.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    // Works out from the row whether the body was acceptable. The reserved names and the cancelled
    // case are therefore asked for a path; the three refused bodies are not.
    QCOMPARE(asked, status == 200 && body.startsWith("%PDF") && body.size() < 2048);
    // The button is back in place of the ring after each outcome.
    QVERIFY(shown(open.screen, QStringLiteral("monitorPdf")));
}

// Replies that come after the screen closed change nothing, and the save dialog never opens.
void OlympiadMonitorTest::closedScreenChangesNothing()
{
    // The reply starts as a plain 200, and its body and type are then replaced. It is a valid PDF,
    // so nothing but the closed screen can keep the save dialog away.
    Opened open(running(), [](FakeBackend &backend) {
        FakeBackend::Response late = FakeBackend::json(200, Json::object());
        late.body = "%PDF-1.4\n%%EOF\n";
        late.contentType = "application/pdf";
        late.delayMs = 300;
        backend.on(QStringLiteral("GET"), kPdf, [late](const FakeBackend::Request &) { return late; });
    });
    QTRY_VERIFY(open.settled());
    bool asked = false;
    pdfsave::setSavePathHandler([&](const QPointer<QWidget> &, const QString &, const QString &) {
        asked = true;
        return answered(std::nullopt);
    });
    {
        std::lock_guard guard(open.route.lock);
        // 900 ms against the document's 300, so once the record's load has ended the document's
        // reply has had its turn too.
        open.route.nextDelayMs = 900;
        // A waiting room record, so taking it by mistake would turn the started flag checked below
        // to false.
        open.route.nextRecord = lobby(0);
    }
    // A refresh sets the loading state, unlike a silent poll; the last checks rely on that.
    click(named(open.screen, QStringLiteral("monitorRefresh")));
    click(named(open.screen, QStringLiteral("monitorPdf")));
    // The screen closes when the document request has reached the backend, so its reply is still
    // to come.
    QTRY_COMPARE(open.harness->count(QStringLiteral("GET"), kPdf), 1);
    practice_test::KeepAlive keep;
    open.screen->installEventFilter(&keep);
    open.harness->navigator->pop();
    // The document's reply comes back before the record's.
    QTRY_COMPARE(open.screen->runningLoads(), 0);
    // The late record is not taken: the screen still holds the running olympiad, loading.
    QVERIFY(open.screen->record()->started);
    // The loading state stays set because the late reply leaves the closed screen untouched, and
    // that includes ending the load.
    QVERIFY(open.screen->isLoading());
    QVERIFY(open.harness->snack().isEmpty());
    QVERIFY(!asked);
    open.screen->removeEventFilter(&keep);
    open.screen->deleteLater();
}

// The test class is declared in this source file, so the generated moc code has to be included
// right after; without it the Q_OBJECT parts would be undefined at link time.
TOVREL_REGISTER_TEST(OlympiadMonitorTest);
#include "olympiad_monitor_test.moc"
