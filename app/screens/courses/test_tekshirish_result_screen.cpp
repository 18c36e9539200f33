/*
 * Shows one graded sheet: a bar with the result, the marked photo or a message, and a foot of
 * buttons, all built once in the ScanResultScreen constructor. When the sheet was found and
 * carries an image, the constructor starts decodePicture(), which decodes on a worker and hands
 * the image to ZoomView; otherwise the message takes its place. ZoomView owns the picture, the
 * zoom and the offset, and the screen's picture(), zoom() and setZoom() only forward to it. The
 * foot buttons all end in close(), which pops the screen with a bool as its result.
 */
#include "screens/courses/test_tekshirish_result_screen.h"

#include "async/awaiters.h"
#include "screens/shared/screen_presence.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/web_image.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace scanresult {

namespace {

const QColor kTestTekshirishResultAccent{0x6C, 0x63, 0xFF};
constexpr int kTestTekshirishResultBarPadding = 12;
constexpr int kTestTekshirishResultBackIcon = 22;
constexpr int kTestTekshirishResultButtonHeight = 52;
constexpr int kTestTekshirishResultButtonRadius = 14;
constexpr int kTestTekshirishResultFootPadding = 16;
constexpr int kTestTekshirishResultRingSize = 36;
constexpr double kTestTekshirishResultNameSize = 13;
constexpr double kTestTekshirishResultTitleSize = 12;
constexpr double kScoreSize = 18;
constexpr double kNotFoundSize = 18;
constexpr double kTestTekshirishResultMessageSize = 15;
// One notch of the wheel zooms by this factor.
constexpr double kWheelStep = 1.25;

const QString kNotFound = QStringLiteral("Topilmadi");
const QString kNoVariant = QStringLiteral("Titul raqami bu kalitda yo'q.");
const QString kFinish = QStringLiteral("Tugatish");
const QString kTestTekshirishResultNext = QStringLiteral("Keyingi varaq");
const QString kDone = QStringLiteral("Tayyor");
const QString kTestTekshirishResultBack = QStringLiteral("Orqaga");
const QString kPictureName = QStringLiteral("Tekshirilgan varaq");

// A button of the foot: the accent filled, or outlined in faint white; white text either way.
class FootButton : public QAbstractButton {
public:
    FootButton(const QString &label, bool filled, QWidget *parent) : QAbstractButton(parent), m_filled(filled)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::poppins(15, 600));
        setFixedHeight(kTestTekshirishResultButtonHeight);
        // Expanding lets the two buttons share the foot's width, and a lone one fill it.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // The text is drawn centred, so the extra 40 leaves 20 px on each side of it.
        return QSize(fontMetrics().horizontalAdvance(text()) + 40, kTestTekshirishResultButtonHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the outline inside the
        // widget instead of cutting it at the edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(underMouse() ? kTestTekshirishResultAccent.lighter(112)
                                          : kTestTekshirishResultAccent);
        } else {
            painter.setPen(QPen(AppAccent::withOpacity(AppAccent::white, 0.3), 1));
            painter.setBrush(underMouse() ? AppAccent::withOpacity(AppAccent::white, 0.08)
                                          : QColor(Qt::transparent));
        }
        painter.drawRoundedRect(box, kTestTekshirishResultButtonRadius, kTestTekshirishResultButtonRadius);
        painter.setPen(AppAccent::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    // paintEvent() picks the hover colour from underMouse(), so the button must repaint when the
    // mouse enters or leaves.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    bool m_filled;
};

class TestTekshirishResultBackArrow : public QAbstractButton {
public:
    explicit TestTekshirishResultBackArrow(QWidget *parent) : QAbstractButton(parent)
    {
        // A 46 px square, 22 for the icon plus 24; paintEvent() therefore insets the icon by (46 −
        // 22) / 2 = 12 on each side.
        setFixedSize(kTestTekshirishResultBackIcon + 24, kTestTekshirishResultBackIcon + 24);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(kTestTekshirishResultBack);
        setToolTip(kTestTekshirishResultBack);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double inset = (width() - kTestTekshirishResultBackIcon) / 2.0;
        paintIcon(painter, AppIcon::ArrowBack,
                  QRectF(inset, inset, kTestTekshirishResultBackIcon, kTestTekshirishResultBackIcon),
                  AppAccent::white);
    }
};

} // namespace

// The marked photo, fitted and centred; the wheel zooms it from 1× to 4× about the mouse and a
// drag moves it while zoomed.
class ZoomView : public QWidget {
public:
    explicit ZoomView(QWidget *parent) : QWidget(parent)
    {
        setAccessibleName(kPictureName);
        setFocusPolicy(Qt::WheelFocus);
    }
    // Takes the picture over and drops the zoom and offset of the one before, so the new one
    // starts whole and centred. A null image is allowed and paints nothing.
    void setPicture(QImage picture)
    {
        m_picture = std::move(picture);
        m_zoom = ScanResultScreen::kMinZoom;
        m_offset = {};
        update();
    }
    const QImage &picture() const { return m_picture; }
    double zoom() const { return m_zoom; }
    // Scales the offset along with the picture. In a view 400 wide with its centre at 200, going
    // from 1× to 2× about x = 300 gives (0 − 100) × 2 + 100 = −100: the spot that was 100 right of
    // the centre is now 200 from the picture's centre, which itself moved 100 left. At a zoom
    // limit the ratio is 1 and the offset stays as it is.
    void setZoom(double zoom, QPointF about)
    {
        const double next = std::clamp(zoom, ScanResultScreen::kMinZoom, ScanResultScreen::kMaxZoom);
        // The point under `about` stays under it.
        const QPointF centre = QRectF(rect()).center();
        m_offset = (m_offset - (about - centre)) * (next / m_zoom) + (about - centre);
        m_zoom = next;
        // Comes after m_zoom is set, because the room to move is worked out from the new zoom.
        // Near an edge this may shift the point under the mouse.
        clampOffset();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target(), m_picture);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // Qt reports 120 units for a standard notch. Fine-grained wheels and touchpads send less,
        // and the power below handles that: 60 units is half a notch, a factor of about 1.12, and
        // one notch back is 0.8.
        const double notches = event->angleDelta().y() / 120.0;
        if (notches != 0)
            setZoom(m_zoom * std::pow(kWheelStep, notches), event->position());
        // Accepted even when nothing changed, so the wheel event does not pass on to a parent
        // widget.
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override { m_drag = event->position(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // m_drag is moved on with every step, so this adds just the distance since the last event.
        // At 1× clampOffset() brings the offset back to zero, and a drag has no effect.
        m_offset += event->position() - m_drag;
        m_drag = event->position();
        clampOffset();
        update();
    }
    // A double click goes back to the whole picture, centred.
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        m_zoom = ScanResultScreen::kMinZoom;
        m_offset = {};
        update();
    }
    // The fitted size follows the widget's size, so an offset that was in range may no longer be.
    // The zoom factor is kept.
    void resizeEvent(QResizeEvent *) override { clampOffset(); }

private:
    // The picture's size at 1×: the largest that fits the view in its own proportions, so small
    // pictures are scaled up too. A 4000×3000 photo in an 800×800 view gives 800×600.
    QSizeF fitted() const { return QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio); }
    QRectF target() const
    {
        const QSizeF box = fitted() * m_zoom;
        const QPointF centre = QRectF(rect()).center() + m_offset;
        return QRectF(centre.x() - box.width() / 2, centre.y() - box.height() / 2, box.width(), box.height());
    }
    // The picture never leaves a gap at an edge it could cover.
    void clampOffset()
    {
        // Half of what sticks out of the view is how far the picture may move either way. An
        // 800×600 fit at 2× in an 800×800 view is 1600×1200, which leaves 400 sideways and 200 up
        // and down. A side shorter than the view gets 0 and stays centred.
        const QSizeF box = fitted() * m_zoom;
        const double spareX = std::max(0.0, (box.width() - width()) / 2);
        const double spareY = std::max(0.0, (box.height() - height()) / 2);
        m_offset.setX(std::clamp(m_offset.x(), -spareX, spareX));
        m_offset.setY(std::clamp(m_offset.y(), -spareY, spareY));
    }

    QImage m_picture;
    double m_zoom = ScanResultScreen::kMinZoom;
    // How far the picture's centre lies from the view's centre, in widget pixels at the current
    // zoom.
    QPointF m_offset;
    // Where the mouse was at the last press or drag step, not where the drag began.
    QPointF m_drag;
};

} // namespace scanresult

using namespace scanresult;

ScanResultScreen::ScanResultScreen(ScanResult result, std::optional<QString> studentName, QWidget *parent)
    : Page({.body = Body::Fill, .maxWidth = QWIDGETSIZE_MAX, .padding = {}, .role = ThemeRole::Transparent},
           parent),
      m_result(std::move(result)), m_studentName(std::move(studentName))
{
    setObjectName(QStringLiteral("ScanResultScreen"));
    // A missing and an empty name count as the same. This chooses the foot's buttons for every
    // result, but the name itself is shown only when the sheet was found.
    const bool named = m_studentName && !m_studentName->isEmpty();

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("resultBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, kTestTekshirishResultBarPadding / 2, kTestTekshirishResultBarPadding,
                            kTestTekshirishResultBarPadding / 2);
    row->setSpacing(4);
    auto *back = new TestTekshirishResultBackArrow(bar);
    back->setObjectName(QStringLiteral("resultBack"));
    connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
    row->addWidget(back, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    if (m_result.found) {
        if (named) {
            QLabel *name =
                makeLabel(*m_studentName, kTestTekshirishResultNameSize, 600, TextTone::White, bar);
            name->setObjectName(QStringLiteral("resultName"));
            titles->addWidget(name);
        }
        QLabel *title = makeLabel(QStringLiteral("Titul: ") + m_result.titleNumber,
                                  kTestTekshirishResultTitleSize, 400, TextTone::White, bar);
        title->setObjectName(QStringLiteral("resultTitle"));
        titles->addWidget(title);
        QLabel *score = makeLabel(m_result.correct + QStringLiteral(" / ") + m_result.gradable +
                                      QStringLiteral(" to'g'ri"),
                                  kScoreSize, 700, TextTone::White, bar);
        score->setObjectName(QStringLiteral("resultScore"));
        titles->addWidget(score);
    } else {
        QLabel *title = makeLabel(kNotFound, kNotFoundSize, 600, TextTone::White, bar);
        title->setObjectName(QStringLiteral("resultTitle"));
        titles->addWidget(title);
    }
    row->addLayout(titles, 1);
    column()->addWidget(bar);

    // The view, the ring and the message share this column, and at most one of them is visible:
    // the ring while decoding, then the view, or the message when there is no picture.
    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new ZoomView(body);
    m_view->setObjectName(QStringLiteral("resultPicture"));
    bodyLayout->addWidget(m_view, 1);
    m_ring = new ProgressRing(kTestTekshirishResultRingSize, AppAccent::white, body);
    bodyLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_message = makeLabel(QString(), kTestTekshirishResultMessageSize, 400, TextTone::White, body);
    m_message->setObjectName(QStringLiteral("resultMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(24, 0, 24, 0);
    bodyLayout->addWidget(m_message, 1);
    column()->addWidget(body, 1);

    auto *foot = new QWidget(this);
    auto *buttons = new QHBoxLayout(foot);
    buttons->setContentsMargins(kTestTekshirishResultFootPadding, kTestTekshirishResultFootPadding,
                                kTestTekshirishResultFootPadding, kTestTekshirishResultFootPadding);
    buttons->setSpacing(12);
    // Either m_done or the pair m_finish and m_next is built. The others stay null, so callers of
    // finishButton(), nextButton() and doneButton() must expect null.
    if (named) {
        m_done = new FootButton(kDone, true, foot);
        m_done->setObjectName(QStringLiteral("resultDone"));
        connect(m_done, &QAbstractButton::clicked, this, [this] { close(false); });
        buttons->addWidget(m_done);
    } else {
        m_finish = new FootButton(kFinish, false, foot);
        m_finish->setObjectName(QStringLiteral("resultFinish"));
        connect(m_finish, &QAbstractButton::clicked, this, [this] { close(false); });
        buttons->addWidget(m_finish);
        m_next = new FootButton(kTestTekshirishResultNext, true, foot);
        m_next->setObjectName(QStringLiteral("resultNext"));
        connect(m_next, &QAbstractButton::clicked, this, [this] { close(true); });
        buttons->addWidget(m_next);
    }
    column()->addWidget(foot);

    const bool withPicture = m_result.found && m_result.annotatedImageBase64.has_value();
    // The first visibility is set before decodePicture() starts, so the changes that coroutine
    // makes come last.
    m_view->setVisible(false);
    m_ring->setVisible(withPicture);
    if (withPicture) {
        m_message->setVisible(false);
        // Not awaited: the constructor does not wait for the picture.
        decodePicture();
    } else {
        // There is nothing to decode, so isDecoded() is true from the start. The result's own
        // message is preferred, and kNoVariant stands in when it has none.
        m_decoded = true;
        m_message->setText(m_result.message ? *m_result.message : kNoVariant);
    }
}

QImage ScanResultScreen::picture() const
{
    return m_view->picture();
}

double ScanResultScreen::zoom() const
{
    return m_view->zoom();
}

void ScanResultScreen::setZoom(double zoom)
{
    // Zooms about the middle of the view, so the spot in the centre stays there unless the
    // clamping moves it. ZoomView limits the value to kMinZoom and kMaxZoom.
    m_view->setZoom(zoom, QRectF(m_view->rect()).center());
}

// Needs annotatedImageBase64 to hold a value, since it is dereferenced unchecked; the constructor
// calls this only when it does.
Task<> ScanResultScreen::decodePicture()
{
    // The screen may be closed and destroyed while the worker runs, so no member may be touched
    // after the await until this pointer has been tested.
    QPointer<ScanResultScreen> self(this);
    // Named, job and task: this compiler destroys the temporaries of a co_await expression twice.
    auto job = [text = QString(*m_result.annotatedImageBase64)] {
        // Runs on the worker with its own copy of the text and uses no member of the screen. Text
        // that is not valid Base64 gives a null image, which later keeps the view hidden.
        const std::optional<QByteArray> bytes = webimage::decodeBase64(text.trimmed());
        return bytes ? webimage::decodeLimited(*bytes, kMaxImageBytes) : QImage();
    };
    Task<QImage> decoding = async::onWorker(this, std::move(job));
    QImage picture = co_await std::move(decoding);
    if (!self)
        co_return;
    m_decoded = true;
    m_ring->setVisible(false);
    // A picture that cannot be read shows nothing in its place.
    m_view->setPicture(std::move(picture));
    m_view->setVisible(!m_view->picture().isNull());
    m_message->setVisible(false);
}

void ScanResultScreen::close(bool next)
{
    // Without a navigator above it, the screen stays as it is.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this, QVariant(next));
}

void ScanResultScreen::paintEvent(QPaintEvent *)
{
    // The Page was created with the Transparent role, so the black behind the white texts has to
    // be painted here.
    QPainter painter(this);
    painter.fillRect(rect(), AppAccent::black);
}
