#pragma once

#include "services/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Units per formula family, both in the order they were added: that order is the order of the
// lists the server receives.
class FormulaUnitMap {
public:
    using Entry = std::pair<QString, QList<int>>;

    FormulaUnitMap() = default;
    FormulaUnitMap(std::initializer_list<Entry> entries) : m_entries(entries) {}

    // The family's units; a missing family is added at the end, empty.
    QList<int> &operator[](const QString &key);
    // The family's units, or none when the family is missing.
    const QList<int> *find(const QString &key) const;
    // The family's units; empty when it is missing.
    QList<int> units(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != nullptr; }

    const std::vector<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }
    QStringList keys() const;

    // {"kichik_plus": [1, 2], …}
    json::Json toJson() const;

    bool operator==(const FormulaUnitMap &) const = default;

private:
    std::vector<Entry> m_entries;
};

namespace arif {
// The six formula families, in their order.
inline const QStringList &familyKeys()
{
    static const QStringList keys{
        QStringLiteral("kichik_plus"), QStringLiteral("kichik_minus"), QStringLiteral("katta_plus"),
        QStringLiteral("katta_minus"), QStringLiteral("mix_plus"),     QStringLiteral("mix_minus"),
    };
    return keys;
}
// The units a family can hold, ascending: 1 to 4, 1 to 9 or 6 to 9.
QList<int> familyUnits(const QString &key);
// A side is full when it holds every unit it can.
bool isFullSide(const QString &key, const QList<int> &units);
// "kichik", "katta" or "mix" when exactly one family group is fully selected and no other is in use.
std::optional<QString> activeSingleFamily(const FormulaUnitMap &units);
// The label of a × or ÷ pattern in the topic summary ("1 xonali × 2 xonali"); empty for others.
QString patternLabel(const QString &pattern);
} // namespace arif

// The server form of a settings record: what sets, topics and the generator take.
struct ArifServerForm {
    FormulaUnitMap formulaUnits;
    QString operationType; // "addition", "mixed", "multiplication" or "division"
    QList<int> xona;
    int qator = 0;
    std::optional<QString> numberPattern;
    QString difficulty;

    json::Json toJson() const;
    bool operator==(const ArifServerForm &) const = default;
};

// What exercises an arithmetic screen wants. A plain record, edited in place by its screen.
struct MisollarFormulaState {
    MisollarFormulaState();

    FormulaUnitMap formulaUnits;
    QList<int> xona{1};
    int qator = 5;
    bool aralash = true;
    QString operationType = QStringLiteral("add_sub");
    QString multiplicationPattern = QStringLiteral("1x2");
    QString divisionPattern = QStringLiteral("2/1");
    QString difficulty = QStringLiteral("medium");

    bool formulasEmpty() const;
    // The non-empty families only, copied.
    FormulaUnitMap formulaUnitsSnapshot() const;
    std::optional<QString> activeSingleFamily() const;
    bool keyLocked(const QString &key) const;
    bool isMultiplyDivide() const;

    void toggleFormulaFamily(const QString &key);
    void toggleFormulaUnit(const QString &key, int unit);
    void toggleXona(int digits);
    void selectAralash();
    void selectFaqatQoshish();
    // The "Formulasiz" choice.
    void clearFormulas();

    ArifServerForm serverForm() const;

    bool operator==(const MisollarFormulaState &) const = default;
};

// One topic of a workbook.
struct KitobMavzuSettings {
    QString name;
    MisollarFormulaState formula;
    int chainCount = 10;
    int pdfColumns = 10;
    int pdfFontSize = 12;
    bool addAnswers = true;
    bool showNumbersInAnswerSheet = false;
    bool configured = false;

    bool operator==(const KitobMavzuSettings &) const = default;
};

json::Json kitobMavzuToJson(const KitobMavzuSettings &topic);
// Throws TypeError when a present key holds the wrong kind of value.
KitobMavzuSettings kitobMavzuFromJson(const json::Json &object);
// "1 xonali, Formulasiz, 7 qatorli, 12 ta misol".
QString kitobMavzuSummary(const KitobMavzuSettings &topic);
