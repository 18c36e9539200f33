/*
 * Speeds up plain-text labels by sharing measurements and shaped lines between labels with equal
 * keys. Size questions go through measured(), which asks QLabel once per key and remembers the
 * answer. Painting looks up or builds a ShapedText for the text, font, box and flags, then draws
 * its lines directly. Whatever drawsItself(), paintEvent() or shape() turns down is left to
 * QLabel, so the own drawing has to place text exactly as QLabel would.
 */
#include "widgets/text_label.h"

#include <QCache>
#include <QCoreApplication>
#include <QHashFunctions>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <vector>

// The lines of one text shaped for one box, placed as QPainter::drawText places them.
class ShapedText {
public:
    QTextLayout layout;
    std::vector<qreal> lineOffsets; // each line's left edge within the box
    qreal top = 0;
    bool clips = false;
};

namespace {

using Shared = std::shared_ptr<const ShapedText>;

// Entries, not bytes: a shaped label of a card is a few hundred bytes.
constexpr int kShapedEntries = 4000;
constexpr int kSizeEntries = 20000;

// Colour is not part of the key: the pen is set at paint time, so labels of different colours
// share one shaping.
struct ShapeKey {
    QString text;
    QFont font;
    QSize box;
    int flags = 0;
    bool operator==(const ShapeKey &other) const
    {
        return box == other.box && flags == other.flags && text == other.text && font == other.font;
    }
};

size_t qHash(const ShapeKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.box.width(), key.box.height(), key.flags);
}

// Everything QLabel's own measuring reads, so two labels with one key measure alike.
struct SizeKey {
    QString text;
    QFont font;
    std::array<int, 13> numbers{};
    bool operator==(const SizeKey &other) const
    {
        return numbers == other.numbers && text == other.text && font == other.font;
    }
};

size_t qHash(const SizeKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, qHashRange(key.numbers.begin(), key.numbers.end()));
}

struct Caches {
    QCache<ShapeKey, Shared> shaped{kShapedEntries};
    QCache<SizeKey, QSize> sizes{kSizeEntries};
};

// A plain pointer instead of a static object, so that dropCaches() can destroy the caches at
// application shutdown rather than at static destruction.
Caches *&cachesSlot()
{
    static Caches *slot = nullptr;
    return slot;
}

// The shaped lines hold font engines, which must go before the application's font database.
void dropCaches()
{
    delete cachesSlot();
    // With the slot empty, a later caches() call builds a new pair instead of using the deleted
    // one.
    cachesSlot() = nullptr;
}

Caches &caches()
{
    Caches *&slot = cachesSlot();
    if (!slot) {
        slot = new Caches;
        // Registered together with each new pair, so whichever pair exists is dropped when the
        // application object goes.
        qAddPostRoutine(dropCaches);
    }
    return *slot;
}

// Shapes and places the text as qt_format_text does for a label's flags: no mnemonics, no tabs.
// Null where that does not hold, and QLabel then draws.
Shared shape(const QString &text, const QFont &font, const QSize &box, int flags)
{
    if (text.contains(u'\t') || text.contains(QChar(0x9c)) || text.isRightToLeft())
        return nullptr;
    // QTextLayout breaks lines at the line separator character, not at a newline, so newlines are
    // swapped for it one for one.
    QString lines = text;
    for (QChar &c : lines) {
        if (c == u'\r')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    auto shaped = std::make_shared<ShapedText>();
    QTextLayout &layout = shaped->layout;
    layout.setText(lines);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment((flags & Qt::AlignJustify) ? Qt::AlignJustify : Qt::AlignLeft);
    if (flags & Qt::TextWrapAnywhere)
        option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const bool wrap = flags & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    // Without wrapping the width is practically unlimited, so only line separators start a new
    // line.
    const qreal lineWidth = wrap ? qMax<qreal>(0, box.width()) : 0x01000000;
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        // Lines below the box are not shaped. The one that reaches the edge is kept and may be
        // cut: in a box 30 high the second line above is the last.
        if (height >= box.height())
            break;
    }
    layout.endLayout();

    // Text taller than the box gets a negative top: (30 - 37.5) / 2 = -3.75 when centred, so it
    // overflows evenly at both ends.
    if (flags & Qt::AlignBottom)
        shaped->top = box.height() - height;
    else if (flags & Qt::AlignVCenter)
        shaped->top = (box.height() - height) / 2;
    qreal left = 0;
    if (flags & Qt::AlignRight)
        left = box.width() - width;
    else if (flags & Qt::AlignHCenter)
        left = (box.width() - width) / 2;
    // Tests the whole block, using its widest line, so painting sets a clip only when something
    // sticks out.
    shaped->clips = !QRectF(QPointF(0, 0), QSizeF(box)).contains(QRectF(left, shaped->top, width, height));
    for (int i = 0; i < layout.lineCount(); ++i) {
        // Each line is aligned by its own advance: centred in a box 100 wide, a line of 60 starts
        // at 20 and one of 80 at 10.
        const qreal advance = layout.lineAt(i).horizontalAdvance();
        qreal offset = 0;
        if (flags & Qt::AlignRight)
            offset = box.width() - advance;
        else if (flags & Qt::AlignHCenter)
            offset = (box.width() - advance) / 2;
        shaped->lineOffsets.push_back(offset);
    }
    return shaped;
}

} // namespace

TextLabel::TextLabel(QWidget *parent) : QLabel(parent)
{
}

TextLabel::TextLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
}

TextLabel::~TextLabel() = default;

// The format must be set to plain text explicitly; under automatic detection even text without
// markup goes to QLabel. Focusable or selectable labels and those with a buddy do too.
bool TextLabel::drawsItself() const
{
    // An empty text is also what a label showing a picture or a movie has.
    return !text().isEmpty() && textFormat() == Qt::PlainText && focusPolicy() == Qt::NoFocus &&
           !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) && !buddy();
}

QSize TextLabel::sizeHint() const
{
    return measured(Measure::SizeHint, -1);
}

QSize TextLabel::minimumSizeHint() const
{
    return measured(Measure::MinimumSizeHint, -1);
}

int TextLabel::heightForWidth(int width) const
{
    return measured(Measure::HeightForWidth, width).height();
}

// Answers all three size questions through one cache, with the question itself as part of the key.
// The hints pass -1 as width; a height for a width comes back packed in a QSize.
QSize TextLabel::measured(Measure measure, int width) const
{
    const auto own = [&] {
        switch (measure) {
        case Measure::SizeHint:
            return QLabel::sizeHint();
        case Measure::MinimumSizeHint:
            return QLabel::minimumSizeHint();
        case Measure::HeightForWidth:
            break;
        }
        return QSize(width, QLabel::heightForWidth(width));
    };
    // A style sheet sets the font while polishing.
    ensurePolished();
    if (!drawsItself())
        return own();
    const QMargins m = contentsMargins();
    const int wrapFlags = wordWrap() ? int(Qt::TextWordWrap) : 0;
    // Whatever can change QLabel's answer has to be in this key, or a label would get a stale size
    // from another one or from its own earlier state.
    SizeKey key{text(),
                font(),
                {int(measure), width, int(alignment()) | wrapFlags, margin(), indent(), frameWidth(),
                 m.left(), m.top(), m.right(), m.bottom(), minimumWidth(), minimumHeight(), maximumWidth()}};
    Caches &cache = caches();
    if (const QSize *known = cache.sizes.object(key))
        return *known;
    const QSize size = own();
    // The cache owns the inserted copy and may evict it, so the local value is returned.
    cache.sizes.insert(key, new QSize(size));
    return size;
}

void TextLabel::paintEvent(QPaintEvent *event)
{
    // Disabled text and any indent that would shift the text are left to QLabel. A negative indent
    // amounts to none only without a frame; with one, QLabel derives an indent from the font.
    if (!drawsItself() || !isEnabled() || !(indent() == 0 || (indent() < 0 && frameWidth() == 0))) {
        m_shaped.reset();
        QLabel::paintEvent(event);
        return;
    }
    QRect box = contentsRect();
    box.adjust(margin(), margin(), -margin(), -margin());
    // Resolves the font for this widget's resolution, so the shaped widths fit the screen and
    // labels on unlike screens get separate entries.
    const QFont deviceFont(font(), this);
    const int flags = QStyle::visualAlignment(Qt::LeftToRight, alignment()) | Qt::TextForceLeftToRight |
                      (wordWrap() ? int(Qt::TextWordWrap) : 0);
    ShapeKey key{text(), deviceFont, box.size(), flags};
    Caches &cache = caches();
    if (const Shared *known = cache.shaped.object(key)) {
        // Copies the shared pointer, so the lines outlive their eviction from the cache while this
        // label still holds them.
        m_shaped = *known;
    } else {
        m_shaped = shape(key.text, deviceFont, key.box, flags);
        // A null result is cached as well, so text that shape() refuses is not examined again at
        // each repaint.
        cache.shaped.insert(key, new Shared(m_shaped));
    }
    if (!m_shaped) {
        QLabel::paintEvent(event);
        return;
    }

    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    if (m_shaped->clips)
        painter.setClipRect(box, Qt::IntersectClip);
    const QTextLayout &layout = m_shaped->layout;
    for (int i = 0; i < layout.lineCount(); ++i)
        layout.lineAt(i).draw(&painter,
                              QPointF(box.x() + m_shaped->lineOffsets[size_t(i)], box.y() + m_shaped->top));
}
