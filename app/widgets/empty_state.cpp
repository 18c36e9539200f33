/*
 * Builds the placeholder for an empty list and the panel for a failed load. The panel embeds the
 * placeholder in red, adds a message and a retry button, and passes the button's clicks on as its
 * own signal. Colour and busy state are forwarded to a badge, which keeps them and draws a tinted
 * circle with either the icon or a progress ring in it. The texts start empty, so the owner sets
 * them after construction.
 */
#include "widgets/empty_state.h"
#include "widgets/text_label.h"

#include "widgets/form_controls.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

class EmptyState::Badge : public QWidget {
public:
    Badge(AppIcon icon, QWidget *parent) : QWidget(parent), m_icon(icon) { setFixedSize(kCircle, kCircle); }
    void setColor(const QColor &color)
    {
        // Kept even without a ring, because a ring created later takes its colour from here.
        m_color = color;
        if (m_ring)
            m_ring->setColor(color);
        update();
    }
    // A progress circle in place of the icon while the list loads.
    void setBusy(bool busy)
    {
        // The ring is created on the first busy call and reused afterwards, so a badge that never
        // loads has none.
        if (busy && !m_ring) {
            m_ring = new ProgressRing(kIcon, m_color, this);
            m_ring->move((kCircle - kIcon) / 2, (kCircle - kIcon) / 2);
        }
        // A child added to a widget that is already visible stays hidden until it is shown, so a
        // new ring needs this call as well.
        if (m_ring)
            m_ring->setVisible(busy);
        m_busy = busy;
        update();
    }
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, kTint));
        painter.drawEllipse(rect());
        // The ring is a child widget and paints itself over the circle, so only the icon is left
        // out.
        if (m_busy)
            return;
        // (72 - 28) / 2 = 22 on each side leaves a 28 pixel square, exactly where the ring sits.
        const double inset = (kCircle - kIcon) / 2.0;
        paintIcon(painter, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_color);
    }

private:
    AppIcon m_icon;
    QColor m_color = AppAccent::violet;
    ProgressRing *m_ring = nullptr;
    bool m_busy = false;
};

EmptyState::EmptyState(AppIcon icon, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    m_badge = new Badge(icon, this);
    m_title = new TextLabel(this);
    AppTextStyles::apply(m_title, TextStyleName::Heading3);
    m_line = new TextLabel(this);
    AppTextStyles::apply(m_line, TextStyleName::Body2);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    column->addSpacing(kGap);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addWidget(m_line, 0, Qt::AlignHCenter);
}

void EmptyState::setTitle(const QString &title)
{
    m_title->setText(title);
}

void EmptyState::setLine(const QString &line)
{
    m_line->setText(line);
}

void EmptyState::setColor(const QColor &color)
{
    m_badge->setColor(color);
}

void EmptyState::setBusy(bool busy)
{
    m_badge->setBusy(busy);
}

bool EmptyState::isBusy() const
{
    return m_badge->isBusy();
}

LoadErrorView::LoadErrorView(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    m_state = new EmptyState(AppIcon::Error, this);
    m_state->setColor(AppAccent::red);
    column->addWidget(m_state, 0, Qt::AlignHCenter);
    m_message = new TextLabel(this);
    m_message->setObjectName(QStringLiteral("errorViewMessage"));
    // The error text is shown literally, so tags in it are not rendered as rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(m_message, TextStyleName::Caption);
    setTextTone(m_message, TextTone::Secondary);
    // Added without an alignment, so the label gets the column's full width to wrap in.
    column->addWidget(m_message);
    column->addSpacing(EmptyState::kGap);
    m_retry = new GradientButton(this);
    m_retry->setObjectName(QStringLiteral("errorViewRetry"));
    m_retry->setIcon(AppIcon::Refresh);
    m_retry->setFixedWidth(kButtonWidth);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    connect(m_retry, &QAbstractButton::clicked, this, &LoadErrorView::retry);
}

void LoadErrorView::setTexts(const QString &title, const QString &retryLabel)
{
    m_state->setTitle(title);
    m_retry->setText(retryLabel);
    m_retry->setAccessibleName(retryLabel);
}

void LoadErrorView::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString LoadErrorView::message() const
{
    return m_message->text();
}
