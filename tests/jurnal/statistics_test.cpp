/*
 * Checks the statistics pages of a group and of one homework, from reading the JSON replies up to
 * the widgets on the screen. The model tests pass Json straight to the readers and compare
 * numbers. The screen tests register replies on a FakeBackend through the Harness, push a screen,
 * wait with settled() and then find widgets by object name. A later step may replace a route on
 * the same backend to steer the next load, and this has to happen before the click that starts it.
 * The requests the backend recorded show what the screen sent and how often.
 */
#include "support/test_main.h"

#include "journal_support.h"
#include "pupils_support.h"

#include "models/journal_stats.h"
#include "screens/jurnal/guruh_statistika_screen.h"
#include "screens/jurnal/journal_parts.h"
#include "screens/jurnal/vazifa_statistika_screen.h"
#include "services/errors.h"
#include "support/settled.h"
#include "widgets/bottom_sheet.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/web_avatar.h"

#include <QBuffer>
#include <QPlainTextEdit>
#include <QPointer>

using namespace journal;

namespace {

// Encodes a real picture in memory, so the avatar has something it can decode. The text "nope",
// served under the same content type in groupScreen, is the counterpart that downloads but cannot
// be decoded.
QByteArray png()
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save needs a device that is open for writing. The buffer writes through to bytes,
    // which holds the whole PNG once save returns.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Starts from a sample group and replaces just the id and the name, so the other fields keep a
// form Guruh::fromJson accepts. The id must stay "g1", because the statistics routes below contain
// it.
Guruh groupG1()
{
    Json data = sampleGroups()[0]["data"];
    data["id"] = "g1";
    data["name"] = "7-A";
    return Guruh::fromJson(data);
}

// The id is part of the homework routes below. The name "Kasrlar" differs on purpose from the
// "Kasrlar testi" of the stats reply, so the title check can tell which of the two is shown.
Vazifa homeworkH1()
{
    Vazifa v;
    v.id = QStringLiteral("h1");
    v.guruhId = QStringLiteral("g1");
    v.contentType = QStringLiteral("test");
    v.contentName = QStringLiteral("Kasrlar");
    return v;
}

// Flattens the figure boxes of one object name into "label=value" texts, such as "Jami=4". One
// list comparison then covers labels, values, order and number of boxes.
QStringList figures(const QWidget *within, const QString &name)
{
    QStringList out;
    for (FigureBox *box : within->findChildren<FigureBox *>(name))
        out << box->label() + QLatin1Char('=') + box->value();
    return out;
}

// Returns false when the wait times out. It looks at the loading flag alone, so it passes at once
// if the load has not begun; where a load follows another request, wait for that request's trace
// first.
template <typename Screen> bool settled(Screen *screen)
{
    return shell::waitUntil([screen] { return !screen->isLoading(); });
}

// Builds a pupil as the stats reply carries it. Keys in extra are laid over the three basic ones,
// so a repeated key takes the value from extra. The name becomes "Pupil p1" for the id "p1", which
// the snack and recipient checks rely on.
Json statPupil(const char *id, const char *status, Json extra = Json::object())
{
    Json p{{"studentId", id}, {"studentName", std::string("Pupil ") + id}, {"status", status}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// Reads the pupil ids back from the object names of the rows. findChildren ignores visibility, so
// rows of another tab that were merely hidden would be listed too and fail the tab checks.
QStringList rowIds(const QWidget *screen)
{
    QStringList ids;
    for (QAbstractButton *row : screen->findChildren<QAbstractButton *>())
        if (row->objectName().startsWith(QLatin1String("statPupil_")))
            ids << row->objectName().mid(int(strlen("statPupil_")));
    return ids;
}

} // namespace

// Qt Test runs the private slots one by one and feeds a slot from the table of the same name
// ending in _data. The class has no fields, and the screen tests build their own Harness, so no
// case depends on an earlier one.
class StatisticsTest : public QObject {
    Q_OBJECT

private slots:
    // Averages leave out values not above 0 and drop the fraction; the star total counts everyone.
    void groupSummary_data()
    {
        QTest::addColumn<QList<qint64>>("tests");
        QTest::addColumn<QList<qint64>>("stars");
        QTest::addColumn<qint64>("average");
        QTest::addColumn<qint64>("total");
        // The zero does not count as a third pupil: (80 + 60) / 2 is 70, not 46. The stars are 1 +
        // 2 + 3 = 6, the pupil with the zero test included.
        QTest::newRow("a zero left out")
            << QList<qint64>{80, 0, 60} << QList<qint64>{1, 2, 3} << qint64(70) << qint64(6);
        // With no value above 0 the divisor would be 0, so the average has to come out as 0
        // without a division.
        QTest::newRow("all zero") << QList<qint64>{0, 0} << QList<qint64>{0, 0} << qint64(0) << qint64(0);
        // 33 + 34 = 67, and 67 / 2 gives 33 with the half dropped. Unlike percentages, negative
        // stars do count: -2 + 5 = 3.
        QTest::newRow("integer division")
            << QList<qint64>{33, 34} << QList<qint64>{-2, 5} << qint64(33) << qint64(3);
        // The -50 is dropped from both the sum and the divisor, which leaves 90 / 1. The star list
        // is empty, so that pupil has 0 stars.
        QTest::newRow("negative left out")
            << QList<qint64>{-50, 90} << QList<qint64>{} << qint64(90) << qint64(0);
        QTest::newRow("nobody") << QList<qint64>{} << QList<qint64>{} << qint64(0) << qint64(0);
    }
    void groupSummary()
    {
        QFETCH(QList<qint64>, tests);
        QFETCH(QList<qint64>, stars);
        QFETCH(qint64, average);
        QFETCH(qint64, total);
        QList<GroupStatPupil> pupils;
        // The two lists may differ in length. QList::value gives 0 past the end, so the shorter
        // column is filled up with zeros.
        for (int i = 0; i < std::max(tests.size(), stars.size()); ++i) {
            GroupStatPupil p;
            p.testPercent = tests.value(i);
            p.totalStars = stars.value(i);
            pupils << p;
        }
        const GroupStatSummary summary = GroupStatSummary::of(pupils);
        QCOMPARE(summary.testAverage, average);
        // No pupil here has a video percentage, so this also shows that the test figures do not
        // leak into the video average.
        QCOMPARE(summary.videoAverage, qint64(0));
        QCOMPARE(summary.starTotal, total);
    }

    // The rules for reading one pupil: a missing field gets a default, a fraction is cut off, and
    // a value of the wrong type throws TypeError instead of turning into a default.
    void pupilReading()
    {
        const GroupStatPupil empty = GroupStatPupil::fromJson(Json::object());
        // A missing name becomes the general word for a pupil, and a missing subscription status
        // counts as active.
        QCOMPARE(empty.fullName, QStringLiteral("O'quvchi"));
        QVERIFY(empty.active);
        // Upper-case "ACTIVE" has to be accepted. Fractions are cut towards zero: 75.9 becomes 75,
        // 2.9 becomes 2, and -3.5 becomes -3, where rounding down would give -4.
        const GroupStatPupil read = GroupStatPupil::fromJson(J(
            R"({"subscriptionStatus":"ACTIVE","averageTestPercent":75.9,"averageVideoPercent":-3.5,"totalStars":2.9})"));
        QVERIFY(read.active);
        QCOMPARE(read.testPercent, qint64(75));
        QCOMPARE(read.videoPercent, qint64(-3));
        QCOMPARE(read.totalStars, qint64(2));
        QVERIFY(!GroupStatPupil::fromJson(J(R"({"subscriptionStatus":"expired"})")).active);
        QVERIFY_THROWS_EXCEPTION(TypeError, GroupStatPupil::fromJson(J(R"({"totalStars":"many"})")));
        // A reply without a pupil list means an empty group, but a reply that is itself an array
        // has the wrong shape and throws.
        QVERIFY(GroupStatPupil::listFromReply(Json::object()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(TypeError, GroupStatPupil::listFromReply(Json::array()));
    }

    // One table serves two functions: isDate chooses between statDateText and nameInitials for the
    // same input column.
    void initialsAndDates_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isDate");
        QTest::newRow("default name") << "O'quvchi"
                                      << "O" << false;
        // A name of blanks has no letter to take, so a question mark stands in for it.
        QTest::newRow("blanks") << "   "
                                << "?" << false;
        // Double blanks and tabs separate words like a single blank. The first two words give the
        // letters, put into upper case, and the third is ignored.
        QTest::newRow("three words") << "ali  vali\tsoli"
                                     << "AV" << false;
        QTest::newRow("date alone") << "2024-03-05"
                                    << "05.03.2024" << true;
        QTest::newRow("blank for T") << "2024-03-05 23:30:00"
                                     << "05.03.2024" << true;
        // 23:30 at +05:00 is 18:30 UTC, still the 5th. Turning it into the local time of a zone
        // six hours ahead of UTC would show the 6th.
        QTest::newRow("zoned, by its UTC date") << "2024-03-05T23:30:00+05:00"
                                                << "05.03.2024" << true;
        QTest::newRow("unreadable") << "yesterday"
                                    << "-" << true;
    }
    void initialsAndDates()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QFETCH(bool, isDate);
        QCOMPARE(isDate ? statDateText(input) : nameInitials(input), expected);
        // A missing date looks the same as an unreadable one. This line does not use the row's
        // input, so it is simply repeated for each row.
        QCOMPARE(statDateText(std::nullopt), QStringLiteral("-"));
    }

    // The header, the cards and their photos: a backend photo is fetched whole and without the
    // token; a photo that cannot be had, or of another scheme, shows the initials.
    void groupScreen()
    {
        // The broken photo is answered with status 200 and an image type, so the download itself
        // succeeds and the failure comes from decoding. The three pupils cover a full record, a
        // blank name with a blocked subscription, and a nearly empty record.
        Harness h([](FakeBackend &b) {
            b.onText("GET", "/media/a.png", 200, png(), "image/png");
            b.onText("GET", "/media/broken.png", 200, "nope", "image/png");
            Json reply = J(R"({"students":[
                        {"fullName":"Ali Valiyev","phone":"+998901112233","profilePhoto":"/media/a.png",
                         "joinedAt":"2024-03-05","averageTestPercent":80,"averageVideoPercent":120,"totalStars":3},
                        {"fullName":"   ","profilePhoto":"/media/broken.png","subscriptionStatus":"blocked",
                         "averageTestPercent":0,"averageVideoPercent":-10,"totalStars":2},
                        {"averageTestPercent":60.7}]})");
            // The third photo points to a local file instead of the backend. It has to end without
            // a picture, showing the initial of the default name.
            reply["students"][2]["profilePhoto"] = "file:///etc/hostname";
            b.onJson("GET", "/teacher/groups/g1/statistics", 200, reply);
        });
        auto *screen = h.push(new GuruhStatistikaScreen(groupG1()));
        QVERIFY(settled(screen));
        QCOMPARE(labelText(screen, "statistikaCount"), QStringLiteral("3 o'quvchi"));
        // Tests: 80 and 60.7 cut to 60 give 70, with the 0 left out. Videos: 120 is the one value
        // above 0, since -10 and the missing one do not count. Stars: 3 + 2 + 0 = 5.
        QCOMPARE(figures(screen, "headerStat"),
                 (QStringList{"O'rt. test=70%", "O'rt. video=120%", "Yulduzlar=⭐ 5"}));
        const QList<QWidget *> cards = screen->findChildren<QWidget *>(QStringLiteral("pupilStatCard"));
        QCOMPARE(cards.size(), 3);
        QCOMPARE(labelText(cards[0], "pupilPhone"), QStringLiteral("+998901112233"));
        QCOMPARE(labelText(cards[0], "pupilJoined"), QStringLiteral("Qo'shildi: 05.03.2024"));
        QCOMPARE(labelText(cards[0], "pupilStatus"), QStringLiteral("🟢 Faol"));
        QCOMPARE(labelText(cards[1], "pupilStatus"), QStringLiteral("🔴 Nofaol"));
        // Without a phone number the label is not created at all, rather than left empty.
        QVERIFY(!child(cards[1], "pupilPhone"));
        QCOMPARE(labelText(cards[2], "pupilName"), QStringLiteral("O'quvchi"));
        QCOMPARE(labelText(cards[2], "pupilJoined"), QStringLiteral("Qo'shildi: -"));
        // A bar is clamped, the number is not.
        QWidget *video = child(cards[0], "videoRow");
        QCOMPARE(labelText(video, "progressValue"), QStringLiteral("120%"));
        // The share runs from 0.0 to 1.0. So 120% is cut to 1.0 here and -10% is raised to 0.0
        // below, while the texts keep the real numbers.
        QCOMPARE(child(video, "progressBar")->property("share").toDouble(), 1.0);
        QWidget *negative = child(cards[1], "videoRow");
        QCOMPARE(labelText(negative, "progressValue"), QStringLiteral("-10%"));
        QCOMPARE(child(negative, "progressBar")->property("share").toDouble(), 0.0);

        QList<WebAvatar *> avatars;
        for (QWidget *card : cards)
            avatars << child<WebAvatar>(card, "pupilAvatar");
        // The photos load after the statistics, so settled() does not cover them and they need a
        // wait of their own.
        QVERIFY(shell::waitUntil([&] { return !avatars[0]->isLoading() && !avatars[1]->isLoading(); }));
        QVERIFY(avatars[0]->hasPicture());
        // The reply holds a relative path, and the avatar must carry it joined to the backend's
        // base address.
        QCOMPARE(avatars[0]->photo(), h.fixture.backend.baseUrl() + QStringLiteral("/media/a.png"));
        QVERIFY(!avatars[1]->hasPicture());
        // A blank name gives "?", whereas the missing name of the third pupil is first replaced by
        // "O'quvchi" and so gives "O".
        QCOMPARE(avatars[1]->initials(), QStringLiteral("?"));
        QVERIFY(!avatars[2]->hasPicture());
        QCOMPARE(avatars[2]->initials(), QStringLiteral("O"));
        for (const FakeBackend::Request &r : h.fixture.backend.requests())
            if (r.route.startsWith(QLatin1String("/media/")))
                QVERIFY2(!r.hasHeader(QStringLiteral("Authorization")), qPrintable(r.route));
        // Exactly one request shows that the picture was not fetched in parts and not fetched
        // again.
        QCOMPARE(requestsTo(h.fixture.backend, "GET", "/media/a.png").size(), 1);
    }

    // Takes one screen through three loads: an empty reply, a failure after refresh, and a success
    // after retry. The count of 3 at the end shows that the screen does not repeat a failed
    // request by itself.
    void groupScreenEmptyAndError()
    {
        Harness h(
            [](FakeBackend &b) { b.onJson("GET", "/teacher/groups/g1/statistics", 200, Json::object()); });
        auto *screen = h.push(new GuruhStatistikaScreen(groupG1()));
        QVERIFY(settled(screen));
        QCOMPARE(labelText(screen, "statistikaCount"), QStringLiteral("0 o'quvchi"));
        QCOMPARE(figures(screen, "headerStat"),
                 (QStringList{"O'rt. test=0%", "O'rt. video=0%", "Yulduzlar=⭐ 0"}));
        QCOMPARE(child<EmptyState>(screen, "statistikaEmpty")->title()->text(),
                 QStringLiteral("Guruhda o'quvchilar yo'q"));

        // The route is replaced while the screen is open, and before the click, so the refresh
        // already meets the 503.
        h.fixture.backend.onJson("GET", "/teacher/groups/g1/statistics", 503, Json{{"message", "later"}});
        click(child(screen, "GuruhStatistikaScreenRefresh"));
        QVERIFY(settled(screen));
        auto *error = child<LoadErrorView>(screen, "GuruhStatistikaScreenError");
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("ApiException(503): later"));
        // The error view takes the place of the figures, so old numbers do not stay on the screen
        // next to the error.
        QVERIFY(!child(screen, "statistikaHeader"));
        // An empty object in the list is still a pupil and gets a card filled with defaults.
        h.fixture.backend.onJson("GET", "/teacher/groups/g1/statistics", 200, J(R"({"students":[{}]})"));
        error->retryButton()->click();
        QVERIFY(settled(screen));
        QCOMPARE(screen->findChildren<QWidget *>(QStringLiteral("pupilStatCard")).size(), 1);
        QCOMPARE(requestsTo(h.fixture.backend, "GET", "/teacher/groups/g1/statistics").size(), 3);
    }

    // Counts come from the count keys when present, else from the pupils' statuses.
    void homeworkStatsReading()
    {
        const HomeworkStats empty = HomeworkStats::fromJson(Json::object());
        QCOMPARE(empty.totalStudents, qint64(0));
        QCOMPARE(empty.completedCount, qint64(0));
        QVERIFY(empty.students.isEmpty());
        // The key says 5 although three pupils are completed, and the key wins. There is no key
        // for missed pupils, so the one with that status is counted. The "unknown" status goes
        // into neither the missed nor the pending count.
        const HomeworkStats counted = HomeworkStats::fromJson(
            Json{{"completedCount", 5},
                 {"students", Json::array({statPupil("a", "completed"), statPupil("b", "completed"),
                                           statPupil("c", "completed"), statPupil("d", "missed"),
                                           statPupil("e", "unknown")})}});
        QCOMPARE(counted.completedCount, qint64(5));
        QCOMPARE(counted.withStatus(QStringLiteral("completed")).size(), 3);
        QCOMPARE(counted.missedCount, qint64(1));
        QCOMPARE(counted.pendingCount, qint64(0));
        // A count must be a whole number, so 2.5 throws here, while a pupil's percentages may have
        // a fraction.
        QVERIFY_THROWS_EXCEPTION(TypeError, HomeworkStats::fromJson(J(R"({"totalStudents":2.5})")));
        // An error in one pupil fails the reading of the whole reply; the pupil is not skipped.
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 HomeworkStats::fromJson(J(R"({"students":[{"starGiven":"yes"}]})")));
    }

    // The star button's state, decided in order.
    void starDecision_data()
    {
        QTest::addColumn<QString>("status");
        // The flags are JSON text that starDecision parses and lays over the basic pupil, so a row
        // names just the keys that matter to it.
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<int>("star");
        using S = HomeworkStatPupil::Star;
        // The score is compared before its fraction is dropped or rounded; rounding 99.9 to 100
        // would offer a star too early.
        QTest::newRow("99.9 is not full")
            << "completed" << QByteArray(R"({"testScorePercent":99.9})") << int(S::Hidden);
        QTest::newRow("no score") << "completed" << QByteArray("{}") << int(S::Hidden);
        QTest::newRow("full score") << "completed" << QByteArray(R"({"testScorePercent":100})")
                                    << int(S::Available);
        QTest::newRow("not completed")
            << "missed" << QByteArray(R"({"testScorePercent":100})") << int(S::Hidden);
        QTest::newRow("given wins")
            << "completed" << QByteArray(R"({"testScorePercent":100,"starGiven":true,"contentStarred":true})")
            << int(S::Given);
        // Both locks apply here, and the one for the content is reported because it is decided
        // first.
        QTest::newRow("content before today")
            << "completed"
            << QByteArray(R"({"testScorePercent":100,"contentStarred":true,"starredToday":true})")
            << int(S::LockedContent);
        // 120 counts as a full score as well, so the limit is "at least 100" and not "exactly
        // 100".
        QTest::newRow("today") << "completed" << QByteArray(R"({"testScorePercent":120,"starredToday":true})")
                               << int(S::LockedToday);
    }
    void starDecision()
    {
        QFETCH(QString, status);
        QFETCH(QByteArray, flags);
        QFETCH(int, star);
        // The temporary from toUtf8 lives until the end of the whole expression, so the pointer
        // from constData stays valid during the call.
        QCOMPARE(int(HomeworkStatPupil::fromJson(
                         statPupil("x", status.toUtf8().constData(), Json::parse(flags.toStdString())))
                         .star()),
                 star);
    }

    // Tabs list their pupils in reply order; a star is given and the figures read again; a lock
    // explains itself.
    void homeworkScreenTabsAndStars()
    {
        // No count keys are sent, so the chips below must come from the statuses: two completed,
        // one pending, one missed. By the order in starDecision, p1 can be given a star and p2 is
        // locked by its content.
        Harness h([](FakeBackend &b) {
            b.onJson("GET", "/homework/h1/stats", 200,
                     Json{{"totalStudents", 4},
                          {"contentName", "Kasrlar testi"},
                          {"students",
                           Json::array(
                               {statPupil("p1", "completed",
                                          J(R"({"testScorePercent":100,"videoPercent":50.5,"starBalance":-1,
                                                        "completedAt":"2026-03-07T18:05:00Z"})")),
                                statPupil("p2", "completed",
                                          J(R"({"testScorePercent":100,"contentStarred":true})")),
                                statPupil("p3", "pending", J(R"({"openedAt":"x","warningSent":true})")),
                                statPupil("p4", "missed")})}});
            b.onJson("POST", "/teacher/assignments/h1/students/p1/give-star", 200, Json::object());
        });
        auto *screen = h.push(new VazifaStatistikaScreen(homeworkH1()));
        QVERIFY(settled(screen));
        // The name in the reply wins over the one in the Vazifa passed to the screen.
        QCOMPARE(labelText(screen, "vazifaStatTitle"), QStringLiteral("Kasrlar testi"));
        QCOMPARE(figures(screen, "statChip"),
                 (QStringList{"Jami=4", "Bajardi=2", "Bajarmoqchi=1", "Bajarmadi=1"}));
        QCOMPARE(rowIds(screen), (QStringList{"p1", "p2"}));
        QWidget *first = child(screen, "statPupil_p1");
        // 50.5 is shown as 50%, and a negative star balance is shown as it is.
        QCOMPARE(first->property("chips").toStringList(), (QStringList{"Video 50%", "Test 100%", "⭐ -1"}));
        // The clock time is the one in the UTC stamp, with no shift to the zone of the machine.
        QCOMPARE(labelText(first, "statPupilDone"), QStringLiteral("07.03.2026 18:05"));
        QVERIFY(!child(screen, "btn_ogohlantir"));

        click(child(child(screen, "statPupil_p2"), "statStar"));
        QCOMPARE(snack(h)->text, QStringLiteral("Bu kontent uchun yulduzcha avval berilgan"));
        QCOMPARE(snack(h)->background, AppAccent::amber);

        // The reload starts after the POST is answered, so the loading flag alone could be read
        // too early. The count taken before the click makes the wait look for one more GET.
        const int loads = requestsTo(h.fixture.backend, "GET", "/homework/h1/stats").size();
        click(child(first, "statStar"));
        QVERIFY(shell::waitUntil(
            [&] { return requestsTo(h.fixture.backend, "GET", "/homework/h1/stats").size() == loads + 1; }));
        QVERIFY(settled(screen));
        QCOMPARE(
            requestsTo(h.fixture.backend, "POST", "/teacher/assignments/h1/students/p1/give-star").size(), 1);
        QCOMPARE(snack(h)->text, QStringLiteral("⭐ Pupil p1 ga yulduz berildi!"));

        click(child(screen, "statTab_1"));
        QCOMPARE(rowIds(screen), (QStringList{"p3"}));
        // The value "x" is no date, yet the pupil counts as having opened the homework: it is
        // enough that openedAt is there. A missing balance is shown as 0.
        QCOMPARE(child(screen, "statPupil_p3")->property("chips").toStringList(),
                 (QStringList{"Ko'rilgan", "⭐ 0", "⚠️ Ogohlantirilgan"}));
        click(child(screen, "statTab_2"));
        QCOMPARE(child(child(screen, "statPupil_p4"), "miniChip")->property("text").toString(),
                 QStringLiteral("Ko'rilmagan"));
        QVERIFY(child(screen, "btn_ogohlantir"));
    }

    // Three ticked pupils, the second refused: the first is warned, the third is not, the sheet
    // stays, and the next try goes only to those not warned yet.
    void warningsOneByOne()
    {
        // Declared before the harness, so it is destroyed after it; the backend's handler keeps a
        // reference to this list.
        QStringList warned;
        Harness h([&warned](FakeBackend &b) {
            b.onJson(
                "GET", "/homework/h1/stats", 200,
                Json{{"students", Json::array({statPupil("m1", "missed"), statPupil("m2", "missed"),
                                               statPupil("m3", "missed"), statPupil("c1", "completed")})},
                     {"missedCount", 0}});
            b.onPrefix("POST", "/teacher/assignments/h1/students/", [&warned](const FakeBackend::Request &r) {
                // The route starts with a slash, so field 0 is empty, "teacher" is 1,
                // "assignments" 2, "h1" 3, "students" 4 and the pupil's id 5.
                const QString id = r.route.section(QLatin1Char('/'), 5, 5);
                // The marker in the list makes the refusal happen once: the first request for m2
                // gets 500, and the next one succeeds.
                if (id == QLatin1String("m2") && !warned.contains(QStringLiteral("m2-refused"))) {
                    warned << QStringLiteral("m2-refused");
                    return FakeBackend::json(500, Json{{"message", "bot down"}});
                }
                warned << id + QLatin1Char(':') +
                              QString::fromStdString(r.json()["message"].get<std::string>());
                return FakeBackend::json(200, Json::object());
            });
        });
        auto *screen = h.push(new VazifaStatistikaScreen(homeworkH1()));
        QVERIFY(settled(screen));
        click(child(screen, "statTab_2"));
        // The buttons follow the pupils, not the count key.
        click(child(screen, "btn_ogohlantir"));
        QVERIFY(screen->isWarnMode());
        // Looks the button up afresh at each use, so no pointer is kept while the screen changes.
        auto sendButton = [&] { return child<GradientButton>(screen, "btn_yuborish"); };
        QCOMPARE(sendButton()->text(), QStringLiteral("Yuborish (0)"));
        QVERIFY(!sendButton()->isEnabled());
        // Ticked in reverse on purpose. The warnings go out in the order of ticking, m3 first,
        // while the recipients line follows the order of the reply.
        for (const char *id : {"m3", "m2", "m1"})
            click(child(screen, QStringLiteral("statPupil_") + QLatin1String(id)));
        QCOMPARE(sendButton()->text(), QStringLiteral("Yuborish (3)"));
        click(sendButton());
        QPointer<ModalLayer> sheet = layer(h, QStringLiteral("warnSheet"));
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, "warnRecipients"), QStringLiteral("Kimga: Pupil m1, Pupil m2, Pupil m3"));
        auto *message = child<QPlainTextEdit>(sheet, "warnMessage");
        QCOMPARE(message->toPlainText().split(QLatin1Char('\n')).size(), 3);
        message->setPlainText(QStringLiteral("   "));
        child<QAbstractButton>(sheet, "warnSend")->click();
        // Lets a request that should not have been sent reach the backend before the list is
        // compared.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(warned, QStringList());

        message->setPlainText(QStringLiteral("  Ertaga topshiring  "));
        child<QAbstractButton>(sheet, "warnSend")->click();
        // The backend notes the refusal before the screen has received it, so the snack needs a
        // second wait.
        QVERIFY(shell::waitUntil([&] { return warned.contains(QStringLiteral("m2-refused")); }));
        QVERIFY(shell::waitUntil([&] { return snack(h).has_value(); }));
        QCOMPARE(snack(h)->text, QStringLiteral("bot down"));
        // Sending stops at the first refusal: m1 was ticked last and does not appear. The text
        // arrives without the blanks around it.
        QCOMPARE(warned, (QStringList{"m3:Ertaga topshiring", "m2-refused"}));
        QVERIFY(!sheet->isClosed());
        QVERIFY(screen->isWarnMode());
        // A warned pupil leaves the selection at once, and the rest keep their order. This is what
        // keeps the next try from warning m3 twice.
        QCOMPARE(screen->warnSelection(), (QStringList{"m2", "m1"}));
        QCOMPARE(sendButton()->text(), QStringLiteral("Yuborish (2)"));
        QCOMPARE(labelText(sheet, "warnRecipients"), QStringLiteral("Kimga: Pupil m1, Pupil m2"));

        child<QAbstractButton>(sheet, "warnSend")->click(); // the red snack bar may lie over it
        // The sheet may be closed or already deleted, and the QPointer is null in the second case.
        QVERIFY(shell::waitUntil([&] { return !sheet || sheet->isClosed(); }, 15000));
        QCOMPARE(warned, (QStringList{"m3:Ertaga topshiring", "m2-refused", "m2:Ertaga topshiring",
                                      "m1:Ertaga topshiring"}));
        QVERIFY(settled(screen));
        QVERIFY(!screen->isWarnMode());
        QVERIFY(screen->warnSelection().isEmpty());
        QCOMPARE(snack(h)->text, QStringLiteral("Ogohlantirish yuborildi"));

        // Switching tabs leaves warn mode.
        click(child(screen, "btn_ogohlantir"));
        click(child(screen, "statPupil_m1"));
        // Tab 2 is the one already open, so tapping the current tab also ends warn mode and clears
        // the ticks.
        click(child(screen, "statTab_2"));
        QVERIFY(!screen->isWarnMode());
        QVERIFY(screen->warnSelection().isEmpty());
    }

    void homeworkLoadError()
    {
        Harness h([](FakeBackend &b) {
            b.onJson("GET", "/homework/h1/stats", 404, Json{{"message", "yo'q"}});
        });
        auto *screen = h.push(new VazifaStatistikaScreen(homeworkH1()));
        QVERIFY(settled(screen));
        auto *error = child<LoadErrorView>(screen, "VazifaStatistikaScreenError");
        QVERIFY(error);
        QVERIFY(error->message().startsWith(QStringLiteral("ApiException(404)")));
        // The refresh button still exists but is hidden, so the error view's own button is the way
        // to try again.
        QVERIFY(!child(screen, "VazifaStatistikaScreenRefresh")->isVisible());
        // errMsg drops the "ApiException(404)" part that the error view keeps, leaving the
        // server's message for a snack bar.
        QCOMPARE(VazifaStatistikaScreen::errMsg(
                     std::make_exception_ptr(ApiException(404, QStringLiteral("yo'q")))),
                 QStringLiteral("yo'q"));
        QCOMPARE(VazifaStatistikaScreen::errMsg(std::make_exception_ptr(PlainError(QStringLiteral("x")))),
                 QStringLiteral("x"));
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the .moc include has to follow it; without
// it the meta-object code is missing at link time.
TOVREL_REGISTER_TEST(StatisticsTest);
#include "statistics_test.moc"
