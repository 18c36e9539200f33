/*
 * Accepts new worksheet sets and prints their sheets as PDF files. The printed exercises are one
 * fixed list, so the set's id and title have no influence on the sheet. A GET request picks the
 * pages from the route's ending and the query, pageContent draws each page's text, and pdfOf wraps
 * the pages into a file. Requests these handlers do not recognise are passed on for another
 * handler to answer.
 */
#include "sample_data.h"

#include <QByteArray>
#include <QList>
#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <memory>

namespace sample {

using Json = nlohmann::ordered_json;

namespace {

const QString kSets = QStringLiteral("/mental-arifmetika/sets");

// Ten fixed exercises of five rows: the worksheet every sample set prints.
const QList<QList<int>> &sampleChains()
{
    // Each chain must keep five numbers, because pageContent reads rows 0 to 4 of each without
    // asking for its length. The list is built on the first call and shared by later ones.
    static const QList<QList<int>> chains{
        {7, -2, 4, -6, 3}, {3, 5, -4, 2, 1},  {8, -5, 6, -3, 2}, {4, 4, -7, 5, -1}, {9, -8, 3, 1, 4},
        {2, 6, -5, 3, 2},  {6, -1, -4, 7, 1}, {5, 3, -6, 2, 4},  {1, 7, -3, -4, 6}, {9, -4, 2, 1, -7}};
    return chains;
}

int sumOf(const QList<int> &chain)
{
    int sum = 0;
    for (int number : chain)
        sum += number;
    return sum;
}

QByteArray number(int value)
{
    return QByteArray::number(value);
}

// One page's text drawing: a heading, then a row of ten columns per line.
QByteArray pageContent(const QByteArray &heading, bool exercises, bool answers, bool showNumbers)
{
    // The heading goes into a PDF string as it is, so it must hold no brackets or backslashes.
    QByteArray out = "BT /F1 18 Tf 50 790 Td (" + heading + ") Tj ET\n";
    const QList<QList<int>> &chains = sampleChains();
    // Height of the next line, moved down by 20 after each. With exercises the heading row is at
    // 740, the five rows at 720 to 640 and the results at 620; without them the results move up to
    // 720.
    int y = 740;
    const auto line = [&](const QByteArray &label, const std::function<QByteArray(int)> &cell) {
        out += "BT /F1 11 Tf 50 " + number(y) + " Td (" + label + ") Tj ET\n";
        // Ten columns 45 apart start at 100 to 505, inside the page width of 595.
        for (int k = 0; k < chains.size(); ++k)
            out += "BT /F1 11 Tf " + number(100 + 45 * k) + " " + number(y) + " Td (" + cell(k) + ") Tj ET\n";
        y -= 20;
    };
    line("No", [](int k) { return number(k + 1); });
    // An answer sheet repeats the exercises when showNumbers asks for it; the exercise sheet has
    // them regardless.
    if (exercises || showNumbers) {
        for (int row = 0; row < 5; ++row)
            line(number(row + 1), [&](int k) { return number(chains[k][row]); });
    }
    // The result row is drawn even without answers, with empty cells to be filled in by hand. With
    // answers, the first chain 7 - 2 + 4 - 6 + 3 gives 6.
    line("=", [&](int k) { return answers ? number(sumOf(chains[k])) : QByteArray(); });
    return out;
}

// A small, valid PDF of the given pages, in Helvetica.
QByteArray pdfOf(const QList<QByteArray> &pages)
{
    // An object's number is its index here plus one. Three shared objects come first, which makes
    // 4 the first page; page i then takes 4 + 2i and its content 5 + 2i.
    QList<QByteArray> objects;
    const int firstPage = 4;
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += number(firstPage + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + number(int(pages.size())) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int i = 0; i < pages.size(); ++i) {
        objects
            << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents " +
                   number(firstPage + 2 * i + 1) + " 0 R >>";
        // pageContent ends its text with a line break, so endstream can follow at once. That break
        // is part of the size given as Length.
        objects << "<< /Length " + number(int(pages[i].size())) + " >>\nstream\n" + pages[i] + "endstream";
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // The offset is noted before the object is appended, as the table below must point at its
    // first byte.
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + number(int(objects.size()) + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + number(int(objects.size()) + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

FakeBackend::Response pdfReply(QByteArray body)
{
    FakeBackend::Response response;
    response.body = std::move(body);
    response.contentType = "application/pdf";
    return response;
}

} // namespace

void installWorksheet(FakeBackend &backend)
{
    // Sets made here only when no other sample family stores them: exact routes are asked first.
    auto made = std::make_shared<std::atomic<int>>(0);
    backend.onPrefix(QStringLiteral("POST"), kSets, [made](const FakeBackend::Request &request) {
        // The prefix also matches longer routes, which are not requests to make a set.
        if (request.route != kSets)
            return FakeBackend::passOn();
        const Json body = request.json();
        // The order matters: reading a missing key from a const JSON object is undefined, so
        // contains has to be asked before the title is looked at. An empty title passes.
        if (!body.is_object() || !body.contains("title") || !body["title"].is_string())
            return FakeBackend::json(400, Json{{"message", "Nomi yo'q"}});
        // Counts up before use, so the first id is ws_1, and the atomic counter keeps ids distinct
        // when requests overlap.
        return FakeBackend::json(200,
                                 Json{{"id", "ws_" + std::to_string(++*made)}, {"title", body["title"]}});
    });
    // The printed sheets of any set: the exercises, the answers, or both in one file.
    backend.onPrefix(QStringLiteral("GET"), kSets + QLatin1Char('/'),
                     [](const FakeBackend::Request &request) {
                         const QString rest = request.route.mid(kSets.size() + 1);
                         const qsizetype slash = rest.indexOf(QLatin1Char('/'));
                         // "ws_3/pdf" gives "pdf". A route with no second slash, or with an empty
                         // id, leaves this empty and is passed on below.
                         const QString what = slash > 0 ? rest.mid(slash + 1) : QString();
                         if (what == QLatin1String("pdf"))
                             return pdfReply(pdfOf({pageContent("Misollar", true, false, true)}));
                         if (what != QLatin1String("pdf-answers"))
                             return FakeBackend::passOn();
                         const QUrlQuery query(request.path.section(QLatin1Char('?'), 1));
                         // Numbers are shown unless the query says "false", so leaving the
                         // parameter out shows them. The combined parameter works the other way
                         // round and needs an explicit "true".
                         const bool showNumbers =
                             query.queryItemValue(QStringLiteral("showNumbers")) != QLatin1String("false");
                         // Both sheets go into one file as two pages, exercises first.
                         if (query.queryItemValue(QStringLiteral("combined")) == QLatin1String("true"))
                             return pdfReply(pdfOf({pageContent("Misollar", true, false, true),
                                                    pageContent("Javoblar", false, true, showNumbers)}));
                         return pdfReply(pdfOf({pageContent("Javoblar", false, true, showNumbers)}));
                     });
}

} // namespace sample
