/*
 * Converts between the stored JSON text and a Delta, and draws plain text out of stored values.
 * All readers go through parseArray, so malformed JSON becomes an empty result instead of an
 * exception. They differ in strictness: readDelta refuses the whole value over one operation it
 * cannot represent, readDisplayDelta skips some elements, and the text helpers pick out only
 * string inserts.
 */
#include "utils/rich_delta.h"

#include "services/json.h"

namespace {

using json::Json;

constexpr QChar kObjectChar = QChar::ObjectReplacementCharacter;

std::optional<Json> parseArray(const QString &stored)
{
    try {
        Json value = json::parseBounded(stored.toUtf8());
        if (!value.is_array())
            return std::nullopt;
        return value;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool isAlignName(const std::string &name)
{
    return name == "left" || name == "center" || name == "right";
}

// The formats the field writes; any other attribute is kept out of the document.
bool readFieldAttributes(const Json &attributes, DeltaOp &op)
{
    if (!attributes.is_object())
        return false;
    for (const auto &[key, value] : attributes.items()) {
        if (key == "bold" || key == "italic" || key == "underline") {
            // Null means off, the same as false; a number or a string makes the whole read fail.
            if (!value.is_boolean() && !value.is_null())
                return false;
            const bool on = value.is_boolean() && value.get<bool>();
            (key == "bold" ? op.bold : key == "italic" ? op.italic : op.underline) = on;
        } else if (key == "align") {
            if (value.is_null())
                continue;
            if (!value.is_string() || !isAlignName(value.get<std::string>()))
                return false;
            op.align = QString::fromStdString(value.get<std::string>());
        }
    }
    return true;
}

} // namespace

// All or nothing: one refused operation discards the document. An alignment survives only on text
// made up wholly of line breaks, so "\n\n" keeps it and "a\n" loses it.
std::optional<Delta> readDelta(const QString &stored)
{
    const std::optional<Json> value = parseArray(stored);
    // An empty array is refused too, since even an empty document holds one line break.
    if (!value || value->empty())
        return std::nullopt;
    Delta ops;
    for (const Json &element : *value) {
        if (!element.is_object())
            return std::nullopt;
        const Json *insert = json::find(element, "insert");
        if (!insert)
            return std::nullopt;
        DeltaOp op;
        if (insert->is_string()) {
            op.text = json::qstr(insert->get<std::string>());
            // deltaPlainText uses the object character to stand for a formula, so a literal one in
            // the text would be mistaken for an embed.
            if (op.text.isEmpty() || op.text.contains(kObjectChar))
                return std::nullopt;
        } else if (insert->is_object() && insert->size() == 1 && insert->contains("formula") &&
                   insert->at("formula").is_string()) {
            op.formula = json::qstr(insert->at("formula").get<std::string>());
        } else {
            return std::nullopt;
        }
        // Missing and null attributes both leave the operation unformatted.
        if (const Json *attributes = json::find(element, "attributes");
            attributes && !attributes->is_null()) {
            if (!readFieldAttributes(*attributes, op))
                return std::nullopt;
        }
        // A line format belongs to a line break of its own; elsewhere it has no line to format.
        if (op.isFormula() || op.text.count(u'\n') != op.text.size())
            op.align.clear();
        ops.append(op);
    }
    return ops;
}

QString writeDelta(const Delta &ops)
{
    Json out = Json::array();
    auto push = [&out](const DeltaOp &op) {
        Json element = Json::object();
        if (op.isFormula())
            element["insert"] = json::object({{"formula", json::utf8(*op.formula)}});
        else
            element["insert"] = json::utf8(op.text);
        Json attributes = Json::object();
        if (op.bold)
            attributes["bold"] = true;
        if (op.italic)
            attributes["italic"] = true;
        if (op.underline)
            attributes["underline"] = true;
        if (!op.align.isEmpty())
            attributes["align"] = json::utf8(op.align);
        if (!attributes.empty())
            element["attributes"] = std::move(attributes);
        out.push_back(std::move(element));
    };
    // Holds the current run until an operation arrives that cannot join it. Plain "H", plain "2"
    // and bold "O" come out as "H2" and a bold "O". Alignment is part of the format, so a centred
    // line break never merges into the unaligned text before it, which would make readDelta drop
    // the alignment.
    std::optional<DeltaOp> pending;
    for (const DeltaOp &op : ops) {
        // Only empty texts are dropped; a formula with an empty source is still an embed.
        if (!op.isFormula() && op.text.isEmpty())
            continue;
        if (pending && !pending->isFormula() && !op.isFormula() && pending->sameFormat(op)) {
            pending->text += op.text;
            continue;
        }
        if (pending)
            push(*pending);
        pending = op;
    }
    // The last run has no successor to push it out.
    if (pending)
        push(*pending);
    return json::dump(out);
}

QString emptyDeltaText()
{
    // One line break rather than an empty array, which readDelta would refuse.
    DeltaOp end;
    end.text = QStringLiteral("\n");
    return writeDelta({end});
}

bool isDeltaJson(const QString &stored)
{
    if (stored.isEmpty())
        return false;
    // Looking at the first non-blank character spares ordinary text a JSON parse. The elements are
    // not examined, so [1] passes as well.
    qsizetype i = 0;
    while (i < stored.size() && stored.at(i).isSpace())
        ++i;
    if (i == stored.size() || stored.at(i) != u'[')
        return false;
    return parseArray(stored).has_value();
}

// Unlike readDelta, an empty array gives an empty Delta here, and unknown attributes or object
// characters do not matter.
std::optional<Delta> readDisplayDelta(const QString &stored)
{
    const std::optional<Json> value = parseArray(stored);
    if (!value)
        return std::nullopt;
    Delta ops;
    try {
        for (const Json &element : *value) {
            if (!element.is_object())
                continue;
            const Json *attributes = nullptr;
            if (json::isPresent(element, "attrs"))
                attributes = &element.at("attrs");
            else if (json::isPresent(element, "attributes"))
                attributes = &element.at("attributes");
            // Attributes of the wrong type reject the whole value, whereas an element without a
            // usable insert is merely skipped.
            if (attributes && !attributes->is_object())
                return std::nullopt;
            DeltaOp op;
            if (attributes) {
                auto isTrue = [attributes](const char *key) {
                    const Json *v = json::find(*attributes, key);
                    return v && v->is_boolean() && v->get<bool>();
                };
                op.bold = isTrue("bold");
                op.italic = isTrue("italic");
                op.underline = isTrue("underline");
            }
            const Json *insert = json::find(element, "insert");
            if (!insert)
                continue;
            if (insert->is_string()) {
                op.text = json::qstr(insert->get<std::string>());
            } else if (insert->is_object() && json::isPresent(*insert, "formula")) {
                op.formula = json::textForm(insert->at("formula"));
            } else {
                continue;
            }
            ops.append(op);
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return ops;
}

QString deltaPlainText(const Delta &ops)
{
    QString text;
    // Each formula takes exactly one character, so "H", a formula and "O" give a text of length 3.
    for (const DeltaOp &op : ops)
        text += op.isFormula() ? QString(kObjectChar) : op.text;
    return text;
}

QString deltaInsertText(const QString &stored)
{
    if (!isDeltaJson(stored))
        return QString();
    // isDeltaJson has already parsed this same text as an array, so the result holds a value.
    const std::optional<Json> ops = parseArray(stored);
    QString text;
    for (const Json &op : *ops) {
        const Json *insert = op.is_object() ? json::find(op, "insert") : nullptr;
        if (insert && insert->is_string())
            text += json::qstr(insert->get<std::string>());
    }
    // "H\n2O\n" becomes "H 2O " and then, trimmed, "H 2O".
    text.replace(u'\n', u' ');
    return text.trimmed();
}

QString deltaTextOrPlain(const QString &stored)
{
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const std::optional<Json> ops = parseArray(trimmed);
    // JSON that is not an array, such as 5 or an object, counts as plain text and comes back as
    // typed.
    if (!ops)
        return trimmed;
    QString text;
    for (const Json &op : *ops) {
        const Json *insert = op.is_object() ? json::find(op, "insert") : nullptr;
        if (insert && insert->is_string())
            text += json::qstr(insert->get<std::string>());
    }
    return text.trimmed();
}

std::optional<QString> unreadDeltaText(const QString &stored)
{
    const std::optional<Json> ops = parseArray(stored);
    if (!ops)
        return std::nullopt;
    // Tells a list of operations from some other array: a list holding only formulas gives an
    // empty text, while [1] or [] gives nothing.
    bool operations = false;
    QString text;
    for (const Json &op : *ops) {
        const Json *insert = op.is_object() ? json::find(op, "insert") : nullptr;
        operations = operations || insert;
        if (insert && insert->is_string())
            text += json::qstr(insert->get<std::string>());
    }
    if (!operations)
        return std::nullopt;
    // Only one break goes, so "a\n\n" keeps its blank last line as "a\n".
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}
