/*
 * Shows a newly typed character as a short-lived ghost that pops up over the child field and
 * fades. onChange compares the new text with the last, lays out what precedes the new character to
 * find its place, and records a ghost with its own clock; GhostLayer paints the live ghosts from
 * that shared state. The layer is moved into the top-level window so that ghosts can pass the
 * field's edges, which is why placeLayer must run whenever the field moves, resizes or appears.
 */
#include "screens/rich/typing_sparkle_field.h"

#include "screens/rich/quill_rich_field.h"
#include "theme/animation.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// The layer over the child that draws the live ghosts; pointer events go through it.
class TypingSparkleField::GhostLayer : public QWidget {
public:
    explicit GhostLayer(TypingSparkleField *owner) : QWidget(owner), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_owner->m_ghosts.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(m_origin);
        QFont font = m_owner->m_font;
        font.setWeight(QFont::Weight(kGhostWeight));
        p.setFont(font);
        p.setPen(m_owner->m_colour);
        const QFontMetricsF metrics(font);
        for (const Ghost &ghost : m_owner->m_ghosts) {
            const Look look = lookAt(m_owner->ghostClock(ghost.number));
            const QRectF box = m_owner->ghostBox(ghost);
            p.save();
            p.setOpacity(look.opacity);
            // Moving the corner to the origin, scaling and moving back keeps the box's bottom-left
            // fixed, so the ghost grows up and to the right.
            p.translate(box.bottomLeft());
            p.scale(look.scale, look.scale);
            p.translate(-box.bottomLeft());
            p.drawText(QPointF(box.left(), box.top() + metrics.ascent()), ghost.character);
            p.restore();
        }
    }

public:
    // Where the sparkle's top-left corner lies in this layer.
    QPoint m_origin;

private:
    TypingSparkleField *m_owner;
};

TypingSparkleField::TypingSparkleField(QWidget *child, const QFont &font, const QMargins &inset,
                                       const QColor &colour, QWidget *parent)
    : QWidget(parent), m_child(child), m_font(font), m_inset(inset), m_colour(colour)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_layer = new GhostLayer(this);
    m_layer->raise();
}

void TypingSparkleField::follow(QLineEdit *edit)
{
    follow(edit, &QLineEdit::textChanged, [edit] { return edit->text(); });
}

void TypingSparkleField::follow(QPlainTextEdit *edit)
{
    follow(edit, &QPlainTextEdit::textChanged, [edit] { return edit->toPlainText(); });
}

// The signal also fires for caret moves and format changes; onChange makes no ghost unless the
// text grew.
void TypingSparkleField::follow(RangeRichController *controller)
{
    follow(controller, &RangeRichController::changed, [controller] { return controller->text(); });
}

// Two phases that meet at kPopShare. At t = 0 the scale is 0; at kPopShare it is kPopScale with
// the full kRise, still opaque; at 1 it is back to 1 with no rise and opacity 0. The back curve
// overshoots on the way, hence the clamps.
TypingSparkleField::Look TypingSparkleField::lookAt(double t)
{
    static const QEasingCurve backOut = Curves::easeOutBack();
    static const QEasingCurve out = Curves::easeOut();
    static const QEasingCurve in = Curves::easeIn();
    t = std::clamp(t, 0.0, 1.0);
    Look look;
    if (t < kPopShare) {
        const double a = t / kPopShare;
        look = {kPopScale * backOut.valueForProgress(a), kRise * out.valueForProgress(a), 1};
    } else {
        const double b = in.valueForProgress((t - kPopShare) / (1 - kPopShare));
        look = {kPopScale - (kPopScale - 1) * b, kRise * (1 - b), 1 - b};
    }
    look.scale = std::clamp(look.scale, 0.0, 3.0);
    look.opacity = std::clamp(look.opacity, 0.0, 1.0);
    return look;
}

// A ghost without a clock counts as finished: 1.0 gives opacity 0, so it stays unseen until it is
// removed.
double TypingSparkleField::ghostClock(int number) const
{
    const QVariantAnimation *clock = m_clocks.value(number);
    return clock ? clock->currentValue().toDouble() : 1.0;
}

// The box is in the field's own coordinates, to which the layer adds m_origin. It includes the
// rise but not the scale, which the painter applies.
QRectF TypingSparkleField::ghostBox(const Ghost &ghost) const
{
    QFont font = m_font;
    font.setWeight(QFont::Weight(kGhostWeight));
    const QFontMetricsF metrics(font);
    const Look look = lookAt(ghostClock(ghost.number));
    return QRectF(m_inset.left() + ghost.offset.x() - kLeftShift,
                  m_inset.top() + ghost.offset.y() - look.rise, metrics.horizontalAdvance(ghost.character),
                  metrics.height());
}

// The layer may by now be a child of the window and would outlive the field it reads from. If the
// window has already deleted it, the pointer is null.
TypingSparkleField::~TypingSparkleField()
{
    delete m_layer.data();
}

void TypingSparkleField::placeLayer()
{
    if (!m_layer)
        return;
    QWidget *top = window();
    if (!isVisible()) {
        m_layer->hide();
        return;
    }
    auto *layer = static_cast<GhostLayer *>(m_layer.data());
    if (top == this) {
        layer->m_origin = QPoint();
        layer->setGeometry(rect());
        layer->show();
        layer->raise();
        return;
    }
    if (m_layer->parentWidget() != top) {
        m_layer->setParent(top);
        // Moving an ancestor shifts the field within the window without a move event here, so
        // those in between are watched. The old filters belong to the earlier chain and go first.
        for (const QPointer<QWidget> &w : m_watched) {
            if (w)
                w->removeEventFilter(this);
        }
        m_watched.clear();
        for (QWidget *w = parentWidget(); w && w != top; w = w->parentWidget()) {
            w->installEventFilter(this);
            m_watched.append(w);
        }
    }
    const QRect area(mapTo(top, QPoint(0, 0)), size());
    // The layer is kRoom larger on each side, so the field's corner lies at (kRoom, kRoom) inside
    // it.
    layer->m_origin = QPoint(kRoom, kRoom);
    m_layer->setGeometry(area.adjusted(-kRoom, -kRoom, kRoom, kRoom));
    m_layer->show();
    m_layer->raise();
}

bool TypingSparkleField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        placeLayer();
    return QWidget::eventFilter(watched, event);
}

void TypingSparkleField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLayer();
}

void TypingSparkleField::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeLayer();
}

void TypingSparkleField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeLayer();
}

void TypingSparkleField::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // As a child of the window, the layer does not vanish with the field by itself.
    if (m_layer)
        m_layer->hide();
}

double TypingSparkleField::availableWidth() const
{
    return std::max(0, width() - m_inset.left() - m_inset.right());
}

void TypingSparkleField::onChange(const QString &text)
{
    // Stored even when no ghost follows, so the next change is compared with the current text.
    const QString last = std::exchange(m_last, text);
    if (text.size() <= last.size())
        return;
    // The text is longer than the last one here, so text[at] exists even if all of it matches.
    // From "helo" to "hello" the match stops at 3 and the ghost is the second "l". A paste gets
    // one ghost, for its first new character.
    qsizetype at = 0;
    while (at < last.size() && last[at] == text[at])
        ++at;
    // A character outside the basic plane is two code units; the ghost shows both.
    const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    const QString character = text.mid(at, length);
    if (character.size() == 1 && character[0].isSpace())
        return;

    QTextLayout layout(text.left(at), m_font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(availableWidth() > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                            : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    QPointF offset;
    // Each pass overwrites the offset, so the end of the last line remains: after two lines of
    // height 16 its y is 16.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (availableWidth() > 0)
            line.setLineWidth(availableWidth());
        line.setPosition(QPointF(0, y));
        offset = QPointF(line.cursorToX(int(at)), y);
        y += line.height();
    }
    layout.endLayout();

    const int number = m_nextNumber++;
    m_ghosts.append({number, character, offset});
    placeLayer();
    QPointer<QWidget> layer = m_layer;
    m_clocks.insert(number,
                    animate(this, 0.0, 1.0, kGhostMs, QEasingCurve::Linear, [layer](const QVariant &) {
                        if (layer)
                            layer->update();
                    }));
    if (m_layer)
        m_layer->update();
    // A separate timer takes out the ghost and its clock. It searches by number because earlier
    // removals shift the positions in the list.
    animate(this, 0.0, 1.0, kRemoveMs, QEasingCurve::Linear, {}, [this, number] {
        m_ghosts.erase(std::remove_if(m_ghosts.begin(), m_ghosts.end(),
                                      [number](const Ghost &g) { return g.number == number; }),
                       m_ghosts.end());
        m_clocks.remove(number);
        if (m_layer)
            m_layer->update();
    });
}
