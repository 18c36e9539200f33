/*
 * Turns a content row into a PdfBook and back into the part of the row kept under "data". Reading
 * takes the general fields from the row itself and the file keys, page count, preview pages and
 * schedule from the nested object; writing returns just that nested object. Prices get their own
 * parsing because they may come as a number or as text.
 */
#include "models/pdf_book.h"

#include "models/record_json.h"

#include <QRegularExpression>

namespace {

// A decimal number written in the usual way, surrounding white space allowed.
std::optional<double> decimal(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// No price found gives none, which isFree() treats like 0. A text that is no decimal, even an
// empty one, throws instead of making the book free.
std::optional<double> priceOf(const json::Json &row)
{
    const json::Json *value = record::present(row, "price");
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (!value->is_string())
        throw TypeError(QStringLiteral("\"price\" is neither a number nor a text"));
    const QString text = json::qstr(value->get_ref<const std::string &>());
    if (auto number = decimal(text))
        return number;
    throw FormatError(QStringLiteral("Invalid double\n") + text);
}

} // namespace

PdfBook PdfBook::fromContentJson(const json::Json &row)
{
    record::requireRecord(row, "book");
    // Static because `data` may refer to it; a row whose "data" is missing or not an object is
    // then read through the same calls.
    static const json::Json empty = json::Json::object();
    const json::Json *found = json::find(row, "data");
    const json::Json &data = found && found->is_object() ? *found : empty;

    PdfBook book;
    book.id = json::optionalText(row, "id");
    book.title = json::optionalText(row, "title");
    book.description = json::optionalText(row, "description");
    book.status = json::optionalText(row, "status", book.status);
    book.pdfKey = json::optionalText(data, "pdfKey");
    book.pageCount = json::truncatedNumber(data, "pageCount");
    book.coverKey = json::nullableText(data, "coverKey");
    if (const json::Json *pages = record::present(data, "previewPageIndexes")) {
        json::requireList(*pages, "previewPageIndexes");
        for (const json::Json &page : *pages)
            book.previewPageIndexes.append(json::truncatedElement(page, "previewPageIndexes"));
    }
    book.price = priceOf(row);
    // Without a stored date, two reads of one row can differ under operator==.
    book.createdAt = record::optionalDate(row, "createdAt").value_or(DateTime::now());
    book.scheduledAt = record::lenientDate(data, "scheduledAt");
    book.likes = json::truncatedNumber(row, "likes");
    book.rating = record::real(row, "rating", 0);
    book.views = json::truncatedNumber(row, "views");
    return book;
}

json::Json PdfBook::toJson() const
{
    // Starts as an array so that no preview pages gives [] and not null.
    json::Json pages = json::Json::array();
    for (qint64 page : previewPageIndexes)
        pages.push_back(page);
    json::Json o = json::Json::object();
    o["pdfKey"] = record::text(pdfKey);
    o["pageCount"] = pageCount;
    o["coverKey"] = record::optionalText(coverKey);
    o["previewPageIndexes"] = std::move(pages);
    o["scheduledAt"] = record::dateJson(scheduledAt);
    return o;
}

PdfBook PdfBook::copyWith(const PdfBookChanges &c) const
{
    PdfBook copy = *this;
    record::take(copy.id, c.id);
    record::take(copy.title, c.title);
    record::take(copy.description, c.description);
    record::take(copy.status, c.status);
    // An empty optional cannot tell "leave as is" from "remove", hence the separate flag.
    record::schedule(copy.scheduledAt, c.scheduledAt, c.clearScheduledAt);
    return copy;
}
