#include "utils/light_markup.h"

#include <array>

namespace {

using namespace MarkupFormat;

// Written between two underscores that are not one marker, so that a literal "_" beside an
// underline marker, or two literal ones, never read as a longer run. One is dropped on reading;
// it is invisible, so a stored text that holds one anyway still says the same.
constexpr char16_t kSeparator = u'\u200B';

bool onlySeparators(QStringView text)
{
    for (const QChar c : text)
        if (c != kSeparator)
            return false;
    return !text.isEmpty();
}

// One piece of the scanned markup: literal text, or a marker that switches formats. A marker that
// loses its partner keeps its characters as literal text.
struct Token {
    QString text;
    int bits = 0;    // the formats the marker switches; 0 for literal text
    int matched = 0; // of those, the ones whose partner was found
};

// A run of asterisks at one place switches italic (one), bold (two) or both (three): the writer
// puts at most three at one place, whichever formats end and begin there. Two underscores switch
// underline. Longer runs are text.
int markerBits(QChar c, qsizetype run)
{
    if (c == u'*')
        return run == 1 ? kItalic : run == 2 ? kBold : run == 3 ? kBold | kItalic : 0;
    return run == 2 ? kUnderline : 0;
}

QList<Token> scan(const QString &markup)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < markup.size()) {
        const QChar c = markup[i];
        qsizetype end = i;
        if (c == u'*' || c == u'_') {
            while (end < markup.size() && markup[end] == c)
                ++end;
            const int bits = markerBits(c, end - i);
            if (bits) {
                tokens.append({markup.mid(i, end - i), bits, bits});
                i = end;
                continue;
            }
        } else {
            while (end < markup.size() && markup[end] != u'*' && markup[end] != u'_')
                ++end;
        }
        QString literal = markup.mid(i, end - i);
        if (i > 0 && markup[i - 1] == u'_' && end < markup.size() && markup[end] == u'_' &&
            onlySeparators(literal))
            literal.chop(1);
        if (!tokens.isEmpty() && tokens.back().bits == 0)
            tokens.back().text += literal;
        else if (!literal.isEmpty())
            tokens.append({literal, 0, 0});
        i = end;
    }
    return tokens;
}

// Markers of one format pair up in order, first opening, second closing. One left over, or a pair
// with no text between, is text as typed.
void pairMarkers(QList<Token> &tokens)
{
    for (int bit : {kUnderline, kItalic, kBold}) {
        QList<qsizetype> at;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            if (tokens[i].bits & bit)
                at.append(i);
        }
        if (at.size() % 2 == 1)
            tokens[at.takeLast()].matched &= ~bit;
        for (qsizetype k = 0; k + 1 < at.size(); k += 2) {
            bool hasText = false;
            for (qsizetype i = at[k] + 1; i < at[k + 1] && !hasText; ++i)
                hasText =
                    tokens[i].bits != tokens[i].matched || (tokens[i].bits == 0 && !tokens[i].text.isEmpty());
            if (!hasText) {
                tokens[at[k]].matched &= ~bit;
                tokens[at[k + 1]].matched &= ~bit;
            }
        }
    }
}

// The characters of the formats in `bits` that a marker gives up, in the writer's order.
QString literalPart(const Token &token)
{
    const int lost = token.bits & ~token.matched;
    if (token.bits == kUnderline)
        return lost ? token.text : QString();
    QString text;
    if (lost & kBold)
        text += QStringLiteral("**");
    if (lost & kItalic)
        text += u'*';
    return text;
}

} // namespace

MarkedText readMarkedText(const QString &markup)
{
    QList<Token> tokens = scan(markup);
    pairMarkers(tokens);
    MarkedText out;
    int mask = 0;
    auto add = [&](const QString &text) {
        out.text += text;
        for (qsizetype i = 0; i < text.size(); ++i)
            out.masks.append(mask);
    };
    for (const Token &token : tokens) {
        if (token.bits == 0) {
            add(token.text);
            continue;
        }
        add(literalPart(token));
        mask ^= token.matched;
    }
    return out;
}

QList<MarkupSpan> readLightMarkup(const QString &markup)
{
    const MarkedText marked = readMarkedText(markup);
    QList<MarkupSpan> spans;
    int last = -1;
    for (qsizetype i = 0; i < marked.text.size(); ++i) {
        const int mask = marked.masks[i];
        if (mask != last) {
            spans.append({QString(), bool(mask & kBold), bool(mask & kItalic), bool(mask & kUnderline)});
            last = mask;
        }
        spans.back().text += marked.text[i];
    }
    return spans;
}

QString writeLightMarkup(const QString &text, const QList<int> &masks)
{
    static constexpr std::array<std::pair<int, QStringView>, 3> opening = {
        {{kBold, QStringView(u"**")}, {kItalic, QStringView(u"*")}, {kUnderline, QStringView(u"__")}}};
    QString out;
    out.reserve(text.size() + 8);
    // An underscore after an underscore (with only separators between) gets a separator first.
    auto append = [&](QStringView piece) {
        if (!piece.isEmpty() && piece.front() == u'_') {
            qsizetype end = out.size();
            while (end > 0 && out[end - 1] == kSeparator)
                --end;
            if (end > 0 && out[end - 1] == u'_')
                out += kSeparator;
        }
        out += piece;
    };
    auto closeFormats = [&](int previous, int mask) {
        for (auto it = opening.rbegin(); it != opening.rend(); ++it) {
            if ((previous & it->first) && !(mask & it->first))
                append(it->second);
        }
    };
    auto openFormats = [&](int previous, int mask) {
        for (const auto &[bit, marker] : opening) {
            if ((mask & bit) && !(previous & bit))
                append(marker);
        }
    };
    int previous = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int mask = (i < masks.size() ? masks[i] : 0) & (kBold | kItalic | kUnderline);
        closeFormats(previous, mask);
        openFormats(previous, mask);
        append(QStringView(text).mid(i, 1));
        previous = mask;
    }
    closeFormats(previous, 0);
    return out;
}
