/*
 * Shows a video's cover and offers the ways to change it, and asks for the moment in the video to
 * take one from. The section's look rests on a decoded picture and a loading flag; both setters
 * store their value and call refresh(), which picks between the picture frame and the placeholder.
 * Its buttons only pass clicks on as requests, so the owner does the work and hands the outcome
 * back through setCover() and setLoading(). askCoverTime() stands apart: a coroutine that opens a
 * dialog, waits for it and returns the chosen time, or nothing.
 */
#include "screens/video/cover_section.h"
#include "widgets/text_label.h"

#include "screens/video/video_time.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/transform_effect.h"
#include "widgets/web_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kCoverSectionRemoveSize = 28;
constexpr int kRemoveIcon = 16;
constexpr int kRemoveInset = 8;
constexpr int kActionGap = 10;
constexpr int kCoverSectionActionHeight = 76;
constexpr int kCoverSectionActionIcon = 20;
// Pixels a hovered action button rises. The same amount is kept free above the resting box, inside
// kCoverSectionActionHeight.
constexpr int kActionLift = 3;
// Icon scale at full hover: 20 px grows to 23.
constexpr double kActionIconHover = 1.15;
constexpr double kActionTint = 0.08;
constexpr double kActionLabelSize = 12;
constexpr double kPlaceholderTextSize = 13;
constexpr int kPlaceholderIcon = 36;
constexpr int kCoverSectionRingSize = 28;
constexpr int kCoverSectionHoverMs = 160;
constexpr double kRemoveFill = 0.6;
constexpr int kCoverSectionDialogRadius = 18;
constexpr double kTimeTextSize = 22;

// Where a picture stands whole inside a box, centred.
QRectF containedIn(const QSizeF &picture, const QRectF &box)
{
    // The picture is scaled up as well as down until one side meets the box. A 400x400 picture in
    // a 320x180 box becomes 180x180 with its left edge at 70.
    const QSizeF size = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// The round dark button over the picture's top right corner.
class CoverSectionRemoveButton : public QAbstractButton {
public:
    explicit CoverSectionRemoveButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(kCoverSectionRemoveSize, kCoverSectionRemoveSize);
        setCursor(Qt::PointingHandCursor);
        // The button has no text, only a painted cross, so this name is all a screen reader can
        // announce.
        setAccessibleName(QStringLiteral("Muqovani olib tashlash"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::black, kRemoveFill));
        painter.drawEllipse(rect());
        // Equal margins centre the icon: (28 - 16) / 2 = 6 on each side.
        const double inset = (kCoverSectionRemoveSize - kRemoveIcon) / 2.0;
        paintIcon(painter, AppIcon::Close, QRectF(inset, inset, kRemoveIcon, kRemoveIcon), AppAccent::white);
    }
};

// One of the two ways to a cover: an icon above a label; it rises and turns violet under the
// mouse.
class CoverActionButton : public QAbstractButton {
public:
    CoverActionButton(AppIcon icon, const QString &label, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kCoverSectionActionHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Each step of the animation only asks for a repaint; paintEvent() reads the current value
        // and works out the whole look from it.
        m_hover = new AnimatedValue(0, kCoverSectionHoverMs, Curves::easeOut(), this, [this] { update(); });
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hover->animateTo(1);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hover->animateTo(0);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const double hover = m_hover->value();
        const AppColorScheme &colors = appColors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The top margin includes the lift so that the raised box still fits the widget, which
        // would otherwise clip it. At a height of 76 the box spans 4 to 75 at rest and 1 to 72 at
        // full hover.
        const QRectF box =
            QRectF(rect()).adjusted(1, 1 + kActionLift, -1, -1).translated(0, -kActionLift * hover);
        // The shadow is painted before the box, whose fill then covers its inner part. At rest its
        // opacity would be zero, so it is skipped.
        if (hover > 0)
            paintBoxShadow(
                painter, box, CoverImageSection::kRadius,
                BoxShadow{AppAccent::withOpacity(AppAccent::violet, 0.18 * hover), QPointF(0, 4), 12, 0});
        painter.setPen(QPen(mixColors(colors.divider, AppAccent::violet, hover), 1));
        painter.setBrush(
            mixColors(colors.card, AppAccent::withOpacity(AppAccent::violet, kActionTint), hover));
        painter.drawRoundedRect(box, CoverImageSection::kRadius, CoverImageSection::kRadius);
        // The icon grows around its own centre: at full hover it is 23 px and starts 12.5 below
        // the box top instead of 14, which keeps its middle at 24.
        const double icon = kCoverSectionActionIcon * (1 + (kActionIconHover - 1) * hover);
        const QRectF iconBox(box.center().x() - icon / 2,
                             box.top() + 14 - (icon - kCoverSectionActionIcon) / 2, icon, icon);
        paintIcon(painter, m_icon, iconBox, AppAccent::violet, true);
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(kActionLabelSize, 600));
        // The label's place uses the unscaled icon size, so the text rises with the box but is not
        // pushed down by the growing icon.
        painter.drawText(
            QRectF(box.left() + 4, box.top() + 14 + kCoverSectionActionIcon + 4, box.width() - 8, 24),
            Qt::AlignCenter, text());
    }

private:
    AppIcon m_icon;
    // Runs from 0 at rest to 1 under the mouse; lift, shadow, colours and icon size all follow it.
    AnimatedValue *m_hover = nullptr;
};

// The rounded box that stands where the picture will be.
class PlaceholderBox : public QWidget {
public:
    explicit PlaceholderBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors(this).divider, 1));
        painter.setBrush(appColors(this).accentSoft);
        // Half a pixel of inset keeps the 1 px outline, which is drawn centred on the path, wholly
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CoverImageSection::kRadius,
                                CoverImageSection::kRadius);
    }
};

} // namespace

// The picture in a 16:9 frame, contained on black.
class CoverImageSection::Frame : public QWidget {
public:
    explicit Frame(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A null picture is accepted and leaves the frame plain black; refresh() hides the frame in
    // that case.
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Whole-number division rounds down: a width of 320 gives 180, and 500 gives 281.
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return QSize(320, 180); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The height is fixed from the width at each resize. This may bring on a second resize,
        // but the width is then unchanged, so the same height comes out and it settles.
        setFixedHeight(heightForWidth(width()));
        // Direct children are all pinned to the top right corner, so a second child would land on
        // the remove button. At a width of 320 the 28 px button sits at x = 284.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->move(width() - child->width() - kRemoveInset, kRemoveInset);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        // The clip must be set before the fill and the picture, or both would paint over the
        // rounded corners.
        painter.setClipPath(clip);
        // Black stays visible as bars beside or above a picture that is not 16:9.
        painter.fillRect(rect(), AppAccent::black);
        if (!m_picture.isNull())
            painter.drawImage(containedIn(m_picture.size(), QRectF(rect())), m_picture);
    }

private:
    QImage m_picture;
};

CoverImageSection::CoverImageSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coverSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *label = new TextLabel(QStringLiteral("Muqova rasmi"), this);
    label->setFont(AppFonts::poppins(13, 600));
    setTextTone(label, TextTone::Secondary);
    column->addWidget(label);

    m_frame_box = new Frame(this);
    m_frame_box->setObjectName(QStringLiteral("coverPicture"));
    // As a child of the frame, the button is hidden along with it and gets its position from the
    // frame's resizeEvent().
    m_remove = new CoverSectionRemoveButton(m_frame_box);
    m_remove->setObjectName(QStringLiteral("coverRemove"));
    // The click leaves the picture as it is; it goes away once setCover() is given an empty
    // string.
    connect(m_remove, &QAbstractButton::clicked, this, &CoverImageSection::removeRequested);
    column->addWidget(m_frame_box);

    m_placeholder = new PlaceholderBox(this);
    m_placeholder->setObjectName(QStringLiteral("coverPlaceholder"));
    m_placeholder->setFixedHeight(kPlaceholderHeight);
    m_placeholder->setAutoFillBackground(false);
    auto *placeholder = new QVBoxLayout(m_placeholder);
    placeholder->setSpacing(8);
    placeholder->addStretch();
    // The ring and the icon share one spot in the column: refresh() shows one and hides the other.
    m_ring = new ProgressRing(kCoverSectionRingSize, AppAccent::violet, m_placeholder);
    placeholder->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_placeholderIcon = new IconView(AppIcon::Image, kPlaceholderIcon, TextTone::Hint, m_placeholder);
    placeholder->addWidget(m_placeholderIcon, 0, Qt::AlignHCenter);
    m_placeholderLabel = new TextLabel(m_placeholder);
    m_placeholderLabel->setObjectName(QStringLiteral("coverPlaceholderText"));
    m_placeholderLabel->setAlignment(Qt::AlignCenter);
    m_placeholderLabel->setFont(AppFonts::poppins(kPlaceholderTextSize));
    setTextTone(m_placeholderLabel, TextTone::Hint);
    placeholder->addWidget(m_placeholderLabel);
    placeholder->addStretch();
    column->addWidget(m_placeholder);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(kActionGap);
    // Mind the names: m_frame is the button that asks for a video frame, while the picture is
    // shown in m_frame_box.
    m_frame = new CoverActionButton(AppIcon::Movie, QStringLiteral("Video kadridan olish"), this);
    m_frame->setObjectName(QStringLiteral("coverFromFrame"));
    connect(m_frame, &QAbstractButton::clicked, this, &CoverImageSection::frameRequested);
    actions->addWidget(m_frame);
    m_gallery = new CoverActionButton(AppIcon::Upload, QStringLiteral("Galereyadan tanlash"), this);
    m_gallery->setObjectName(QStringLiteral("coverFromGallery"));
    connect(m_gallery, &QAbstractButton::clicked, this, &CoverImageSection::galleryRequested);
    actions->addWidget(m_gallery);
    column->addLayout(actions);
    // Comes last because refresh() touches the frame, ring, icon and label, which must all exist
    // by then.
    refresh();
}

// Gives a null image for an empty string or text that is not valid base64, so callers test
// isNull() instead of handling an error. kMaxBytes is the limit handed to the image decoder.
QImage CoverImageSection::decodeCover(const QString &base64)
{
    if (base64.isEmpty())
        return QImage();
    const std::optional<QByteArray> bytes = webimage::decodeBase64(base64);
    return bytes ? webimage::decodeLimited(*bytes, kMaxBytes) : QImage();
}

// Input that yields no picture clears the old cover and brings the placeholder back. The loading
// flag is not touched here.
void CoverImageSection::setCover(const QString &base64)
{
    m_picture = decodeCover(base64);
    refresh();
}

// While a picture is shown this changes nothing visible, since the ring and its text sit in the
// hidden placeholder.
void CoverImageSection::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

QString CoverImageSection::placeholderText() const
{
    // isHidden() tells whether refresh() hid the placeholder itself. isVisible() would also be
    // false while the section or its window is not on screen.
    return m_placeholder->isHidden() ? QString() : m_placeholderLabel->text();
}

// Works everything out afresh from m_picture and m_loading, so the setters may be called in any
// order. A picture wins over loading.
void CoverImageSection::refresh()
{
    const bool picture = !m_picture.isNull();
    m_frame_box->setPicture(m_picture);
    m_frame_box->setVisible(picture);
    m_placeholder->setVisible(!picture);
    m_ring->setVisible(m_loading);
    m_placeholderIcon->setVisible(!m_loading);
    m_placeholderLabel->setText(m_loading ? QStringLiteral("Muqova avtomatik tanlanmoqda...")
                                          : QStringLiteral("Muqova hali tanlanmagan"));
    update();
}

// The result is empty when the dialog closes without a confirmed time. A time past the end is cut
// to the duration: with a duration of 90, an entry of 00:02:00 is 120 seconds and returns 90.
Task<std::optional<qint64>> askCoverTime(QWidget *anchor, qint64 duration)
{
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(QStringLiteral("coverTimeDialog"));
    layer->setCardRadius(kCoverSectionDialogRadius);
    QVBoxLayout *column = layer->cardLayout();
    auto *title = new TextLabel(QStringLiteral("Muqova uchun vaqtni kiriting"), layer->card());
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    AppTextStyles::apply(title, TextStyleName::Heading3);
    column->addWidget(title);
    auto *length = new TextLabel(QStringLiteral("Video davomiyligi: ") + videotime::formatHhMmSs(duration),
                                 layer->card());
    AppTextStyles::apply(length, TextStyleName::Body2);
    column->addWidget(length);
    auto *error = new TextLabel(layer->card());
    error->setObjectName(QStringLiteral("timeError"));
    error->setWordWrap(true);
    AppTextStyles::apply(error, TextStyleName::Caption);
    setTextTone(error, TextTone::Red);
    error->hide();
    column->addWidget(error);
    auto *field = new AppTextField(AppIcon::Timer, layer->card());
    QLineEdit *edit = field->edit();
    edit->setObjectName(QStringLiteral("coverTime"));
    edit->setAccessibleName(QStringLiteral("Muqova vaqti"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(AppFonts::poppins(kTimeTextSize, 600));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setText(QStringLiteral("00:00:00"));
    field->setHint(QStringLiteral("00:00:00"));
    videotime::applyInputRule(edit, &videotime::hhMmSsInput);
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *cancel = new OutlineButton(layer->card());
    cancel->setObjectName(QStringLiteral("cancelAction"));
    cancel->setText(QStringLiteral("Bekor qilish"));
    buttons->addWidget(cancel);
    auto *choose = new GradientButton(layer->card());
    choose->setObjectName(QStringLiteral("chooseAction"));
    choose->setText(QStringLiteral("Tanlash"));
    buttons->addWidget(choose);
    column->addLayout(buttons);

    // Shared between the confirm handler and this coroutine, so the value can still be read after
    // the layer and its connections are gone. It starts empty, which is what cancelling returns.
    auto result = std::make_shared<std::optional<qint64>>();
    const auto confirm = [layer, edit, error, duration, result] {
        const std::optional<qint64> seconds = videotime::parseHhMmSs(edit->text());
        // Unreadable input keeps the dialog open with the message shown, so the user can correct
        // the text; the result stays empty.
        if (!seconds) {
            error->setText(QStringLiteral("Vaqtni 00:00:00 (soat:daqiqa:soniya) ko'rinishida kiriting"));
            error->show();
            return;
        }
        *result = std::min(*seconds, duration);
        layer->close();
    };
    // The layer is the context object of these connections, so Qt drops them when it is destroyed
    // and the handlers cannot run with dangling pointers.
    QObject::connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    QObject::connect(choose, &QAbstractButton::clicked, layer, confirm);
    // Enter in the field takes the same path as the button, with the same check and limit.
    QObject::connect(edit, &QLineEdit::returnPressed, layer, confirm);
    Task<> shown = layer->exec();
    // Focus has to be set before the co_await, because execution passes that line only once the
    // dialog is over.
    edit->setFocus();
    co_await std::move(shown);
    co_return *result;
}
