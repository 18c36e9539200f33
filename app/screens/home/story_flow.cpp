/*
 * Runs the flows that add and delete a story from the home page, as coroutines that wait for
 * sheets, file pickers, worker threads and uploads. Adding goes from the media sheet to a picker,
 * then either re-encodes the picture or uploads the video, and both branches meet in the publish
 * sheet, which hands the finished story to StoryState. The branches differ in the function they
 * pass along to build the story once its title is known. The page can close during any wait, so it
 * is held in a QPointer and checked again before the next step uses it.
 */
#include "screens/home/story_flow.h"

#include "l10n/app_localizations.h"
#include "screens/home/story_widgets.h"
#include "screens/shared/gallery_picture.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "state/story_state.h"
#include "state/teacher_auth_state.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/page.h"
#include "widgets/snack_bar.h"
#include "widgets/web_image.h"

#include "async/awaiters.h"
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace story_flow {

namespace {

constexpr int kStoryFlowTileHeight = 64;
constexpr int kTileSquare = 44;
constexpr int kStoryFlowPreviewRadius = 14;
constexpr int kProgressSize = 64;
constexpr int kDialogWidth = 280;

// A full-width choice of the media sheet: the icon in a tinted square, the label, a chevron.
class MediaChoiceTile : public QAbstractButton {
public:
    // The label is stored as the button's text, which paintEvent() draws itself, and also as the
    // name that assistive tools read.
    MediaChoiceTile(AppIcon icon, const QString &label, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kStoryFlowTileHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() || underMouse() ? AppAccent::withOpacity(AppAccent::violet, 0.08)
                                                  : colors.card);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        // With a tile 64 high and a square of 44, the square spans 10 to 54 vertically and 12 to
        // 56 horizontally.
        const QRectF square(12, (height() - kTileSquare) / 2.0, kTileSquare, kTileSquare);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.12));
        painter.drawRoundedRect(square, 12, 12);
        paintIcon(painter, m_icon, square.adjusted(10, 10, -10, -10), AppAccent::violet, true);
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(15, QFont::DemiBold));
        // The text starts at 56 + 14 = 70 and ends at width - 46, which keeps 10 pixels free
        // before the chevron at width - 36. Changing the square or the chevron means changing the
        // 60 here too.
        painter.drawText(QRectF(square.right() + 14, 0, width() - square.right() - 60, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
        paintIcon(painter, AppIcon::ChevronRight, QRectF(width() - 36, (height() - 22) / 2.0, 22, 22),
                  colors.textSecondary);
    }

private:
    AppIcon m_icon;
};

// The picture above the title field: the picked picture or the cover cropped to fill, or the
// placeholder (the brand gradient with a play icon) when there is none.
class PublishPreview : public QWidget {
public:
    explicit PublishPreview(QWidget *parent) : QWidget(parent) { setFixedHeight(kPreviewHeight); }
    void setPicture(const QImage &picture)
    {
        // A null picture is allowed and brings the placeholder back, so a failed decode needs no
        // special case.
        m_picture = picture;
        update();
    }
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kStoryFlowPreviewRadius, kStoryFlowPreviewRadius);
        // The clip rounds the corners of the picture and of the placeholder alike, so it has to be
        // set before either is drawn.
        painter.setClipPath(clip);
        if (!m_picture.isNull()) {
            stories::paintCropped(painter, m_picture, rect());
            return;
        }
        const QRectF box = rect();
        painter.fillRect(box, AppAccent::brandGradient(box));
        paintIcon(painter, AppIcon::PlayCircle, QRectF(box.center().x() - 22, box.center().y() - 22, 44, 44),
                  AppAccent::white, true);
    }

private:
    QImage m_picture;
};

// The upload's ring: the share sent, or a turning arc while nothing is sent yet.
class UploadRing : public QWidget {
public:
    explicit UploadRing(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kProgressSize, kProgressSize);
        // The spinner is a child widget that covers the whole ring and is visible from the start,
        // since the fraction begins at 0.
        m_spinner = new ProgressRing(kProgressSize, AppAccent::violet, this);
        m_spinner->setGeometry(rect());
    }
    void setFraction(double fraction)
    {
        // The clamp keeps the arc within one full turn. Exactly 0 means that nothing is sent yet:
        // the spinner shows and paintEvent() draws nothing; any larger share hides the spinner and
        // draws the arc.
        m_fraction = std::clamp(fraction, 0.0, 1.0);
        m_spinner->setVisible(m_fraction <= 0);
        update();
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_fraction <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 5-pixel pen reaches 2.5 pixels outside its path, so the inset of 4 keeps the stroke
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.15), 5));
        painter.drawEllipse(box);
        painter.setPen(QPen(AppAccent::violet, 5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
        // therefore starts at the top with 90 * 16 and runs clockwise through the negative span: a
        // fraction of 0.25 gives -1440, a quarter turn.
        painter.drawArc(box, 90 * 16, -qRound(m_fraction * 360 * 16));
    }

private:
    ProgressRing *m_spinner = nullptr;
    double m_fraction = 0;
};

QFrame *handleBar(QWidget *parent)
{
    auto *handle = new QFrame(parent);
    handle->setFixedSize(BottomSheet::kHandle);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(AppAccent::css(appColors(parent).divider)));
    return handle;
}

// Gives null when the page is gone or has no StoryState bound. Callers ask for the store just
// before they use it instead of keeping the pointer across a wait.
StoryState *storesOf(const QPointer<Page> &home)
{
    return home ? home->bound<StoryState>() : nullptr;
}

// The media sheet; "image", "video" or none when dismissed.
Task<std::optional<QString>> showMediaTypeSheet(Page *home)
{
    auto *sheet = new BottomSheet(home, QStringLiteral("Story uchun tanlang"));
    sheet->setObjectName(QStringLiteral("StoryMediaSheet"));
    // Shared between the click handlers and this coroutine, so the answer can still be read after
    // the sheet has ended, whatever becomes of the sheet. It stays empty unless a tile is clicked.
    auto choice = std::make_shared<std::optional<QString>>();
    // The outer lambda borrows its surroundings only while it is being called, but the click
    // handler outlives it and so captures by value. The captured value is a bare pointer, which
    // stays valid because the callers pass string literals.
    const auto addTile = [&](AppIcon icon, const QString &label, const char *name, const char *value) {
        auto *tile = new MediaChoiceTile(icon, label, sheet->card());
        tile->setObjectName(QString::fromLatin1(name));
        QObject::connect(tile, &QAbstractButton::clicked, sheet, [sheet, choice, value] {
            *choice = QString::fromLatin1(value);
            // The choice is written before close(), because the code after exec() reads it once
            // the sheet has ended.
            sheet->close();
        });
        sheet->addRow(tile);
    };
    addTile(AppIcon::Image, QStringLiteral("Rasm"), "storyMediaImage", "image");
    addTile(AppIcon::VideoCamera, QStringLiteral("Video (max 20 MB)"), "storyMediaVideo", "video");
    co_await sheet->exec();
    co_return *choice;
}

// The press of the publish button. The story is added even when the sheet was closed meanwhile;
// only the sheet's own steps wait for it to be open.
Task<> publishStory(QPointer<Page> home, QPointer<ModalLayer> sheet, QPointer<GradientButton> button,
                    QPointer<QLineEdit> edit, std::function<Story(const QString &)> makeStory, bool video)
{
    // The button and the Return key both lead here, so the busy flag is what stops a second press
    // from adding the story twice. It has to be set before the first wait.
    if (!button || button->isBusy())
        co_return;
    // The flag stays set: the sheet closes after either outcome.
    button->setBusy(true);
    // The title is read at the press, not when the sheet opens. If the field is gone, the empty
    // text makes storyTitle() fall back to its default word.
    const Story story = makeStory(storyTitle(edit ? edit->text() : QString(), video));
    StoryState *store = storesOf(home);
    if (!store)
        co_return;
    const std::optional<QString> error = co_await store->addStory(story);
    // After the wait the sheet may be destyed or closed by the user. The flow then ends here, so
    // an error is shown only if the sheet was still open when the answer came.
    if (!sheet || sheet->isClosed())
        co_return;
    sheet->close();
    if (error && isStillShown(home))
        showSnackBar(home, QStringLiteral("Xato: ") + *error, SnackKind::Error);
}

// The publish sheet. `makeStory` builds the story from its title when the button is pressed.
Task<> showStoryPublishSheet(QPointer<Page> home, std::function<Story(const QString &)> makeStory,
                             PublishPreview *preview, bool video)
{
    auto *sheet = new ModalLayer(home, ModalLayer::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("StoryPublishSheet"));
    sheet->setCardMaxWidth(560);
    // The preview was made as a child of the page. Moving it into the card ties its lifetime to
    // the sheet, and callers must not rely on their raw pointer after this sheet ends.
    preview->setParent(sheet->card());
    preview->setObjectName(QStringLiteral("storyPublishPreview"));
    QVBoxLayout *layout = sheet->cardLayout();
    layout->setContentsMargins(BottomSheet::kPadding);
    layout->setSpacing(12);
    layout->addWidget(handleBar(sheet->card()), 0, Qt::AlignHCenter);
    auto *heading = makeLabel(tr2(home, QStringLiteral("Story sarlavhasi"), QStringLiteral("Story title")),
                              TextStyleName::Heading3, sheet->card());
    layout->addWidget(heading);
    layout->addWidget(preview);
    auto *field = new AppTextField(AppIcon::Title, sheet->card());
    field->setObjectName(QStringLiteral("storyTitleField"));
    field->setLabel(tr2(home, QStringLiteral("Sarlavha kiriting"), QStringLiteral("Enter a title")));
    field->edit()->setAccessibleName(
        tr2(home, QStringLiteral("Sarlavha kiriting"), QStringLiteral("Enter a title")));
    layout->addWidget(field);
    auto *publish = new GradientButton(sheet->card());
    publish->setObjectName(QStringLiteral("storyPublish"));
    publish->setText(QStringLiteral("Nashr qilish"));
    publish->setAccessibleName(publish->text());
    layout->addWidget(publish);

    // The publish step can outlast the sheet and its widgets, so it gets guarded pointers that
    // turn null when their widget is destroyed.
    QPointer<ModalLayer> guard(sheet);
    QPointer<GradientButton> button(publish);
    QPointer<QLineEdit> edit(field->edit());
    // Nobody waits for the Task that publishStory() returns. Its parameters are taken by value, so
    // the running coroutine owns its copies and does not depend on this lambda.
    auto run = [home, guard, button, edit, makeStory, video] {
        (void)publishStory(home, guard, button, edit, makeStory, video);
    };
    // Using the sheet as the context object drops both connections when the sheet is destroyed.
    QObject::connect(publish, &QAbstractButton::clicked, sheet, run);
    QObject::connect(field->edit(), &QLineEdit::returnPressed, sheet, run);
    co_await sheet->exec();
}

Task<> addStoryWithPicture(QPointer<Page> home, QString path)
{
    QByteArray bytes;
    try {
        // The encoding is done away from the interface thread, and its result is the data that
        // gets published, not the file as it was picked.
        Task<QByteArray> encoding =
            reencodeGalleryPictureOffThread(path, kPictureQuality, kPictureBounds, stories::kPictureMaxBytes,
                                            GalleryFormat::PngWhenTransparent);
        bytes = co_await std::move(encoding);
    } catch (...) {
        // A file that is no picture ends the flow as a cancelled pick would.
        co_return;
    }
    if (!isStillShown(home))
        co_return;
    auto *preview = new PublishPreview(home);
    // The preview is decoded from the re-encoded bytes, so the user sees what will be published.
    // The bytes are captured by value because the job runs on a worker.
    auto job = [bytes] { return webimage::decodeLimited(bytes, stories::kPictureMaxBytes); };
    Task<QImage> decoding = async::onWorker(std::move(job));
    const QImage picture = co_await std::move(decoding);
    if (!isStillShown(home)) {
        delete preview;
        co_return;
    }
    preview->setPicture(picture);
    const QString base64 = QString::fromLatin1(bytes.toBase64());
    // Called only when the publish button is pressed, so the id and the creation time belong to
    // that moment and not to the picking of the file. The path is stored next to the encoded
    // picture.
    auto makeStory = [path, base64](const QString &title) {
        Story story;
        story.id = Story::newId();
        story.title = title;
        story.localPath = path;
        story.mediaType = QStringLiteral("image");
        story.imageBase64 = base64;
        story.createdAt = DateTime::now();
        story.subject = QStringLiteral("default");
        return story;
    };
    co_await showStoryPublishSheet(home, makeStory, preview, false);
}

Task<> addStoryWithVideo(QPointer<Page> home, ApiService::UploadedVideo video)
{
    auto *preview = new PublishPreview(home);
    // The cover download below may still be running when the sheet closes and takes the preview
    // with it, so it follows the preview through this guard.
    QPointer<PublishPreview> previewGuard(preview);
    // The video is already uploaded here, so the story carries only its addresses and, unlike a
    // picture story, no local path or encoded data.
    auto makeStory = [video](const QString &title) {
        Story story;
        story.id = Story::newId();
        story.title = title;
        story.mediaType = QStringLiteral("video");
        story.videoUrl = video.url;
        story.coverUrl = video.coverUrl;
        story.createdAt = DateTime::now();
        story.subject = QStringLiteral("default");
        return story;
    };
    // The inner lambda captures nothing and gets the guard and the address as parameters. The
    // lambda object dies at the end of the statement, while parameters are copied into the
    // coroutine and last as long as it runs.
    if (video.coverUrl && webimage::isWebAddress(*video.coverUrl)) {
        // The cover comes in while the sheet is open; the placeholder stands in until then.
        (void)[](QPointer<PublishPreview> target, QString address)->Task<>
        {
            std::optional<QByteArray> bytes = co_await webimage::fetch(address, stories::kCoverMaxBytes);
            // A failed download simply leaves the placeholder in place. The target is checked here
            // and again after decoding, because either wait can outlast the preview.
            if (!bytes || !target)
                co_return;
            auto job = [bytes = std::move(*bytes)] {
                return webimage::decodeLimited(bytes, stories::kCoverMaxBytes);
            };
            Task<QImage> decoding = async::onWorker(std::move(job));
            const QImage picture = co_await std::move(decoding);
            if (target)
                target->setPicture(picture);
        }
        (previewGuard, *video.coverUrl);
    }
    co_await showStoryPublishSheet(home, makeStory, preview, true);
}

Task<> pickAndUploadStoryVideo(QPointer<Page> home)
{
    const std::optional<QString> path = co_await videoPicker()(home);
    if (!path || !isStillShown(home))
        co_return;
    // The size is checked before anything is sent, so an oversized file is refused without an
    // upload.
    const qint64 size = QFileInfo(*path).size();
    if (const std::optional<QString> refusal = videoSizeRefusal(size)) {
        showSnackBar(home, *refusal, SnackKind::Error);
        co_return;
    }
    auto *auth = home->bound<TeacherAuthState>();
    if (!auth)
        co_return;
    auto *dialog = new ModalLayer(home, ModalLayer::Placement::Centre);
    dialog->setObjectName(QStringLiteral("StoryUploadDialog"));
    // The user cannot dismiss the dialog, so it stays until the code below closes it after the
    // upload. Its exec() is not awaited, because the upload has to go on while it is shown.
    dialog->setDismissible(false);
    dialog->setCardMaxWidth(kDialogWidth);
    dialog->cardLayout()->setContentsMargins(24, 28, 24, 24);
    dialog->cardLayout()->setSpacing(16);
    auto *ring = new UploadRing(dialog->card());
    ring->setObjectName(QStringLiteral("storyUploadRing"));
    dialog->cardLayout()->addWidget(ring, 0, Qt::AlignHCenter);
    auto *text = makeLabel(QStringLiteral("Video yuklanmoqda..."), TextStyleName::Body1, dialog->card());
    text->setAlignment(Qt::AlignCenter);
    dialog->cardLayout()->addWidget(text);
    (void)dialog->exec();
    QPointer<ModalLayer> dialogGuard(dialog);
    QPointer<UploadRing> ringGuard(ring);
    // The callback may arrive late or on another thread. invokeMethod() runs the update in the
    // ring's own thread, queued if the call comes from elsewhere, and the guard is tested again
    // there because the ring may have gone in the meantime.
    auto progress = [ringGuard](double fraction) {
        if (!ringGuard)
            return;
        QMetaObject::invokeMethod(ringGuard.data(), [ringGuard, fraction] {
            if (ringGuard)
                ringGuard->setFraction(fraction);
        });
    };
    std::optional<ApiService::UploadedVideo> uploaded;
    try {
        uploaded = co_await auth->api.uploadVideoFile(*path, progress);
    } catch (...) {
        // The failure is only noted here as an empty result, so the dialog is closed in one place
        // for both outcomes before the message appears.
        uploaded.reset();
    }
    if (dialogGuard)
        dialogGuard->close();
    // If the page closed during the upload, the flow ends without a message and no story is made
    // from the uploaded video.
    if (!isStillShown(home))
        co_return;
    if (!uploaded) {
        showSnackBar(home, QStringLiteral("Video yuklashda xatolik yuz berdi"), SnackKind::Error);
        co_return;
    }
    co_await addStoryWithVideo(home, *uploaded);
}

} // namespace

// Returns a reference to one shared picker, so assigning to it replaces the dialog for every later
// call. The picker gives no path when nothing was chosen, which ends the flow quietly.
Picker &imagePicker()
{
    static Picker picker = [](QWidget *anchor) {
        return fileDialog(anchor, QStringLiteral("Rasm tanlang"),
                          QStringLiteral("Rasmlar (*.png *.jpg *.jpeg *.webp *.bmp)"));
    };
    return picker;
}

Picker &videoPicker()
{
    static Picker picker = [](QWidget *anchor) {
        return fileDialog(anchor, QStringLiteral("Video tanlang"),
                          QStringLiteral("Videolar (*.mp4 *.mov *.m4v *.webm *.mkv *.avi)"));
    };
    return picker;
}

std::optional<QString> videoSizeRefusal(qint64 bytes)
{
    if (bytes <= kMaxVideoBytes)
        return std::nullopt;
    return QStringLiteral("Video hajmi 20 MB dan oshmasligi kerak (") +
           QString::number(static_cast<double>(bytes) / kBytesPerMb, 'f', 1) + QStringLiteral(" MB)");
}

// Only the outer spaces are removed: "  Yangi dars " becomes "Yangi dars". Text made of spaces
// alone counts as empty and gives "Video" or "Rasm", so the title is never blank.
QString storyTitle(const QString &typed, bool video)
{
    const QString trimmed = typed.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return video ? QStringLiteral("Video") : QStringLiteral("Rasm");
}

Task<> showAddStoryDialog(Page *page)
{
    // The raw pointer is used only until the first wait; from then on the guarded copy stands in
    // for it.
    QPointer<Page> home(page);
    const std::optional<QString> kind = co_await showMediaTypeSheet(page);
    if (!kind || !isStillShown(home))
        co_return;
    if (*kind == QLatin1String("video")) {
        co_await pickAndUploadStoryVideo(home);
        co_return;
    }
    const std::optional<QString> path = co_await imagePicker()(home);
    if (!path || !isStillShown(home))
        co_return;
    co_await addStoryWithPicture(home, *path);
}

// The id and the title are taken by value because the coroutine still needs them after its caller
// has moved on.
Task<> confirmDeleteStory(Page *page, QString id, QString title)
{
    QPointer<Page> home(page);
    auto *sheet = new ModalLayer(page, ModalLayer::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("StoryDeleteSheet"));
    sheet->setCardMaxWidth(480);
    QVBoxLayout *layout = sheet->cardLayout();
    layout->setContentsMargins(BottomSheet::kPadding);
    layout->setSpacing(12);
    layout->addWidget(handleBar(sheet->card()), 0, Qt::AlignHCenter);
    auto *name =
        makeLabel(QLatin1Char('"') + title + QLatin1Char('"'), TextStyleName::Heading3, sheet->card());
    name->setObjectName(QStringLiteral("storyDeleteTitle"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    layout->addWidget(name);
    auto *question =
        makeLabel(QStringLiteral("Bu story ni o'chirmoqchimisiz?"), TextStyleName::Body1, sheet->card());
    question->setAlignment(Qt::AlignCenter);
    layout->addWidget(question);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *no = new OutlineButton(sheet->card());
    no->setObjectName(QStringLiteral("storyDeleteNo"));
    no->setText(tr2(page, QStringLiteral("Yo'q"), QStringLiteral("No")));
    no->setAccessibleName(no->text());
    auto *yes = new GradientButton(sheet->card());
    yes->setObjectName(QStringLiteral("storyDeleteYes"));
    yes->setFill(AppAccent::red);
    yes->setText(QStringLiteral("Ha, o'chir"));
    yes->setAccessibleName(yes->text());
    buttons->addWidget(no, 1);
    buttons->addWidget(yes, 1);
    layout->addLayout(buttons);
    // Starts as false and is set only by the red button, so every other way of closing the sheet
    // counts as a no. It is shared so that it can be read after the sheet has ended.
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(no, &QAbstractButton::clicked, sheet, [sheet] { sheet->close(); });
    QObject::connect(yes, &QAbstractButton::clicked, sheet, [sheet, confirmed] {
        *confirmed = true;
        sheet->close();
    });
    co_await sheet->exec();
    if (!*confirmed)
        co_return;
    StoryState *store = storesOf(home);
    if (!store)
        co_return;
    // The sheet is already closed by now, so a failure is reported on the page, and only if the
    // page is still shown. Success shows no message of its own.
    const std::optional<QString> error = co_await store->deleteStory(id);
    if (error && isStillShown(home))
        showSnackBar(home, QStringLiteral("Xato: ") + *error, SnackKind::Error);
}

} // namespace story_flow
