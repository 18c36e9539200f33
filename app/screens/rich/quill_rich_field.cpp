/*
 * Edits text with bold, italic and underline by keeping plain text in the editor and one format
 * mask per character in RangeRichController. An edit travels from the document through
 * onDocumentChange into that controller, whose contentChanged makes onInternal write the markup to
 * the shared TextController; its changed signal brings buttons and hint up to date. A text set
 * from outside comes back through onExternal. m_syncing stops the two controllers from answering
 * each other, and m_loading keeps a programmatic setPlainText from passing as typing. The formats
 * are drawn by the highlighter and are not part of the document's text.
 */
#include "screens/rich/quill_rich_field.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/rich/typing_sparkle_field.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/light_markup.h"
#include "utils/rich_delta.h"
#include "utils/text_controller.h"
#include "widgets/pressable.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using namespace MarkupFormat;

constexpr int kQuillRichFieldGap = 6;
constexpr int kQuillRichFieldToolbarRadius = 10;
constexpr int kToolbarPadding = 4;
constexpr int kButtonSpacing = 4;
constexpr int kAreaRadius = 14;
constexpr double kBorder = 1;
constexpr double kQuillRichFieldFocusBorder = 1.5;
constexpr int kFocusMs = 150;
constexpr int kInset = 12;
constexpr double kTextPx = 13;
constexpr double kHintPx = 12;

constexpr int kButtonWidth = 32;
constexpr int kQuillRichFieldButtonHeight = 28;
constexpr int kQuillRichFieldButtonRadius = 7;
constexpr double kButtonLabelPx = 13;
constexpr double kButtonPressedScale = 0.88;
constexpr int kButtonPressMs = 100;
constexpr double kQuillRichFieldHoverTint = 0.12;
// In radians, about -8 degrees; paintEvent converts it.
constexpr double kItalicTilt = -0.14;
constexpr int kBarWidth = 12;
constexpr int kQuillRichFieldBarHeight = 2;

} // namespace

// ---- the controller ----

RangeRichController::RangeRichController(QObject *parent) : QObject(parent)
{
}

std::unique_ptr<RangeRichController> RangeRichController::fromMarkdown(const QString &text)
{
    auto controller = std::make_unique<RangeRichController>();
    controller->loadMarkdown(text);
    return controller;
}

void RangeRichController::loadMarkdown(const QString &text)
{
    // -1 stands for no selection. Until a cursor is reported, applyFormat then changes the typing
    // format alone.
    m_base = m_extent = -1;
    // Of a delta just the inserted text is taken over, with every mask at 0.
    if (isDeltaJson(text)) {
        const QString plain = deltaInsertText(text);
        setContent(plain, QList<int>(plain.size(), 0));
        return;
    }
    MarkedText marked = readMarkedText(text);
    setContent(std::move(marked.text), std::move(marked.masks));
}

QString RangeRichController::toMarkdown() const
{
    return writeLightMarkup(m_text, m_masks);
}

// Returns a copy with exactly one mask per character of the text, so callers can index it by text
// position.
QList<int> RangeRichController::masks() const
{
    QList<int> padded = m_masks.mid(0, m_text.size());
    while (padded.size() < m_text.size())
        padded.append(0);
    return padded;
}

// Every change of text or masks passes through here, which keeps the two lists equally long:
// missing masks become 0 and surplus ones are cut.
void RangeRichController::setContent(QString text, QList<int> masks)
{
    while (masks.size() < text.size())
        masks.append(0);
    masks.resize(text.size());
    // Compared before the new values are moved in. contentChanged goes out for a real difference
    // and comes first, so the markup is written before listeners of changed look at the state;
    // changed goes out in either case.
    const bool different = text != m_text || masks != this->masks();
    m_text = std::move(text);
    m_masks = std::move(masks);
    if (different)
        emit contentChanged();
    emit changed();
}

// Takes over a whole new text when the place of the change is not known. It keeps the masks of the
// common beginning and end and gives the typing format to what lies between.
void RangeRichController::setValue(const QString &text, int base, int extent)
{
    if (text == m_text) {
        setSelection(base, extent);
        return;
    }
    const QList<int> old = masks();
    const qsizetype limit = std::min(m_text.size(), text.size());
    qsizetype begin = 0;
    while (begin < limit && m_text[begin] == text[begin])
        ++begin;
    qsizetype end = 0;
    // The end may not reach into the beginning already matched. From "aa" to "aaa" the beginning
    // takes 2 characters, leaving 0 for the end, so the third letter counts as new.
    while (end < limit - begin && m_text[m_text.size() - 1 - end] == text[text.size() - 1 - end])
        ++end;
    QList<int> masks = old.mid(0, begin);
    // From "abc" to "abXc" the beginning is 2 and the end 1: two old masks, one typing format for
    // the X, then the old mask of the c.
    for (qsizetype i = begin; i < text.size() - end; ++i)
        masks.append(m_typingFormat);
    masks.append(old.mid(old.size() - end));
    // Set directly and not through setSelection, so the typing format stays as it is.
    m_base = base;
    m_extent = extent;
    setContent(text, std::move(masks));
}

void RangeRichController::replace(int position, int removed, const QString &inserted)
{
    // Both values are clamped to the text, so the mask list and the string are cut at the same
    // places.
    position = std::clamp(position, 0, int(m_text.size()));
    removed = std::clamp(removed, 0, int(m_text.size()) - position);
    QList<int> masks = this->masks();
    masks.remove(position, removed);
    masks.insert(position, inserted.size(), m_typingFormat);
    QString text = m_text;
    text.replace(position, removed, inserted);
    // The selection moves with the text, as the editor's own cursor does.
    auto moved = [&](int at) {
        // A negative position means no selection and stays. With a cursor at 3, inserting one
        // character at 3 moves it to 4; removing 2 to 5 with the cursor at 4 puts it at 2. When
        // the editor then reports that same cursor, setSelection finds nothing new and the typing
        // format is kept.
        if (at < 0 || at < position)
            return at;
        if (at >= position + removed)
            return at - removed + int(inserted.size());
        return position + int(inserted.size());
    };
    m_base = moved(m_base);
    m_extent = moved(m_extent);
    setContent(std::move(text), std::move(masks));
}

void RangeRichController::setSelection(int base, int extent)
{
    // The editor can report one cursor twice, through its cursor and its selection signal. Without
    // this return the repeat would undo a format just switched on for the next letter.
    if (base == m_base && extent == m_extent)
        return;
    m_base = base;
    m_extent = extent;
    // New text continues the format of the character before it: with "ab" and a bold b, position 2
    // types bold and position 1 types like the a. At the start of the text there is nothing to
    // continue, so it is plain.
    if (base >= 1 && base - 1 < m_text.size())
        m_typingFormat = masks()[base - 1];
    else if (base == 0)
        m_typingFormat = 0;
    emit changed();
}

void RangeRichController::applyFormat(int bit)
{
    const int size = int(m_text.size());
    // The base lies after the extent when the selection was drawn backwards.
    const int start = std::min(m_base, m_extent);
    const int end = std::min(std::max(m_base, m_extent), size);
    // Without a selected range the bit is flipped for the text typed next. That is no change of
    // content, so changed alone is emitted and no markup is written.
    if (start < 0 || start >= end) {
        m_typingFormat ^= bit;
        emit changed();
        return;
    }
    QList<int> masks = this->masks();
    // The bit is cleared if the whole range has it and set otherwise. With one bold and one plain
    // letter selected the first call makes both bold, the second makes both plain; the other bits
    // stay.
    const bool all =
        std::all_of(masks.begin() + start, masks.begin() + end, [bit](int m) { return m & bit; });
    for (int i = start; i < end; ++i)
        masks[i] = all ? masks[i] & ~bit : masks[i] | bit;
    setContent(m_text, std::move(masks));
}

// ---- the field ----

// Draws the formats of the controller over the editor's plain text.
class QuillRichField::Highlighter : public QSyntaxHighlighter {
public:
    Highlighter(QTextDocument *document, const RangeRichController *rich, QWidget *context)
        : QSyntaxHighlighter(document), m_rich(rich), m_context(context)
    {
    }

protected:
    void highlightBlock(const QString &text) override
    {
        const QList<int> masks = m_rich->masks();
        // Block text counts from 0 while the masks cover the whole document. A line break takes
        // one place in both, so adding the block's position is enough.
        const int offset = currentBlock().position();
        const QColor colour = appColors(m_context).textPrimary;
        int start = 0;
        while (start < text.size()) {
            // This highlighter hears of an edit before onDocumentChange does, as it is connected
            // to the document first. It can therefore run with masks that are still too short, and
            // reads the missing ones as 0 until showFormats runs it again.
            const int mask = offset + start < masks.size() ? masks[offset + start] : 0;
            int end = start + 1;
            while (end < text.size() && (offset + end < masks.size() ? masks[offset + end] : 0) == mask)
                ++end;
            // Plain runs need no call, since a block's earlier formats are dropped before it is
            // highlighted anew.
            if (mask) {
                QTextCharFormat format;
                format.setFontWeight(mask & kBold ? QFont::Bold : QFont::Normal);
                format.setFontItalic(mask & kItalic);
                format.setFontUnderline(mask & kUnderline);
                format.setUnderlineColor(colour);
                setFormat(start, end - start, format);
            }
            start = end;
        }
    }

private:
    const RangeRichController *m_rich;
    QWidget *m_context;
};

// One of B, I and U: filled in the accent while its format is on, with its own small effect as it
// turns on or off.
class QuillRichField::FormatButton : public AnimatedTapCard {
public:
    // The face receives the button while that is still being built. It just stores the pointer and
    // reads the bit and the effect when it paints, by which time both are set.
    FormatButton(int bit, QWidget *parent)
        : AnimatedTapCard(new Face(this), parent, kButtonPressedScale, kButtonPressMs), m_bit(bit)
    {
        setFixedSize(kButtonWidth, kQuillRichFieldButtonHeight);
        const int ms = bit == kItalic ? 480 : 420;
        m_effect = new AnimationClock(ms, this, [this] { child()->update(); });
    }

    int bit() const { return m_bit; }
    bool isActive() const { return m_active; }
    void setActive(bool active)
    {
        // refresh calls this on each change of the controller; the early return keeps a running
        // effect from being started over.
        if (active == m_active)
            return;
        m_active = active;
        active ? m_effect->forward() : m_effect->reverse();
        child()->update();
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        AnimatedTapCard::enterEvent(event);
        // The face picks its hover colours from isHovered, so it is repainted once the base class
        // has handled the event.
        child()->update();
    }
    void leaveEvent(QEvent *event) override
    {
        AnimatedTapCard::leaveEvent(event);
        child()->update();
    }

private:
    class Face : public QWidget {
    public:
        explicit Face(FormatButton *owner) : m_owner(owner) {}

    protected:
        void paintEvent(QPaintEvent *) override
        {
            const AppColorScheme &colors = appColors(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            const bool active = m_owner->m_active;
            QColor label = colors.textSecondary;
            if (active) {
                // Builds a soft glow from three strokes: 1 px at opacity 0.24, 2 px at 0.16 and 3
                // px at 0.08. The filled box drawn afterwards covers their inner half.
                for (int i = 3; i >= 1; --i) {
                    p.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.08 * i), 4 - i));
                    p.drawRoundedRect(box, kQuillRichFieldButtonRadius, kQuillRichFieldButtonRadius);
                }
                p.setPen(Qt::NoPen);
                p.setBrush(AppAccent::violet);
                label = AppAccent::white;
            } else if (m_owner->isHovered()) {
                p.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.5), kBorder));
                p.setBrush(AppAccent::withOpacity(AppAccent::violet, kQuillRichFieldHoverTint));
                label = AppAccent::violet;
            } else {
                p.setPen(QPen(colors.divider, kBorder));
                p.setBrush(colors.card);
            }
            p.drawRoundedRect(box, kQuillRichFieldButtonRadius, kQuillRichFieldButtonRadius);

            const double t = m_owner->m_effect->value();
            QFont font = AppFonts::poppins(kButtonLabelPx, m_owner->m_bit == kBold ? 900 : 700);
            font.setItalic(m_owner->m_bit == kItalic);
            p.setFont(font);
            p.setPen(label);
            const QPointF centre = box.center();
            p.save();
            // With the origin at the centre, scaling and rotating act around the middle of the
            // letter.
            p.translate(centre);
            if (m_owner->m_bit == kBold) {
                // The sine is 0 at both ends, so the B rests at its normal size whether on or off
                // and swells in between: at t = 0.5 the scale is 1 + 0.3 * 0.75 = 1.225.
                p.scale(1 + 0.3 * std::sin(M_PI * t) * (1 - t * 0.5),
                        1 + 0.3 * std::sin(M_PI * t) * (1 - t * 0.5));
            } else if (m_owner->m_bit == kItalic) {
                const double wobble = std::sin(t * 3 * M_PI) * 0.12 * (1 - t);
                p.rotate((kItalicTilt * Curves::easeOut().valueForProgress(t) + wobble) * 180 / M_PI);
            }
            const QString text = m_owner->m_bit == kBold     ? QStringLiteral("B")
                                 : m_owner->m_bit == kItalic ? QStringLiteral("I")
                                                             : QStringLiteral("U");
            p.drawText(QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height()),
                       Qt::AlignCenter, text);
            p.restore();
            if (m_owner->m_bit == kUnderline && t > 0) {
                // The left end is fixed and the width grows with t: 6 px at half way, 12 px at the
                // end. It is drawn after restore, so no transform of the letter applies to it.
                const QRectF bar(centre.x() - kBarWidth / 2.0, box.bottom() - 6, kBarWidth * t,
                                 kQuillRichFieldBarHeight);
                p.fillRect(bar, label);
            }
        }

    private:
        FormatButton *m_owner;
    };

    int m_bit;
    bool m_active = false;
    AnimationClock *m_effect = nullptr;
};

QuillRichField::QuillRichField(TextController *controller, const QString &hint, int height, QWidget *parent)
    : QWidget(parent), m_controller(controller),
      m_rich(RangeRichController::fromMarkdown(controller ? controller->text() : QString()))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kQuillRichFieldGap);

    m_toolbar = new QWidget(this);
    auto *row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(kToolbarPadding, kToolbarPadding, kToolbarPadding, kToolbarPadding);
    row->setSpacing(kButtonSpacing);
    for (int bit : {kBold, kItalic, kUnderline}) {
        auto *button = new FormatButton(bit, m_toolbar);
        button->onTap = [this, bit] { toggleFormat(bit); };
        m_buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch();
    column->addWidget(m_toolbar, 0, Qt::AlignLeft);

    m_area = new QWidget(this);
    m_area->setFixedHeight(height);
    auto *areaLayout = new QVBoxLayout(m_area);
    // Leaves room for the border that paintEvent draws on this area, 1.5 px at its widest.
    areaLayout->setContentsMargins(2, 2, 2, 2);
    m_edit = new QPlainTextEdit;
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFont(AppFonts::poppins(kTextPx));
    // Together with the area's margin of 2 this puts the text kInset from the edge; the hint is
    // moved by the same amount so that it stands where the text begins.
    m_edit->document()->setDocumentMargin(kInset - 2);
    m_edit->setTabChangesFocus(true);
    m_edit->setAccessibleName(hint);
    // Together with the transparent base colour set in refresh, this lets the card painted by the
    // field show through.
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->installEventFilter(this);
    m_edit->setPlainText(m_rich->text());
    m_highlighter = new Highlighter(m_edit->document(), m_rich.get(), this);
    m_hint = new TextLabel(hint, m_edit->viewport());
    m_hint->setFont(AppFonts::poppins(kHintPx));
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextTone(m_hint, TextTone::Hint);
    m_hint->move(kInset - 2, kInset - 2);
    m_hint->adjustSize();

    QFont sparkleFont = AppFonts::poppins(kTextPx);
    m_sparkle = new TypingSparkleField(m_edit, sparkleFont, QMargins(kInset, kInset, kInset, kInset),
                                       AppAccent::violet, m_area);
    m_sparkle->follow(m_rich.get());
    areaLayout->addWidget(m_sparkle);
    column->addWidget(m_area);

    m_focusBlend = new AnimatedValue(0, kFocusMs, Curves::easeInOut(), this, [this] { update(); });

    // Connected after the first text is in place, so filling the editor is not taken for an edit.
    connect(m_edit->document(), &QTextDocument::contentsChange, this, &QuillRichField::onDocumentChange);
    connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, &QuillRichField::onCursor);
    connect(m_edit, &QPlainTextEdit::selectionChanged, this, &QuillRichField::onCursor);
    connect(m_rich.get(), &RangeRichController::contentChanged, this, &QuillRichField::onInternal);
    connect(m_rich.get(), &RangeRichController::changed, this, &QuillRichField::refresh);
    if (controller)
        connect(controller, &TextController::changed, this, &QuillRichField::onExternal);
    refresh();
}

// The child widgets are deleted by the base class destructor, when m_rich and the other members
// are already gone; a signal sent then would reach slots that use them.
QuillRichField::~QuillRichField()
{
    // The editor's signals must not reach a half-destroyed field.
    m_edit->document()->disconnect(this);
    m_edit->disconnect(this);
}

QWidget *QuillRichField::formatButton(int bit) const
{
    for (FormatButton *button : m_buttons) {
        if (button->bit() == bit)
            return button;
    }
    return nullptr;
}

void QuillRichField::onInternal()
{
    if (m_syncing)
        return;
    // setText makes the shared controller announce a change, which would lead back into
    // onExternal; the flag stops it there.
    m_syncing = true;
    const QString markup = m_rich->toMarkdown();
    if (m_controller && markup != m_controller->text())
        m_controller->setText(markup);
    m_syncing = false;
    // Needed after edits because the highlighter ran with the old masks, and after format changes
    // because those leave the document untouched.
    showFormats();
}

void QuillRichField::onExternal()
{
    if (m_syncing || !m_controller || m_controller->text() == m_rich->toMarkdown())
        return;
    // With the flag up the load is not written back. A delta therefore stays in the shared
    // controller as it came until the content changes here.
    m_syncing = true;
    m_rich->loadMarkdown(m_controller->text());
    // setPlainText moves the cursor to the start and signals a document change; neither may
    // overwrite what was just loaded.
    m_loading = true;
    m_edit->setPlainText(m_rich->text());
    m_loading = false;
    m_syncing = false;
    showFormats();
}

void QuillRichField::onDocumentChange(int position, int removed, int added)
{
    if (m_loading)
        return;
    const QString now = m_edit->toPlainText();
    const QString &old = m_rich->text();
    // The document also reports changes of formatting, which leave the text equal.
    if (now == old)
        return;
    // The document names the place of its change; where its count does not fit the texts (a
    // whole-document replace counts its closing block too) the texts are compared instead.
    const bool fits = position >= 0 && removed >= 0 && added >= 0 && position + removed <= old.size() &&
                      now.size() == old.size() - removed + added &&
                      QStringView(old).left(position) == QStringView(now).left(position) &&
                      QStringView(old).mid(position + removed) == QStringView(now).mid(position + added);
    // The reported place matters among equal letters. Typing a bold a at 1 in "aaa" marks the
    // character at 1, whereas comparing the texts would mark the one at 3. For "abc" with an X
    // typed at 1 the counts fit: 4 = 3 - 0 + 1, with "a" before and "bc" after.
    if (fits) {
        m_rich->replace(position, removed, now.mid(position, added));
    } else {
        const QTextCursor cursor = m_edit->textCursor();
        m_rich->setValue(now, cursor.anchor(), cursor.position());
    }
}

void QuillRichField::onCursor()
{
    if (m_loading)
        return;
    const QTextCursor cursor = m_edit->textCursor();
    m_rich->setSelection(cursor.anchor(), cursor.position());
}

void QuillRichField::toggleFormat(int bit)
{
    m_rich->applyFormat(bit);
    // A click on a button may have taken the focus; giving it back lets typing go on in the new
    // format.
    m_edit->setFocus(Qt::OtherFocusReason);
    refresh();
}

void QuillRichField::showFormats()
{
    m_highlighter->rehighlight();
}

void QuillRichField::refresh()
{
    // The buttons show the format the next typed letter will get.
    for (FormatButton *button : m_buttons)
        button->setActive(m_rich->typingFormat() & button->bit());
    const AppColorScheme &colors = appColors(this);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, colors.textPrimary);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    m_hint->setVisible(m_rich->text().isEmpty());
    static const char *names[][2] = {
        {"Qalin", "Bold"}, {"Kursiv", "Italic"}, {"Tagiga chizilgan", "Underline"}};
    // The names are matched to the buttons by index, so their order has to follow the order in
    // which the constructor creates the buttons.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setAccessibleName(tr2(this, QLatin1String(names[i][0]), QLatin1String(names[i][1])));
}

bool QuillRichField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        // The filter is installed before m_focusBlend is created, hence the test for null.
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && m_focusBlend)
            m_focusBlend->animateTo(m_edit->hasFocus() ? 1 : 0);
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Compared for equality, so a shortcut with a further modifier such as Shift goes on
            // to the editor.
            if (key->modifiers() == Qt::ControlModifier) {
                const int bit = key->key() == Qt::Key_B   ? kBold
                                : key->key() == Qt::Key_I ? kItalic
                                : key->key() == Qt::Key_U ? kUnderline
                                                          : 0;
                if (bit) {
                    toggleFormat(bit);
                    // Consumes the key, so the editor does not act on it as well.
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuillRichField::paintEvent(QPaintEvent *)
{
    const AppColorScheme &colors = appColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors.divider, kBorder));
    p.setBrush(colors.accentSoft);
    // The toolbar and the area are direct children, so their geometry is already in this widget's
    // coordinates and their backgrounds can be painted here, beneath them.
    p.drawRoundedRect(QRectF(m_toolbar->geometry()).adjusted(0.5, 0.5, -0.5, -0.5),
                      kQuillRichFieldToolbarRadius, kQuillRichFieldToolbarRadius);

    const double focus = m_focusBlend->value();
    // Runs from 1 px without focus to 1.5 px with it, 1.25 px half way; the colour is mixed
    // channel by channel with the same factor.
    const double border = kBorder + (kQuillRichFieldFocusBorder - kBorder) * focus;
    const QColor borderColour = QColor::fromRgbF(
        colors.divider.redF() + (AppAccent::violet.redF() - colors.divider.redF()) * focus,
        colors.divider.greenF() + (AppAccent::violet.greenF() - colors.divider.greenF()) * focus,
        colors.divider.blueF() + (AppAccent::violet.blueF() - colors.divider.blueF()) * focus);
    p.setPen(QPen(borderColour, border));
    p.setBrush(colors.card);
    // Half the current pen width is taken off each side, so the border grows inwards and stays
    // within the area.
    const double half = border / 2;
    p.drawRoundedRect(QRectF(m_area->geometry()).adjusted(half, half, -half, -half), kAreaRadius,
                      kAreaRadius);
}
