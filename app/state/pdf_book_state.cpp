/*
 * Adapts the shared content list to PDF books: it reads only rows of type "book" and turns adding,
 * updating and deleting into the base class's entry operations. A status change goes through
 * updateBook, so the whole book is sent again.
 */
#include "state/pdf_book_state.h"

PdfBookState::PdfBookState(ApiService &api, QObject *parent)
    : ContentListState(api, QString(), LoadStyle::Flags, parent)
{
}

PdfBookState::RowReader PdfBookState::rowReader() const
{
    return [](const Json &row) -> std::optional<PdfBook> {
        if (!hasType(row, "book"))
            return std::nullopt;
        return PdfBook::fromContentJson(row);
    };
}

Task<std::optional<QString>> PdfBookState::addBook(PdfBook book, QString description, QString title)
{
    // Stays empty for a free book. Dereferencing the price relies on isFree() being true whenever
    // none is set.
    std::optional<Json> price;
    if (!book.isFree())
        price = Json(*book.price);
    Task<std::optional<QString>> task =
        createEntry(title, QStringLiteral("book"), book.status, book.toJson(), description, std::move(price),
                    [book, title, description](const QString &id) {
                        return book.copyWith({.id = id, .title = title, .description = description});
                    });
    co_return co_await std::move(task);
}

Task<std::optional<QString>> PdfBookState::updateBook(PdfBook book)
{
    Json fields = Json::object();
    fields["title"] = json::utf8(book.title);
    fields["description"] = json::utf8(book.description);
    fields["status"] = json::utf8(book.status);
    fields["price"] = updatePrice(book.isFree() ? 0 : *book.price);
    fields["data"] = book.toJson();
    // Copied first, since the book itself is moved away in the call below.
    const QString id = book.id;
    Task<std::optional<QString>> task = saveEntry(id, std::move(fields), std::move(book), replaceOrPrepend());
    co_return co_await std::move(task);
}

Task<std::optional<QString>> PdfBookState::updateBookStatus(QString id, QString status,
                                                            std::optional<DateTime> scheduledAt)
{
    // A book not in the list ends as a success, with no request sent.
    const PdfBook *found = find(id);
    if (!found)
        co_return std::nullopt;
    // Both cases pass copyWith an empty time, so this flag tells them apart: without a new time,
    // "scheduled" does not ask for clearing, any other status does.
    const bool clear = !scheduledAt && status != QLatin1String("scheduled");
    PdfBook copy = found->copyWith({.status = status, .scheduledAt = scheduledAt, .clearScheduledAt = clear});
    Task<std::optional<QString>> task = updateBook(std::move(copy));
    co_return co_await std::move(task);
}

Task<std::optional<QString>> PdfBookState::deleteBook(QString id)
{
    Task<std::optional<QString>> task = deleteEntry(std::move(id));
    co_return co_await std::move(task);
}
