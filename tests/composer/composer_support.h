/*
 * Builds the running application for a test and gives it short ways to open the composer, find
 * widgets that are on show and count the requests the fake backend received. The constructor
 * switches animations off and waits for the main screen; open() then pushes the composer, and
 * leave() and tests() work on the screen it stored. That pointer is guarded, so it turns null once
 * the screen is deleted. FakeImagePicker answers picks while it lives, and fill() and click() act
 * in the user's place.
 */
#pragma once

#include "shell/shell_support.h"

#include "data/content_data_store.h"
#include "screens/tests/image_picker.h"
#include "screens/tests/question_card.h"
#include "screens/tests/test_sozlamalari_screen.h"
#include "screens/tests/test_tuzish_screen.h"
#include "state/test_state.h"
#include "theme/animation.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <memory>

namespace composer {

using Json = nlohmann::ordered_json;

// Hands out the paths a test queues, one per pick; none once the queue is empty.
struct FakeImagePicker : ImagePicker {
    // Registers itself for as long as it lives. The destructor sets no picker at all instead of an
    // earlier one, so the lifetimes of two must not overlap.
    FakeImagePicker() { ImagePicker::setCurrent(this); }
    ~FakeImagePicker() override { ImagePicker::setCurrent(nullptr); }
    Task<std::optional<QString>> pick(QPointer<QWidget>, ImageSource source) override
    {
        // Noted before the queue is looked at, so a cancelled pick is recorded too.
        sources.append(source);
        if (paths.isEmpty())
            co_return std::nullopt;
        co_return paths.takeFirst();
    }
    QStringList paths;
    QList<ImageSource> sources;
};

// Fills an entry so that it passes every check.
inline void fill(QuestionEntry &entry, const QString &text)
{
    entry.questionCtrl->setText(text);
    for (int i = 0; i < entry.variantCount; ++i)
        entry.variantCtrls[i]->setText(text + QStringLiteral(" ") + QuestionEntry::letters().at(i));
    entry.difficulty = 2;
}

// The whole application with a composer pushed over its main screen.
struct ComposerApp {
    explicit ComposerApp(const std::function<void(FakeBackend &)> &routes = {}, QSize size = QSize(1280, 800))
        : app(QStringLiteral("token-1"), size, std::nullopt, std::nullopt, routes)
    {
        setAnimationsEnabled(false);
        app.waitForMain();
    }
    // The switch is global: left off, it would carry over into the tests that run next in the
    // process.
    ~ComposerApp() { setAnimationsEnabled(true); }

    TestTuzishScreen *open(const QString &id, TestSaveHandler onSave = {},
                           TestContext context = TestContext::standalone, bool isEdit = false,
                           bool isLive = false, std::optional<QString> title = std::nullopt)
    {
        screen = new TestTuzishScreen(id, std::move(onSave), context == TestContext::standalone && !isLive,
                                      context, isEdit, isLive, title);
        Navigator::app()->push(screen);
        shell::waitUntil([this] { return screen && screen->isVisible(); });
        QCoreApplication::processEvents();
        return screen;
    }
    void leave()
    {
        Navigator::app()->popScreen(screen);
        // The guarded pointer turns null on deletion, which may come some turns of the event loop
        // after the pop.
        QTRY_VERIFY(!screen);
    }
    template <typename T> T *top() const { return qobject_cast<T *>(Navigator::app()->top()); }
    QString snack() const
    {
        for (QLabel *bar : app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->text();
        return QString();
    }
    void clearSnacks()
    {
        for (QLabel *bar : app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            bar->hide();
    }
    ModalLayer *layer(const QString &name) const
    {
        for (ModalLayer *layer : app.window->findChildren<ModalLayer *>(name))
            if (!layer->isClosed())
                return layer;
        return nullptr;
    }
    template <typename T = QWidget> T *child(QWidget *in, const QString &name) const
    {
        for (T *widget : in->findChildren<T *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    int count(const QString &method, const QString &route) const
    {
        int n = 0;
        for (const FakeBackend::Request &r : app.fixture.backend.requests())
            n += r.method == method && r.route == route;
        return n;
    }
    TestState *tests() const { return screen ? screen->bound<TestState>() : nullptr; }

    shell::ShellApp app;
    QPointer<TestTuzishScreen> screen;
};

inline void click(QWidget *widget)
{
    // A failed check returns from this function and not from the calling test, which runs on with
    // the failure recorded.
    QVERIFY2(widget, "no such control");
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->click();
        return;
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

inline QString js(const Json &value)
{
    // Comparing the dumped text tells 0 from 0.0 and shows both values when a check fails.
    return QString::fromStdString(value.dump());
}

} // namespace composer
