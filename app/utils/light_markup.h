#pragma once

#include <QList>
#include <QString>

// Light markup: plain text in which "**" encloses bold, "*" italic and "__" underlined runs. The
// light-markup field writes it and the rich text display shows it; both go through this one reader
// and writer so that every value the field writes reads back as it was written.

// The format bits of one character.
namespace MarkupFormat {
constexpr int kBold = 1;
constexpr int kItalic = 2;
constexpr int kUnderline = 4;
} // namespace MarkupFormat

struct MarkupSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// A text without markers and one format mask per character.
struct MarkedText {
    QString text;
    QList<int> masks;
};

// Runs of equal format, in order; markers that close nothing stay in the text as typed.
QList<MarkupSpan> readLightMarkup(const QString &markup);
MarkedText readMarkedText(const QString &markup);

// The markup of `text` with the given masks (missing entries count as plain). Formats that end are
// closed underline, italic, bold; formats that begin are opened bold, italic, underline. Two
// underscores that are not one marker get an invisible U+200B between them, which the reader
// drops, so a literal "_" reads back as text beside an underline marker too.
QString writeLightMarkup(const QString &text, const QList<int> &masks);
