/*
 * Lets the user pick a PDF, shows its pages and hands it on to the publish screen. Three views
 * share one stack, and refresh() picks between them from the loading flag and the held bytes, so
 * code that changes this state calls it afterwards. pickPdf() and openPublish() are the click
 * handlers; they guard against a second run and start the coroutines pick() and publish(). Both
 * coroutines can outlive the screen while suspended, so they check a QPointer before touching
 * members again. After publishing returns, reopenViewer() restores the pages if needed.
 */
#include "screens/books/pdf_import_screen.h"

#include "screens/books/book_parts.h"
#include "screens/books/book_publish_screen.h"
#include "screens/shared/screen_presence.h"
#include "services/errors.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QColor kPdfImportPurple{0x6C, 0x63, 0xFF};

// The app bar's action: a label and a forward arrow.
class ForwardAction : public QAbstractButton {
public:
    explicit ForwardAction(QWidget *parent) : QAbstractButton(parent)
    {
        // The text must be set first, because the accessible name on the next line and the width
        // in sizeHint() are read from it.
        setText(QStringLiteral("Sotuvga qo'yish"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
    }
    QSize sizeHint() const override
    {
        // The 52 covers what paintEvent() keeps free around the label, 12 on the left and 34 on
        // the right, with 6 to spare. Change these numbers together, and keep the same font in
        // both places, or the label may be cut off.
        return QSize(QFontMetrics(AppFonts::poppins(14, QFont::DemiBold)).horizontalAdvance(text()) + 52, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(kPdfImportPurple, underMouse() ? 0.16 : 0.10));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        painter.setPen(kPdfImportPurple);
        painter.setFont(AppFonts::poppins(14, QFont::DemiBold));
        painter.drawText(QRectF(rect()).adjusted(12, 0, -34, 0), Qt::AlignVCenter, text());
        // The arrow is 18 wide and starts 30 from the right edge, so it ends 12 before it,
        // matching the left inset. The label area stops at 34, which leaves a gap of 4. At height
        // 40 the arrow's top is at (40 - 18) / 2 = 11.
        paintIcon(painter, AppIcon::ArrowForward, QRectF(width() - 30, (height() - 18) / 2.0, 18, 18),
                  kPdfImportPurple);
    }
    // The hover tint is read from underMouse() while painting, so entering and leaving must each
    // ask for a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

} // namespace

PdfImportScreen::PdfImportScreen(QWidget *parent)
    : Page({.body = Body::Fill, .maxWidth = 900, .padding = {0, 0, 0, 0}, .appBar = true, .backArrow = true},
           parent)
{
    setObjectName(QStringLiteral("PdfImportScreen"));
    appBar()->setTitle(QStringLiteral("PDF qo'shish"));
    m_publish = new ForwardAction(appBar());
    m_publish->setObjectName(QStringLiteral("pdfPublishAction"));
    connect(m_publish, &QAbstractButton::clicked, this, &PdfImportScreen::openPublish);
    appBar()->addAction(m_publish);

    auto *host = new QWidget(this);
    m_stack = new QStackedLayout(host);

    m_loadingView = new QWidget(host);
    auto *loadingColumn = new QVBoxLayout(m_loadingView);
    auto *ring = new ProgressRing(36, kPdfImportPurple, m_loadingView);
    ring->setObjectName(QStringLiteral("pdfPickLoading"));
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loadingView);

    m_empty = new QWidget(host);
    m_empty->setObjectName(QStringLiteral("pdfEmptyState"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setAlignment(Qt::AlignCenter);
    emptyColumn->setSpacing(14);
    auto *icon = new IconView(AppIcon::PdfDocument, 88, TextTone::Primary, m_empty);
    icon->setColor(kPdfImportPurple);
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *invite =
        makeLabel(QStringLiteral("Sotuvga qo'yiladigan PDF kitobni tanlang"), TextStyleName::Body1, m_empty);
    invite->setAlignment(Qt::AlignCenter);
    invite->setWordWrap(true);
    emptyColumn->addWidget(invite);
    m_errorLabel = makeLabel(QString(), 13, QFont::Medium, TextTone::Red, m_empty);
    m_errorLabel->setObjectName(QStringLiteral("pdfPickError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    emptyColumn->addWidget(m_errorLabel);
    auto *pick = new GradientButton(m_empty);
    pick->setObjectName(QStringLiteral("pdfPickButton"));
    pick->setText(QStringLiteral("PDF tanlash"));
    pick->setAccessibleName(pick->text());
    pick->setIcon(AppIcon::Folder);
    pick->setFixedWidth(240);
    connect(pick, &QAbstractButton::clicked, this, &PdfImportScreen::pickPdf);
    emptyColumn->addWidget(pick, 0, Qt::AlignHCenter);
    m_stack->addWidget(m_empty);

    m_viewer = new books::PageViewer(host);
    m_stack->addWidget(m_viewer);

    column()->addWidget(host, 1);
    // A QStackedLayout makes the first widget added current, here the loading view, so the right
    // view has to be chosen once all three exist.
    refresh();
}

PdfImportScreen::~PdfImportScreen() = default;

void PdfImportScreen::refresh()
{
    // The action depends on held bytes alone, not on whether the viewer managed to render them.
    m_publish->setVisible(!m_bytes.isEmpty());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    // Loading is tested first, so the ring shows whether or not bytes are already held.
    if (m_loading)
        m_stack->setCurrentWidget(m_loadingView);
    else if (m_bytes.isEmpty())
        m_stack->setCurrentWidget(m_empty);
    else
        m_stack->setCurrentWidget(m_viewer);
}

void PdfImportScreen::pickPdf()
{
    if (m_loading)
        return;
    (void)pick();
}

Task<> PdfImportScreen::pick()
{
    QPointer<PdfImportScreen> self(this);
    m_loading = true;
    // An earlier error is dropped before the new attempt, so it does not reappear if the user
    // cancels this one.
    m_error.reset();
    refresh();
    std::optional<QByteArray> chosen;
    QString failure;
    try {
        Task<std::optional<QString>> choosing = books::pdfChooser()(this);
        const std::optional<QString> path = co_await std::move(choosing);
        if (path && isStillShown(self)) {
            Task<QByteArray> reading = books::readPdf(*path);
            QByteArray bytes = co_await std::move(reading);
            // An empty read counts as nothing chosen: no error is set and the bytes held before
            // stay.
            if (!bytes.isEmpty())
                chosen = std::move(bytes);
        }
    } catch (...) {
        // Only a local is written here, since the screen may already be gone; the text reaches
        // m_error after the check below.
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    m_loading = false;
    if (!failure.isEmpty()) {
        m_error = QStringLiteral("PDF ochilmadi: ") + failure;
    } else if (chosen) {
        m_bytes = std::move(*chosen);
        // A file the renderer cannot read shows in the viewer's own error state.
        m_viewer->setOpening(pdfpages::openBytes(m_bytes));
    }
    refresh();
}

void PdfImportScreen::openPublish()
{
    if (m_bytes.isEmpty() || m_publishing)
        return;
    (void)publish();
}

Task<> PdfImportScreen::publish()
{
    QPointer<PdfImportScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Set only once a navigator is found, so the early return above cannot leave the action
    // blocked.
    m_publishing = true;
    // The open document travels on, so the publish screen need not read the file again.
    auto *screen = new BookPublishScreen(m_bytes, m_viewer->document());
    Task<QVariant> pushing = navigator->pushForResult(screen);
    co_await std::move(pushing);
    // This check covers lifetime alone. The flag is then cleared on any living screen, even one
    // not shown, before the stricter test decides whether to touch the viewer.
    if (!self)
        co_return;
    m_publishing = false;
    if (!isStillShown(self))
        co_return;
    reopenViewer();
}

void PdfImportScreen::reopenViewer()
{
    // Back without saving: the viewer shows the same bytes again, from its still open document
    // when it has one.
    if (m_bytes.isEmpty() || m_viewer->isReady())
        return;
    m_viewer->setOpening(pdfpages::openBytes(m_bytes));
    refresh();
}
