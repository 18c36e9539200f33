/*
 * Supplies the shared labels, chips and cards of the journal's statistics pages, and the load
 * cycle those pages run on. StatisticsPage::load() raises its flags, lets rebuild() show the ring,
 * awaits the subclass's fetch(), runs the returned store step and rebuilds again. rebuild() picks
 * what the body shows from m_loading, m_error and hasData(), so these must be up to date before it
 * is called. The subclass supplies the data and the content and leaves the flags to the base.
 */
#include "screens/jurnal/journal_parts.h"
#include "widgets/text_label.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include "l10n/app_localizations.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "widgets/app_bar.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/snack_bar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kJournalPartsRefreshIcon = 22;
constexpr int kBusyMark = 20;
constexpr int kJournalPartsRingSize = 32;
constexpr int kRingRoom = 80;
constexpr int kErrorRoom = 60;

} // namespace

GradientCard::GradientCard(QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kPadding);
    m_column->setSpacing(12);
}

void GradientCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The gradient is made from the current rectangle at every paint, so it spans the whole card
    // after a resize.
    painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

FigureBox::FigureBox(const QString &value, const QString &label, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_color(std::move(color))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(2);
    m_value = new TextLabel(value, this);
    m_value->setObjectName(QStringLiteral("figureValue"));
    m_value->setTextFormat(Qt::PlainText);
    m_value->setAlignment(Qt::AlignCenter);
    m_value->setFont(AppFonts::poppins(kValueSize, 700));
    m_label = new TextLabel(label, this);
    m_label->setObjectName(QStringLiteral("figureLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFont(AppFonts::poppins(kLabelSize, 500));
    // Both texts are white whichever colour was passed in; m_color affects just the fill in
    // paintEvent(). The label is a little fainter than the value, at 0.85 opacity.
    const QColor ink = AppAccent::white;
    setAccentColor(m_value, ink);
    setAccentColor(m_label, AppAccent::withOpacity(ink, 0.85));
    column->addWidget(m_value);
    column->addWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Read out with the label first, for example "O'rt. test: 45%", though the value stands on
    // top.
    setAccessibleName(label + QStringLiteral(": ") + value);
}

void FigureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The optional is dereferenced only when it holds a colour, which is then laid on at 0.22;
    // without one the fill is white at 0.20.
    painter.setBrush(m_color ? AppAccent::withOpacity(*m_color, kColourTint)
                             : AppAccent::withOpacity(AppAccent::white, kWhiteTint));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void setAccentColor(QLabel *label, const QColor &color)
{
    // Works on a copy of the palette, so the label's other colour roles stay as they were. A label
    // coloured by a style sheet, such as one from tintedChip(), keeps the style sheet's colour.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void showExportFailed(QWidget *screen)
{
    showSnackBar(screen,
                 tr2(screen, QStringLiteral("Faylni yaratishda xatolik yuz berdi"),
                     QStringLiteral("Could not create the file")),
                 AppAccent::red, 4000);
}

QLabel *plainLabel(const QString &text, const QString &name, double size, int weight, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setObjectName(name);
    // Names and other data go through here. Plain text format shows a "<" in them as typed, where
    // QLabel's default would guess whether the text is markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::poppins(size, weight));
    return label;
}

QLabel *tintedChip(const QString &text, const QColor &color, const QString &name, double size, double tint,
                   QWidget *parent)
{
    auto *chip = plainLabel(text, name, size, 600, parent);
    // Text and fill come from the same colour: a tint of 0.12 puts the text on a fill of 12
    // percent opacity.
    chip->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 3px 9px; }")
            .arg(AppAccent::css(color), AppAccent::css(AppAccent::withOpacity(color, tint))));
    return chip;
}

StatisticsPage::StatisticsPage(const QString &name, int maxWidth, bool busyMark, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = maxWidth, .appBar = true, .backArrow = true}, parent),
      m_name(name)
{
    setObjectName(name);
    // Without the mark m_busy stays null, which is why rebuild() tests it before use.
    if (busyMark) {
        m_busy = new ProgressRing(kBusyMark, AppAccent::violet, this);
        m_busy->setObjectName(name + QStringLiteral("Busy"));
        appBar()->addAction(m_busy);
    }
    m_refresh = new IconButton(AppIcon::Refresh, kJournalPartsRefreshIcon, this);
    m_refresh->setObjectName(name + QStringLiteral("Refresh"));
    m_refresh->setAccessibleName(tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh")));
    appBar()->addAction(m_refresh);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { load(); });
    column()->setSpacing(14);
    bindStore<ApiService>();
    // The first load is tied to the service because load() returns at once when no ApiService is
    // bound.
    whenBound<ApiService>([this](ApiService &) { load(); });
}

void StatisticsPage::retranslate()
{
    m_refresh->setToolTip(QStringLiteral("Yangilash"));
    m_refresh->setAccessibleName(m_refresh->toolTip());
    // Body texts are set while the body is built, so building it again is how they change
    // language.
    rebuild();
}

void StatisticsPage::keyPressEvent(QKeyEvent *event)
{
    // F5 also works while the refresh button is hidden; a press during a load is dropped by the
    // m_running check in load().
    if (event->key() == Qt::Key_F5) {
        load();
        return;
    }
    Page::keyPressEvent(event);
}

Task<> StatisticsPage::load()
{
    // The page can be closed while the request runs. The reply, the error and this pointer live in
    // the coroutine's frame, so they can still be used after the page is gone.
    QPointer<StatisticsPage> self(this);
    ApiService *api = bound<ApiService>();
    if (!api || m_running)
        co_return;
    // Set before the first suspension, so a second call made during the wait sees it and returns.
    // That call is dropped, not queued.
    m_running = true;
    m_loading = true;
    m_error.reset();
    rebuild();
    std::function<void()> store;
    std::optional<QString> error;
    try {
        store = co_await fetch(*api);
    } catch (...) {
        // The exception is available only inside the handler, so it is turned into text here and
        // dealt with below. The leading :: is needed because the member errorText() would hide the
        // free function.
        error = ::errorText(std::current_exception());
    }
    // No member may be touched between the await and this check.
    if (!self)
        co_return;
    // After a failed fetch the step is empty, and calling it would throw. Skipping it also leaves
    // the figures of an earlier load in place.
    if (store)
        store();
    m_error = error;
    // The flags are settled before rebuild() reads them; with m_loading still true it would draw
    // the ring again.
    m_loading = false;
    m_running = false;
    rebuild();
}

void StatisticsPage::rebuild()
{
    // With neither data nor a load running, the button is hidden and the retry of the error view
    // is the way to load again.
    m_refresh->setVisible(!m_loading && hasData());
    if (m_busy)
        m_busy->setVisible(m_loading);
    // The control whose press led here may sit in the old body, so that body goes after the event.
    if (m_body) {
        m_body->hide();
        // Taking the parent away removes the old body from the column at once, although its
        // deletion waits. The new body gets the same object name, so the old one must not stay
        // findable under the page.
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget(columnWidget());
    m_body->setObjectName(m_name + QStringLiteral("Body"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    column()->insertWidget(0, m_body);
    if (m_loading) {
        auto *ring = new ProgressRing(kJournalPartsRingSize, AppAccent::violet, m_body);
        ring->setObjectName(m_name + QStringLiteral("Loading"));
        body->addSpacing(kRingRoom);
        body->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    // Lacking data without an error leads here as well, and then the message is empty.
    if (m_error || !hasData()) {
        auto *view = new LoadErrorView(m_body);
        view->setObjectName(m_name + QStringLiteral("Error"));
        view->setTexts(QStringLiteral("Ma'lumot yuklanmadi"),
                       tr2(this, QStringLiteral("Qayta urinish"), QStringLiteral("Try again")));
        view->setMessage(m_error.value_or(QString()));
        connect(view, &LoadErrorView::retry, this, [this] { load(); });
        body->addSpacing(kErrorRoom);
        body->addWidget(view);
        return;
    }
    buildContent(body);
}
