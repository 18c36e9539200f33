#pragma once

// The stored form of the chemistry field: the JSON text of a delta, a list of insert operations
// that together write the whole document, formula embeds as operations of their own.
//
//   [{"insert":"H"},{"insert":"₂O","attributes":{"bold":true}},{"insert":{"formula":"x^{2}"}},
//    {"insert":"\n","attributes":{"align":"center"}}]
//
// Pure functions over Qt Core and JSON: the fuzz build links them without any GUI.

#include <QList>
#include <QString>

#include <optional>

struct DeltaOp {
    QString text;                   // the text inserted, "\n" ending a line
    std::optional<QString> formula; // set for a formula embed, whose text is then empty
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString align; // a line format on the "\n" that ends the line; empty when never set

    static DeltaOp plain(const QString &text, bool bold = false, bool italic = false, bool underline = false)
    {
        DeltaOp op;
        op.text = text;
        op.bold = bold;
        op.italic = italic;
        op.underline = underline;
        return op;
    }
    static DeltaOp embed(const QString &latex)
    {
        DeltaOp op;
        op.formula = latex;
        return op;
    }
    // A line break ending a line aligned by name.
    static DeltaOp lineEnd(const QString &align)
    {
        DeltaOp op = plain(QStringLiteral("\n"));
        op.align = align;
        return op;
    }

    bool isFormula() const { return formula.has_value(); }
    bool sameFormat(const DeltaOp &other) const
    {
        return bold == other.bold && italic == other.italic && underline == other.underline &&
               align == other.align;
    }
    bool operator==(const DeltaOp &other) const = default;
};
using Delta = QList<DeltaOp>;

// What the field loads: a JSON array of insert operations it can show (texts, formula embeds,
// the formats it writes). Anything else gives nothing, and the field takes the text as typed.
std::optional<Delta> readDelta(const QString &stored);

// The stored text of a document: neighbouring texts of one format merged, one operation per
// formula, formats that are off left out, keys in the order insert, attributes; UTF-8 unescaped.
QString writeDelta(const Delta &ops);

// The delta of a document with nothing in it.
QString emptyDeltaText();

// The display's test of form: not empty, "[" first after leading blanks, and a JSON array.
bool isDeltaJson(const QString &stored);

// What the read-only display takes of a delta: every object element whose insert is a text or a
// non-null "formula" (its value as text), attributes from "attrs" else "attributes", a format only
// for the JSON true. Nothing when an element is of a shape the display cannot read, so that the
// whole value shows as plain text.
std::optional<Delta> readDisplayDelta(const QString &stored);

// The document's text with each formula as one object character.
QString deltaPlainText(const Delta &ops);

// The text a stored delta shows without formats or formulas: its text inserts joined, line breaks
// as blanks, trimmed; empty for a value that is no delta.
QString deltaInsertText(const QString &stored);

// What a field holding a delta or a plain text says: for a JSON list, its text inserts joined in
// order (line breaks kept, formulas and other embeds left out), trimmed; for anything else, the
// text itself, trimmed.
QString deltaTextOrPlain(const QString &stored);

// What the chemistry field shows of a list of insert operations that `readDelta` does not take
// (formats or embeds it does not write): the text of its text inserts in order, line breaks kept,
// without the document's final one. None for a value that is no list of operations.
std::optional<QString> unreadDeltaText(const QString &stored);
