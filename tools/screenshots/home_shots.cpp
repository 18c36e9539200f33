// The dashboard, its sheets, the announcements page and the notifications tab, filled.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "screens/assistant/assistant_screen.h"
#include "screens/home/all_announcements_screen.h"
#include "screens/home/all_stories_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/story_flow.h"
#include "screens/home/story_viewer.h"
#include "screens/home/story_widgets.h"
#include "screens/main_screen.h"
#include "state/notification_state.h"
#include "state/story_state.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Fills a local backend with a teacher's data, then pictures the dashboard and what can be reached
// from it. renderHome starts a new app for each of two specialisations, and homeFill gives its
// backend the answers. The arithmetic pass saves the dashboard alone; the math pass goes on to the
// sheets, to renderStories for the stories and the assistant, and to the announcements and
// notifications. Steps share one window, so each closes its layers and pops its screens before the
// next. Times are set relative to the present moment, so ages look the same on any day.
std::string ago(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs).toStdString();
}

// Builds one row of the notifications answer. The age is given in seconds and turned into a
// timestamp at the moment of the call.
Json note(const char *id, const char *cat, const char *emoji, const char *title, const char *subtitle,
          qint64 secondsAgo, bool read)
{
    // A braced list in which each element is a pair starting with a string becomes a JSON object,
    // not an array.
    return {{"id", id},       {"cat", cat},           {"emoji", emoji},
            {"title", title}, {"subtitle", subtitle}, {"createdAt", ago(secondsAgo)},
            {"isRead", read}};
}

void homeFill(FakeBackend &backend, const char *specialisation)
{
    // The standard sample teacher with one field replaced; that field is the only difference
    // between the backends of the two passes.
    Json teacher = shell::sampleTeacher();
    teacher["specializationKey"] = specialisation;
    backend.onJson("GET", "/auth/me", 200, teacher);
    // Starts as an ordinary note from two hours ago with an empty subtitle, then gets the amount,
    // status and reason that no other row has.
    Json withdrawal = note("w1", "sotuvlar", "🏦", "Pul yechish", "", 2 * 3600, false);
    withdrawal["amount"] = "250 000 so'm";
    withdrawal["withdrawStatus"] = "failed";
    withdrawal["withdrawReason"] = "Karta ma'lumotlari noto'g'ri";
    // renderHome waits until exactly six notifications are there, so a row added or removed here
    // needs the same change in that wait. Ages run from 4 minutes to 26 hours, and the last two
    // rows are already read.
    backend.onJson(
        "GET", "/notifications", 200,
        Json::array(
            {note("n1", "sotuvlar", "💰", "Yangi xarid", "Dilnoza \"Algebra asoslari\" kursini sotib oldi",
                  4 * 60, false),
             note("n2", "oquvchilar", "👋", "Yangi obunachi", "Jasur Aliyev sizga obuna bo'ldi", 35 * 60,
                  false),
             withdrawal,
             note("n3", "vazifalar", "📝", "Vazifa topshirildi",
                  "7-A guruhidan 12 o'quvchi vazifani topshirdi", 3 * 3600, false),
             note("n4", "reytinglar", "⭐", "Yangi baho", "\"Kasrlar\" testi 5 yulduz oldi", 5 * 3600, true),
             note("n5", "tizim", "🔔", "Yangilanish", "Ilovaning yangi versiyasi chiqdi", 26 * 3600, true)}));
    // Covers three cases: an announcement with a web link, one without a link and one whose link
    // has an app's own scheme.
    backend.onJson("GET", "/teacher/announcements", 200,
                   Json::array({Json{{"id", "a1"},
                                     {"title", "Yangi: jonli testlar"},
                                     {"body", "Endi jonli testlarni bir necha bosqichda o'tkazish mumkin."},
                                     {"link", "https://tovrel.uz/yangiliklar"}},
                                Json{{"id", "a2"},
                                     {"title", "Bahorgi chegirma"},
                                     {"body", "Barcha kurslarga 20% chegirma 31-martgacha."}},
                                Json{{"id", "a3"},
                                     {"title", "Telegram kanalimiz"},
                                     {"body", "Yangiliklardan birinchi bo'lib xabardor bo'ling."},
                                     {"link", "tg://resolve?domain=tovrel"}}}));
    // The 27 rows differ only in their ids, s0 to s26.
    Json subscribers = Json::array();
    for (int i = 0; i < 27; ++i)
        subscribers.push_back(
            Json{{"id", "s" + std::to_string(i)}, {"firstName", "Ali"}, {"lastName", "Valiyev"}});
    backend.onJson("GET", "/teacher/subscribers", 200, subscribers);
    // The stories come first in the contents list; the other kinds are added behind them.
    Json contents = sample::sampleStories(backend.baseUrl());
    sample::installStories(backend);
    // One published course, one draft test and one live test. The live test started 600 seconds
    // ago and, as a negative age lies in the future, ends in 3000 seconds, so it is in progress
    // while the pictures are taken.
    const Json others = Json::array({Json{{"id", "c1"},
                                          {"title", "Algebra"},
                                          {"type", "course"},
                                          {"status", "published"},
                                          {"data", Json{{"id", "c1"},
                                                        {"name", "Algebra"},
                                                        {"createdAt", "2025-03-01T08:00:00"},
                                                        {"sections", Json::array()}}}},
                                     Json{{"id", "t1"},
                                          {"title", "Kasrlar"},
                                          {"type", "test"},
                                          {"status", "draft"},
                                          {"data", Json{{"subtype", "item"},
                                                        {"id", "t1"},
                                                        {"title", "Kasrlar"},
                                                        {"status", "draft"},
                                                        {"price", 0},
                                                        {"isFree", true},
                                                        {"questionCount", 0},
                                                        {"createdAt", "2025-03-01T08:00:00"},
                                                        {"questions", Json::array()}}}},
                                     Json{{"id", "j1"},
                                          {"title", "Jonli"},
                                          {"type", "live_test"},
                                          {"status", "published"},
                                          {"data",
                                           {{"title", "Jonli"},
                                            {"startAt", ago(600)},
                                            {"endAt", ago(-3000)},
                                            {"createdAt", ago(86400)}}}}});
    // Added row by row to keep one flat list; pushing the whole array at once would nest it as a
    // single element.
    for (const Json &row : others)
        contents.push_back(row);
    backend.onJson("GET", "/contents/my", 200, contents);
    backend.onJson(
        "GET", "/mental-arifmetika/assignments", 200,
        Json::array({Json{
            {"id", "ma1"}, {"title", "Bahor olimpiadasi"}, {"isOlympiad", true}, {"status", "active"}}}));
}

// Stands in for a file dialog: the task ends with the given path without asking anyone. The path
// is taken by value, so the coroutine keeps its own copy even if the caller's is gone.
Task<std::optional<QString>> pickedFile(std::optional<QString> path)
{
    co_return path;
}

// The strip, the grid, the viewer of a picture and of a video with its viewers, the sheets of the
// add and delete flows, and the assistant after a long conversation.
int renderStories(const ShotVariant &look, shell::ShellApp &app, MainScreen *main, HomeScreen *home)
{
    int failures = 0;
    QWidget *window = app.window.get();
    // The strip is filled after the dashboard appears. Five is the number of stories expected from
    // the sample data, so the two have to agree.
    shell::waitUntil([&] { return home->storyItems().size() == 5; });
    settle(600);
    // Without a bound story state the list is empty, and the grid is still pushed, with nothing in
    // it.
    auto *stories = home->bound<StoryState>();
    const QList<Story> list = stories ? stories->stories() : QList<Story>();
    app.root->navigator()->push(new AllStoriesScreen(list));
    settle(600);
    failures += !look.save(window, QStringLiteral("stories_all"));
    app.root->navigator()->pop();
    settle(200);
    for (const auto &[id, name] :
         {std::pair{"st_1", "story_viewer_picture"}, std::pair{"st_2", "story_viewer_video"}}) {
        home->showStoryDetail(QString::fromLatin1(id));
        settle(800);
        failures += !look.save(window, QString::fromLatin1(name));
        // The viewers sheet is shown for the second story only. It is closed again before the
        // viewer under it is popped.
        if (QLatin1String(id) == QLatin1String("st_2")) {
            if (auto *viewer = qobject_cast<StoryViewerScreen *>(app.root->navigator()->top())) {
                (void)viewer->showViewersSheet();
                settle(400);
                failures += !look.save(window, QStringLiteral("story_viewers"));
                closeLayers(window);
            }
        }
        app.root->navigator()->pop();
        settle(300);
    }
    // The add flow: the media sheet, then the publish sheet of a picked picture.
    QImage picture(900, 1200, QImage::Format_RGB32);
    // Paints a smooth gradient. In the last pixel, x = 899 and y = 1199, red is 108 + 44 = 152,
    // green 99 + 99 = 198 and blue 255 - 119 = 136, so no channel leaves the range 0 to 255.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(0x6C + x / 20, 0x63 + y / 12, 0xFF - y / 10));
    const QString path = QDir::temp().filePath(QStringLiteral("tovrel_story_shot.jpg"));
    picture.save(path, "JPG");
    // The picker is shared by the whole program, so the current one is kept and put back after the
    // publish sheet. The replacement returns the temporary file at once, and no system dialog
    // opens to hold up the run.
    const story_flow::Picker saved = story_flow::imagePicker();
    story_flow::imagePicker() = [path](QWidget *) { return pickedFile(path); };
    home->addStoryCard()->onTap();
    settle(400);
    failures += !look.save(window, QStringLiteral("story_media_sheet"));
    clickNamed(window, QStringLiteral("storyMediaImage"));
    settle(800);
    // If the publish sheet did not open, only the caption is skipped; the picture below is taken
    // all the same.
    if (ModalLayer *sheet = openLayer(window, QStringLiteral("StoryPublishSheet"))) {
        if (auto *edit = sheet->findChild<QLineEdit *>())
            edit->setText(QStringLiteral("Bugungi dars"));
        settle(200);
    }
    failures += !look.save(window, QStringLiteral("story_publish_sheet"));
    closeLayers(window);
    story_flow::imagePicker() = saved;
    // Deleted only after the sheet that was given this path has been closed.
    QFile::remove(path);
    settle(300);
    // first() must not be called on an empty list, so without stories the delete sheet is left
    // out.
    if (!home->storyItems().isEmpty()) {
        QWidget *item = home->storyItems().first();
        // A context menu request sent directly to the item, marked as coming from the keyboard, so
        // no mouse press has to be imitated.
        QContextMenuEvent press(QContextMenuEvent::Keyboard, item->rect().center());
        QCoreApplication::sendEvent(item, &press);
        settle(400);
        failures += !look.save(window, QStringLiteral("story_delete_sheet"));
        closeLayers(window);
    }

    main->selectTab(MainScreen::Assistant);
    settle(300);
    failures += !look.save(window, QStringLiteral("assistant_welcome"));
    auto *assistant = qobject_cast<AssistantScreen *>(main->tab(MainScreen::Assistant));
    // Each message is sent only when the one before has been dealt with, with up to 10 seconds
    // allowed for each. The last one asks for the 503 state, so the conversation ends on that
    // case.
    for (const QString &message :
         {QStringLiteral("Mening kontentlarim ro'yxatini ko'rsat"),
          QStringLiteral("Yangi Story yaratib, nashr qil"),
          QStringLiteral("TOP'ga chiqarish qanday ishlaydi?"), QStringLiteral("503 holatini ko'rsat")}) {
        assistant->send(message);
        shell::waitUntil([&] { return !assistant->isSending(); }, 10000);
        settle(200);
    }
    // This text is put in the input but not sent, so the picture shows a draft below the
    // conversation.
    assistant->input()->setPlainText(QStringLiteral("Algebra kursini TOP'ga chiqar"));
    settle(600);
    failures += !look.save(window, QStringLiteral("assistant_conversation"));
    // The caller goes on from the Home tab, so it is selected again before returning.
    main->selectTab(MainScreen::Home);
    settle(200);
    return failures;
}

int renderHome(const ShotVariant &look)
{
    // No video is played in pictures: the viewer shows the cover.
    StoryVideoPlayer::factory() = [](QObject *) -> StoryVideoPlayer * { return nullptr; };
    int failures = 0;
    for (const char *specialisation : {"math", "mental_arifmetika"}) {
        // Each pass has its own app and backend, which are gone at the end of the loop body. The
        // lambda keeps just a pointer to the specialisation, which is fine because string literals
        // live as long as the program.
        shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt,
                            [specialisation](FakeBackend &backend) { homeFill(backend, specialisation); });
        LocaleController::instance().setLocale(look.language);
        MainScreen *main = app.waitForMain();
        if (!main) {
            std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
            // Adds this failure to those already counted and gives up on the passes still to come.
            return failures + 1;
        }
        shell::waitUntil([&] { return app.root->notificationState().items().size() == 6; });
        settle(600);
        auto *home = qobject_cast<HomeScreen *>(main->tab(MainScreen::Home));
        const bool mental = QLatin1String(specialisation) == QLatin1String("mental_arifmetika");
        failures +=
            !look.save(app.window.get(), mental ? QStringLiteral("home_arithmetic") : QStringLiteral("home"));
        // The math pass, which runs first, already covers the rest, so the arithmetic one ends
        // with its dashboard.
        if (mental)
            continue;
        home->showNotifPreview();
        settle(300);
        failures += !look.save(app.window.get(), QStringLiteral("home_bell_preview"));
        // Closes each open layer so the next sheet is not stacked on this one. findChildren
        // returns a list of its own, so closing layers does not disturb the loop.
        for (auto *layer : app.root->window()->findChildren<ModalLayer *>())
            layer->close();
        home->showAllQuickActions();
        settle(300);
        failures += !look.save(app.window.get(), QStringLiteral("home_all_actions"));
        for (auto *layer : app.root->window()->findChildren<ModalLayer *>())
            layer->close();
        failures += renderStories(look, app, main, home);
        app.root->navigator()->push(new AllAnnouncementsScreen);
        settle(400);
        failures += !look.save(app.window.get(), QStringLiteral("home_announcements"));
        // The announcements page lies over the tabs, so it has to go before the notifications tab
        // can be pictured.
        app.root->navigator()->pop();
        main->selectTab(MainScreen::Notifications);
        settle(400);
        failures += !look.save(app.window.get(), QStringLiteral("notifications"));
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(home, renderHome);
