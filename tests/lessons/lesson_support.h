#pragma once

#include "courses/course_support.h"

#include "data/content_data_store.h"
#include "screens/lessons/alohida_dars_screen.h"
#include "screens/lessons/alohida_dars_tarkibi_screen.h"
#include "state/lesson_state.h"

namespace lessons {

using courses::CourseBackend;
using courses::Json;

// The application with the lesson wizard over its main screen; the backend is the wizards' own
// (creations get "srv_1", "srv_2", …, updates echo).
struct LessonApp : courses::WizardApp {
    using WizardApp::WizardApp;

    AlohidaDarsScreen *openLesson()
    {
        lesson = new AlohidaDarsScreen;
        Navigator::app()->push(lesson);
        shell::waitUntil([this] { return lesson && lesson->isVisible() && lesson->bound<LessonState>(); });
        return lesson;
    }
    LessonState *lessons() const { return lesson ? lesson->bound<LessonState>() : nullptr; }
    // A lesson created through the first step, with its structure step on top.
    AlohidaDarsTarkibiScreen *openStructure(const QString &name)
    {
        AlohidaDarsScreen *screen = openLesson();
        screen->nameEdit()->setText(name);
        screen->price()->setFree(true);
        composer::click(child(screen, QStringLiteral("goNext")));
        AlohidaDarsTarkibiScreen *step = nullptr;
        shell::waitUntil(
            [&step] { return (step = qobject_cast<AlohidaDarsTarkibiScreen *>(Navigator::app()->top())); });
        // A step that never came fails the caller's check instead of crashing the run.
        if (step)
            shell::waitUntil([step] { return step->isVisible() && step->bound<LessonState>(); });
        return step;
    }
    // The JSON bodies of the requests of one method to routes starting with `prefix`.
    QList<Json> bodies(const QString &method, const QString &prefix) const
    {
        QList<Json> found;
        for (const FakeBackend::Request &r : requests(method, prefix))
            found.append(r.json());
        return found;
    }
    void clearRequests() { composerApp.app.fixture.backend.clearRequests(); }
    FakeBackend &backend() { return composerApp.app.fixture.backend; }

    QPointer<AlohidaDarsScreen> lesson;
};

inline void giveTest(const QString &key, const QString &text, bool shuffleQ = false, bool shuffleV = false)
{
    ContentDataStore::saveTestQuestions(key, {courses::sampleQuestion(text)});
    ContentDataStore::saveTestShuffle(key, shuffleQ, shuffleV);
}

} // namespace lessons
