#pragma once

#include "models/pdf_book.h"
#include "state/content_state.h"

// The teacher's PDF books for sale. Books carry no subject key.
class PdfBookState : public ContentListState<PdfBook> {
    Q_OBJECT
public:
    explicit PdfBookState(ApiService &api, QObject *parent = nullptr);

    QList<PdfBook> items() const { return m_items; }

    // The book screen passes its trimmed description and title.
    Task<std::optional<QString>> addBook(PdfBook book, QString description, QString title);
    Task<std::optional<QString>> updateBook(PdfBook book);
    Task<std::optional<QString>> updateBookStatus(QString id, QString status,
                                                  std::optional<DateTime> scheduledAt = std::nullopt);
    Task<std::optional<QString>> deleteBook(QString id);

protected:
    RowReader rowReader() const override;
};
