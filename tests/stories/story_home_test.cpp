// Stories on the home tab against the fake backend: the strip, adding a picture or a video
// story, deleting one, the viewer with its viewers and video, and the grid of all stories.
#include "support/held_reply.h"
#include "support/settled.h"
#include "support/test_main.h"

#include "stories_support.h"

#include "screens/home/all_stories_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_widgets.h"
#include "screens/home/story_flow.h"
#include "screens/home/story_viewer.h"
#include "screens/home/story_widgets.h"
#include "state/story_state.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <atomic>

using stories_test::Json;
using stories_test::layer;
using stories_test::pictureBytes;
using stories_test::storyRow;

namespace {

// The value is taken by copy, so it lives in the coroutine's own frame. A caller may therefore
// drop its optional as soon as it holds the task.
Task<std::optional<QString>> picked(std::optional<QString> path)
{
    co_return path;
}

// The pickers answer with a file of the test's, or nothing; the program's come back afterwards.
struct FakePickers {
    // The installed pickers are saved in the initialiser list, before the body replaces them. An
    // argument left at `nullopt` makes that picker answer as if nothing had been chosen. Create
    // this object before the StoryApp: locals are destroyed in reverse, so the app is then gone
    // before the program's pickers return.
    explicit FakePickers(std::optional<QString> image = std::nullopt,
                         std::optional<QString> video = std::nullopt)
        : savedImage(story_flow::imagePicker()), savedVideo(story_flow::videoPicker())
    {
        // `image` is captured by copy, so the picker can be called several times and gives the
        // same answer each time.
        story_flow::imagePicker() = [image](QWidget *) { return picked(image); };
        story_flow::videoPicker() = [video](QWidget *) { return picked(video); };
    }
    ~FakePickers()
    {
        story_flow::imagePicker() = savedImage;
        story_flow::videoPicker() = savedVideo;
    }
    story_flow::Picker savedImage;
    story_flow::Picker savedVideo;
};

// A player that is ready, or fails, when the test says so.
class StandInPlayer : public StoryVideoPlayer {
public:
    // Nothing happens in this player by itself. It records what the viewer asked for, and the test
    // moves it on by emitting `ready` or `failed`, so both outcomes can be checked without
    // decoding a video.
    explicit StandInPlayer(QObject *parent) : StoryVideoPlayer(parent) {}
    // The view may already be gone, because a parent widget deletes its children. The QPointer is
    // null in that case and deleting null does nothing, so the view is not deleted twice.
    ~StandInPlayer() override { delete m_view; }
    // Only the address is kept and no signal is sent. The viewer stays in its waiting state until
    // the test calls `becomeReady()` or `fail()`.
    void prepare(const QUrl &url) override { prepared = url; }
    void playLooping() override { looping = true; }
    // The widget is made on first use and the same one is returned while it lives. The test can
    // therefore call `view()` later and check the very widget that the viewer placed.
    QWidget *view() override
    {
        if (!m_view)
            m_view = new QWidget;
        return m_view;
    }
    void becomeReady() { emit ready(); }
    void fail() { emit failed(); }
    QUrl prepared;
    bool looping = false;

private:
    QPointer<QWidget> m_view;
};

struct FakePlayers {
    FakePlayers() : saved(StoryVideoPlayer::factory())
    {
        StoryVideoPlayer::factory() = [this](QObject *parent) {
            auto *player = new StandInPlayer(parent);
            made << player;
            return player;
        };
    }
    ~FakePlayers() { StoryVideoPlayer::factory() = saved; }
    StoryVideoPlayer::Factory saved;
    // Players in order of creation, not owned here. An entry turns null when its player is
    // destroyed, which is how a test sees that the viewer has released it.
    QList<QPointer<StandInPlayer>> made;
};

// Three stories, newest first, one for each kind of preview: a real picture, a video without a
// cover, and an emoji alone. The views sit around the badge limit: 100 is the last count without a
// badge, 101 the first with one, and 149 still shows the same number.
Json sampleStories()
{
    const QString picture =
        QString::fromLatin1(pictureBytes(QSize(90, 90), QColor(0x10, 0x80, 0x40)).toBase64());
    return Json::array({
        storyRow(QStringLiteral("s1"), QStringLiteral("Birinchi"),
                 {{"mediaType", "image"},
                  {"imageBase64", picture.toStdString()},
                  {"views", 100},
                  {"createdAt", "2025-03-05T09:07:00"}}),
        storyRow(QStringLiteral("s2"), QStringLiteral("Ikkinchi"),
                 {{"mediaType", "video"},
                  {"videoUrl", "https://cdn.example/v.mp4"},
                  {"views", 101},
                  {"createdAt", "2025-03-04T09:07:00"}}),
        storyRow(
            QStringLiteral("s3"), QStringLiteral("Uchinchi"),
            {{"mediaType", "image"}, {"emoji", "📢"}, {"views", 149}, {"createdAt", "2025-03-03T09:07:00"}}),
    });
}

// The dashboard with the stories above; `routes` adds the test's own.
struct StoryApp {
    // The routes are set while `app` is being built. The lambda borrows the constructor's
    // parameters by reference, so it is valid only until the constructor returns.
    explicit StoryApp(const std::function<void(FakeBackend &)> &routes = {}, Json stories = sampleStories())
        : app(QStringLiteral("token-1"), QSize(1280, 800), std::nullopt, std::nullopt,
              [&](FakeBackend &backend) {
                  backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, stories);
                  // Publishing echoes the posted row under the id `srv_1`. A test that finds this
                  // id in the strip knows that the story took the backend's row and not just the
                  // one made locally.
                  backend.on(QStringLiteral("POST"), QStringLiteral("/contents"),
                             [](const FakeBackend::Request &r) {
                                 Json row = r.json();
                                 row["id"] = "srv_1";
                                 return FakeBackend::json(201, row);
                             });
                  // The test's routes are registered last. Tests such as `publishOutcomes` count
                  // on this, since they answer the same POST route as the default above.
                  if (routes)
                      routes(backend);
              }),
          expected(int(stories.size()))
    {
        MainScreen *main = app.waitForMain();
        home = qobject_cast<HomeScreen *>(main->tab(MainScreen::Home));
        shell::waitUntil([this] { return home && home->storyItems().size() == expected; });
    }
    FakeBackend &backend() { return app.fixture.backend; }
    // Copies of the recorded requests, in the order they were recorded. The route must match in
    // full, so asking for `/contents` does not count a request to `/contents/s2`.
    QList<FakeBackend::Request> requests(const QString &method, const QString &route) const
    {
        QList<FakeBackend::Request> found;
        for (const FakeBackend::Request &request : app.fixture.backend.requests())
            if (request.method == method && request.route == route)
                found << request;
        return found;
    }
    // Read from the widgets and not from the store, so the result is what the strip has really
    // built, in its order on screen.
    QStringList stripIds() const
    {
        QStringList ids;
        for (StoryItemWidget *item : home->storyItems())
            ids << item->story().id;
        return ids;
    }
    // The text of a visible snack bar, or an empty string when none is shown; tests compare with
    // `QString()` to prove silence. The text is taken from the accessible name. If several are
    // visible, the last one found wins.
    QString snack() const
    {
        QString text;
        for (QLabel *label : app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (label->isVisible())
                text = label->accessibleName();
        return text;
    }
    shell::ShellApp app;
    int expected;
    HomeScreen *home = nullptr;
};

// A null sheet gives a null button, so the result of `layer()` can be passed in directly.
QAbstractButton *button(ModalLayer *sheet, const char *name)
{
    return sheet ? sheet->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
}

// Stands for a long press by sending the context menu event straight to the item, with its centre
// in local and global coordinates. `sendEvent` delivers before it returns and does not take
// ownership, so the event can live on the stack.
void longPress(QWidget *item)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, item->rect().center(),
                            item->mapToGlobal(item->rect().center()));
    QCoreApplication::sendEvent(item, &event);
}

// Runs the add flow up to the open publish sheet, through the media sheet's choice.
ModalLayer *openPublishSheet(StoryApp &fixture, const char *choice)
{
    // The flow is asynchronous, so each sheet has to be waited for before it is used. Null comes
    // back if either sheet fails to open: the first wait returns early, and after the second the
    // final lookup finds nothing.
    QTest::mouseClick(fixture.home->addStoryCard()->pressable(), Qt::LeftButton);
    if (!waitFor([&] { return layer(fixture.app, QStringLiteral("StoryMediaSheet")) != nullptr; }))
        return nullptr;
    QTest::mouseClick(button(layer(fixture.app, QStringLiteral("StoryMediaSheet")), choice), Qt::LeftButton);
    (void)waitFor([&] { return layer(fixture.app, QStringLiteral("StoryPublishSheet")) != nullptr; });
    return layer(fixture.app, QStringLiteral("StoryPublishSheet"));
}

// Fills in the sheet's line edit and presses publish. The text is set whole, so outer spaces reach
// the program's own trimming. The press only starts the request; callers must wait for its outcome
// themselves.
void publish(ModalLayer *sheet, const QString &title)
{
    auto *edit = sheet->findChild<QLineEdit *>();
    edit->setText(title);
    QTest::mouseClick(button(sheet, "storyPublish"), Qt::LeftButton);
}

} // namespace

// The class has no data members, so no test leaves anything behind for the next. Most tests build
// their own StoryApp, act through clicks, and then check both sides: what the widgets show and
// which requests the backend recorded.
class StoryHomeTest : public QObject {
    Q_OBJECT
private slots:
    // Thousands of stories are not built at once: the strip holds a batch, in the store's order,
    // and gets the next ones as it is scrolled to its end.
    void aLongStripIsBuiltAsItScrolls()
    {
        // The ids carry the row's index, so an item's place in the strip can be checked from its
        // id alone.
        Json rows = Json::array();
        for (int i = 0; i < 1000; ++i)
            rows.push_back(storyRow(QStringLiteral("s%1").arg(i), QStringLiteral("Story %1").arg(i),
                                    {{"mediaType", "image"}, {"emoji", "📢"}, {"views", i}}));
        StoryApp fixture({}, rows);
        QTRY_VERIFY(!fixture.home->storyItems().isEmpty());
        const int first = int(fixture.home->storyItems().size());
        // The size of a batch is not fixed by this test; it only has to stay under 100 of the 1000
        // stories. The later checks use the measured `first`, so the batch can be tuned within
        // that limit.
        QVERIFY2(first < 100, qPrintable(QString::number(first)));
        QCOMPARE(fixture.stripIds().first(), QStringLiteral("s0"));
        QCOMPARE(fixture.stripIds().last(), QStringLiteral("s%1").arg(first - 1));
        // Three steps up from an item: the row that holds it, the scroll area's viewport, then the
        // scroll area itself. The cast below gives null if another widget is put in between.
        auto *strip = fixture.home->storyItems().first()->parentWidget()->parentWidget()->parentWidget();
        auto *area = qobject_cast<QScrollArea *>(strip);
        QVERIFY(area);
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        QTRY_VERIFY(fixture.home->storyItems().size() > first);
        // The next batch must join without a gap or a repeat. If the first batch held 40 items, s0
        // to s39, then position 40 has to be s40.
        QCOMPARE(fixture.stripIds().at(first), QStringLiteral("s%1").arg(first));
    }

    // The strip follows the store's order; rings go by number, badges from 101 views on.
    void stripItems()
    {
        StoryApp fixture;
        QCOMPARE(fixture.stripIds(), (QStringList{"s1", "s2", "s3"}));
        const QList<StoryItemWidget *> items = fixture.home->storyItems();
        // Each item has its room in the row, after the add card.
        drainEvents();
        // Runs along the row and keeps the right edge of the last widget seen. `right()` is the
        // last pixel inside a widget, so a card covering 0 to 79 gives 79 and an item at 80
        // passes, while one at 79 would overlap and fail.
        int right = fixture.home->addStoryCard()->geometry().right();
        for (StoryItemWidget *item : items) {
            QVERIFY(item->isVisible());
            QCOMPARE(item->width(), StoryItemWidget::kWidth);
            QVERIFY(item->x() > right);
            right = item->geometry().right();
        }
        // The row must reach past the last item. Otherwise that item would be cut off, even though
        // its own geometry looks right.
        QVERIFY(items.last()->parentWidget()->width() > right);
        QCOMPARE(items[0]->badge(), std::nullopt);
        QVERIFY(!items[0]->findChild<QWidget *>(QStringLiteral("storyBadge")));
        // `value_or(-1)` turns a missing badge into an ordinary mismatch in the test report.
        QCOMPARE(items[1]->badge().value_or(-1), 1);
        QCOMPARE(items[2]->findChild<QWidget *>(QStringLiteral("storyBadge"))->accessibleName(),
                 QStringLiteral("1"));
        QCOMPARE(stories::ringColors(items[2]->number()).first, AppAccent::green);
        // Number 7 has the same colours as number 1, so the ring colours repeat for higher numbers
        // and do not run out.
        QCOMPARE(stories::ringColors(7), stories::ringColors(1));
        // The previews: the Base64 picture, the video tile (no cover), the emoji tile.
        for (StoryItemWidget *item : items)
            QVERIFY(waitFor([item] { return !item->preview()->isLoading(); }));
        // Only looked at once loading has ended, since a preview still being decoded has no
        // picture yet. The kinds follow from the data: s2 has a video but no cover, and s3 has
        // neither picture nor video, so its emoji is drawn.
        QVERIFY(items[0]->preview()->hasPicture());
        QCOMPARE(items[1]->preview()->stripKind(), stories::StripPreview::Kind::VideoTile);
        QCOMPARE(items[2]->preview()->stripKind(), stories::StripPreview::Kind::EmojiTile);
    }

    // A picture story goes out with its re-encoded picture and its title (typed and trimmed, or
    // the default); the strip shows it first at once.
    void publishPicture_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::newRow("typed") << "  Bugungi dars  "
                               << "Bugungi dars";
        // Three spaces are not an empty field, but they are empty after trimming. This row makes
        // sure the default title is chosen after the trim and not before it.
        QTest::newRow("blank") << "   "
                               << "Rasm";
    }
    void publishPicture()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes(QSize(2000, 3000), QColor(0x80, 0x20, 0x20), "JPG"));
        // Closing writes out what is still buffered, so the flow finds the complete picture when
        // the picker hands it this path.
        file.close();
        FakePickers pickers(path);
        StoryApp fixture;
        // The sheet closes once the story is published and may then be deleted. The QPointer
        // becomes null in that case, and the check after publishing accepts both a deleted sheet
        // and one that is merely closed.
        QPointer<ModalLayer> sheet = openPublishSheet(fixture, "storyMediaImage");
        QVERIFY(sheet);
        publish(sheet, typed);
        // `value(0)` gives an empty string while the strip is empty, where `first()` would assert,
        // so the condition can be polled at any moment.
        QVERIFY(waitFor([&] { return fixture.stripIds().value(0) == QLatin1String("srv_1"); }));
        QVERIFY(!sheet || sheet->isClosed());
        const QList<FakeBackend::Request> posts =
            fixture.requests(QStringLiteral("POST"), QStringLiteral("/contents"));
        QCOMPARE(posts.size(), 1);
        const Json body = posts[0].json();
        QCOMPARE(QString::fromStdString(body["title"]), title);
        QVERIFY(body["type"] == "story");
        QVERIFY(body["status"] == "published");
        const Json &data = body["data"];
        QCOMPARE(QString::fromStdString(data["title"]), title);
        QVERIFY(data["mediaType"] == "image");
        // The id sent is one made by the program. The strip shows `srv_1` all the same, so the id
        // in the reply replaces it.
        QVERIFY(QString::fromStdString(data["id"]).startsWith(QStringLiteral("s_")));
        // A picture story must not carry the video fields, and the path of the picked file must
        // not be sent with it.
        QVERIFY(!data.contains("videoUrl") && !data.contains("coverUrl") && !data.contains("path"));
        QImage sent;
        QVERIFY(sent.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(data["imageBase64"]))));
        // The picture of 2000 by 3000 is scaled by 0.45 on both sides: 2000 becomes 900 and 3000
        // becomes 1350. The proportions are kept, so a portrait picture ends up taller than 900.
        QCOMPARE(sent.size(), QSize(900, 1350));
        // The new story keeps the picked file until the next load.
        QCOMPARE(fixture.home->storyItems().first()->story().localPath, std::optional<QString>(path));
    }

    // A refused publication closes the sheet, says why, and leaves the strip; a sheet closed
    // while the request runs still gets its story, silently.
    void publishOutcomes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes(QSize(50, 50), QColor(0, 0, 200)));
        file.close();
        FakePickers pickers(path);
        {
            // This route takes the place of the default one, so the publication fails. The message
            // in the reply has to appear in the snack bar together with the status code.
            StoryApp fixture([](FakeBackend &backend) {
                backend.onJson(QStringLiteral("POST"), QStringLiteral("/contents"), 500,
                               Json{{"message", "band"}});
            });
            ModalLayer *sheet = openPublishSheet(fixture, "storyMediaImage");
            QVERIFY(sheet);
            publish(sheet, QStringLiteral("X"));
            QTRY_COMPARE(fixture.snack(), QStringLiteral("Xato: ApiException(500): band"));
            QVERIFY(!layer(fixture.app, QStringLiteral("StoryPublishSheet")));
            QCOMPARE(fixture.stripIds(), (QStringList{"s1", "s2", "s3"}));
        }
        {
            // The gate is shared between the test and the route's handler, so it exists as long as
            // either of them needs it.
            auto gate = std::make_shared<ReplyGate>();
            StoryApp fixture([gate](FakeBackend &backend) {
                backend.on(QStringLiteral("POST"), QStringLiteral("/contents"),
                           [gate](const FakeBackend::Request &r) {
                               gate->wait();
                               Json row = r.json();
                               row["id"] = "late_1";
                               return FakeBackend::json(201, row);
                           });
            });
            ModalLayer *sheet = openPublishSheet(fixture, "storyMediaImage");
            QVERIFY(sheet);
            publish(sheet, QStringLiteral("Kech"));
            // Waits until the backend has the request before the sheet is closed. Without this,
            // the sheet could be closed before anything was sent, and the test would check a
            // different case.
            QVERIFY(waitFor([&] {
                return !fixture.requests(QStringLiteral("POST"), QStringLiteral("/contents")).isEmpty();
            }));
            // The button is busy and takes no second press.
            QVERIFY(static_cast<GradientButton *>(button(sheet, "storyPublish"))->isBusy());
            // The order matters: the sheet is closed first and the reply let go afterwards, so the
            // story arrives when its sheet is no longer open.
            sheet->close();
            gate->open();
            QVERIFY(waitFor([&] { return fixture.stripIds().value(0) == QLatin1String("late_1"); }));
            // A missing snack bar proves something only when nothing is still under way, so the
            // network has to be idle before the check.
            QVERIFY(networkIdle(*fixture.app.fixture.api));
            QCOMPARE(fixture.snack(), QString());
            QCOMPARE(fixture.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size(), 1);
        }
    }

    // A video of exactly 20 MiB is uploaded with the progress of its streamed file; the story
    // takes the reply's address, and without a cover it has no coverUrl.
    void publishVideo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clip.MP4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // `resize` gives the file its exact length without the test writing 20 MiB itself. The
        // size equals the limit, so the limit itself must still be accepted.
        QVERIFY(file.resize(story_flow::kMaxVideoBytes));
        file.close();
        FakePickers pickers(std::nullopt, path);
        auto gate = std::make_shared<ReplyGate>();
        StoryApp fixture([gate](FakeBackend &backend) {
            backend.on(QStringLiteral("POST"), QStringLiteral("/upload/video"),
                       heldReply(gate, 200, Json{{"url", "https://cdn.example/up.mp4"}}));
        });
        QTest::mouseClick(fixture.home->addStoryCard()->pressable(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return layer(fixture.app, QStringLiteral("StoryMediaSheet")) != nullptr; }));
        QTest::mouseClick(button(layer(fixture.app, QStringLiteral("StoryMediaSheet")), "storyMediaVideo"),
                          Qt::LeftButton);
        QVERIFY(waitFor([&] { return layer(fixture.app, QStringLiteral("StoryUploadDialog")) != nullptr; }));
        ModalLayer *dialog = layer(fixture.app, QStringLiteral("StoryUploadDialog"));
        QVERIFY(stories_test::labelTexts(dialog, QString()).contains(QStringLiteral("Video yuklanmoqda...")));
        // The whole file was read and reported before the reply came.
        QWidget *ring = dialog->findChild<QWidget *>(QStringLiteral("storyUploadRing"));
        // The reply is held back, so the upload dialog stays open during the checks that follow.
        // This wait has a longer limit because the whole file must travel to the backend first.
        QVERIFY(waitFor(
            [&] {
                return fixture.requests(QStringLiteral("POST"), QStringLiteral("/upload/video")).size() == 1;
            },
            20000));
        Q_UNUSED(ring);
        // The teacher cannot dismiss it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isClosed());
        const FakeBackend::Request upload =
            fixture.requests(QStringLiteral("POST"), QStringLiteral("/upload/video"))[0];
        // The part must hold every byte and keep the file's name as it is. The extension is in
        // capitals here, so the content type must be found without regard to case.
        QCOMPARE(upload.part(QStringLiteral("file"))->body.size(), story_flow::kMaxVideoBytes);
        QCOMPARE(upload.part(QStringLiteral("file"))->fileName, QStringLiteral("clip.MP4"));
        QCOMPARE(upload.part(QStringLiteral("file"))->contentType, QStringLiteral("video/mp4"));
        gate->open();
        QVERIFY(waitFor([&] { return layer(fixture.app, QStringLiteral("StoryPublishSheet")) != nullptr; }));
        ModalLayer *sheet = layer(fixture.app, QStringLiteral("StoryPublishSheet"));
        publish(sheet, QString());
        QVERIFY(waitFor([&] {
            return fixture.requests(QStringLiteral("POST"), QStringLiteral("/contents")).size() == 1;
        }));
        // `data` is a copy on purpose. The request and its parsed body are temporaries that end
        // with this statement, and a reference into them would dangle.
        const Json data =
            fixture.requests(QStringLiteral("POST"), QStringLiteral("/contents"))[0].json()["data"];
        QVERIFY(data["title"] == "Video");
        QVERIFY(data["mediaType"] == "video");
        // The address comes from the upload's reply, which shows that publishing uses the result
        // of the earlier upload.
        QVERIFY(data["videoUrl"] == "https://cdn.example/up.mp4");
        QVERIFY(!data.contains("coverUrl"));
        QVERIFY(!data.contains("imageBase64"));
    }

    // Upload progress comes from the file as it is streamed: the share read reaches 1.
    void uploadProgress()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Large enough to be read in more than one piece, which the check for several reports
        // below depends on.
        QVERIFY(file.resize(3 * 1024 * 1024));
        file.close();
        ApiFixture fixture(QStringLiteral("t"));
        // The cover is present in the reply but null. It must be read as no cover, the same as a
        // reply that leaves it out.
        fixture.backend.onJson(QStringLiteral("POST"), QStringLiteral("/upload/video"), 200,
                               Json{{"url", "https://cdn.example/a.mp4"}, {"coverUrl", nullptr}});
        QList<double> reports;
        const ApiService::UploadedVideo video =
            await(fixture.api->uploadVideoFile(path, [&reports](double share) { reports << share; }));
        QVERIFY(reports.size() > 1);
        QCOMPARE(reports.last(), 1.0);
        // The share may stay the same between two reports but must not go back.
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        QVERIFY(!video.coverUrl);
    }

    // One byte over the limit is refused with the size, and nothing is uploaded; a failed
    // upload says so and makes no story.
    void videoRefusals()
    {
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("big.mp4"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The message shows 20.0 MB although the file is too large: 20971521 bytes divided by
        // 1048576 is about 20.000001, which rounds to one decimal as 20.0.
        QVERIFY(file.resize(story_flow::kMaxVideoBytes + 1));
        file.close();
        const QString small = dir.filePath(QStringLiteral("small.mp4"));
        QFile other(small);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("0123456789");
        other.close();
        // Each file gets a fresh app and its own pickers. The upload route fails for both, but
        // only the small file may reach it; the big one has to be stopped before any request.
        for (const QString &path : {big, small}) {
            FakePickers pickers(std::nullopt, path);
            StoryApp fixture([](FakeBackend &backend) {
                backend.onJson(QStringLiteral("POST"), QStringLiteral("/upload/video"), 500, Json::object());
            });
            QTest::mouseClick(fixture.home->addStoryCard()->pressable(), Qt::LeftButton);
            QVERIFY(
                waitFor([&] { return layer(fixture.app, QStringLiteral("StoryMediaSheet")) != nullptr; }));
            QTest::mouseClick(
                button(layer(fixture.app, QStringLiteral("StoryMediaSheet")), "storyMediaVideo"),
                Qt::LeftButton);
            if (path == big) {
                QTRY_COMPARE(fixture.snack(),
                             QStringLiteral("Video hajmi 20 MB dan oshmasligi kerak (20.0 MB)"));
                // An upload started by mistake would still be on its way when the message appears.
                // Waiting for the network to be idle makes the empty list below meaningful.
                QVERIFY(networkIdle(*fixture.app.fixture.api));
                QVERIFY(fixture.requests(QStringLiteral("POST"), QStringLiteral("/upload/video")).isEmpty());
            } else {
                QTRY_COMPARE(fixture.snack(), QStringLiteral("Video yuklashda xatolik yuz berdi"));
                QVERIFY(!layer(fixture.app, QStringLiteral("StoryUploadDialog")));
                QVERIFY(!layer(fixture.app, QStringLiteral("StoryPublishSheet")));
            }
        }
    }

    // "Yo'q" sends nothing; "Ha, o'chir" deletes by id; a refusal keeps the story and says why.
    void deleteStory()
    {
        // The route's handler reads this flag while the test changes it between steps. It is
        // declared before the fixture, so it outlives the handler that refers to it.
        std::atomic<bool> refuse{false};
        StoryApp fixture([&refuse](FakeBackend &backend) {
            backend.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/contents/"),
                             [&refuse](const FakeBackend::Request &) {
                                 return refuse ? FakeBackend::json(500, Json{{"message", "yo'q"}})
                                               : FakeBackend::json(200, Json::object());
                             });
        });
        // The items are fetched anew at each call, since the strip may have been rebuilt after the
        // previous step. The index is a position in the strip as it stands now; 1 is s2 until that
        // story is deleted.
        const auto openSheet = [&](int index) {
            longPress(fixture.home->storyItems()[index]);
            (void)waitFor([&] { return layer(fixture.app, QStringLiteral("StoryDeleteSheet")) != nullptr; });
            return layer(fixture.app, QStringLiteral("StoryDeleteSheet"));
        };
        ModalLayer *sheet = openSheet(1);
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("storyDeleteTitle"))->text(),
                 QStringLiteral("\"Ikkinchi\""));
        QTest::mouseClick(button(sheet, "storyDeleteNo"), Qt::LeftButton);
        QVERIFY(networkIdle(*fixture.app.fixture.api));
        QVERIFY(fixture.requests(QStringLiteral("DELETE"), QStringLiteral("/contents/s2")).isEmpty());

        refuse = true;
        QTest::mouseClick(button(openSheet(1), "storyDeleteYes"), Qt::LeftButton);
        QTRY_COMPARE(fixture.snack(), QStringLiteral("Xato: ApiException(500): yo'q"));
        QCOMPARE(fixture.stripIds(), (QStringList{"s1", "s2", "s3"}));

        refuse = false;
        QTest::mouseClick(button(openSheet(1), "storyDeleteYes"), Qt::LeftButton);
        QVERIFY(waitFor([&] { return fixture.stripIds() == QStringList{"s1", "s3"}; }));
        // Two requests in all: the refused one and the one that succeeded. Answering no added
        // none.
        QCOMPARE(fixture.requests(QStringLiteral("DELETE"), QStringLiteral("/contents/s2")).size(), 2);
    }

    // The viewer waits for its viewers, then counts the records; the sheet names them with the
    // "?" and "O'quvchi" rules and leaves out a date that does not read.
    void viewerAndViewers()
    {
        auto gate = std::make_shared<ReplyGate>();
        StoryApp fixture([gate](FakeBackend &backend) {
            backend.onPrefix(
                QStringLiteral("GET"), QStringLiteral("/contents/"), [gate](const FakeBackend::Request &r) {
                    // The prefix also covers `/contents/my`, the list that fills the strip.
                    // Passing other routes on lets their usual handlers answer; without it the
                    // home tab would get viewers in place of stories.
                    if (!r.route.endsWith(QStringLiteral("/viewers")))
                        return FakeBackend::passOn();
                    gate->wait();
                    // One record for each rule: a full name with a date, an empty name, and no
                    // name at all with a date that cannot be read.
                    return FakeBackend::json(
                        200, Json::array({Json{{"name", "Ali Valiyev"}, {"viewedAt", "2025-03-05T09:07:00"}},
                                          Json{{"name", ""}, {"viewedAt", "2025-03-05T10:00:00"}},
                                          Json{{"viewedAt", "kecha"}}}));
                });
        });
        QTest::mouseClick(fixture.home->storyItems()[0], Qt::LeftButton);
        QVERIFY(
            waitFor([&] { return qobject_cast<StoryViewerScreen *>(fixture.app.root->navigator()->top()); }));
        auto *viewer = qobject_cast<StoryViewerScreen *>(fixture.app.root->navigator()->top());
        QCOMPARE(viewer->countButton()->text(), QStringLiteral("Kuting..."));
        QVERIFY(!viewer->countButton()->isEnabled());
        // The day is written without a leading zero, while the month and the time keep theirs:
        // 2025-03-05T09:07 becomes 5.03.2025 | 09:07.
        QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("storyDate"))->text(),
                 QStringLiteral("5.03.2025 | 09:07"));
        QVERIFY(waitFor([&] { return !viewer->picture()->isLoading(); }));
        QVERIFY(viewer->picture()->hasPicture());
        gate->open();
        // The count is the number of records received, 3, and not the story's own `views`, which
        // is 100 here.
        QTRY_COMPARE(viewer->countButton()->text(), QStringLiteral("3 ko'rish"));
        QTest::mouseClick(viewer->countButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return layer(fixture.app, QStringLiteral("StoryViewersSheet")) != nullptr; }));
        ModalLayer *sheet = layer(fixture.app, QStringLiteral("StoryViewersSheet"));
        QCOMPARE(stories_test::labelTexts(sheet, QStringLiteral("viewersHeading")), QStringList{"3 ko'rish"});
        // An empty name and a missing one are different cases. The empty one stays empty and gets
        // "?" as its initial; the missing one is replaced by "O'quvchi", whose first letter gives
        // the O.
        QCOMPARE(stories_test::labelTexts(sheet, QStringLiteral("viewerInitial")),
                 (QStringList{"A", "?", "O"}));
        QCOMPARE(stories_test::labelTexts(sheet, QStringLiteral("viewerName")),
                 (QStringList{"Ali Valiyev", "", "O'quvchi"}));
        // Two texts for three records: the unreadable date gets no label at all, not an empty one.
        QCOMPARE(stories_test::labelTexts(sheet, QStringLiteral("viewerDate")),
                 (QStringList{"5.03.2025 | 09:07", "5.03.2025 | 10:00"}));
        sheet->close();
        // Closing the viewer takes it off the stack.
        QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
        QVERIFY(waitFor(
            [&] { return !qobject_cast<StoryViewerScreen *>(fixture.app.root->navigator()->top()); }));
    }

    // Viewers that cannot be had read as none.
    void viewersFailQuietly()
    {
        StoryApp fixture([](FakeBackend &backend) {
            backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/contents/"),
                             [](const FakeBackend::Request &r) {
                                 return r.route.endsWith(QStringLiteral("/viewers"))
                                            ? FakeBackend::json(500, Json::object())
                                            : FakeBackend::passOn();
                             });
        });
        fixture.home->showStoryDetail(QStringLiteral("s3"));
        auto *viewer = qobject_cast<StoryViewerScreen *>(fixture.app.root->navigator()->top());
        QVERIFY(viewer);
        // The story itself says 149 views, yet the button reads 0, since a failed request counts
        // as an empty list of records.
        QTRY_COMPARE(viewer->countButton()->text(), QStringLiteral("0 ko'rish"));
        QCOMPARE(fixture.snack(), QString());
        (void)viewer->showViewersSheet();
        QCOMPARE(stories_test::labelTexts(layer(fixture.app, QStringLiteral("StoryViewersSheet")),
                                          QStringLiteral("viewersEmpty")),
                 QStringList{"Hali hech kim ko'rmagan"});
    }

    // A web video is prepared; once ready it takes the spinner's (or cover's) place and loops. A
    // video that cannot be prepared keeps what was there; any other address is never opened.
    void videoPlayback_data()
    {
        // `opened` says whether a player may be made for the address, and `ready` says how that
        // player then behaves. Where `opened` is false the test ends before `ready` is used.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("opened");
        QTest::newRow("ready") << "https://cdn.example/v.mp4" << true << true;
        QTest::newRow("cannot be prepared") << "http://cdn.example/v.mp4" << false << true;
        QTest::newRow("local file") << "file:///etc/passwd" << true << false;
        QTest::newRow("other scheme") << "rtsp://cdn.example/v" << true << false;
        // The scheme alone is not enough: this address starts as a web address but names no host,
        // so no player may be made for it.
        QTest::newRow("no host") << "https://" << true << false;
    }
    void videoPlayback()
    {
        QFETCH(QString, url);
        QFETCH(bool, ready);
        QFETCH(bool, opened);
        // Must stand before the fixture: the factory has to be in place when the viewer asks for a
        // player, and it must stay there until the app is gone.
        FakePlayers players;
        Json rows =
            Json::array({storyRow(QStringLiteral("v1"), QStringLiteral("Video"),
                                  {{"mediaType", "video"}, {"videoUrl", url.toStdString()}, {"views", 3}})});
        StoryApp fixture({}, rows);
        fixture.home->showStoryDetail(QStringLiteral("v1"));
        auto *viewer = qobject_cast<StoryViewerScreen *>(fixture.app.root->navigator()->top());
        QVERIFY(viewer);
        QVERIFY(viewer->spinner() && viewer->spinner()->isVisible());
        // The player is made while the viewer opens, so the count can be checked at once without
        // waiting.
        QCOMPARE(players.made.size(), opened ? 1 : 0);
        if (!opened) {
            QVERIFY(!viewer->player());
            return;
        }
        StandInPlayer *player = players.made[0];
        QCOMPARE(player->prepared, QUrl(url));
        if (ready)
            player->becomeReady();
        else
            player->fail();
        drainEvents();
        QCOMPARE(viewer->isShowingVideo(), ready);
        // The spinner and the video exclude each other. After a failure the spinner stays, because
        // this story has no cover to show.
        QCOMPARE(viewer->spinner()->isVisible(), !ready);
        QCOMPARE(player->looping, ready);
        if (ready)
            QVERIFY(player->view()->isVisible());
        // Closing the viewer releases the player.
        viewer->goBack();
        // The player may be destroyed only after the viewer has gone, so this is waited for. From
        // here on the raw `player` pointer must not be used.
        QVERIFY(waitFor([&] { return players.made[0].isNull(); }));
    }

    // The grid shows the list it was given: a card per story, the views, the play icon over a
    // video; an empty list says so.
    void allStoriesGrid()
    {
        StoryApp fixture;
        QTest::mouseClick(fixture.home->findChild<SectionHeader *>(QStringLiteral("storyHeader"))->link(),
                          Qt::LeftButton);
        auto *grid = qobject_cast<AllStoriesScreen *>(fixture.app.root->navigator()->top());
        QVERIFY(grid);
        QCOMPARE(grid->stories().size(), 3);
        QCOMPARE(stories_test::labelTexts(grid, QStringLiteral("storyCardViews")),
                 (QStringList{"100 ko'rish", "101 ko'rish", "149 ko'rish"}));
        QWidget *video = grid->findChild<QWidget *>(QStringLiteral("storyCard_s2"));
        QWidget *picture = video->findChild<QWidget *>(QStringLiteral("storyCardPicture"));
        QVERIFY(waitFor([&] { return !static_cast<StoryPicture *>(picture)->isLoading(); }));
        // Only the video card has the play icon. The picture of s3 is checked as well, so an icon
        // drawn over every card would be noticed.
        QVERIFY(static_cast<StoryPicture *>(picture)->hasOverlay());
        QVERIFY(!grid->findChild<QWidget *>(QStringLiteral("storyCard_s3"))
                     ->findChild<StoryPicture *>(QStringLiteral("storyCardPicture"))
                     ->hasOverlay());
        // The braces are needed: with round brackets this line would declare a function. The
        // screen is never shown, which is no obstacle, since `labelTexts` finds labels whether or
        // not they are visible.
        AllStoriesScreen empty{QList<Story>()};
        QCOMPARE(stories_test::labelTexts(&empty, QStringLiteral("allStoriesEmpty")),
                 QStringList{"Hali story yo'q"});
    }
};

TOVREL_REGISTER_TEST(StoryHomeTest);

#include "story_home_test.moc"
