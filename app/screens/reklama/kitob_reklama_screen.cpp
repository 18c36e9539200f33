/*
 * Builds the form for advertising a book and turns its contents into a Reklama record. The
 * constructor creates the widgets; the user's picks then start coroutines that upload the cover
 * and the sample PDF and keep the returned keys in members, while the video picker reports its url
 * through a callback. refresh() brings the widgets in line with those members and is called after
 * they change. validate(), price() and record() read the same members and fields without changing
 * them. Each coroutine tests a QPointer to the screen after waiting, since the page may be closed
 * meanwhile.
 */
#include "screens/reklama/kitob_reklama_screen.h"

#include "async/awaiters.h"
#include "l10n/app_localizations.h"
#include "screens/reklama/ad_flow.h"
#include "screens/reklama/ad_video_picker.h"
#include "screens/rich/quill_rich_field.h"
#include "screens/shared/gallery_picture.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "state/reklama_state.h"
#include "state/subject_state.h"
#include "state/teacher_auth_state.h"
#include "utils/price_formatter.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/premium_controls.h"
#include "widgets/snack_bar.h"
#include "widgets/web_image.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int kKitobReklamaCoverHeight = 160;
constexpr int kKitobReklamaBoxRadius = 16;
constexpr int kPdfHeight = 64;
constexpr int kKitobReklamaSpinner = 16;
constexpr QSize kKitobReklamaCoverBounds{1600, 1600};
// The same limit goes to the re-encoding of the chosen file and to the decoding of its preview.
constexpr qint64 kKitobReklamaCoverMaxBytes = 40LL * 1024 * 1024;
const QColor kKitobReklamaAccent{0x8B, 0x5C, 0xF6};

// The cover box: the chosen picture cropped to fill it, or the invitation to choose one.
class CoverBox : public QAbstractButton {
public:
    explicit CoverBox(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedHeight(kKitobReklamaCoverHeight);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Kitob muqovasini tanlang"));
    }
    // A null image brings back the invitation, since paintEvent() picks what to draw by it.
    void setImage(const QImage &image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const AppColorScheme &colors = appColors(this);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath clip;
        clip.addRoundedRect(box, kKitobReklamaBoxRadius, kKitobReklamaBoxRadius);
        if (!m_image.isNull()) {
            painter.setClipPath(clip);
            // The picture is scaled until it covers the box and keeps its proportions; the clip
            // path cuts off the rest. In a box of 300 by 158, a picture of 800 by 400 becomes 316
            // by 158, so 8 px are lost on the left and on the right.
            const QSizeF fill = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(box.center().x() - fill.width() / 2, box.center().y() - fill.height() / 2,
                                fill.width(), fill.height());
            painter.drawImage(target, m_image);
            return;
        }
        painter.setPen(QPen(AppAccent::withOpacity(kKitobReklamaAccent, 0.35), 1.5, Qt::DashLine));
        painter.setBrush(AppAccent::withOpacity(kKitobReklamaAccent, 0.05));
        painter.drawPath(clip);
        // The offsets stack downwards from the top of the box: the circle spans 24 to 76, the
        // title 86 to 108 and the hint 108 to 128, within a box 158 high.
        const QRectF circle(box.center().x() - 26, box.top() + 24, 52, 52);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(kKitobReklamaAccent, 0.14));
        painter.drawEllipse(circle);
        paintIcon(painter, AppIcon::AddPhoto, circle.adjusted(13, 13, -13, -13), kKitobReklamaAccent);
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(14, QFont::DemiBold));
        painter.drawText(QRectF(box.left(), circle.bottom() + 10, box.width(), 22), Qt::AlignCenter,
                         QStringLiteral("Kitob muqovasini tanlang"));
        painter.setPen(colors.textSecondary);
        painter.setFont(AppFonts::poppins(12));
        painter.drawText(QRectF(box.left(), circle.bottom() + 32, box.width(), 20), Qt::AlignCenter,
                         QStringLiteral("Galereyadan rasm tanlash"));
    }

private:
    QImage m_image;
};

// The sample PDF box in its three looks.
class PdfBox : public QAbstractButton {
public:
    enum class Look { Choose, Uploading, Attached };

    explicit PdfBox(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedHeight(kPdfHeight);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 8, 8);
        row->setSpacing(12);
        m_icon = new IconView(AppIcon::Upload, 24, TextTone::Primary, this);
        m_icon->setColor(kKitobReklamaAccent);
        row->addWidget(m_icon);
        m_spinner = new ProgressRing(22, kKitobReklamaAccent, this);
        row->addWidget(m_spinner);
        m_text = makeLabel(QString(), TextStyleName::Body1, this);
        m_text->setObjectName(QStringLiteral("pdfBoxText"));
        row->addWidget(m_text, 1);
        // The icon, text and spinner lie on top of the button, and without this they could receive
        // the clicks meant for it. The remove button is left out because it takes its own.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_remove = new IconButton(AppIcon::Close, 20, this);
        m_remove->setObjectName(QStringLiteral("pdfRemove"));
        m_remove->setAccessibleName(QStringLiteral("Namunani olib tashlash"));
        row->addWidget(m_remove);
        show(Look::Choose, QString());
    }
    IconButton *removeButton() const { return m_remove; }
    Look look() const { return m_look; }
    // Sets the look and everything that depends on it together. This name hides QWidget::show(),
    // so a call without arguments on a PdfBox does not compile.
    void show(Look look, const QString &text)
    {
        m_look = look;
        m_icon->setVisible(look != Look::Uploading);
        m_icon->setIcon(look == Look::Attached ? AppIcon::PdfDocument : AppIcon::Upload);
        m_spinner->setVisible(look == Look::Uploading);
        m_remove->setVisible(look == Look::Attached);
        m_text->setText(text);
        // The accessible name follows the visible text, so a screen reader hears the current
        // state.
        setAccessibleName(text);
        setCursor(look == Look::Choose ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(kKitobReklamaAccent, 0.35), 1.2));
        painter.setBrush(AppAccent::withOpacity(kKitobReklamaAccent, m_look == Look::Attached ? 0.10 : 0.04));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kKitobReklamaBoxRadius,
                                kKitobReklamaBoxRadius);
    }

private:
    IconView *m_icon = nullptr;
    ProgressRing *m_spinner = nullptr;
    QLabel *m_text = nullptr;
    IconButton *m_remove = nullptr;
    Look m_look = Look::Choose;
};

} // namespace

KitobReklamaScreen::KitobReklamaScreen(QWidget *parent)
    : AdFormPage({.body = Body::Scroll, .maxWidth = 760, .appBar = true, .backArrow = true},
                 QStringLiteral("book"), parent)
{
    setObjectName(QStringLiteral("KitobReklamaScreen"));
    QVBoxLayout *col = column();
    col->setSpacing(12);

    col->addWidget(reklama::sectionLabel(QStringLiteral("Kitob rasmi"), this));
    // CoverBox and PdfBox are local to this source file, so the members hold them as a more
    // general type and refresh() casts them back. The casts are valid only while these exact types
    // are assigned here.
    auto *cover = new CoverBox(this);
    cover->setObjectName(QStringLiteral("coverBox"));
    m_cover = cover;
    col->addWidget(cover);
    connect(cover, &QAbstractButton::clicked, this, &KitobReklamaScreen::pickImage);
    auto *coverLineRow = new QHBoxLayout;
    coverLineRow->setSpacing(8);
    m_coverInfo = new IconView(AppIcon::Info, 16, TextTone::Secondary, this);
    coverLineRow->addWidget(m_coverInfo);
    m_coverSpinner = new ProgressRing(kKitobReklamaSpinner, kKitobReklamaAccent, this);
    coverLineRow->addWidget(m_coverSpinner);
    m_coverLine = makeLabel(QString(), 12.5, QFont::Normal, TextTone::Secondary, this);
    m_coverLine->setObjectName(QStringLiteral("coverLine"));
    m_coverLine->setWordWrap(true);
    coverLineRow->addWidget(m_coverLine, 1);
    col->addLayout(coverLineRow);

    col->addWidget(reklama::sectionLabel(QStringLiteral("Kitobdan namuna PDF qo'shing"), this));
    auto *pdf = new PdfBox(this);
    pdf->setObjectName(QStringLiteral("pdfBox"));
    m_pdf = pdf;
    col->addWidget(pdf);
    // While uploading or attached a click on the box does nothing; an attached sample has to be
    // removed before another can be chosen.
    connect(pdf, &QAbstractButton::clicked, this, [this, pdf] {
        if (pdf->look() == PdfBox::Look::Choose)
            pickPdf();
    });
    connect(pdf->removeButton(), &QAbstractButton::clicked, this, &KitobReklamaScreen::removePdf);

    // The picker needs the ApiService of TeacherAuthState and is created once that is bound. The
    // holder keeps its place in the column until then.
    auto *videoHolder = new QWidget(this);
    auto *videoLayout = new QVBoxLayout(videoHolder);
    videoLayout->setContentsMargins(0, 4, 0, 4);
    col->addWidget(videoHolder);
    QPointer<KitobReklamaScreen> self(this);
    whenBound<TeacherAuthState>([self, videoLayout, videoHolder](TeacherAuthState &auth) {
        // The callback may find the screen gone or the picker already made, and a second picker
        // must not be added.
        if (!self || self->m_video)
            return;
        self->m_video = new reklama::AdVideoPicker(
            QStringLiteral("Kitobning video reklamasini qo'shing (ixtiyoriy)"), auth.api, self->m_videoUrl,
            self->m_videoIsUploadedFile,
            [self](std::optional<QString> url, bool isFile) {
                if (!self)
                    return;
                // The screen keeps its own copy of the picker's state, which record() later reads.
                // Nothing visible outside the picker depends on it, so no refresh() is needed.
                self->m_videoUrl = std::move(url);
                self->m_videoIsUploadedFile = isFile;
            },
            videoHolder);
        videoLayout->addWidget(self->m_video);
        self->requestPrices();
    });

    col->addWidget(reklama::sectionLabel(QStringLiteral("Kitob nomi"), this));
    m_name = new AppTextField(AppIcon::Book, this);
    m_name->setObjectName(QStringLiteral("bookNameField"));
    m_name->setHint(QStringLiteral("Kitob nomini kiriting"));
    m_name->edit()->setAccessibleName(QStringLiteral("Kitob nomi"));
    col->addWidget(m_name);

    col->addWidget(reklama::sectionLabel(QStringLiteral("Kitob tavsifi"), this));
    m_description = new TextController(QString(), this);
    m_descriptionField = new QuillRichField(m_description, QStringLiteral("Kitob haqida tavsif yozing..."),
                                            QuillRichField::kDefaultHeight, this);
    m_descriptionField->setObjectName(QStringLiteral("bookDescriptionField"));
    m_descriptionField->editor()->setAccessibleName(QStringLiteral("Kitob tavsifi"));
    col->addWidget(m_descriptionField);

    col->addWidget(reklama::sectionLabel(QStringLiteral("Kitob narxi"), this));
    auto *priceCard = new reklama::GroupCard(this);
    auto *priceColumn = new QVBoxLayout(priceCard);
    priceColumn->setContentsMargins(16, 12, 16, 14);
    priceColumn->setSpacing(10);
    auto *freeRow = new QHBoxLayout;
    freeRow->addWidget(makeLabel(QStringLiteral("Kitob bepulmi?"), TextStyleName::Body1, priceCard), 1);
    m_free = new PremiumSwitch(priceCard);
    m_free->setObjectName(QStringLiteral("bookFreeSwitch"));
    m_free->setAccessibleName(QStringLiteral("Kitob bepulmi?"));
    m_free->setActiveColor(AppAccent::green);
    // The value has to be set before refresh(), which reads it back to show or hide the price
    // field.
    m_free->onChanged = [this](bool free) {
        m_free->setValue(free);
        refresh();
    };
    freeRow->addWidget(m_free);
    priceColumn->addLayout(freeRow);
    m_price = new AppTextField(AppIcon::Payments, priceCard);
    m_price->setObjectName(QStringLiteral("bookPriceField"));
    m_price->setHint(QStringLiteral("Kitob narxini kiriting (so'm)"));
    m_price->edit()->setAccessibleName(QStringLiteral("Kitob narxi"));
    m_price->edit()->setValidator(new PriceFormatter(m_price->edit()));
    m_price->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    priceColumn->addWidget(m_price);
    col->addWidget(priceCard);

    m_audience = addAudience(col);
    QVBoxLayout *daysColumn =
        addDaysCard(col, QStringLiteral("O'quvchilarga shuncha kun ko'rinadi, keyin avtomatik o'chadi"));
    // The chips go into the card that owns the days column, so they are made as its children.
    QWidget *daysCard = daysColumn->parentWidget();
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    // Chips are appended in order of days, so the one at index i stands for i + 1 days; refresh()
    // relies on this to check the right one.
    for (int days = 1; days <= kMaxDays; ++days) {
        auto *chip = new reklama::DayChip(days, kKitobReklamaAccent, daysCard);
        chip->setObjectName(QStringLiteral("dayChip_") + QString::number(days));
        connect(chip, &QAbstractButton::clicked, this, [this, days] { chooseDays(days); });
        chips->addWidget(chip, 1);
        m_dayChips.append(chip);
    }
    daysColumn->addLayout(chips);
    const DaysLine daysLine = addDaysLine(daysColumn, QStringLiteral("daysLine"));
    daysLine.icon->setColor(kKitobReklamaAccent);
    m_daysRow = daysLine.row;
    m_daysLine = daysLine.line;

    m_main = addMainButton(col);

    bindStore<ReklamaState>();
    bindStore<SubjectState>();
    // This also runs refresh(), which uses the widgets built above, so it has to come after them.
    retranslate();
}

KitobReklamaScreen::~KitobReklamaScreen() = default;

void KitobReklamaScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Kitob reklamasi"), QStringLiteral("Book advertisement")));
    refresh();
}

std::optional<QString> KitobReklamaScreen::audience() const
{
    return m_audience->audience();
}

// Derives the whole look of the form from the members and fields. It is cheap to repeat and
// changes none of the values that record() reads.
void KitobReklamaScreen::refresh()
{
    const bool free = m_free->value();
    m_price->setVisible(!free);
    // An upload in progress is tested first, because the preview is already in m_shownCover while
    // its upload is still running.
    if (m_imageUploading > 0) {
        m_coverLine->setText(QStringLiteral("Rasm yuklanmoqda..."));
    } else if (m_shownCover.isNull()) {
        m_coverLine->setText(QStringLiteral("Rasm tanlanmasa default kitob belgisi ishlatiladi"));
    } else {
        m_coverLine->clear();
    }
    // An empty line is hidden so that it takes no room under a finished cover.
    m_coverLine->setVisible(!m_coverLine->text().isEmpty());
    m_coverInfo->setVisible(m_imageUploading == 0 && m_shownCover.isNull());
    m_coverSpinner->setVisible(m_imageUploading > 0);
    static_cast<CoverBox *>(m_cover)->setImage(m_shownCover);

    auto *pdf = static_cast<PdfBox *>(m_pdf);
    // Uploading wins over an attached key. The key and the page count are set and reset together,
    // so a sample of 12 pages reads "12 sahifali namuna yuklandi".
    if (m_pdfUploading)
        pdf->show(PdfBox::Look::Uploading, QStringLiteral("PDF yuklanmoqda..."));
    else if (m_pdfKey)
        pdf->show(PdfBox::Look::Attached,
                  QString::number(m_pdfPageCount.value_or(0)) + QStringLiteral(" sahifali namuna yuklandi"));
    else
        pdf->show(PdfBox::Look::Choose, QStringLiteral("PDF tanlash (ixtiyoriy)"));

    // With no days chosen, the empty optional equals no number and every chip is unchecked. With 3
    // chosen, only the chip at index 2 is checked.
    for (int i = 0; i < m_dayChips.size(); ++i)
        m_dayChips.at(i)->setChecked(m_days == i + 1);
    m_daysRow->setVisible(m_days.has_value());
    if (m_days)
        m_daysLine->setText(QStringLiteral("Reklama ") + QString::number(*m_days) +
                            QStringLiteral(" kun davomida ko'rinadi"));
    // The badge depends on the prices and on the chosen days, so it is worked out again at each
    // refresh.
    m_audience->setAllBadge(reklama::allAudienceBadge(prices(), m_days));
    showMainMode(m_main);
}

// A number outside 1 to kMaxDays is ignored and the earlier choice stays.
void KitobReklamaScreen::chooseDays(int days)
{
    if (days < 1 || days > kMaxDays)
        return;
    m_days = days;
    refresh();
}

// Returns the message for the first rule that fails, in the order of the form: name, description,
// price, then the audience and days rule. Text made only of spaces counts as empty.
std::optional<QString> KitobReklamaScreen::validate() const
{
    if (m_name->edit()->text().trimmed().isEmpty())
        return QStringLiteral("Kitob nomini kiriting");
    if (m_description->text().trimmed().isEmpty())
        return QStringLiteral("Kitob tavsifini yozing");
    // The price is required only while the free switch is off, and a parsed value of zero or less
    // counts as missing.
    if (!m_free->value() && parsePrice(m_price->edit()->text()) <= 0)
        return QStringLiteral("Kitob narxini kiriting");
    return audienceAndDaysRule();
}

// An empty result means the book is free, whatever text the hidden price field still holds.
std::optional<double> KitobReklamaScreen::price() const
{
    if (m_free->value())
        return std::nullopt;
    return parsePrice(m_price->edit()->text());
}

// Copies the form into a record without checking it; validate() is the place where missing fields
// are caught. Optional values that were not given leave the record's own defaults in place.
Reklama KitobReklamaScreen::record(const QString &status) const
{
    Reklama ad;
    ad.id = QString();
    ad.name = m_name->edit()->text().trimmed();
    ad.subtitle = m_description->text().trimmed();
    ad.audience = m_audience->audience();
    // An advertisement for the kAll audience is recorded as a draft whatever status the caller
    // passes; for another audience the passed status is used.
    ad.status = ad.audience == reklama::kAll ? QStringLiteral("draft") : status;
    ad.emoji = QStringLiteral("📖");
    ad.createdAt = DateTime::now();
    ad.reklamaType = QStringLiteral("kitob");
    ad.bookImagePath = m_imageKey;
    if (m_days)
        ad.muddatKun = *m_days;
    // The subject is filled in only when a SubjectState is bound.
    if (auto *subjects = bound<SubjectState>())
        ad.subject = subjects->selected();
    ad.bookPdfKey = m_pdfKey;
    if (m_pdfPageCount)
        ad.bookPdfPageCount = *m_pdfPageCount;
    ad.bookVideoUrl = m_videoUrl;
    ad.bookVideoIsUploadedFile = m_videoIsUploadedFile;
    return ad;
}

void KitobReklamaScreen::pickImage()
{
    (void)uploadCover();
}

// Re-encodes the chosen picture, shows it as a preview, then uploads it. Several picks may
// overlap: each gets its own number, and a result counts only if its number is still the latest.
Task<> KitobReklamaScreen::uploadCover()
{
    QPointer<KitobReklamaScreen> self(this);
    Task<std::optional<QString>> choosing = reklama::pictureChooser()(this);
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path || !isStillShown(self))
        co_return;
    // Without a bound TeacherAuthState there is no backend to send to, so the pick ends here,
    // before the counter is raised.
    auto *auth = bound<TeacherAuthState>();
    if (!auth)
        co_return;
    ApiService &api = auth->api;
    // Only the latest pick's answer changes the form.
    const int pick = ++m_coverPick;
    // This is a count and not a flag because picks can overlap: with two running, the first to
    // finish lowers it to 1 and the spinner stays.
    ++m_imageUploading;
    refresh();
    QImage preview;
    std::optional<QString> key;
    QString failure;
    try {
        Task<QByteArray> encoding = reencodeGalleryPictureOffThread(
            *path, kPictureQuality, kKitobReklamaCoverBounds, kKitobReklamaCoverMaxBytes);
        const QByteArray bytes = co_await std::move(encoding);
        // The preview is decoded from the re-encoded bytes, so the box shows the same picture that
        // is sent. The work runs on a worker to keep the interface responsive.
        Task<QImage> decoding =
            async::onWorker([bytes] { return webimage::decodeLimited(bytes, kKitobReklamaCoverMaxBytes); });
        preview = co_await std::move(decoding);
        if (!isStillShown(self))
            co_return;
        // With a second pick made meanwhile, m_coverPick is 2 and the first pick still holds 1, so
        // its late preview does not replace the newer one.
        if (pick == m_coverPick) {
            m_shownCover = preview;
            refresh();
        }
        Task<QString> sending = api.uploadBookImage(bytes, reklama::uploadFileName(*path));
        key = co_await std::move(sending);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    --m_imageUploading;
    // An overtaken pick only gives back its count; its key is not stored and its error is not
    // shown.
    if (pick != m_coverPick) {
        refresh();
        co_return;
    }
    if (key) {
        // The key and m_uploadedCover change together, so the picture kept for falling back is
        // always the one the key belongs to.
        m_imageKey = key;
        m_uploadedCover = preview;
        m_shownCover = preview;
    } else {
        // The box shows what the advertisement would carry.
        m_shownCover = m_uploadedCover;
    }
    refresh();
    if (!key)
        snack(QStringLiteral("Rasm yuklashda xatolik: ") + failure);
}

void KitobReklamaScreen::pickPdf()
{
    if (m_pdfUploading)
        return;
    (void)uploadPdf();
}

// Chooses, checks and uploads the sample PDF. m_pdfUploading is held in two stretches, first while
// the chooser is open and then during the upload itself.
Task<> KitobReklamaScreen::uploadPdf()
{
    QPointer<KitobReklamaScreen> self(this);
    // Set before the chooser opens, so pickPdf() ignores another click meanwhile. There is no
    // refresh(), so the box does not yet claim to be uploading.
    m_pdfUploading = true;
    Task<std::optional<QString>> choosing = reklama::pdfChooser()(this);
    const std::optional<QString> path = co_await std::move(choosing);
    // Only a destroyed screen stops here; on a live one the flag has to be cleared even if nothing
    // was chosen, or pickPdf() would stay blocked.
    if (!self)
        co_return;
    m_pdfUploading = false;
    if (!path || !isStillShown(self))
        co_return;
    const qint64 size = QFileInfo(*path).size();
    // QFileInfo gives 0 for a missing file as well as an empty one, and both end the pick without
    // a message.
    if (size <= 0)
        co_return;
    if (size > kMaxPdfBytes) {
        snack(QStringLiteral("PDF hajmi 150 MB dan oshmasligi kerak"));
        co_return;
    }
    auto *auth = bound<TeacherAuthState>();
    if (!auth)
        co_return;
    ApiService &api = auth->api;
    m_pdfUploading = true;
    refresh();
    std::optional<std::pair<QString, int>> uploaded;
    QString failure;
    try {
        // The worker gets its own copy of the path and does not touch the screen from its thread.
        const QString file = *path;
        Task<QByteArray> reading = async::onWorker([file] {
            QFile pdf(file);
            if (!pdf.open(QIODevice::ReadOnly))
                throw std::runtime_error("PDF o'qilmadi");
            // Reading one byte past the limit is enough to notice a file that has grown since its
            // size was checked, without loading all of it.
            return pdf.read(kMaxPdfBytes + 1);
        });
        const QByteArray bytes = co_await std::move(reading);
        if (bytes.size() > kMaxPdfBytes)
            throw std::runtime_error("PDF hajmi 150 MB dan oshmasligi kerak");
        Task<ApiService::Json> sending = api.uploadBookPdfBytes(bytes);
        const ApiService::Json reply = co_await std::move(sending);
        // The reply counts only if it has a string pdfKey and a numeric pageCount; otherwise the
        // throw sends it down the same path as a failed upload.
        const auto key = reply.find("pdfKey");
        const auto pages = reply.find("pageCount");
        if (key == reply.end() || !key->is_string() || pages == reply.end() || !pages->is_number())
            throw TypeError(QStringLiteral("PDF javobida pdfKey yoki pageCount yo'q"));
        // The count is read as a double, so a reply of 12 or 12.0 both give 12.
        uploaded = std::pair{QString::fromStdString(key->get<std::string>()),
                             static_cast<int>(pages->get<double>())};
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    m_pdfUploading = false;
    // A failure leaves the key and page count untouched, and the box returns to the look they call
    // for.
    if (uploaded) {
        m_pdfKey = uploaded->first;
        m_pdfPageCount = uploaded->second;
    }
    refresh();
    if (!uploaded)
        snack(QStringLiteral("PDF yuklashda xatolik: ") + failure);
}

// Forgets the sample on this form only; no request goes to the backend. The box returns to its
// choosing look, so another file can be picked.
void KitobReklamaScreen::removePdf()
{
    m_pdfKey.reset();
    m_pdfPageCount.reset();
    refresh();
}
