/*
 * Runs one print job from question list to finished files. generateVariantsPdf plans the variants,
 * has their pages painted to PNG bytes by worker jobs, builds the variants document and the answer
 * key document, writes both to a private folder, uploads the key and then lets the user share or
 * save. The results gather in one Documents value that is handed on to the delivery step. Because
 * the screen can close during any wait, the coroutines check it again before they show something
 * on it. An upload error is only reported, while other errors end the run with a message.
 */
#include "screens/courses/paper/variant_print.h"

#include "async/awaiters.h"
#include "screens/courses/paper/answer_key_block.h"
#include "screens/courses/paper/paper_random.h"
#include "screens/courses/paper/variant_plan.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/export_file.h"
#include "utils/pdf_save.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/page.h"
#include "widgets/snack_bar.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QVBoxLayout>

#include <cmath>

using namespace variantprint;

namespace {

const QColor kVariantPrintPurple(0x6C, 0x63, 0xFF);
const QColor kVariantPrintGreen(0x10, 0xB9, 0x81);
constexpr int kVariantPrintDialogRadius = 20;

// The setter and freshRandom() share this one static through the returned reference. It is empty
// until setRandomForTests() fills it, and an empty function selects the unpredictable source.
std::function<std::unique_ptr<RandomSource>()> &randomMaker()
{
    static std::function<std::unique_ptr<RandomSource>()> make;
    return make;
}

// Read by the painting jobs on a worker without a lock, so a replacement has to be set before a
// run starts.
PagePainter &pagePainter()
{
    static PagePainter painter;
    return painter;
}

// Every call makes a new source. A run with smart selection calls this twice, first for the
// selection and then for the variants, so a replaced maker must be able to serve both.
std::unique_ptr<RandomSource> freshRandom()
{
    return randomMaker() ? randomMaker()() : RandomSource::unpredictable();
}

// The variants document from its pages' PNG bytes: every page one picture stretched over an A4
// page. The writer is made, painted and finished on one worker thread.
QByteArray encodeVariantsPdf(const QList<QByteArray> &pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter, then the writer, while the buffer they write to
        // still exists and before bytes is returned. Declaring the painter after the writer gives
        // that order.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tovrel"));
        // At 72 dpi one device unit is one point, so the A4 rectangle in points below covers the
        // whole page. The pictures keep their own pixels and are only scaled, so this does not
        // make them coarser.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        const QRectF page(QPointF(0, 0), QPageSize(QPageSize::A4).size(QPageSize::Point));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QImage image;
            if (!image.loadFromData(pages[i], "PNG"))
                throw ExportError("a page picture could not be read back");
            // begin() already opens the first page; calling newPage() for it as well would leave a
            // blank sheet in front. The painter then stays active across all pages.
            if (i == 0) {
                if (!painter.begin(&writer))
                    throw ExportError("cannot start the variants document");
            } else if (!writer.newPage()) {
                throw ExportError("cannot add a page to the variants document");
            }
            // The picture as it is, not re-encoded with losses.
            painter.setRenderHint(QPainter::LosslessImageRendering);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(page, image);
        }
        // With an empty page list the painter was never started, and ending it would count as a
        // failure; hence the isActive() test.
        if (painter.isActive() && !painter.end())
            throw ExportError("cannot finish the variants document");
    }
    return bytes;
}

// Throws instead of returning empty bytes, so a bad picture stops the run at once and not later,
// when encodeVariantsPdf reads it back.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw ExportError("a page picture could not be encoded");
    return bytes;
}

// Paths of the two files in the private folder. Sharing uses these files, while saving writes the
// bytes held in Documents again to the chosen place.
struct WrittenFiles {
    QString variantsPath;
    QString keyPath;
};

// Filled step by step by generateVariantsPdf. The names must be set before the writing job copies
// this value, and the paths are known only after that job.
struct Documents {
    QByteArray variants;
    QByteArray keys;
    QString variantsName;
    QString keyName;
    WrittenFiles files;
    int variantCount = 0;
};

// Decodes every question and option picture once, so no page waits for one; a picture that does
// not decode is simply left to the page's own handling.
void decodePictures(const QList<QuestionData> &questions)
{
    const auto decode = [](const std::optional<QByteArray> &bytes) {
        if (!bytes || bytes->isEmpty())
            return;
        QImage image;
        if (image.loadFromData(*bytes))
            paperlayout::rememberPicture(*bytes, image);
    };
    for (const QuestionData &question : questions) {
        decode(question.imageBytes);
        for (const std::optional<QByteArray> &bytes : question.variantImages)
            decode(bytes);
    }
}

// A message for a screen that is no longer shown is dropped, so callers can report without
// checking first.
void showError(const QPointer<Page> &screen, const QString &text)
{
    if (isStillShown(screen))
        showSnackBar(screen, text, SnackKind::Error);
}

// Writes the variants to the chosen path and the key next to them. The parameters are taken by
// value because the coroutine outlives the caller's full expression. Write errors are not caught
// here; they are left to the handler in generateVariantsPdf.
Task<> saveDocuments(QPointer<Page> screen, Documents documents)
{
    // Tasks named: this compiler destroys temporaries of a co_await expression twice.
    Task<std::optional<QString>> asking =
        pdfsave::askSavePath(QPointer<QWidget>(screen.data()), kSaveTitle, documents.variantsName);
    const std::optional<QString> chosen = co_await std::move(asking);
    // A cancelled dialog, a blank path and a closed screen all end here, before anything is
    // written.
    if (!chosen || chosen->trimmed().isEmpty() || !isStillShown(screen))
        co_return;
    const QString path = pdfsave::withPdfSuffix(*chosen);
    // Tested on the path with its suffix, which is the one that would be written.
    if (pdfsave::isReservedDeviceName(path)) {
        showError(screen, pdfsave::kReservedNameText);
        co_return;
    }
    Task<> writingVariants = pdfsave::writeFile(documents.variants, path);
    co_await std::move(writingVariants);
    // The key keeps the name derived from the suggested file name, not from the chosen one: saving
    // 30 variants as exam.pdf still places test_toplam_30_variant_javoblar.pdf beside it.
    const QString keyPath = pdfsave::besidePath(path, documents.keyName);
    bool writeKey = true;
    // Never over the variants just written, nor over a file there without asking.
    if (QString::compare(keyPath, path, Qt::CaseInsensitive) == 0)
        writeKey = false;
    else if (pdfsave::exists(keyPath) && isStillShown(screen)) {
        Task<bool> confirming = pdfsave::confirmReplace(screen, documents.keyName);
        writeKey = co_await std::move(confirming);
    }
    // Also guards an existing key file: if the screen closed during the first write, the question
    // above was skipped and writeKey is still true. Returning here keeps that file from being
    // replaced unasked.
    if (!isStillShown(screen))
        co_return;
    if (writeKey) {
        Task<> writingKey = pdfsave::writeFile(documents.keys, keyPath);
        co_await std::move(writingKey);
    }
    if (isStillShown(screen))
        showSnackBar(screen,
                     QStringLiteral("Saqlandi: ") + path +
                         (writeKey ? QStringLiteral(" (+ Javoblar PDF)") : QString()),
                     kVariantPrintPurple);
}

// Acts on the answer of the ready dialog. The strings compared here must match those
// showReadyDialog stores; no choice means the files simply stay in the private folder.
Task<> deliver(QPointer<Page> screen, Documents documents)
{
    Task<std::optional<QString>> asking =
        showReadyDialog(QPointer<QWidget>(screen.data()), documents.variantCount);
    const std::optional<QString> choice = co_await std::move(asking);
    if (!choice || !isStillShown(screen))
        co_return;
    if (*choice == QLatin1String("share")) {
        // Named: this compiler cannot keep a braced list alive across a co_await.
        QStringList companions;
        companions.append(documents.files.keyPath);
        QPointer<QWidget> anchor(screen.data());
        const QString text = shareText(documents.variantCount);
        Task<> sharing = exportfile::share(anchor, documents.files.variantsPath, text, companions);
        co_await std::move(sharing);
    } else if (*choice == QLatin1String("save")) {
        Task<> saving = saveDocuments(screen, std::move(documents));
        co_await std::move(saving);
    }
}

} // namespace

namespace variantprint {

QString variantProgress(int index, int count)
{
    return QString::number(index) + QStringLiteral(" / ") + QString::number(count) +
           QStringLiteral(" variant tayyorlanmoqda...");
}

QString variantsFileName(int count)
{
    return QStringLiteral("test_toplam_") + QString::number(count) + QStringLiteral("_variant.pdf");
}

QString answerKeyFileName(const QString &variantsFileName)
{
    const QString stem =
        variantsFileName.endsWith(QLatin1String(".pdf")) ? variantsFileName.chopped(4) : variantsFileName;
    return stem + QStringLiteral("_javoblar.pdf");
}

QString shareText(int count)
{
    return QStringLiteral("Test to'plam — ") + QString::number(count) +
           QStringLiteral(" variant (PDF + Javoblar)");
}

// Called from a worker job. A replacement painter wins over the real rendering; a null image from
// either is turned into an error by the caller.
QImage paintVariantPage(const PaperPages &pages, int page)
{
    if (const PagePainter &painter = pagePainter())
        return painter(pages, page);
    return pages.render(page, kPixelsPerUnit);
}

QImage paintAnswerSheetPage(const AnswerSheetPage &page)
{
    // Rounded up so that a fractional size does not cut off the right or bottom edge.
    QImage image(int(std::ceil(paperlayout::kPrintWidth * kPixelsPerUnit)),
                 int(std::ceil(paperlayout::kPrintHeight * kPixelsPerUnit)), QImage::Format_RGB32);
    // A failed allocation gives a null image. It is returned as it is, and pngOf throws for it.
    if (image.isNull())
        return image;
    // A new QImage holds uninitialised pixels, so the background has to be filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the page paints in layout units, and the scale turns them into pixels.
    painter.scale(kPixelsPerUnit, kPixelsPerUnit);
    page.paint(painter);
    // The painter must let go of the image before the image is returned.
    painter.end();
    return image;
}

// An empty function brings the unpredictable source back.
void setRandomForTests(std::function<std::unique_ptr<RandomSource>()> make)
{
    randomMaker() = std::move(make);
}

// An empty painter brings PaperPages::render back.
void setPagePainterForTests(PagePainter painter)
{
    pagePainter() = std::move(painter);
}

// Builds the dialog and opens it. The result of exec() is not awaited, so the constructor does not
// wait for the dialog to close and the run goes on behind it.
ProgressDialog::ProgressDialog(QWidget *anchor)
{
    ModalLayer *layer = newDialogLayer(anchor, 360);
    layer->setObjectName(QStringLiteral("pdfProgressDialog"));
    layer->setCardRadius(kVariantPrintDialogRadius);
    // The user cannot dismiss it; it goes away through close(), which the run calls on each of its
    // ways out.
    layer->setDismissible(false);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    auto *ring = new ProgressRing(kRingSize, kVariantPrintPurple, layer->card());
    row->addWidget(ring);
    QLabel *text = makeLabel(kPreparing, 13, 600, TextTone::Primary, layer->card());
    text->setObjectName(QStringLiteral("pdfProgressText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    layer->cardLayout()->addLayout(row);
    m_layer = layer;
    m_text = text;
    layer->exec();
}

ProgressDialog::~ProgressDialog()
{
    close();
}

void ProgressDialog::setText(const QString &text)
{
    if (m_text)
        m_text->setText(text);
}

// May be called repeatedly: a run closes the dialog itself and the destructor calls this again,
// which then does nothing.
void ProgressDialog::close()
{
    if (m_layer && !m_layer->isClosed())
        m_layer->close();
}

bool ProgressDialog::isOpen() const
{
    return m_layer && !m_layer->isClosed();
}

// Yields "share" or "save" for the two buttons and nullopt when the dialog closes without a choice
// or the anchor is already gone.
Task<std::optional<QString>> showReadyDialog(QPointer<QWidget> anchor, int variantCount)
{
    if (!anchor)
        co_return std::nullopt;
    ModalLayer *layer = newDialogLayer(anchor, kReadyDialogWidth);
    layer->setObjectName(QStringLiteral("pdfReadyDialog"));
    layer->setCardRadius(kVariantPrintDialogRadius);
    QWidget *card = layer->card();
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *glyph = new IconView(AppIcon::PdfDocument, 26, TextTone::Green, card);
    glyph->setColor(kVariantPrintGreen);
    header->addWidget(glyph);
    header->addWidget(makeLabel(QStringLiteral("PDF tayyor"), 17, 700, TextTone::Primary, card), 1);
    auto *close = new IconButton(AppIcon::Close, 20, card);
    close->setObjectName(QStringLiteral("readyClose"));
    close->setAccessibleName(QStringLiteral("Yopish"));
    header->addWidget(close);
    layer->cardLayout()->addLayout(header);
    QLabel *count = makeLabel(QString::number(variantCount) +
                                  QStringLiteral(" ta variant tayyorlandi — har biri boshqacha tartibda."),
                              13, 400, TextTone::Secondary, card);
    count->setWordWrap(true);
    layer->cardLayout()->addWidget(count);

    auto *share = new GradientButton(card);
    share->setObjectName(QStringLiteral("readyShare"));
    share->setText(QStringLiteral("Uzatish"));
    share->setAccessibleName(QStringLiteral("Uzatish"));
    share->setIcon(AppIcon::Share);
    share->setFill(kVariantPrintPurple);
    layer->cardLayout()->addWidget(share);
    QLabel *caption =
        makeLabel(QStringLiteral("Telegram, WhatsApp, Bluetooth va boshqa ilovalar orqali yuborish."), 11,
                  400, TextTone::Hint, card);
    caption->setWordWrap(true);
    layer->cardLayout()->addWidget(caption);
    auto *save = new OutlineButton(card);
    save->setObjectName(QStringLiteral("readySave"));
    save->setText(QStringLiteral("Kompyuterga saqlash"));
    save->setAccessibleName(QStringLiteral("Kompyuterga saqlash"));
    save->setIcon(AppIcon::Save);
    layer->cardLayout()->addWidget(save);

    // Shared between the coroutine and both click handlers, so the value stays valid for whichever
    // of them lives longest.
    auto choice = std::make_shared<std::optional<QString>>();
    QObject::connect(close, &QAbstractButton::clicked, layer, &ModalLayer::close);
    // The choice is stored before close(), because closing ends the wait on exec() and the value
    // is read right after it.
    QObject::connect(share, &QAbstractButton::clicked, layer, [layer, choice] {
        *choice = QStringLiteral("share");
        layer->close();
    });
    QObject::connect(save, &QAbstractButton::clicked, layer, [layer, choice] {
        *choice = QStringLiteral("save");
        layer->close();
    });
    co_await layer->exec();
    co_return *choice;
}

} // namespace variantprint

// Each heavy step is a worker job that captures copies, so it does not depend on the screen or on
// this coroutine's locals. After most waits stopped() decides whether to go on. Errors are not
// passed to the caller but shown on the screen.
Task<> generateVariantsPdf(QPointer<Page> screen, PrintSource source, PdfSettings settings)
{
    if (!isStillShown(screen))
        co_return;
    QList<QuestionData> questions = source.questions;
    // Needs both settings; with only one of them set, all questions are used in their given order.
    if (settings.smartCount && settings.preferredDifficulty) {
        const std::unique_ptr<RandomSource> selection = freshRandom();
        questions = smartSelectQuestions(source.questions, *settings.smartCount,
                                         *settings.preferredDifficulty, *selection);
    }
    const std::unique_ptr<RandomSource> random = freshRandom();
    auto progress = std::make_unique<ProgressDialog>(screen);
    // Closes the progress dialog itself when the screen is gone, so the caller only has to return.
    // Call it after a wait and before using the screen again.
    const auto stopped = [&] {
        if (isStillShown(screen))
            return false;
        progress->close();
        return true;
    };
    // Carries the error text out of the handler, so the progress dialog is closed before the
    // message appears.
    std::optional<QString> failure;
    std::optional<QString> uploadFailure;
    Documents documents;
    try {
        // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
        auto decoding = [questions] { decodePictures(questions); };
        Task<> decoded = async::onWorker(std::move(decoding));
        co_await std::move(decoded);
        if (stopped())
            co_return;
        // A studentCount of 0 gives an empty plan: the loop below does not run, and the variants
        // document holds just the answer sheet page. More than 900 ends in the exception.
        const std::optional<VariantPlan> plan = planVariants(questions, settings.studentCount, *random);
        if (!plan)
            throw ExportError("more variants than sheet numbers");
        const int count = int(plan->variants.size());
        QList<QByteArray> pagePictures;
        for (int i = 0; i < count; ++i) {
            if (stopped())
                co_return;
            progress->setText(variantProgress(i + 1, count));
            // One job per variant lets the progress text change and a closed screen stop the run
            // between variants.
            auto painting = [variant = plan->variants[i], questions, blocks = source.blocks,
                             layout = source.layout, i] {
                // PaperPages gets a pointer to the job's own copy of the variant, which lives
                // until the job has finished painting.
                const PaperPages pages(questions, blocks, layout, paperlayout::kPrintWidth,
                                       PaperPages::Options{PageFlavour::Print, &variant, std::nullopt});
                QList<QByteArray> painted;
                for (int page = 0; page < pages.pageCount(); ++page) {
                    QImage image = paintVariantPage(pages, page);
                    // pngOf would reject a null image too, but only this message tells which page
                    // and variant failed, both counted from 1.
                    if (image.isNull())
                        throw ExportError(QStringLiteral("page %1 of variant %2 could not be painted")
                                              .arg(page + 1)
                                              .arg(i + 1)
                                              .toStdString());
                    painted.append(pngOf(image));
                }
                return painted;
            };
            Task<QList<QByteArray>> paintingTask = async::onWorker(std::move(painting));
            const QList<QByteArray> images = co_await std::move(paintingTask);
            // A page painted after the composer closed is dropped.
            if (stopped())
                co_return;
            pagePictures.append(images);
        }
        if (stopped())
            co_return;
        progress->setText(kSheetPage);
        // One sheet page serves all variants and goes in once, after their pages. Its option count
        // is the one uploaded with the key, so the printed bubbles and the registered key agree.
        AnswerSheetPage sheetPage;
        sheetPage.questionCount = int(questions.size());
        sheetPage.optionCount = plan->optionCount;
        sheetPage.sheetsPerPage = settings.sheetsPerPage;
        sheetPage.width = paperlayout::kPrintWidth;
        sheetPage.height = paperlayout::kPrintHeight;
        auto sheetJob = [sheetPage] { return pngOf(paintAnswerSheetPage(sheetPage)); };
        Task<QByteArray> sheetTask = async::onWorker(std::move(sheetJob));
        const QByteArray sheet = co_await std::move(sheetTask);
        if (stopped())
            co_return;
        pagePictures.append(sheet);

        progress->setText(kKeyDocument);
        // The same list feeds the key document and the upload, so the two cannot differ.
        const QList<AnswerKeyVariant> keys = plan->keys();
        auto keyJob = [name = settings.name, keys] { return encodeAnswerKeyPdf(name, keys); };
        Task<QByteArray> keyTask = async::onWorker(std::move(keyJob));
        documents.keys = co_await std::move(keyTask);
        progress->setText(kVariantsDocument);
        auto variantsJob = [pagePictures] { return encodeVariantsPdf(pagePictures); };
        Task<QByteArray> variantsTask = async::onWorker(std::move(variantsJob));
        documents.variants = co_await std::move(variantsTask);
        documents.variantsName = variantsFileName(settings.studentCount);
        documents.keyName = answerKeyFileName(documents.variantsName);
        documents.variantCount = count;
        auto writing = [documents] {
            const QString folder = exportfile::privateFolder();
            WrittenFiles files;
            files.variantsPath = exportfile::write(folder, documents.variantsName, documents.variants);
            files.keyPath = exportfile::write(folder, documents.keyName, documents.keys);
            return files;
        };
        Task<WrittenFiles> writingTask = async::onWorker(std::move(writing));
        documents.files = co_await std::move(writingTask);
        if (stopped())
            co_return;

        // Uploading comes after both files are written: if writing throws, no key is registered
        // for papers that do not exist.
        progress->setText(kUploading);
        json::Json variants = json::Json::array();
        for (const AnswerKeyVariant &key : keys)
            variants.push_back(key.toJson());
        // The inner handler keeps a failed upload away from the outer one, which would end the run
        // without offering the documents.
        try {
            // The stopped() check above, with no wait in between, is what allows screen to be
            // dereferenced here.
            ApiService *api = screen->bound<ApiService>();
            if (!api)
                throw PlainError(QStringLiteral("no backend"));
            Task<QString> uploading =
                api->uploadAnswerKey(settings.name, int(questions.size()), plan->optionCount,
                                     std::move(variants), settings.guruhId, settings.studentIds);
            co_await std::move(uploading);
        } catch (...) {
            uploadFailure = errorText(std::current_exception());
        }
        // A screen closed during the upload gets no ready dialog, although the key may already be
        // registered.
        if (stopped())
            co_return;
        // The key is then not registered, but both documents are still offered.
        if (uploadFailure)
            showError(screen, kUploadFailed + *uploadFailure);
        // Closed first so that the ready dialog does not open on top of the progress dialog. The
        // documents are moved away next and must not be used afterwards.
        progress->close();
        Task<> delivering = deliver(screen, std::move(documents));
        co_await std::move(delivering);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // After an error this is the call that closes the dialog; after a normal delivery it has no
    // effect.
    progress->close();
    if (failure)
        showError(screen, kFailed + *failure);
}
