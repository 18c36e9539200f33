/*
 * Checks the live monitor at two levels: the model alone, fed with events or a REST reply, and the
 * whole monitor against a fake HTTP backend. Model tests turn short text lines into events through
 * play() and compare the outcome as one-line strings from tableOf() and namesOf(). Monitor tests
 * register replies, await initSession() and compare the exact requests sent, the error text and
 * the resulting status. Their channel has an empty URL, so what they see comes from the REST
 * steps. Each test builds its own model or monitor; the captured log lines are the one state held
 * outside the tests.
 */
#include "live_test_util.h"

#include "state/live_monitor.h"

#include "support/app_fixture.h"
#include "support/held_reply.h"
#include "support/settled.h"
#include "support/test_main.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTcpServer>

#include <climits>

namespace {

using json::Json;

Json parse(const char *text)
{
    return Json::parse(text);
}

// The table in one line: "id:name:answered:score", in table order.
QString tableOf(const LiveMonitorModel &model)
{
    // A missing name shows as "-", so "a:-:0:9" is pupil a, unnamed, with nothing answered and
    // score 9. An empty table gives an empty string.
    QStringList rows;
    for (const LiveParticipant &p : model.participants())
        rows << QStringLiteral("%1:%2:%3:%4")
                    .arg(p.studentId, p.studentName.value_or(QStringLiteral("-")))
                    .arg(p.totalAnswered)
                    .arg(p.totalScore);
    return rows.join(QLatin1Char(' '));
}

// Names in board order, "-" for an entry without one. The reference is dereferenced unchecked, so
// it must point to a list, if only an empty one.
QString namesOf(const LiveLeaderboardRef &board)
{
    QStringList names;
    for (const LiveParticipant &p : *board)
        names << p.studentName.value_or(QStringLiteral("-"));
    return names.join(QLatin1Char(' '));
}

// Events as "name payload" lines, applied in order.
void play(LiveMonitorModel &model, const QStringList &events)
{
    for (const QString &line : events) {
        // Only the first space splits the line, so the JSON may contain spaces. A line without
        // one, such as "test_started", is sent with a null payload.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString name = space < 0 ? line : line.left(space);
        const Json payload = space < 0 ? Json() : Json::parse(line.mid(space + 1).toStdString());
        model.handleEvent(name, payload);
    }
}

// The mode ends up in the body that creates a session, where startUp() expects "triggered".
JonliTest liveTest(const QString &id, const QString &mode = QStringLiteral("triggered"))
{
    JonliTest test;
    test.id = id;
    test.startMode = mode;
    return test;
}

// A monitor whose channel goes nowhere, so these tests see the REST steps alone.
LiveChannelOptions nowhere()
{
    LiveChannelOptions options;
    options.url = QUrl();
    // Without this the client could go on retrying in the background while a test counts requests.
    options.socket.reconnection = false;
    return options;
}

QStringList requestLines(const FakeBackend &backend)
{
    QStringList lines;
    // The body is added only when there is one, so a GET reads "GET /path" and a POST "POST /path
    // {...}". The path keeps its percent escapes, which idsInPaths() relies on.
    for (const FakeBackend::Request &r : backend.requests())
        lines << (r.method + QLatin1Char(' ') + r.path +
                  (r.body.isEmpty() ? QString() : QLatin1Char(' ') + QString::fromUtf8(r.body)));
    return lines;
}

// A Qt message handler is a plain function pointer and cannot carry state, so the lines are
// gathered in this variable. Clear it before installing the handler.
QStringList captured;
void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // Messages of other categories are dropped while the handler is installed, so unrelated Qt
    // output cannot upset the comparison.
    if (QLatin1String(context.category) == QLatin1String("tovrel.live"))
        captured << message;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". QFETCH finds
// a column by its name, and the type must be the one given to addColumn. Qt Test fills no gaps
// either: a row needs a value for each column, in the order they were added.
class LiveMonitorTest : public QObject {
    Q_OBJECT
private slots:
    void participantRecords_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>(
            "fields"); // id name status current answered correct wrong percent score time rank
        // Numbers default to 0, while name, status and rank stay unset and print as "-". That
        // keeps "no rank" apart from rank 0.
        QTest::newRow("every key missing but the id") << R"({"studentId":"p1"})"
                                                      << "p1 - - 0 0 0 0 0 0 0 -";
        QTest::newRow("all keys")
            << R"({"studentId":"p1","studentName":"Ali","status":"active","currentQuestion":3,"totalAnswered":4,"correctAnswers":3,"wrongAnswers":1,"scorePercent":75.5,"totalScore":7.5,"totalTimeSeconds":61,"rank":2})"
            << "p1 Ali active 3 4 3 1 75.5 7.5 61 2";
        // 2.9 becomes 2 and -2.9 becomes -2, not -3, so this is neither rounding nor floor.
        QTest::newRow("fractions truncate toward zero")
            << R"({"studentId":"p1","totalAnswered":2.9,"currentQuestion":-2.9,"rank":1.99})"
            << "p1 - - -2 2 0 0 0 0 0 1";
        // Converting an out-of-range double to int is undefined in C++, so the reader has to clamp
        // first. The last number is 2^64 - 1, an integer that does not fit a signed 64-bit type
        // either.
        QTest::newRow("huge numbers are kept within int")
            << R"({"studentId":"p1","totalAnswered":1e300,"wrongAnswers":-1e300,"totalTimeSeconds":18446744073709551615})"
            << "p1 - - 0 2147483647 0 -2147483648 0 0 2147483647 -";
        // The lenient reading does not convert: the text "3" gives 0 answered, not 3, and true
        // gives 0 percent, not 1.
        QTest::newRow("values of the wrong kind read as missing")
            << R"({"studentId":"p1","studentName":5,"totalAnswered":"3","scorePercent":true,"rank":[1]})"
            << "p1 - - 0 0 0 0 0 0 0 -";
        // The id comes out empty, hence the leading space in the expected line. The model refuses
        // such a record, as events_data() shows.
        QTest::newRow("a numeric id is no id") << R"({"studentId":7})"
                                               << " - - 0 0 0 0 0 0 0 -";
    }
    void participantRecords()
    {
        // The order of this list must match the column comment in the data slot, since the fields
        // are compared as one joined string.
        QFETCH(QString, payload);
        QFETCH(QString, fields);
        const LiveParticipant p = LiveParticipant::read(Json::parse(payload.toStdString()), Reading::Lenient);
        const QString got = QStringList{p.studentId,
                                        p.studentName.value_or(QStringLiteral("-")),
                                        p.status.value_or(QStringLiteral("-")),
                                        QString::number(p.currentQuestion),
                                        QString::number(p.totalAnswered),
                                        QString::number(p.correctAnswers),
                                        QString::number(p.wrongAnswers),
                                        QString::number(p.scorePercent),
                                        QString::number(p.totalScore),
                                        QString::number(p.totalTimeSeconds),
                                        p.rank ? QString::number(*p.rank) : QStringLiteral("-")}
                                .join(QLatin1Char(' '));
        QCOMPARE(got, fields);
    }

    // Upserts, snapshots and the other events, each row from an empty model.
    void events_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("board");
        // Each accepted pupil record raises the revision by one, whichever event brought it, so
        // two events give 2.
        QTest::newRow("a new pupil is appended")
            << QStringList{R"(student_ready {"studentId":"a","studentName":"A"})",
                           R"(answer_submitted {"studentId":"b","studentName":"B","totalAnswered":1})"}
            << "a:A:0:0 b:B:1:0" << 2 << "waiting"
            << "";
        // The last event carries only an id and a score, so the name A and the 3 answers are lost:
        // the record is not merged with the old one. Pupil a still stands before b.
        QTest::newRow("a known pupil is replaced whole and keeps its place")
            << QStringList{R"(student_ready {"studentId":"a","studentName":"A","totalAnswered":3})",
                           R"(student_ready {"studentId":"b","studentName":"B"})",
                           R"(student_finished {"studentId":"a","totalScore":9})"}
            << "a:-:0:9 b:B:0:0" << 3 << "waiting"
            << "";
        // Four refused events leave the revision at 0, so a view that follows it is not told to
        // redraw.
        QTest::newRow("no studentId, a numeric one or not an object: no change")
            << QStringList{R"(student_status_changed {"studentName":"X"})",
                           R"(answer_submitted {"studentId":3})", R"(student_ready [{"studentId":"a"}])",
                           R"(student_finished "a")"}
            << "" << 0 << "waiting"
            << "";
        // Pupil a is gone because the snapshot does not hold it. Entries without an id are skipped
        // in the table, yet a board entry needs none: only the 7 is dropped there, and the sent
        // order D, C stays.
        QTest::newRow("a snapshot replaces the table, the board and the status")
            << QStringList{R"(student_ready {"studentId":"a","studentName":"A"})",
                           R"(snapshot {"participants":[{"studentId":"c","studentName":"C"},{"studentName":"no id"},5,{"studentId":"d","studentName":"D"}],"leaderboard":[{"studentName":"D"},7,{"studentName":"C"}],"status":"active"})"}
            << "c:C:0:0 d:D:0:0" << 2 << "active"
            << "D C";
        // The revision is 1, not 3: a board update and a status change do not count as table
        // changes.
        QTest::newRow("a snapshot without board or status keeps them")
            << QStringList{R"(leaderboard_updated [{"studentName":"L"}])", R"(test_started)",
                           R"(snapshot {"participants":[{"studentId":"a","studentName":"A"}]})"}
            << "a:A:0:0" << 1 << "active"
            << "L";
        // An empty list is a real answer and clears pupil a; the clearing counts as the second
        // change.
        QTest::newRow("a snapshot with no pupils empties the table")
            << QStringList{R"(student_ready {"studentId":"a"})", R"(snapshot {"participants":[]})"} << "" << 2
            << "waiting"
            << "";
        // The bare "snapshot" arrives with a null payload. Neither form clears the table or raises
        // the revision above the 1 of the first event.
        QTest::newRow("a snapshot that is not an object is ignored")
            << QStringList{R"(student_ready {"studentId":"a","studentName":"A"})", R"(snapshot [1])",
                           "snapshot"}
            << "a:A:0:0" << 1 << "waiting"
            << "";
        // Pupil a now has 5 points, but the board is not worked out again from the table; during
        // events it changes only by a board sent from the server.
        QTest::newRow("upserts leave the board alone")
            << QStringList{R"(leaderboard_updated [{"studentName":"L"}])",
                           R"(answer_submitted {"studentId":"a","studentName":"A","totalAnswered":5,"totalScore":5})"}
            << "a:A:5:5" << 1 << "waiting"
            << "L";
        QTest::newRow("a board that is not a list is ignored")
            << QStringList{R"(leaderboard_updated [{"studentName":"L"}])", R"(leaderboard_updated {"a":1})"}
            << "" << 0 << "waiting"
            << "L";
        // A snapshot may bring an ended session back to active, as no status is final. It holds no
        // participants here and still raises the revision to 1.
        QTest::newRow("the last status wins")
            << QStringList{"test_started", "session_ended", R"(snapshot {"status":"active"})"} << "" << 1
            << "active"
            << "";
        // A status that is not text, the 7, leaves "paused" standing, while both snapshots count
        // in the revision.
        QTest::newRow("an unknown status is kept as sent")
            << QStringList{R"(snapshot {"status":"paused"})", R"(snapshot {"status":7})"} << "" << 2
            << "paused"
            << "";
        // The channel's own "connect" event reaches the same handler and must pass through without
        // effect.
        QTest::newRow("unknown events change nothing")
            << QStringList{R"(student_left {"studentId":"a"})", R"(connect {})"} << "" << 0 << "waiting"
            << "";
    }
    void events()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, table);
        QFETCH(int, revision);
        QFETCH(QString, status);
        QFETCH(QString, board);
        // A fresh model starts with an empty table, revision 0, status "waiting" and an empty
        // board, which is what the rows without a matching event expect.
        LiveMonitorModel model;
        play(model, events);
        QCOMPARE(tableOf(model), table);
        QCOMPARE(model.revision.value(), revision);
        QCOMPARE(model.sessionStatus.value(), status);
        QCOMPARE(namesOf(model.leaderboard.value()), board);
    }

    void counts_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<int>("notified");
        // The second event names only joined, so ready, active and submitted drop from 2, 3 and 1
        // to 0. The 7.8 is cut to 7.
        QTest::newRow("overview replaces as a whole")
            << QStringList{R"(overview_updated {"ready":2,"active":3,"submitted":1,"joined":6})",
                           R"(overview_updated {"joined":7.8})"}
            << "0 0 0 7" << 2;
        // Unlike the status text, counts are not compared by value before listeners are told.
        QTest::newRow("the same counts again still notify")
            << QStringList{R"(overview_updated {"ready":1})", R"(overview_updated {"ready":1})"} << "1 0 0 0"
            << 2;
        // The refused event neither clears the counts nor notifies, so one signal remains from the
        // first event.
        QTest::newRow("a list is ignored")
            << QStringList{R"(overview_updated {"ready":1})", R"(overview_updated [5])"} << "1 0 0 0" << 1;
        // The second snapshot is accepted as such, but its counts are a list, so active stays 4
        // and no second signal follows.
        QTest::newRow("a snapshot's counts, when an object")
            << QStringList{R"(snapshot {"counts":{"active":4}})", R"(snapshot {"counts":[1]})"} << "0 4 0 0"
            << 1;
    }
    void counts()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, counts);
        QFETCH(int, notified);
        LiveMonitorModel model;
        // Connected before the events are played, so the count covers each change from the initial
        // state on.
        QSignalSpy spy(&model.counts, &ObservableBase::changed);
        play(model, events);
        const LiveCounts &c = *model.counts.value();
        QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(c.ready).arg(c.active).arg(c.submitted).arg(c.joined),
                 counts);
        QCOMPARE(spy.count(), notified);
    }

    // Texts compare by value: a status set twice tells its listeners once.
    void statusNotifiesOnChangeOnly()
    {
        LiveMonitorModel model;
        QSignalSpy spy(&model.sessionStatus, &ObservableBase::changed);
        play(model, {"test_started", "test_started", R"(snapshot {"status":"active"})", "session_ended"});
        // The changes are waiting to active and active to ended; the repeated test_started and the
        // snapshot with the same status are silent.
        QCOMPARE(spy.count(), 2);
    }

    void lastSeenFollowsEachRecord()
    {
        LiveMonitorModel model;
        QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
        // The model asks this function for the time. It captures now by reference, so moving the
        // local variable moves the model's clock without any waiting.
        model.clock = [&now] { return now; };
        play(model, {R"(student_ready {"studentId":"a"})"});
        now = now.addSecs(5);
        play(model, {R"(student_ready {"studentId":"b"})"});
        QCOMPARE(*model.lastSeen(QStringLiteral("a")), QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        QCOMPARE(*model.lastSeen(QStringLiteral("b")), QDateTime(QDate(2026, 3, 1), QTime(9, 0, 5)));
        // A snapshot clears the table but not the times; each pupil it holds gets the snapshot's time.
        now = now.addSecs(5);
        play(model, {R"(snapshot {"participants":[{"studentId":"b"}]})"});
        QCOMPARE(*model.lastSeen(QStringLiteral("a")), QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        QCOMPARE(*model.lastSeen(QStringLiteral("b")), QDateTime(QDate(2026, 3, 1), QTime(9, 0, 10)));
    }

    void monitorData_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("ready");
        QTest::addColumn<int>("revision");
        // A has the best score but answered nothing, so it is left out. D leads with 7; B and C
        // tie at 5, and C comes first with 40 seconds against 80. The board in the reply is not
        // used, unlike the one in a snapshot event. The table itself keeps the order sent.
        QTest::newRow("local board: answered only, score down, then time up")
            << R"({"participants":[{"studentId":"a","studentName":"A","totalAnswered":0,"totalScore":9},{"studentId":"b","studentName":"B","totalAnswered":2.9,"totalScore":5,"totalTimeSeconds":80},{"studentId":"c","studentName":"C","totalAnswered":1,"totalScore":5,"totalTimeSeconds":40},{"studentId":"d","studentName":"D","totalAnswered":3,"totalScore":7}],"counts":{"ready":1},"session":{"status":"active"},"leaderboard":[{"studentName":"ignored"}]})"
            << "a:A:0:9 b:B:2:5 c:C:1:5 d:D:3:7"
            << "D C B"
            << "active" << 1 << 1;
        // The later record for a replaces the earlier one in place, so the name is A2 but a still
        // stands before b.
        QTest::newRow("a repeated id keeps its first place, a missing one is skipped")
            << R"({"participants":[{"studentId":"a","studentName":"A1"},{"studentName":"none"},{"studentId":"b","studentName":"B"},{"studentId":"a","studentName":"A2"}]})"
            << "a:A2:0:0 b:B:0:0"
            << ""
            << "waiting" << 0 << 1;
        // Missing or unusable parts keep the starting values, and the load still counts as
        // complete with revision 1.
        QTest::newRow("no participants, counts not an object, session without status")
            << R"({"counts":[1],"session":{}})"
            << ""
            << ""
            << "waiting" << 0 << 1;
        // A snapshot event would skip the 5 and go on. Here pupil a is already stored when the
        // load stops, b, the counts and the status are not reached, and the revision stays 0.
        QTest::newRow("an entry that is not an object stops the load there")
            << R"({"participants":[{"studentId":"a","studentName":"A"},5,{"studentId":"b"}],"counts":{"ready":3},"session":{"status":"active"}})"
            << "a:A:0:0"
            << ""
            << "waiting" << 0 << 0;
        // Participants are applied before the counts, so a is in the table. It has answered once,
        // yet the board is empty: the load ended before the board was built.
        QTest::newRow("a value of the wrong kind stops the load there")
            << R"({"participants":[{"studentId":"a","totalAnswered":1}],"counts":{"ready":"two"}})"
            << "a:-:1:0"
            << ""
            << "waiting" << 0 << 0;
        QTest::newRow("participants not a list") << R"({"participants":{"a":1},"counts":{"ready":3}})"
                                                 << ""
                                                 << ""
                                                 << "waiting" << 0 << 0;
    }
    void monitorData()
    {
        QFETCH(QString, reply);
        QFETCH(QString, table);
        QFETCH(QString, board);
        QFETCH(QString, status);
        QFETCH(int, ready);
        QFETCH(int, revision);
        LiveMonitorModel model;
        // The two broken kinds of reply must not throw out of this call, or their rows would fail
        // here instead of showing what was kept.
        model.applyMonitorData(Json::parse(reply.toStdString()));
        QCOMPARE(tableOf(model), table);
        QCOMPARE(namesOf(model.leaderboard.value()), board);
        QCOMPARE(model.sessionStatus.value(), status);
        QCOMPARE(model.counts.value()->ready, ready);
        QCOMPARE(model.revision.value(), revision);
    }

    // The traces are there for a developer who turns them on; a teacher's output stays quiet.
    void diagnosticLines()
    {
        const QStringList events{R"(snapshot {"participants":[{"studentId":"a"},{"x":1}]})",
                                 R"(answer_submitted {"studentId":"a"})",
                                 R"(leaderboard_updated [{},{},{}])",
                                 R"(overview_updated {"ready":1})",
                                 "test_started",
                                 "session_ended",
                                 R"(student_ready {"noid":1})"};
        // The list outlives a single test run, so leftovers are cleared before the first pass.
        captured.clear();
        QtMessageHandler previous = qInstallMessageHandler(capture);
        {
            LiveMonitorModel quiet;
            play(quiet, events);
        }
        // The handler is put back before comparing, so that a failure message from QCOMPARE is
        // printed and not swallowed by capture().
        qInstallMessageHandler(previous);
        QCOMPARE(captured, QStringList());

        // Filter rules are global to the process; they are reset below right after the second
        // pass, so that later tests run quiet again.
        QLoggingCategory::setFilterRules(QStringLiteral("tovrel.live.debug=true"));
        LiveMonitorModel model;
        previous = qInstallMessageHandler(capture);
        play(model, events);
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // Seven events give three lines: counts, status changes and a refused record are not
        // traced. The snapshot reports n=2 because it counts the entry without an id too, and
        // rev=2 follows from the snapshot being change 1.
        QCOMPARE(captured, (QStringList{"[WS RECEIVED] snapshot n=2  [UI UPDATED]",
                                        "[WS RECEIVED] answer_submitted student=a  [UI UPDATED] rev=2",
                                        "[WS RECEIVED] leaderboard_updated n=3  [UI UPDATED]"}));
    }

    void studentDetail()
    {
        // The first answer has no questionIndex and no isCorrect; the second has only those two.
        // Together they show each default next to a given value.
        const LiveStudentDetail detail = LiveStudentDetail::read(parse(
            R"({"participant":{"studentId":"p1","studentName":"Ali"},"answers":[{"selectedAnswer":"A","correctAnswer":"B","timeSpentSeconds":3.5},{"questionIndex":7,"isCorrect":true}]})"));
        QCOMPARE(detail.participant.studentName.value(), QStringLiteral("Ali"));
        QCOMPARE(detail.answers.size(), 2);
        QCOMPARE(detail.answers[0].questionIndex, 0); // its position
        QCOMPARE(detail.answers[0].timeSpentSeconds, 3.5);
        // A missing isCorrect reads as false.
        QVERIFY(!detail.answers[0].isCorrect);
        // A given index wins over the position, which would be 1.
        QCOMPARE(detail.answers[1].questionIndex, 7);
        QVERIFY(!detail.answers[1].selectedAnswer);
        // Only the answers may be missing. Without a participant, or with an answer that is not an
        // object, the read throws, unlike the lenient reading of single records above.
        QVERIFY(LiveStudentDetail::read(parse(R"({"participant":{}})")).answers.isEmpty());
        QVERIFY_THROWS_EXCEPTION(TypeError, LiveStudentDetail::read(parse(R"({"answers":[]})")));
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 LiveStudentDetail::read(parse(R"({"participant":{},"answers":[1]})")));
    }

    // Find, then create when there is none; what the start-up shows for each reply.
    void startUp_data()
    {
        QTest::addColumn<int>("findStatus");
        QTest::addColumn<QByteArray>("findBody");
        QTest::addColumn<int>("createStatus");
        QTest::addColumn<QByteArray>("createBody");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("status");
        // The three possible requests in the order they may be sent. The expected list of a row
        // shows where the start-up stopped.
        const QString find = QStringLiteral("GET /live-session/content/jt_1");
        const QString create =
            QStringLiteral(R"(POST /live-session {"contentId":"jt_1","mode":"triggered"})");
        const QString load = QStringLiteral("GET /live-session/ls1/monitor");
        QTest::newRow("no session yet (404): created")
            << 404 << QByteArray(R"({"message":"not found"})") << 201
            << QByteArray(R"({"id":"ls1","status":"waiting"})") << QStringList{find, create, load} << ""
            << "waiting";
        // Create status 0 marks a row in which no POST is expected; one sent by mistake would show
        // up in the request list.
        QTest::newRow("found, with its status") << 200 << QByteArray(R"({"id":"ls1","status":"active"})") << 0
                                                << QByteArray() << QStringList{find, load} << ""
                                                << "active";
        QTest::newRow("found without status: waiting")
            << 200 << QByteArray(R"({"id":"ls1"})") << 0 << QByteArray() << QStringList{find, load} << ""
            << "waiting";
        // A successful reply without a usable session counts as "none yet", the same as a 404, and
        // leads to the POST.
        QTest::newRow("empty reply: created") << 200 << QByteArray() << 201 << QByteArray(R"({"id":"ls1"})")
                                              << QStringList{find, create, load} << ""
                                              << "waiting";
        QTest::newRow("a list: created") << 200 << QByteArray("[1]") << 201 << QByteArray(R"({"id":"ls1"})")
                                         << QStringList{find, create, load} << ""
                                         << "waiting";
        // The status of the unusable reply is dropped with it: the result is "waiting", not
        // "active".
        QTest::newRow("an object without a text id: created")
            << 200 << QByteArray(R"({"id":12,"status":"active"})") << 201 << QByteArray(R"({"id":"ls1"})")
            << QStringList{find, create, load} << ""
            << "waiting";
        // A working creation reply is registered on purpose, so only the monitor's own decision
        // keeps the POST from being sent. After a 500 a session may well exist, and creating one
        // could make a second.
        QTest::newRow("a server failure is shown, no second session")
            << 500 << QByteArray(R"({"message":"db down"})") << 201 << QByteArray(R"({"id":"ls1"})")
            << QStringList{find} << "ApiException(500): db down"
            << "waiting";
        QTest::newRow("a refusal is shown")
            << 403 << QByteArray(R"({"message":"not yours"})") << 201 << QByteArray(R"({"id":"ls1"})")
            << QStringList{find} << "ApiException(403): not yours"
            << "waiting";
        // Only the creation's error is shown; the 404 before it is a normal answer at that step.
        QTest::newRow("creation refused")
            << 404 << QByteArray() << 400 << QByteArray(R"({"message":"rad etildi"})")
            << QStringList{find, create} << "ApiException(400): rad etildi"
            << "waiting";
        // After the creation there is no further step to fall back on, so a reply without an id
        // becomes the error and the monitor data is not requested.
        QTest::newRow("created without an id")
            << 404 << QByteArray() << 201 << QByteArray(R"({"status":"waiting"})")
            << QStringList{find, create} << "TypeError: live session reference without a text id"
            << "waiting";
        QTest::newRow("created with an empty id")
            << 404 << QByteArray() << 201 << QByteArray(R"({"id":""})") << QStringList{find, create}
            << "TypeError: live session reference without a text id"
            << "waiting";
    }
    void startUp()
    {
        QFETCH(int, findStatus);
        QFETCH(QByteArray, findBody);
        QFETCH(int, createStatus);
        QFETCH(QByteArray, createBody);
        QFETCH(QStringList, requests);
        QFETCH(QString, error);
        QFETCH(QString, status);
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onText("GET", "/live-session/content/jt_1", findStatus, findBody, "application/json");
        f.backend.onText("POST", "/live-session", createStatus, createBody, "application/json");
        f.backend.onJson("GET", "/live-session/ls1/monitor", 200,
                         parse(R"({"participants":[{"studentId":"p"}]})"));
        LiveMonitor monitor(*f.api, liveTest(QStringLiteral("jt_1")), nowhere());
        // Attached after construction, so a single signal with loading false at the end means that
        // it began as true and went down once, on failure as well as on success.
        QSignalSpy loading(&monitor.loading, &ObservableBase::changed);
        await(monitor.initSession());
        QCOMPARE(requestLines(f.backend), requests);
        QCOMPARE(monitor.startupError.value(), error);
        QCOMPARE(monitor.model.sessionStatus.value(), status);
        QVERIFY(!monitor.loading.value());
        QCOMPARE(loading.count(), 1);
        // The channel opens only after a start-up that found its session.
        QCOMPARE(monitor.channel() != nullptr, error.isEmpty());
        // The one pupil comes from the monitor reply, so a table of 1 shows that the load ran and
        // 0 that it was not reached.
        QCOMPARE(monitor.model.participants().size(), error.isEmpty() ? 1 : 0);
    }

    void unreachableBackendIsTheStartUpError()
    {
        quint16 port = 0;
        {
            // Listening and closing again yields a port that nothing answers on, so the connection
            // is refused at once instead of running into a timeout.
            QTcpServer free;
            free.listen(QHostAddress::LocalHost);
            port = free.serverPort();
        }
        // Declared before the preferences so that it is destroyed after them; the directory is
        // deleted with this object.
        QTemporaryDir folder;
        Preferences preferences(folder.filePath(QStringLiteral("p.ini")));
        ApiService api(preferences, std::make_unique<MemoryTokenVault>(),
                       QStringLiteral("http://127.0.0.1:%1").arg(port));
        LiveMonitor monitor(api, liveTest(QStringLiteral("jt_1")), nowhere());
        await(monitor.initSession());
        // Only the prefix is compared, since the rest of the text depends on the system's socket
        // error.
        QVERIFY2(monitor.startupError.value().startsWith(QStringLiteral("ClientException: ")),
                 qPrintable(monitor.startupError.value()));
        QVERIFY(!monitor.channel());
    }

    // Ids go into paths as one segment each; an empty one is refused before any request.
    void idsInPaths()
    {
        ApiFixture f(QStringLiteral("tok"));
        // One handler answers the three kinds of request. The session id it hands out holds a
        // slash, a space, a question mark and a hash, each of which would change the URL if sent
        // unescaped.
        f.backend.onPrefix("GET", "/live-session/", [](const FakeBackend::Request &r) {
            if (r.route.startsWith(QLatin1String("/live-session/content/")))
                return FakeBackend::json(200, parse("{\"id\":\"s/1 ?#\"}"));
            if (r.route.endsWith(QLatin1String("/detail")))
                return FakeBackend::json(200, parse(R"({"participant":{"studentId":"p/2"}})"));
            return FakeBackend::json(200, Json::object());
        });
        // Escaping the slashes turns "a/../b c" into the single segment a%2F..%2Fb%20c, so the two
        // dots cannot climb to another path.
        LiveMonitor monitor(*f.api, liveTest(QStringLiteral("a/../b c")), nowhere());
        await(monitor.initSession());
        QCOMPARE(monitor.startupError.value(), QString());
        // No failure text means success. The call needs initSession() first, as the session id in
        // its path comes from the start-up.
        QVERIFY(failureOf(monitor.studentDetail(QStringLiteral("p/2"))) == std::nullopt);
        QCOMPARE(requestLines(f.backend),
                 (QStringList{"GET /live-session/content/a%2F..%2Fb%20c",
                              "GET /live-session/s%2F1%20%3F%23/monitor",
                              "GET /live-session/s%2F1%20%3F%23/student/p%2F2/detail"}));

        // Start from zero, so the final count shows that neither of the two empty ids below led to
        // a request.
        f.backend.clearRequests();
        QCOMPARE(failureOf(monitor.studentDetail(QString())),
                 QStringLiteral("Invalid argument(s): empty id"));
        // The same refusal reaches the user differently: studentDetail() fails with it, while the
        // start-up stores it in startupError.
        LiveMonitor unnamed(*f.api, liveTest(QString()), nowhere());
        await(unnamed.initSession());
        QCOMPARE(unnamed.startupError.value(), QStringLiteral("Invalid argument(s): empty id"));
        QCOMPARE(f.backend.requestCount(), 0);
    }

    void startAndEnd()
    {
        ApiFixture f(QStringLiteral("tok"));
        f.backend.onJson("GET", "/live-session/content/jt_1", 200,
                         parse(R"({"id":"ls1","status":"waiting"})"));
        f.backend.onJson("GET", "/live-session/ls1/monitor", 200, Json::object());
        f.backend.onJson("POST", "/live-session/ls1/start", 500, parse(R"({"message":"later"})"));
        LiveMonitor monitor(*f.api, liveTest(QStringLiteral("jt_1")), nowhere());
        await(monitor.initSession());
        // The call returns the error text instead of throwing, and nothing on success.
        QCOMPARE(await(monitor.startSession()),
                 std::optional<QString>(QStringLiteral("ApiException(500): later")));
        // The status moves only after the server has agreed, so a failed start leaves the button
        // state as it was.
        QCOMPARE(monitor.model.sessionStatus.value(), QStringLiteral("waiting"));
        // Registering the same route again replaces the earlier reply, which lets one monitor go
        // through failure and success in turn.
        f.backend.onJson("POST", "/live-session/ls1/start", 200, parse(R"({"status":"active"})"));
        QCOMPARE(await(monitor.startSession()), std::nullopt);
        QCOMPARE(monitor.model.sessionStatus.value(), QStringLiteral("active"));
        // A success reply must still be an object.
        f.backend.onText("POST", "/live-session/ls1/end", 200, "", "application/json");
        // Status 200 with an empty body is a failure here, and the session stays active.
        QVERIFY(await(monitor.endSession())->startsWith(QStringLiteral("TypeError: ")));
        QCOMPARE(monitor.model.sessionStatus.value(), QStringLiteral("active"));
        f.backend.onJson("POST", "/live-session/ls1/end", 200, Json::object());
        QCOMPARE(await(monitor.endSession()), std::nullopt);
        // The reply held no status, so "ended" is set by the monitor itself. The request below
        // carries an empty object as its body, not nothing.
        QCOMPARE(monitor.model.sessionStatus.value(), QStringLiteral("ended"));
        QCOMPARE(requestLines(f.backend).last(), QStringLiteral("POST /live-session/ls1/end {}"));
    }

    // A monitor closed while its start-up waits opens nothing and sends nothing more.
    void closedDuringStartUp()
    {
        ApiFixture f(QStringLiteral("tok"));
        auto held = std::make_shared<ReplyGate>();
        f.backend.on("GET", "/live-session/content/jt_1",
                     heldReply(held, 404, parse(R"({"message":"none"})")));
        auto *monitor = new LiveMonitor(*f.api, liveTest(QStringLiteral("jt_1")), nowhere());
        // The test holds the task, so the start-up can outlive the monitor that began it and be
        // awaited afterwards.
        Task<> startUp = monitor->initSession();
        // Wait until the request has reached the backend; deleting earlier could cancel it before
        // it was sent, and the test would prove nothing.
        QVERIFY(f.backend.waitForRequests(1));
        delete monitor;
        // The reply is a 404, which normally leads to the POST that creates a session. The count
        // of 1 below shows that the start-up stopped instead.
        held->open();
        await(std::move(startUp));
        // Let outstanding traffic settle before counting, or a POST sent late would be missed.
        QVERIFY(networkIdle(*f.api));
        QCOMPARE(f.backend.requestCount(), 1);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included below
// it.
TOVREL_REGISTER_TEST(LiveMonitorTest);

#include "live_monitor_test.moc"
