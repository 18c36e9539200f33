/*
 * Holds the settings of arithmetic exercises and converts them between the screen's form, the
 * server's form, stored JSON and a one-line summary. The screen edits a MisollarFormulaState
 * through the toggle and select methods; serverForm then reduces it to what applies to the chosen
 * operation, and kitobMavzuToJson writes a topic from that reduced form. kitobMavzuFromJson goes
 * the other way and fills a fresh state. FormulaUnitMap keeps families and units in insertion
 * order throughout, so code that needs ascending numbers sorts a copy.
 */
#include "models/misollar_formula_state.h"

#include <algorithm>
#include <limits>

namespace {

// The three values operationType takes in the state. Addition and mixed share "add_sub" here and
// differ only by aralash; serverForm turns that pair into "addition" or "mixed".
const QString kAddSub = QStringLiteral("add_sub");
const QString kMultiplication = QStringLiteral("multiplication");
const QString kDivision = QStringLiteral("division");

// Keeps the first occurrence and its place, so 3, 1, 3 becomes 3, 1.
void addOnce(QList<int> &set, int value)
{
    if (!set.contains(value))
        set.append(value);
}

json::Json intList(const QList<int> &values)
{
    json::Json list = json::Json::array();
    for (int value : values)
        list.push_back(value);
    return list;
}

// A stored number may be far outside what a field holds; it is pinned to the int range rather
// than wrapped.
int wholeField(const json::Json &object, const char *key, int fallback)
{
    const qint64 value = json::truncatedNumber(object, key, fallback);
    // The explicit qint64 gives clamp one type for all three arguments, and after clamping the
    // cast to int cannot lose anything.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int wholeElement(const json::Json &value, const char *what)
{
    const qint64 number = json::truncatedElement(value, what);
    return int(std::clamp<qint64>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Does not return, so callers go on below the call as if the shape were right, with no return of
// their own.
[[noreturn]] void wrongShape(const char *key, const char *wanted)
{
    throw TypeError(QStringLiteral("type is not a subtype of type '%1' (key \"%2\")")
                        .arg(QLatin1String(wanted), QLatin1String(key)));
}

// Reads an array as a set in its stored order: [2, 2, 1] gives 2, 1 and an empty array gives an
// empty set. Null is not an array and throws here, so callers for which null means "not given"
// test for it first.
QList<int> numberSet(const json::Json &list, const char *key)
{
    if (!list.is_array())
        wrongShape(key, "List<dynamic>?");
    QList<int> set;
    for (const json::Json &element : list)
        addOnce(set, wholeElement(element, key));
    return set;
}

// "Kichik do'st (+1, +2, -3)"; empty when both sides are empty.
QString segment(const QString &group, const QList<int> &plus, const QList<int> &minus)
{
    if (plus.isEmpty() && minus.isEmpty())
        return {};
    // Sorted copies, because the stored order must survive: it is the order in which the units are
    // sent.
    QList<int> up = plus;
    QList<int> down = minus;
    std::sort(up.begin(), up.end());
    std::sort(down.begin(), down.end());
    QStringList parts;
    for (int unit : up)
        parts << QStringLiteral("+%1").arg(unit);
    for (int unit : down)
        parts << QStringLiteral("-%1").arg(unit);
    return group + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// ---- FormulaUnitMap

QList<int> &FormulaUnitMap::operator[](const QString &key)
{
    for (Entry &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    // Growing the vector may move its entries, so a reference taken earlier from this operator
    // must not be used after a call that adds a family.
    m_entries.emplace_back(key, QList<int>{});
    return m_entries.back().second;
}

// The pointer leads into the map itself and holds only until a family is added or the map goes
// away.
const QList<int> *FormulaUnitMap::find(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

// Returns a copy, so it also works for a missing family and on a const map, where operator[] would
// have to insert.
QList<int> FormulaUnitMap::units(const QString &key) const
{
    const QList<int> *found = find(key);
    return found ? *found : QList<int>{};
}

QStringList FormulaUnitMap::keys() const
{
    QStringList keys;
    for (const Entry &entry : m_entries)
        keys << entry.first;
    return keys;
}

json::Json FormulaUnitMap::toJson() const
{
    json::Json object = json::Json::object();
    for (const auto &[key, units] : m_entries)
        object[json::utf8(key)] = intList(units);
    return object;
}

// ---- families

namespace arif {

// Only the prefix decides, so both sides of a group share one range. Any key that starts with
// neither prefix, an unknown one included, gets 1 to 9.
QList<int> familyUnits(const QString &key)
{
    if (key.startsWith(QLatin1String("mix_")))
        return {6, 7, 8, 9};
    if (key.startsWith(QLatin1String("kichik_")))
        return {1, 2, 3, 4};
    return {1, 2, 3, 4, 5, 6, 7, 8, 9};
}

bool isFullSide(const QString &key, const QList<int> &units)
{
    const QList<int> all = familyUnits(key);
    // Equal size plus containing every unit rules out both extras and duplicates, whatever the
    // order: 4, 3, 2, 1 is full for kichik_plus, while 1, 2, 3, 3 has the right size but lacks 4.
    if (units.size() != all.size())
        return false;
    return std::all_of(all.begin(), all.end(), [&](int unit) { return units.contains(unit); });
}

// One full side is enough, even when the other side of the same group is partly filled:
// kichik_plus 1 to 4 with kichik_minus 2 gives "kichik". A single unit in another group, such as
// mix_minus 6, makes the result empty. The generator uses the answer to choose how many formula
// steps a chain should have.
std::optional<QString> activeSingleFamily(const FormulaUnitMap &units)
{
    const auto inUse = [&](const char *group) {
        return !units.units(QLatin1String(group) + QLatin1String("_plus")).isEmpty() ||
               !units.units(QLatin1String(group) + QLatin1String("_minus")).isEmpty();
    };
    const auto full = [&](const char *group) {
        const QString plus = QLatin1String(group) + QLatin1String("_plus");
        const QString minus = QLatin1String(group) + QLatin1String("_minus");
        return isFullSide(plus, units.units(plus)) || isFullSide(minus, units.units(minus));
    };
    if (full("kichik") && !inUse("katta") && !inUse("mix"))
        return QStringLiteral("kichik");
    if (full("katta") && !inUse("kichik") && !inUse("mix"))
        return QStringLiteral("katta");
    if (full("mix") && !inUse("kichik") && !inUse("katta"))
        return QStringLiteral("mix");
    return std::nullopt;
}

QString patternLabel(const QString &pattern)
{
    static const std::vector<std::pair<QString, QString>> labels{
        {QStringLiteral("1x1"), QStringLiteral("1 xonali × 1 xonali")},
        {QStringLiteral("1x2"), QStringLiteral("1 xonali × 2 xonali")},
        {QStringLiteral("1x3"), QStringLiteral("1 xonali × 3 xonali")},
        {QStringLiteral("2x2"), QStringLiteral("2 xonali × 2 xonali")},
        {QStringLiteral("2/1"), QStringLiteral("2 xonali ÷ 1 xonali")},
        {QStringLiteral("3/1"), QStringLiteral("3 xonali ÷ 1 xonali")},
        {QStringLiteral("3/2"), QStringLiteral("3 xonali ÷ 2 xonali")},
    };
    for (const auto &[key, label] : labels) {
        if (key == pattern)
            return label;
    }
    return {};
}

} // namespace arif

// ---- ArifServerForm

json::Json ArifServerForm::toJson() const
{
    json::Json object = json::Json::object();
    object["formulaUnits"] = formulaUnits.toJson();
    object["operationType"] = json::utf8(operationType);
    object["xona"] = intList(xona);
    object["qator"] = qator;
    // Written as null when there is no pattern, so the object has the same keys for every
    // operation.
    object["numberPattern"] = numberPattern ? json::Json(json::utf8(*numberPattern)) : json::Json(nullptr);
    object["difficulty"] = json::utf8(difficulty);
    return object;
}

// ---- MisollarFormulaState

MisollarFormulaState::MisollarFormulaState()
{
    // Reading a missing key through operator[] appends it, so this loop creates all six families
    // empty and fixes their order. Later edits fill these entries in place, which keeps the order
    // sent to the server independent of which family was touched first.
    for (const QString &key : arif::familyKeys())
        formulaUnits[key];
    formulaUnits[QStringLiteral("kichik_plus")] = {1, 2, 3, 4};
}

bool MisollarFormulaState::formulasEmpty() const
{
    // Looks at the six known families only; an entry under another key, which stored JSON can
    // bring in, does not count.
    const QStringList &keys = arif::familyKeys();
    return std::all_of(keys.begin(), keys.end(),
                       [this](const QString &key) { return formulaUnits.units(key).isEmpty(); });
}

FormulaUnitMap MisollarFormulaState::formulaUnitsSnapshot() const
{
    FormulaUnitMap snapshot;
    for (const auto &[key, units] : formulaUnits.entries()) {
        if (!units.isEmpty())
            snapshot[key] = units;
    }
    return snapshot;
}

std::optional<QString> MisollarFormulaState::activeSingleFamily() const
{
    return arif::activeSingleFamily(formulaUnits);
}

// With aralash off, only the two mix families can be edited. The toggles return without any change
// for a locked key, so the full sides set by selectFaqatQoshish stay as they are until
// selectAralash.
bool MisollarFormulaState::keyLocked(const QString &key) const
{
    return !aralash && !key.startsWith(QLatin1String("mix_"));
}

bool MisollarFormulaState::isMultiplyDivide() const
{
    return operationType == kMultiplication || operationType == kDivision;
}

// A partly filled family is emptied first and filled on the next call: kichik_plus with only 2
// becomes empty, then 1, 2, 3, 4.
void MisollarFormulaState::toggleFormulaFamily(const QString &key)
{
    if (keyLocked(key))
        return;
    QList<int> &units = formulaUnits[key];
    if (!units.isEmpty())
        units.clear();
    else
        units = arif::familyUnits(key);
}

// A new unit goes to the end, not to its sorted place. The unit is taken as given, so keeping it
// within familyUnits is up to the caller.
void MisollarFormulaState::toggleFormulaUnit(const QString &key, int unit)
{
    if (keyLocked(key))
        return;
    QList<int> &units = formulaUnits[key];
    if (units.contains(unit))
        units.removeAll(unit);
    else
        units.append(unit);
}

void MisollarFormulaState::toggleXona(int digits)
{
    if (xona.contains(digits)) {
        // The last digit count cannot be switched off: from {1, 2} toggling 1 leaves {2}, and
        // toggling 2 after that changes nothing. An empty list would give the generator no length
        // to work with.
        if (xona.size() > 1)
            xona.removeAll(digits);
    } else {
        xona.append(digits);
    }
}

// Changes the mode only. The units stay as they were, and all families become editable again.
void MisollarFormulaState::selectAralash()
{
    operationType = kAddSub;
    aralash = true;
}

void MisollarFormulaState::selectFaqatQoshish()
{
    operationType = kAddSub;
    aralash = false;
    // These two families are locked once aralash is off, so they are filled here directly instead
    // of through toggleFormulaFamily, which would refuse, or would empty a side already in use.
    formulaUnits[QStringLiteral("kichik_plus")] = arif::familyUnits(QStringLiteral("kichik_plus"));
    formulaUnits[QStringLiteral("katta_plus")] = arif::familyUnits(QStringLiteral("katta_plus"));
    formulaUnits[QStringLiteral("mix_minus")].clear();
}

void MisollarFormulaState::clearFormulas()
{
    for (const QString &key : arif::familyKeys())
        formulaUnits[key].clear();
}

// Only the fields that matter for the operation are carried over. For × and ÷ the units stay
// empty, xona and qator get fixed values and the matching pattern is set; for chains the pattern
// stays unset. The state itself keeps its other settings, so switching the operation back restores
// them.
ArifServerForm MisollarFormulaState::serverForm() const
{
    ArifServerForm form;
    form.difficulty = difficulty;
    if (isMultiplyDivide()) {
        form.operationType = operationType;
        form.xona = {1};
        form.qator = 2;
        form.numberPattern = operationType == kMultiplication ? multiplicationPattern : divisionPattern;
        return form;
    }
    form.formulaUnits = formulaUnitsSnapshot();
    form.operationType = aralash ? QStringLiteral("mixed") : QStringLiteral("addition");
    form.xona = xona;
    form.qator = qator;
    return form;
}

// ---- workbook topics

json::Json kitobMavzuToJson(const KitobMavzuSettings &topic)
{
    // Going through the server form drops empty families and, for × and ÷, replaces the screen's
    // xona and qator with the fixed ones, so those screen values cannot be read back from the
    // stored topic.
    const ArifServerForm form = topic.formula.serverForm();
    json::Json object = json::Json::object();
    object["name"] = json::utf8(topic.name);
    object["formulaUnits"] = form.formulaUnits.toJson();
    object["operationType"] = json::utf8(form.operationType);
    object["xona"] = intList(form.xona);
    object["qator"] = form.qator;
    object["chainCount"] = topic.chainCount;
    object["numberPattern"] =
        form.numberPattern ? json::Json(json::utf8(*form.numberPattern)) : json::Json(nullptr);
    object["pdfColumns"] = topic.pdfColumns;
    object["pdfFontSize"] = topic.pdfFontSize;
    object["addAnswers"] = topic.addAnswers;
    object["showNumbersInAnswerSheet"] = topic.showNumbersInAnswerSheet;
    object["difficulty"] = json::utf8(topic.formula.difficulty);
    return object;
}

KitobMavzuSettings kitobMavzuFromJson(const json::Json &object)
{
    if (!object.is_object())
        wrongShape("topic", "Map<String, dynamic>");
    KitobMavzuSettings topic;
    topic.name = json::optionalText(object, "name");
    topic.chainCount = wholeField(object, "chainCount", 10);
    topic.pdfColumns = wholeField(object, "pdfColumns", 10);
    topic.pdfFontSize = wholeField(object, "pdfFontSize", 12);
    topic.addAnswers = json::flag(object, "addAnswers", true);
    topic.showNumbersInAnswerSheet = json::flag(object, "showNumbersInAnswerSheet", false);
    // Not a stored key: a topic read from JSON counts as configured, while a newly made one does
    // not.
    topic.configured = true;

    MisollarFormulaState &formula = topic.formula;
    const QString operation = json::optionalText(object, "operationType", QStringLiteral("addition"));
    if (operation == kMultiplication || operation == kDivision) {
        formula.operationType = operation;
        if (operation == kMultiplication)
            formula.multiplicationPattern =
                json::optionalText(object, "numberPattern", QStringLiteral("1x2"));
        else
            formula.divisionPattern = json::optionalText(object, "numberPattern", QStringLiteral("2/1"));
        // Units, xona and qator in the object are not looked at for × and ÷; the formula fields
        // not set above keep the constructor's defaults.
        return topic;
    }
    formula.operationType = kAddSub;
    // Any text other than "mixed" that reaches this line, unknown words included, is read as
    // addition.
    formula.aralash = operation == QLatin1String("mixed");
    const json::Json *xona = json::find(object, "xona");
    // Only a missing or null value falls back to {1}; a stored empty array gives an empty set.
    formula.xona = xona && !xona->is_null() ? numberSet(*xona, "xona") : QList<int>{1};
    formula.qator = wholeField(object, "qator", 5);
    // The constructor has already selected kichik_plus 1 to 4. Without clearing, a topic stored
    // without that family would come back with it. The six keys remain, so the units read below
    // land in the fixed family order whatever the order in the object, and unknown keys follow
    // after them.
    formula.clearFormulas();
    if (const json::Json *units = json::find(object, "formulaUnits"); units && !units->is_null()) {
        if (!units->is_object())
            wrongShape("formulaUnits", "Map<String, dynamic>?");
        for (const auto &[key, list] : units->items())
            formula.formulaUnits[json::qstr(key)] = numberSet(list, "formulaUnits");
    }
    formula.difficulty = json::optionalText(object, "difficulty", QStringLiteral("medium"));
    return topic;
}

// With xona 2, 1, kichik_plus 2, 1, five rows and ten exercises the result is "1, 2 xonali, Kichik
// do'st (+1, +2), 5 qatorli, 10 ta misol". For × and ÷ the line is just the pattern's label and
// the exercise count.
QString kitobMavzuSummary(const KitobMavzuSettings &topic)
{
    const MisollarFormulaState &formula = topic.formula;
    if (formula.isMultiplyDivide()) {
        const QString &pattern = formula.operationType == kMultiplication ? formula.multiplicationPattern
                                                                          : formula.divisionPattern;
        return arif::patternLabel(pattern) + QStringLiteral(", %1 ta misol").arg(topic.chainCount);
    }
    QList<int> digits = formula.xona;
    std::sort(digits.begin(), digits.end());
    QStringList digitTexts;
    for (int count : digits)
        digitTexts << QString::number(count);

    QString formulaText;
    if (formula.formulasEmpty()) {
        formulaText = QStringLiteral("Formulasiz");
    } else {
        const FormulaUnitMap &units = formula.formulaUnits;
        QStringList parts;
        const std::vector<std::pair<QString, QString>> groups{
            {QStringLiteral("Kichik do'st"), QStringLiteral("kichik")},
            {QStringLiteral("Katta do'st"), QStringLiteral("katta")},
            {QStringLiteral("Mix"), QStringLiteral("mix")}};
        for (const auto &[label, group] : groups) {
            const QString part = segment(label, units.units(group + QStringLiteral("_plus")),
                                         units.units(group + QStringLiteral("_minus")));
            // An unused group gives an empty segment; leaving it out avoids a stray comma in the
            // joined text.
            if (!part.isEmpty())
                parts << part;
        }
        formulaText = parts.join(QStringLiteral(", "));
    }
    return digitTexts.join(QStringLiteral(", ")) + QStringLiteral(" xonali, ") + formulaText +
           QStringLiteral(", %1 qatorli, %2 ta misol").arg(formula.qator).arg(topic.chainCount);
}
