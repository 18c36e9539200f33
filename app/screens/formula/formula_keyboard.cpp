/*
 * Supplies the keys of the on-screen formula keyboard, the buttons that show them and the matrix
 * size dialog. Small builders make KeyActions, which pair a LaTeX face with an edit of the
 * MathController, and one function per tab lists them. A MathKeyButton paints the face, follows
 * press, hold and release, and passes a copy of the chosen action to its callback; holding a key
 * with variants opens a popup that the pointer picks from. FormulaKeyboard creates the buttons of
 * one tab and places them by hand in a scrolling grid.
 */
#include "screens/formula/formula_keyboard.h"
#include "widgets/text_label.h"

#include "formula/math_controller.h"
#include "formula/render/math_formula.h"
#include "l10n/app_localizations.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/accessible_controls.h"
#include "widgets/dialogs.h"
#include "widgets/modal_layer.h"
#include "widgets/scroll_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Faces whose smallest glyphs fall below this are drawn as large as the key allows.
constexpr double kLegiblePx = 12;
// Room between a face and the edge of its key.
constexpr double kFacePadding = 6;
// The largest a face grows to when it is enlarged for legibility.
constexpr double kMaxFaceGrowth = 1.6;
constexpr int kPopupRadius = 12;
constexpr int kCellRadius = 9;
// Upper bound of both pickers, so the largest matrix has 5 * 5 = 25 slots.
constexpr int kMatrixMax = 5;
constexpr int kMatrixStart = 2;
constexpr int kMatrixSquare = 26;
constexpr int kMatrixSquareGap = 4;
constexpr double kKeyTextPx = 13;

const QColor kFormulaKeyboardAccent = AppAccent::violet;

// An already finished Task: plain edits return it so that they fit the same awaitable signature as
// the matrix key, which really waits.
Task<> done()
{
    co_return;
}

using Apply = std::function<void(MathController &)>;

// Wraps a plain controller edit as a KeyAction. The widget argument is ignored, since such edits
// open no dialog. The face is LaTeX to be drawn on the key and need not equal what the key
// inserts.
KeyAction key(const QString &face, Apply apply, std::vector<KeyAction> variants = {})
{
    KeyAction k;
    k.label = face;
    k.apply = [apply = std::move(apply)](QWidget *, MathController &c) {
        apply(c);
        return done();
    };
    k.variants = std::move(variants);
    return k;
}

// One slot between two delimiters, which travel as the attributes "l" and "r" and not as atoms in
// the slot.
std::unique_ptr<TemplateNode> delimTemplate(const QString &l, const QString &r)
{
    return makeTemplate(QStringLiteral("delim"), 1, {{QStringLiteral("l"), l}, {QStringLiteral("r"), r}});
}

void insertParentheses(MathController &c)
{
    c.insertTemplate(delimTemplate(QStringLiteral("("), QStringLiteral(")")), 0);
}

// The token is what goes into the formula and the label is what the key shows; without a label the
// token serves as both. They differ for commands such as "\\div ", whose trailing space keeps a
// following letter apart: "\\div x" and not "\\divx".
KeyAction atom(const QString &token, const QString &label = {})
{
    return key(label.isEmpty() ? token : label, [token](MathController &c) { c.insertAtom(token); });
}

// The lambda copies its arguments because it runs long after this call has returned. It builds a
// new template at each press, since insertTemplate takes over the node it is given. The slots
// start empty, and slot 0 is the one passed on.
KeyAction tmpl(const QString &face, const QString &kind, int slotCount, const MathAttrs &attrs = {})
{
    return key(face, [=](MathController &c) { c.insertTemplate(makeTemplate(kind, slotCount, attrs), 0); });
}

KeyAction delim(const QString &face, const QString &l, const QString &r)
{
    return key(face, [=](MathController &c) { c.insertTemplate(delimTemplate(l, r), 0); });
}

// Makes two insertions from one press: "sin" gives the atom "\\sin" followed by a pair of
// parentheses for the argument.
KeyAction func(const QString &name)
{
    const QString command = QLatin1Char('\\') + name;
    return key(command, [command](MathController &c) {
        c.insertAtom(command);
        insertParentheses(c);
    });
}

// A template whose slots hold atoms with the given tokens, one list per slot.
std::unique_ptr<TemplateNode> preset(const QString &kind, const std::vector<QStringList> &slotTokens)
{
    // The order of the lists is the order of the slots, and an empty list makes an empty row:
    // {{"3"}, {}} gives a first slot holding 3 and a second one still to be filled.
    std::vector<std::unique_ptr<MathRow>> rows;
    for (const QStringList &tokens : slotTokens) {
        auto row = std::make_unique<MathRow>();
        for (const QString &token : tokens)
            row->append(std::make_unique<AtomNode>(token));
        rows.push_back(std::move(row));
    }
    return std::make_unique<TemplateNode>(kind, std::move(rows));
}

// The template holds just the exponent; the base is whatever stands before the caret. The -1 names
// no slot, as the single slot is already filled.
KeyAction presetPow(const QString &exponent, const QString &face)
{
    return key(face, [exponent](MathController &c) {
        c.insertTemplate(preset(QStringLiteral("sup"), {{exponent}}), -1);
    });
}

// Hands a whole formula to the controller as LaTeX, for content too large to assemble from atoms
// and templates here.
KeyAction snippet(const QString &face, const QString &latex)
{
    return key(face, [latex](MathController &c) { c.insertLatex(latex); });
}

// A letter without Greek partners is a plain key with no popup. Otherwise the letter itself comes
// first among the variants, because the popup opens with cell 0 lit: holding and releasing without
// moving still types the letter.
KeyAction letter(const QString &character, const QStringList &greek = {})
{
    if (greek.isEmpty())
        return atom(character);
    std::vector<KeyAction> variants{atom(character)};
    // For "d" the variants become d, \\delta and \\Delta. The space is added to the inserted token
    // and left out of the face.
    for (const QString &command : greek)
        variants.push_back(atom(command + QLatin1Char(' '), command));
    return key(
        character, [character](MathController &c) { c.insertAtom(character); }, std::move(variants));
}

// Three slots, shown on the face as lower bound, upper bound and body. For "\\sum" the face is
// "\\sum_{\\square}^{\\square}\\square".
KeyAction bigop(const QString &sym)
{
    return tmpl(sym + QStringLiteral("_{\\square}^{\\square}\\square"), QStringLiteral("bigop"), 3,
                {{QStringLiteral("sym"), sym}, {QStringLiteral("limits"), QStringLiteral("1")}});
}

const QString kParenFace = QStringLiteral("(\\square)");
const QString kSqrtFace = QStringLiteral("\\sqrt{\\square}");
const QString kFracFace = QStringLiteral("\\frac{\\square}{\\square}");
const QString kPowFace = QStringLiteral("\\square^{\\square}");

KeyAction parentheses()
{
    return delim(kParenFace, QStringLiteral("("), QStringLiteral(")"));
}
KeyAction brackets()
{
    return delim(QStringLiteral("[\\square]"), QStringLiteral("["), QStringLiteral("]"));
}
KeyAction braces()
{
    return delim(QStringLiteral("\\{\\square\\}"), QStringLiteral("\\{"), QStringLiteral("\\}"));
}
KeyAction cubeRoot()
{
    // The index 3 is filled in beforehand, so the slot passed on is 1, the empty one under the
    // root.
    return key(QStringLiteral("\\sqrt[3]{\\square}"), [](MathController &c) {
        c.insertTemplate(preset(QStringLiteral("nthroot"), {{QStringLiteral("3")}, {}}), 1);
    });
}
KeyAction nthRoot()
{
    return tmpl(QStringLiteral("\\sqrt[\\square]{\\square}"), QStringLiteral("nthroot"), 2);
}
// The command serves twice, as the start of the face and as the attribute that tells the accents
// apart.
KeyAction accent(const QString &cmd)
{
    return tmpl(cmd + QStringLiteral("{\\square}"), QStringLiteral("accent"), 1,
                {{QStringLiteral("cmd"), cmd}});
}
// An atom followed by parentheses holding the caret.
KeyAction atomThenParentheses(const QString &token, const QString &face)
{
    return key(face, [token](MathController &c) {
        c.insertAtom(token);
        insertParentheses(c);
    });
}

// The context is held in a QPointer and by value, so that it can be tested after the wait. It is
// the page that runKey passes in, and the raw controller pointer is good just as long as that page
// exists.
Task<> insertMatrix(QPointer<QWidget> context, MathController *controller)
{
    // The result is null when the dialog was closed without adding, and then nothing is inserted.
    std::unique_ptr<TemplateNode> matrix = co_await showMatrixDialog(context);
    // The controller belongs to the page; a page closed meanwhile has none.
    if (matrix && context)
        controller->insertTemplate(std::move(matrix), 0);
}

// The order of the keys is their order on screen: with six columns the 24 keys fill four rows, so
// an insertion in the middle shifts everything after it and breaks up the digit block.
std::vector<KeyAction> keys123()
{
    std::vector<KeyAction> k;
    // The key's own action also comes first in its variants, which makes a hold without movement
    // equal to a tap. The keys with variants below follow the same rule.
    k.push_back(key(kParenFace, insertParentheses, {parentheses(), brackets(), braces()}));
    k.push_back(atom(QStringLiteral(">")));
    // back() means the key pushed just above, so variants must be set before the next push.
    k.back().variants = {atom(QStringLiteral(">")), atom(QStringLiteral("\\ge "), QStringLiteral("\\ge")),
                         atom(QStringLiteral("<")), atom(QStringLiteral("\\le "), QStringLiteral("\\le"))};
    for (const char *d : {"7", "8", "9"})
        k.push_back(atom(QLatin1String(d)));
    k.push_back(atom(QStringLiteral("\\div "), QStringLiteral("\\div")));
    k.push_back(tmpl(kFracFace, QStringLiteral("frac"), 2));
    k.push_back(tmpl(kSqrtFace, QStringLiteral("sqrt"), 1));
    k.back().variants = {tmpl(kSqrtFace, QStringLiteral("sqrt"), 1), cubeRoot(), nthRoot()};
    for (const char *d : {"4", "5", "6"})
        k.push_back(atom(QLatin1String(d)));
    k.push_back(atom(QStringLiteral("\\times "), QStringLiteral("\\times")));
    k.push_back(presetPow(QStringLiteral("2"), QStringLiteral("\\square^{2}")));
    k.back().variants = {presetPow(QStringLiteral("2"), QStringLiteral("\\square^{2}")),
                         presetPow(QStringLiteral("3"), QStringLiteral("\\square^{3}")),
                         tmpl(kPowFace, QStringLiteral("sup"), 1)};
    k.push_back(atom(QStringLiteral("x")));
    k.back().variants = {atom(QStringLiteral("x")), atom(QStringLiteral("y")), atom(QStringLiteral("z"))};
    for (const char *d : {"1", "2", "3", "-"})
        k.push_back(atom(QLatin1String(d)));
    k.push_back(atom(QStringLiteral("\\pi "), QStringLiteral("\\pi")));
    k.back().variants = {atom(QStringLiteral("\\pi "), QStringLiteral("\\pi")), atom(QStringLiteral("e"))};
    // The percent sign is escaped because a bare one starts a comment in LaTeX.
    k.push_back(atom(QStringLiteral("\\%")));
    for (const char *d : {"0", ".", "=", "+"})
        k.push_back(atom(QLatin1String(d)));
    return k;
}

std::vector<KeyAction> keysAbc()
{
    // Built once and kept. Letters without an entry, such as "c", get an empty list from value()
    // and so no popup; "d", "s" and "w" carry a small and a capital form.
    static const QHash<QChar, QStringList> greek = {
        {'a', {"\\alpha"}},
        {'b', {"\\beta"}},
        {'d', {"\\delta", "\\Delta"}},
        {'e', {"\\epsilon"}},
        {'f', {"\\phi"}},
        {'g', {"\\gamma"}},
        {'h', {"\\eta"}},
        {'k', {"\\kappa"}},
        {'l', {"\\lambda"}},
        {'m', {"\\mu"}},
        {'n', {"\\nu"}},
        {'o', {"\\theta"}},
        {'p', {"\\pi"}},
        {'r', {"\\rho"}},
        {'s', {"\\sigma", "\\Sigma"}},
        {'t', {"\\tau"}},
        {'w', {"\\omega", "\\Omega"}},
    };
    // The 26 letters and two signs make 28 keys, which take five rows of six with the last one
    // partly filled.
    std::vector<KeyAction> k;
    for (char c = 'a'; c <= 'z'; ++c)
        k.push_back(letter(QString(QChar(c)), greek.value(QChar(c))));
    k.push_back(atom(QStringLiteral("!")));
    k.push_back(atom(QStringLiteral(",")));
    return k;
}

std::vector<KeyAction> keysFx()
{
    std::vector<KeyAction> k;
    // A tap inserts the function itself; its inverse is reached by holding, where it stands in the
    // second cell.
    for (const auto &[name, inverse] : {std::pair{"sin", "arcsin"}, {"cos", "arccos"}, {"tan", "arctan"}}) {
        k.push_back(func(QLatin1String(name)));
        k.back().variants = {func(QLatin1String(name)), func(QLatin1String(inverse))};
    }
    for (const char *name : {"cot", "log", "ln", "exp"})
        k.push_back(func(QLatin1String(name)));
    // Here the parentheses are single atoms, unlike the pair inserted by the parentheses key on
    // other tabs, so one side can be typed alone.
    for (const char *c : {"e", "(", ")"})
        k.push_back(atom(QLatin1String(c)));
    k.push_back(tmpl(kPowFace, QStringLiteral("sup"), 1));
    k.push_back(tmpl(kSqrtFace, QStringLiteral("sqrt"), 1));
    return k;
}

std::vector<KeyAction> keysAsosiy()
{
    std::vector<KeyAction> k;
    k.push_back(tmpl(kFracFace, QStringLiteral("frac"), 2));
    k.push_back(tmpl(kSqrtFace, QStringLiteral("sqrt"), 1));
    k.push_back(cubeRoot());
    k.push_back(nthRoot());
    k.push_back(delim(QStringLiteral("\\left|\\square\\right|"), QStringLiteral("|"), QStringLiteral("|")));
    k.push_back(parentheses());
    k.push_back(brackets());
    k.push_back(braces());
    k.push_back(accent(QStringLiteral("\\vec")));
    k.push_back(accent(QStringLiteral("\\overline")));
    k.push_back(accent(QStringLiteral("\\bar")));
    // Filled in by hand because key() drops the widget and returns a finished Task, while this
    // action needs the widget for its dialog and has to be awaited.
    KeyAction matrix;
    matrix.label = QStringLiteral("\\begin{pmatrix}\\square&\\square\\\\\\square&\\square\\end{pmatrix}");
    matrix.apply = [](QWidget *context, MathController &c) { return insertMatrix(context, &c); };
    k.push_back(std::move(matrix));
    k.push_back(tmpl(QStringLiteral("\\xrightarrow{\\square}"), QStringLiteral("rxnarrow"), 1));
    return k;
}

std::vector<KeyAction> keysMatematika()
{
    std::vector<KeyAction> k;
    k.push_back(tmpl(QStringLiteral("\\lim_{\\square \\to \\square}"), QStringLiteral("lim"), 2));
    // The fraction d over dx arrives complete, so no slot of it is passed on; the parentheses
    // inserted after it take the expression to be differentiated.
    k.push_back(key(QStringLiteral("\\frac{d}{dx}"), [](MathController &c) {
        c.insertTemplate(preset(QStringLiteral("frac"),
                                {{QStringLiteral("d")}, {QStringLiteral("d"), QStringLiteral("x")}}),
                         -1);
        insertParentheses(c);
    }));
    k.push_back(bigop(QStringLiteral("\\int")));
    // The second variant is the integral without bounds: one slot instead of three, with "limits"
    // set to "0".
    k.back().variants = {bigop(QStringLiteral("\\int")),
                         tmpl(QStringLiteral("\\int \\square"), QStringLiteral("bigop"), 1,
                              {{QStringLiteral("sym"), QStringLiteral("\\int")},
                               {QStringLiteral("limits"), QStringLiteral("0")}})};
    for (const char *sym : {"\\iint", "\\iiint", "\\oint", "\\sum", "\\prod"})
        k.push_back(bigop(QLatin1String(sym)));
    k.push_back(atom(QStringLiteral("\\infty "), QStringLiteral("\\infty")));
    k.push_back(tmpl(QStringLiteral("{}_{\\square}P_{\\square}"), QStringLiteral("pc"), 2,
                     {{QStringLiteral("op"), QStringLiteral("P")}}));
    k.push_back(tmpl(QStringLiteral("{}_{\\square}C_{\\square}"), QStringLiteral("pc"), 2,
                     {{QStringLiteral("op"), QStringLiteral("C")}}));
    k.push_back(delim(QStringLiteral("\\lfloor\\square\\rfloor"), QStringLiteral("\\lfloor"),
                      QStringLiteral("\\rfloor")));
    k.push_back(delim(QStringLiteral("\\lceil\\square\\rceil"), QStringLiteral("\\lceil"),
                      QStringLiteral("\\rceil")));
    k.push_back(atom(QStringLiteral("\\bmod "), QStringLiteral("\\bmod")));
    k.push_back(atomThenParentheses(QStringLiteral("\\gcd"), QStringLiteral("\\gcd")));
    k.push_back(
        atomThenParentheses(QStringLiteral("\\operatorname{lcm}"), QStringLiteral("\\operatorname{lcm}")));
    k.push_back(atom(QStringLiteral("\\sigma "), QStringLiteral("\\sigma")));
    // Two steps are needed because the "sup" template has no slot for a base: the sigma atom goes
    // in first and the power follows it.
    k.push_back(key(QStringLiteral("\\sigma^{2}"), [](MathController &c) {
        c.insertAtom(QStringLiteral("\\sigma "));
        c.insertTemplate(preset(QStringLiteral("sup"), {{QStringLiteral("2")}}), -1);
    }));
    k.push_back(accent(QStringLiteral("\\bar")));
    k.push_back(atomThenParentheses(QStringLiteral("P"), QStringLiteral("P(\\square)")));
    // The key shows a short name because the formula it inserts would be far too wide for its
    // face.
    k.push_back(snippet(QStringLiteral("\\text{Taylor}"),
                        QStringLiteral("f(x)=\\sum_{n=0}^{\\infty}\\frac{f^{(n)}(a)}{n!}(x-a)^n")));
    k.push_back(snippet(QStringLiteral("\\text{Maclaurin}"),
                        QStringLiteral("f(x)=\\sum_{n=0}^{\\infty}\\frac{f^{(n)}(0)}{n!}x^n")));
    return k;
}

QFont fallbackFont()
{
    QFont f = AppFonts::poppins(MathKeyButton::kFallbackPx);
    f.setPixelSize(int(MathKeyButton::kFallbackPx));
    return f;
}

// The variant cells above a key. It only draws; the key tracks the pointer.
class VariantPopup : public QWidget {
public:
    // The popup is a child of the window and not of the key, since the keyboard's scroll area
    // would clip it. Mouse events pass through it, so the key that was pressed goes on tracking
    // the pointer. The plain owner pointer holds because the key deletes its popup in its
    // destructor.
    VariantPopup(const MathKeyButton *owner, QWidget *overlay) : QWidget(overlay), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QStringLiteral("variants"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPopupRadius, kPopupRadius);
        p.fillPath(shape, colors.card);
        p.setPen(QPen(AppAccent::withOpacity(kFormulaKeyboardAccent, 0.35), 1));
        p.drawPath(shape);
        const auto &variants = m_owner->variants();
        using G = VariantPopupGeometry;
        for (int i = 0; i < int(variants.size()); ++i) {
            // Uses the same inset and cell step as forKey and highlightAt. If these drift apart,
            // the lit cell is no longer the one under the pointer.
            const QRectF cell(G::kInset + i * G::kCellStep + G::kCellMargin,
                              (G::kHeight - G::kCellHeight) / 2.0, G::kCellWidth, G::kCellHeight);
            const bool lit = i == m_owner->highlightedIndex();
            QPainterPath c;
            c.addRoundedRect(cell, kCellRadius, kCellRadius);
            p.fillPath(c, lit ? kFormulaKeyboardAccent : colors.accentSoft);
            paintKeyFace(p, cell, variants[size_t(i)].label, MathKeyButton::kCellFacePx,
                         lit ? AppAccent::white : colors.textPrimary);
        }
    }

private:
    const MathKeyButton *m_owner;
};

} // namespace

// --- Faces ---------------------------------------------------------------------------------------

double keyFaceSize(const QString &latex, const QSizeF &size, double pixelSize)
{
    // A face that does not parse returns 0, which paintKeyFace reads as a request to draw the text
    // plainly.
    const auto formula = mathrender::MathFormula::parse(latex);
    if (!formula.isValid())
        return 0;
    // Measured at the wanted size; the steps below scale these measurements instead of laying the
    // formula out again for each trial.
    const auto layout = formula.layout({mathrender::MathStyle::Text, pixelSize, Qt::black, false});
    // The floor of 1 px keeps a box smaller than its padding from giving a zero or negative size.
    const QSizeF room(std::max(1.0, size.width() - 2 * kFacePadding),
                      std::max(1.0, size.height() - 2 * kFacePadding));
    // Nothing to fit, and the division below would be by zero.
    if (layout.width() <= 0 || layout.size().height() <= 0)
        return pixelSize;
    // The tighter direction decides: room of 48 x 28 for a face of 60 x 20 gives min(0.8, 1.4) =
    // 0.8.
    const double fit = std::min(room.width() / layout.width(), room.height() / layout.size().height());
    // The smallest glyph as it would appear after shrinking to fit; growth is left out here, as it
    // is what this value decides. A 14 px glyph at a fit of 0.8 comes to 11.2, below the limit of
    // 12.
    const double smallest = layout.smallestGlyphSize() * std::min(1.0, fit);
    // Legible faces keep the wanted size or shrink to fit and do not grow, so ordinary keys share
    // one text size. A smallest size of 0 means there is no glyph to judge by.
    if (smallest >= kLegiblePx || smallest <= 0)
        return pixelSize * std::min(1.0, fit);
    // Too small to read at the text size: as large as the key takes.
    return pixelSize * std::min(fit, kMaxFaceGrowth);
}

bool paintKeyFace(QPainter &painter, const QRectF &box, const QString &latex, double pixelSize,
                  const QColor &color)
{
    // Returns false when the face was drawn as plain text. The formula is laid out a second time
    // below, now with the final size and colour, because keyFaceSize returns nothing but a number.
    const double size = keyFaceSize(latex, box.size(), pixelSize);
    if (size <= 0) {
        painter.save();
        painter.setFont(fallbackFont());
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, latex);
        painter.restore();
        return false;
    }
    const auto layout =
        mathrender::MathFormula::parse(latex).layout({mathrender::MathStyle::Text, size, color, false});
    const QSizeF s = layout.size();
    layout.paint(&painter, QPointF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2));
    return true;
}

// --- Popup geometry ------------------------------------------------------------------------------

VariantPopupGeometry VariantPopupGeometry::forKey(const QRectF &key, int count, qreal screenWidth)
{
    // Works in whatever coordinates the key's box has and keeps the popup inside a screen that
    // starts at 0.
    VariantPopupGeometry g;
    g.count = count;
    g.width = count * kCellStep + 2 * kInset;
    const qreal wanted = key.center().x() - g.width / 2;
    // Centres the popup on the key and then pushes it inwards: 200 px wide over a key centred at x
    // = 50 would start at -50 and is moved to kEdge. The outer max wins, so a popup wider than the
    // screen keeps its left cells in view.
    g.left = std::max<qreal>(kEdge, std::min(wanted, screenWidth - g.width - kEdge));
    g.cellOrigin = g.left + kInset;
    g.top = key.top() - (kHeight + kGap);
    return g;
}

int VariantPopupGeometry::highlightAt(const QPointF &pointer) const
{
    if (count <= 0)
        return 0;
    // The pointer may stray kTrackRoom above or below the popup and still choose. Farther away the
    // choice falls back to cell 0, the key's own action.
    if (!(pointer.y() > top - kTrackRoom && pointer.y() < top + kHeight + kTrackRoom))
        return 0;
    // Counts whole steps from the first cell and holds the result to the ends. With three cells,
    // 1.4 steps gives cell 1, 5.1 steps gives 5 and is held to 2, and -0.3 gives -1 and is held to
    // 0.
    const int index = int(std::floor((pointer.x() - cellOrigin) / kCellStep));
    return std::clamp(index, 0, count - 1);
}

// --- Key -----------------------------------------------------------------------------------------

MathKeyButton::MathKeyButton(KeyAction key, std::function<void(const KeyAction &)> onKey, QWidget *parent)
    : QWidget(parent), m_key(std::move(key)), m_onKey(std::move(onKey))
{
    accessible::markPressable(this);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_key.label);
    // Leaves the focus on the page, so physical typing continues after a key is clicked.
    setFocusPolicy(Qt::NoFocus);
    m_pressCtrl = new AnimationClock(kPressMs, this, [this] { update(); });
    m_longPress = new QTimer(this);
    // Fires once per hold. onDown starts it, and onUp, onCancel or a large enough move stops it
    // before the popup opens.
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, &MathKeyButton::showPopup);
}

// The popup belongs to the window, so it would outlive the key and go on painting from a dead
// owner if it were not removed here.
MathKeyButton::~MathKeyButton()
{
    m_longPress->stop();
    removePopup();
}

double MathKeyButton::currentScale() const
{
    return 1.0 - (1.0 - kPressedScale) * m_pressCtrl->value();
}

void MathKeyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    // Extra room at the top lets the hovered key rise by kHoverLift without being cut off.
    const QRectF r = QRectF(rect()).adjusted(1, 1 + kHoverLift, -1, -1);
    p.translate(r.center());
    p.scale(currentScale(), currentScale());
    p.translate(-r.center());
    if (m_hovered)
        p.translate(0, -kHoverLift);
    QPainterPath shape;
    shape.addRoundedRect(r, kRadius, kRadius);
    p.fillPath(shape, m_hovered ? kFormulaKeyboardAccent : colors.card);
    p.setPen(QPen(m_hovered ? kFormulaKeyboardAccent : colors.divider, 1));
    p.drawPath(shape);
    paintKeyFace(p, r, m_key.label, kFacePx, m_hovered ? AppAccent::white : colors.textPrimary);
    // The red dot in the lower right corner is the sign that holding the key offers more.
    if (hasVariants()) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppAccent::red);
        p.drawEllipse(QPointF(r.right() - 6 - kDot / 2, r.bottom() - 6 - kDot / 2), kDot / 2, kDot / 2);
    }
}

void MathKeyButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    onDown(event->position());
}

// Qt sends moves to the pressed widget even when the pointer has left it, which is how the key can
// follow the pointer across the popup. Global positions are used because m_geometry is kept in
// global coordinates.
void MathKeyButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        onMove(event->globalPosition());
}

void MathKeyButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The m_pressed test drops a release that comes after onCancel, so a key hidden during a press
    // types nothing.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The release may come at a spot no move event reported, so the choice is brought up to date
    // first.
    if (m_popupShown)
        updateHighlight(event->globalPosition());
    onUp();
}

void MathKeyButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void MathKeyButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// A key can vanish while held, as when the tab changes. Cancelling stops the timer and takes down
// the popup, which would otherwise stay over the page.
void MathKeyButton::hideEvent(QHideEvent *)
{
    if (m_pressed)
        onCancel();
}

void MathKeyButton::onDown(const QPointF &position)
{
    m_pressed = true;
    m_downPosition = mapToGlobal(position);
    m_pressCtrl->forward();
    // The timer starts just for keys with variants, so an empty popup does not open.
    if (hasVariants())
        m_longPress->start();
}

// The meaning of a move depends on the popup: once it is open, a move picks a cell; before that, a
// move beyond kSlop counts as a drag and ends the hold.
void MathKeyButton::onMove(const QPointF &globalPosition)
{
    if (m_popupShown) {
        updateHighlight(globalPosition);
        return;
    }
    const QPointF d = globalPosition - m_downPosition;
    // Straight-line distance from the press point: 3 px across and 4 px down make 5.
    if (std::hypot(d.x(), d.y()) > kSlop)
        m_longPress->stop();
}

// Clears the press state before calling out, then sends one action: the lit variant if the popup
// was open, otherwise the key's own.
void MathKeyButton::onUp()
{
    m_pressed = false;
    m_longPress->stop();
    m_pressCtrl->reverse();
    if (m_popupShown) {
        // The index is read and the popup removed before the callback runs, because the callback
        // may open a dialog or replace the keyboard this key sits in.
        const int index = m_highlight;
        removePopup();
        if (index >= 0 && index < int(m_key.variants.size()) && m_onKey)
            m_onKey(KeyAction(m_key.variants[size_t(index)]));
        return;
    }
    // The action is passed as a copy, so the receiver does not depend on this key's own data.
    if (m_onKey)
        m_onKey(KeyAction(m_key));
}

// Undoes a press as onUp does but sends no action. removePopup copes with there being no popup, so
// this can run at any stage of the press.
void MathKeyButton::onCancel()
{
    m_pressed = false;
    m_longPress->stop();
    m_pressCtrl->reverse();
    removePopup();
}

void MathKeyButton::showPopup()
{
    QWidget *overlay = window();
    // A hidden key has no place to point at, and a key that is its own window has no parent
    // surface to draw the popup on.
    if (!isVisible() || !overlay || overlay == this)
        return;
    // The geometry is worked out in the window's coordinates first, because the limits at the left
    // and right edges are those of the window.
    const QRectF keyBox(mapTo(overlay, QPoint(0, 0)), QSizeF(size()));
    m_geometry = VariantPopupGeometry::forKey(keyBox, int(m_key.variants.size()), overlay->width());
    // Pointer positions arrive global; the popup's origin follows the overlay's.
    const QPointF shift = overlay->mapToGlobal(QPointF(0, 0));
    // From here on m_geometry is global, to match the pointer. With the window at x = 300 and the
    // popup at 20, left becomes 320, and taking the shift off again below gives 20 for the widget.
    m_geometry.left += shift.x();
    m_geometry.cellOrigin += shift.x();
    m_geometry.top += shift.y();
    m_highlight = 0;
    auto *popup = new VariantPopup(this, overlay);
    // The widget is drawn kRaise higher than the tracked geometry. m_geometry itself is not
    // raised, so highlightAt goes on measuring from the lower position.
    popup->setGeometry(QRect(
        QPoint(int(std::lround(m_geometry.left - shift.x())), int(std::lround(m_geometry.top - shift.y()))) -
            QPoint(0, VariantPopupGeometry::kRaise),
        QSize(int(m_geometry.width), VariantPopupGeometry::kHeight)));
    popup->show();
    // Puts the popup above the window's other children, which would otherwise be free to cover it.
    popup->raise();
    m_popup = popup;
    m_popupShown = true;
}

void MathKeyButton::updateHighlight(const QPointF &globalPosition)
{
    const int index = m_geometry.highlightAt(globalPosition);
    // Repaints when the cell changes and not at each pointer move.
    if (index != m_highlight) {
        m_highlight = index;
        if (m_popup)
            m_popup->update();
    }
}

void MathKeyButton::removePopup()
{
    m_popupShown = false;
    // Deleted at once instead of later, so that the popup is gone before the key's own data can
    // go.
    if (m_popup)
        delete m_popup.data();
    m_popup = nullptr;
}

// --- Keyboard ------------------------------------------------------------------------------------

FormulaKeyboard::FormulaKeyboard(int tabIndex, std::function<void(const KeyAction &)> onKey, QWidget *parent)
    : QWidget(parent), m_tabIndex(tabIndex)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // placeKeys sets the grid's size itself. A resizable area would stretch the grid to the
    // viewport and spoil the keys' proportions.
    m_scroll->setWidgetResizable(false);
    m_scroll->setVerticalScrollBar(new ThemedScrollBar(m_scroll));
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    m_grid = new QWidget;
    m_grid->setAutoFillBackground(false);
    // Each button takes over its KeyAction, while the callback is copied into each of them.
    for (KeyAction &k : keys(tabIndex))
        m_buttons.push_back(new MathKeyButton(std::move(k), onKey, m_grid));
    m_scroll->setWidget(m_grid);
    // Gives the keys a first placement; resizeEvent repeats it when the keyboard gets its real
    // size.
    placeKeys();
}

// Tab numbers follow the order of tabLabels, and columns and keyAspect are indexed the same way. A
// new tab needs an entry in all four and a wider clamp in those two.
std::vector<KeyAction> FormulaKeyboard::keys(int tabIndex)
{
    switch (tabIndex) {
    case 0:
        return keys123();
    case 1:
        return keysAbc();
    case 2:
        return keysFx();
    case 3:
        return keysAsosiy();
    default:
        return keysMatematika();
    }
}

int FormulaKeyboard::columns(int tabIndex)
{
    static constexpr int table[] = {6, 6, 4, 3, 3};
    return table[std::clamp(tabIndex, 0, 4)];
}

// Width divided by height: at 1.15 a key 46 px wide is 40 px high. The tabs with wide formula
// faces have fewer columns and flatter keys.
double FormulaKeyboard::keyAspect(int tabIndex)
{
    static constexpr double table[] = {1.15, 1.15, 1.4, 1.7, 1.7};
    return table[std::clamp(tabIndex, 0, 4)];
}

QStringList FormulaKeyboard::tabLabels()
{
    return {QStringLiteral("123"), QStringLiteral("abc"), QStringLiteral("f(x)"), QStringLiteral("Asosiy"),
            QStringLiteral("Matematika")};
}

void FormulaKeyboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeKeys();
}

// Places the keys by arithmetic because their height follows from their width through the aspect,
// and the width in turn depends on whether the scroll bar is needed.
void FormulaKeyboard::placeKeys()
{
    const int cols = columns(m_tabIndex);
    // Integer division rounded up: 28 keys in six columns give (28 + 5) / 6 = 5 rows.
    const int rows = (int(m_buttons.size()) + cols - 1) / cols;
    const auto keyWidthFor = [&](int width) { return (width - (cols - 1) * kSpacing) / double(cols); };
    const auto gridHeightFor = [&](int width) {
        return int(std::ceil(rows * keyWidthFor(width) / keyAspect(m_tabIndex) + (rows - 1) * kSpacing));
    };
    // At least 20 px per column, for calls made before the keyboard has been given a useful width.
    int width = std::max(cols * 20, m_scroll->width());
    // Keys taller than the room scroll, and the scroll bar takes its width from the grid.
    if (gridHeightFor(width) > m_scroll->height())
        width -= m_scroll->verticalScrollBar()->sizeHint().width();
    // Computed after the scroll bar has taken its share, so that the last column is not hidden
    // beneath it.
    const double keyWidth = keyWidthFor(width);
    const double keyHeight = keyWidth / keyAspect(m_tabIndex);
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        // Keys fill row by row: in six columns key 8 lands in column 2 of row 1, counting from 0.
        const QRectF cell((i % cols) * (keyWidth + kSpacing), (i / cols) * (keyHeight + kSpacing), keyWidth,
                          keyHeight);
        // toAlignedRect widens a fractional cell to whole pixels, so one pixel is taken off again
        // on the right and at the bottom. A cell from 10.4 to 60.4 becomes 10 to 61, 51 px wide,
        // and ends up 50 wide.
        m_buttons[size_t(i)]->setGeometry(cell.toAlignedRect().adjusted(0, 0, -1, -1));
    }
    m_grid->resize(width, gridHeightFor(width));
}

// --- Matrix dialog -------------------------------------------------------------------------------

namespace {

// The rows x columns preview of the matrix dialog.
class MatrixPreview : public QWidget {
public:
    explicit MatrixPreview(QWidget *parent) : QWidget(parent) {}
    // updateGeometry makes the layout ask for sizeHint again, so the dialog leaves room for the
    // new shape; update repaints the squares.
    void setSize(int rows, int cols)
    {
        m_rows = rows;
        m_cols = cols;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        // One square and its gap take 26 + 4 = 30 px, so two rows and three columns ask for 90 x
        // 60.
        return QSize(m_cols * (kMatrixSquare + kMatrixSquareGap),
                     m_rows * (kMatrixSquare + kMatrixSquareGap));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSize s = sizeHint();
        // Centres the squares when the layout gives the widget more room than it asked for.
        const QPointF origin((width() - s.width()) / 2.0, (height() - s.height()) / 2.0);
        for (int r = 0; r < m_rows; ++r) {
            for (int c = 0; c < m_cols; ++c) {
                // Half the gap lies on each side of a square, so column 1 starts at 30 + 2 = 32 px
                // from the origin.
                const QRectF square(
                    origin.x() + c * (kMatrixSquare + kMatrixSquareGap) + kMatrixSquareGap / 2.0,
                    origin.y() + r * (kMatrixSquare + kMatrixSquareGap) + kMatrixSquareGap / 2.0,
                    kMatrixSquare, kMatrixSquare);
                p.setPen(QPen(kFormulaKeyboardAccent, 1.2));
                p.setBrush(AppAccent::withOpacity(kFormulaKeyboardAccent, 0.12));
                p.drawRoundedRect(square, 5, 5);
            }
        }
    }

private:
    int m_rows = kMatrixStart;
    int m_cols = kMatrixStart;
};

// Lists 1 to 5 with the number stored as item data, which is what the dialog reads. The index is
// one less than the number, so the starting value 2 is index 1.
QComboBox *sizePicker(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    for (int i = 1; i <= kMatrixMax; ++i)
        box->addItem(QString::number(i), i);
    box->setCurrentIndex(kMatrixStart - 1);
    box->setAccessibleName(name);
    box->setObjectName(name);
    return box;
}

} // namespace

// Asks for the number of rows and columns and returns an empty matrix template of that shape, or
// null when the dialog ends without the add button.
Task<std::unique_ptr<TemplateNode>> showMatrixDialog(QWidget *context)
{
    auto *layer = newDialogLayer(context);
    QVBoxLayout *column = layer->cardLayout();
    auto *title = new TextLabel(QStringLiteral("Matritsa"), layer->card());
    AppTextStyles::apply(title, TextStyleName::Heading2);
    column->addWidget(title);

    auto *pickers = new QHBoxLayout;
    QComboBox *rowsBox = nullptr;
    QComboBox *colsBox = nullptr;
    // The pairs hold the addresses of the two pointers, so the loop body can store each new picker
    // back into rowsBox and colsBox.
    for (const auto &[name, box] :
         {std::pair{QStringLiteral("Qator"), &rowsBox}, {QStringLiteral("Ustun"), &colsBox}}) {
        auto *part = new QVBoxLayout;
        auto *label = new TextLabel(name, layer->card());
        AppTextStyles::apply(label, TextStyleName::Body2);
        setTextTone(label, TextTone::Secondary);
        *box = sizePicker(layer->card(), name);
        label->setBuddy(*box);
        part->addWidget(label);
        part->addWidget(*box);
        pickers->addLayout(part);
    }
    column->addLayout(pickers);
    auto *preview = new MatrixPreview(layer->card());
    preview->setObjectName(QStringLiteral("matrixPreview"));
    column->addWidget(preview, 0, Qt::AlignHCenter);
    // Has to follow the loop above: the lambda copies the picker pointers, and before the loop
    // they are null. No first call is needed, as the preview starts with the same kMatrixStart as
    // the pickers.
    const auto redraw = [preview, rowsBox, colsBox] {
        preview->setSize(rowsBox->currentData().toInt(), colsBox->currentData().toInt());
    };
    QObject::connect(rowsBox, &QComboBox::currentIndexChanged, preview, redraw);
    QObject::connect(colsBox, &QComboBox::currentIndexChanged, preview, redraw);

    const bool uz = AppLocalizations::of(context).isUzbek();
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(uz ? QStringLiteral("Bekor qilish") : QStringLiteral("Cancel"), false,
                                    layer->card());
    auto *add = new QPushButton(QStringLiteral("Qo'shish"), layer->card());
    add->setAccessibleName(add->text());
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
                       " padding: 10px 18px; font-family: \"%2\"; font-weight: 600; }")
            .arg(AppAccent::css(kFormulaKeyboardAccent), AppFonts::family()));
    add->setFont(AppFonts::poppins(kKeyTextPx, 600));
    actions->addWidget(cancel);
    actions->addWidget(add);
    column->addLayout(actions);

    // Shared between the button's handler and this coroutine, so the choice can be read once the
    // dialog has closed. The starting value (0, 0) stands for nothing chosen.
    auto chosen = std::make_shared<std::pair<int, int>>(0, 0);
    // Closing without writing to chosen is what makes this a cancel.
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    // The pickers are read before the close, while they certainly still exist.
    QObject::connect(add, &QPushButton::clicked, layer, [layer, chosen, rowsBox, colsBox] {
        *chosen = {rowsBox->currentData().toInt(), colsBox->currentData().toInt()};
        layer->close();
    });
    // Suspends until the dialog closes. The code after it uses the shared pair and no widget of
    // the dialog.
    co_await layer->exec();
    const auto [rows, cols] = *chosen;
    if (rows < 1 || cols < 1)
        co_return nullptr;
    // The slots form one flat list, so the shape travels along as attributes: 2 rows and 3 columns
    // give 6 slots with "rows" 2 and "cols" 3.
    co_return makeTemplate(QStringLiteral("matrix"), rows * cols,
                           {{QStringLiteral("env"), QStringLiteral("pmatrix")},
                            {QStringLiteral("rows"), QString::number(rows)},
                            {QStringLiteral("cols"), QString::number(cols)}});
}
