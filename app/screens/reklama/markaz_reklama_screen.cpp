/*
 * Builds one scrolling form for a centre or a school and turns what stands in it into a Reklama
 * record. The constructor lays out the fixed controls at once, while the gallery and the video
 * picker wait until TeacherAuthState is bound, because both need its API. Changes to the days, the
 * video or the pictures end in refresh(), which derives the feedback, the gallery and the audience
 * badge from the current state. The texts are not copied into members: validate(), price(), days()
 * and record() read the controls when called. Pictures go up one after another in a coroutine, and
 * the keys it gets back are what record() saves.
 */
#include "screens/reklama/markaz_reklama_screen.h"

#include "l10n/app_localizations.h"
#include "screens/reklama/ad_flow.h"
#include "screens/reklama/ad_gallery.h"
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

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int kMarkazReklamaBannerRadius = 20;
constexpr int kDaysFieldWidth = 90;
constexpr QSize kPictureBounds{1600, 1600};
// Comes to 41,943,040 bytes, handed to the picture re-encoder together with the bounds and the
// quality.
constexpr qint64 kPictureMaxBytes = 40LL * 1024 * 1024;
const QColor kMarkazReklamaAmber = AppAccent::amber;
const QColor kAmberLight{0xFB, 0xBF, 0x24};

// The amber banner at the top, the same for a centre and a school.
class MarkazReklamaBanner : public QWidget {
public:
    explicit MarkazReklamaBanner(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(18, 16, 18, 16);
        row->setSpacing(14);
        QLabel *emoji = makeLabel(QStringLiteral("🏫"), 34, QFont::Normal, TextTone::White, this);
        row->addWidget(emoji);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            makeLabel(QStringLiteral("O'quv markaz / Maktab"), 18, QFont::Bold, TextTone::White, this));
        QLabel *line = makeLabel(QStringLiteral("Muassasangizni keng auditoriyaga tanishtiring"), 13,
                                 QFont::Normal, TextTone::White, this);
        // Wrapping lets the sentence fold on a narrow screen instead of forcing the banner wider.
        line->setWordWrap(true);
        texts->addWidget(line);
        // The stretch gives the texts all the width that the emoji leaves.
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs to the current bottom right corner, so it is built again at each paint
        // and still spans the banner after a resize.
        QLinearGradient fill(QPointF(0, 0), QPointF(width(), height()));
        fill.setColorAt(0, kMarkazReklamaAmber);
        fill.setColorAt(1, kAmberLight);
        // Without this the painter would also draw an outline round the banner.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kMarkazReklamaBannerRadius, kMarkazReklamaBannerRadius);
    }
};

// Changes one role in a copy of the label's palette. QLabel draws its text in WindowText, so the
// other colours of the label stay as they were.
void paintLabel(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The parent owns the field, so callers keep a plain pointer. The object name lets the field be
// found from outside by findChild().
AppTextField *inputField(AppIcon icon, const QString &hint, const QString &name, QWidget *parent)
{
    auto *field = new AppTextField(icon, parent);
    field->setObjectName(name);
    field->setHint(hint);
    return field;
}

} // namespace

// The order matters here. Every fixed control is made before whenBound() and retranslate(),
// because both lead to refresh(), which uses the days field, the feedback row, the audience choice
// and the main button without a null check. Only the gallery is tested there, as it may arrive
// later.
MarkazReklamaScreen::MarkazReklamaScreen(bool isSchool, QWidget *parent)
    : AdFormPage({.body = Body::Scroll, .maxWidth = 760, .appBar = true, .backArrow = true},
                 QStringLiteral("center"), parent),
      isSchool(isSchool)
{
    setObjectName(QStringLiteral("MarkazReklamaScreen"));
    QVBoxLayout *col = column();
    col->setSpacing(12);
    col->addWidget(new MarkazReklamaBanner(this));

    col->addWidget(reklama::sectionLabel(QStringLiteral("Asosiy ma'lumotlar"), this));
    m_name = inputField(AppIcon::School, QStringLiteral("O'quv markaz yoki maktab nomini kiriting"),
                        QStringLiteral("markazNameField"), this);
    col->addWidget(m_name);
    // The controller is kept rather than the rich field, since validate() and record() take the
    // description from it.
    m_description = new TextController(QString(), this);
    auto *description = new QuillRichField(
        m_description, QStringLiteral("Qanday fanlarga ixtisoslashgan yoki muassasa haqida qisqacha yozing"),
        QuillRichField::kDefaultHeight, this);
    description->setObjectName(QStringLiteral("markazDescriptionField"));
    description->editor()->setAccessibleName(QStringLiteral("Muassasa haqida"));
    col->addWidget(description);
    m_address = inputField(AppIcon::Location, QStringLiteral("Manzilni kiriting"),
                           QStringLiteral("markazAddressField"), this);
    col->addWidget(m_address);

    // The country code stands before the text and is no part of it.
    m_phone = inputField(AppIcon::Phone, QString(), QStringLiteral("markazPhoneField"), this);
    QLabel *code = makeLabel(QStringLiteral("+998 "), 14, QFont::Medium, TextTone::Primary, m_phone);
    code->setObjectName(QStringLiteral("phonePrefix"));
    // Index 1 puts the code after the first item of the field's row. The cast relies on
    // AppTextField using a QHBoxLayout, so a change of its layout type has to be followed here.
    static_cast<QHBoxLayout *>(m_phone->layout())->insertWidget(1, code);
    // Limits the characters, not the shape of the number: digits, spaces, plus, minus and brackets
    // pass, and so does an empty text, which validate() turns down later.
    m_phone->edit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\s+\\-()]*")), m_phone->edit()));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    col->addWidget(m_phone);

    m_telegram = inputField(AppIcon::Send, reklama::telegramPrefix() + QStringLiteral("username"),
                            QStringLiteral("markazTelegramField"), this);
    // The prefix is real text, not a hint, so an untouched field is not empty. That is why
    // record() passes the text through telegramLink() instead of saving it as it stands.
    m_telegram->edit()->setText(reklama::telegramPrefix());
    m_telegram->edit()->setAccessibleName(QStringLiteral("Telegram"));
    m_telegram->edit()->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    col->addWidget(m_telegram);

    col->addWidget(reklama::sectionLabel(QStringLiteral("O'quv markaz/Maktab rasmlarini qo'shing"), this));
    // Keeps the gallery's place in the column. The gallery is made later, and adding it to the
    // column then would put it below everything else. The video holder further down does the same
    // for the picker.
    m_galleryHolder = new QWidget(this);
    auto *galleryLayout = new QVBoxLayout(m_galleryHolder);
    galleryLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_galleryHolder);

    auto *videoHolder = new QWidget(this);
    auto *videoLayout = new QVBoxLayout(videoHolder);
    videoLayout->setContentsMargins(0, 4, 0, 4);
    col->addWidget(videoHolder);

    m_priceLabel = reklama::sectionLabel(QString(), this);
    col->addWidget(m_priceLabel);
    auto *priceCard = new reklama::GroupCard(this);
    auto *priceColumn = new QVBoxLayout(priceCard);
    priceColumn->setContentsMargins(12, 10, 12, 10);
    m_price = inputField(AppIcon::Payments, QString(), QStringLiteral("markazPriceField"), priceCard);
    // The formatter works as the field's validator, and price() reads the formatted text back with
    // parsePrice().
    m_price->edit()->setValidator(new PriceFormatter(m_price->edit()));
    m_price->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    priceColumn->addWidget(m_price);
    col->addWidget(priceCard);

    m_audience = addAudience(col);
    QVBoxLayout *daysColumn =
        addDaysCard(col, QStringLiteral("Reklamangiz necha kun ko'rinishini kiriting (1–30 kun)"));
    // The layout belongs to the card, so its parentWidget() is the card, which becomes the parent
    // of the field and of its unit label.
    QWidget *daysCard = daysColumn->parentWidget();
    auto *daysRow = new QHBoxLayout;
    daysRow->setSpacing(8);
    // Equal stretches on both sides keep the number and its unit in the middle of the card.
    daysRow->addStretch(1);
    m_days = new QLineEdit(daysCard);
    m_days->setObjectName(QStringLiteral("markazDaysField"));
    m_days->setAccessibleName(QStringLiteral("Reklama muddati (kun)"));
    m_days->setPlaceholderText(QStringLiteral("—"));
    m_days->setAlignment(Qt::AlignCenter);
    m_days->setFixedWidth(kDaysFieldWidth);
    m_days->setFont(AppFonts::poppins(22, QFont::Bold));
    QPalette daysPalette = m_days->palette();
    daysPalette.setColor(QPalette::Text, kMarkazReklamaAmber);
    m_days->setPalette(daysPalette);
    // Accepts any run of digits, so 0 or 45 can be typed. The range is judged by days(), and
    // refresh() answers a wrong number with the red line.
    m_days->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_days));
    m_days->setInputMethodHints(Qt::ImhDigitsOnly);
    // Fires on each change of the text, so the feedback and the badge follow the typing.
    connect(m_days, &QLineEdit::textChanged, this, [this] { refresh(); });
    daysRow->addWidget(m_days);
    daysRow->addWidget(makeLabel(QStringLiteral("kun"), 15, QFont::DemiBold, TextTone::Secondary, daysCard));
    daysRow->addStretch(1);
    daysColumn->addLayout(daysRow);
    const DaysLine feedback = addDaysLine(daysColumn, QStringLiteral("markazDaysLine"));
    m_daysFeedback = feedback.row;
    m_daysIcon = feedback.icon;
    m_daysLine = feedback.line;

    m_main = addMainButton(col);
    m_main->setFill(kMarkazReklamaAmber);

    // The callbacks below can run after the screen is gone. The QPointer is null by then, and each
    // of them tests it first.
    QPointer<MarkazReklamaScreen> self(this);
    whenBound<TeacherAuthState>([self, videoLayout, videoHolder, galleryLayout](TeacherAuthState &auth) {
        // A picker that already exists shows that this block has run. Without the test a second
        // call would add another gallery and another picker.
        if (!self || self->m_video)
            return;
        // The holder is the parent, so Qt deletes the gallery together with the screen.
        self->m_gallery = new reklama::AdGallery(auth.api.baseUrl(), self->m_galleryHolder);
        self->m_gallery->onAdd = [self] {
            if (self)
                self->pickGalleryImages();
        };
        self->m_gallery->onRemove = [self](const QString &key, int index) {
            if (self)
                self->removeGalleryImage(key, index);
        };
        galleryLayout->addWidget(self->m_gallery);
        self->m_video = new reklama::AdVideoPicker(
            QStringLiteral("O'quv markaz/Maktab video reklamasini qo'shing"), auth.api, self->m_videoUrl,
            self->m_videoIsUploadedFile,
            [self](std::optional<QString> url, bool isFile) {
                if (!self)
                    return;
                // Address and kind are replaced together, so record() cannot pair one video with
                // the kind of another. An empty address stands for no video.
                self->m_videoUrl = std::move(url);
                self->m_videoIsUploadedFile = isFile;
                self->refresh();
            },
            videoHolder);
        videoLayout->addWidget(self->m_video);
        // Gives the new gallery its pictures, which refresh() skips as long as m_gallery is null.
        self->refresh();
        self->requestPrices();
    });

    bindStore<ReklamaState>();
    bindStore<SubjectState>();
    retranslate();
}

MarkazReklamaScreen::~MarkazReklamaScreen() = default;

// These strings are saved data, not shown text. The edit screen compares a record's type with the
// same spellings, so both places must change together.
QString MarkazReklamaScreen::reklamaType() const
{
    return isSchool ? QStringLiteral("maktab") : QStringLiteral("markaz");
}

QString MarkazReklamaScreen::priceLabel() const
{
    return isSchool ? QStringLiteral("Oylik to'lov") : QStringLiteral("Kurs narxlari");
}

QString MarkazReklamaScreen::pricePlaceholder() const
{
    return isSchool ? QStringLiteral("Oylik to'lovni kiriting (so'm)")
                    : QStringLiteral("Kurs narxini kiriting (so'm)");
}

// Sets the texts that depend on the language or on the kind, then refreshes. The constructor calls
// it too, so the first texts and later ones come from one place.
void MarkazReklamaScreen::retranslate()
{
    appBar()->setTitle(isSchool ? QStringLiteral("Maktab reklamasi")
                                : tr2(this, QStringLiteral("O'quv markaz reklamasi"),
                                      QStringLiteral("Learning center advertisement")));
    m_phone->setHint(
        tr2(this, QStringLiteral("Telefon raqamni kiriting"), QStringLiteral("Enter phone number")));
    m_priceLabel->setText(priceLabel());
    m_price->setHint(pricePlaceholder());
    m_price->edit()->setAccessibleName(priceLabel());
    refresh();
}

// Gives a number only when the whole trimmed text reads as 1 to kMaxDays. "07" gives 7, while "0",
// "31" and an empty text give none. A run of digits too long for int clears ok and gives none as
// well.
std::optional<int> MarkazReklamaScreen::days() const
{
    bool ok = false;
    const int value = m_days->text().trimmed().toInt(&ok, 10);
    if (!ok || value < 1 || value > kMaxDays)
        return std::nullopt;
    return value;
}

std::optional<QString> MarkazReklamaScreen::audience() const
{
    return m_audience->audience();
}

// Recomputes the whole visible state and can be called at any time once the constructor has made
// the controls. The days have three cases: "5" shows the amber line with the number, "45" shows
// the red range message, and an empty field hides the row.
void MarkazReklamaScreen::refresh()
{
    const std::optional<int> count = days();
    // Tells an empty field from a wrong number, since days() answers both with none.
    const bool typed = !m_days->text().trimmed().isEmpty();
    m_daysFeedback->setVisible(count.has_value() || typed);
    if (count) {
        m_daysIcon->setIcon(AppIcon::Schedule);
        m_daysIcon->setColor(kMarkazReklamaAmber);
        m_daysLine->setText(QStringLiteral("Reklama ") + QString::number(*count) +
                            QStringLiteral(" kun davomida ko'rinadi"));
        paintLabel(m_daysLine, kMarkazReklamaAmber);
    } else if (typed) {
        m_daysIcon->setIcon(AppIcon::Error);
        m_daysIcon->setColor(AppAccent::red);
        m_daysLine->setText(QStringLiteral("1 dan 30 gacha raqam kiriting"));
        paintLabel(m_daysLine, AppAccent::red);
    } else {
        m_daysLine->clear();
    }
    // The gallery is null until TeacherAuthState has been bound.
    if (m_gallery)
        m_gallery->setPictures(m_galleryKeys, m_uploading);
    // The badge depends on the number of days, so it has to be set again after each change, also
    // when the count is empty.
    m_audience->setAllBadge(reklama::allAudienceBadge(prices(), count));
    showMainMode(m_main);
}

// Returns the first problem from the top of the form down, or none when the form can be sent. A
// text of spaces counts as empty. Telegram, price, pictures and video are not asked for here, and
// the audience and the days are left to the base.
std::optional<QString> MarkazReklamaScreen::validate() const
{
    if (m_name->edit()->text().trimmed().isEmpty())
        return QStringLiteral("O'quv markaz/maktab nomini kiriting");
    if (m_description->text().trimmed().isEmpty())
        return QStringLiteral("Muassasa haqida qisqacha yozing");
    if (m_address->edit()->text().trimmed().isEmpty())
        return QStringLiteral("Manzilni kiriting");
    if (m_phone->edit()->text().trimmed().isEmpty())
        return QStringLiteral("Telefon raqamni kiriting");
    return audienceAndDaysRule();
}

// Only an amount above zero counts as a price, so a typed 0 gives none. record() does not set the
// price, so callers get it from here.
std::optional<double> MarkazReklamaScreen::price() const
{
    const double value = parsePrice(m_price->edit()->text());
    if (value > 0)
        return value;
    return std::nullopt;
}

// Builds a fresh record from the form at each call and checks nothing itself, so validate() has to
// pass first. With days out of range, for example, muddatKun would just keep its default.
Reklama MarkazReklamaScreen::record(const QString &status) const
{
    Reklama ad;
    ad.id = QString();
    ad.name = m_name->edit()->text().trimmed();
    ad.subtitle = m_description->text().trimmed();
    ad.audience = m_audience->audience();
    // An advertisement for everyone becomes a draft whatever status the caller passed. For
    // subscribers, or with no audience chosen, the passed status stays.
    ad.status = ad.audience == reklama::kAll ? QStringLiteral("draft") : status;
    ad.emoji = QStringLiteral("🏫");
    ad.createdAt = DateTime::now();
    ad.reklamaType = reklamaType();
    ad.address = m_address->edit()->text().trimmed();
    ad.phone = m_phone->edit()->text().trimmed();
    ad.telegram = reklama::telegramLink(m_telegram->edit()->text());
    if (const std::optional<int> count = days())
        ad.muddatKun = *count;
    // Without a bound SubjectState the subject keeps its default.
    if (auto *subjects = bound<SubjectState>())
        ad.subject = subjects->selected();
    ad.centerImageKeys = m_galleryKeys;
    ad.centerVideoUrl = m_videoUrl;
    ad.centerVideoIsUploadedFile = m_videoIsUploadedFile;
    return ad;
}

// The same key can stand in the list twice, so the index is tried first: with a, b, a and a press
// on the last one, a and b remain in order. If the list has moved since the press, the first match
// of the key goes instead, and an unknown key removes nothing.
void MarkazReklamaScreen::removeGalleryImage(const QString &key, int index)
{
    if (index >= 0 && index < m_galleryKeys.size() && m_galleryKeys.at(index) == key)
        m_galleryKeys.removeAt(index);
    else
        m_galleryKeys.removeOne(key);
    refresh();
}

// The flag is raised inside uploadGallery() before its first wait, so a press during a running
// upload ends here.
void MarkazReklamaScreen::pickGalleryImages()
{
    if (m_uploading)
        return;
    (void)uploadGallery();
}

// Picks files, then re-encodes and uploads them in turn. The screen can close during any wait, so
// each co_await is followed by a check before members are touched.
Task<> MarkazReklamaScreen::uploadGallery()
{
    QPointer<MarkazReklamaScreen> self(this);
    // Taken before the chooser opens, so that a second press while it is open does nothing.
    m_uploading = true;
    Task<QStringList> choosing = reklama::galleryChooser()(this);
    const QStringList paths = co_await std::move(choosing);
    // The screen may have been destroyed while the chooser was open, so this comes before bound()
    // and m_uploading are used.
    if (!self)
        co_return;
    auto *auth = bound<TeacherAuthState>();
    // Nothing was chosen or nothing can be sent. The flag must be lowered here, or the add button
    // would stay dead.
    if (paths.isEmpty() || !auth || !isStillShown(self)) {
        m_uploading = false;
        co_return;
    }
    ApiService &api = auth->api;
    // The gallery learns of the upload only now, so it shows no progress while the chooser is
    // still open.
    refresh();
    // One file at a time, so the keys are appended in the order the files were chosen.
    for (const QString &path : paths) {
        std::optional<QString> key;
        QString failure;
        // The try stands inside the loop, so a file that fails costs only itself: with three files
        // and a failing second, the first and the third are still added.
        try {
            Task<QByteArray> encoding =
                reencodeGalleryPictureOffThread(path, kPictureQuality, kPictureBounds, kPictureMaxBytes);
            const QByteArray bytes = co_await std::move(encoding);
            // Checked between the two waits, so that nothing is sent for a form that has been
            // left.
            if (!isStillShown(self))
                co_return;
            Task<QString> sending = api.uploadBookImage(bytes, reklama::uploadFileName(path));
            key = co_await std::move(sending);
        } catch (...) {
            failure = errorText(std::current_exception());
        }
        // Needed again because the upload waited too, and because a failure jumps past the check
        // above.
        if (!isStillShown(self))
            co_return;
        if (key) {
            // Appended and shown at once, so finished pictures appear while the next one is still
            // going up.
            m_galleryKeys.append(*key);
            refresh();
        } else {
            snack(QStringLiteral("Rasm yuklashda xatolik: ") + failure);
        }
    }
    // Lowered only after the last file, and the refresh then takes the upload mark off the
    // gallery.
    m_uploading = false;
    refresh();
}
