// Homework: the assignment page (free choice, chosen pupils, content from the library, the group
// sheet of the library's shortcut), its statistics with the warning sheet, the test results
// entry in both modes and the group statistics.
#include "sample_data.h"
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/contents/contents_screen.h"
#include "screens/jurnal/guruh_statistika_screen.h"
#include "screens/jurnal/test_natijasi_screen.h"
#include "screens/jurnal/vazifa_berish_screen.h"
#include "screens/jurnal/vazifa_statistika_screen.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLineEdit>
#include <QPainter>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// A pupil entry in the form the group data carries. An offline pupil gets an empty userCode, while
// the others all share one code, so pupils are told apart by id alone.
Json homeworkPupil(const char *id, const char *first, const char *last, bool offline)
{
    return Json{{"id", id},         {"userCode", offline ? "" : "A1042"},    {"firstName", first},
                {"lastName", last}, {"joinedAt", "2026-01-31T10:00:00.000"}, {"isOffline", offline}};
}

// Feeds both sides of the shots: homeworkRoutes sends it as the data of group g1, and
// renderHomework parses it into the Guruh handed to the pages. Its ids s1, s2 and s4 return in the
// homework statistics, and s2 is also part of a button name clicked later, so a changed id has to
// be followed there.
Json groupData()
{
    Json data{{"id", "g1"}, {"name", "7-A sinf"}, {"createdAt", "2026-01-12T09:30:00.000"}};
    data["students"] = Json::array(
        {homeworkPupil("s1", "Ali", "Valiyev", false), homeworkPupil("s2", "Malika", "Karimova", false),
         homeworkPupil("s3", "Jasur", "Tursunov", true), homeworkPupil("s4", "Dilnoza", "Rahimova", false)});
    return data;
}

// Draws a small portrait in memory, so the media route needs no image file. The lower ellipse
// starts at y 62 and is 60 high, so it would end at 122; the 96 pixel image cuts it off and leaves
// only the shoulders.
QByteArray photo()
{
    QImage image(96, 96, QImage::Format_RGB32);
    image.fill(QColor(0x9C, 0x8F, 0xFF));
    QPainter painter(&image);
    painter.setBrush(QColor(0xFF, 0xE0, 0xC0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(28, 14, 40, 44));
    painter.drawEllipse(QRect(12, 62, 72, 60));
    // Painting is ended before the image is encoded; otherwise the painter would stay active on it
    // until the function returns.
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into bytes through a pointer, so bytes is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Passed to the shell as its backend filler. It sets statistics for group g1 and homework h1 only;
// the two error shots ask for group g2 and homework "unknown", which get no statistics route here.
void homeworkRoutes(FakeBackend &b)
{
    sample::installLibrary(b);
    Json row{{"id", "g1"}, {"type", "journal_class"}, {"title", "7-A sinf"}, {"data", groupData()}};
    // The second group has an explicit empty array for its students, because a plain empty Json
    // value would be null rather than a list.
    b.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"), 200,
             Json::array({row, Json{{"id", "g2"},
                                    {"type", "journal_class"},
                                    {"title", "9-B algebra"},
                                    {"data", Json{{"name", "9-B algebra"}, {"students", Json::array()}}}}}));
    b.onText(QStringLiteral("GET"), QStringLiteral("/media/ali.png"), 200, photo(), "image/png");
    // The three rows differ on purpose in what they hold: one is complete with a photo, one has an
    // expired subscription, a zero average and a date without a time, and one has no date and a
    // percentage of 120, above the usual range. The offline pupil of the group is not among them.
    b.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/groups/g1/statistics"), 200,
             Json{{"students", Json::array({Json{{"fullName", "Ali Valiyev"},
                                                 {"phone", "+998 90 111 22 33"},
                                                 {"profilePhoto", "/media/ali.png"},
                                                 {"joinedAt", "2026-01-31T10:00:00.000Z"},
                                                 {"averageTestPercent", 86.4},
                                                 {"averageVideoPercent", 92},
                                                 {"totalStars", 7}},
                                            Json{{"fullName", "Malika Karimova"},
                                                 {"joinedAt", "2026-02-01"},
                                                 {"subscriptionStatus", "expired"},
                                                 {"averageTestPercent", 0},
                                                 {"averageVideoPercent", 48.9},
                                                 {"totalStars", 2}},
                                            Json{{"fullName", "Dilnoza Rahimova"},
                                                 {"averageTestPercent", 120},
                                                 {"averageVideoPercent", 64},
                                                 {"totalStars", 12}}})}});
    // Builds the three fields each row shares, then copies the extra ones over them, so a key
    // given in both places takes the extra value. With an empty object the loop does nothing and
    // the row keeps just its id, name and status.
    auto pupilStat = [](const char *id, const char *name, const char *status, Json extra) {
        Json p{{"studentId", id}, {"studentName", name}, {"status", status}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            p[it.key()] = it.value();
        return p;
    };
    // The rows fill all three tabs: three completed, one pending and two missed. Of the missed
    // ones s6 already has warningSent and s7 does not, which is why s7 is the one ticked for the
    // warning shots. The fractional 87.5 and the star balance of -1 exercise less common number
    // formats.
    b.onJson(
        QStringLiteral("GET"), QStringLiteral("/homework/h1/stats"), 200,
        Json{{"totalStudents", 5},
             {"contentName", "Kasrlar bo'yicha test"},
             {"students",
              Json::array({pupilStat("s1", "Ali Valiyev", "completed",
                                     Json{{"testScorePercent", 100},
                                          {"videoPercent", 100},
                                          {"starBalance", 5},
                                          {"completedAt", "2026-03-13T18:05:00.000Z"}}),
                           pupilStat("s2", "Malika Karimova", "completed",
                                     Json{{"testScorePercent", 100},
                                          {"starBalance", 3},
                                          {"starGiven", true},
                                          {"phone", "+998 93 555 44 33"},
                                          {"completedAt", "2026-03-14T07:40:00.000Z"}}),
                           pupilStat("s4", "Dilnoza Rahimova", "completed",
                                     Json{{"testScorePercent", 87.5}, {"starBalance", -1}}),
                           pupilStat("s5", "Sevara Qodirova", "pending",
                                     Json{{"openedAt", "2026-03-12T08:00:00.000Z"}, {"videoPercent", 40}}),
                           pupilStat("s6", "Otabek Nazarov", "missed", Json{{"warningSent", true}}),
                           pupilStat("s7", "Bekzod Azizov", "missed", Json::object())})}});
}

// Finds the field by object name at any depth and replaces its text without key events. A name
// that is not found is skipped silently, so a renamed field shows up only as an unfilled field in
// the picture, not as a counted failure.
void homeworkType(QWidget *within, const QString &name, const QString &text)
{
    if (auto *edit = within->findChild<QLineEdit *>(name))
        edit->setText(text);
}

// Walks one shell through all the pages. Each page is pushed, given time to settle, saved and
// popped before the next, so no page is left under a later one. The result is the number of
// pictures that could not be saved.
int renderHomework(const ShotVariant &look)
{
    int failures = 0;
    // Set before the shell exists, so its widgets are built under the wanted theme and not under
    // one left by an earlier run.
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, homeworkRoutes);
    LocaleController::instance().setLocale(look.language);
    // Without the main screen no page can be shown, so the run ends here and counts as a single
    // failure.
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    settle(800);
    QWidget *window = app.window.get();
    // A failed save turns into 1 and is added to the total, so one bad picture does not stop the
    // rest.
    auto save = [&](const QString &name) { failures += !look.save(window, name); };
    const Guruh group = Guruh::fromJson(groupData());

    auto *assign = new VazifaBerish(group);
    Navigator::app()->push(assign);
    settle(500);
    save(QStringLiteral("homework_assign"));
    // The order matters: chosen receivers are switched on first, then a pupil is picked, then the
    // test kind is opened so that its contents can be ticked.
    clickNamed(assign, QStringLiteral("receiversChosen"));
    clickNamed(assign, QStringLiteral("pupil_s2"));
    clickNamed(assign, QStringLiteral("kind_test"));
    // Calling first() on an empty list is not allowed, so with no contents the picture is simply
    // taken without a ticked item.
    if (!assign->getContents().isEmpty())
        assign->toggleItem(assign->getContents().first());
    settle();
    save(QStringLiteral("homework_assign_chosen"));
    clickNamed(assign, QStringLiteral("kind_maqola"));
    clickNamed(assign, QStringLiteral("status_archived"));
    save(QStringLiteral("homework_assign_empty_kind"));
    Navigator::app()->pop();
    settle();

    auto *preselected = new VazifaBerish(group, QStringLiteral("masala"), QStringLiteral("m1"),
                                         QStringLiteral("Geometriya: uchburchaklar"), QStringLiteral("📐"));
    Navigator::app()->push(preselected);
    settle(500);
    save(QStringLiteral("homework_assign_preselected"));
    Navigator::app()->pop();
    settle();

    auto *library = new ContentsScreen;
    Navigator::app()->push(library);
    settle(600);
    showVazifaShortcut(library, QStringLiteral("📐"), QStringLiteral("m1"),
                       QStringLiteral("Geometriya: uchburchaklar"), QStringLiteral("masala"));
    settle(400);
    save(QStringLiteral("homework_shortcut_sheet"));
    // The sheet lies in a layer above the page, so it is closed before the page is popped and
    // cannot show in later pictures.
    closeLayers(window);
    Navigator::app()->pop();
    settle();

    Vazifa vazifa;
    // The id must match the /homework/h1/stats route, as the page gets its rows from there.
    vazifa.id = QStringLiteral("h1");
    vazifa.guruhId = QStringLiteral("g1");
    vazifa.contentName = QStringLiteral("Kasrlar bo'yicha test");
    auto *stats = new VazifaStatistikaScreen(vazifa);
    Navigator::app()->push(stats);
    settle(600);
    // Saved without choosing a tab, so this picture relies on the completed tab being the one open
    // at the start.
    save(QStringLiteral("homework_stats_completed"));
    stats->selectTab(VazifaStatistikaScreen::Pending);
    settle();
    save(QStringLiteral("homework_stats_pending"));
    stats->selectTab(VazifaStatistikaScreen::Missed);
    // Warning mode is entered on the missed tab before a pupil is ticked, and the tick comes
    // before the dialog, so the sheet opens with s7 chosen.
    clickNamed(stats, QStringLiteral("btn_ogohlantir"));
    stats->toggleTicked(QStringLiteral("s7"));
    settle();
    save(QStringLiteral("homework_stats_warn_mode"));
    stats->showWarningDialog();
    settle(400);
    save(QStringLiteral("homework_stats_warn_sheet"));
    closeLayers(window);
    Navigator::app()->pop();
    settle();

    auto *missing = new VazifaStatistikaScreen([] {
        Vazifa v;
        v.id = QStringLiteral("unknown");
        v.contentName = QStringLiteral("Yo'q vazifa");
        return v;
    }());
    Navigator::app()->push(missing);
    settle(600);
    save(QStringLiteral("homework_stats_error"));
    Navigator::app()->pop();
    settle();

    TestNatijasiScreen::Args args;
    args.guruh = group;
    auto *results = new TestNatijasiScreen(args);
    Navigator::app()->push(results);
    settle(400);
    save(QStringLiteral("results_group_start"));
    homeworkType(results, QStringLiteral("slotCount_0"), QStringLiteral("20"));
    homeworkType(results, QStringLiteral("slotBall_0"), QStringLiteral("1.5"));
    // homeworkType skips fields that do not exist yet, so the pauses give the page time to build
    // any fields that depend on the text typed so far.
    settle(100);
    homeworkType(results, QStringLiteral("slotName_1"), QStringLiteral("Fizika"));
    homeworkType(results, QStringLiteral("slotCount_1"), QStringLiteral("10"));
    settle(100);
    homeworkType(results, QStringLiteral("correct_0_0"), QStringLiteral("17"));
    homeworkType(results, QStringLiteral("correct_1_0"), QStringLiteral("12"));
    homeworkType(results, QStringLiteral("correct_0_1"), QStringLiteral("8"));
    settle();
    save(QStringLiteral("results_group_filled"));
    Navigator::app()->pop();
    settle();

    TestNatijasiScreen::Args titles;
    titles.titulNumbers = {101, 205, 310};
    titles.subjectName = QStringLiteral("Matematika");
    titles.questionCount = 30;
    // Keys are the title numbers written as text. 310 has no entry, so the list shows two filled
    // sheets, 7 and 12 of 30, beside one still open.
    titles.correctCounts = {{QStringLiteral("101"), 7}, {QStringLiteral("205"), 12}};
    Navigator::app()->push(new TestNatijasiScreen(titles));
    settle(400);
    save(QStringLiteral("results_titles"));
    Navigator::app()->pop();
    settle();

    Navigator::app()->push(new GuruhStatistikaScreen(Guruh::fromJson(groupData())));
    settle(900);
    save(QStringLiteral("group_statistics"));
    Navigator::app()->pop();
    settle();
    Json emptyData = groupData();
    // Only the id and name change. The id leads the page to ask for the statistics of g2, which
    // homeworkRoutes does not set up.
    emptyData["id"] = "g2";
    emptyData["name"] = "9-B algebra";
    Navigator::app()->push(new GuruhStatistikaScreen(Guruh::fromJson(emptyData)));
    settle(600);
    save(QStringLiteral("group_statistics_error"));
    Navigator::app()->pop();
    settle();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(homework, renderHomework);
