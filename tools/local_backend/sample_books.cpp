/*
 * Adds two PDF books to the library, one free with a cover and one paid without, and serves a
 * single drawn picture for every cover request. The books are plain content rows handed to
 * keepContent, while the cover is drawn once at install and shared by all replies. The page
 * counter stands apart from both and works on the raw bytes of a PDF.
 */
#include "sample_data.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace sample {

using Json = nlohmann::ordered_json;

namespace {

// The image route answers any key with the same picture, so this value only has to give the row a
// cover.
const char *kSampleBookCoverKey = "book-cover-sample";

// A plain book cover: a coloured face with a lighter band, as JPEG.
QByteArray sampleCover()
{
    QImage image(360, 512, QImage::Format_RGB32);
    image.fill(QColor(0x6C, 0x63, 0xFF));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 300, 360, 90), QColor(0xF5, 0x9E, 0x0B));
    painter.fillRect(QRect(40, 60, 280, 24), QColor(0xFF, 0xFF, 0xFF));
    painter.fillRect(QRect(40, 100, 200, 16), QColor(0xE0, 0xDE, 0xFF));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, which is declared before it and so outlives it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

Json sampleBook(const char *id, const char *title, const char *description, std::optional<double> price,
                std::optional<std::string> coverKey, int pageCount, Json previewPages)
{
    Json row{{"id", id},
             {"title", title},
             {"type", "book"},
             {"status", "published"},
             {"description", description},
             {"createdAt", "2026-12-01T08:00:00.000Z"},
             {"likes", 4},
             {"views", 37}};
    // A book without a price has no "price" field at all, whereas a missing cover below is written
    // as an explicit null.
    if (price)
        row["price"] = *price;
    // The PDF key follows from the id: "book_free" gets "book_free-pdf".
    row["data"] = Json{{"pdfKey", std::string(id) + "-pdf"},
                       {"pageCount", pageCount},
                       {"coverKey", coverKey ? Json(*coverKey) : Json(nullptr)},
                       {"previewPageIndexes", std::move(previewPages)},
                       {"scheduledAt", nullptr}};
    return row;
}

} // namespace

int pdfPageCount(const QByteArray &pdf)
{
    // The page objects of the file: "/Type /Page", never the "/Pages" tree above them.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    int found = 0;
    // Latin-1 maps each byte to one character, so the binary parts of the file cannot upset the
    // decoding. Page objects inside compressed streams are not visible to this search; a file with
    // only those gets the fallback count.
    for (QRegularExpressionMatchIterator it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext();
         it.next())
        ++found;
    return found > 0 ? found : kFallbackPdfPages;
}

void installBooks(FakeBackend &backend)
{
    keepContent(sampleBook("book_free", "Kimyo test to'plami 2026", "Maktab kursi bo'yicha 300 ta test",
                           std::nullopt, std::string(kSampleBookCoverKey), 48, Json::array({1, 2, 5})));
    keepContent(sampleBook("book_paid", "Algebra masalalari", "Olimpiadaga tayyorlov uchun masalalar",
                           45000.0, std::nullopt, 120, Json::array({1, 3, 4, 10})));
    const QByteArray cover = sampleCover();
    // The handler runs after this function has returned, so it holds the cover by value.
    backend.onPrefix(QStringLiteral("GET"), QStringLiteral("/book/image/"),
                     [cover](const FakeBackend::Request &) {
                         FakeBackend::Response response;
                         response.body = cover;
                         response.contentType = "image/jpeg";
                         return response;
                     });
}

} // namespace sample
