/*
 * Stages collection tests against a fake backend: a configurable server answers the content
 * routes, and a wrapper around the application pushes screens and drives their sheets and dialogs.
 * A test sets up the server, hands it to the wrapper, pushes a screen and then works it through
 * the clicking and typing helpers. Results are read back from the requests the backend recorded,
 * from the store bound to a page and from the visible texts. The backend's handlers keep pointing
 * at the server object, so it must be declared before the wrapper and outlive it.
 */
#pragma once

#include "composer/composer_support.h"
#include "support/content_rows.h"

#include "screens/collections/collection_parts.h"
#include "screens/collections/masalalar_screen.h"
#include "screens/collections/mavzu_detail_screen.h"
#include "screens/collections/mavzular_screen.h"
#include "screens/collections/test_toplam_edit_screen.h"
#include "screens/video/video_dars_qoshish_screen.h"
#include "screens/wizard/wizard_info.h"
#include "state/test_toplam_state.h"
#include "utils/text_controller.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"

#include <QLineEdit>

#include <atomic>

namespace collections {

using Json = nlohmann::ordered_json;

// The backend's side of a collection: the library's rows, creations answered with "srv_1",
// "srv_2", … and updates echoed; either may fail or take its time.
struct CollectionServer {
    // Both statuses and delays are read when a request arrives, so a test may change them between
    // two saves. Any status but 200 is answered with an error body.
    int createStatus = 200;
    int updateStatus = 200;
    int createDelayMs = 0;
    int updateDelayMs = 0;
    // Counts successful creations only: after a refused one, the next success still gets "srv_1".
    std::atomic<int> created{0};
    Json rows = Json::array();

    // The handlers capture this object's address, so it must neither move nor die while the
    // backend can still call them.
    void install(FakeBackend &backend)
    {
        backend.on(QStringLiteral("GET"), QStringLiteral("/contents/my"),
                   [this](const FakeBackend::Request &) { return FakeBackend::json(200, rows); });
        backend.on(QStringLiteral("POST"), QStringLiteral("/contents"), [this](const FakeBackend::Request &) {
            FakeBackend::Response response =
                createStatus == 200 ? FakeBackend::json(200, Json{{"id", "srv_" + std::to_string(++created)}})
                                    : FakeBackend::json(createStatus, Json{{"message", "Server band"}});
            response.delayMs = createDelayMs;
            return response;
        });
        backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/contents/"),
                         [this](const FakeBackend::Request &) {
                             FakeBackend::Response response =
                                 updateStatus == 200
                                     ? FakeBackend::json(200, Json{{"ok", true}})
                                     : FakeBackend::json(updateStatus, Json{{"message", "Saqlab bo'lmadi"}});
                             response.delayMs = updateDelayMs;
                             return response;
                         });
    }
};

inline Json solutionJson(const std::string &id)
{
    return Json{{"id", id},
                {"youtubeUrl", "https://youtu.be/" + id},
                {"description", "Masala " + id},
                {"chapters", Json::array({{{"time", "00:00"}, {"title", "Shart"}}})}};
}

// A stored collection: a topic with a direct video, one with two subtopics (one with a video),
// and one without anything.
inline Json collectionRow(const std::string &id, bool isFree = false, double price = 150000,
                          const std::string &cover = "", const std::string &description = "")
{
    content_rows::Common c;
    c.status = "published";
    c.isFree = isFree;
    c.price = price;
    Json row = content_rows::toplam(id, "Olimpiada masalalari", c, 3);
    Json topics = Json::array();
    topics.push_back({{"id", "mavzu_1"},
                      {"name", "Sonlar"},
                      {"hasMavzucha", false},
                      {"video", solutionJson("v1")},
                      {"mavzuchalar", Json::array()}});
    // The second subtopic leaves out the "video" key altogether, which covers reading a subtopic
    // that has none.
    topics.push_back(
        {{"id", "mavzu_2"},
         {"name", "Kombinatorika"},
         {"hasMavzucha", true},
         {"mavzuchalar",
          Json::array({{{"id", "mavzucha_1"}, {"name", "O'rinlar"}, {"video", solutionJson("v2")}},
                       {{"id", "mavzucha_2"}, {"name", "Guruhlar"}}})}});
    topics.push_back(
        {{"id", "mavzu_3"}, {"name", ""}, {"hasMavzucha", false}, {"mavzuchalar", Json::array()}});
    // These fields go on top of the shared row, whose "data" object has to exist already with the
    // common values.
    row["data"]["topics"] = topics;
    row["data"]["coverImage"] = cover;
    row["data"]["description"] = description;
    row["data"]["oneTimeReferralEnabled"] = true;
    return row;
}

// Chapter times come from the index, so three chapters start at 00:00, 00:01 and 00:02. Keep the
// count at ten or below, as index 10 would give "00:010".
inline VideoLesson sampleVideo(const QString &id, int chapters = 0)
{
    VideoLesson video;
    video.id = id;
    video.youtubeUrl = QStringLiteral("https://youtu.be/") + id;
    for (int i = 0; i < chapters; ++i)
        video.chapters.append({QStringLiteral("00:0%1").arg(i), QStringLiteral("Bo'lim")});
    return video;
}

// The application with the collection screens pushed over its main screen.
struct CollectionApp {
    explicit CollectionApp(CollectionServer &server, QSize size = QSize(1000, 1200))
        : composerApp([&server](FakeBackend &backend) { server.install(backend); }, size)
    {
    }
    // Screens popped at the very end go before the window does.
    ~CollectionApp() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Returns once the screen is visible and has its store bound, so callers can use it straight
    // away. The guard is needed because the wait runs the event loop, during which the screen
    // could be deleted.
    template <typename Screen> Screen *push(Screen *screen)
    {
        Navigator::app()->push(screen);
        QPointer<Screen> guard(screen);
        shell::waitUntil(
            [guard] { return guard && guard->isVisible() && guard->template bound<TestToplamState>(); });
        QCoreApplication::processEvents();
        return screen;
    }
    // Takes the store from the first page in the window that has one bound, and gives null when
    // none has.
    TestToplamState *store() const
    {
        for (Page *page : composerApp.app.window->findChildren<Page *>())
            if (TestToplamState *found = page->bound<TestToplamState>())
                return found;
        return nullptr;
    }
    // The stored collection once the store has loaded it.
    TestToplam stored(const QString &id)
    {
        // The pushed page is there just to have a store bound and loading. It is popped again
        // before the result is read, and an id that never turns up yields a default collection.
        auto *probe = push(new TestToplamMavzularPage(id));
        shell::waitUntil([this, id] { return find(id).has_value(); });
        Navigator::app()->popScreen(probe);
        QCoreApplication::processEvents();
        return find(id).value_or(TestToplam{});
    }
    std::optional<TestToplam> find(const QString &id) const
    {
        if (TestToplamState *s = store())
            for (const TestToplam &item : s->items())
                if (item.id == id)
                    return item;
        return std::nullopt;
    }
    // The prefix "/contents" would also match the library listing, so that route is left out and
    // the counts cover the other content requests.
    QList<FakeBackend::Request> requests(const QString &method, const QString &prefix) const
    {
        QList<FakeBackend::Request> found;
        for (const FakeBackend::Request &r : composerApp.app.fixture.backend.requests())
            if (r.method == method && r.route.startsWith(prefix) && r.route != QLatin1String("/contents/my"))
                found.append(r);
        return found;
    }
    // Reads the accessible name of the visible bar; an empty string means that no bar is showing.
    QString snack() const
    {
        for (QLabel *bar : composerApp.app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->accessibleName();
        return QString();
    }
    ModalLayer *layer(const QString &name) const { return composerApp.layer(name); }
    QWidget *top() const { return Navigator::app()->top(); }

    // Clicks `name` inside the open layer `layerName`.
    void clickIn(const QString &layerName, const QString &name) const
    {
        // A failing QTRY_VERIFY returns from this helper, not from the test that called it: the
        // failure is recorded, but the calling slot runs on.
        ModalLayer *open = nullptr;
        QTRY_VERIFY((open = layer(layerName)) != nullptr);
        QWidget *widget = nullptr;
        QTRY_VERIFY((widget = composerApp.child(open, name)) != nullptr);
        composer::click(widget);
    }
    // Clicks the visible button whose text is `text` in the open layer `layerName`, or anywhere.
    void clickText(const QString &text) const
    {
        // The search covers the whole window and does not stop at the first hit, so with several
        // matching buttons the last one is clicked.
        QAbstractButton *found = nullptr;
        QTRY_VERIFY([&] {
            for (QAbstractButton *b : composerApp.app.window->findChildren<QAbstractButton *>())
                if (b->isVisible() && b->text() == text)
                    found = b;
            return found != nullptr;
        }());
        found->click();
    }
    // Types `name` into the open name sheet and submits it.
    void enterName(const QString &name) const
    {
        // A blank name can be submitted too; the helper does not wait for the sheet to close, so
        // the caller checks what became of it.
        ModalLayer *open = nullptr;
        QTRY_VERIFY((open = layer(QStringLiteral("nameSheet"))) != nullptr);
        auto *edit = composerApp.child<QLineEdit>(open, QStringLiteral("nameField"));
        QVERIFY(edit);
        edit->setText(name);
        clickIn(QStringLiteral("nameSheet"), QStringLiteral("nameSubmit"));
        QCoreApplication::processEvents();
    }
    // Ends the video editor on top as if it saved `video`.
    void returnVideo(const VideoLesson &video) const
    {
        // Popping with a value hands the video to whoever opened the editor. The wait comes first,
        // since popping any other screen would end the wrong one.
        QTRY_VERIFY(qobject_cast<VideoDarsQoshishScreen *>(top()) != nullptr);
        Navigator::app()->pop(QVariant::fromValue(video));
        QCoreApplication::processEvents();
    }

    // Members are destroyed after the destructor's body, so the deferred deletions sent there run
    // while this window still exists.
    composer::ComposerApp composerApp;
};

// Every label text visible under `widget`.
inline QStringList visibleTexts(QWidget *widget)
{
    QStringList texts;
    // Visibility is judged relative to the widget, so a screen hidden beneath another still
    // reports its own texts.
    for (QLabel *label : widget->findChildren<QLabel *>())
        if (label->isVisibleTo(widget))
            texts << label->text();
    return texts;
}

} // namespace collections
