/*
 * Gives the workbook tests their common ground: replies the fake backend can send, replacements
 * for the PDF renderer and the save dialog, and helpers that read dialogs, snacks and recorded
 * requests. NoRenderer and SaveDialog install themselves in process-wide hooks when constructed
 * and clear them when destroyed, so their lifetime decides what the code under test meets. The
 * route constants serve both for installing handlers and for finding the requests that were made.
 */
#pragma once

#include "jurnal/journal_support.h"

#include "screens/books/kitob_kutubxona_screen.h"
#include "screens/books/kitob_mavzu_sozlash_screen.h"
#include "screens/books/kitob_preview_screen.h"
#include "screens/books/kitob_tayyorlash_screen.h"
#include "utils/pdf_save.h"
#include "utils/platform_channel.h"
#include "widgets/modal_layer.h"

#include "tovrel_engine.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <optional>

namespace workbook {

using Json = nlohmann::ordered_json;
using journal::click;
using journal::Harness;

// A whole PDF of `pages` empty pages, as the backend's book routes answer.
inline QByteArray smallPdf(int pages = 1)
{
    // Objects are numbered in the order they are added: 1 is the catalog, 2 the page tree and the
    // pages start at 3. Three pages therefore give the kids 3, 4 and 5.
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const auto object = [&](const QByteArray &body) {
        // The offset is taken before the object is appended, since the cross-reference table must
        // point at its first byte.
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    for (int i = 0; i < pages; ++i)
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    const qsizetype xref = out.size();
    // The table also counts the free entry 0, so three pages, which make five objects, give a size
    // of 6.
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype at : offsets)
        out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A delay keeps the reply back long enough for a test to act while the request is still running.
inline FakeBackend::Response pdfReply(const QByteArray &bytes, int delayMs = 0)
{
    FakeBackend::Response response;
    response.body = bytes;
    response.contentType = "application/pdf";
    response.delayMs = delayMs;
    return response;
}

// An engine whose PDF channel answers as a system without a page renderer does.
struct NoRenderer {
    NoRenderer()
    {
        TovrelEngineProperties properties{};
        engine = TovrelEngineCreate(&properties);
        // One handler refuses every method on the channel, so the screen under test gets its error
        // whichever call it makes first.
        TovrelPluginRegistrarSetMethodHandler(
            TovrelEngineGetPluginRegistrar(engine, "PdfRendererPlugin"), "tovrel/pdf_renderer",
            [](const char *method, const char *, TovrelMethodReplyRef reply, void *) {
                const QByteArray message = "unsupported method: " + QByteArray(method);
                TovrelMethodReplyError(reply, message.constData());
            },
            nullptr);
        platform::setEngine(engine);
    }
    ~NoRenderer()
    {
        // The platform lets go of the engine before it is destroyed, so no call can reach a dead
        // one. The hook is cleared, not set back to an earlier engine.
        platform::setEngine(nullptr);
        TovrelEngineDestroy(engine);
    }
    TovrelEngineRef engine = nullptr;
};

// The save dialog answers with a fixed path (or a cancel) and records what it was asked.
struct SaveDialog {
    // An empty optional plays the cancel. The handler keeps a pointer to this object, so the
    // object must stay where it is until its destructor removes the handler. A second SaveDialog
    // takes the first one's place, and destroying either clears the hook.
    explicit SaveDialog(std::optional<QString> answer) : answer(std::move(answer))
    {
        pdfsave::setSavePathHandler(
            [this](QPointer<QWidget>, QString title, QString suggested) -> Task<std::optional<QString>> {
                titles << title;
                suggestions << suggested;
                // Written with this-> to mean the member: the constructor's parameter has the same
                // name and has already been moved from.
                co_return this->answer;
            });
    }
    ~SaveDialog() { pdfsave::setSavePathHandler({}); }
    std::optional<QString> answer;
    QStringList titles;
    QStringList suggestions;
};

inline ModalLayer *openDialog(const Harness &h)
{
    // A closed layer can still be among the window's children until it is deleted, so it is
    // skipped. Layers without a dialogTitle are not dialogs in this sense.
    for (ModalLayer *candidate : h.window->findChildren<ModalLayer *>())
        if (!candidate->isClosed() && candidate->findChild<QWidget *>(QStringLiteral("dialogTitle")))
            return candidate;
    return nullptr;
}

inline QString dialogTitle(const Harness &h)
{
    // With no dialog open this gives an empty string, so a comparison reports a mismatch instead
    // of following a null pointer.
    ModalLayer *dialog = openDialog(h);
    return dialog ? journal::labelText(dialog, "dialogTitle") : QString();
}

inline void answerDialog(const Harness &h, const char *button)
{
    ModalLayer *dialog = openDialog(h);
    // A failure returns from this helper only; the calling test is marked as failed but carries
    // on.
    QVERIFY2(dialog, "no dialog");
    click(dialog->findChild<QWidget *>(QString::fromLatin1(button)));
    drainEvents();
}

inline QString snackText(const Harness &h)
{
    // No snack and a snack without text look the same here. A test that needs the difference asks
    // journal::snack itself.
    const std::optional<journal::Snack> shown = journal::snack(h);
    return shown ? shown->text : QString();
}

// The bodies of the requests to a route, in order.
inline QList<Json> bodiesTo(const FakeBackend &backend, const QString &route)
{
    QList<Json> bodies;
    // Routes are compared whole, so a request to a longer path under the same prefix is left out.
    for (const FakeBackend::Request &request : backend.requests())
        if (request.route == route)
            bodies << request.json();
    return bodies;
}

// One topic in the JSON form the backend exchanges, complete with its null numberPattern. Only the
// name and the chain count vary between callers.
inline Json topicJson(const char *name, int chains = 10)
{
    return Json{{"name", name},
                {"formulaUnits", {{"kichik_plus", {1, 2}}}},
                {"operationType", "mixed"},
                {"xona", {1}},
                {"qator", 5},
                {"chainCount", chains},
                {"numberPattern", nullptr},
                {"pdfColumns", 10},
                {"pdfFontSize", 12},
                {"addAnswers", true},
                {"showNumbersInAnswerSheet", false},
                {"difficulty", "medium"}};
}

inline const QString kEstimate = QStringLiteral("/mental-arifmetika/book/estimate-pages");
inline const QString kBookPdf = QStringLiteral("/mental-arifmetika/book/pdf");
inline const QString kAnswersPdf = QStringLiteral("/mental-arifmetika/book/answers-pdf");
inline const QString kTemplates = QStringLiteral("/mental-arifmetika/book-templates");

} // namespace workbook
