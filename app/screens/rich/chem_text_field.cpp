/*
 * Implements a rich text field whose content is kept as a Delta string in a TextController, with
 * embedded formulas, a floating toolbar and modes that turn typed digits into superscripts or
 * subscripts. buildCtrl loads the stored string before the document's signals are connected; later
 * changes are serialised by documentDelta and written back once they differ from what was loaded.
 * The toolbar exists only while the editor has the focus, and its buttons take no focus, so the
 * editor keeps its selection while they act. Mode, formats and panel state live in the field, and
 * the toolbar reads them when it is refreshed.
 */
#include "screens/rich/chem_text_field.h"
#include "l10n/app_localizations.h"
#include "widgets/text_label.h"

#include "screens/formula/formula_editor_screen.h"
#include "screens/rich/formula_embed.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/rich_delta.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/transform_effect.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Holds the Delta name of a block's alignment. alignFormat writes it, documentDelta and
// currentAlign read it. The name is what gets stored, so the number matters only while the
// document is in memory.
constexpr int kAlignProperty = QTextFormat::UserProperty + 2;
// The field's own copy of what it put on the clipboard, so that a paste of it keeps its formats.
const char *const kDeltaMime = "application/x-tovrel-chem-delta";

constexpr int kChemTextFieldButtonHeight = 30;
constexpr int kButtonMinWidth = 32;
constexpr int kButtonPadX = 9;
constexpr int kChemTextFieldButtonRadius = 8;
constexpr double kLabelPx = 12;
constexpr int kIconPx = 16;
constexpr double kPressedScale = 0.86;
constexpr int kChemTextFieldPressMs = 100;
constexpr int kTilePopMs = 260;
constexpr double kTilePop = 0.22;
constexpr int kBoxMs = 150;
constexpr double kChemTextFieldHoverTint = 0.14;
constexpr double kChemTextFieldHoverLift = 2;
constexpr int kChemTextFieldToolbarRadius = 12;
constexpr int kToolbarPad = 8;
constexpr int kChemTextFieldButtonGap = 4;
constexpr int kChipPx = 9;
constexpr double kChemTextFieldChipTint = 0.10;
constexpr int kChemTextFieldTileSize = 36;
constexpr int kTileGap = 5;
constexpr int kTileColumns = 8;
constexpr double kTilePx = 20;
constexpr double kPanelTitlePx = 10;

const QColor kAmberDeep{0xD9, 0x77, 0x06};

// Gives the format that text beside a formula should take: weight, slant and underline stay, while
// the object type, the LaTeX and the vertical alignment go. Without this, characters inserted with
// the cursor's format after a formula would be marked as formula objects themselves. Other formats
// pass through unchanged.
QTextCharFormat textFormatOf(QTextCharFormat format)
{
    if (format.objectType() == rich::kFormulaObjectType) {
        format.setObjectType(QTextFormat::NoObject);
        format.clearProperty(rich::kFormulaLatexProperty);
        format.setVerticalAlignment(QTextCharFormat::AlignNormal);
    }
    return format;
}

// Weights above Bold count as bold too: text of weight 800 is saved as bold and comes back as
// QFont::Bold.
bool isBold(const QTextCharFormat &format)
{
    return format.fontWeight() >= QFont::Bold;
}

// Carries over the inline styles only; the caller fills in the text or the formula.
DeltaOp formatOp(const QTextCharFormat &format)
{
    DeltaOp op;
    op.bold = isBold(format);
    op.italic = format.fontItalic();
    op.underline = format.fontUnderline();
    return op;
}

// Walks the blocks and their fragments, and closes each block with an op of its own that holds the
// line break and the block's alignment. A document with a bold "ab" gives two ops, the bold "ab"
// and a plain "\n"; an empty document still gives the one "\n".
Delta documentDelta(const QTextDocument *document)
{
    Delta ops;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString text = fragment.text();
            if (format.objectType() == rich::kFormulaObjectType) {
                // Neighbouring characters of equal format share one fragment, so two equal
                // formulas side by side arrive as a text of two object characters. Each one must
                // become an op of its own.
                for (QChar c : text) {
                    DeltaOp op = formatOp(format);
                    if (c == QChar::ObjectReplacementCharacter)
                        op.formula = format.property(rich::kFormulaLatexProperty).toString();
                    else
                        op.text = c;
                    ops.append(op);
                }
                continue;
            }
            DeltaOp op = formatOp(format);
            op.text = text;
            // A soft break inside a block is saved as an ordinary line break, and insertDelta
            // brings it back as a new block.
            op.text.replace(QChar::LineSeparator, u'\n');
            // An object character outside a formula has no LaTeX to be saved with, so it is
            // dropped.
            op.text.remove(QChar::ObjectReplacementCharacter);
            ops.append(op);
        }
        DeltaOp end;
        end.text = QStringLiteral("\n");
        end.align = block.blockFormat().property(kAlignProperty).toString();
        ops.append(end);
    }
    return ops;
}

// Every name other than "center" and "right", the empty one included, means left.
Qt::Alignment alignmentOf(const QString &name)
{
    return name == u"center" ? Qt::AlignHCenter : name == u"right" ? Qt::AlignRight : Qt::AlignLeft;
}

QTextBlockFormat alignFormat(const QString &name)
{
    QTextBlockFormat format;
    // AlignAbsolute keeps left and right as they are in right-to-left text, where Qt would
    // otherwise swap them.
    format.setAlignment(alignmentOf(name) | Qt::AlignAbsolute);
    format.setProperty(kAlignProperty, name);
    return format;
}

// Writes the operations at the cursor; the last line break of a whole document ends its last
// line instead of opening another.
void insertDelta(QTextCursor &cursor, const Delta &ops, bool wholeDocument)
{
    for (qsizetype i = 0; i < ops.size(); ++i) {
        const DeltaOp &op = ops[i];
        // Each op starts from a fresh format, so a style the op does not name is switched off
        // instead of being inherited from the text around the cursor.
        QTextCharFormat format;
        format.setFontWeight(op.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(op.italic);
        format.setFontUnderline(op.underline);
        if (op.isFormula()) {
            rich::insertFormula(cursor, *op.formula, format);
            continue;
        }
        // Each piece but the last is followed by a line break: "a\nb" gives "a" and "b", and the
        // block is ended after "a" only.
        const QStringList lines = op.text.split(u'\n');
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (!lines[l].isEmpty())
                cursor.insertText(lines[l], format);
            if (l + 1 == lines.size())
                break;
            // In a Delta the break carries the format of the line it ends, so the alignment goes
            // on the current block before the next one is opened.
            if (!op.align.isEmpty())
                cursor.mergeBlockFormat(alignFormat(op.align));
            // The closing op "\n" splits into two empty pieces: at l = 0, l + 2 equals 2 and no
            // block is added. Without this test each load of a saved text would show one more
            // empty line at its end.
            const bool last = wholeDocument && i + 1 == ops.size() && l + 2 == lines.size();
            // The new block takes an empty block format, so the alignment just set does not spread
            // to the next line.
            if (!last)
                cursor.insertBlock(QTextBlockFormat(), format);
        }
    }
}

// One button of the toolbar: a text label or an icon, acting when the pointer goes down.
class ToolBtn : public QWidget {
public:
    ToolBtn(const QString &label, const QFont &font, const QString &tooltip, QColor color, QWidget *parent)
        : QWidget(parent), m_label(label), m_font(font), m_color(color)
    {
        setup(tooltip);
    }
    ToolBtn(AppIcon icon, const QString &tooltip, QColor color, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_color(color)
    {
        setup(tooltip);
    }

    // Called on the press; a button without one only shows its press animation.
    std::function<void()> action;
    // Asked at each paint. The button keeps no on-state of its own and has to be repainted when
    // the answer may have changed, which Toolbar::refresh does.
    std::function<bool()> active;
    void setIcon(AppIcon icon)
    {
        m_icon = icon;
        update();
    }

    // A label 10 px wide asks for 10 + 18 = 28 and is raised to the minimum of 32; an icon asks
    // for 16 + 18 = 34. The 2 px added to the height are the room into which a hovered button
    // rises.
    QSize sizeHint() const override
    {
        const int content =
            m_icon ? kIconPx : int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_label)));
        return {std::max(kButtonMinWidth, content + 2 * kButtonPadX),
                kChemTextFieldButtonHeight + int(kChemTextFieldHoverLift)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColorScheme &colors = appColors(this);
        const bool on = active && active();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At rest the box lies 2 px below the top edge and hover moves it up to the edge. A button
        // that is on stays where it is.
        QRectF box(0, kChemTextFieldHoverLift, width(), kChemTextFieldButtonHeight);
        if (m_hovered && !on)
            box.translate(0, -kChemTextFieldHoverLift);
        // Goes from 1 at rest to 0.86 when pressed. The box shrinks about its own centre, while
        // the icon or label in it keeps its size.
        const double scale = 1 - (1 - kPressedScale) * m_press->value();
        if (scale != 1) {
            const QPointF c = box.center();
            box = QRectF(c.x() - box.width() * scale / 2, c.y() - box.height() * scale / 2,
                         box.width() * scale, box.height() * scale);
        }
        QColor fill = colors.accentSoft, border = colors.divider, ink = colors.textSecondary;
        if (on) {
            paintBoxShadow(p, box, kChemTextFieldButtonRadius,
                           {AppAccent::withOpacity(m_color, 0.35), {0, 2}, 8, 0});
            fill = m_color;
            border = m_color;
            ink = AppAccent::white;
        } else if (m_hovered) {
            fill = AppAccent::withOpacity(m_color, kChemTextFieldHoverTint);
            border = AppAccent::withOpacity(m_color, 0.5);
            ink = m_color;
        }
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kChemTextFieldButtonRadius,
                          kChemTextFieldButtonRadius);
        if (m_icon) {
            const QRectF glyph(box.center().x() - kIconPx / 2.0, box.center().y() - kIconPx / 2.0, kIconPx,
                               kIconPx);
            paintIcon(p, *m_icon, glyph, ink, true);
        } else {
            p.setFont(m_font);
            p.setPen(ink);
            p.drawText(box, Qt::AlignCenter, m_label);
        }
    }
    // Acts on the press, not on the release. The action comes last because it may lead to the
    // toolbar being taken down, and nothing here uses the button after it.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_press->animateTo(1);
        if (action)
            action();
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_press->animateTo(0); }
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        update();
    }
    // Leaving also ends the pressed look, in case the release does not reach the button.
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        m_press->animateTo(0);
        update();
    }

private:
    void setup(const QString &tooltip)
    {
        // Text and icon buttons alike take a reader's press.
        accessible::markPressable(this);
        // Shrinks while pressed and springs back on release.
        m_press =
            new AnimatedValue(0, kChemTextFieldPressMs, Curves::easeOutBack(), this, [this] { update(); });
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        // A button that took the focus would take it from the editor, and onFocusChanged would
        // then remove the toolbar.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    QString m_label;
    std::optional<AppIcon> m_icon;
    QFont m_font;
    QColor m_color;
    bool m_hovered = false;
    AnimatedValue *m_press = nullptr;
};

// A tile of the symbols panel.
class SymbolTile : public QWidget {
public:
    SymbolTile(const QString &symbol, std::function<void(const QString &)> pick, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_pick(std::move(pick))
    {
        accessible::markPressable(this);
        setAccessibleName(symbol);
        setFixedSize(kChemTextFieldTileSize, kChemTextFieldTileSize);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(symbol);
        setToolTip(symbol);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColorScheme &colors = appColors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppAccent::withOpacity(AppAccent::violet, kChemTextFieldHoverTint));
            p.drawRoundedRect(QRectF(rect()), kChemTextFieldButtonRadius, kChemTextFieldButtonRadius);
        }
        QFont font(QStringLiteral("Roboto"));
        // Swells and settles again: the factor is 1 at both ends and 1 + 0.22 * 0.75 = 1.165
        // half-way. A hovered tile is then drawn at int(20 * 1.12 * 1.165) = 26 px.
        const double pop = 1 + kTilePop * std::sin(std::numbers::pi * m_pop) * (1 - m_pop / 2);
        font.setPixelSize(int(kTilePx * (m_hovered ? 1.12 : 1.0) * pop));
        p.setFont(font);
        p.setPen(m_hovered ? AppAccent::violet : colors.textPrimary);
        // The text presentation selector keeps arrows from being drawn as emoji.
        p.drawText(QRectF(rect()).translated(0, m_hovered ? -3 : 0), Qt::AlignCenter,
                   m_symbol + QChar(0xFE0E));
    }
    // The symbol goes in at once; the pop runs beside it and delays nothing.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        animate(
            this, 0.0, 1.0, kTilePopMs, QEasingCurve(QEasingCurve::OutQuad),
            [this](const QVariant &t) {
                m_pop = t.toDouble();
                update();
            },
            [this] {
                // 0 and 1 give the same plain size, so this reset shows no jump.
                m_pop = 0;
                update();
            });
        m_pick(m_symbol);
    }
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        update();
    }

private:
    QString m_symbol;
    std::function<void(const QString &)> m_pick;
    bool m_hovered = false;
    double m_pop = 0; // the press pop, 0 to 1
};

} // namespace

// The editor proper: plain-text paste through the cleaning rule, formulas re-edited on a tap,
// Tab moving the focus.
class ChemTextField::Editor : public QTextEdit {
public:
    // Outside rich text is refused: formats come in through the toolbar, the stored delta or the
    // field's own clipboard format. The scroll bars can stay off because fitHeight makes the
    // editor as tall as its document.
    explicit Editor(ChemTextField *field) : QTextEdit(field), m_field(field)
    {
        setTabChangesFocus(true);
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }

protected:
    // Data without plain text is turned away. The field's own copies pass, because
    // createMimeDataFromSelection puts the text beside the delta.
    bool canInsertFromMimeData(const QMimeData *source) const override { return source->hasText(); }

    // Tries the private format first and falls back to cleaned plain text. The private data is the
    // copied text, a zero byte and the delta, all in UTF-8; if the delta cannot be read, the plain
    // text is used as well.
    void insertFromMimeData(const QMimeData *source) override
    {
        QTextCursor cursor = textCursor();
        const QString text = source->text();
        if (source->hasFormat(kDeltaMime)) {
            const QByteArray own = source->data(kDeltaMime);
            const qsizetype split = own.indexOf('\0');
            // The text in front of the zero byte must equal the clipboard's text, so a private
            // part that belongs to some other text is not used.
            if (split > 0 && QString::fromUtf8(own.left(split)) == text) {
                if (const std::optional<Delta> ops = readDelta(QString::fromUtf8(own.mid(split + 1)))) {
                    // One edit block turns removing the selection and inserting all the ops into a
                    // single undo step.
                    cursor.beginEditBlock();
                    cursor.removeSelectedText();
                    insertDelta(cursor, *ops, false);
                    cursor.endEditBlock();
                    setTextCursor(cursor);
                    return;
                }
            }
        }
        // insertText replaces a selection by itself. The pasted text takes the style at the
        // cursor, stripped of what would make it part of a formula.
        cursor.insertText(sanitizePaste(text), textFormatOf(cursor.charFormat()));
        setTextCursor(cursor);
    }

    // Offers the selection twice: as plain text for other programs, and as text, zero byte and
    // delta for insertFromMimeData. The layout of the second form must stay the same in both
    // methods.
    QMimeData *createMimeDataFromSelection() const override
    {
        auto *data = new QMimeData;
        const QTextCursor cursor = textCursor();
        QString text = cursor.selectedText();
        // Qt marks the breaks in selectedText with its own separator characters, while other
        // programs expect line feeds. Formulas have no plain form and are left out in the next
        // step.
        text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
        text.remove(QChar::ObjectReplacementCharacter);
        data->setText(text);
        // The selection goes through a scratch document, so that documentDelta can serialise a
        // part of the text just as it does the whole. Selecting "ab" gives the ops "ab" and "\n",
        // and the second is taken off again.
        QTextDocument copy;
        QTextCursor into(&copy);
        into.insertFragment(cursor.selection());
        Delta ops = documentDelta(&copy);
        if (!ops.isEmpty())
            ops.removeLast(); // the copy's closing line break was not selected
        data->setData(kDeltaMime, text.toUtf8() + '\0' + writeDelta(ops).toUtf8());
        return data;
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Typing right after a formula must not take the formula's object format.
        QTextCursor cursor = textCursor();
        // Keys without printable text, such as the arrows, Backspace or Enter, go on to QTextEdit
        // even beside a formula.
        if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
            cursor.charFormat().objectType() == rich::kFormulaObjectType) {
            cursor.insertText(event->text(), textFormatOf(cursor.charFormat()));
            setTextCursor(cursor);
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

    // The base class runs first and settles caret and selection, so a drag that selected text is
    // not taken for a tap on a formula.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QTextEdit::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton || textCursor().hasSelection())
            return;
        // The event gives viewport coordinates; adding the scroll offsets turns them into document
        // coordinates.
        const QPointF at =
            event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        m_field->m_embeds->tap(document(), at);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QTextEdit::paintEvent(event);
        const QString &placeholder = m_field->m_options.placeholder;
        if (placeholder.isEmpty() || !document()->isEmpty())
            return;
        // The hint is one pixel smaller than the text, which Qt's own placeholder cannot be.
        QPainter p(viewport());
        QFont font = this->font();
        font.setPixelSize(std::max(1, int(m_field->m_options.fontSize) - 1));
        p.setFont(font);
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QTextEdit::focusInEvent(event);
        m_field->onFocusChanged(true);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QTextEdit::focusOutEvent(event);
        m_field->onFocusChanged(false);
    }

private:
    ChemTextField *m_field;
};

// The floating toolbar under the field, with the symbols panel under its row while open.
class ChemTextField::Toolbar : public QWidget {
public:
    // Made anew for each focus, so nothing that must last may be kept here. The host is its
    // parent, not the field, and the callbacks hold the bare field pointer: the field has to take
    // the toolbar down before it goes.
    Toolbar(ChemTextField *field, QWidget *host) : QWidget(host), m_field(field)
    {
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Matn asboblari"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kToolbarPad, kToolbarPad, kToolbarPad, kToolbarPad);
        column->setSpacing(kToolbarPad);

        // The row can scroll sideways when the host is narrower than the buttons. With the bars
        // hidden, refresh sets the height to exactly that of the strip.
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidgetResizable(true);
        setThemeRole(scroll->viewport(), ThemeRole::Transparent);
        scroll->setAutoFillBackground(false);
        auto *strip = new QWidget;
        setThemeRole(strip, ThemeRole::Transparent);
        m_row = new QHBoxLayout(strip);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_row->setSpacing(kChemTextFieldButtonGap);
        scroll->setWidget(strip);
        m_scroll = scroll;
        column->addWidget(scroll);

        // Adds a text button to the end of the row, so the order of the calls below is the order
        // on screen.
        auto text = [&](const QString &label, QFont font, const QString &tip, QColor color) {
            auto *b = new ToolBtn(label, font, tip, color, strip);
            m_row->addWidget(b);
            return b;
        };
        QFont boldFont = AppFonts::poppins(kLabelPx, 900);
        QFont italicFont = AppFonts::poppins(kLabelPx, 700);
        italicFont.setItalic(true);
        QFont underlineFont = AppFonts::poppins(kLabelPx, 700);
        underlineFont.setUnderline(true);
        const QFont plainFont = AppFonts::poppins(kLabelPx, 600);

        auto *bold = text(QStringLiteral("B"), boldFont, QStringLiteral("Qalin (Bold)"), AppAccent::violet);
        bold->active = [field] { return field->isActive(QTextFormat::FontWeight); };
        bold->action = [field] { field->toggleFmt(QTextFormat::FontWeight); };
        auto *italic =
            text(QStringLiteral("I"), italicFont, QStringLiteral("Kursiv (Italic)"), AppAccent::violet);
        italic->active = [field] { return field->isActive(QTextFormat::FontItalic); };
        italic->action = [field] { field->toggleFmt(QTextFormat::FontItalic); };
        auto *underline = text(QStringLiteral("U"), underlineFont,
                               QStringLiteral("Tagiga chizish (Underline)"), AppAccent::violet);
        underline->active = [field] { return field->isActive(QTextFormat::TextUnderlineStyle); };
        underline->action = [field] { field->toggleFmt(QTextFormat::TextUnderlineStyle); };
        divider(strip);

        const std::pair<AppIcon, std::pair<const char *, const char *>> aligns[] = {
            {AppIcon::AlignLeft, {"left", "Chapga tekislash"}},
            {AppIcon::AlignCenter, {"center", "O'rtaga tekislash"}},
            {AppIcon::AlignRight, {"right", "O'ngga tekislash"}},
        };
        for (const auto &[icon, names] : aligns) {
            // Captured by value below, since the callbacks run long after this loop. It is the
            // name that alignFormat stores on the block.
            const QString name = QString::fromLatin1(names.first);
            auto *b = new ToolBtn(icon, QString::fromUtf8(names.second), AppAccent::violet, strip);
            b->active = [field, name] { return field->currentAlign() == name; };
            b->action = [field, name] { field->setAlign(name); };
            m_row->addWidget(b);
        }
        divider(strip);

        // The two index buttons exclude each other because both read the field's single m_mode.
        auto *sup = text(QStringLiteral("x²"), plainFont, QStringLiteral("Yuqori indeks"), AppAccent::violet);
        sup->active = [field] { return field->m_mode == Mode::Superscript; };
        sup->action = [field] { field->toggleMode(Mode::Superscript); };
        auto *sub = text(QStringLiteral("x₂"), plainFont, QStringLiteral("Pastki indeks"), kAmberDeep);
        sub->active = [field] { return field->m_mode == Mode::Subscript; };
        sub->action = [field] { field->toggleMode(Mode::Subscript); };
        // Visible only while an index mode is on, together with the chip that names the mode;
        // refresh sees to both.
        m_normal = text(QStringLiteral("Aa"), plainFont, QStringLiteral("Oddiy matn"), AppAccent::violet);
        m_normal->action = [field] { field->setNormal(); };
        m_chip = new TextLabel(strip);
        m_chip->setTextFormat(Qt::PlainText);
        m_chip->setFont(AppFonts::poppins(kChipPx, 700));
        m_chip->setContentsMargins(6, 2, 6, 2);
        m_row->addWidget(m_chip, 0, Qt::AlignVCenter);

        auto *symbols =
            text(QStringLiteral("Ω"), plainFont, QStringLiteral("Maxsus belgilar"), AppAccent::green);
        symbols->active = [field] { return field->m_symbolsOpen; };
        symbols->action = [field] { field->toggleSymbols(); };
        auto *formula =
            text(QStringLiteral("∑"), plainFont, QStringLiteral("Formula (LaTeX)"), AppAccent::violet);
        formula->action = [field] { field->openFormulaEditor(); };
        // Without an onImage callback the button is not made and m_image stays null, which refresh
        // has to check.
        if (field->m_options.onImage) {
            m_image = new ToolBtn(AppIcon::AddPhoto, field->m_options.imageTooltip, AppAccent::violet, strip);
            m_image->active = [field] { return field->m_options.imageAttached; };
            m_image->action = [field] { field->m_options.onImage(); };
            m_row->addWidget(m_image);
        }
        m_row->addStretch();

        m_panel = new QWidget(this);
        auto *panel = new QVBoxLayout(m_panel);
        panel->setContentsMargins(kToolbarPad, kToolbarPad, kToolbarPad, kToolbarPad);
        panel->setSpacing(6);
        auto *title = new TextLabel(QStringLiteral("Maxsus belgilar"), m_panel);
        title->setFont(AppFonts::poppins(kPanelTitlePx, 600));
        setTextTone(title, TextTone::Secondary);
        panel->addWidget(title);
        auto *grid = new QGridLayout;
        grid->setSpacing(kTileGap);
        const QStringList &all = ChemTextField::symbols();
        // Fills row by row: the 48 symbols make 6 rows of 8, and symbol 10 lands in row 1, column
        // 2. A row of tiles is 8 * 36 + 7 * 5 = 323 px wide.
        for (int i = 0; i < all.size(); ++i)
            grid->addWidget(new SymbolTile(
                                all[i], [field](const QString &s) { field->insertSymbol(s); }, m_panel),
                            i / kTileColumns, i % kTileColumns);
        panel->addLayout(grid);
        column->addWidget(m_panel);
        // Hides what is closed and sets the first size, which placeToolbar needs before the
        // toolbar is shown.
        refresh();
    }

    // Brings the toolbar in line with the field after a change of mode, format, image or panel.
    // Visibility is settled first, because the sizes worked out afterwards depend on which parts
    // are shown.
    void refresh()
    {
        const Mode mode = m_field->m_mode;
        m_normal->setVisible(mode != Mode::Normal);
        m_chip->setVisible(mode != Mode::Normal);
        const QColor tint = mode == Mode::Subscript ? kAmberDeep : AppAccent::violet;
        m_chip->setText(mode == Mode::Subscript ? QStringLiteral("↓ Pastki yoqiq")
                                                : QStringLiteral("↑ Yuqori yoqiq"));
        QPalette pal = m_chip->palette();
        pal.setColor(QPalette::WindowText, tint);
        m_chip->setPalette(pal);
        m_chipTint = AppAccent::withOpacity(tint, kChemTextFieldChipTint);
        if (m_image)
            m_image->setIcon(m_field->m_options.imageAttached ? AppIcon::Image : AppIcon::AddPhoto);
        m_panel->setVisible(m_field->m_symbolsOpen);
        // Read after "Aa" and the chip were shown or hidden, since both change the width of the
        // row.
        const int stripWidth = m_row->parentWidget()->sizeHint().width();
        m_scroll->setFixedHeight(m_row->parentWidget()->sizeHint().height());
        const int limit = parentWidget() ? parentWidget()->width() - kToolbarMargin : stripWidth;
        // The wider of the row and the open panel decides. A row of 400 px asks for 416 with its
        // padding; under a limit of 360 it gets 360 and scrolls inside.
        const int wanted = std::max(stripWidth, m_field->m_symbolsOpen ? m_panel->sizeHint().width() : 0);
        setFixedWidth(std::max(0, std::min(wanted + 2 * kToolbarPad, limit)));
        setFixedHeight(sizeHint().height());
        // The buttons ask their active callback while painting, so each child must be repainted
        // for the highlights to follow the caret.
        for (QWidget *w : findChildren<QWidget *>())
            w->update();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppColorScheme &colors = appColors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(colors.divider, 1));
        p.setBrush(colors.card);
        p.drawRoundedRect(box, kChemTextFieldToolbarRadius, kChemTextFieldToolbarRadius);
        if (m_chip->isVisible()) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_chipTint);
            // The chip sits inside the scrolled strip, so its place has to be mapped to the
            // toolbar. The tint is painted here, beneath it, and shows because the strip and the
            // viewport are transparent.
            const QRect chip(m_chip->mapTo(this, QPoint(0, 0)), m_chip->size());
            p.drawRoundedRect(QRectF(chip), 6, 6);
        }
        if (m_panel->isVisible()) {
            p.setPen(QPen(colors.divider, 1));
            p.setBrush(colors.card);
            p.drawRoundedRect(QRectF(m_panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5),
                              kChemTextFieldToolbarRadius, kChemTextFieldToolbarRadius);
        }
    }

private:
    void divider(QWidget *strip)
    {
        auto *line = new QFrame(strip);
        line->setFrameShape(QFrame::VLine);
        line->setFixedWidth(1);
        line->setFixedHeight(kChemTextFieldButtonHeight - 8);
        m_row->addWidget(line, 0, Qt::AlignVCenter);
    }

    ChemTextField *m_field;
    QHBoxLayout *m_row = nullptr;
    QScrollArea *m_scroll = nullptr;
    ToolBtn *m_normal = nullptr;
    ToolBtn *m_image = nullptr;
    QLabel *m_chip = nullptr;
    QColor m_chipTint;
    QWidget *m_panel = nullptr;
};

// The order matters. The formula object is installed and the note created before buildCtrl, which
// inserts formulas and shows or hides the note. The signals are connected after it, so that
// loading counts neither as an edit nor as typing.
ChemTextField::ChemTextField(TextController *controller, Options options, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_options(std::move(options))
{
    m_focus = new AnimatedValue(0, kBoxMs, Curves::easeInOut(), this, [this] { update(); });
    m_edit = new Editor(this);
    m_edit->setAccessibleName(m_options.placeholder.isEmpty() ? QStringLiteral("Matn")
                                                              : m_options.placeholder);
    QFont font = AppFonts::poppins(m_options.fontSize);
    m_edit->document()->setDefaultFont(font);
    m_edit->setFont(font);
    m_edit->document()->setDocumentMargin(0);
    // Closes the loop for taps: the editor's mouse release asks m_embeds, whose callback leads
    // back here with the formula's position.
    m_embeds = new FormulaEmbedBuilder(this, [this](int position) { editFormula(position); });
    rich::FormulaObject::install(m_embeds, m_edit->document());
    applyColors();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadX, kPadY, kPadX, kPadY);
    layout->addWidget(m_edit);
    // Setting the focus on the field puts it into the editor.
    setFocusProxy(m_edit);
    setAttribute(Qt::WA_Hover);
    // The box is as tall as its text, never stretched by the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_note = new TextLabel(this);
    m_note->setObjectName(QStringLiteral("textOnlyNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setFont(AppFonts::poppins(std::max(9.0, m_options.fontSize - 3)));
    m_note->hide();
    layout->addWidget(m_note);
    buildCtrl(controller ? controller->text() : QString());
    QTextDocument *doc = m_edit->document();
    connect(doc, &QTextDocument::contentsChange, this, &ChemTextField::onContentsChange);
    // A change can add or remove lines, so the height is fitted before onQuillChanged places the
    // toolbar under the field.
    connect(doc, &QTextDocument::contentsChanged, this, [this] {
        fitHeight();
        onQuillChanged();
    });
    // A moved caret or selection changes no text, but the toolbar must show the formats of the new
    // place. The comparison in onQuillChanged keeps the controller untouched.
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &ChemTextField::onQuillChanged);
    connect(m_edit, &QTextEdit::selectionChanged, this, &ChemTextField::onQuillChanged);
    fitHeight();
}

// The toolbar belongs to the host and would outlive the field, along with callbacks that point
// into it.
ChemTextField::~ChemTextField()
{
    hideToolbar();
}

QTextDocument *ChemTextField::document() const
{
    return m_edit->document();
}

// Takes three kinds of input: a delta the field can read, a delta of which only the text can be
// recovered, and everything else as plain text. An empty string leaves the document empty.
void ChemTextField::buildCtrl(const QString &stored)
{
    QTextDocument *doc = m_edit->document();
    QTextCursor cursor(doc);
    if (!stored.isEmpty()) {
        if (const std::optional<Delta> ops = readDelta(stored)) {
            insertDelta(cursor, *ops, true);
        } else if (const std::optional<QString> text = unreadDeltaText(stored)) {
            // A delta of a shape this field does not write: its text, never its JSON.
            m_textOnly = true;
            cursor.insertText(*text);
        } else {
            cursor.insertText(stored);
        }
    }
    // Applied after the content, because insertDelta opens its blocks with an empty format and
    // they would miss the height. A factor of 1.5 becomes 150 percent.
    if (m_options.lineHeight) {
        QTextBlockFormat height;
        height.setLineHeight(*m_options.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
        QTextCursor all(doc);
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(height);
    }
    // The loaded content is the starting point: undo must not lead back to an empty field.
    doc->clearUndoRedoStacks();
    m_edit->moveCursor(QTextCursor::Start);
    // The base against which onContentsChange tells growth. The count includes the final block's
    // separator, so an empty document has 1.
    m_lastLength = doc->characterCount();
    // Taken from the document and not from the stored string, because the same content can be
    // written in more than one way and plain text would never equal a delta. onQuillChanged
    // compares against it to tell a real change.
    m_loadedDelta = writeDelta(documentDelta(doc));
    m_note->setVisible(m_textOnly);
    applyNoteText();
}

void ChemTextField::applyNoteText()
{
    m_note->setText(
        tr2(this, QStringLiteral("Faqat matni ko'rsatilmoqda"), QStringLiteral("Only the text is shown")));
    QPalette pal = m_note->palette();
    pal.setColor(QPalette::WindowText, appColors(this).textHint);
    m_note->setPalette(pal);
}

// Runs for changes of text, caret and selection alike. The controller keeps the string it was
// given until the document differs from the loaded state. From then on m_written stays set, so
// going back to the first content is written out too, as a delta.
void ChemTextField::onQuillChanged()
{
    // A call that comes back while the controller is being written ends here instead of starting a
    // second pass.
    if (m_syncing)
        return;
    m_syncing = true;
    const QString delta = writeDelta(documentDelta(m_edit->document()));
    if (m_written || delta != m_loadedDelta) {
        m_written = true;
        m_note->hide();
        // Equal text is not set again, so a mere caret move does not touch the controller.
        if (m_controller && m_controller->text() != delta)
            m_controller->setText(delta);
    }
    m_syncing = false;
    m_lastLength = m_edit->document()->characterCount();
    refreshToolbar();
}

// Typing "2" after "H" takes the count from 2 to 3 with one character added and none removed, so
// it is converted. Putting the index character in its place leaves the count as it was, and so is
// not taken for typing. Of a longer insertion only the first character is converted.
void ChemTextField::onContentsChange(int position, int removed, int added)
{
    const int length = m_edit->document()->characterCount();
    const bool grew = length > m_lastLength;
    m_lastLength = length;
    // The first character of what was just typed, where the document says it went in.
    if (m_mode != Mode::Normal && grew && added > removed)
        convertNewChar(position);
}

// Swaps one typed character for its index form after the frame, because contentsChange is sent
// while the document is still busy with the edit that caused it. A position past the end gives a
// null character, which has no index form.
void ChemTextField::convertNewChar(int position)
{
    QTextDocument *doc = m_edit->document();
    const QChar typed = doc->characterAt(position);
    // Letters and other characters without an index form give an empty string and stay as typed.
    const QString index = indexCharacter(m_mode, typed);
    if (index.isEmpty())
        return;
    // A cursor keeps its place through any edit made before the frame is over.
    QTextCursor target(doc);
    target.setPosition(position);
    target.setPosition(position + 1, QTextCursor::KeepAnchor);
    // By the end of the frame the field may be gone or the character edited away. The swap happens
    // only if the cursor still covers exactly what was typed.
    QPointer<ChemTextField> self(this);
    Navigator::afterFrame(this, [self, target, typed, index]() mutable {
        if (!self || target.selectedText() != QString(typed))
            return;
        const QTextCharFormat format = textFormatOf(target.charFormat());
        target.insertText(index, format);
        // insertText leaves this cursor behind the new character, and the editor's caret follows
        // it there.
        self->m_edit->setTextCursor(target);
    });
}

QString ChemTextField::indexCharacter(Mode mode, QChar typed)
{
    static const QString superscripts = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    static const QString subscripts = QStringLiteral("₀₁₂₃₄₅₆₇₈₉");
    if (mode == Mode::Normal)
        return {};
    // The distance from '0' is the place in the string: '7' picks the character at index 7.
    if (typed >= u'0' && typed <= u'9')
        return (mode == Mode::Superscript ? superscripts : subscripts).at(typed.unicode() - u'0');
    // Plus and minus are turned in superscript mode only; in subscript mode they stay as typed.
    if (mode == Mode::Superscript && typed == u'+')
        return QStringLiteral("⁺");
    if (mode == Mode::Superscript && typed == u'-')
        return QStringLiteral("⁻");
    return {};
}

// Removes the header fields and fragment markers that the HTML clipboard format of Windows puts
// around a copy. From "StartHTML:97\nH2O" the field goes first and the line break after it, which
// leaves "H2O". The patterns are not tied to the start, so they match anywhere in the text.
QString ChemTextField::sanitizePaste(const QString &text)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"(SourceURL:\s*\S+)"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(
            QStringLiteral(R"((Version:1\.0|StartHTML:\S*|EndHTML:\S*|StartFragment:\S*|EndFragment:\S*))"),
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(<!--\s*(Start|End)Fragment\s*-->)"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    QString clean = text;
    for (const QRegularExpression &pattern : patterns)
        clean.remove(pattern);
    // Only white space at the front goes, including the breaks left over from removed header
    // lines; the end of the text is kept as it is.
    qsizetype start = 0;
    while (start < clean.size() && clean.at(start).isSpace())
        ++start;
    return clean.mid(start);
}

// Built at the first call and then shared, so the returned reference stays valid. Each code fits
// into one QChar; a symbol above U+FFFF would need a surrogate pair and a wider element type.
const QStringList &ChemTextField::symbols()
{
    static const QStringList list = [] {
        const char16_t codes[] = {
            0x2192, 0x2190, 0x2191, 0x2193, 0x2194, 0x2261, 0x00D7, 0x2022, 0x03B1, 0x03B2, 0x03B3, 0x0394,
            0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x0398, 0x03B8, 0x03B9, 0x039B, 0x03BB, 0x03BC, 0x03BD, 0x039E,
            0x03BE, 0x03A0, 0x03C0, 0x03C1, 0x03A3, 0x03C3, 0x03C4, 0x03C5, 0x03A6, 0x03C6, 0x03C7, 0x03A8,
            0x03C8, 0x03A9, 0x03C9, 0x028A, 0x01B1, 0x01B5, 0x01B6, 0x2116, 0x2248, 0x2260, 0x221E, 0x0399};
        QStringList out;
        for (char16_t c : codes)
            out << QString(QChar(c));
        return out;
    }();
    return list;
}

void ChemTextField::onFocusChanged(bool focused)
{
    if (focused) {
        // From now on the caret stands where the user left it, which is what replacementCursor
        // relies on.
        m_everFocused = true;
        showToolbar();
    } else {
        hideToolbar();
    }
    m_focus->animateTo(focused ? 1 : 0);
}

// Takes down an earlier toolbar first, so there is one toolbar and one event filter at a time. A
// hidden field, or one without a host, gets none.
void ChemTextField::showToolbar()
{
    hideToolbar();
    QWidget *host = ModalLayer::hostFor(this);
    if (!host || !isVisible())
        return;
    m_toolbar = new Toolbar(this, host);
    // Set on the application, because the press that ends the editing can land on any widget.
    // hideToolbar removes it together with the toolbar.
    qApp->installEventFilter(this);
    placeToolbar();
    m_toolbar->show();
    m_toolbar->raise();
}

// Does nothing without a toolbar, so it may be called at any time. The deletion is put off because
// the call may come from within an action of one of the toolbar's own buttons, which must still be
// there when it returns.
void ChemTextField::hideToolbar()
{
    if (m_toolbar) {
        qApp->removeEventFilter(this);
        m_toolbar->hide();
        m_toolbar->deleteLater();
        m_toolbar = nullptr;
    }
}

void ChemTextField::placeToolbar()
{
    if (!m_toolbar)
        return;
    QWidget *host = m_toolbar->parentWidget();
    // Field and host share a window but need not contain one another, so the point travels through
    // the window's coordinates.
    const QPoint under = mapTo(host->window(), QPoint(0, height() + kToolbarGap));
    QPoint at = host->mapFrom(host->window(), under);
    // Keeps the toolbar inside the host: a field at x = 300 with a toolbar 400 wide in a host of
    // 600 gives 200. If the toolbar is the wider of the two, it starts at 0.
    at.setX(std::max(0, std::min(at.x(), host->width() - m_toolbar->width())));
    m_toolbar->move(at);
}

// Refreshes before placing, since the placement needs the width that refresh sets.
void ChemTextField::refreshToolbar()
{
    update();
    if (m_toolbar) {
        static_cast<Toolbar *>(m_toolbar.data())->refresh();
        placeToolbar();
    }
}

// Reads the format the next typed character will get, so a style switched on without a selection
// already shows as on. Properties other than weight and italic are answered as underline.
bool ChemTextField::isActive(QTextCharFormat::Property property) const
{
    const QTextCharFormat format = m_edit->currentCharFormat();
    switch (property) {
    case QTextFormat::FontWeight:
        return isBold(format);
    case QTextFormat::FontItalic:
        return format.fontItalic();
    default:
        return format.fontUnderline();
    }
}

// A block without a stored name counts as left, so one of the three alignment buttons is lit for
// untouched text as well.
QString ChemTextField::currentAlign() const
{
    const QString name = m_edit->textCursor().blockFormat().property(kAlignProperty).toString();
    return name.isEmpty() ? QStringLiteral("left") : name;
}

// Merges a format that holds the one property only, so bold text made italic stays bold. With a
// selection the change goes to the selected text, otherwise to what is typed next.
void ChemTextField::toggleFmt(QTextCharFormat::Property property)
{
    const bool on = !isActive(property);
    QTextCharFormat change;
    if (property == QTextFormat::FontWeight)
        change.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (property == QTextFormat::FontItalic)
        change.setFontItalic(on);
    else
        change.setFontUnderline(on);
    m_edit->mergeCurrentCharFormat(change);
    m_edit->setFocus();
    refreshToolbar();
}

void ChemTextField::setAlign(const QString &name)
{
    // An untouched block already counts as left, so choosing left there puts no name on it.
    if (currentAlign() == name)
        return;
    QTextCursor cursor = m_edit->textCursor();
    cursor.mergeBlockFormat(alignFormat(name));
    m_edit->setFocus();
    refreshToolbar();
}

// Choosing the active mode switches it off and choosing the other one changes over directly. Text
// already in the field stays as it is; the mode is read in onContentsChange when the next
// character arrives.
void ChemTextField::toggleMode(Mode mode)
{
    m_mode = m_mode == mode ? Mode::Normal : mode;
    m_edit->setFocus();
    refreshToolbar();
}

void ChemTextField::setNormal()
{
    m_mode = Mode::Normal;
    m_edit->setFocus();
    refreshToolbar();
}

// The flag outlives the toolbar, so a panel left open is open again at the next focus.
void ChemTextField::toggleSymbols()
{
    m_symbolsOpen = !m_symbolsOpen;
    refreshToolbar();
}

// Until the first focus the caret stands at the start, where buildCtrl put it. Insertions then go
// to the end of the text and not in front of it.
QTextCursor ChemTextField::replacementCursor() const
{
    if (m_everFocused)
        return m_edit->textCursor();
    QTextCursor end(m_edit->document());
    end.movePosition(QTextCursor::End);
    return end;
}

// Replaces the selection if there is one. Giving the cursor back to the editor moves the caret
// behind the symbol, so several picks line up in order.
void ChemTextField::insertSymbol(const QString &symbol)
{
    QTextCursor cursor = replacementCursor();
    cursor.insertText(symbol, textFormatOf(cursor.charFormat()));
    m_edit->setTextCursor(cursor);
    m_edit->setFocus();
}

// The field may be destroyed while the editor screen is open, so after the wait it is reached
// through the guarded pointer. The cursor is also taken after the wait, so it fits the document as
// it is by then. A blank result inserts nothing.
Task<> ChemTextField::openFormulaEditor()
{
    QPointer<ChemTextField> self(this);
    const QString latex = co_await FormulaEditorScreen::edit(this, QString());
    if (!self || latex.trimmed().isEmpty())
        co_return;
    QTextCursor cursor = self->replacementCursor();
    rich::insertFormula(cursor, latex, textFormatOf(cursor.charFormat()));
    self->m_edit->setTextCursor(cursor);
    self->m_edit->setFocus();
}

// The result decides: an empty one leaves the formula alone, one of blanks only removes it, and
// another text replaces it. If there is no formula at the position, the screen is not opened.
Task<> ChemTextField::editFormula(int position)
{
    const std::optional<QString> initial = rich::formulaAt(m_edit->document(), position);
    if (!initial)
        co_return;
    QPointer<ChemTextField> self(this);
    // Follows the embed through whatever changes the document meanwhile.
    QTextCursor embed(m_edit->document());
    embed.setPosition(position);
    embed.setPosition(position + 1, QTextCursor::KeepAnchor);
    const QString latex = co_await FormulaEditorScreen::edit(this, *initial);
    // The field is tested first, because the last test reads its document. That test ends the
    // method if the formula was deleted during the wait.
    if (!self || latex.isEmpty() || !rich::formulaAt(self->m_edit->document(), embed.selectionStart()))
        co_return;
    // Selects exactly the formula's one character again, whatever the edits made meanwhile did to
    // the far end of the selection.
    embed.setPosition(embed.selectionStart());
    embed.setPosition(embed.position() + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat base = textFormatOf(embed.charFormat());
    if (latex.trimmed().isEmpty())
        embed.removeSelectedText();
    else
        rich::insertFormula(embed, latex, base);
    self->m_edit->setTextCursor(embed);
    self->m_edit->setFocus();
}

// With 3 lines, a font size of 14 and a line height of 1.5 this gives 3 * (21 + 6) + 20 = 101. One
// line or less uses the fixed single-line height.
int ChemTextField::minimumBoxHeight() const
{
    if (m_options.minLines <= 1)
        return kSingleLineHeight;
    const double line = m_options.fontSize * m_options.lineHeight.value_or(kDefaultLineHeight) + 6;
    return int(std::ceil(m_options.minLines * line + 20));
}

void ChemTextField::fitHeight()
{
    // Rounded up, so the last line does not lose a fraction of a pixel.
    const int content = int(std::ceil(m_edit->document()->size().height())) + 2 * m_edit->frameWidth();
    // The smallest box height includes the padding and the editor's height does not, so the
    // padding comes off here and is added again for the field itself.
    const int inner = std::max(content, minimumBoxHeight() - 2 * kPadY);
    m_edit->setFixedHeight(inner);
    setMinimumHeight(inner + 2 * kPadY);
}

void ChemTextField::paintEvent(QPaintEvent *)
{
    const AppColorScheme &colors = appColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double focus = m_focus->value();
    // Drawn in by half the focus border, so the stroke lies wholly inside the widget. The inset is
    // the same without focus, which keeps the box from changing size as the border fades in.
    const QRectF box =
        QRectF(rect()).adjusted(kFocusBorder / 2, kFocusBorder / 2, -kFocusBorder / 2, -kFocusBorder / 2);
    p.setPen(focus > 0 ? QPen(AppAccent::withOpacity(AppAccent::violet, focus), kFocusBorder) : Qt::NoPen);
    p.setBrush(m_options.fill.isValid() ? m_options.fill : colors.accentSoft);
    p.drawRoundedRect(box, kRadius, kRadius);
}

void ChemTextField::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeToolbar();
}

void ChemTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The steps build on each other: the width decides the wrapping, the wrapping decides the
    // height, and the toolbar is placed under the result.
    m_edit->document()->setTextWidth(m_edit->viewport()->width());
    fitHeight();
    placeToolbar();
}

// Sets the palette of the inner editor and not of the field, so this does not send the field
// another PaletteChange.
void ChemTextField::applyColors()
{
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, appColors(this).textPrimary);
    pal.setColor(QPalette::PlaceholderText, appColors(this).textHint);
    m_edit->setPalette(pal);
}

void ChemTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The theme reaches the field through the palette, also when the field joins a themed tree.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        applyColors();
        applyNoteText();
    }
    if (event->type() == QEvent::LanguageChange)
        applyNoteText();
}

void ChemTextField::mousePressEvent(QMouseEvent *event)
{
    // A tap anywhere on the box focuses the editor.
    m_edit->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

bool ChemTextField::eventFilter(QObject *watched, QEvent *event)
{
    // A press outside the field and its toolbar takes the focus away.
    if (event->type() == QEvent::MouseButtonPress && m_toolbar && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // The toolbar is a child of the host, so a press on it counts as outside the field and has
        // to be excluded by itself.
        if (widget != this && !isAncestorOf(widget) && widget != m_toolbar &&
            !m_toolbar->isAncestorOf(widget))
            m_edit->clearFocus();
    }
    // The press is passed on, so it also does its work on the widget it landed on.
    return QWidget::eventFilter(watched, event);
}
