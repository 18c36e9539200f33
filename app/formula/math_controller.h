#pragma once

#include "formula/math_node.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// One formula being edited and its caret. Every operation changes the tree in place; the editor
// rebuilds afterwards and renders latexWithCaret(). Edits that would take the formula past the
// bounds of math_node.h are not made, so whatever is stored can be opened again.
class MathController {
public:
    explicit MathController(const QString &initialLatex = QString());
    MathController(const MathController &) = delete;
    MathController &operator=(const MathController &) = delete;

    void insertAtom(const QString &token);
    // slot >= 0: the caret goes to the start of that slot (clamped); otherwise after the template.
    void insertTemplate(std::unique_ptr<TemplateNode> node, int slot);
    void insertLatex(const QString &latex);
    void moveLeft();
    void moveRight();
    void backspace();
    void del();
    void newLine();

    QString latex() const;
    QString latexWithCaret() const;
    bool isEmpty() const { return m_rootRow->isEmpty(); }

    const MathRow &rootRow() const { return *m_rootRow; }
    const MathRow &caretRow() const { return *m_caretRow; }
    int caretIndex() const { return m_caretIndex; }

private:
    struct CaretPath {
        std::vector<std::pair<int, int>> steps; // from the root: node index, slot index
        int index = 0;
    };

    static bool templateFullyEmpty(const TemplateNode &node);
    TemplateNode *multilineWrapper() const;
    int caretDepth() const;
    bool fitsAtCaret(int height) const;
    CaretPath caretPath() const;
    void restore(std::unique_ptr<MathRow> root, const CaretPath &path);
    // Runs an edit and takes it back when it grew the formula past the length bound.
    template <typename Edit> void guarded(Edit edit);

    void removeMatrixLine(TemplateNode &matrix);
    void removeMatrixRow(TemplateNode &matrix, int cols);
    void dissolve(TemplateNode &node);
    void placeCaretAtEnd(MathRow &row);

    std::unique_ptr<MathRow> m_rootRow;
    MathRow *m_caretRow = nullptr;
    int m_caretIndex = 0;
};
