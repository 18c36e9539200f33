/*
 * Plays the server side of the exercise book: page estimates, the book and answers as PDF files,
 * and saved book templates. The PDF routes turn the posted body into page texts with bookPages,
 * and textPdf writes those as a file byte by byte, without a PDF library. The template routes
 * share one in-memory store, seeded with two entries and guarded by a mutex, which lives as long
 * as a handler holds it. Saved templates are gone when the process ends.
 */
#include "sample_data.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace sample {

using Json = nlohmann::ordered_json;

namespace {

// A small but whole PDF: one page of Helvetica text per entry.
QByteArray textPdf(const QStringList &pages)
{
    // Objects are numbered in the order they are written: 1 the catalog, 2 the page tree, 3 the
    // font, then a page and its text in turn. Page i is object 4 + 2i and its text 5 + 2i, so two
    // pages take objects 4 to 7. Adding or moving an object shifts these numbers, and the
    // references written as text must follow.
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // Notes the byte offset before appending, because the cross-reference table at the end needs
    // the place where each object begins. The length of the offset list then doubles as the
    // object's number.
    const auto object = [&](const QByteArray &body) {
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int count = int(pages.size());
    object("<< /Type /Catalog /Pages 2 0 R >>");
    // The page tree comes before the pages it names, so their numbers are worked out in advance:
    // two pages give "4 0 R 6 0 R".
    QByteArray kids;
    for (int i = 0; i < count; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < count; ++i) {
        // Characters outside Latin-1 are lost here and come out as question marks.
        QByteArray text = pages[i].toLatin1();
        // Brackets delimit a PDF string, so those in the text need a backslash. Backslashes are
        // doubled first; done last, that step would also double the ones just added for the
        // brackets.
        text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        // PDF measures upwards from the bottom left corner, so 760 on a page 842 high is near the
        // top.
        const QByteArray stream = "BT /F1 28 Tf 60 760 Td (" + text + ") Tj ET";
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents " +
               QByteArray::number(5 + 2 * i) + " 0 R >>");
        // Length counts the stream's own bytes, without the line break put before endstream.
        object("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    // Taken before the table is written, since startxref has to point at the word xref itself.
    const qsizetype xref = out.size();
    // The table has one entry more than there are objects: entry 0 is the head of the free list.
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // Readers find an entry by multiplication, so each must be exactly 20 bytes: ten padded
    // digits, a space, five digits, a space, the letter n, a space and the line break.
    for (const qsizetype at : offsets)
        out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

FakeBackend::Response pdf(const QByteArray &bytes)
{
    FakeBackend::Response response;
    response.body = bytes;
    response.contentType = "application/pdf";
    return response;
}

// Gives a title page and then one page per topic, numbered from 1. The answers flag changes just
// the title page's text. A missing title becomes "Kitob" and missing topics leave the title page
// alone, but the body has to be a JSON object, as value() throws on other types.
QStringList bookPages(const Json &body, bool answers)
{
    const std::string title = body.value("title", std::string("Kitob"));
    QStringList pages{QString::fromStdString(title) + (answers ? QStringLiteral(" - javoblar") : QString())};
    int number = 0;
    for (const Json &topic : body.value("topics", Json::array())) {
        ++number;
        const std::string name = topic.value("name", std::string());
        pages << QStringLiteral("%1-mavzu %2").arg(number).arg(QString::fromStdString(name));
    }
    return pages;
}

// Builds a topic with the common settings, then adjusts what depends on the operation: "mixed"
// gets formula units, "multiplication" gets two rows and a number pattern. Other operations, such
// as "addition", keep the empty units and five rows.
Json topic(const char *name, int chains, const char *operation)
{
    Json t{{"name", name},
           {"formulaUnits", Json::object()},
           {"operationType", operation},
           {"xona", Json::array({1})},
           {"qator", 5},
           {"chainCount", chains},
           {"numberPattern", nullptr},
           {"pdfColumns", 10},
           {"pdfFontSize", 12},
           {"addAnswers", true},
           {"showNumbersInAnswerSheet", false},
           {"difficulty", "medium"}};
    if (std::string(operation) == "mixed")
        t["formulaUnits"] = Json{{"kichik_plus", Json::array({1, 2, 3, 4})}};
    if (std::string(operation) == "multiplication") {
        t["qator"] = 2;
        t["numberPattern"] = "1x2";
    }
    return t;
}

// Handlers take the lock before they touch rows or next. The seeding in installWorkbook does
// without it because no handler holds the store yet.
struct Templates {
    QMutex lock;
    Json rows = Json::array();
    // Starts at 3 because tpl1 and tpl2 are seeded by hand.
    int next = 3;
};

} // namespace

void installWorkbook(FakeBackend &backend)
{
    backend.on(
        QStringLiteral("POST"), QStringLiteral("/mental-arifmetika/book/estimate-pages"),
        [](const FakeBackend::Request &request) {
            const Json body = request.json();
            const int topics = int(body.value("topics", Json::array()).size());
            const bool combined = body.value("combinedAnswers", true);
            // An estimate by formula, not a count of the pages textPdf would write. Three topics
            // give 1 + 6 = 7 pages, and combined answers add 3 / 2 + 1 = 2 for 9 in total; the
            // division drops the half.
            return FakeBackend::json(200, Json{{"pages", 1 + 2 * topics + (combined ? topics / 2 + 1 : 0)}});
        });
    backend.on(
        QStringLiteral("POST"), QStringLiteral("/mental-arifmetika/book/pdf"),
        [](const FakeBackend::Request &request) { return pdf(textPdf(bookPages(request.json(), false))); });
    // A title with "Javobsiz" stands for a book whose answers the server cannot make.
    backend.on(QStringLiteral("POST"), QStringLiteral("/mental-arifmetika/book/answers-pdf"),
               [](const FakeBackend::Request &request) {
                   const Json body = request.json();
                   // The word may stand anywhere in the title, but its case has to match.
                   if (body.value("title", std::string()).find("Javobsiz") != std::string::npos)
                       return FakeBackend::json(500, Json{{"message", "Javoblar tayyorlanmadi"}});
                   return pdf(textPdf(bookPages(body, true)));
               });

    // Each template handler keeps a copy of this pointer, so they work on one store that outlives
    // this function.
    auto templates = std::make_shared<Templates>();
    templates->rows.push_back(Json{
        {"id", "tpl1"},
        {"name", "1-guruh mashqlar to'plami"},
        {"createdAt", "2026-11-28T09:30:00.000Z"},
        {"payload",
         {{"title", "1-guruh mashqlar to'plami"},
          {"topics", Json::array({topic("Kichik do'stlar", 20, "mixed"), topic("Qo'shish", 15, "addition"),
                                  topic("Ko'paytirish", 12, "multiplication")})},
          {"bindingEnabled", true},
          {"bindingCm", 1.5},
          {"combinedAnswers", false}}}});
    templates->rows.push_back(
        Json{{"id", "tpl2"},
             {"name", "Yozgi takrorlash"},
             {"createdAt", "2026-12-10T14:05:00.000Z"},
             {"payload",
              {{"title", "Yozgi takrorlash"},
               {"topics", Json::array({topic("", 10, "mixed"), topic("", 10, "mixed")})},
               {"bindingEnabled", false},
               {"bindingCm", 2.0},
               {"combinedAnswers", true}}}});
    const QString base = QStringLiteral("/mental-arifmetika/book-templates");
    backend.on(QStringLiteral("GET"), base, [templates](const FakeBackend::Request &) {
        QMutexLocker held(&templates->lock);
        Json list = Json::array();
        // The list leaves out the payload; a client gets it by asking for a single template.
        for (const Json &row : templates->rows)
            list.push_back(Json{{"id", row["id"]}, {"name", row["name"]}, {"createdAt", row["createdAt"]}});
        return FakeBackend::json(200, list);
    });
    backend.on(QStringLiteral("POST"), base, [templates](const FakeBackend::Request &request) {
        const Json body = request.json();
        QMutexLocker held(&templates->lock);
        // The number is taken under the lock and only grows, so an id is not handed out twice,
        // even after a deletion. The first template saved here is tpl3.
        Json row{{"id", "tpl" + std::to_string(templates->next++)},
                 {"name", body.value("name", std::string())},
                 {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
                 {"payload", body.value("payload", Json::object())}};
        templates->rows.push_back(row);
        return FakeBackend::json(201, row);
    });
    const auto byId = [templates, base](const FakeBackend::Request &request, bool remove) {
        // Skips the base and its slash, leaving "tpl2" from a route that ends in
        // "/book-templates/tpl2".
        const std::string id = request.route.mid(base.size() + 1).toStdString();
        QMutexLocker held(&templates->lock);
        for (auto it = templates->rows.begin(); it != templates->rows.end(); ++it) {
            if ((*it)["id"] != id)
                continue;
            if (!remove)
                return FakeBackend::json(200, *it);
            // Erasing spoils the loop's iterator, so the handler has to return right after it.
            templates->rows.erase(it);
            return FakeBackend::json(200, Json{{"ok", true}});
        }
        // Reached for an unknown id and also for a second deletion of the same template.
        return FakeBackend::json(404, Json{{"message", "Kitob topilmadi"}});
    };
    backend.onPrefix(QStringLiteral("GET"), base + QLatin1Char('/'),
                     [byId](const FakeBackend::Request &request) { return byId(request, false); });
    backend.onPrefix(QStringLiteral("DELETE"), base + QLatin1Char('/'),
                     [byId](const FakeBackend::Request &request) { return byId(request, true); });
}

} // namespace sample
