#pragma once

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class MathRow;
class TemplateNode;
class AtomNode;
class MathController;

// Formulas come from other teachers' shared tests: the parser refuses text beyond these bounds
// (it then counts as unparsable) and the controller never grows a formula past them, so every
// formula it builds can be read back.
inline constexpr int kMaxFormulaLength = 8192; // characters of LaTeX
inline constexpr int kMaxFormulaDepth = 32;    // rows nested in one another, the root row being 1

using MathAttrs = QMap<QString, QString>;

// One node of a formula row: an atom (one LaTeX token) or a template with slot rows.
class MathNode {
public:
    virtual ~MathNode() = default;
    MathNode(const MathNode &) = delete;
    MathNode &operator=(const MathNode &) = delete;

    virtual TemplateNode *asTemplate() { return nullptr; }
    virtual const TemplateNode *asTemplate() const { return nullptr; }
    virtual AtomNode *asAtom() { return nullptr; }
    virtual const AtomNode *asAtom() const { return nullptr; }

    MathRow *parentRow = nullptr;

protected:
    MathNode() = default;
};

class AtomNode final : public MathNode {
public:
    explicit AtomNode(QString token) : token(std::move(token)) {}

    AtomNode *asAtom() override { return this; }
    const AtomNode *asAtom() const override { return this; }

    QString token;
};

class MathRow {
public:
    explicit MathRow(std::vector<std::unique_ptr<MathNode>> nodes = {});
    MathRow(const MathRow &) = delete;
    MathRow &operator=(const MathRow &) = delete;

    void insert(int index, std::unique_ptr<MathNode> node);
    void append(std::unique_ptr<MathNode> node) { insert(int(nodes.size()), std::move(node)); }
    // Hands the node back so that it can move to another row.
    std::unique_ptr<MathNode> removeAt(int index);
    bool isEmpty() const { return nodes.empty(); }
    int size() const { return int(nodes.size()); }
    MathNode *at(int index) const { return nodes[size_t(index)].get(); }
    int indexOf(const MathNode *node) const;

    std::vector<std::unique_ptr<MathNode>> nodes;
    TemplateNode *parentTemplate = nullptr;
    int slotIndex = 0;

private:
    friend class TemplateNode;
    friend class MathController;
    friend QString rowToLatexClean(const MathRow &row);

    // The row writer; caretRow is compared by identity.
    static QString rowLatex(const MathRow &row, const MathRow *caretRow, int caretIndex);
};

class TemplateNode final : public MathNode {
public:
    TemplateNode(QString kind, std::vector<std::unique_ptr<MathRow>> slotRows, MathAttrs attrs = {});

    TemplateNode *asTemplate() override { return this; }
    const TemplateNode *asTemplate() const override { return this; }

    QString toLatex(const MathRow *caretRow, int caretIndex) const;
    int slotCount() const { return int(slotRows.size()); }
    MathRow *slot(int index) const { return slotRows[size_t(index)].get(); }
    // Sets parentTemplate and slotIndex of every slot after slots were added or removed.
    void renumberSlots();

    QString kind;
    // The slots; "slots" itself is taken by a Qt keyword macro.
    std::vector<std::unique_ptr<MathRow>> slotRows;
    MathAttrs attrs;
};

std::unique_ptr<TemplateNode> makeTemplate(const QString &kind, int slotCount, MathAttrs attrs = {});

// The LaTeX that formula embeds store: no caret, empty slots as "\square".
QString rowToLatexClean(const MathRow &row);

// A letter of a LaTeX command name: ASCII only, as TeX reads them.
inline bool isLatexLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Height of a node counted in rows: 0 for an atom, for a template its tallest slot. Counting stops
// once it passes limit, so a hostile tree costs no more than limit levels of recursion.
int nodeHeight(const MathNode &node, int limit = kMaxFormulaDepth + 1);
int rowHeight(const MathRow &row, int limit = kMaxFormulaDepth + 1);

// Deep copy; the copy's parent links point into the copy.
std::unique_ptr<MathRow> cloneRow(const MathRow &row);
std::unique_ptr<MathNode> cloneNode(const MathNode &node);
