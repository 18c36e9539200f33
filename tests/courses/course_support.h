#pragma once

#include "composer/composer_support.h"

#include "screens/courses/create_course_screen.h"
#include "screens/courses/kurs_tarkibi_screen.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info.h"
#include "state/course_state.h"
#include "utils/text_controller.h"
#include "widgets/promo_card.h"

#include <QLineEdit>

#include <atomic>

namespace courses {

using Json = nlohmann::ordered_json;

// A JSON value as text: a string's own text, anything else as written.
inline QString text(const Json &value)
{
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// The backend's side of the wizard: creations get "srv_1", "srv_2", … and updates echo; either
// may be made to fail or to take its time.
struct CourseBackend {
    int createStatus = 200;
    int updateStatus = 200;
    int delayMs = 0;
    int updateDelayMs = 0;
    std::atomic<int> created{0};

    void install(FakeBackend &backend)
    {
        backend.on(QStringLiteral("POST"), QStringLiteral("/contents"), [this](const FakeBackend::Request &) {
            FakeBackend::Response response =
                createStatus == 200 ? FakeBackend::json(200, Json{{"id", "srv_" + std::to_string(++created)}})
                                    : FakeBackend::json(createStatus, Json{{"message", "Server band"}});
            response.delayMs = delayMs;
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

// The application with the course wizard's first step over its main screen.
struct WizardApp {
    explicit WizardApp(CourseBackend &server, QSize size = QSize(1000, 1200))
        : composerApp([&server](FakeBackend &backend) { server.install(backend); }, size)
    {
    }

    CreateCourseScreen *openInfo()
    {
        info = new CreateCourseScreen;
        Navigator::app()->push(info);
        shell::waitUntil([this] { return info && info->isVisible() && info->bound<CourseState>(); });
        return info;
    }
    // The structure step for a course the store holds.
    KursTarkibiScreen *openStructure(const Course &course)
    {
        auto *screen = new KursTarkibiScreen(course);
        Navigator::app()->push(screen);
        shell::waitUntil([screen] { return screen->isVisible() && screen->bound<CourseState>(); });
        return screen;
    }
    CourseState *store() const
    {
        for (Page *page : composerApp.app.window->findChildren<Page *>())
            if (CourseState *found = page->bound<CourseState>())
                return found;
        return nullptr;
    }
    // A course stored through the store, as the first step leaves it.
    Course storedCourse(const QString &name)
    {
        CreateCourseScreen *screen = openInfo();
        screen->nameEdit()->setText(name);
        screen->price()->setFree(true);
        const Course record = screen->buildCourse();
        // The store that took the course is the one asked for it back.
        QPointer<CourseState> courses(screen->bound<CourseState>());
        const std::optional<QString> error = async::waitFor(courses->addCourse(record));
        [&] { QVERIFY(!error); }();
        std::optional<Course> stored;
        if (courses && courses->lastAddedId())
            stored = courses->getCourse(*courses->lastAddedId());
        [&] { QVERIFY(stored); }();
        Navigator::app()->popToFirst();
        return stored.value_or(record);
    }
    QList<FakeBackend::Request> requests(const QString &method, const QString &prefix) const
    {
        QList<FakeBackend::Request> found;
        for (const FakeBackend::Request &r : composerApp.app.fixture.backend.requests())
            if (r.method == method && r.route.startsWith(prefix))
                found.append(r);
        return found;
    }
    // The visible bar's message, without the check mark of a success.
    QString snack() const
    {
        for (QLabel *bar : composerApp.app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->accessibleName();
        return QString();
    }
    ModalLayer *layer(const QString &name) const { return composerApp.layer(name); }
    template <typename T = QWidget> T *child(QWidget *in, const QString &name) const
    {
        return composerApp.child<T>(in, name);
    }
    QWidget *top() const { return Navigator::app()->top(); }

    composer::ComposerApp composerApp;
    QPointer<CreateCourseScreen> info;
};

inline Question sampleQuestion(const QString &text)
{
    Question q;
    q.id = text;
    q.text = text;
    return q;
}

inline VideoLesson sampleVideo(const QString &id)
{
    VideoLesson video;
    video.id = id;
    video.youtubeUrl = QStringLiteral("https://youtu.be/") + id;
    return video;
}

// Clicks the control named `name` inside the open layer named `layerName`.
inline void clickIn(const WizardApp &app, const QString &layerName, const QString &name)
{
    ModalLayer *layer = nullptr;
    QTRY_VERIFY((layer = app.layer(layerName)) != nullptr);
    QWidget *widget = nullptr;
    QTRY_VERIFY((widget = app.child(layer, name)) != nullptr);
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->click();
        return;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace courses
