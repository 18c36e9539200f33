/*
 * Edits the teacher's names and photo in local state and hands them to the profile store only on
 * save. The fields and m_photo are filled from ProfilState once it is bound; picking or removing a
 * photo then changes the page's members, not the store. save turns m_photo, m_openedPhoto and
 * m_removePhoto into what the store is asked to do with the picture. Picking and saving are
 * coroutines, and the page may be destroyed while they wait, so each keeps a QPointer to it and
 * checks that before touching a member again. m_picking keeps a second pick or a save from
 * starting while a picture is being prepared.
 */
#include "screens/profil/edit_profil_screen.h"

#include "l10n/app_localizations.h"
#include "screens/home/home_widgets.h"
#include "screens/profil/profil_parts.h"
#include "screens/shared/gallery_picture.h"
#include "screens/video/video_dars_qoshish_screen.h"
#include "state/profil_state.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include "async/awaiters.h"
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int kEditProfilPadding = 20;
constexpr int kEditProfilGap = 16;
constexpr int kEditProfilCameraBadge = 32;
constexpr int kEditProfilCameraIcon = 17;
constexpr int kEditProfilCardRadius = 18;
constexpr int kEditProfilRowHeight = 60;
constexpr int kRowTile = 38;
constexpr int kEditProfilRowIcon = 20;
constexpr int kEditProfilLabelWidth = 84;
constexpr double kEditProfilLabelSize = 13;
constexpr double kEditProfilFieldText = 14;
constexpr double kEditProfilTileTint = 0.14;
constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;
const QColor kFirstAccent{0x6C, 0x63, 0xFF};
const QColor kLastAccent{0x8B, 0x5C, 0xF6};

// Sits over the avatar's lower right corner, at 110 - 32 = 78 on both axes. Mouse events pass
// through it, so a click on the camera reaches the avatar beneath.
class EditProfilCameraBadge : public QWidget {
public:
    explicit EditProfilCameraBadge(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kEditProfilCameraBadge, kEditProfilCameraBadge);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors(this).surface, 2));
        painter.setBrush(AppAccent::violet);
        // Pulled in by 1 because a pen 2 wide reaches 1 beyond the outline, which would be cut at
        // the widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // (32 - 17) / 2.0 is 7.5; dividing by an integer 2 would give 7 and set the icon off
        // centre.
        const double inset = (kEditProfilCameraBadge - kEditProfilCameraIcon) / 2.0;
        paintIcon(painter, AppIcon::PhotoCamera,
                  QRectF(inset, inset, kEditProfilCameraIcon, kEditProfilCameraIcon), AppAccent::white, true);
    }
};

class NameCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).card);
        painter.drawRoundedRect(QRectF(rect()), kEditProfilCardRadius, kEditProfilCardRadius);
    }
};

class EditProfilTile : public QWidget {
public:
    EditProfilTile(AppIcon icon, const QColor &accent, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_accent(accent)
    {
        setFixedSize(kRowTile, kRowTile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_accent, kEditProfilTileTint));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        const double inset = (kRowTile - kEditProfilRowIcon) / 2.0;
        paintIcon(painter, m_icon, QRectF(inset, inset, kEditProfilRowIcon, kEditProfilRowIcon), m_accent);
    }

private:
    AppIcon m_icon;
    QColor m_accent;
};

// Appends one row to the card and returns its field, which the row owns. Icon tile and caption
// have fixed widths, so the fields of both rows start at the same x: 16 + 38 + 12 + 84 + 12 = 162.
QLineEdit *editProfilFieldRow(QVBoxLayout *card, QWidget *parent, const QColor &accent, AppIcon icon,
                              const QString &label, const QString &hint)
{
    auto *row = new QWidget(parent);
    row->setFixedHeight(kEditProfilRowHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(12);
    line->addWidget(new EditProfilTile(icon, accent, row));
    QLabel *caption = makeLabel(label, kEditProfilLabelSize, 600, TextTone::Secondary, row);
    caption->setFixedWidth(kEditProfilLabelWidth);
    line->addWidget(caption);
    auto *edit = new QLineEdit(row);
    edit->setFrame(false);
    edit->setFont(AppFonts::poppins(kEditProfilFieldText, 500));
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    QPalette clear = edit->palette();
    // A clear base lets the card painted by NameCard show through; the field's own fill would draw
    // a box over it.
    clear.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(clear);
    line->addWidget(edit, 1);
    card->addWidget(row);
    return edit;
}

// Writes the re-encoded picture into the photo folder under a fresh name, so a path never names
// two pictures; throws when it cannot.
QString writeCopy(const QByteArray &bytes)
{
    const QString folder = ProfilState::photoFolder();
    // mkpath also returns true for a folder that is already there, so only a real failure throws.
    // The message travels back through the worker task to the catch in pickFromGallery.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("papka yaratilmadi");
    const QString path = folder + QStringLiteral("/photo-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
    QFile file(path);
    // A write that takes fewer bytes than given counts as a failure too, as the picture would be
    // cut short.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error(file.errorString().toStdString());
    return path;
}

} // namespace

EditProfilScreen::EditProfilScreen(QWidget *parent)
    : Page({.body = Body::Scroll,
            .maxWidth = kMaxWidth,
            .padding =
                QMargins(kEditProfilPadding, kEditProfilPadding, kEditProfilPadding, kEditProfilPadding),
            .appBar = true,
            .backArrow = true},
           parent)
{
    setObjectName(QStringLiteral("EditProfilScreen"));
    column()->setSpacing(kEditProfilGap);

    m_barSave = new LinkButton(this);
    m_barSave->setObjectName(QStringLiteral("editProfileBarSave"));
    appBar()->addAction(m_barSave);

    auto *holder = new QWidget(this);
    holder->setFixedSize(kAvatar, kAvatar);
    m_avatar = new AvatarView(kAvatar, holder);
    m_avatar->setObjectName(QStringLiteral("editProfileAvatar"));
    auto *camera = new EditProfilCameraBadge(holder);
    camera->move(kAvatar - kEditProfilCameraBadge, kAvatar - kEditProfilCameraBadge);
    column()->addWidget(holder, 0, Qt::AlignHCenter);
    m_change = new LinkButton(this);
    m_change->setObjectName(QStringLiteral("editProfileChangePhoto"));
    m_change->setText(QStringLiteral("Rasmni o'zgartirish"));
    m_change->setAccessibleName(QStringLiteral("Rasmni o'zgartirish"));
    column()->addWidget(m_change, 0, Qt::AlignHCenter);

    auto *card = new NameCard(this);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_first = editProfilFieldRow(rows, card, kFirstAccent, AppIcon::Person, QStringLiteral("Ism"),
                                 QStringLiteral("Ismingiz"));
    m_first->setObjectName(QStringLiteral("editProfileFirstName"));
    auto *divider = new profile::Divider(card);
    rows->addWidget(divider);
    m_last = editProfilFieldRow(rows, card, kLastAccent, profile::kBadgeIcon, QStringLiteral("Familiya"),
                                QStringLiteral("Familiyangiz"));
    m_last->setObjectName(QStringLiteral("editProfileLastName"));
    column()->addWidget(card);

    m_save = new GradientButton(this);
    m_save->setObjectName(QStringLiteral("editProfileSave"));
    m_save->setIcon(AppIcon::Check);
    column()->addWidget(m_save);

    connect(m_avatar, &AvatarView::clicked, this, [this] { showPhotoOptions(); });
    connect(m_change, &QAbstractButton::clicked, this, [this] { showPhotoOptions(); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    connect(m_barSave, &QAbstractButton::clicked, this, [this] { save(); });

    // The edit starts from the store's values once the page sits under the nest.
    whenBound<ProfilState>([this](ProfilState &state) {
        m_first->setText(state.firstName());
        m_last->setText(state.lastName());
        m_photo = state.photoUrl();
        // Kept apart from m_photo, which a pick or a removal changes, so that save can tell an
        // untouched photo from a new one.
        m_openedPhoto = m_photo;
        showAvatar();
    });
    retranslate();
    showAvatar();
}

void EditProfilScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Profilni tahrirlash"), QStringLiteral("Edit profile")));
    const QString save = tr2(this, QStringLiteral("Saqlash"), QStringLiteral("Save"));
    m_barSave->setText(save);
    m_barSave->setAccessibleName(save);
    m_save->setText(save);
    m_save->setAccessibleName(save);
}

void EditProfilScreen::showAvatar()
{
    // A removal wins over m_photo. The letter comes from the name field as it stands at this call,
    // so it is renewed on loading, picking and removing, not while typing.
    const std::optional<QString> shown = m_removePhoto ? std::nullopt : m_photo;
    const profile::AvatarFace face = profile::avatarFace(shown, m_first->text().trimmed());
    m_avatar->setPhoto(face.photo);
    m_avatar->setFallbackText(face.letter);
    m_avatar->setAccessibleName(QStringLiteral("Profil rasmi"));
}

void EditProfilScreen::setSaving(bool saving)
{
    // Both buttons start the same save, so both are disabled; only the large one shows the wait.
    m_save->setEnabled(!saving);
    m_save->setBusy(saving);
    m_barSave->setEnabled(!saving);
}

ModalLayer *EditProfilScreen::showPhotoOptions()
{
    auto *sheet = new BottomSheet(this, QStringLiteral("Profil rasmi"));
    sheet->setObjectName(QStringLiteral("editProfilePhotoOptions"));
    auto *gallery = new SecListTile(profile::kPhotoLibraryIcon, AppAccent::violet,
                                    QStringLiteral("Gallereyadan tanlash"));
    gallery->setObjectName(QStringLiteral("photoFromGallery"));
    sheet->addRow(gallery);
    QPointer<EditProfilScreen> self(this);
    connect(gallery, &QAbstractButton::clicked, sheet, [sheet, self] {
        // The connection lives as long as the sheet, while the page may go first, hence the check
        // of self after the close.
        sheet->close();
        if (self)
            self->pickFromGallery();
    });
    // There is nothing to remove without a photo or after a removal, so the row is left out then.
    if (m_photo && !m_removePhoto) {
        auto *remove = new SecListTile(AppIcon::Delete, AppAccent::red, QStringLiteral("Rasmni o'chirish"));
        remove->setObjectName(QStringLiteral("photoRemove"));
        if (auto *title = remove->findChild<QLabel *>(QStringLiteral("tileTitle")))
            setTextTone(title, TextTone::Red);
        sheet->addRow(remove);
        connect(remove, &QAbstractButton::clicked, sheet, [sheet, self] {
            sheet->close();
            if (!self)
                return;
            // No file is deleted here: the store hears of the removal through the flag at save,
            // and a later pick clears the flag.
            self->m_photo.reset();
            self->m_removePhoto = true;
            self->showAvatar();
        });
    }
    sheet->exec();
    return sheet;
}

Task<> EditProfilScreen::pickFromGallery()
{
    if (m_picking)
        co_return;
    QPointer<EditProfilScreen> self(this);
    m_picking = true;
    // The outcome is kept outside the try so that it is reported in one place, after self is known
    // to be alive.
    std::optional<QString> failure;
    std::optional<QString> copy;
    try {
        const std::optional<QString> path = co_await VideoDarsQoshishScreen::imagePicker()(this);
        // Without a path from the picker both failure and copy stay empty, and the photo is left
        // unchanged.
        if (path && self) {
            Task<QByteArray> encoding = reencodeGalleryPictureOffThread(
                *path, kPhotoQuality, QSize(kPhotoSide, kPhotoSide), kMaxPictureBytes);
            const QByteArray bytes = co_await std::move(encoding);
            if (self) {
                // The bytes are captured by value because the lambda runs on a worker thread,
                // where it must not reach into the page.
                auto write = [bytes] { return writeCopy(bytes); };
                Task<QString> writing = async::onWorker(std::move(write));
                copy = co_await std::move(writing);
            }
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("noma'lum xato");
    }
    if (!self)
        co_return;
    // Reached by every outcome while the page lives, failures included; left set, it would block
    // each later pick and save.
    m_picking = false;
    if (failure) {
        profile::errorSnack(this, *failure);
        co_return;
    }
    if (!copy)
        co_return;
    m_photo = *copy;
    m_removePhoto = false;
    showAvatar();
}

Task<> EditProfilScreen::save()
{
    // A save now would send the old photo while the new one is still being prepared.
    if (m_picking)
        co_return;
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    auto *store = bound<ProfilState>();
    if (!store)
        co_return;
    QPointer<EditProfilScreen> self(this);
    // Photo and flag travel together: an empty photo with the flag set asks for removal, an empty
    // one without it means there is no new picture to send. A data URI is passed on as it is, a
    // local path only when it is the program's own copy, and a web photo only when it differs from
    // the one the page opened with.
    std::optional<QString> photo = m_removePhoto ? std::nullopt : m_photo;
    if (photo) {
        const bool local =
            !photo->startsWith(QLatin1String("data:")) && !photo->startsWith(QLatin1String("http"));
        // An unchanged web photo is the backend's already; a local path is read only from the
        // program's own copy.
        if (photo->startsWith(QLatin1String("http")) && photo == m_openedPhoto)
            photo.reset();
        else if (local && !ProfilState::isOwnPhotoFile(*photo))
            photo.reset();
    }
    setSaving(true);
    Task<std::optional<QString>> saving =
        store->updateProfile(m_removePhoto, m_first->text().trimmed(), m_last->text().trimmed(), photo);
    const std::optional<QString> error = co_await std::move(saving);
    if (!self)
        co_return;
    setSaving(false);
    // The fields and the photo are left as they are, so the user can press save again.
    if (error) {
        profile::errorSnack(this, *error);
        co_return;
    }
    hold.release();
    // Looked up before the pop, which may take the page away; the message is then shown on the
    // navigator. Without a navigator the page stays and carries it itself.
    Navigator *navigator = Navigator::of(this);
    QWidget *messenger = navigator ? static_cast<QWidget *>(navigator) : this;
    if (navigator)
        navigator->popScreen(this);
    profile::snack(messenger, QStringLiteral("Profil ma'lumotlari saqlandi ✅"));
}
