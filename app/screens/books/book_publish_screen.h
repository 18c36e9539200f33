#pragma once

#include "screens/books/book_parts.h"
#include "utils/pdf_pages.h"
#include "widgets/page.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class GradientButton;
class PremiumSwitch;
class QLabel;

// Puts a PDF book on sale: its cover, title, description, sample pages and price (or free), then
// uploads the file and the cover and creates the book.
class BookPublishScreen : public Page {
    Q_OBJECT
public:
    // `document` is the file already opened by the import screen; without it the screen opens its
    // own copy.
    explicit BookPublishScreen(QByteArray pdfBytes, std::shared_ptr<pdfpages::OpenedDocument> document = {},
                               QWidget *parent = nullptr);
    ~BookPublishScreen() override;

    // The first rule the form breaks, in the order of the form; none when it may be saved.
    std::optional<QString> validate() const;
    // The main button: validates, then asks how a free book is kept, or publishes a paid one.
    void save();
    // Page n from 1 as JPEG at twice its size; none without a document or for a page outside it.
    Task<std::optional<QByteArray>> renderPage(int page);

    void pickCoverFromGalleryOrFiles();
    void pickCoverFromPdfPage();
    void openPreviewPagesDialog();

    bool pagesReady() const { return m_document && m_pageCount > 0; }
    // This system cannot draw pages: sample pages are typed, the cover comes from a picture.
    bool renderingUnavailable() const { return m_unavailable; }
    int pageCount() const { return m_pageCount; }
    std::optional<QString> loadError() const { return m_loadError; }
    const QList<int> &previewPages() const { return m_previewPages; }
    const QByteArray &coverBytes() const { return m_coverBytes; }
    bool isFree() const { return m_isFree; }
    bool isSaving() const { return m_saving; }

    books::PlainField *titleField() const { return m_title; }
    books::PlainField *descriptionField() const { return m_description; }
    books::PlainField *priceField() const { return m_price; }
    PremiumSwitch *freeSwitch() const { return m_free; }
    GradientButton *mainButton() const { return m_main; }

private:
    Task<> loadDoc();
    Task<> askAndPersist();
    Task<> persist(QString status, std::optional<QDate> scheduledDay);
    Task<> coverFromPicture();
    Task<> coverFromPage();
    Task<> previewPagesDialog();
    void setCover(QByteArray bytes);
    void refresh();
    void snack(const QString &text, bool error = false);

    QByteArray m_pdfBytes;
    std::shared_ptr<pdfpages::OpenedDocument> m_document;
    int m_pageCount = 0;
    bool m_unavailable = false;
    std::optional<QString> m_loadError;
    QByteArray m_coverBytes;
    QList<int> m_previewPages;
    bool m_isFree = true;
    bool m_saving = false;
    bool m_asking = false;
    int m_coverPick = 0;

    QWidget *m_form = nullptr;
    books::CoverThumb *m_thumb = nullptr;
    books::CoverOptionButton *m_fromPicture = nullptr;
    books::CoverOptionButton *m_fromPage = nullptr;
    QLabel *m_loadErrorLabel = nullptr;
    QLabel *m_unavailableLabel = nullptr;
    books::PlainField *m_title = nullptr;
    books::PlainField *m_description = nullptr;
    books::PagesSummary *m_summary = nullptr;
    PremiumSwitch *m_free = nullptr;
    books::PlainField *m_price = nullptr;
    GradientButton *m_main = nullptr;
};
