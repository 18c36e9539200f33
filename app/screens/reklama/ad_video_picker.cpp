/*
 * Lets the user attach one video, either by choosing a file that is uploaded or by submitting a
 * YouTube link that is checked first. The state is m_url with m_isUploadedFile, plus the flags
 * m_uploading and m_checking. refresh() derives the visible row from that state, so a change to
 * the state is followed by a call to it. upload() and checkLink() are coroutines that can outlive
 * the widget, so each holds a QPointer and tests it after an await before touching members.
 * emitChange() passes the new state to the owner after a successful attach or a removal.
 */
#include "screens/reklama/ad_video_picker.h"

#include "screens/reklama/ad_flow.h"
#include "screens/shared/screen_presence.h"
#include "screens/shared/youtube_check.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/snack_bar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace reklama {

namespace {

constexpr int kAdVideoPickerRingSize = 26;
constexpr int kAdVideoPickerTileRadius = 14;

// A filled rounded box in the card colour behind a row.
class TileBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.3), 1));
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.06));
        // The half pixel inset centres the 1 px outline on whole pixels, which keeps it sharp and
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kAdVideoPickerTileRadius,
                                kAdVideoPickerTileRadius);
    }
};

} // namespace

// The upload's ring: spinning while nothing was sent yet, then the share sent.
class AdVideoPicker::Ring : public QWidget {
public:
    explicit Ring(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kAdVideoPickerRingSize, kAdVideoPickerRingSize);
        m_spinner = new ProgressRing(kAdVideoPickerRingSize, AppAccent::violet, this);
    }
    // Zero or less shows the spinner child, and anything above hides it and lets paintEvent() draw
    // the arc, so the two are never drawn over each other.
    void setFraction(double fraction)
    {
        m_fraction = fraction;
        m_spinner->setVisible(fraction <= 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_fraction <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 3 px pen falls outside the ellipse, so the 2 px inset keeps the stroke from
        // being cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.2), 3));
        painter.drawEllipse(box);
        painter.setPen(QPen(AppAccent::violet, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and counterclockwise.
        // The start of 90 * 16 is therefore twelve o'clock, and the negative span runs clockwise:
        // a fraction of 0.25 gives -1440, a quarter turn.
        painter.drawArc(box, 90 * 16, -static_cast<int>(std::lround(360 * 16 * std::min(1.0, m_fraction))));
    }

private:
    ProgressRing *m_spinner = nullptr;
    double m_fraction = 0;
};

// The url and its kind passed in are taken as the present state and shown, but not reported
// through onChanged, which hears of later changes only.
AdVideoPicker::AdVideoPicker(const QString &caption, ApiService &api, std::optional<QString> url,
                             bool isUploadedFile, Changed onChanged, QWidget *parent)
    : QWidget(parent), m_api(api), m_onChanged(std::move(onChanged)), m_url(std::move(url)),
      m_isUploadedFile(isUploadedFile)
{
    setObjectName(QStringLiteral("adVideoPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel *title = makeLabel(caption, 15, QFont::Bold, TextTone::Primary, this);
    title->setWordWrap(true);
    column->addWidget(title);

    m_attached = new TileBox(this);
    m_attached->setObjectName(QStringLiteral("videoAttached"));
    auto *attachedRow = new QHBoxLayout(m_attached);
    attachedRow->setContentsMargins(14, 10, 8, 10);
    attachedRow->setSpacing(10);
    m_attachedIcon = new IconView(AppIcon::VideoCamera, 24, TextTone::Primary, m_attached);
    m_attachedIcon->setColor(AppAccent::violet);
    attachedRow->addWidget(m_attachedIcon);
    m_attachedText = makeLabel(QString(), TextStyleName::Body1, m_attached);
    m_attachedText->setObjectName(QStringLiteral("videoAttachedText"));
    // The Ignored policy stops the text's own width from widening the row; the label takes what
    // the icon and the button leave.
    m_attachedText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    attachedRow->addWidget(m_attachedText, 1);
    auto *remove = new IconButton(AppIcon::Close, 20, m_attached);
    remove->setObjectName(QStringLiteral("videoRemove"));
    remove->setAccessibleName(QStringLiteral("Videoni olib tashlash"));
    attachedRow->addWidget(remove);
    connect(remove, &QAbstractButton::clicked, this, &AdVideoPicker::removeVideo);
    column->addWidget(m_attached);

    m_progressRow = new TileBox(this);
    m_progressRow->setObjectName(QStringLiteral("videoUploading"));
    auto *progressRow = new QHBoxLayout(m_progressRow);
    progressRow->setContentsMargins(14, 12, 14, 12);
    progressRow->setSpacing(12);
    m_ring = new Ring(m_progressRow);
    progressRow->addWidget(m_ring);
    m_progressText = makeLabel(QString(), TextStyleName::Body1, m_progressRow);
    m_progressText->setObjectName(QStringLiteral("videoProgressText"));
    progressRow->addWidget(m_progressText, 1);
    column->addWidget(m_progressRow);

    m_empty = new QWidget(this);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(6);
    m_link = new AppTextField(AppIcon::Link, m_empty);
    m_link->setObjectName(QStringLiteral("youtubeLinkField"));
    m_link->setHint(QStringLiteral("YouTube havolasini joylashtiring"));
    m_link->edit()->setAccessibleName(QStringLiteral("YouTube havolasini joylashtiring"));
    auto *check = new IconButton(AppIcon::CheckCircle, 22, m_link);
    check->setObjectName(QStringLiteral("youtubeLinkSubmit"));
    check->setAccessibleName(QStringLiteral("Havolani tekshirish"));
    check->setTone(TextTone::Primary);
    m_link->setTrailing(check);
    if (m_url && !m_isUploadedFile)
        m_link->edit()->setText(*m_url);
    emptyColumn->addWidget(m_link);
    auto *uploadButton = new LinkButton(m_empty);
    uploadButton->setObjectName(QStringLiteral("videoUploadButton"));
    uploadButton->setText(QStringLiteral("Video fayl yuklash"));
    uploadButton->setAccessibleName(uploadButton->text());
    emptyColumn->addWidget(uploadButton, 0, Qt::AlignHCenter);
    column->addWidget(m_empty);
    connect(check, &QAbstractButton::clicked, this, &AdVideoPicker::submitYoutubeUrl);
    connect(m_link->edit(), &QLineEdit::returnPressed, this, &AdVideoPicker::submitYoutubeUrl);
    connect(uploadButton, &QAbstractButton::clicked, this, &AdVideoPicker::pickAndUploadVideo);
    // This has to stay last, because refresh() uses the widgets of all three rows.
    refresh();
}

void AdVideoPicker::emitChange()
{
    if (m_onChanged)
        m_onChanged(m_url, m_isUploadedFile);
}

// Exactly one of the three rows is visible: the attached one when there is a url, the progress one
// while uploading without a url, and the empty one otherwise.
void AdVideoPicker::refresh()
{
    m_attached->setVisible(m_url.has_value());
    m_progressRow->setVisible(!m_url && m_uploading);
    m_empty->setVisible(!m_url && !m_uploading);
    if (m_url) {
        m_attachedIcon->setIcon(m_isUploadedFile ? AppIcon::VideoCamera : AppIcon::PlayCircle);
        m_attachedText->setText(m_isUploadedFile ? QStringLiteral("Video yuklandi")
                                                 : QStringLiteral("YouTube havolasi qo'shildi"));
    }
    // The ring and the text follow m_progress even while their row is hidden. A progress of 0.426
    // reads as 43%.
    m_ring->setFraction(m_progress);
    m_progressText->setText(QStringLiteral("Yuklanmoqda... ") +
                            QString::number(std::lround(m_progress * 100)) + QStringLiteral("%"));
}

void AdVideoPicker::pickAndUploadVideo()
{
    if (m_uploading)
        return;
    (void)upload();
}

Task<> AdVideoPicker::upload()
{
    QPointer<AdVideoPicker> self(this);
    Task<std::optional<QString>> choosing = videoChooser()(this);
    const std::optional<QString> path = co_await std::move(choosing);
    // m_uploading is not set while the chooser is open, so another upload may have begun in the
    // meantime; this second test drops the later choice.
    if (!path || !isStillShown(self) || self->m_uploading)
        co_return;
    const qint64 size = QFileInfo(*path).size();
    // A file of exactly kMaxBytes, 524288000 bytes, still passes.
    if (size > kMaxBytes) {
        showSnackBar(self, QStringLiteral("Video hajmi 500 MB dan oshmasligi kerak"), SnackKind::Error,
                     kSnackMs);
        co_return;
    }
    m_uploading = true;
    m_progress = 0;
    // A link typed but not submitted is dropped here, so the field is blank if the upload fails
    // and the empty row returns.
    m_link->edit()->clear();
    refresh();
    auto progress = [self](double fraction) {
        // Members and widgets may be touched only on the widget's own thread; when the callback
        // arrives on another one, Qt queues this lambda over to it.
        QMetaObject::invokeMethod(self.data(), [self, fraction] {
            // A queued report can run after the upload has ended, and must not change the progress
            // then.
            if (!self || !self->m_uploading)
                return;
            self->m_progress = std::clamp(fraction, 0.0, 1.0);
            self->refresh();
        });
    };
    std::optional<ApiService::UploadedVideo> uploaded;
    QString failure;
    try {
        Task<ApiService::UploadedVideo> sending = m_api.uploadVideoFile(*path, progress);
        uploaded = co_await std::move(sending);
    } catch (...) {
        // The error is kept as text, so that success and failure both go through the check below
        // before any member is touched.
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    m_uploading = false;
    // A failure leaves m_url as it was, so the owner is not called.
    if (!uploaded) {
        refresh();
        showSnackBar(this, QStringLiteral("Video yuklashda xatolik: ") + failure, SnackKind::Error, kSnackMs);
        co_return;
    }
    m_url = uploaded->url;
    m_isUploadedFile = true;
    refresh();
    emitChange();
}

// Both the check button and the Return key come here. m_checking keeps a second press from
// starting another check while one is running.
void AdVideoPicker::submitYoutubeUrl()
{
    const QString link = m_link->edit()->text().trimmed();
    if (link.isEmpty() || m_checking || m_uploading)
        return;
    (void)checkLink(link);
}

// The link is taken by value because the coroutine still needs it after the await, when the
// caller's string may be gone.
Task<> AdVideoPicker::checkLink(QString link)
{
    QPointer<AdVideoPicker> self(this);
    m_checking = true;
    Task<std::optional<int>> checking = validateYoutubeBeforeSave(m_api, this, link);
    const std::optional<int> length = co_await std::move(checking);
    // Only a destroyed widget stops here; otherwise m_checking is cleared even if the page is no
    // longer shown, or no further link could be submitted.
    if (!self)
        co_return;
    m_checking = false;
    // An empty length means the link was not accepted. An upload begun or a video attached during
    // the check takes precedence, and the link is dropped.
    if (!length || !isStillShown(self) || m_uploading || m_url)
        co_return;
    m_url = link;
    m_isUploadedFile = false;
    refresh();
    emitChange();
}

// The owner receives an empty url and false. Clearing the field matters because the empty row
// becomes visible again and would otherwise show the old link.
void AdVideoPicker::removeVideo()
{
    m_url.reset();
    m_isUploadedFile = false;
    m_link->edit()->clear();
    refresh();
    emitChange();
}

} // namespace reklama
