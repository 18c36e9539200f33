/*
 * Turns formula LaTeX into one line of Unicode text by rewriting a single string with regular
 * expressions instead of building a tree. latexToReadable flattens matrices first, then swaps
 * symbol commands for characters, then resolves braced constructs from the inside out in repeated
 * rounds, and ends by clearing leftover backslashes and grouping braces; each stage relies on the
 * ones before it. Fractions stay in the result as private-use marker characters, which pieces
 * splits into runs and fractions and stripFractionsForMeasure flattens to a/b. The lookup tables
 * and patterns are built on first use and only read after that.
 */
#include "formula/readable_math.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>
#include <utility>

namespace {

using namespace ReadableMath;

// Braces that the text shows, kept apart from the grouping braces that go at the end.
constexpr QChar kOpenBrace = QChar(0xE004);
constexpr QChar kCloseBrace = QChar(0xE005);

// The two strings are paired by index, so they must keep the same length and order, with every
// character a single UTF-16 unit. There is no entry for q or for capitals; a text holding one of
// them fails mapsWhole.
const QHash<QChar, QChar> &superMap()
{
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> m;
        const QString from = QStringLiteral("0123456789+-=()abcdefghijklmnoprstuvwxyz");
        const QString to = QString::fromUtf8("⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻⁼⁽⁾ᵃᵇᶜᵈᵉᶠᵍʰⁱʲᵏˡᵐⁿᵒᵖʳˢᵗᵘᵛʷˣʸᶻ");
        for (qsizetype i = 0; i < from.size(); ++i)
            m.insert(from[i], to[i]);
        return m;
    }();
    return map;
}

// Paired by index like superMap, but with fewer letters: b, c and y, for example, can be raised
// and not lowered.
const QHash<QChar, QChar> &subMap()
{
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> m;
        const QString from = QStringLiteral("0123456789+-=()aehijklmnoprstuvx");
        const QString to = QString::fromUtf8("₀₁₂₃₄₅₆₇₈₉₊₋₌₍₎ₐₑₕᵢⱼₖₗₘₙₒₚᵣₛₜᵤᵥₓ");
        for (qsizetype i = 0; i < from.size(); ++i)
            m.insert(from[i], to[i]);
        return m;
    }();
    return map;
}

// Works character by character, and one without an entry stays as it is: with superMap, "2q"
// becomes "²q". rootSign and the limits of big operators avoid such a mix by asking mapsWhole
// first.
QString mapped(const QString &text, const QHash<QChar, QChar> &map)
{
    QString out = text;
    for (QChar &c : out)
        c = map.value(c, c);
    return out;
}

// An empty text passes, so a big operator with two blank limits comes out as the bare sign. A
// space has no entry, so "i = 1" fails where "i=1" passes.
bool mapsWhole(const QString &text, const QHash<QChar, QChar> &map)
{
    for (QChar c : text) {
        if (!map.contains(c))
            return false;
    }
    return true;
}

// Applied in order; a longer command always comes before a shorter one that begins it.
const QList<std::pair<QString, QString>> &symbolTable()
{
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("\\pi"), QString::fromUtf8("π")},
        {QStringLiteral("\\times"), QString::fromUtf8("×")},
        {QStringLiteral("\\div"), QString::fromUtf8("÷")},
        {QStringLiteral("\\cdots"), QString::fromUtf8("⋯")},
        {QStringLiteral("\\cdot"), QString::fromUtf8("·")},
        {QStringLiteral("\\pm"), QString::fromUtf8("±")},
        {QStringLiteral("\\mp"), QString::fromUtf8("∓")},
        {QStringLiteral("\\leq"), QString::fromUtf8("≤")},
        {QStringLiteral("\\leftarrow"), QString::fromUtf8("←")},
        {QStringLiteral("\\left."), QString()},
        {QStringLiteral("\\left"), QString()},
        {QStringLiteral("\\le"), QString::fromUtf8("≤")},
        {QStringLiteral("\\geq"), QString::fromUtf8("≥")},
        {QStringLiteral("\\ge"), QString::fromUtf8("≥")},
        {QStringLiteral("\\neq"), QString::fromUtf8("≠")},
        {QStringLiteral("\\approx"), QString::fromUtf8("≈")},
        {QStringLiteral("\\infty"), QString::fromUtf8("∞")},
        {QStringLiteral("\\alpha"), QString::fromUtf8("α")},
        {QStringLiteral("\\beta"), QString::fromUtf8("β")},
        {QStringLiteral("\\gamma"), QString::fromUtf8("γ")},
        {QStringLiteral("\\delta"), QString::fromUtf8("δ")},
        {QStringLiteral("\\theta"), QString::fromUtf8("θ")},
        {QStringLiteral("\\lambda"), QString::fromUtf8("λ")},
        {QStringLiteral("\\mu"), QString::fromUtf8("μ")},
        {QStringLiteral("\\sigma"), QString::fromUtf8("σ")},
        {QStringLiteral("\\phi"), QString::fromUtf8("φ")},
        {QStringLiteral("\\omega"), QString::fromUtf8("ω")},
        {QStringLiteral("\\Delta"), QString::fromUtf8("Δ")},
        {QStringLiteral("\\Sigma"), QString::fromUtf8("Σ")},
        {QStringLiteral("\\Omega"), QString::fromUtf8("Ω")},
        {QStringLiteral("\\Gamma"), QString::fromUtf8("Γ")},
        {QStringLiteral("\\rightarrow"), QString::fromUtf8("→")},
        {QStringLiteral("\\right."), QString()},
        {QStringLiteral("\\right"), QString()},
        {QStringLiteral("\\,"), QString()},
        {QStringLiteral("\\!"), QString()},
        {QStringLiteral("\\ "), QStringLiteral(" ")},
        // The rest of what the formula keyboard writes.
        {QStringLiteral("\\varepsilon"), QString::fromUtf8("ε")},
        {QStringLiteral("\\epsilon"), QString::fromUtf8("ε")},
        {QStringLiteral("\\eta"), QString::fromUtf8("η")},
        {QStringLiteral("\\kappa"), QString::fromUtf8("κ")},
        {QStringLiteral("\\nu"), QString::fromUtf8("ν")},
        {QStringLiteral("\\rho"), QString::fromUtf8("ρ")},
        {QStringLiteral("\\tau"), QString::fromUtf8("τ")},
        {QStringLiteral("\\iiint"), QString::fromUtf8("∭")},
        {QStringLiteral("\\iint"), QString::fromUtf8("∬")},
        {QStringLiteral("\\oint"), QString::fromUtf8("∮")},
        {QStringLiteral("\\int"), QString::fromUtf8("∫")},
        {QStringLiteral("\\sum"), QString::fromUtf8("∑")},
        {QStringLiteral("\\prod"), QString::fromUtf8("∏")},
        {QStringLiteral("\\to"), QString::fromUtf8("→")},
        // The blank that ends a command is not part of the bracket's content.
        {QStringLiteral("\\lfloor "), QString::fromUtf8("⌊")},
        {QStringLiteral("\\lfloor"), QString::fromUtf8("⌊")},
        {QStringLiteral("\\rfloor"), QString::fromUtf8("⌋")},
        {QStringLiteral("\\lceil "), QString::fromUtf8("⌈")},
        {QStringLiteral("\\lceil"), QString::fromUtf8("⌈")},
        {QStringLiteral("\\rceil"), QString::fromUtf8("⌉")},
        {QStringLiteral("\\bmod"), QStringLiteral(" mod")},
        {QStringLiteral("\\mod"), QStringLiteral(" mod")},
        {QStringLiteral("\\%"), QStringLiteral("%")},
        {QStringLiteral("\\square"), QString::fromUtf8("□")},
        {QStringLiteral("\\{"), QString(kOpenBrace)},
        {QStringLiteral("\\}"), QString(kCloseBrace)},
        {QStringLiteral("\\|"), QString::fromUtf8("‖")},
        {QStringLiteral("\\lvert"), QStringLiteral("|")},
        {QStringLiteral("\\rvert"), QStringLiteral("|")},
        {QStringLiteral("\\vert"), QStringLiteral("|")},
        {QStringLiteral("\\langle"), QString::fromUtf8("⟨")},
        {QStringLiteral("\\rangle"), QString::fromUtf8("⟩")},
        {QStringLiteral("\\;"), QStringLiteral(" ")},
        {QStringLiteral("\\:"), QStringLiteral(" ")},
    };
    return table;
}

// Replaces every match of `pattern` by what `make` writes of it; whether anything was replaced.
bool replaceAll(QString &text, const QRegularExpression &pattern,
                const std::function<QString(const QRegularExpressionMatch &)> &make)
{
    // Matches are found in the unchanged text and the result is collected apart, so the offsets
    // stay valid and a replacement is not searched again within this call. Nested constructs
    // therefore need further calls.
    QString out;
    qsizetype last = 0;
    bool any = false;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        any = true;
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += make(match);
        last = match.capturedEnd();
    }
    if (!any)
        return false;
    out += QStringView(text).mid(last);
    text = std::move(out);
    return true;
}

// Decoded as UTF-8 because some patterns contain characters such as → and ∑.
QRegularExpression pattern(const char *source, QRegularExpression::PatternOptions options = {})
{
    return QRegularExpression(QString::fromUtf8(source), options);
}

// A part of a fraction holds no marker: an inner fraction is written as a/b.
QString fractionPart(const QString &part)
{
    // Complete inner fractions become a/b first, so the removal below only meets stray markers.
    // For \frac{\frac{1}{2}}{3} the outer numerator ends up as the plain text 1/2, and the first
    // bar and end after a start marker are then always its own.
    QString flat = stripFractionsForMeasure(part);
    flat.remove(kFractionStart).remove(kFractionBar).remove(kFractionEnd);
    return flat.trimmed();
}

QString script(const QString &body, const QHash<QChar, QChar> &map, QChar sign)
{
    // Markers have no raised or lowered form, so a body with a fraction is written out behind its
    // sign: x^{\frac{1}{2}} gives x^(1/2).
    if (body.contains(kFractionStart))
        return QString(sign) + u'(' + fractionPart(body) + u')';
    return mapped(body, map);
}

// Matrices and cases as one line: cells ", ", rows "; ", in the brackets of their environment.
QString matrixLine(const QString &env, const QString &body)
{
    QStringList rows;
    for (const QString &row : body.split(QStringLiteral("\\\\"))) {
        QStringList cells;
        for (const QString &cell : row.split(u'&'))
            cells.append(cell.trimmed());
        rows.append(cells.join(QStringLiteral(", ")));
    }
    const QString line = rows.join(QStringLiteral("; "));
    if (env == QLatin1String("pmatrix"))
        return u'(' + line + u')';
    if (env == QLatin1String("bmatrix"))
        return u'[' + line + u']';
    if (env == QLatin1String("vmatrix"))
        return u'|' + line + u'|';
    if (env == QLatin1String("Vmatrix"))
        return QString::fromUtf8("‖") + line + QString::fromUtf8("‖");
    // Placeholders instead of real braces: those would count as grouping, block the patterns that
    // exclude braces, and be dropped at the end of latexToReadable.
    if (env == QLatin1String("cases") || env == QLatin1String("Bmatrix"))
        return kOpenBrace + line + kCloseBrace;
    return line;
}

QString rootSign(const QString &index)
{
    const QString trimmed = index.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("2"))
        return QString::fromUtf8("√");
    if (trimmed == QLatin1String("3"))
        return QString::fromUtf8("∛");
    if (trimmed == QLatin1String("4"))
        return QString::fromUtf8("∜");
    // Other indices go in front of the sign, raised only if every character can be: n gives ⁿ√,
    // while N stays full size as N√.
    return (mapsWhole(trimmed, superMap()) ? mapped(trimmed, superMap()) : trimmed) + QString::fromUtf8("√");
}

// Enough rounds for any formula the editor writes; a pathological text stops here.
constexpr int kMaxRounds = 32;

} // namespace

namespace ReadableMath {

QString toSuperscript(const QString &text)
{
    return mapped(text, superMap());
}

QString toSubscript(const QString &text)
{
    return mapped(text, subMap());
}

namespace {
Piece textPiece(QString text)
{
    Piece piece;
    piece.text = std::move(text);
    return piece;
}
} // namespace

// Scans from marker to marker; "a", a fraction of 1 and 2, then "b" gives three pieces. It relies
// on parts without markers, since it pairs a start with the first bar and the first end that
// follow it.
QList<Piece> pieces(const QString &s)
{
    QList<Piece> out;
    qsizetype at = 0;
    while (at < s.size()) {
        const qsizetype start = s.indexOf(kFractionStart, at);
        if (start < 0) {
            out.append(textPiece(s.mid(at)));
            break;
        }
        // Adjacent fractions, or one at the very start, produce no empty run between them.
        if (start > at)
            out.append(textPiece(s.mid(at, start - at)));
        const qsizetype bar = s.indexOf(kFractionBar, start + 1);
        // The end is searched only behind the bar, so an end marker that comes too early does not
        // close the fraction.
        const qsizetype end = bar < 0 ? -1 : s.indexOf(kFractionEnd, bar + 1);
        if (end < 0) {
            // The unfinished remainder keeps its start marker and becomes its own piece, even if a
            // text run was appended just before it.
            out.append(textPiece(s.mid(start)));
            break;
        }
        // Fields in the order of Piece: text, fraction, numerator, denominator. The lengths leave
        // out the markers themselves.
        out.append({QString(), true, s.mid(start + 1, bar - start - 1), s.mid(bar + 1, end - bar - 1)});
        at = end + 1;
    }
    return out;
}

} // namespace ReadableMath

QString stripFractionsForMeasure(const QString &readable)
{
    // The numerator runs to the first bar and the denominator to the first end, so text around a
    // fraction is left alone.
    static const QRegularExpression fraction(QStringLiteral("\uE001([^\uE002]*)\uE002([^\uE003]*)\uE003"));
    QString out = readable;
    replaceAll(out, fraction,
               [](const QRegularExpressionMatch &m) { return m.captured(1) + u'/' + m.captured(2); });
    return out;
}

int countFractions(const QString &readable)
{
    return int(readable.count(kFractionStart));
}

QString latexToReadable(const QString &latex)
{
    // The body may not contain another \begin{, so the innermost environment matches first, and \1
    // demands an \end of the same name. The dot also matches line breaks because a matrix may span
    // several lines.
    static const QRegularExpression matrix =
        pattern(R"(\\begin\{([A-Za-z]*)\}((?:(?!\\begin\{).)*?)\\end\{\1\})",
                QRegularExpression::DotMatchesEverythingOption);
    // Like most patterns below, this one excludes braces from its arguments, so it matches only
    // once everything inside them has been resolved.
    static const QRegularExpression fraction = pattern(R"(\\frac\{([^{}]*)\}\{([^{}]*)\})");
    static const QRegularExpression root = pattern(R"(\\sqrt\{([^{}]*)\})");
    // The index may be braced (group 1) or bare (group 2).
    static const QRegularExpression nthRoot =
        pattern(R"(\\sqrt\[(?:\{([^{}]*)\}|([^{}\[\]]*))\]\{([^{}]*)\})");
    static const QRegularExpression binomial = pattern(R"(\\binom\{([^{}]*)\}\{([^{}]*)\})");
    // Looks for the arrow character, so it depends on the symbol table having replaced \to
    // already. \lim_{{x} \to {0}} gives lim(x→0).
    static const QRegularExpression limit = pattern(R"(\\lim_\{\{([^{}]*)\}\s*→\s*\{([^{}]*)\}\})");
    static const QRegularExpression arrow = pattern(R"(\\xrightarrow\{([^{}]*)\})");
    static const QRegularExpression bigLimits = pattern(R"(([∑∏∫∬∭∮])_\{([^{}]*)\}\^\{([^{}]*)\})");
    static const QRegularExpression superBraced = pattern(R"(\^\{([^{}]*)\})");
    static const QRegularExpression subBraced = pattern(R"(_\{([^{}]*)\})");
    // Unwraps commands such as \text{abc} to their argument. The constructs with rules of their
    // own are excluded because they may still be waiting: in \frac{1}{\sqrt{x}} the first round
    // resolves only the root, and unwrapping \frac{1} then would destroy the fraction.
    static const QRegularExpression otherCommand =
        pattern(R"(\\(?!(?:frac|sqrt|binom|lim|xrightarrow|begin|end)\b)[A-Za-z]+\{([^{}]*)\})");
    static const QRegularExpression superBare = pattern(R"(\^([0-9+\-]))");
    static const QRegularExpression subBare = pattern(R"(_([0-9+\-]))");
    static const QRegularExpression command = pattern(R"(\\([A-Za-z]+))");

    // The brace placeholders are removed from the input as well, since the last step would turn
    // them into visible braces.
    QString s = latex;
    // Markers come only from the fractions written here.
    s.remove(kFractionStart).remove(kFractionBar).remove(kFractionEnd).remove(kOpenBrace).remove(kCloseBrace);

    for (int round = 0; round < kMaxRounds; ++round) {
        if (!replaceAll(s, matrix, [](const auto &m) { return matrixLine(m.captured(1), m.captured(2)); }))
            break;
    }
    // Only breaks outside a resolved environment are left here. They have to go before the symbol
    // table runs: in a\\pi the second backslash and the letters after it would be taken for \pi.
    s.replace(QStringLiteral("\\\\"), QStringLiteral(" "));

    // Before the scripts, so that "^{\pi}" lifts π and not the letters of its name.
    for (const auto &[key, value] : symbolTable())
        s.replace(key, value);

    // Each round resolves the innermost level of every construct; a fraction around a root or a
    // script is resolved in the round after its part.
    for (int round = 0; round < kMaxRounds; ++round) {
        // Collected with |= so that every replacement runs in each round; a short-circuiting ||
        // would skip the rest after the first success.
        bool changed = false;
        // The result contains markers but no braces, so an enclosing construct can match it like
        // ordinary text.
        changed |= replaceAll(s, fraction, [](const auto &m) {
            return kFractionStart + fractionPart(m.captured(1)) + kFractionBar + fractionPart(m.captured(2)) +
                   kFractionEnd;
        });
        changed |=
            replaceAll(s, root, [](const auto &m) { return QString::fromUtf8("√(") + m.captured(1) + u')'; });
        changed |= replaceAll(s, nthRoot, [](const auto &m) {
            // An empty braced index falls through to group 2, which is empty too, and rootSign
            // then gives the plain √.
            const QString index = m.capturedLength(1) > 0 ? m.captured(1) : m.captured(2);
            return rootSign(index) + u'(' + m.captured(3) + u')';
        });
        changed |= replaceAll(s, binomial, [](const auto &m) {
            return QStringLiteral("C(") + m.captured(1).trimmed() + QStringLiteral(", ") +
                   m.captured(2).trimmed() + u')';
        });
        changed |= replaceAll(s, limit, [](const auto &m) {
            return QStringLiteral("lim(") + m.captured(1).trimmed() + QString::fromUtf8("→") +
                   m.captured(2).trimmed() + u')';
        });
        changed |= replaceAll(s, arrow, [](const auto &m) {
            const QString above = m.captured(1).trimmed();
            // □ is what the symbol table writes for \square; an arrow with only that or nothing
            // above it stays bare, while \xrightarrow{f} gives →(f).
            return above.isEmpty() || above == QString::fromUtf8("□")
                       ? QString::fromUtf8("→")
                       : QString::fromUtf8("→(") + above + u')';
        });
        // Has to run before the single scripts, which would take the two limits apart. ∑_{i=1}^{n}
        // gives ∑ᵢ₌₁ⁿ; with a capital N, which cannot be raised, both limits are written out as
        // ∑(i=1…N).
        changed |= replaceAll(s, bigLimits, [](const auto &m) {
            const QString lower = m.captured(2).trimmed();
            const QString upper = m.captured(3).trimmed();
            if (mapsWhole(lower, subMap()) && mapsWhole(upper, superMap()))
                return m.captured(1) + mapped(lower, subMap()) + mapped(upper, superMap());
            return m.captured(1) + u'(' + fractionPart(lower) + QString::fromUtf8("…") + fractionPart(upper) +
                   u')';
        });
        changed |=
            replaceAll(s, superBraced, [](const auto &m) { return script(m.captured(1), superMap(), u'^'); });
        changed |=
            replaceAll(s, subBraced, [](const auto &m) { return script(m.captured(1), subMap(), u'_'); });
        changed |= replaceAll(s, otherCommand, [](const auto &m) { return m.captured(1); });
        // A round without a replacement leaves the text as it was, so further rounds could not
        // find anything either.
        if (!changed)
            break;
    }
    // Without braces a script covers one character, as in TeX: x^12 gives x¹2. Only digits and
    // signs are taken, so x^n keeps its caret.
    replaceAll(s, superBare, [](const auto &m) { return toSuperscript(m.captured(1)); });
    replaceAll(s, subBare, [](const auto &m) { return toSubscript(m.captured(1)); });
    // Names such as \sin lose their backslash only now, because the rounds above recognise their
    // constructs by it.
    replaceAll(s, command, [](const auto &m) { return m.captured(1); });
    // Grouping braces are dropped before the placeholders turn into visible ones; in the opposite
    // order \{1, 2\} would lose its braces.
    s.remove(u'{').remove(u'}');
    s.replace(kOpenBrace, u'{').replace(kCloseBrace, u'}');
    return s.trimmed();
}
