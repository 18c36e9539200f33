#include "utils/light_markup.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &markerPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\*\*(.+?)\*\*|\*(.+?)\*|__(.+?)__)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

MarkupSpan withFormat(MarkupSpan span, int group)
{
    span.bold |= group == 1;
    span.italic |= group == 2;
    span.underline |= group == 3;
    return span;
}

// One scan of `text`, each match's inner text handed to `inner` with its format added.
template <typename Inner>
void scan(const QString &text, const MarkupSpan &format, QList<MarkupSpan> &out, Inner inner)
{
    qsizetype at = 0;
    auto plain = [&](qsizetype end) {
        if (end > at) {
            MarkupSpan span = format;
            span.text = text.mid(at, end - at);
            out.append(span);
        }
    };
    auto it = markerPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        plain(m.capturedStart());
        const int group = m.hasCaptured(1) ? 1 : m.hasCaptured(2) ? 2 : 3;
        inner(m.captured(group), withFormat(format, group));
        at = m.capturedEnd();
    }
    plain(text.size());
}

} // namespace

QList<MarkupSpan> readLightMarkup(const QString &markup)
{
    QList<MarkupSpan> out;
    scan(markup, MarkupSpan{}, out, [&out](const QString &inner, const MarkupSpan &format) {
        scan(inner, format, out, [&out](const QString &innermost, const MarkupSpan &both) {
            MarkupSpan span = both;
            span.text = innermost;
            out.append(span);
        });
    });
    return out;
}
