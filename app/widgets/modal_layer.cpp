/*
 * Covers a host widget with a scrim and one card, and lets a coroutine wait until the layer is
 * gone. exec() places and shows the layer, then waits for the closed signal. Both close() and the
 * destructor can send that signal, and m_closed keeps it to one time. place() computes the card's
 * rectangle, and runs again when the host is resized, which an event filter on the host reports.
 */
#include "widgets/modal_layer.h"

#include "theme/app_theme.h"

#include "async/awaiters.h"
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double kScrimOpacity = 0.54;
} // namespace

class ModalLayer::Card : public QWidget {
public:
    explicit Card(ModalLayer *layer) : QWidget(layer), m_layer(layer)
    {
        // A press on the card itself is not a press on the scrim.
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (m_layer->m_cardFill)
            painter.setBrush(m_layer->m_cardFill(QRectF(rect())));
        else
            painter.setBrush(appColors(this).surface);
        painter.drawRoundedRect(rect(), m_layer->m_radius, m_layer->m_radius);
    }

private:
    ModalLayer *m_layer;
};

QWidget *ModalLayer::hostFor(QWidget *anchor)
{
    if (ThemeScope *scope = ThemeScope::nearest(anchor); scope && scope->host())
        return scope->host();
    // Without a themed host the layer covers the anchor's whole window; the anchor must not be
    // null.
    return anchor->window();
}

ModalLayer::ModalLayer(QWidget *anchor, Placement placement)
    : QWidget(hostFor(anchor)), m_placement(placement), m_scrimOpacity(kScrimOpacity)
{
    setObjectName(QStringLiteral("ModalLayer"));
    setFocusPolicy(Qt::StrongFocus);
    m_card = new Card(this);
    m_cardLayout = new QVBoxLayout(m_card);
    parentWidget()->installEventFilter(this);
    hide();
}

ModalLayer::~ModalLayer()
{
    // A layer removed with its host still ends the wait of whoever opened it.
    if (!m_closed) {
        m_closed = true;
        emit closed();
    }
}

Task<> ModalLayer::exec()
{
    QPointer<ModalLayer> self(this);
    place();
    show();
    raise();
    setFocus();
    // The signal is sent once, so waiting on a layer that is already closed would not end.
    if (!m_closed)
        co_await async::signal(this, &ModalLayer::closed);
    (void)self;
}

void ModalLayer::close()
{
    if (m_closed)
        return;
    // Set before the signal goes out, so a slot that calls close() again returns at once and the
    // destructor does not emit a second time.
    m_closed = true;
    hide();
    emit closed();
    // Deletion is deferred because close() also runs inside the layer's own mouse and key
    // handlers, which still need the object.
    deleteLater();
}

void ModalLayer::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    setGeometry(host->rect());
    const int available = std::max(0, width() - 2 * m_margin);
    const int cardWidth = std::min(m_maxWidth, available);
    // heightForWidth gives -1 when nothing in the card's layout wraps; the size hint then serves
    // instead.
    int cardHeight = m_heightShare > 0 ? int(height() * m_heightShare) : m_card->heightForWidth(cardWidth);
    if (cardHeight < 0)
        cardHeight = m_card->sizeHint().height();
    cardHeight = std::min(cardHeight, height() - 2 * m_margin);
    const int x = (width() - cardWidth) / 2;
    // In a layer of 1000 by 800 with no margin, a maximum width of 640 and a height share of 0.5,
    // the card is 640 by 400 at x = 180, with y = 400 at the bottom or 200 in the centre.
    const int y =
        m_placement == Placement::Bottom ? height() - m_margin - cardHeight : (height() - cardHeight) / 2;
    m_card->setGeometry(x, y, cardWidth, cardHeight);
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppAccent::withOpacity(AppAccent::black, m_scrimOpacity));
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (m_dismissible)
        close();
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_dismissible || m_escapeCloses)
            close();
        // Escape is consumed even when it may not close the layer, so it does not travel on to the
        // host.
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}
