/*
 * Support for the sales tests: App starts the application with a fake backend and waits for its
 * main window. Its helpers then read the recorded requests, the snack bar and the modal layers,
 * while the free functions inspect labels below a widget.
 */
#pragma once

#include "shell/shell_support.h"
#include "support/content_rows.h"
#include "support/settled.h"

#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <functional>

namespace sales_test {

using Json = nlohmann::ordered_json;

// The whole application against the fake backend, with `routes` in place before the start.
struct App {
    // The empty default lists are set before the test's routes. Tests that route /contents/my
    // again rely on the later route being the one used.
    explicit App(const std::function<void(FakeBackend &)> &routes = {}, QSize size = QSize(1280, 800))
        : shell(QStringLiteral("token-1"), size, std::nullopt, std::nullopt, [&routes](FakeBackend &backend) {
              backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, Json::array());
              backend.onJson(QStringLiteral("GET"), QStringLiteral("/content-folders"), 200, Json::array());
              backend.onJson(QStringLiteral("GET"), QStringLiteral("/promo/codes"), 200, Json::array());
              if (routes)
                  routes(backend);
          })
    {
        shell.waitForMain();
    }

    FakeBackend &backend() { return shell.fixture.backend; }
    ApiService &api() { return *shell.fixture.api; }
    QWidget *window() { return shell.window.get(); }
    Navigator *navigator() { return Navigator::app(); }
    void settle() { networkIdle(*shell.fixture.api); }

    int count(const QString &method, const QString &route) const
    {
        int n = 0;
        for (const FakeBackend::Request &r : shell.fixture.backend.requests())
            n += r.method == method && r.route == route;
        return n;
    }
    // The last snack bar found counts. An empty text is returned when there is none.
    QString snack() const
    {
        QLabel *bar = nullptr;
        for (QLabel *label : shell.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            bar = label;
        return bar ? bar->text() : QString();
    }
    bool waitSnack(const QString &text) const
    {
        return shell::waitUntil([&] { return snack() == text; }, 5000);
    }
    // A closed layer can still be among the children, so being found by name is not enough.
    ModalLayer *openLayer(const QString &name) const
    {
        for (ModalLayer *layer : shell.window->findChildren<ModalLayer *>(name))
            if (!layer->isClosed() && layer->isVisible())
                return layer;
        return nullptr;
    }
    // Null when no such layer opens before the wait ends.
    ModalLayer *waitLayer(const QString &name) const
    {
        ModalLayer *layer = nullptr;
        shell::waitUntil([&] { return (layer = openLayer(name)) != nullptr; });
        return layer;
    }

    shell::ShellApp shell;
};

// The texts of the visible labels of a widget with that object name, in order.
inline QStringList texts(QWidget *within, const char *name)
{
    QStringList out;
    for (QLabel *label : within->findChildren<QLabel *>(QString::fromLatin1(name)))
        if (label->isVisibleTo(within->window()))
            out << label->text();
    return out;
}

// Qt::AutoText, the default of QLabel, fails this too, because it shows text that looks like
// markup as rich text.
inline bool labelsArePlain(QWidget *within)
{
    for (QLabel *label : within->findChildren<QLabel *>())
        if (label->textFormat() != Qt::PlainText)
            return false;
    return true;
}

} // namespace sales_test
