#pragma once

#include "formula/math_node.h"

#include <QString>

#include <memory>
#include <stdexcept>

// Thrown for text beyond the bounds in math_node.h; callers then keep the text as one atom.
class MathParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lenient recursive-descent reader of the formula LaTeX subset: forms it does not know become
// atoms, and nothing is rejected except text too long or too deeply nested.
class MathParser {
public:
    explicit MathParser(QString text) : m_text(std::move(text)) {}

    // Reads nodes until a stop ("}", "\right", "\end"; in a matrix cell also "&" and "\\").
    // Throws MathParseError for text beyond the bounds.
    std::unique_ptr<MathRow> parseRow(bool inMatrix = false);

private:
    std::unique_ptr<MathRow> readRow(bool inMatrix);
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const;

    std::unique_ptr<MathNode> parseNode(MathRow &row);
    std::unique_ptr<MathRow> group();
    std::unique_ptr<MathRow> optGroup();
    std::unique_ptr<MathNode> parseCommand(MathRow &row);
    QString readCmdName();
    bool peekCmd(const QString &command) const;
    void expectCmd(const QString &command);
    QString braceWord();
    std::unique_ptr<TemplateNode> parseDelim();
    std::unique_ptr<TemplateNode> parseLim();
    std::unique_ptr<TemplateNode> parseBigop(const QString &name);
    std::unique_ptr<TemplateNode> parseMatrix();
    void skipToArrow();
    QString readDelimToken();
    static void inlineInto(MathRow &row, MathRow &groupRow);

    QString m_text;
    qsizetype m_pos = 0;
    int m_nesting = 0; // nodes being read inside one another
};
