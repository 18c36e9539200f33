/*
 * Fetches the finished workbook PDF from the backend, shows its first page, and writes the same
 * bytes to disk when the user confirms. The constructor lays out the page and starts the first
 * regenerate() once the API service is bound; a new binding width starts another. State lives in a
 * few members (loading, saving, error, book, sample), and refresh() turns them into what is
 * visible, so code that changes them calls it afterwards. The long operations are coroutines that
 * check after a wait that the screen is still shown before touching its members. confirmGenerate()
 * collects the files and saveOrShare() asks for the path, writes them and closes the screen.
 */
#include "screens/books/kitob_preview_screen.h"

#include "async/awaiters.h"
#include "screens/courses/misollar_shared.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_theme.h"
#include "utils/export_file.h"
#include "utils/pdf_pages.h"
#include "utils/pdf_save.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/arith_controls.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/web_image.h"
#include "widgets/zoom_image_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kKitobPreviewMaxWidth = 900;
constexpr int kKitobPreviewSpinner = 36;
// 64 MiB, that is 67,108,864 bytes: the limit handed to the decoder for the page image.
constexpr qint64 kMaxPageBytes = 64 * 1024 * 1024;
constexpr double kKitobPreviewTextSize = 14;
const QColor kErrorColor(0xDC, 0x26, 0x26);
const QString kLockedText = QStringLiteral(
    "Fayl boshqa dastur (masalan PDF o'quvchi) tomonidan ochiq — uni yopib, qaytadan urinib ko'ring");

void kitobPreviewSnack(QWidget *anchor, const QString &text, SnackKind kind = SnackKind::Info)
{
    showSnackBar(anchor, text, kind, kLongSnackMs);
}

} // namespace

// Filters the title character by character, then trims it. "1-guruh: mashqlar" becomes "1-guruh
// mashqlar", and "To'plam" becomes "Toplam" because the apostrophe is not on the list.
QString KitobPreviewScreen::baseName(const QString &title)
{
    // Only ASCII letters, digits, "_", "-" and blanks stay; a title that loses them all (an
    // all-Cyrillic one) would give the hidden, nameless ".pdf".
    QString kept;
    for (const QChar c : title) {
        // Works on single UTF-16 units. Both halves of a surrogate pair fall outside the accepted
        // ranges, so an emoji disappears whole and leaves no broken half.
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
            u == '-' || c.isSpace())
            kept += c;
    }
    // Trimming comes after the filter because dropping characters can expose blanks at the ends:
    // "Китоб 5" is first reduced to " 5" and then to "5".
    kept = kept.trimmed();
    return kept.isEmpty() ? QStringLiteral("Kitob") : kept;
}

// Title and topics are taken by value, so edits made elsewhere while this screen is open do not
// change the book being shown or saved.
KitobPreviewScreen::KitobPreviewScreen(QString title, QList<KitobMavzuSettings> topics, bool bindingEnabled,
                                       double bindingCm, bool combinedAnswers, QWidget *parent)
    : Page({.body = Body::Fill, .maxWidth = kKitobPreviewMaxWidth, .appBar = true, .backArrow = true},
           parent),
      m_title(std::move(title)), m_topics(std::move(topics)), m_bindingEnabled(bindingEnabled),
      m_bindingCm(bindingCm), m_combined(combinedAnswers)
{
    setObjectName(QStringLiteral("KitobPreviewScreen"));
    appBar()->setTitle(QStringLiteral("Kitob namunasi"));
    bindStore<ApiService>();
    QVBoxLayout *page = column();
    page->setSpacing(12);

    // The bar exists only when the book has a binding margin, and refresh() takes its presence as
    // the sign that a stepper is needed.
    if (m_bindingEnabled) {
        m_bindingBar = new QWidget;
        m_bindingBar->setObjectName(QStringLiteral("bindingBar"));
        auto *line = new QHBoxLayout(m_bindingBar);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new IconView(AppIcon::Book, 22, TextTone::Primary));
        line->addWidget(
            makeLabel(QStringLiteral("Pereplyot joyi"), kKitobPreviewTextSize, 600, TextTone::Primary));
        line->addStretch(1);
        page->addWidget(m_bindingBar);
    }

    auto *stage = new QWidget;
    // refresh() picks the pages of this stack by number: 0 spinner, 1 error, 2 no sample, 3 image.
    // The order of the addWidget calls below has to match.
    m_stack = new QStackedLayout(stage);
    auto *spinnerBox = new QWidget;
    auto *spinnerLine = new QVBoxLayout(spinnerBox);
    m_spinner = new ProgressRing(kKitobPreviewSpinner, AppAccent::violet);
    m_spinner->setObjectName(QStringLiteral("previewSpinner"));
    spinnerLine->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(spinnerBox);
    m_errorLabel = makeLabel(QString(), kKitobPreviewTextSize, 500, TextTone::Primary);
    m_errorLabel->setObjectName(QStringLiteral("previewError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    QPalette red = m_errorLabel->palette();
    red.setColor(QPalette::WindowText, kErrorColor);
    m_errorLabel->setPalette(red);
    m_errorLabel->setProperty("fixedColor", kErrorColor);
    m_stack->addWidget(m_errorLabel);
    m_emptyLabel = makeLabel(QString(), kKitobPreviewTextSize, 500, TextTone::Secondary);
    m_emptyLabel->setObjectName(QStringLiteral("previewEmpty"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    m_stack->addWidget(m_emptyLabel);
    m_image = new ZoomImageView;
    m_image->setObjectName(QStringLiteral("previewImage"));
    m_image->setAccessibleName(QStringLiteral("Kitob namunasi"));
    m_image->setScaleRange(0.5, 4);
    m_stack->addWidget(m_image);
    page->addWidget(stage, 1);

    m_generate = new GradientButton;
    m_generate->setObjectName(QStringLiteral("generateBook"));
    m_generate->setText(QStringLiteral("Generatsiya qilish"));
    m_generate->setAccessibleName(QStringLiteral("Generatsiya qilish"));
    m_generate->setFill(AppAccent::violet);
    QPointer<KitobPreviewScreen> self(this);
    connect(m_generate, &QAbstractButton::clicked, this, [self] {
        if (self)
            self->confirmGenerate();
    });
    page->addWidget(m_generate);
    // m_loading starts as true, so this first call shows the spinner and a disabled button while
    // the service is not bound yet.
    refresh();
    whenBound<ApiService>([self](ApiService &) {
        if (self)
            self->regenerate();
    });
}

// Starts as an array, so an empty list is sent as [] and not as null. The order of the topics is
// kept.
json::Json KitobPreviewScreen::topicsJson() const
{
    json::Json list = json::Json::array();
    for (const KitobMavzuSettings &topic : m_topics)
        list.push_back(kitobMavzuToJson(topic));
    return list;
}

// No value tells the service that the book has no binding margin; the width in m_bindingCm is then
// ignored.
std::optional<double> KitobPreviewScreen::bindingArgument() const
{
    return m_bindingEnabled ? std::optional<double>(m_bindingCm) : std::nullopt;
}

void KitobPreviewScreen::refresh()
{
    if (m_bindingBar) {
        delete m_stepper;
        // A side at its limit gets an empty function, and while a render is running both do. Steps
        // of 0.5 are exact in binary, so 1.5, 2.0, 2.5 meets the upper limit exactly and no
        // tolerance is needed.
        const bool enabledMinus = !m_loading && m_bindingCm > kMinBindingCm;
        const bool enabledPlus = !m_loading && m_bindingCm < kMaxBindingCm;
        QPointer<KitobPreviewScreen> self(this);
        m_stepper = stepperRow(enabledMinus ? std::function<void()>([self] {
                                   if (self)
                                       self->changeBinding(-kBindingStep);
                               })
                                            : std::function<void()>(),
                               enabledPlus ? std::function<void()>([self] {
                                   if (self)
                                       self->changeBinding(kBindingStep);
                               })
                                           : std::function<void()>(),
                               QString::number(m_bindingCm, 'f', 1) + QStringLiteral(" sm"));
        m_stepper->setObjectName(QStringLiteral("bindingStepper"));
        static_cast<QHBoxLayout *>(m_bindingBar->layout())->addWidget(m_stepper);
    }
    // The order of the tests is the priority: a running render hides an earlier error, and an
    // error hides an earlier sample.
    if (m_loading) {
        m_stack->setCurrentIndex(0);
    } else if (m_error) {
        m_errorLabel->setText(*m_error);
        m_stack->setCurrentIndex(1);
    } else if (m_sample.isNull()) {
        // A missing sample without an error is a state of its own. The extra text is added only
        // when page drawing was reported as unavailable on this system.
        m_emptyLabel->setText(m_noSampleHere
                                  ? QStringLiteral("Namuna ko'rsatilmadi\n") + pdfpages::kUnavailableText
                                  : QStringLiteral("Namuna ko'rsatilmadi"));
        m_stack->setCurrentIndex(2);
    } else {
        m_image->setImage(m_sample);
        m_stack->setCurrentIndex(3);
    }
    m_generate->setBusy(m_saving);
    // While a render is running, m_book may still hold the pages for the previous width, so saving
    // has to wait for it as well as for a running save.
    m_generate->setEnabled(!m_saving && !m_loading && m_book.has_value());
}

// Fetches the PDF, renders its page 0 and decodes that image, with a wait at each step. m_loading
// is raised before the first wait, which makes changeBinding() ignore further presses until this
// one has finished.
Task<> KitobPreviewScreen::regenerate()
{
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    QPointer<KitobPreviewScreen> self(this);
    m_loading = true;
    m_error.reset();
    refresh();
    try {
        const QByteArray book =
            co_await api->downloadArifmetikaBookPdf(bindingArgument(), m_combined, m_title, topicsJson());
        // The user may have left during the wait, in which case the members must not be touched
        // any more.
        if (!isStillShown(self))
            co_return;
        QImage sample;
        bool unavailable = false;
        // The inner block catches only the case where pages cannot be drawn, so the fetched book
        // is kept. Other failures pass on to the handlers at the end.
        try {
            const pdfpages::RenderedPage page = co_await pdfpages::renderPageOf(book, 0);
            // Named: this compiler destroys temporaries of a co_await expression twice.
            auto decode = [jpeg = page.jpeg] { return webimage::decodeLimited(jpeg, kMaxPageBytes); };
            // The function carries its own copy of the image bytes, so the worker does not depend
            // on this screen staying alive.
            Task<QImage> decoding = async::onWorker(std::move(decode));
            sample = co_await decoding;
        } catch (const pdfpages::Unavailable &) {
            // This system cannot draw pages: the book can still be saved without its sample.
            unavailable = true;
        }
        if (!isStillShown(self))
            co_return;
        // The results are stored together after the last wait, so the page never shows a sample
        // that belongs to another book. A null sample also replaces an older one.
        m_book = book;
        m_sample = sample;
        m_noSampleHere = unavailable;
        m_loading = false;
        refresh();
    } catch (const AppError &error) {
        if (!isStillShown(self))
            co_return;
        m_loading = false;
        m_error = QStringLiteral("Namuna tayyorlanmadi: ") + error.text();
        refresh();
    } catch (const ExportError &error) {
        if (!isStillShown(self))
            co_return;
        m_loading = false;
        m_error = QStringLiteral("Namuna tayyorlanmadi: ") + QString::fromUtf8(error.what());
        refresh();
    }
}

void KitobPreviewScreen::changeBinding(double step)
{
    if (m_loading)
        return;
    // At 2.5 a plus step gives 3.0, which is clamped back to 2.5; the width is then unchanged and
    // no new render is requested.
    const double width = std::clamp(m_bindingCm + step, kMinBindingCm, kMaxBindingCm);
    if (width == m_bindingCm)
        return;
    m_bindingCm = width;
    regenerate();
}

// Repeats the conditions of the button because the method is public and can be called without it.
Task<> KitobPreviewScreen::confirmGenerate()
{
    if (!m_book || m_saving || m_loading)
        co_return;
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    QPointer<KitobPreviewScreen> self(this);
    // Back may leave while the files are fetched and written; nothing is shown then.
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    if (!hold)
        co_return;
    // Set before the first wait, so a second call is turned away by the check at the top.
    m_saving = true;
    refresh();
    try {
        const QString base = baseName(m_title);
        // The book must stay first: saveOrShare() asks for a path for the first file only and
        // places the others relative to it.
        QList<NamedPdf> files{{*m_book, base + QStringLiteral(".pdf")}};
        const bool anyAnswers = std::any_of(m_topics.begin(), m_topics.end(),
                                            [](const KitobMavzuSettings &topic) { return topic.addAnswers; });
        // A separate answers file is needed only if the answers are not already inside the book
        // and at least one topic wants them. The title "Algebra" then gives "Algebra.pdf" and
        // "Algebra - javoblar.pdf".
        if (!m_combined && anyAnswers) {
            const QByteArray answers =
                co_await api->downloadArifmetikaBookAnswersPdf(bindingArgument(), m_title, topicsJson());
            if (!isStillShown(self))
                co_return;
            files.append({answers, base + QStringLiteral(" - javoblar.pdf")});
        }
        co_await saveOrShare(files, files.size() == 2 ? QStringLiteral(" (+ Javoblar PDF)") : QString());
    } catch (const ExportError &) {
        if (isStillShown(self))
            kitobPreviewSnack(this, kLockedText);
    } catch (const AppError &error) {
        if (isStillShown(self))
            kitobPreviewSnack(this, QStringLiteral("Xatolik: ") + error.text());
    }
    // Reached after a success, a failure and a cancelled save dialog alike. After a cancel the
    // screen is still there, and clearing the flag makes the button usable again.
    if (!isStillShown(self))
        co_return;
    m_saving = false;
    refresh();
}

// Asks for the path, checks it, writes the book, writes the remaining files, then reports and
// closes. Returning early leaves the screen open, so the user can try again.
Task<> KitobPreviewScreen::saveOrShare(QList<NamedPdf> files, QString suffix)
{
    // files.first() below requires at least one entry.
    if (files.isEmpty())
        co_return;
    QPointer<KitobPreviewScreen> self(this);
    const std::optional<QString> chosen =
        co_await pdfsave::askSavePath(this, QStringLiteral("Kitobni saqlash"), files.first().fileName);
    if (!chosen || !isStillShown(self))
        co_return;
    // The suffix is added before the name check, so the check sees the path that will be written.
    const QString path = pdfsave::withPdfSuffix(*chosen);
    // Names such as CON or NUL belong to devices on Windows and cannot be used for ordinary files,
    // so they are refused before anything is written.
    if (pdfsave::isReservedDeviceName(path)) {
        kitobPreviewSnack(this, pdfsave::kReservedNameText, SnackKind::Error);
        co_return;
    }
    const QString written = co_await pdfsave::writeSafely(files.first().bytes, path);
    // Begins at 1 because the book is already written. The further files keep the name made from
    // the title, even if the user typed another name for the book.
    for (qsizetype i = 1; i < files.size(); ++i) {
        const QString beside = pdfsave::besidePath(path, files[i].fileName);
        // A file of that name already there is kept: this one takes the time-stamped name.
        const QString target = pdfsave::exists(beside) ? pdfsave::timeStampedPath(beside) : beside;
        co_await pdfsave::writeSafely(files[i].bytes, target);
    }
    // The files are on disk by now whether or not the user has left; only the message and the
    // closing of the screen are skipped.
    if (!isStillShown(self))
        co_return;
    kitobPreviewSnack(this, QStringLiteral("Saqlandi: ") + written + suffix);
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
}
