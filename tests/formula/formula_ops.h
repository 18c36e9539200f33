/*
 * Turns plain numbers into edits of a MathController and checks the formula that results.
 * applyStep() picks an atom, a template, a snippet, a caret move or a deletion, taking its
 * material from vocabulary() and building templates with keyTemplate(). After any step
 * checkController() can walk the tree, and checkRoundTrip() can write the formula, parse it and
 * write it again. Both checks change nothing in the controller and return a text that describes
 * the first problem they meet.
 */
#pragma once

// The editing vocabulary of the formula keyboard and the physical keyboard, and a checker of the
// tree's invariants; shared by the round-trip test and the fuzz target (QtCore only).

#include "formula/latex_parser.h"
#include "formula/math_controller.h"
#include "formula/math_node.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace formula_ops {

// No tokens give an empty row, which serves as a slot still to be filled.
inline std::unique_ptr<MathRow> atomsRow(const QStringList &tokens)
{
    auto row = std::make_unique<MathRow>();
    for (const QString &token : tokens)
        row->append(std::make_unique<AtomNode>(token));
    return row;
}

// A template whose slots hold the given atoms, as the keyboard's prefilled keys make them.
inline std::unique_ptr<TemplateNode> preset(const QString &kind, const QList<QStringList> &slotRows,
                                            MathAttrs attrs = {})
{
    // One row per slot, in slot order. The number of rows is not compared with what the kind
    // needs, so the caller has to give the right number, with {} for an empty slot.
    std::vector<std::unique_ptr<MathRow>> rows;
    for (const QStringList &tokens : slotRows)
        rows.push_back(atomsRow(tokens));
    return std::make_unique<TemplateNode>(kind, std::move(rows), std::move(attrs));
}

// Delimiters keep their LaTeX spelling, backslash included, as in \{ or \lfloor.
inline MathAttrs delimAttrs(const char *left, const char *right)
{
    return {{QStringLiteral("l"), QString::fromLatin1(left)},
            {QStringLiteral("r"), QString::fromLatin1(right)}};
}

// Attributes are texts, so the flag is stored as "1" or "0".
inline MathAttrs bigopAttrs(const char *sym, bool limits)
{
    return {{QStringLiteral("sym"), QString::fromLatin1(sym)},
            {QStringLiteral("limits"), limits ? QStringLiteral("1") : QStringLiteral("0")}};
}

// The product of rows and cols must equal the number of slots in the template, which checkRow()
// verifies.
inline MathAttrs matrixAttrs(const QString &env, int rows, int cols)
{
    return {{QStringLiteral("env"), env},
            {QStringLiteral("rows"), QString::number(rows)},
            {QStringLiteral("cols"), QString::number(cols)}};
}

// A named template of the keyboard, or null for an unknown name. "m<r>x<c>" is the matrix
// dialog's result.
inline std::unique_ptr<TemplateNode> keyTemplate(const QString &name)
{
    auto accent = [](const char *cmd) {
        return makeTemplate(QStringLiteral("accent"), 1, {{QStringLiteral("cmd"), QString::fromLatin1(cmd)}});
    };
    // In this group the key's name is also the kind of the template. The keys further down map
    // their name to another kind or add attributes.
    if (name == QLatin1String("frac") || name == QLatin1String("binom"))
        return makeTemplate(name, 2);
    if (name == QLatin1String("sqrt") || name == QLatin1String("sup") || name == QLatin1String("sub"))
        return makeTemplate(name, 1);
    if (name == QLatin1String("nthroot"))
        return makeTemplate(name, 2);
    // The index is the first slot and the radicand the second, so this is a cube root with nothing
    // under it yet.
    if (name == QLatin1String("nthroot3"))
        return preset(QStringLiteral("nthroot"), {{QStringLiteral("3")}, {}});
    if (name == QLatin1String("sup2"))
        return preset(QStringLiteral("sup"), {{QStringLiteral("2")}});
    if (name == QLatin1String("sup3"))
        return preset(QStringLiteral("sup"), {{QStringLiteral("3")}});
    if (name == QLatin1String("ddx"))
        return preset(QStringLiteral("frac"),
                      {{QStringLiteral("d")}, {QStringLiteral("d"), QStringLiteral("x")}});
    if (name == QLatin1String("paren"))
        return makeTemplate(QStringLiteral("delim"), 1, delimAttrs("(", ")"));
    if (name == QLatin1String("bracket"))
        return makeTemplate(QStringLiteral("delim"), 1, delimAttrs("[", "]"));
    if (name == QLatin1String("brace"))
        return makeTemplate(QStringLiteral("delim"), 1, delimAttrs("\\{", "\\}"));
    if (name == QLatin1String("abs"))
        return makeTemplate(QStringLiteral("delim"), 1, delimAttrs("|", "|"));
    if (name == QLatin1String("floor"))
        return makeTemplate(QStringLiteral("delim"), 1, delimAttrs("\\lfloor", "\\rfloor"));
    if (name == QLatin1String("ceil"))
        return makeTemplate(QStringLiteral("delim"), 1, delimAttrs("\\lceil", "\\rceil"));
    if (name == QLatin1String("vec"))
        return accent("\\vec");
    if (name == QLatin1String("overline"))
        return accent("\\overline");
    if (name == QLatin1String("bar"))
        return accent("\\bar");
    if (name == QLatin1String("lim"))
        return makeTemplate(QStringLiteral("lim"), 2);
    // Without the underscore the integral has one slot and no limits. The names ending in an
    // underscore, handled next, get three slots and limits, so "int" and "int_" are different
    // keys.
    if (name == QLatin1String("int"))
        return makeTemplate(QStringLiteral("bigop"), 1, bigopAttrs("\\int", false));
    for (const char *sym : {"int", "iint", "iiint", "oint", "sum", "prod"}) {
        // For "sum_" the loop matches at "sum" and passes "\sum". The temporary string lives until
        // the end of the whole expression, and bigopAttrs() has copied its text by then.
        if (name == QLatin1String(sym) + QLatin1String("_"))
            return makeTemplate(QStringLiteral("bigop"), 3,
                                bigopAttrs(("\\" + std::string(sym)).c_str(), true));
    }
    // The last letter of the name, P or C, becomes the operator.
    if (name == QLatin1String("pcP") || name == QLatin1String("pcC"))
        return makeTemplate(QStringLiteral("pc"), 2, {{QStringLiteral("op"), name.right(1)}});
    if (name == QLatin1String("rxn"))
        return makeTemplate(QStringLiteral("rxnarrow"), 1);
    // Four characters leave room for one digit on each side of the x: "m2x3" gives 2 rows, 3
    // columns and 6 slots.
    if (name.size() == 4 && name[0] == u'm' && name[2] == u'x') {
        const int rows = name.mid(1, 1).toInt();
        const int cols = name.mid(3, 1).toInt();
        return makeTemplate(QStringLiteral("matrix"), rows * cols,
                            matrixAttrs(QStringLiteral("pmatrix"), rows, cols));
    }
    // applyStep() passes the result on without looking for null, so a name added to the
    // vocabulary's templates needs a branch above.
    return nullptr;
}

// None of the lists may be empty, because applyStep() takes a remainder by their sizes.
struct Vocabulary {
    QStringList atoms;
    QStringList templates;
    QStringList snippets;
};

inline const Vocabulary &vocabulary()
{
    // Built on the first call and shared by all later ones. Adding, removing or moving an entry
    // changes which edit a given number stands for, so a recorded sequence of numbers would then
    // replay differently.
    static const Vocabulary v = [] {
        Vocabulary v;
        // The keys' atoms.
        for (char c = '0'; c <= '9'; ++c)
            v.atoms << QString(QChar(c));
        for (char c = 'a'; c <= 'z'; ++c)
            v.atoms << QString(QChar(c));
        v.atoms << QStringLiteral("P") << QStringLiteral("C") << QStringLiteral("+") << QStringLiteral("-")
                << QStringLiteral("=") << QStringLiteral(".") << QStringLiteral(",") << QStringLiteral("!")
                << QStringLiteral(">") << QStringLiteral("<") << QStringLiteral("(") << QStringLiteral(")");
        // The blank at the end of some commands is part of the token. Without it \pi followed by
        // the atom x would read as \pix.
        for (const char *command :
             {"\\ge ",    "\\le ",    "\\div ",   "\\times ", "\\pi ",    "\\infty ",
              "\\bmod ",  "\\sigma ", "\\alpha ", "\\beta ",  "\\Delta ", "\\theta ",
              "\\Omega ", "\\%",      "\\sin",    "\\cos",    "\\tan",    "\\cot",
              "\\log",    "\\ln",     "\\exp",    "\\arcsin", "\\gcd",    "\\operatorname{lcm}"})
            v.atoms << QString::fromLatin1(command);
        // Characters typed on the physical keyboard that the keys do not offer.
        for (const char16_t c : {u']', u'[', u'|', u'\'', u'*', u'/', u'?', u':', u';', u'@', u'"', u'\u00f6',
                                 u'\u0436', u'\u2264'})
            v.atoms << QString(QChar(c));
        v.templates = {QStringLiteral("frac"),    QStringLiteral("binom"),    QStringLiteral("sqrt"),
                       QStringLiteral("nthroot"), QStringLiteral("nthroot3"), QStringLiteral("sup"),
                       QStringLiteral("sup2"),    QStringLiteral("sup3"),     QStringLiteral("sub"),
                       QStringLiteral("ddx"),     QStringLiteral("paren"),    QStringLiteral("bracket"),
                       QStringLiteral("brace"),   QStringLiteral("abs"),      QStringLiteral("floor"),
                       QStringLiteral("ceil"),    QStringLiteral("vec"),      QStringLiteral("overline"),
                       QStringLiteral("bar"),     QStringLiteral("lim"),      QStringLiteral("int"),
                       QStringLiteral("int_"),    QStringLiteral("iint_"),    QStringLiteral("iiint_"),
                       QStringLiteral("oint_"),   QStringLiteral("sum_"),     QStringLiteral("prod_"),
                       QStringLiteral("pcP"),     QStringLiteral("pcC"),      QStringLiteral("rxn")};
        // Adds 25 matrices, from m1x1 to m5x5, to the 30 names above.
        for (int r = 1; r <= 5; ++r) {
            for (int c = 1; c <= 5; ++c)
                v.templates << QStringLiteral("m%1x%2").arg(r).arg(c);
        }
        v.snippets = {QStringLiteral("f(x)=\\sum_{n=0}^{\\infty}\\frac{f^{(n)}(a)}{n!}(x-a)^n"),
                      QStringLiteral("f(x)=\\sum_{n=0}^{\\infty}\\frac{f^{(n)}(0)}{n!}x^n"),
                      QStringLiteral("f(x)")};
        return v;
    }();
    return v;
}

// Applies one editing step chosen by a number (from a random generator or fuzz bytes); returns
// a short description of it for failure messages.
inline QString applyStep(MathController &c, unsigned choice, unsigned detail)
{
    const Vocabulary &v = vocabulary();
    // Of the twelve cases three insert an atom, two a template and one a snippet. The others move,
    // delete or start a new line. For example, 27 % 12 = 3 inserts a template.
    switch (choice % 12) {
    case 0:
    case 1:
    case 2: {
        // The remainder is taken on unsigned values, so every detail gives a valid index.
        const QString token = v.atoms.at(int(detail % unsigned(v.atoms.size())));
        c.insertAtom(token);
        return QStringLiteral("atom ") + token;
    }
    case 3:
    case 4: {
        // With 55 templates a detail of 330 picks entry 330 % 55 = 0, "frac". As 330 / 64 = 5 and
        // 5 % 5 = 0, the slot is -1 and the caret goes after it, whereas 70 picks entry 15,
        // "ceil", and enters slot 0.
        const QString name = v.templates.at(int(detail % unsigned(v.templates.size())));
        // Keys put the caret in the first slot, the prefilled powers after the template and the
        // prefilled root in its radicand; now and then the caret goes after the template.
        int slot = (detail / 64) % 5 == 0 ? -1 : 0;
        // The prefilled keys override the slot worked out from detail, whichever it was.
        if (name == QLatin1String("sup2") || name == QLatin1String("sup3"))
            slot = -1;
        else if (name == QLatin1String("nthroot3"))
            slot = 1;
        c.insertTemplate(keyTemplate(name), slot);
        return QStringLiteral("template %1 %2").arg(name).arg(slot);
    }
    case 5: {
        const QString snippet = v.snippets.at(int(detail % unsigned(v.snippets.size())));
        c.insertLatex(snippet);
        return QStringLiteral("latex ") + snippet;
    }
    case 6:
        c.moveLeft();
        return QStringLiteral("left");
    case 7:
        c.moveRight();
        return QStringLiteral("right");
    case 8:
        c.backspace();
        return QStringLiteral("backspace");
    case 9:
        c.del();
        return QStringLiteral("del");
    case 10:
        c.newLine();
        return QStringLiteral("newLine");
    default:
        // The parity of detail decides the direction, so 7 moves left and 8 moves right.
        if (detail % 2)
            c.moveLeft();
        else
            c.moveRight();
        return detail % 2 ? QStringLiteral("left") : QStringLiteral("right");
    }
}

namespace detail {

// Goes through the tree depth first and stops at the first error. The root has depth 1 and each
// slot lies one deeper than its template's row, so a row at exactly kMaxFormulaDepth passes.
// caretFound is set but never cleared, and it is complete only when no error came back, since an
// error cuts the walk short.
inline QString checkRow(const MathRow &row, int depth, const MathRow *caretRow, bool &caretFound)
{
    if (depth > kMaxFormulaDepth)
        return QStringLiteral("row nested deeper than %1").arg(kMaxFormulaDepth);
    // Compares addresses, because two different rows can hold the same content.
    if (&row == caretRow)
        caretFound = true;
    for (const auto &node : row.nodes) {
        // The links upwards must agree with the ownership downwards: each node names the row that
        // holds it, and each slot its template and its position there. An edit that moves a node
        // without updating them is caught here.
        if (node->parentRow != &row)
            return QStringLiteral("node with a wrong parentRow");
        const TemplateNode *t = node->asTemplate();
        if (!t)
            continue;
        for (int i = 0; i < t->slotCount(); ++i) {
            if (t->slot(i)->parentTemplate != t || t->slot(i)->slotIndex != i)
                return QStringLiteral("slot %1 of %2 with wrong links").arg(i).arg(t->kind);
        }
        if (t->kind == QLatin1String("matrix")) {
            const int rows = t->attrs.value(QStringLiteral("rows")).toInt();
            const int cols = t->attrs.value(QStringLiteral("cols")).toInt();
            // Both numbers are checked one by one, since -2 and -3 would also multiply to 6. A
            // text that is no number converts to 0 and fails as well.
            if (rows < 1 || cols < 1 || rows * cols != t->slotCount())
                return QStringLiteral("matrix %1 x %2 with %3 slots").arg(rows).arg(cols).arg(t->slotCount());
        }
        for (const auto &slot : t->slotRows) {
            const QString error = checkRow(*slot, depth + 1, caretRow, caretFound);
            if (!error.isEmpty())
                return error;
        }
    }
    return QString();
}

} // namespace detail

// The tree's invariants and the caret's; an empty text when all hold.
inline QString checkController(const MathController &c)
{
    const MathRow &root = c.rootRow();
    if (root.parentTemplate)
        return QStringLiteral("root row inside a template");
    bool caretFound = false;
    const QString error = detail::checkRow(root, 1, &c.caretRow(), caretFound);
    if (!error.isEmpty())
        return error;
    // Reached when the whole tree is in order but the caret points to a row that is not part of
    // it, for instance one that an edit took out.
    if (!caretFound)
        return QStringLiteral("caret row outside the tree");
    // The index names a gap between nodes, so size() itself is valid: a row of 3 nodes allows 0 to
    // 3. The check comes last because the row must first be known to belong to the tree.
    if (c.caretIndex() < 0 || c.caretIndex() > c.caretRow().size())
        return QStringLiteral("caret index %1 outside 0..%2").arg(c.caretIndex()).arg(c.caretRow().size());
    return QString();
}

// Writing, reading and writing again must give the same text; an empty text when it does.
inline QString checkRoundTrip(const MathController &c)
{
    const QString written = c.latex();
    // A formula of exactly kMaxFormulaLength characters is still accepted.
    if (written.size() > kMaxFormulaLength)
        return QStringLiteral("formula of %1 characters past the bound").arg(written.size());
    std::unique_ptr<MathRow> read;
    // A parse error becomes a returned text like any other finding, while exceptions of other
    // types pass through to the caller.
    try {
        read = MathParser(written).parseRow();
    } catch (const MathParseError &error) {
        return QStringLiteral("unreadable: %1").arg(QString::fromLatin1(error.what()));
    }
    // The two texts are compared, not the two trees, so a tree that is built differently but
    // written the same way passes.
    const QString again = rowToLatexClean(*read);
    if (again != written)
        return QStringLiteral("written %1 read back as %2").arg(written, again);
    return QString();
}

} // namespace formula_ops
