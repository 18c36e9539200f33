// Reads the formula subset (and the common LaTeX around it) into atoms. Anything it does not
// know is an error, so that callers can show their fallback instead of a wrong picture.

#include "formula/render/math_tree.h"

#include <QHash>
#include <QRegularExpression>

namespace mathrender::detail {
namespace {

// Turns LaTeX text into a tree of nodes by recursive descent over one shared cursor, m_pos.
// parseLatex checks the length, runs Parser::parseTop and turns a thrown ParseError into an error
// text with a position. parseList gathers items up to a stop token chosen by its caller, parseItem
// handles one character or hands a backslash to parseCommand, and parseCommand looks the word up
// in the static tables before it tries the structural commands. Those call back into parseArgument
// or parseList for their contents. A list leaves its stop token unread, so the code that opened
// the construct must step over it.
struct ParseError {
    QString message;
    // Index into the QString, so it counts UTF-16 units: a character outside the basic plane moves
    // it by two.
    int position = 0;
};

// What a symbol node needs, whether it came from a command or a typed character. symbolNode copies
// these fields into a Node.
struct SymbolInfo {
    QString text;
    AtomClass cls = AtomClass::Ord;
    SymbolFace face = SymbolFace::Upright;
    // The symbol is struck through. text then holds the plain symbol underneath, so \ne is "="
    // with this flag set rather than the single character U+2260.
    bool negated = false;
};

// Builds the string from a full code point, so values above U+FFFF come out as a surrogate pair
// instead of being cut off.
QString u(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// Commands that stand for one symbol, keyed without the backslash. The atom class matters as much
// as the character: the same glyph can appear under several names with different classes, as
// U+2223 does for \vert (Ord), \mid (Rel), \lvert (Open) and \rvert (Close). The table is built on
// first use and then shared.
const QHash<QString, SymbolInfo> &symbolTable()
{
    using A = AtomClass;
    using F = SymbolFace;
    static const QHash<QString, SymbolInfo> table = [] {
        QHash<QString, SymbolInfo> t;
        const auto add = [&t](const char *name, char32_t c, A cls, F face = F::Upright) {
            t.insert(QLatin1String(name), SymbolInfo{u(c), cls, face, false});
        };
        const std::pair<const char *, char32_t> lowerGreek[] = {
            {"alpha", 0x3B1},   {"beta", 0x3B2},       {"gamma", 0x3B3},    {"delta", 0x3B4},
            {"epsilon", 0x3F5}, {"varepsilon", 0x3B5}, {"zeta", 0x3B6},     {"eta", 0x3B7},
            {"theta", 0x3B8},   {"vartheta", 0x3D1},   {"iota", 0x3B9},     {"kappa", 0x3BA},
            {"lambda", 0x3BB},  {"mu", 0x3BC},         {"nu", 0x3BD},       {"xi", 0x3BE},
            {"omicron", 0x3BF}, {"pi", 0x3C0},         {"varpi", 0x3D6},    {"rho", 0x3C1},
            {"varrho", 0x3F1},  {"sigma", 0x3C3},      {"varsigma", 0x3C2}, {"tau", 0x3C4},
            {"upsilon", 0x3C5}, {"phi", 0x3D5},        {"varphi", 0x3C6},   {"chi", 0x3C7},
            {"psi", 0x3C8},     {"omega", 0x3C9},
        };
        // Lowercase Greek is italic like Latin variables, while the uppercase letters below take
        // the default upright face, as LaTeX sets them.
        for (const auto &[name, c] : lowerGreek)
            add(name, c, A::Ord, F::Italic);
        const std::pair<const char *, char32_t> upperGreek[] = {
            {"Gamma", 0x393}, {"Delta", 0x394}, {"Theta", 0x398}, {"Lambda", 0x39B},
            {"Xi", 0x39E},    {"Pi", 0x3A0},    {"Sigma", 0x3A3}, {"Upsilon", 0x3A5},
            {"Phi", 0x3A6},   {"Psi", 0x3A8},   {"Omega", 0x3A9},
        };
        for (const auto &[name, c] : upperGreek)
            add(name, c, A::Ord);
        const std::pair<const char *, char32_t> ords[] = {
            {"infty", 0x221E},  {"partial", 0x2202},  {"nabla", 0x2207}, {"forall", 0x2200},
            {"exists", 0x2203}, {"emptyset", 0x2205}, {"angle", 0x2220}, {"triangle", 0x25B3},
            {"hbar", 0x210F},   {"ell", 0x2113},      {"Re", 0x211C},    {"Im", 0x2111},
            {"aleph", 0x2135},  {"prime", 0x2032},    {"neg", 0xAC},     {"lnot", 0xAC},
            {"degree", 0xB0},   {"ldots", 0x2026},    {"dots", 0x2026},  {"vdots", 0x22EE},
            {"ddots", 0x22F1},  {"backslash", 0x5C},  {"top", 0x22A4},   {"bot", 0x22A5},
            {"vert", 0x2223},   {"Vert", 0x2225},     {"cdots", 0x22EF},
        };
        for (const auto &[name, c] : ords)
            add(name, c, A::Ord);
        add("square", 0x25A1, A::Ord, F::Ams);
        add("Box", 0x25A1, A::Ord, F::Ams);
        add("blacksquare", 0x25A0, A::Ord, F::Ams);
        add("varnothing", 0x2205, A::Ord, F::Ams);
        add("checkmark", 0x2713, A::Ord, F::Ams);
        const std::pair<const char *, char32_t> bins[] = {
            {"pm", 0xB1},    {"mp", 0x2213},       {"times", 0xD7},    {"div", 0xF7},       {"cdot", 0x22C5},
            {"ast", 0x2217}, {"star", 0x22C6},     {"circ", 0x2218},   {"bullet", 0x2219},  {"cup", 0x222A},
            {"cap", 0x2229}, {"setminus", 0x2216}, {"wedge", 0x2227},  {"land", 0x2227},    {"vee", 0x2228},
            {"lor", 0x2228}, {"oplus", 0x2295},    {"otimes", 0x2297}, {"diamond", 0x22C4},
        };
        for (const auto &[name, c] : bins)
            add(name, c, A::Bin);
        const std::pair<const char *, char32_t> rels[] = {
            {"le", 0x2264},
            {"leq", 0x2264},
            {"ge", 0x2265},
            {"geq", 0x2265},
            {"approx", 0x2248},
            {"equiv", 0x2261},
            {"sim", 0x223C},
            {"simeq", 0x2243},
            {"cong", 0x2245},
            {"propto", 0x221D},
            {"ll", 0x226A},
            {"gg", 0x226B},
            {"in", 0x2208},
            {"ni", 0x220B},
            {"subset", 0x2282},
            {"supset", 0x2283},
            {"subseteq", 0x2286},
            {"supseteq", 0x2287},
            {"perp", 0x22A5},
            {"parallel", 0x2225},
            {"mid", 0x2223},
            {"to", 0x2192},
            {"rightarrow", 0x2192},
            {"leftarrow", 0x2190},
            {"gets", 0x2190},
            {"leftrightarrow", 0x2194},
            {"Rightarrow", 0x21D2},
            {"Leftarrow", 0x21D0},
            {"Leftrightarrow", 0x21D4},
            {"implies", 0x27F9},
            {"impliedby", 0x27F8},
            {"iff", 0x27FA},
            {"longrightarrow", 0x27F6},
            {"longleftarrow", 0x27F5},
            {"longleftrightarrow", 0x27F7},
            {"mapsto", 0x21A6},
            {"uparrow", 0x2191},
            {"downarrow", 0x2193},
            {"rightleftharpoons", 0x21CC},
            {"rightharpoonup", 0x21C0},
            {"leftharpoondown", 0x21BD},
            {"nearrow", 0x2197},
        };
        for (const auto &[name, c] : rels)
            add(name, c, A::Rel);
        add("rightleftarrows", 0x21C4, A::Rel, F::Ams);
        add("therefore", 0x2234, A::Rel, F::Ams);
        add("because", 0x2235, A::Rel, F::Ams);
        // Negated relations store their base symbol plus the flag, which gives \ne the same node
        // as \not= and \notin the same node as \not\in. They don't go through add, because it
        // fixes negated to false.
        t.insert(QStringLiteral("ne"), SymbolInfo{QStringLiteral("="), A::Rel, F::Upright, true});
        t.insert(QStringLiteral("neq"), SymbolInfo{QStringLiteral("="), A::Rel, F::Upright, true});
        t.insert(QStringLiteral("notin"), SymbolInfo{u(0x2208), A::Rel, F::Upright, true});
        const std::pair<const char *, char32_t> opens[] = {
            {"langle", 0x27E8}, {"lbrace", '{'},   {"lfloor", 0x230A},
            {"lceil", 0x2308},  {"lvert", 0x2223}, {"lbrack", '['},
        };
        for (const auto &[name, c] : opens)
            add(name, c, A::Open);
        const std::pair<const char *, char32_t> closes[] = {
            {"rangle", 0x27E9}, {"rbrace", '}'},   {"rfloor", 0x230B},
            {"rceil", 0x2309},  {"rvert", 0x2223}, {"rbrack", ']'},
        };
        for (const auto &[name, c] : closes)
            add(name, c, A::Close);
        add("colon", ':', A::Punct);
        add("ldotp", '.', A::Punct);
        add("cdotp", 0x22C5, A::Punct);
        return t;
    }();
    return table;
}

// Characters typed directly (from the keyboard or pasted) get the class of the command
// that stands for them.
SymbolInfo symbolForChar(char32_t c)
{
    using A = AtomClass;
    using F = SymbolFace;
    // ASCII letters are variables and so italic; digits stay upright. Both are settled here before
    // the switch and the reverse lookup.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return {u(c), A::Ord, F::Italic};
    if (c >= '0' && c <= '9')
        return {u(c), A::Ord, F::Upright};
    switch (c) {
    case '+':
        return {u(c), A::Bin, F::Upright};
    case '-':
    // The typed hyphen and a pasted U+2212 both end up as the true minus sign, so the two inputs
    // give equal nodes.
    case 0x2212:
        return {u(0x2212), A::Bin, F::Upright};
    case '*':
        return {u(0x2217), A::Bin, F::Upright};
    case '=':
    case '<':
    case '>':
    // A typed colon is a relation, as in LaTeX, whereas the command \colon is punctuation in
    // symbolTable.
    case ':':
        return {u(c), A::Rel, F::Upright};
    case ',':
    case ';':
        return {u(c), A::Punct, F::Upright};
    case '!':
    case '?':
    case ')':
    case ']':
        return {u(c), A::Close, F::Upright};
    case '(':
    case '[':
        return {u(c), A::Open, F::Upright};
    case '|':
        // A bare bar can't be told apart as opening or closing, so it is an ordinary symbol.
        // Paired bars come from \lvert and \rvert or from \left| and \right|.
        return {u(0x2223), A::Ord, F::Upright};
    // The ready-made characters for "not equal" and "not an element of" are split into base and
    // flag here, since the reverse table below leaves negated entries out.
    case 0x2260:
        return {QStringLiteral("="), A::Rel, F::Upright, true};
    case 0x2209:
        return {u(0x2208), A::Rel, F::Upright, true};
    default:
        break;
    }
    // Reverse view of symbolTable, from the character to its info, so that a pasted symbol such as
    // U+2264 gets the class Rel that \le has. Built once, on the first character that the switch
    // doesn't settle.
    static const QHash<QString, SymbolInfo> byText = [] {
        QHash<QString, SymbolInfo> m;
        for (auto it = symbolTable().cbegin(); it != symbolTable().cend(); ++it) {
            // Negated entries are left out because their text is the base symbol: with \ne
            // included, "=" would map to a struck-through sign. ASCII texts such as the brace of
            // \lbrace are left out too, as the switch above decides how typed ASCII behaves. A
            // size of two allows for a surrogate pair.
            if (!it->negated && it->text.size() <= 2 && it->text.at(0).unicode() > 0x7F)
                m.insert(it->text, *it);
        }
        return m;
    }();
    const auto found = byText.constFind(u(c));
    if (found != byText.cend())
        return *found;
    if (c >= 0x3B1 && c <= 0x3C9)
        return {u(c), A::Ord, F::Italic};
    // A character without an entry, such as '.', '/' or a Cyrillic letter, is still accepted as an
    // upright ordinary symbol. This differs from commands, where an unknown name is an error.
    return {u(c), A::Ord, F::Upright};
}

// Big operators: character, and whether its limits go above and below in display style.
// Integrals keep theirs at the side in every style, as mathematics is typeset.
const QHash<QString, std::pair<char32_t, bool>> &bigOperators()
{
    static const QHash<QString, std::pair<char32_t, bool>> ops = {
        {QStringLiteral("sum"), {0x2211, true}},    {QStringLiteral("prod"), {0x220F, true}},
        {QStringLiteral("bigcup"), {0x22C3, true}}, {QStringLiteral("bigcap"), {0x22C2, true}},
        {QStringLiteral("int"), {0x222B, false}},   {QStringLiteral("iint"), {0x222C, false}},
        {QStringLiteral("iiint"), {0x222D, false}}, {QStringLiteral("oint"), {0x222E, false}},
    };
    return ops;
}

// Function names, and whether they take limits above and below in display style.
const QHash<QString, bool> &operatorNames()
{
    static const QHash<QString, bool> names = [] {
        QHash<QString, bool> m;
        for (const char *n : {"sin",    "cos",    "tan",    "cot",  "sec",  "csc",  "arcsin", "arccos",
                              "arctan", "arccot", "sinh",   "cosh", "tanh", "coth", "ln",     "log",
                              "lg",     "exp",    "deg",    "dim",  "ker",  "arg",  "hom",    "tg",
                              "ctg",    "arctg",  "arcctg", "sh",   "ch",   "th",   "cth"})
            m.insert(QLatin1String(n), false);
        // These names set limitsInDisplay, so the subscript of \lim or \max may go below the name.
        // \limits and \nolimits can still override it through forcedLimits.
        for (const char *n : {"lim", "limsup", "liminf", "max", "min", "sup", "inf", "det", "gcd", "Pr"})
            m.insert(QLatin1String(n), true);
        return m;
    }();
    return names;
}

// Named spaces in em. One mu is 1/18 em, so \thinspace is 3/18, the same width as the short form
// \, in parseCommand; the two sets of numbers have to stay equal. Negative widths pull neighbours
// together.
const QHash<QString, qreal> &spacingWords()
{
    static const QHash<QString, qreal> words = {
        {QStringLiteral("quad"), 1.0},
        {QStringLiteral("qquad"), 2.0},
        {QStringLiteral("enspace"), 0.5},
        {QStringLiteral("thinspace"), 3.0 / 18},
        {QStringLiteral("medspace"), 4.0 / 18},
        {QStringLiteral("thickspace"), 5.0 / 18},
        {QStringLiteral("negthinspace"), -3.0 / 18},
        {QStringLiteral("negmedspace"), -4.0 / 18},
        {QStringLiteral("negthickspace"), -5.0 / 18},
    };
    return words;
}

// Delimiters allowed after \left and \right, keyed with the backslash because readDelimiter looks
// up the full result of readCommand. Several spellings collapse to one text, for example \vert,
// \lvert and \rvert all give "|". A command missing here is rejected as a delimiter even if
// symbolTable knows it.
const QHash<QString, QString> &delimiterCommands()
{
    static const QHash<QString, QString> d = {
        {QStringLiteral("\\{"), QStringLiteral("{")},
        {QStringLiteral("\\}"), QStringLiteral("}")},
        {QStringLiteral("\\lbrace"), QStringLiteral("{")},
        {QStringLiteral("\\rbrace"), QStringLiteral("}")},
        {QStringLiteral("\\lbrack"), QStringLiteral("[")},
        {QStringLiteral("\\rbrack"), QStringLiteral("]")},
        {QStringLiteral("\\lfloor"), u(0x230A)},
        {QStringLiteral("\\rfloor"), u(0x230B)},
        {QStringLiteral("\\lceil"), u(0x2308)},
        {QStringLiteral("\\rceil"), u(0x2309)},
        {QStringLiteral("\\langle"), u(0x27E8)},
        {QStringLiteral("\\rangle"), u(0x27E9)},
        {QStringLiteral("\\vert"), QStringLiteral("|")},
        {QStringLiteral("\\lvert"), QStringLiteral("|")},
        {QStringLiteral("\\rvert"), QStringLiteral("|")},
        {QStringLiteral("\\|"), u(0x2016)},
        {QStringLiteral("\\Vert"), u(0x2016)},
        {QStringLiteral("\\lVert"), u(0x2016)},
        {QStringLiteral("\\rVert"), u(0x2016)},
    };
    return d;
}

// Matrix-like environments with their left and right delimiters, in the same notation that
// readDelimiter returns. "." is LaTeX's mark for no delimiter, so cases has a brace on the left
// and nothing on the right.
const QHash<QString, std::pair<QString, QString>> &environments()
{
    static const QHash<QString, std::pair<QString, QString>> envs = {
        {QStringLiteral("matrix"), {QStringLiteral("."), QStringLiteral(".")}},
        {QStringLiteral("pmatrix"), {QStringLiteral("("), QStringLiteral(")")}},
        {QStringLiteral("bmatrix"), {QStringLiteral("["), QStringLiteral("]")}},
        {QStringLiteral("Bmatrix"), {QStringLiteral("{"), QStringLiteral("}")}},
        {QStringLiteral("vmatrix"), {QStringLiteral("|"), QStringLiteral("|")}},
        {QStringLiteral("Vmatrix"), {u(0x2016), u(0x2016)}},
        {QStringLiteral("cases"), {QStringLiteral("{"), QStringLiteral(".")}},
    };
    return envs;
}

// ASCII only, on purpose different from QChar::isLetter: in "\pi" followed by a Cyrillic letter
// the command name must end before that letter.
bool isLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The class defaults to Ord. Callers pass another one where the node is an operator, a relation or
// an inner construct.
std::unique_ptr<Node> makeNode(NodeKind kind, AtomClass cls = AtomClass::Ord)
{
    auto n = std::make_unique<Node>();
    n->kind = kind;
    n->cls = cls;
    return n;
}

std::unique_ptr<Node> makeSpace(qreal em)
{
    auto n = makeNode(NodeKind::Space);
    n->width = em;
    return n;
}

// Sets the colour on nodes of this list that have none yet. Inner colour commands finish first, so
// their choice survives an outer one: in \textcolor{red}{a \textcolor{blue}{b}} b is already blue
// when red is applied, and just a turns red. Contents of the nodes are not visited.
void applyColor(NodeList &list, const QColor &color)
{
    for (auto &n : list) {
        if (!n->color)
            n->color = color;
    }
}

// \mathrm and friends change the face of the plain symbols inside their argument.
void applyFace(NodeList &list, std::optional<SymbolFace> face, bool bold)
{
    for (auto &n : list) {
        if (n->kind == NodeKind::Symbol) {
            // No face means that the command changes weight alone, as \bm does. Symbols with the
            // Ams face keep it whatever the command asks for.
            if (face && n->face != SymbolFace::Ams)
                n->face = *face;
            // Bold is only ever added, so an inner \mathbf stays bold inside an outer \mathrm.
            n->bold = n->bold || bold;
        } else if (n->kind == NodeKind::Group) {
            applyFace(n->body, face, bold);
        } else if (n->kind == NodeKind::Text || n->kind == NodeKind::OpName) {
            n->bold = n->bold || bold;
        }
    }
}

// Holds the cursor and the depth counters for one run over one text. After a ParseError the object
// is left mid-parse and must be thrown away, which parseLatex does by creating it inside its try
// block.
class Parser {
public:
    explicit Parser(const QString &text) : m_s(text) {}

    // No stop flags, so this list can end only at the end of the text; a stray '}', '&' or \right
    // becomes an error.
    NodeList parseTop() { return parseList(0); }

private:
    // Tokens that may end a list, as bits that can be combined: a matrix cell passes Cell | End. A
    // nested construct starts with its own set and doesn't inherit the outer one, so '&' inside
    // braces is an error even within a matrix. Cell covers both '&' and a double backslash.
    enum Stop : unsigned { Brace = 1, Cell = 2, Right = 4, End = 8, Bracket = 16 };

    // Counts nested lists (groups, arguments, bodies) against kMaxNesting and every recursive step
    // against kMaxRecursion, so neither deep groups nor long chains exhaust the stack.
    struct DepthGuard {
        explicit DepthGuard(Parser *p, bool list = false) : parser(p), isList(list)
        {
            // Both counters go up before the check, so fail() must be the way out here. If it
            // throws, the destructor doesn't run and the counts stay raised, which has no effect
            // since the whole parse is abandoned. A chain such as \sqrt\sqrt\sqrt x opens no list
            // but adds two levels per \sqrt, one in parseItem and one in parseArgument, and so
            // meets kMaxRecursion instead of kMaxNesting.
            if (++parser->m_depth > kMaxRecursion || (isList && ++parser->m_lists > kMaxNesting))
                parser->fail(QStringLiteral("The formula is nested too deeply"));
        }
        ~DepthGuard()
        {
            --parser->m_depth;
            if (isList)
                --parser->m_lists;
        }
        DepthGuard(const DepthGuard &) = delete;
        DepthGuard &operator=(const DepthGuard &) = delete;
        Parser *parser;
        bool isList;
    };

    // Reports the current cursor, so the place in the code where it is called decides the error
    // position: after readCommand it points behind the command. Being noreturn, it lets functions
    // with a result end in a call to it.
    [[noreturn]] void fail(const QString &message) const { throw ParseError{message, m_pos}; }

    bool atEnd() const { return m_pos >= m_s.size(); }
    // Needs a position inside the text. Callers check atEnd first or rely on parseList having
    // stopped at a token.
    QChar cur() const { return m_s.at(m_pos); }

    void skipSpaces()
    {
        while (!atEnd() && cur().isSpace())
            ++m_pos;
    }

    // The command at the position without consuming it; empty when there is none.
    QString peekCommand() const
    {
        // The result includes the backslash. A run of ASCII letters forms one name, so "\alpha1"
        // gives "\alpha"; otherwise exactly one unit is taken, which makes a double backslash or
        // "\," a command of its own.
        if (atEnd() || cur() != QLatin1Char('\\'))
            return {};
        int end = m_pos + 1;
        // A single backslash as result marks the one at the very end of the text. It differs from
        // the line break, which comes back as two backslashes, and readCommand turns it into an
        // error.
        if (end >= m_s.size())
            return QStringLiteral("\\");
        if (isLetter(m_s.at(end))) {
            while (end < m_s.size() && isLetter(m_s.at(end)))
                ++end;
        } else {
            ++end;
        }
        return m_s.mid(m_pos, end - m_pos);
    }

    // Consumes the command but not the spaces after it; parseList and the argument readers skip
    // those themselves. Where there is no command it returns an empty string and doesn't move.
    QString readCommand()
    {
        const QString name = peekCommand();
        if (name == QLatin1String("\\"))
            fail(QStringLiteral("A backslash ends the formula"));
        m_pos += name.size();
        return name;
    }

    void expect(QChar c, const QString &message)
    {
        if (atEnd() || cur() != c)
            fail(message);
        ++m_pos;
    }

    // Collects items until a token in stops. On return the cursor is either on that token, still
    // unread, or at the end of the text when stops is 0. Leaving the token unread lets \color and
    // \displaystyle parse the rest of the enclosing list with the same stops: their inner list
    // ends at the token, and the outer loop then sees it as well.
    NodeList parseList(unsigned stops)
    {
        DepthGuard guard(this, true);
        NodeList list;
        for (;;) {
            skipSpaces();
            if (atEnd()) {
                // Running out of text is an error for each construct that needs a closer, with a
                // message that names it. Cell has no test of its own because it is passed together
                // with End.
                if (stops & Brace)
                    fail(QStringLiteral("Unbalanced braces: a '}' is missing"));
                if (stops & Right)
                    fail(QStringLiteral("\\left without \\right"));
                if (stops & End)
                    fail(QStringLiteral("\\begin without \\end"));
                if (stops & Bracket)
                    fail(QStringLiteral("A ']' is missing"));
                return list;
            }
            const QChar c = cur();
            if (c == QLatin1Char('}')) {
                if (stops & Brace)
                    return list;
                fail(QStringLiteral("Unbalanced braces: unexpected '}'"));
            }
            // Without the Bracket flag ']' is no stop and falls through to parseItem as an
            // ordinary closing symbol. That is why \sqrt[{]}]{x} works: the inner braces start a
            // list that doesn't stop at ']'.
            if (c == QLatin1Char(']') && (stops & Bracket))
                return list;
            if (c == QLatin1Char('&')) {
                if (stops & Cell)
                    return list;
                fail(QStringLiteral("'&' outside a matrix"));
            }
            // Only the three structural commands are examined here, and peekCommand leaves them
            // unread for the caller. Other commands go on to parseItem.
            if (c == QLatin1Char('\\')) {
                const QString name = peekCommand();
                if (name == QLatin1String("\\\\")) {
                    if (stops & Cell)
                        return list;
                    fail(QStringLiteral("Line break outside a matrix"));
                }
                if (name == QLatin1String("\\right")) {
                    if (stops & Right)
                        return list;
                    fail(QStringLiteral("\\right without \\left"));
                }
                if (name == QLatin1String("\\end")) {
                    if (stops & End)
                        return list;
                    fail(QStringLiteral("\\end without \\begin"));
                }
            }
            parseItem(list, stops);
        }
    }

    // One argument: a braced group or a single item.
    // An optional "[…]" argument (a root's index, an arrow's lower label); empty when absent.
    NodeList parseOptionalBracket()
    {
        skipSpaces();
        if (atEnd() || cur() != QLatin1Char('['))
            return {};
        ++m_pos;
        NodeList list = parseList(Bracket);
        // parseList(Bracket) returns only when it stands on ']', so the step over it needs no
        // check. An empty "[]" gives the same result as no bracket at all.
        ++m_pos;
        return list;
    }

    // Without braces an argument is one item, so \frac12 reads 1 and then 2. With braces the
    // contents come back as a bare list, without a Group node around them.
    NodeList parseArgument()
    {
        DepthGuard guard(this);
        skipSpaces();
        if (atEnd())
            fail(QStringLiteral("An argument is missing at the end"));
        NodeList list;
        const QChar c = cur();
        if (c == QLatin1Char('{')) {
            ++m_pos;
            list = parseList(Brace);
            ++m_pos;
            return list;
        }
        // These characters can't begin an argument. Catching them here gives a clear message for
        // input like x^_2 and keeps '}' and '&' from being read as symbols by parseItem.
        if (c == QLatin1Char('}') || c == QLatin1Char('&') || c == QLatin1Char('^') ||
            c == QLatin1Char('_') || c == QLatin1Char('\''))
            fail(QStringLiteral("An argument is missing before '%1'").arg(c));
        const QString name = peekCommand();
        if (name == QLatin1String("\\\\") || name == QLatin1String("\\right") ||
            name == QLatin1String("\\end"))
            fail(QStringLiteral("An argument is missing before %1").arg(name));
        // The item is parsed with no stops, since a single unbraced argument has no closing token.
        parseItem(list, 0);
        return list;
    }

    // Hangs a script on the last node of the list, which is why the base must already have been
    // parsed. Superscript and subscript have separate slots, so x_a^b and x^b_a give the same
    // node, while a second script of the same kind is an error.
    void attachScript(NodeList &list, bool superscript, NodeList script)
    {
        // With nothing to carry the script, as in "{}"-less input like ^2 at the start or after a
        // space command, an empty group becomes the base.
        if (list.empty() || list.back()->kind == NodeKind::Space)
            list.push_back(makeNode(NodeKind::Group));
        Node &base = *list.back();
        auto &slot = superscript ? base.sup : base.sub;
        if (slot)
            fail(superscript ? QStringLiteral("Double superscript") : QStringLiteral("Double subscript"));
        slot = std::move(script);
    }

    // Reads one item at the cursor and must not be called at the end of the text. It may add
    // several nodes, one or none: a comment adds nothing, and a script changes the node before it.
    // stops is needed only by commands that take in the rest of the enclosing list.
    void parseItem(NodeList &list, unsigned stops)
    {
        DepthGuard guard(this);
        const QChar c = cur();
        if (c == QLatin1Char('^') || c == QLatin1Char('_')) {
            ++m_pos;
            attachScript(list, c == QLatin1Char('^'), parseArgument());
            return;
        }
        // A run of primes and a following '^' form one superscript: f''^2 gets the script prime,
        // prime, 2. Attaching them separately would fail in attachScript as a double superscript.
        // The reverse order, f^2', does end in that error.
        if (c == QLatin1Char('\'')) {
            NodeList primes;
            while (!atEnd() && cur() == QLatin1Char('\'')) {
                auto p = makeNode(NodeKind::Symbol);
                p->text = u(0x2032);
                primes.push_back(std::move(p));
                ++m_pos;
            }
            skipSpaces();
            if (!atEnd() && cur() == QLatin1Char('^')) {
                ++m_pos;
                for (auto &n : parseArgument())
                    primes.push_back(std::move(n));
            }
            attachScript(list, true, std::move(primes));
            return;
        }
        if (c == QLatin1Char('{')) {
            ++m_pos;
            auto group = makeNode(NodeKind::Group);
            group->body = parseList(Brace);
            ++m_pos;
            list.push_back(std::move(group));
            return;
        }
        // A comment runs to the end of the line. The newline itself is left for skipSpaces in
        // parseList.
        if (c == QLatin1Char('%')) {
            while (!atEnd() && cur() != QLatin1Char('\n'))
                ++m_pos;
            return;
        }
        if (c == QLatin1Char('\\')) {
            parseCommand(list, stops);
            return;
        }
        if (c == QLatin1Char('#') || c == QLatin1Char('$'))
            fail(QStringLiteral("Unexpected '%1'").arg(c));
        if (c == QLatin1Char('~')) {
            ++m_pos;
            list.push_back(makeSpace(1.0 / 3));
            return;
        }
        char32_t code = c.unicode();
        // Joins a surrogate pair into one code point, so that symbolForChar sees the whole
        // character. The cursor moves by two in that case, once here and once below.
        if (c.isHighSurrogate() && m_pos + 1 < m_s.size() && m_s.at(m_pos + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, m_s.at(m_pos + 1));
            ++m_pos;
        }
        ++m_pos;
        list.push_back(symbolNode(symbolForChar(code)));
    }

    std::unique_ptr<Node> symbolNode(const SymbolInfo &info)
    {
        auto n = makeNode(NodeKind::Symbol, info.cls);
        n->text = info.text;
        n->face = info.face;
        n->negated = info.negated;
        return n;
    }

    // Reads up to the first '}' and trims the word, with no support for nested braces. It serves
    // names, colours and sizes, which contain none.
    QString readBraceWord(const QString &what)
    {
        skipSpaces();
        expect(QLatin1Char('{'), QStringLiteral("%1 needs a braced argument").arg(what));
        const int close = m_s.indexOf(QLatin1Char('}'), m_pos);
        if (close < 0)
            fail(QStringLiteral("Unbalanced braces: a '}' is missing"));
        const QString word = m_s.mid(m_pos, close - m_pos).trimmed();
        m_pos = close + 1;
        return word;
    }

    QColor readColor(const QString &what)
    {
        const QString word = readBraceWord(what);
        static const QRegularExpression hex(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
        static const QRegularExpression shortHex(QStringLiteral("^#[0-9a-fA-F]{3}$"));
        static const QRegularExpression name(QStringLiteral("^[A-Za-z]+$"));
        // Six hex digits work with or without '#', and this test comes first, so a six-letter word
        // made up of a to f is read as hex. The three-digit form needs its '#', and colour names
        // must consist of letters.
        if (const auto m = hex.match(word); m.hasMatch())
            return QColor::fromString(QLatin1Char('#') + m.captured(1));
        if (shortHex.match(word).hasMatch() ||
            (name.match(word).hasMatch() && QColor::isValidColorName(word)))
            return QColor::fromString(word);
        fail(QStringLiteral("Unknown colour '%1'").arg(word));
    }

    qreal readDimension(const QString &what)
    {
        const QString word = readBraceWord(what);
        return toEm(word);
    }

    // Converts a size to em, taking 10pt as 1em: "2.5mm" becomes 2.5 * 0.28453, about 0.71. The
    // unit is required, so "12" alone is rejected.
    qreal toEm(const QString &word)
    {
        static const QRegularExpression dim(
            QStringLiteral("^([+-]?(?:\\d+\\.?\\d*|\\.\\d+))\\s*(em|ex|pt|bp|mu|mm|cm|in|px)$"));
        const auto m = dim.match(word.trimmed());
        if (!m.hasMatch())
            fail(QStringLiteral("Invalid size '%1'").arg(word));
        const qreal value = m.captured(1).toDouble();
        // Must list the same units as the pattern above. A unit that matched there but was absent
        // here would silently give 0, the default of value().
        static const QHash<QString, qreal> perUnit = {
            {QStringLiteral("em"), 1.0},
            {QStringLiteral("ex"), 0.431},
            {QStringLiteral("pt"), 0.1},
            {QStringLiteral("px"), 0.1},
            {QStringLiteral("bp"), 0.1 * 72.27 / 72},
            {QStringLiteral("mu"), 1.0 / 18},
            {QStringLiteral("mm"), 0.28453},
            {QStringLiteral("cm"), 2.8453},
            {QStringLiteral("in"), 7.227},
        };
        const qreal em = value * perUnit.value(m.captured(2));
        // Bounds both directions, as negative sizes are valid for \hspace and for the raise of
        // \rule.
        if (std::abs(em) > 100)
            fail(QStringLiteral("Size '%1' is too large").arg(word));
        return em;
    }

    // The raw text of a \text argument, with TeX escapes resolved.
    QString readTextArgument(const QString &what)
    {
        skipSpaces();
        if (atEnd())
            fail(QStringLiteral("%1 needs an argument").arg(what));
        if (cur() != QLatin1Char('{')) {
            const QString one = m_s.mid(m_pos, 1);
            ++m_pos;
            return one;
        }
        ++m_pos;
        QString out;
        // Nested braces are counted to find the closing one but are not copied: \text{a{b}c} gives
        // "abc". A loop with a counter is enough here, so deep braces in text use no stack.
        int depth = 1;
        while (!atEnd()) {
            const QChar c = cur();
            if (c == QLatin1Char('{')) {
                ++depth;
                ++m_pos;
            } else if (c == QLatin1Char('}')) {
                ++m_pos;
                if (--depth == 0)
                    return out;
            } else if (c == QLatin1Char('\\')) {
                const QString name = readCommand();
                static const QString escapes = QStringLiteral("{}%$&#_");
                // Escaped special characters lose their backslash. Apart from these, two spaces
                // and \textbackslash, commands are refused, because a Text node holds a plain
                // string and couldn't carry them.
                if (name.size() == 2 && escapes.contains(name.at(1)))
                    out += name.at(1);
                else if (name == QLatin1String("\\ ") || name == QLatin1String("\\,"))
                    out += QLatin1Char(' ');
                else if (name == QLatin1String("\\textbackslash"))
                    out += QLatin1Char('\\');
                else
                    fail(QStringLiteral("%1 is not allowed inside %2").arg(name, what));
            } else if (c == QLatin1Char('$')) {
                fail(QStringLiteral("'$' is not allowed inside %1").arg(what));
            } else {
                // '~' and a line break become ordinary spaces, so text stays on one line. Other
                // spaces are kept as typed, unlike in math, where parseList skips them.
                out += (c == QLatin1Char('~') || c == QLatin1Char('\n')) ? QLatin1Char(' ') : c;
                ++m_pos;
            }
        }
        fail(QStringLiteral("Unbalanced braces: a '}' is missing"));
    }

    // Returns the delimiter in one normal form, so that typed '<' and \langle both give U+27E8 and
    // U+2223 gives "|". "." is kept as the empty delimiter. after is used just for the error
    // message.
    QString readDelimiter(const QString &after)
    {
        skipSpaces();
        if (atEnd())
            fail(QStringLiteral("A delimiter is missing after %1").arg(after));
        if (cur() == QLatin1Char('\\')) {
            const QString name = readCommand();
            const auto found = delimiterCommands().constFind(name);
            if (found == delimiterCommands().cend())
                fail(QStringLiteral("%1 is not a delimiter").arg(name));
            return *found;
        }
        const QChar c = cur();
        static const QString plain = QStringLiteral("()[]|/.");
        ++m_pos;
        if (plain.contains(c))
            return QString(c);
        if (c == QLatin1Char('<'))
            return u(0x27E8);
        if (c == QLatin1Char('>'))
            return u(0x27E9);
        if (c.unicode() == 0x2016 || c.unicode() == 0x2223)
            return c.unicode() == 0x2016 ? u(0x2016) : QStringLiteral("|");
        // Steps back so that the error position points at the offending character and not behind
        // it.
        --m_pos;
        fail(QStringLiteral("'%1' is not a delimiter").arg(c));
    }

    // Called with \begin already consumed. Rows may differ in their number of cells, as nothing
    // here evens them out. An empty environment still gets one row with one empty cell.
    void parseMatrix(NodeList &list)
    {
        const QString env = readBraceWord(QStringLiteral("\\begin"));
        const auto found = environments().constFind(env);
        if (found == environments().cend())
            fail(QStringLiteral("Unknown environment '%1'").arg(env));
        auto m = makeNode(NodeKind::Matrix, AtomClass::Inner);
        m->text = env;
        m->left = found->first;
        m->right = found->second;
        std::vector<NodeList> row;
        for (;;) {
            row.push_back(parseList(Cell | End));
            if (cur() == QLatin1Char('&')) {
                ++m_pos;
                continue;
            }
            const QString name = readCommand();
            if (name == QLatin1String("\\\\")) {
                m->rows.push_back(std::move(row));
                // The vector was moved from, and clear() brings it back to a known empty state
                // before the next row.
                row.clear();
                continue;
            }
            const QString closing = readBraceWord(QStringLiteral("\\end"));
            // The environment names must match, so \begin{pmatrix} can't be closed by
            // \end{bmatrix}.
            if (closing != env)
                fail(QStringLiteral("\\begin{%1} is closed by \\end{%2}").arg(env, closing));
            break;
        }
        // A line break right before \end adds no row.
        if (!(row.size() == 1 && row.front().empty() && !m->rows.empty()))
            m->rows.push_back(std::move(row));
        list.push_back(std::move(m));
    }

    // Consumes the command and appends its node. Single-symbol, spacing and operator words are
    // looked up first, then the structural words are compared one by one, and whatever remains is
    // an error. A new command therefore has to be absent from the earlier tables or its branch
    // would not be reached.
    void parseCommand(NodeList &list, unsigned stops)
    {
        const QString name = readCommand();
        const QString word = name.mid(1);

        // Control symbols: a backslash and one character that isn't an ASCII letter. Those not
        // listed, including a line break that arrives here as an argument of another command, end
        // in the default error.
        if (word.size() == 1 && !isLetter(word.at(0))) {
            const QChar c = word.at(0);
            switch (c.unicode()) {
            case ',':
                list.push_back(makeSpace(3.0 / 18));
                return;
            case ':':
            case '>':
                list.push_back(makeSpace(4.0 / 18));
                return;
            case ';':
                list.push_back(makeSpace(5.0 / 18));
                return;
            case '!':
                list.push_back(makeSpace(-3.0 / 18));
                return;
            case ' ':
            case '\t':
            case '\n':
                // A backslash followed by white space is a space as wide as '~' in parseItem, 1/3
                // em.
                list.push_back(makeSpace(1.0 / 3));
                return;
            case '{':
                list.push_back(symbolNode({QStringLiteral("{"), AtomClass::Open}));
                return;
            case '}':
                list.push_back(symbolNode({QStringLiteral("}"), AtomClass::Close}));
                return;
            case '|':
                list.push_back(symbolNode({u(0x2225), AtomClass::Ord}));
                return;
            case '%':
            case '$':
            case '#':
            case '&':
            case '_':
                list.push_back(symbolNode({QString(c), AtomClass::Ord}));
                return;
            default:
                fail(QStringLiteral("Unknown command %1").arg(name));
            }
        }

        if (const auto sym = symbolTable().constFind(word); sym != symbolTable().cend()) {
            list.push_back(symbolNode(*sym));
            return;
        }
        if (const auto sp = spacingWords().constFind(word); sp != spacingWords().cend()) {
            list.push_back(makeSpace(*sp));
            return;
        }
        if (const auto op = bigOperators().constFind(word); op != bigOperators().cend()) {
            auto n = makeNode(NodeKind::BigOp, AtomClass::Op);
            n->text = u(op->first);
            n->limitsInDisplay = op->second;
            list.push_back(std::move(n));
            return;
        }
        if (const auto op = operatorNames().constFind(word); op != operatorNames().cend()) {
            auto n = makeNode(NodeKind::OpName, AtomClass::Op);
            n->text = word;
            n->limitsInDisplay = *op;
            list.push_back(std::move(n));
            return;
        }
        // Changes the operator already in the list and adds no node. As scripts hang on the
        // operator node itself, it may also come after them: in \sum_a\limits the last node is
        // still the sum.
        if (word == QLatin1String("limits") || word == QLatin1String("nolimits")) {
            if (list.empty() ||
                (list.back()->kind != NodeKind::BigOp && list.back()->kind != NodeKind::OpName))
                fail(QStringLiteral("%1 must follow an operator").arg(name));
            list.back()->forcedLimits = word == QLatin1String("limits");
            return;
        }
        if (word == QLatin1String("frac") || word == QLatin1String("dfrac") ||
            word == QLatin1String("tfrac") || word == QLatin1String("binom") ||
            word == QLatin1String("dbinom") || word == QLatin1String("tbinom")) {
            const bool binom = word.endsWith(QLatin1String("binom"));
            auto n = makeNode(NodeKind::Frac, AtomClass::Inner);
            // Numerator first, then denominator; the two statements fix the order in which the
            // text is read. For \binom they are the upper and the lower entry, drawn without a bar
            // and between parentheses.
            n->body = parseArgument();
            n->second = parseArgument();
            n->hasBar = !binom;
            n->left = binom ? QStringLiteral("(") : QStringLiteral(".");
            n->right = binom ? QStringLiteral(")") : QStringLiteral(".");
            // 0 and 1 are the positions of displaystyle and textstyle in the styles list further
            // down, so that order must not change on its own. \frac and \binom begin with neither
            // letter and keep the default style.
            if (word.startsWith(QLatin1Char('d')))
                n->forcedStyle = 0;
            else if (word.startsWith(QLatin1Char('t')))
                n->forcedStyle = 1;
            list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("sqrt")) {
            auto n = makeNode(NodeKind::Sqrt);
            // The index comes before the radicand in the text, so it has to be read first:
            // \sqrt[3]{x} puts 3 into second and x into body.
            n->second = parseOptionalBracket();
            n->body = parseArgument();
            list.push_back(std::move(n));
            return;
        }
        static const QStringList accents = {
            QStringLiteral("vec"),
            QStringLiteral("bar"),
            QStringLiteral("overline"),
            QStringLiteral("underline"),
            QStringLiteral("hat"),
            QStringLiteral("widehat"),
            QStringLiteral("tilde"),
            QStringLiteral("widetilde"),
            QStringLiteral("dot"),
            QStringLiteral("ddot"),
            QStringLiteral("overrightarrow"),
        };
        // One node kind serves these commands, with the command word in text telling which mark is
        // meant.
        if (accents.contains(word)) {
            auto n = makeNode(NodeKind::Accent);
            n->text = word;
            n->body = parseArgument();
            list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("left")) {
            auto n = makeNode(NodeKind::LeftRight, AtomClass::Inner);
            n->left = readDelimiter(name);
            n->body = parseList(Right);
            // The list ended on \right, still unread, so this call consumes it and leaves the
            // cursor at the closing delimiter.
            readCommand();
            n->right = readDelimiter(QStringLiteral("\\right"));
            list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("begin")) {
            parseMatrix(list);
            return;
        }
        if (word == QLatin1String("operatorname")) {
            bool limits = false;
            // The star counts only directly after the name, as in \operatorname*{argmax}, and asks
            // for limits below and above in display style.
            if (!atEnd() && cur() == QLatin1Char('*')) {
                limits = true;
                ++m_pos;
            }
            auto n = makeNode(NodeKind::OpName, AtomClass::Op);
            n->text = readTextArgument(name).simplified();
            if (n->text.isEmpty())
                fail(QStringLiteral("\\operatorname needs a name"));
            n->limitsInDisplay = limits;
            list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("bmod") || word == QLatin1String("mod")) {
            // An OpName with class Bin, so that "mod" is treated as a binary operator and not as a
            // function name like \sin.
            auto n = makeNode(NodeKind::OpName, AtomClass::Bin);
            n->text = QStringLiteral("mod");
            list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("xrightarrow") || word == QLatin1String("xleftarrow")) {
            auto n = makeNode(NodeKind::XArrow, AtomClass::Rel);
            n->text = word == QLatin1String("xrightarrow") ? QStringLiteral("right") : QStringLiteral("left");
            // For both arrows the optional bracket is the lower label and the required argument
            // the upper one.
            n->second = parseOptionalBracket();
            n->body = parseArgument();
            list.push_back(std::move(n));
            return;
        }
        static const QStringList texts = {
            QStringLiteral("text"),   QStringLiteral("textrm"), QStringLiteral("textnormal"),
            QStringLiteral("textup"), QStringLiteral("mbox"),   QStringLiteral("textbf"),
            QStringLiteral("textit"),
        };
        if (texts.contains(word)) {
            auto n = makeNode(NodeKind::Text);
            n->text = readTextArgument(name);
            n->bold = word == QLatin1String("textbf");
            n->face = word == QLatin1String("textit") ? SymbolFace::Italic : SymbolFace::Upright;
            list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("mathrm") || word == QLatin1String("mathbf") ||
            word == QLatin1String("mathit") || word == QLatin1String("mathnormal") ||
            word == QLatin1String("boldsymbol") || word == QLatin1String("bm")) {
            // The group keeps the styled contents together as one atom, so a script after
            // \mathrm{ab} belongs to the whole and not to b.
            auto n = makeNode(NodeKind::Group);
            n->body = parseArgument();
            // Stays empty for \mathnormal, \boldsymbol and \bm, which leave the faces as they are.
            // The last two still make the contents bold.
            std::optional<SymbolFace> face;
            if (word == QLatin1String("mathrm") || word == QLatin1String("mathbf"))
                face = SymbolFace::Upright;
            else if (word == QLatin1String("mathit"))
                face = SymbolFace::Italic;
            applyFace(n->body, face,
                      word == QLatin1String("mathbf") || word == QLatin1String("boldsymbol") ||
                          word == QLatin1String("bm"));
            list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("textcolor")) {
            const QColor color = readColor(name);
            NodeList body = parseArgument();
            applyColor(body, color);
            // The nodes go straight into the list without a group, so they keep their classes, and
            // a script after the closing brace attaches to the last of them.
            for (auto &n : body)
                list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("color")) {
            const QColor color = readColor(name);
            // \color reaches to the end of the enclosing group, cell or bracket, which is why it
            // parses on with the caller's stops. In \color{red} a \color{blue} b the inner call
            // has coloured b before applyColor runs for red, so b stays blue.
            NodeList rest = parseList(stops);
            applyColor(rest, color);
            for (auto &n : rest)
                list.push_back(std::move(n));
            return;
        }
        static const QStringList styles = {
            QStringLiteral("displaystyle"),
            QStringLiteral("textstyle"),
            QStringLiteral("scriptstyle"),
            QStringLiteral("scriptscriptstyle"),
        };
        if (styles.contains(word)) {
            auto n = makeNode(NodeKind::Group);
            // The index in the list is the style number: 0 for display down to 3 for scriptscript.
            n->forcedStyle = int(styles.indexOf(word));
            n->body = parseList(stops);
            list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("rule")) {
            auto n = makeNode(NodeKind::Rule);
            skipSpaces();
            if (!atEnd() && cur() == QLatin1Char('[')) {
                const int close = m_s.indexOf(QLatin1Char(']'), m_pos);
                if (close < 0)
                    fail(QStringLiteral("A ']' is missing"));
                // The optional lift in brackets may be negative, which lowers the rule; the check
                // below covers width and height alone.
                n->raise = toEm(m_s.mid(m_pos + 1, close - m_pos - 1));
                m_pos = close + 1;
            }
            n->width = readDimension(name);
            n->height = readDimension(name);
            if (n->width < 0 || n->height < 0)
                fail(QStringLiteral("\\rule needs sizes that are not negative"));
            list.push_back(std::move(n));
            return;
        }
        if (word == QLatin1String("hspace")) {
            if (!atEnd() && cur() == QLatin1Char('*'))
                ++m_pos;
            list.push_back(makeSpace(readDimension(name)));
            return;
        }
        if (word == QLatin1String("not")) {
            skipSpaces();
            // parseItem reads the current character without a check, so the end of the text must
            // be ruled out first.
            if (atEnd())
                fail(QStringLiteral("\\not needs a symbol after it"));
            NodeList one;
            parseItem(one, 0);
            // One plain symbol is required. \not\frac12 or \not\sum fail here, since a fraction or
            // a big operator is no Symbol node.
            if (one.size() != 1 || one.front()->kind != NodeKind::Symbol)
                fail(QStringLiteral("\\not needs a symbol after it"));
            one.front()->negated = true;
            // The class becomes Rel whatever it was before, so the struck symbol is spaced as a
            // relation.
            one.front()->cls = AtomClass::Rel;
            list.push_back(std::move(one.front()));
            return;
        }
        fail(QStringLiteral("Unknown command %1").arg(name));
    }

    // A reference, not a copy: the text must outlive the parser. In parseLatex the caller's string
    // does.
    const QString &m_s;
    int m_pos = 0;
    int m_depth = 0;
    int m_lists = 0;
};

} // namespace

// Entry point. On failure nodes is empty and error holds the message with its position; a result
// never mixes nodes with an error. An empty formula is valid and gives no nodes.
ParseOutcome parseLatex(const QString &latex)
{
    ParseOutcome out;
    // Checked before parsing starts, so overlong text costs no work. A text of exactly
    // kMaxLatexLength units is still accepted.
    if (latex.size() > kMaxLatexLength) {
        out.error = QStringLiteral("The formula is too long");
        out.errorPosition = kMaxLatexLength;
        return out;
    }
    try {
        Parser parser(latex);
        out.nodes = parser.parseTop();
    } catch (const ParseError &e) {
        out.nodes.clear();
        out.error = e.message;
        out.errorPosition = e.position;
    }
    return out;
}

} // namespace mathrender::detail
