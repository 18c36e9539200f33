/*
 * Gives the live-test authoring tests their shared setup: rows and questions in the backend's JSON
 * form, an application running on a fake backend, and helpers that act as the user. LiveApp
 * registers the answer for the content list before a test adds its own, and its push() returns
 * once the screen can be searched for widgets. Tests then tap, type or answer pickers, and read
 * the outcome from the screen, the snack bar or the recorded request bodies. Opening and closing
 * takes time, so the picker helpers wait for the layer to appear and to go away.
 */
#pragma once

#include "composer/composer_support.h"

#include "models/jonli_test.h"
#include "screens/courses/jonli_test_controls.h"
#include "screens/courses/jonli_test_sozlamalari_screen.h"
#include "state/jonli_test_state.h"
#include "support/content_rows.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTimeEdit>

// Two JSON values compared by their text, which a failure prints.
#define JSON_COMPARE(actual, expected)                                                                       \
    QCOMPARE(QString::fromStdString(nlohmann::ordered_json(actual).dump()),                                  \
             QString::fromStdString(nlohmann::ordered_json(expected).dump()))

namespace live_author {

using Json = nlohmann::ordered_json;
using composer::click;

// A saved live test's row as GET "/contents/my" lists it, with `extra` merged into its data.
inline Json liveRow(const std::string &id, const std::string &title, const std::string &status,
                    Json extra = {})
{
    content_rows::Common common;
    common.status = status;
    Json row = content_rows::jonli(id, title, common);
    // Defaults go in before `extra` is merged, so a test can replace them.
    row["data"]["questions"] = Json::array();
    row["data"]["startMode"] = "open";
    // Keys in `extra` replace whole values; nested objects are not merged. A null `extra`, which
    // is the default, adds nothing.
    for (auto it = extra.begin(); extra.is_object() && it != extra.end(); ++it)
        row["data"][it.key()] = it.value();
    return row;
}

// Four answers whose ids come from the question's id: "q1" gives q1_A to q1_D, each with its
// letter as the text.
inline Json answers(const std::string &id)
{
    Json list = Json::array();
    for (const char *letter : {"A", "B", "C", "D"})
        list.push_back(
            Json{{"id", id + "_" + letter}, {"text", letter}, {"imageEmoji", ""}, {"imageBase64", ""}});
    return list;
}

// A complete question with one right answer, the first, worth one point. Tests that compare counts
// or texts need to choose only the id and the text.
inline Json questionJson(const std::string &id, const std::string &text)
{
    return Json{{"id", id},
                {"text", text},
                {"imageEmoji", ""},
                {"imageBase64", ""},
                {"type", "textVariants"},
                {"answers", answers(id)},
                {"correctIndex", 0},
                {"ball", 1},
                {"multiChoice", false},
                {"correctIndexes", Json::array()},
                {"difficulty", 2}};
}

// The application with its live-test store loaded from `rows`.
struct LiveApp {
    // `more` runs after the list's answer is set, so a test can add answers for POST or PATCH.
    // Both arguments are captured by value, so the setup does not depend on the caller's
    // temporaries.
    explicit LiveApp(Json rows = Json::array(), const std::function<void(FakeBackend &)> &more = {})
        : app([rows, more](FakeBackend &backend) {
              backend.onJson("GET", "/contents/my", 200, rows);
              if (more)
                  more(backend);
          })
    {
    }
    // Waits until the screen is visible and then runs queued events, because lookups such as
    // visible() would miss widgets that are not shown yet. Returns the same pointer, so a test can
    // push and keep it in one line.
    template <typename T> T *push(T *screen)
    {
        Navigator::app()->push(screen);
        shell::waitUntil([screen] { return screen->isVisible(); });
        QCoreApplication::processEvents();
        return screen;
    }
    // The request bodies sent to `route` with `method`, oldest first.
    QList<Json> bodies(const QString &method, const QString &route) const
    {
        QList<Json> out;
        for (const FakeBackend::Request &r : app.app.fixture.backend.requests())
            if (r.method == method && r.route == route)
                out.append(r.json());
        return out;
    }
    composer::ComposerApp app;
};

// A snack bar's text after its check mark.
inline QString checked(const QString &text)
{
    return QStringLiteral("✓  ") + text;
}

// Picks in the open time picker, or cancels it with none.
inline void answerTimePicker(composer::ComposerApp &app, std::optional<QTime> time)
{
    ModalLayer *picker = nullptr;
    QTRY_VERIFY((picker = app.layer(QStringLiteral("TimePicker"))));
    if (time) {
        picker->findChild<QTimeEdit *>(QStringLiteral("timePickerEdit"))->setTime(*time);
        click(picker->findChild<QAbstractButton *>(QStringLiteral("timePickerConfirm")));
    } else {
        click(picker->findChild<QAbstractButton *>(QStringLiteral("timePickerCancel")));
    }
    // The next tap is meant for the screen underneath, so the picker has to be gone first.
    QTRY_VERIFY(!app.layer(QStringLiteral("TimePicker")));
}

// Always confirms with `day`; a test that cancels the date picker clicks its cancel button itself.
inline void answerDatePicker(composer::ComposerApp &app, QDate day)
{
    ModalLayer *picker = nullptr;
    QTRY_VERIFY((picker = app.layer(QStringLiteral("DatePicker"))));
    picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))->setSelectedDate(day);
    click(picker->findChild<QAbstractButton *>(QStringLiteral("datePickerConfirm")));
    QTRY_VERIFY(!app.layer(QStringLiteral("DatePicker")));
}

// Types into a field as a person would, key by key.
inline void type(QLineEdit *edit, const QString &text)
{
    QVERIFY2(edit, "no such field");
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// Clicks the middle of the widget and runs the events this queues. A screen or sheet that opens as
// a result may still need a QTRY check.
inline void tap(QWidget *widget)
{
    QVERIFY2(widget, "no such control");
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QCoreApplication::processEvents();
}

} // namespace live_author
