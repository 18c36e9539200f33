/*
 * Builds the form for selling a PDF book and saves it as uploads followed by one created record.
 * The widgets show fields such as m_previewPages and m_isFree: handlers and coroutines change the
 * fields, then refresh() copies them to the widgets. Title, description and price live in their
 * own widgets, where validate() and persist() read them. Long work runs in coroutines that may
 * resume after the screen has gone, so they hold a QPointer and check it before touching members.
 * save() is the way in to persist(), which relies on the form having passed validate().
 */
#include "screens/books/book_publish_screen.h"

#include "async/awaiters.h"
#include "models/pdf_book.h"
#include "screens/shared/gallery_picture.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "state/pdf_book_state.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMainHeight = 56;

// The price as typed: a plain decimal number, blanks around it allowed; anything else is 0.
double parsedPrice(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace

BookPublishScreen::BookPublishScreen(QByteArray pdfBytes, std::shared_ptr<pdfpages::OpenedDocument> document,
                                     QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = 760, .appBar = true, .backArrow = true}, parent),
      m_pdfBytes(std::move(pdfBytes))
{
    setObjectName(QStringLiteral("BookPublishScreen"));
    appBar()->setTitle(QStringLiteral("Sotuvga qo'yish"));
    QVBoxLayout *col = column();
    col->setSpacing(12);

    // The fields, switches and cover buttons sit in m_form, so refresh() can lock them with one
    // setEnabled call; the main button is a child of the screen instead and shows the running save
    // by itself.
    m_form = new QWidget(this);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);

    form->addWidget(books::sectionLabel(QStringLiteral("1. Kitob muqovasi"), m_form));
    auto *coverRow = new QHBoxLayout;
    coverRow->setSpacing(14);
    m_thumb = new books::CoverThumb(m_form);
    coverRow->addWidget(m_thumb, 0, Qt::AlignTop);
    auto *options = new QVBoxLayout;
    options->setSpacing(10);
    m_fromPicture = new books::CoverOptionButton(AppIcon::PhotoLibrary,
                                                 QStringLiteral("Galereya yoki Fayllardan"), m_form);
    m_fromPicture->setObjectName(QStringLiteral("coverFromPicture"));
    connect(m_fromPicture, &QAbstractButton::clicked, this, &BookPublishScreen::pickCoverFromGalleryOrFiles);
    options->addWidget(m_fromPicture);
    m_fromPage = new books::CoverOptionButton(AppIcon::PdfDocument,
                                              QStringLiteral("PDF betidan (masalan, 1-bet)"), m_form);
    m_fromPage->setObjectName(QStringLiteral("coverFromPage"));
    connect(m_fromPage, &QAbstractButton::clicked, this, &BookPublishScreen::pickCoverFromPdfPage);
    options->addWidget(m_fromPage);
    options->addStretch(1);
    coverRow->addLayout(options, 1);
    form->addLayout(coverRow);
    m_loadErrorLabel = makeLabel(QString(), 13, QFont::Medium, TextTone::Red, m_form);
    m_loadErrorLabel->setObjectName(QStringLiteral("pdfLoadError"));
    m_loadErrorLabel->setWordWrap(true);
    form->addWidget(m_loadErrorLabel);
    m_unavailableLabel =
        makeLabel(pdfpages::kUnavailableText, 13, QFont::Normal, TextTone::Secondary, m_form);
    m_unavailableLabel->setObjectName(QStringLiteral("pdfUnavailableNotice"));
    m_unavailableLabel->setWordWrap(true);
    form->addWidget(m_unavailableLabel);

    form->addWidget(books::sectionLabel(QStringLiteral("2. Kitob nomi"), m_form));
    m_title = new books::PlainField(QStringLiteral("Masalan: Kimyo test to'plami 2026"), 1, false, m_form);
    m_title->setObjectName(QStringLiteral("bookTitleField"));
    m_title->setAccessibleLabel(QStringLiteral("Kitob nomi"));
    form->addWidget(m_title);

    form->addWidget(books::sectionLabel(QStringLiteral("3. Kitob haqida qisqacha"), m_form));
    m_description = new books::PlainField(QStringLiteral("Qisqa tavsif..."), 4, false, m_form);
    m_description->setObjectName(QStringLiteral("bookDescriptionField"));
    m_description->setAccessibleLabel(QStringLiteral("Kitob haqida qisqacha"));
    form->addWidget(m_description);

    form->addWidget(books::sectionLabel(QStringLiteral("4. O'quvchilar ko'rishi uchun betlar"), m_form));
    QLabel *pagesNote = makeLabel(
        QStringLiteral("3-20 ta bet tanlang — bular xarid qilinmasdan oldin namuna sifatida ko'rinadi"), 12.5,
        QFont::Normal, TextTone::Secondary, m_form);
    pagesNote->setWordWrap(true);
    form->addWidget(pagesNote);
    m_summary = new books::PagesSummary(m_form);
    connect(m_summary, &QAbstractButton::clicked, this, &BookPublishScreen::openPreviewPagesDialog);
    form->addWidget(m_summary);

    form->addWidget(books::sectionLabel(QStringLiteral("5. Narx"), m_form));
    auto *freeRow = new QHBoxLayout;
    freeRow->addWidget(makeLabel(QStringLiteral("Bepul"), TextStyleName::Body1, m_form), 1);
    m_free = new PremiumSwitch(m_form);
    m_free->setObjectName(QStringLiteral("bookFreeSwitch"));
    m_free->setAccessibleName(QStringLiteral("Bepul"));
    m_free->setActiveColor(AppAccent::green);
    m_free->setValue(m_isFree);
    m_free->onChanged = [this](bool free) {
        if (m_saving)
            return;
        m_isFree = free;
        refresh();
    };
    freeRow->addWidget(m_free);
    form->addLayout(freeRow);
    m_price = new books::PlainField(QStringLiteral("Narx (so'm)"), 1, true, m_form);
    m_price->setObjectName(QStringLiteral("bookPriceField"));
    m_price->setAccessibleLabel(QStringLiteral("Narx (so'm)"));
    form->addWidget(m_price);

    QLabel *topNote =
        makeLabel(QStringLiteral("Kitob saqlangandan keyin uni \"Jami kontentlar\" ro'yxatidan uzoq "
                                 "bosib TOP'ga chiqarishingiz mumkin bo'ladi."),
                  12.5, QFont::Normal, TextTone::Secondary, m_form);
    topNote->setWordWrap(true);
    form->addWidget(topNote);
    col->addWidget(m_form);

    m_main = new GradientButton(this);
    m_main->setObjectName(QStringLiteral("bookMainButton"));
    m_main->setFixedHeight(kMainHeight);
    connect(m_main, &QAbstractButton::clicked, this, &BookPublishScreen::save);
    col->addSpacing(4);
    col->addWidget(m_main);
    col->addStretch(1);

    bindStore<PdfBookState>();
    // A document that is already open is shared, and its page count is known at once. Otherwise
    // loadDoc() fills in m_document, m_unavailable or m_loadError, and until a document is there
    // pagesReady() is false and the cover cannot come from a page.
    if (document) {
        m_document = std::move(document);
        m_pageCount = m_document->pageCount();
    } else {
        (void)loadDoc();
    }
    refresh();
}

BookPublishScreen::~BookPublishScreen() = default;

void BookPublishScreen::refresh()
{
    m_fromPage->setActive(pagesReady());
    // Sample pages can be chosen without drawing, by typing numbers, so m_unavailable opens the
    // summary too; the cover-from-page button above needs a real document.
    m_summary->setActive(pagesReady() || m_unavailable);
    m_summary->setPages(m_previewPages);
    m_loadErrorLabel->setText(m_loadError.value_or(QString()));
    m_loadErrorLabel->setVisible(m_loadError.has_value());
    m_unavailableLabel->setVisible(m_unavailable);
    m_price->setVisible(!m_isFree);
    m_free->setValue(m_isFree);
    m_main->setText(m_isFree ? QStringLiteral("Saqlash turi") : QStringLiteral("Sotuvga qo'yish"));
    m_main->setAccessibleName(m_main->text());
    m_main->setBusy(m_saving);
    // While a save runs the form takes no input; the app bar stays usable.
    m_form->setEnabled(!m_saving);
}

void BookPublishScreen::snack(const QString &text, bool error)
{
    showSnackBar(this, text, error ? SnackKind::Error : SnackKind::Success, kLongSnackMs);
}

Task<> BookPublishScreen::loadDoc()
{
    // The outcome is collected in locals, which live in the coroutine frame, and reaches members
    // only after the isStillShown() check, as the screen may be closed while the document opens.
    QPointer<BookPublishScreen> self(this);
    std::shared_ptr<pdfpages::OpenedDocument> document;
    bool unavailable = false;
    QString failure;
    try {
        Task<std::shared_ptr<pdfpages::OpenedDocument>> opening = pdfpages::openBytes(m_pdfBytes);
        document = co_await std::move(opening);
    } catch (const pdfpages::Unavailable &) {
        // Caught ahead of the catch-all: a system that cannot draw pages switches the form to
        // typed page numbers instead of reporting an error.
        unavailable = true;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    if (document) {
        m_document = std::move(document);
        m_pageCount = m_document->pageCount();
    } else if (unavailable) {
        m_unavailable = true;
    } else {
        m_loadError = QStringLiteral("PDF sahifalarini o'qib bo'lmadi: ") + failure;
    }
    refresh();
}

std::optional<QString> BookPublishScreen::validate() const
{
    if (m_title->text().trimmed().isEmpty())
        return QStringLiteral("Kitob nomini kiriting");
    if (m_previewPages.size() < books::kFewestPages)
        return QStringLiteral("Kamida 3 ta namuna bet tanlang");
    // Written as !(x > 0) so that 0, the result for unreadable text, and negative numbers are both
    // refused. A price left in the hidden field does not count while the book is free.
    if (!m_isFree && !(parsedPrice(m_price->text()) > 0))
        return QStringLiteral("Narxni kiriting yoki \"Bepul\"ni tanlang");
    return std::nullopt;
}

void BookPublishScreen::save()
{
    // m_asking covers the time the save-type question is open, when m_saving is not yet set;
    // without it a second press could open a second question.
    if (m_saving || m_asking || isBusy())
        return;
    if (const std::optional<QString> problem = validate()) {
        snack(*problem, true);
        return;
    }
    if (m_isFree)
        (void)askAndPersist();
    else
        (void)persist(QStringLiteral("published"), std::nullopt);
}

Task<> BookPublishScreen::askAndPersist()
{
    QPointer<BookPublishScreen> self(this);
    m_asking = true;
    Task<std::optional<books::SaveChoice>> asking = books::askBookSaveType(this);
    const std::optional<books::SaveChoice> choice = co_await std::move(asking);
    // Existence is tested first and alone: m_asking must be cleared even when the screen is alive
    // but no longer shown, or save() would ignore the button from then on.
    if (!self)
        co_return;
    m_asking = false;
    if (!choice || !isStillShown(self))
        co_return;
    co_await persist(choice->status, choice->scheduledDay);
}

// Uploads the PDF, trims typed pages against the reply, uploads the cover if there is one, then
// creates the book. What goes wrong in these steps is kept in failure, refused or tooFew and
// reported at the end, if the screen is still there to show it.
Task<> BookPublishScreen::persist(QString status, std::optional<QDate> scheduledDay)
{
    // The save may outlive the screen: it then creates the book and shows nothing.
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    if (!hold)
        co_return;
    auto *store = bound<PdfBookState>();
    if (!store)
        co_return;
    QPointer<BookPublishScreen> self(this);
    // The store is watched apart from the screen: the book can be created without the screen but
    // not without the store, so shelf is tested just before addBook().
    QPointer<PdfBookState> shelf(store);
    m_saving = true;
    refresh();

    ApiService &api = store->api();
    // The form is copied before the first co_await. Later steps work from these copies, since
    // members cannot be read once the screen is gone; the byte arrays share their data, so copying
    // them is cheap.
    const QByteArray pdf = m_pdfBytes;
    const QByteArray cover = m_coverBytes;
    QList<int> pages = m_previewPages;
    const QString title = m_title->text().trimmed();
    const QString description = m_description->text().trimmed();
    const std::optional<double> price =
        m_isFree ? std::nullopt : std::optional<double>(parsedPrice(m_price->text()));
    const bool checkPages = m_unavailable;

    QString failure;
    std::optional<QString> refused;
    bool tooFew = false;
    try {
        Task<ApiService::Json> sendingPdf = api.uploadBookPdfBytes(pdf);
        const ApiService::Json reply = co_await std::move(sendingPdf);
        const auto key = reply.find("pdfKey");
        const auto count = reply.find("pageCount");
        if (key == reply.end() || !key->is_string() || count == reply.end() || !count->is_number())
            throw TypeError(QStringLiteral("PDF javobida pdfKey yoki pageCount yo'q"));
        const QString pdfKey = QString::fromStdString(key->get<std::string>());
        // Read as double, since the test above lets any JSON number through, then cut to a whole
        // number: 24.0 becomes 24.
        const int pageCount = static_cast<int>(count->get<double>());

        if (checkPages) {
            // Typed pages were not checked against the file: the upload tells its page count.
            QStringList dropped;
            QList<int> kept;
            // With a 12-page file and typed pages 2, 5, 9 and 40, kept becomes 2, 5, 9 and the
            // notice names 40; the save then goes on if kept still has kFewestPages entries.
            for (int page : std::as_const(pages)) {
                if (page <= pageCount)
                    kept << page;
                else
                    dropped << QString::number(page);
            }
            if (!dropped.isEmpty()) {
                pages = kept;
                if (isStillShown(self)) {
                    m_previewPages = kept;
                    refresh();
                    snack(QStringLiteral("Faylda yo'q betlar olib tashlandi: ") +
                          dropped.join(QStringLiteral(", ")));
                }
                // Set outside the check above, so a save that outlived its screen also stops here
                // instead of creating a book with too few samples.
                tooFew = kept.size() < books::kFewestPages;
            }
        }
        if (!tooFew) {
            std::optional<QString> coverKey;
            // validate() does not ask for a cover, so without one coverKey stays unset and the
            // book is created all the same.
            if (!cover.isEmpty()) {
                Task<QString> sendingCover = api.uploadBookImage(cover);
                coverKey = co_await std::move(sendingCover);
            }
            PdfBook book;
            book.id = QString();
            book.title = title;
            book.description = description;
            book.status = status;
            book.pdfKey = pdfKey;
            book.pageCount = pageCount;
            book.coverKey = coverKey;
            for (int page : std::as_const(pages))
                book.previewPageIndexes << page;
            book.price = price;
            book.createdAt = DateTime::now();
            if (scheduledDay)
                book.scheduledAt =
                    DateTime::local(scheduledDay->year(), scheduledDay->month(), scheduledDay->day());
            if (!shelf)
                co_return;
            Task<std::optional<QString>> creating = shelf->addBook(book, description, title);
            refused = co_await std::move(creating);
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    // The outcomes below all start from an unlocked form: the hold is released and the typed text
    // stays, so the user can correct it and press again.
    m_saving = false;
    hold.release();
    refresh();
    if (tooFew) {
        snack(QStringLiteral("Kamida 3 ta namuna bet tanlang"), true);
        co_return;
    }
    if (!failure.isEmpty()) {
        snack(QStringLiteral("Xatolik: ") + failure, true);
        co_return;
    }
    if (refused) {
        snack(*refused, true);
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Hung on the navigator, not on this screen, because popToFirst() takes the screen away and
    // the message has to outlast it.
    showSnackBar(navigator, QStringLiteral("Kitob saqlandi ✅"), SnackKind::Success, kLongSnackMs);
    navigator->popToFirst();
}

Task<std::optional<QByteArray>> BookPublishScreen::renderPage(int page)
{
    // This copy of the pointer keeps the document alive while a page is drawn, even if the screen
    // is destroyed meanwhile; no member is touched after the co_await.
    const std::shared_ptr<pdfpages::OpenedDocument> document = m_document;
    if (!document || page < 1 || page > m_pageCount)
        co_return std::nullopt;
    // Pages count from 1 here and from 0 in the document: page 1 is drawn as index 0, and with
    // m_pageCount 12 the last is page 12, index 11.
    Task<pdfpages::RenderedPage> rendering = document->render(page - 1);
    const pdfpages::RenderedPage drawn = co_await std::move(rendering);
    if (drawn.jpeg.isEmpty())
        co_return std::nullopt;
    co_return drawn.jpeg;
}

void BookPublishScreen::pickCoverFromGalleryOrFiles()
{
    if (m_saving)
        return;
    (void)coverFromPicture();
}

Task<> BookPublishScreen::coverFromPicture()
{
    QPointer<BookPublishScreen> self(this);
    Task<std::optional<QString>> asking = books::askCoverSource(this);
    const std::optional<QString> source = co_await std::move(asking);
    if (!source || !isStillShown(self))
        co_return;
    const books::Chooser &chooser =
        *source == QLatin1String("gallery") ? books::galleryChooser() : books::imageFileChooser();
    Task<std::optional<QString>> choosing = chooser(this);
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path || !isStillShown(self))
        co_return;
    // Numbers the pick once a picture is chosen, so closing either question leaves an earlier pick
    // running. If pick 4 is still encoding when pick 5 starts, 4 comes back to find m_coverPick at
    // 5 and ends without a cover or an error message.
    const int pick = ++m_coverPick;
    QByteArray bytes;
    QString failure;
    try {
        // Re-encoded, so what is uploaded as "cover.jpg" is a JPEG of a bounded size.
        Task<QByteArray> encoding = reencodeGalleryPictureOffThread(
            *path, books::kCoverQuality, books::kCoverBounds, books::kCoverMaxBytes);
        bytes = co_await std::move(encoding);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self) || pick != m_coverPick)
        co_return;
    if (!failure.isEmpty()) {
        snack(QStringLiteral("Xatolik: ") + failure, true);
        co_return;
    }
    setCover(std::move(bytes));
}

void BookPublishScreen::pickCoverFromPdfPage()
{
    if (m_saving || !pagesReady())
        return;
    (void)coverFromPage();
}

Task<> BookPublishScreen::coverFromPage()
{
    QPointer<BookPublishScreen> self(this);
    Task<std::optional<int>> asking = books::askCoverPage(this, m_pageCount);
    const std::optional<int> page = co_await std::move(asking);
    if (!page || !isStillShown(self) || *page < 1 || *page > m_pageCount)
        co_return;
    // The counter is shared with coverFromPicture(), so the newest pick wins across both sources.
    // It is raised only after the range check, so a page refused there does not cancel a pick in
    // progress.
    const int pick = ++m_coverPick;
    std::optional<QByteArray> bytes;
    QString failure;
    try {
        Task<std::optional<QByteArray>> rendering = renderPage(*page);
        bytes = co_await std::move(rendering);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self) || pick != m_coverPick)
        co_return;
    if (!failure.isEmpty()) {
        snack(QStringLiteral("Xatolik: ") + failure, true);
        co_return;
    }
    // A page that yields no bytes leaves the current cover as it is, without a message.
    if (bytes)
        setCover(std::move(*bytes));
}

void BookPublishScreen::setCover(QByteArray bytes)
{
    // Decoded off the window's thread; the latest pick wins.
    const int pick = m_coverPick;
    // The lambda captures nothing and gets all it needs as arguments: these are copied into the
    // coroutine frame, while captures would die with the temporary lambda at the end of the
    // statement, before the decoding is done.
    QPointer<BookPublishScreen> self(this);
    (void)[](QPointer<BookPublishScreen> self, QByteArray bytes, int pick)->Task<>
    {
        Task<QImage> decoding = async::onWorker([bytes] { return QImage::fromData(bytes); });
        const QImage image = co_await std::move(decoding);
        if (!isStillShown(self) || pick != self->m_coverPick || image.isNull())
            co_return;
        // Bytes and thumbnail change together, so the picture shown is the one uploaded; data that
        // does not decode changes neither.
        self->m_coverBytes = bytes;
        self->m_thumb->setImage(image);
        self->refresh();
    }
    (self, std::move(bytes), pick);
}

void BookPublishScreen::openPreviewPagesDialog()
{
    if (m_saving || !(pagesReady() || m_unavailable))
        return;
    (void)previewPagesDialog();
}

Task<> BookPublishScreen::previewPagesDialog()
{
    QPointer<BookPublishScreen> self(this);
    books::PageRenderer render;
    // render stays empty when pages cannot be drawn. Otherwise it goes through the QPointer, since
    // a page may be asked for after the screen is gone.
    if (!m_unavailable)
        render = [self](int page) -> Task<std::optional<QByteArray>> {
            if (!self)
                co_return std::nullopt;
            Task<std::optional<QByteArray>> rendering = self->renderPage(page);
            co_return co_await std::move(rendering);
        };
    // Without drawing the page count is not known and 0 is passed; typed numbers beyond the end
    // are then sorted out by persist() after the upload.
    auto *sheet = new books::PreviewPagesSheet(this, m_unavailable ? 0 : m_pageCount, m_previewPages, render,
                                               [self](QList<int> pages) {
                                                   if (!isStillShown(self))
                                                       return;
                                                   self->m_previewPages = std::move(pages);
                                                   self->refresh();
                                               });
    co_await sheet->exec();
}
