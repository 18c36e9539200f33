/*
 * Supplies the widgets and modal flows for choosing a book's PDF, cover, sample pages and way of
 * saving. Slow work such as reading a file or decoding a page picture runs on a worker, and
 * coroutines carry the result back to the widgets. The page viewer numbers its openings and the
 * sample-page sheet numbers its renders, so that a late result cannot replace a newer one. The
 * sheet keeps its choices in members and redraws from them through one refresh method. The ask
 * functions show a modal, wait for it to close and then return what its buttons stored, or
 * nothing.
 */
#include "screens/books/book_parts.h"

#include "async/awaiters.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "theme/app_theme.h"
#include "widgets/date_pickers.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/snack_bar.h"
#include "widgets/wrap_layout.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <stdexcept>

namespace books {

namespace {

const QColor kBookPartsPurple{0x6C, 0x63, 0xFF};
constexpr int kBookPartsFieldRadius = 14;
constexpr int kPageGap = 12;
constexpr int kBookPartsChipHeight = 32;
constexpr int kBookPartsChipGap = 8;

// A chosen page: "7-bet" and a delete mark.
class PageChip : public QWidget {
public:
    // The chip only reports the click: `remove` has to take the page out of the owner's list and
    // rebuild the chips. The chip holds no link to that list.
    PageChip(int page, std::function<void()> remove, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("pageChip_") + QString::number(page));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 4, 0);
        row->setSpacing(2);
        row->addWidget(makeLabel(QString::number(page) + QStringLiteral("-bet"), 13, QFont::DemiBold,
                                 TextTone::Primary, this));
        auto *remover = new IconButton(AppIcon::Close, 14, this);
        remover->setObjectName(QStringLiteral("pageChipRemove_") + QString::number(page));
        remover->setAccessibleName(QString::number(page) + QStringLiteral("-betni olib tashlash"));
        // The callback is stored in the connection, so it lives as long as the chip and its button
        // do. An owner that drops the chip from inside the callback must therefore delete it
        // later, not at once.
        connect(remover, &QAbstractButton::clicked, this, std::move(remove));
        row->addWidget(remover);
        setFixedHeight(kBookPartsChipHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(kBookPartsPurple, 0.12));
        // A radius of half the fixed height, 16 of 32, turns both ends into half circles.
        painter.drawRoundedRect(QRectF(rect()), kBookPartsChipHeight / 2.0, kBookPartsChipHeight / 2.0);
    }
};

// A flat text button of the sheets in the accent purple.
class SmallButton : public QAbstractButton {
public:
    SmallButton(const QString &label, std::optional<AppIcon> icon, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
    }
    QSize sizeHint() const override
    {
        // Measured with the same font that paintEvent() draws with; a change to one has to be made
        // to the other, or the label no longer fits its button.
        const int advance = QFontMetrics(AppFonts::poppins(14, QFont::DemiBold)).horizontalAdvance(text());
        // The 32 is the 16 pixels of padding on both sides, and the 24 is the 18-pixel icon with a
        // gap of 6. A label 60 wide with an icon gives 60 + 32 + 24 = 116.
        return QSize(advance + 32 + (m_icon ? 24 : 0), 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The whole button is painted here, so the disabled look has to be chosen by hand.
        const QColor fill = isEnabled() ? kBookPartsPurple : appColors(this).textHint;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QRectF area = QRectF(rect()).adjusted(16, 0, -16, 0);
        if (m_icon) {
            paintIcon(painter, *m_icon, QRectF(area.left(), (height() - 18) / 2.0, 18, 18), AppAccent::white);
            // The label is centred in what remains to the right of the icon, not in the whole
            // button.
            area.setLeft(area.left() + 24);
        }
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(14, QFont::DemiBold));
        painter.drawText(area, Qt::AlignCenter, text());
    }

private:
    std::optional<AppIcon> m_icon;
};

// A row of the cover-source sheet and a card of the save-type sheet.
class SheetCard : public QAbstractButton {
public:
    SheetCard(AppIcon icon, const QColor &color, const QString &title, const QString &subtitle,
              QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_color(color), m_subtitle(subtitle)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        // The subtitle adds a second line of text, hence the taller card. paintEvent() makes the
        // same choice on the same condition.
        setFixedHeight(subtitle.isEmpty() ? 56 : 68);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(AppAccent::withOpacity(m_color, 0.30), 1));
        painter.setBrush(AppAccent::withOpacity(m_color, underMouse() ? 0.14 : 0.08));
        painter.drawRoundedRect(box, 14, 14);
        // A 40-pixel square centred on the card's height; the inset of 9 on each side below leaves
        // 22 pixels for the icon.
        const QRectF tile(box.left() + 12, box.center().y() - 20, 40, 40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, 0.16));
        painter.drawRoundedRect(tile, 12, 12);
        paintIcon(painter, m_icon, tile.adjusted(9, 9, -9, -9), m_color);
        const double left = tile.right() + 14;
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(15, QFont::Bold));
        if (m_subtitle.isEmpty()) {
            // With no subtitle the title takes the full height of the box and is centred in it.
            painter.drawText(QRectF(left, box.top(), box.right() - left - 8, box.height()), Qt::AlignVCenter,
                             text());
            return;
        }
        // The title fills the band from 10 to 34 below the top of the box and the subtitle the one
        // from 34 to 54, so the two lines meet without overlapping.
        painter.drawText(QRectF(left, box.top() + 10, box.right() - left - 8, 24), Qt::AlignVCenter, text());
        painter.setPen(colors.textSecondary);
        painter.setFont(AppFonts::poppins(12));
        painter.drawText(QRectF(left, box.top() + 34, box.right() - left - 8, 20), Qt::AlignVCenter,
                         m_subtitle);
    }
    // The fill depends on underMouse(), so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    AppIcon m_icon;
    QColor m_color;
    QString m_subtitle;
};

} // namespace

// Returns a reference to a function held in a local static, so assigning to the result replaces
// the chooser for later callers. The static is built on the first call, which avoids depending on
// the order of start-up between source files.
Chooser &pdfChooser()
{
    static Chooser chooser = [](QWidget *anchor) {
        return fileDialog(anchor, QStringLiteral("PDF tanlash"), QStringLiteral("PDF (*.pdf)"));
    };
    return chooser;
}

// Replaceable in the same way as pdfChooser(). GIF files are left out of this filter, while
// imageFileChooser() accepts them.
Chooser &galleryChooser()
{
    static Chooser chooser = [](QWidget *anchor) {
        return fileDialog(anchor, QStringLiteral("Galereya"),
                          QStringLiteral("Rasmlar (*.png *.jpg *.jpeg *.webp *.bmp)"));
    };
    return chooser;
}

Chooser &imageFileChooser()
{
    static Chooser chooser = [](QWidget *anchor) {
        return fileDialog(anchor, QStringLiteral("Fayllardan"),
                          QStringLiteral("Rasmlar (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    };
    return chooser;
}

// Reads the file on a worker so that a large PDF does not hold up the interface. The path is taken
// by value because the coroutine can outlive the caller's string. Failures are thrown as
// exceptions whose texts are in the interface language.
Task<QByteArray> readPdf(QString path)
{
    Task<QByteArray> reading = async::onWorker([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("fayl o'qilmadi");
        // Asking for one byte more than allowed reveals an oversized file without loading all of
        // it. With a limit of 10, a 10-byte file yields 10 bytes and passes, while a 500-byte file
        // yields 11 and is refused.
        QByteArray bytes = file.read(kMaxPdfBytes + 1);
        if (bytes.size() > kMaxPdfBytes)
            throw std::runtime_error("fayl juda katta");
        return bytes;
    });
    co_return co_await std::move(reading);
}

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    QLabel *label = makeLabel(text, 15, QFont::Bold, TextTone::Primary, parent);
    label->setWordWrap(true);
    return label;
}

// --- PlainField

PlainField::PlainField(const QString &hint, int maxLines, bool numeric, QWidget *parent)
    : QWidget(parent), m_maxLines(std::max(1, maxLines))
{
    // Exactly one editor is created: m_line for a single line, m_multi for more. The other methods
    // pick their branch by testing m_line. A line count below one has already been raised to one,
    // so it gives the single-line editor.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 6, 14, 6);
    if (m_maxLines == 1) {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        m_line->setPlaceholderText(hint);
        // paintEvent() of the field draws the rounded background, and an opaque editor would cover
        // it.
        m_line->setStyleSheet(QStringLiteral("background: transparent;"));
        if (numeric)
            m_line->setInputMethodHints(Qt::ImhDigitsOnly);
        m_line->setMinimumHeight(36);
        layout->addWidget(m_line);
    } else {
        m_multi = new QPlainTextEdit(this);
        m_multi->setFrameShape(QFrame::NoFrame);
        m_multi->setPlaceholderText(hint);
        m_multi->setStyleSheet(QStringLiteral("background: transparent;"));
        // Tab moves on to the next field instead of typing a tab character, as it does in the
        // single-line editor.
        m_multi->setTabChangesFocus(true);
        m_multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(m_multi);
        // The height follows the text while typing; the direct call below sets it for the empty
        // field.
        connect(m_multi, &QPlainTextEdit::textChanged, this, &PlainField::fitLines);
        fitLines();
    }
}

QString PlainField::text() const
{
    // Only the multi-line editor can return line breaks.
    return m_line ? m_line->text() : m_multi->toPlainText();
}

void PlainField::setText(const QString &text)
{
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
}

void PlainField::setAccessibleLabel(const QString &name)
{
    // The name also goes to the inner editor, since that is the widget that takes the keyboard
    // focus.
    setAccessibleName(name);
    if (m_line)
        m_line->setAccessibleName(name);
    else
        m_multi->setAccessibleName(name);
}

// Grows the multi-line editor with its text up to m_maxLines, after which the vertical scroll bar
// takes over. Valid only when m_multi exists. With a limit of 3, two paragraphs of which one wraps
// onto two lines need 3 lines and fit; one more paragraph makes 4, which is cut back to 3.
void PlainField::fitLines()
{
    const int lineHeight = QFontMetrics(m_multi->font()).lineSpacing();
    int lines = 0;
    // Lines are counted as laid out, so wrapped ones count too. A paragraph that has no layout
    // lines yet still counts as one.
    for (QTextBlock block = m_multi->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, m_maxLines);
    m_multi->setFixedHeight(lines * lineHeight + 12);
}

void PlainField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(QRectF(rect()), kBookPartsFieldRadius, kBookPartsFieldRadius);
}

// --- PageViewer

class PageViewer::Tile : public QWidget {
public:
    // The index counts from zero, as the document's render call expects, while the object name
    // counts from one: index 0 is "pdfPage_1".
    Tile(PageViewer *viewer, int index, QSizeF points, QWidget *parent)
        : QWidget(parent), m_viewer(viewer), m_index(index), m_points(points)
    {
        setObjectName(QStringLiteral("pdfPage_") + QString::number(index + 1));
    }
    // Keeps the page's proportions at the given width. A page of 595 by 842 at width 600 becomes
    // 849 high, the fraction being cut off. The fallback ratio avoids a division by zero when a
    // page has no width, and the height is at least 1.
    void fitWidth(int width)
    {
        const double ratio = m_points.width() > 0 ? m_points.height() / m_points.width() : 1.414;
        setFixedSize(width, std::max(1, static_cast<int>(width * ratio)));
    }
    bool isDrawn() const { return !m_image.isNull(); }

protected:
    // Drawing is lazy: the first paint of a tile asks for its picture, so pages that are never
    // scrolled into view are never rendered. Until the picture arrives the tile shows a blank
    // white page with its border.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(rect(), Qt::white);
        if (!m_image.isNull())
            painter.drawImage(QRectF(rect()), m_image);
        else if (!m_requested)
            request();
        painter.setPen(QColor(0, 0, 0, 40));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    void request()
    {
        // Set before the call is queued, so further paints in the meantime do not queue it again.
        m_requested = true;
        // Queued: the drawing is asked for outside this paint.
        QMetaObject::invokeMethod(
            this, [this] { (void)draw(); }, Qt::QueuedConnection);
    }
    Task<> draw()
    {
        // A shared pointer of its own keeps the document alive through the waits, even if the
        // viewer moves on to another one.
        const std::shared_ptr<pdfpages::OpenedDocument> document = m_viewer->document();
        if (!document)
            co_return;
        // build() deletes the tiles when the viewer changes document, which can happen while this
        // coroutine waits.
        QPointer<Tile> self(this);
        try {
            Task<pdfpages::RenderedPage> rendering = document->render(m_index);
            const pdfpages::RenderedPage page = co_await std::move(rendering);
            // The bytes are copied into the worker's function, so decoding touches nothing of the
            // tile. QImage, unlike QPixmap, can be made outside the interface thread.
            Task<QImage> decoding =
                async::onWorker([jpeg = page.jpeg] { return QImage::fromData(jpeg, "JPEG"); });
            const QImage image = co_await std::move(decoding);
            if (!self)
                co_return;
            m_image = image;
            update();
        } catch (...) {
            // The page stays blank; a later paint does not ask again.
        }
    }

    PageViewer *m_viewer;
    int m_index;
    QSizeF m_points;
    QImage m_image;
    // Never reset, so each tile asks for its picture at most once. A new document gets new tiles,
    // and with them new requests.
    bool m_requested = false;
};

// The scroll area, the loading ring and the error box share one layout, and build() decides which
// of them is visible. Strong focus lets the viewer receive the zoom keys after a click or by Tab.
PageViewer::PageViewer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pdfViewer"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The wheel and resize events that matter arrive at the viewport and not at this widget, hence
    // the filter.
    m_scroll->viewport()->installEventFilter(this);
    m_column = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(kPageGap);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_column);
    layout->addWidget(m_scroll, 1);
    m_ring = new ProgressRing(32, kBookPartsPurple, this);
    m_ring->setObjectName(QStringLiteral("pdfViewerLoading"));
    layout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_errorBox = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->setAlignment(Qt::AlignCenter);
    auto *icon = new IconView(AppIcon::PdfDocument, 56, TextTone::Hint, m_errorBox);
    errorColumn->addWidget(icon, 0, Qt::AlignHCenter);
    m_error = makeLabel(QString(), TextStyleName::Body1, m_errorBox);
    m_error->setObjectName(QStringLiteral("pdfViewerError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    errorColumn->addWidget(m_error);
    layout->addWidget(m_errorBox, 1);
    m_scroll->hide();
    m_errorBox->hide();
}

// Starts showing another document. The old document and error are cleared before build(), which
// reads both to pick the view; with neither present it shows the ring. Raising the generation
// makes any opening still under way worthless.
void PageViewer::setOpening(Task<std::shared_ptr<pdfpages::OpenedDocument>> opening)
{
    ++m_generation;
    m_document.reset();
    m_unavailable = false;
    m_error->clear();
    build();
    (void)await(std::move(opening), m_generation);
}

// Waits for the opening and publishes its outcome. The task is taken by value so that the
// coroutine owns it. The outcome stays in local variables until it is known to be current: if a
// second setOpening() raises the generation from 4 to 5, the first wait still carries 4 and its
// document or error is dropped.
Task<> PageViewer::await(Task<std::shared_ptr<pdfpages::OpenedDocument>> opening, int generation)
{
    QPointer<PageViewer> self(this);
    std::shared_ptr<pdfpages::OpenedDocument> document;
    QString failure;
    bool unavailable = false;
    try {
        document = co_await std::move(opening);
    } catch (const pdfpages::Unavailable &) {
        unavailable = true;
    } catch (...) {
        // The leading colons are needed because the member errorText() hides the free function of
        // that name.
        failure = ::errorText(std::current_exception());
    }
    // The pointer has to be tested first, since m_generation cannot be read once the viewer is
    // gone.
    if (!self || generation != m_generation)
        co_return;
    m_document = std::move(document);
    m_unavailable = unavailable;
    // build() takes a non-empty error text as the sign of failure. An opening that ends with no
    // document and no exception also gets the prefix text, so it does not look like endless
    // loading.
    if (unavailable)
        m_error->setText(pdfpages::kUnavailableText);
    else if (!m_document)
        m_error->setText(QStringLiteral("PDF ochilmadi: ") + failure);
    build();
}

QString PageViewer::errorText() const
{
    // isVisibleTo() asks whether the box would show if the viewer did, so the error can be read
    // even while the viewer itself is not on screen.
    return m_errorBox->isVisibleTo(this) ? m_error->text() : QString();
}

int PageViewer::drawnPages() const
{
    return static_cast<int>(
        std::count_if(m_tiles.begin(), m_tiles.end(), [](Tile *t) { return t->isDrawn(); }));
}

// Rebuilds the view from m_document and the error text: a document shows the pages, an error text
// shows the error box, and neither shows the ring. The signal goes out last, so its receivers find
// the finished state.
void PageViewer::build()
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    const bool failed = !m_error->text().isEmpty();
    m_ring->setVisible(!m_document && !failed);
    m_errorBox->setVisible(failed);
    m_scroll->setVisible(m_document != nullptr);
    if (m_document) {
        const QList<QSizeF> &sizes = m_document->document().pageSizes;
        for (int i = 0; i < m_document->pageCount(); ++i) {
            // A page with no entry in the size list gets the default size, so there is still one
            // tile per page.
            auto *tile = new Tile(this, i, sizes.value(i, QSizeF(595, 842)), m_column);
            m_column->layout()->addWidget(tile);
            m_tiles.append(tile);
        }
        // New tiles have no size of their own until they are fitted to the viewport.
        layoutTiles();
    }
    emit stateChanged();
}

// Gives all tiles one width. The 32 is the column's left and right margins of 16. A viewport 432
// wide at zoom 1.5 gives (432 - 32) * 1.5 = 600; anything below 120 is raised to 120.
void PageViewer::layoutTiles()
{
    const int width = std::max(120, static_cast<int>((m_scroll->viewport()->width() - 32) * m_zoom));
    for (Tile *tile : m_tiles)
        tile->fitWidth(width);
}

// Wheel and keys both zoom through here, so the limits hold however often a step is repeated.
void PageViewer::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    layoutTiles();
}

bool PageViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Resize)
            layoutTiles();
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                // Steps multiply instead of adding, so one step in and one step out cancel: 1.0
                // goes to 1.1 and back to 1.0, as long as no limit is hit.
                setZoom(m_zoom * (wheel->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
                // Swallowed, or the scroll area would scroll by the same turn of the wheel.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PageViewer::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Plus shares its key with the equals sign on many keyboards, so Ctrl with that key zooms
        // in without Shift as well.
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)
            return setZoom(m_zoom * 1.1);
        if (event->key() == Qt::Key_Minus)
            return setZoom(m_zoom / 1.1);
    }
    QWidget::keyPressEvent(event);
}

// --- Cover section

CoverThumb::CoverThumb(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coverThumb"));
    setFixedSize(kSize);
}

// A null image brings the placeholder back.
void CoverThumb::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void CoverThumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppColorScheme &colors = appColors(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    if (!m_image.isNull()) {
        painter.setClipPath(clip);
        // Scales the picture until it covers the box and centres it, leaving the clip to cut off
        // the excess. A 400 by 400 picture in a box of 100 by 140 is drawn at 140 by 140, losing
        // 20 on the left and right.
        const QSizeF fill = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(box.center().x() - fill.width() / 2, box.center().y() - fill.height() / 2,
                                 fill.width(), fill.height()),
                          m_image);
        return;
    }
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    // The clip path doubles as the outline of the placeholder.
    painter.drawPath(clip);
    paintIcon(painter, AppIcon::Image, QRectF(box.center().x() - 16, box.center().y() - 16, 32, 32),
              colors.textHint);
}

CoverOptionButton::CoverOptionButton(AppIcon icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setFixedHeight(56);
    setActive(true);
}

// An inactive button is also disabled, so it emits no clicks. The painting reads m_active, so
// switch the button through this method and not through setEnabled() alone.
void CoverOptionButton::setActive(bool active)
{
    m_active = active;
    setEnabled(active);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize CoverOptionButton::sizeHint() const
{
    return QSize(220, 56);
}

void CoverOptionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(kBookPartsPurple, m_active ? 0.08 : 0.04));
    painter.drawRoundedRect(box, 12, 12);
    const QColor iconColor = m_active ? kBookPartsPurple : colors.textHint;
    paintIcon(painter, m_icon, QRectF(box.left() + 12, box.center().y() - 11, 22, 22), iconColor);
    painter.setPen(m_active ? colors.textPrimary : colors.textHint);
    painter.setFont(AppFonts::poppins(13, QFont::DemiBold));
    // The text starts at 46: 12 of padding, the 22-pixel icon and a gap of 12. Long labels wrap.
    painter.drawText(box.adjusted(46, 0, -8, 0), Qt::AlignVCenter | Qt::TextWordWrap, text());
}

// Pages 3 and 7 give "2 ta bet tanlandi: 3, 7"; an empty list gives the invitation to add pages.
// The order is that of the list, since nothing is sorted here.
QString pagesSummaryText(const QList<int> &pages)
{
    if (pages.isEmpty())
        return QStringLiteral("Betlar qo'shish");
    QStringList numbers;
    for (int page : pages)
        numbers << QString::number(page);
    return QString::number(pages.size()) + QStringLiteral(" ta bet tanlandi: ") +
           numbers.join(QStringLiteral(", "));
}

// Tells a number from other text but does not check its range. " 7 " gives 7 and "-2" gives -2,
// while empty text, letters and numbers too large for an int give nothing. Callers have to compare
// the result with the page count.
std::optional<int> parsePageNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Starts with no pages and inactive, so it cannot be clicked until setActive(true) is called.
PagesSummary::PagesSummary(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("previewPagesSummary"));
    setFixedHeight(56);
    setPages({});
    setActive(false);
}

void PagesSummary::setPages(const QList<int> &pages)
{
    setText(pagesSummaryText(pages));
    setAccessibleName(text());
    update();
}

void PagesSummary::setActive(bool active)
{
    m_active = active;
    setEnabled(active);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize PagesSummary::sizeHint() const
{
    return QSize(300, 56);
}

void PagesSummary::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(box, 14, 14);
    const QColor accent = m_active ? kBookPartsPurple : colors.textHint;
    paintIcon(painter, AppIcon::Book, QRectF(box.left() + 14, box.center().y() - 11, 22, 22), accent);
    paintIcon(painter, AppIcon::ChevronRight, QRectF(box.right() - 34, box.center().y() - 11, 22, 22),
              colors.textHint);
    painter.setPen(m_active ? colors.textPrimary : colors.textHint);
    painter.setFont(AppFonts::poppins(14, QFont::Medium));
    // The 88 is the space kept free for the icons, 48 on the left and 40 on the right; a longer
    // list of pages ends in an ellipsis.
    painter.drawText(box.adjusted(48, 0, -40, 0), Qt::AlignVCenter,
                     QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, int(box.width()) - 88));
}

// --- The sample-page sheet

PreviewPagesSheet::PreviewPagesSheet(QWidget *anchor, int pageCount, QList<int> initial, PageRenderer render,
                                     std::function<void(QList<int>)> save)
    : DraggableSheet(anchor, kInitialShare, kInitialShare, kMaxShare), m_pageCount(pageCount),
      m_render(std::move(render)), m_save(std::move(save)), m_pages(std::move(initial))
{
    // Lays the sheet out in one of two ways. With a renderer, a number is previewed first and the
    // add button sits below the picture. Without one, a notice explains this and the add button
    // stands beside the field. In both cases m_add exists by the end, which refresh() relies on.
    setObjectName(QStringLiteral("previewPagesSheet"));
    QVBoxLayout *body = addTitledBody(QStringLiteral("Namuna betlar (3-20)"));

    auto *scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    if (!m_render) {
        QLabel *notice =
            makeLabel(pdfpages::kUnavailableText, 13, QFont::Normal, TextTone::Secondary, content);
        notice->setObjectName(QStringLiteral("pagesUnavailableNotice"));
        notice->setWordWrap(true);
        column->addWidget(notice);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // A page count of zero means the length is not known, so the hint gives no range.
    const QString hint = m_pageCount > 0 ? QStringLiteral("Bet raqami (1-") + QString::number(m_pageCount) +
                                               QStringLiteral(")")
                                         : QStringLiteral("Bet raqami");
    m_field = new PlainField(hint, 1, true, content);
    m_field->setObjectName(QStringLiteral("pageNumberField"));
    m_field->setAccessibleLabel(QStringLiteral("Bet raqami"));
    row->addWidget(m_field, 1);
    if (m_render) {
        m_look = new SmallButton(QStringLiteral("Ko'rish"), std::nullopt, content);
        m_look->setObjectName(QStringLiteral("pagePreviewButton"));
        connect(m_look, &QAbstractButton::clicked, this, &PreviewPagesSheet::preview);
        // Enter does the same as the button beside the field: a preview here, and adding at once
        // in the other layout.
        connect(m_field->line(), &QLineEdit::returnPressed, this, &PreviewPagesSheet::preview);
        row->addWidget(m_look);
    } else {
        m_add = new SmallButton(QStringLiteral("Qo'shish"), AppIcon::Add, content);
        m_add->setObjectName(QStringLiteral("pageAddButton"));
        connect(m_add, &QAbstractButton::clicked, this, &PreviewPagesSheet::addPending);
        connect(m_field->line(), &QLineEdit::returnPressed, this, &PreviewPagesSheet::addPending);
        row->addWidget(m_add);
    }
    column->addLayout(row);

    m_ring = new ProgressRing(28, kBookPartsPurple, content);
    m_ring->setObjectName(QStringLiteral("pagePreviewLoading"));
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_image = makeLabel(QString(), 13, QFont::Normal, TextTone::Secondary, content);
    m_image->setObjectName(QStringLiteral("pagePreviewImage"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setFixedHeight(kPreviewHeight);
    column->addWidget(m_image);
    if (m_render) {
        m_add = new SmallButton(QStringLiteral("Qo'shish"), AppIcon::Add, content);
        m_add->setObjectName(QStringLiteral("pageAddButton"));
        connect(m_add, &QAbstractButton::clicked, this, &PreviewPagesSheet::addPending);
        column->addWidget(m_add, 0, Qt::AlignRight);
    }
    m_heading = makeLabel(QString(), 14, QFont::Bold, TextTone::Primary, content);
    m_heading->setObjectName(QStringLiteral("chosenPagesHeading"));
    column->addWidget(m_heading);
    m_chips = new QWidget(content);
    m_chips->setObjectName(QStringLiteral("chosenPages"));
    // refresh() reaches this layout again through m_chips->layout().
    new WrapLayout(m_chips, kBookPartsChipGap);
    column->addWidget(m_chips);
    column->addStretch(1);
    scroll->setWidget(content);
    body->addWidget(scroll, 1);

    m_saveButton = new GradientButton(card());
    m_saveButton->setObjectName(QStringLiteral("pagesSaveButton"));
    connect(m_saveButton, &QAbstractButton::clicked, this, &PreviewPagesSheet::saveAndClose);
    body->addWidget(m_saveButton);
    // Fills in the texts and visibility, so it must come after every widget has been made.
    refresh();
}

// Brings all widgets in line with the members. Whatever changes the pages, the pending page, the
// picture or the render count has to call it afterwards.
void PreviewPagesSheet::refresh()
{
    m_ring->setVisible(m_rendering > 0);
    const bool shown = m_render && m_pendingPage && !m_previewImage.isNull();
    m_image->setVisible(shown);
    if (shown) {
        QPixmap picture = QPixmap::fromImage(m_previewImage);
        // The picture was scaled to kPreviewHeight times the screen's pixel ratio. Telling the
        // pixmap that ratio makes it appear at kPreviewHeight again, only sharper: at ratio 2 it
        // has twice the pixels in the same space.
        picture.setDevicePixelRatio(devicePixelRatioF());
        m_image->setPixmap(picture);
    } else {
        m_image->clear();
    }
    // With a renderer, a page can be added only while its picture is on show. Without one the
    // button stays visible.
    if (m_render)
        m_add->setVisible(shown);
    m_add->setEnabled(m_pages.size() < kMostPages);
    m_heading->setText(QStringLiteral("Tanlangan betlar (") + QString::number(m_pages.size()) +
                       QStringLiteral("/20)"));
    QLayout *chips = m_chips->layout();
    while (QLayoutItem *item = chips->takeAt(0)) {
        // This may run inside the click of the very chip being removed, so the chip must outlive
        // the handler. The layout item is separate from the widget and belongs to the caller of
        // takeAt(), which is why it is deleted here.
        if (QWidget *chip = item->widget())
            chip->deleteLater();
        delete item;
    }
    for (int page : std::as_const(m_pages)) {
        chips->addWidget(new PageChip(
            page,
            [this, page] {
                // The list changes first, because the refresh rebuilds the chips from it. The
                // callback's own chip is among those replaced.
                m_pages.removeAll(page);
                refresh();
            },
            m_chips));
    }
    m_saveButton->setText(QStringLiteral("Saqlash (") + QString::number(m_pages.size()) +
                          QStringLiteral(")"));
    m_saveButton->setAccessibleName(m_saveButton->text());
}

// Input that is not a number within 1 to m_pageCount is ignored without a message. With an unknown
// page count of zero, no number passes.
void PreviewPagesSheet::preview()
{
    const std::optional<int> page = parsePageNumber(m_field->text());
    if (!page || *page < 1 || *page > m_pageCount || !m_render)
        return;
    (void)renderPreview(*page);
}

// Renders one page and shows it. Several renders may overlap, and each takes a ticket on starting
// so that the order of requests, and not the order of finishing, decides which picture stays.
Task<> PreviewPagesSheet::renderPreview(int page)
{
    QPointer<PreviewPagesSheet> self(this);
    const int ticket = ++m_latest;
    ++m_rendering;
    refresh();
    std::optional<QByteArray> bytes;
    QImage image;
    QString failure;
    try {
        Task<std::optional<QByteArray>> rendering = m_render(page);
        bytes = co_await std::move(rendering);
        if (bytes && !bytes->isEmpty()) {
            // Decoded and scaled on a worker: a page at twice its size is a big picture.
            const int height = static_cast<int>(kPreviewHeight * devicePixelRatioF());
            // The height is worked out beforehand and captured along with the bytes, so the worker
            // needs nothing from the sheet. A picture that cannot be decoded is passed on as null
            // instead of being scaled.
            Task<QImage> decoding = async::onWorker([data = *bytes, height] {
                const QImage decoded = QImage::fromData(data, "JPEG");
                return decoded.isNull() ? decoded : decoded.scaledToHeight(height, Qt::SmoothTransformation);
            });
            image = co_await std::move(decoding);
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // The user can close the sheet while the page is being drawn; the result is then dropped and
    // no message appears.
    if (!self || isClosed())
        co_return;
    // The first render to end already hides the ring; the latest one decides what is shown.
    m_rendering = 0;
    // If render 2 ends before render 1, m_shownTicket is already 2 and render 1 is dropped. If
    // render 1 ends first it is shown until render 2 replaces it. A failed render leaves the
    // earlier preview as it was.
    if (failure.isEmpty() && ticket >= m_shownTicket) {
        m_shownTicket = ticket;
        // The page number is set together with its picture, so the add button takes the page that
        // is shown even if the field has been edited since.
        m_pendingPage = page;
        m_previewBytes = bytes.value_or(QByteArray());
        m_previewImage = image;
    }
    refresh();
    if (!failure.isEmpty())
        showSnackBar(this, QStringLiteral("Xatolik: ") + failure, SnackKind::Error, 4000);
}

// With a renderer, the page added is the one last previewed and not the number in the field.
// Without one, the typed number is used, with its upper limit checked only when the page count is
// known.
void PreviewPagesSheet::addPending()
{
    std::optional<int> page = m_pendingPage;
    if (!m_render) {
        // Nothing can be previewed here: the typed number is the page.
        page = parsePageNumber(m_field->text());
        if (page && (*page < 1 || (m_pageCount > 0 && *page > m_pageCount)))
            page.reset();
    }
    // A missing number, a page already chosen or a full list ends the call without a message, and
    // the field keeps its text.
    if (!page || m_pages.contains(*page) || m_pages.size() >= kMostPages)
        return;
    m_pages.append(*page);
    // Pages are kept in reading order whatever the order of adding: 5 added to 3 and 9 gives 3, 5,
    // 9.
    std::sort(m_pages.begin(), m_pages.end());
    // Clearing the pending page and its picture hides the add button, so the next page needs a
    // preview of its own.
    m_pendingPage.reset();
    m_previewBytes.clear();
    m_previewImage = QImage();
    m_field->setText(QString());
    refresh();
}

void PreviewPagesSheet::saveAndClose()
{
    // With too few pages the sheet stays open and says how many are chosen. The 3 in the message
    // is written out apart from kFewestPages, so the two must be changed together.
    if (m_pages.size() < kFewestPages) {
        showSnackBar(this,
                     QStringLiteral("Kamida 3 ta bet tanlang (hozir ") + QString::number(m_pages.size()) +
                         QStringLiteral(" ta)"),
                     SnackKind::Error, 4000);
        return;
    }
    // The callback is optional and runs before the sheet closes. It receives the pages sorted and
    // without repeats of those added here.
    if (m_save)
        m_save(m_pages);
    close();
}

// --- The dialogs and sheets

Task<std::optional<int>> askCoverPage(QPointer<QWidget> anchor, int pageCount)
{
    // The anchor is a guarded pointer and may already be gone when this starts; nothing is shown
    // then, and the answer is the same as for a cancel.
    if (!anchor)
        co_return std::nullopt;
    ModalLayer *dialog = newDialogLayer(anchor);
    dialog->setObjectName(QStringLiteral("coverPageDialog"));
    QVBoxLayout *column = dialog->cardLayout();
    column->addWidget(makeLabel(QStringLiteral("PDF bet raqami"), TextStyleName::Heading3, dialog->card()));
    auto *field =
        new PlainField(QStringLiteral("1 - ") + QString::number(pageCount), 1, true, dialog->card());
    field->setObjectName(QStringLiteral("coverPageField"));
    field->setAccessibleLabel(QStringLiteral("PDF bet raqami"));
    column->addWidget(field);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new DialogAction(QStringLiteral("Bekor qilish"), false, dialog->card());
    cancel->setObjectName(QStringLiteral("coverPageCancel"));
    auto *look = new DialogAction(QStringLiteral("Ko'rish"), false, dialog->card());
    look->setObjectName(QStringLiteral("coverPageConfirm"));
    actions->addWidget(cancel);
    actions->addWidget(look);
    column->addLayout(actions);
    // Shared between the confirm handler and this coroutine. It starts empty, so closing the
    // dialog in any way other than confirming returns nothing.
    auto result = std::make_shared<std::optional<int>>();
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->close(); });
    // Text that is not a number also ends as nothing, which the caller cannot tell from a cancel.
    // The range is not checked: with 10 pages, typing 15 returns 15, so the caller has to compare
    // it with the page count.
    auto confirm = [dialog, field, result] {
        *result = parsePageNumber(field->text());
        dialog->close();
    };
    QObject::connect(look, &QAbstractButton::clicked, dialog, confirm);
    QObject::connect(field->line(), &QLineEdit::returnPressed, dialog, confirm);
    field->line()->setFocus();
    co_await dialog->exec();
    co_return *result;
}

// Returns the key of the tapped row, "gallery" or "files", or nothing if the sheet is dismissed.
// Callers compare these keys, so they must not be translated along with the labels.
Task<std::optional<QString>> askCoverSource(QPointer<QWidget> anchor)
{
    if (!anchor)
        co_return std::nullopt;
    auto *sheet = new BottomSheet(anchor, QString());
    sheet->setObjectName(QStringLiteral("coverSourceSheet"));
    sheet->title()->hide();
    auto choice = std::make_shared<std::optional<QString>>();
    const struct {
        AppIcon icon;
        const char *label;
        const char *key;
    } rows[] = {{AppIcon::PhotoLibrary, "Galereya", "gallery"}, {AppIcon::Folder, "Fayllardan", "files"}};
    for (const auto &option : rows) {
        auto *row = new SheetCard(option.icon, kBookPartsPurple, QString::fromUtf8(option.label), QString(),
                                  sheet->card());
        row->setObjectName(QStringLiteral("coverSource_") + QLatin1String(option.key));
        sheet->addRow(row);
        // The key is copied into the handler as a string. The choice is stored before the sheet
        // closes, because closing is what lets the waiting coroutine go on and read it.
        QObject::connect(row, &QAbstractButton::clicked, sheet,
                         [sheet, choice, key = QString::fromLatin1(option.key)] {
                             *choice = key;
                             sheet->close();
                         });
    }
    co_await sheet->exec();
    co_return *choice;
}

// Returns the chosen status, with a date only for "scheduled". The other two close the sheet at
// once, while scheduling first asks for a day on top of the open sheet.
Task<std::optional<SaveChoice>> askBookSaveType(QPointer<QWidget> anchor)
{
    if (!anchor)
        co_return std::nullopt;
    auto *sheet = new BottomSheet(anchor, QStringLiteral("Saqlash turi"));
    sheet->setObjectName(QStringLiteral("bookSaveTypeSheet"));
    auto choice = std::make_shared<std::optional<SaveChoice>>();
    // True while the date picker is open; shared because the click handlers and the inner
    // coroutine both use it.
    auto picking = std::make_shared<bool>(false);
    const struct {
        AppIcon icon;
        const char *title;
        const char *subtitle;
        QColor color;
        const char *status;
    } options[] = {
        {AppIcon::Publish, "Nashr qilish", "Hammaga ko'rinadi", QColor(0x10, 0xB9, 0x81), "published"},
        {AppIcon::Schedule, "Rejalashtirish", "Belgilangan vaqtda nashr", QColor(0x8B, 0x5C, 0xF6),
         "scheduled"},
        {AppIcon::Archive, "Arxivlash", "Yashirin saqlash", QColor(0xF5, 0x9E, 0x0B), "archived"},
    };
    for (const auto &option : options) {
        auto *card = new SheetCard(option.icon, option.color, QString::fromUtf8(option.title),
                                   QString::fromUtf8(option.subtitle), sheet->card());
        const QString status = QString::fromLatin1(option.status);
        card->setObjectName(QStringLiteral("bookSaveType_") + status);
        sheet->addRow(card);
        QObject::connect(card, &QAbstractButton::clicked, sheet, [sheet, choice, picking, status] {
            // Ignores taps once a choice is made or while a day is being picked, so a second
            // picker cannot open and a choice cannot be overwritten.
            if (*choice || *picking)
                return;
            if (status != QLatin1String("scheduled")) {
                *choice = SaveChoice{status, std::nullopt};
                sheet->close();
                return;
            }
            *picking = true;
            (void)[](QPointer<BottomSheet> sheet, std::shared_ptr<std::optional<SaveChoice>> choice,
                     std::shared_ptr<bool> picking)
                ->Task<>
            {
                // The sheet, choice and flag come in as parameters because a coroutine keeps
                // copies of its parameters. Captures would live in the lambda object, which is
                // gone once the call expression ends. The date is read once, so all three days
                // passed to the picker agree even around midnight.
                const QDate today = QDate::currentDate();
                Task<std::optional<QDate>> asking =
                    showDatePicker(sheet.data(), QStringLiteral("Nashr kunini tanlang"), today.addDays(1),
                                   today, today.addDays(365));
                const std::optional<QDate> day = co_await std::move(asking);
                // The sheet may have been closed under the picker. The day is then discarded, and
                // the outer function returns the empty choice.
                if (!sheet || sheet->isClosed())
                    co_return;
                *picking = false;
                // A cancelled picker keeps the sheet for another choice.
                if (!day)
                    co_return;
                *choice = SaveChoice{QStringLiteral("scheduled"), *day};
                // Comes after the choice is stored, since closing the sheet ends the wait below.
                sheet->close();
            }
            (sheet, choice, picking);
        });
    }
    co_await sheet->exec();
    // Still empty if the sheet was dismissed without a choice.
    co_return *choice;
}

} // namespace books
