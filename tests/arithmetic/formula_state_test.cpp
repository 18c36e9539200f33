/*
 * Checks the rules of MisollarFormulaState and the JSON and summary text of KitobMavzuSettings
 * without any widget. Most cases are table rows holding a lambda that builds its own state and
 * returns a text, which edgeCases() runs and compares with the expected text. Separate tests cover
 * topics with values of the wrong kind, which must raise TypeError, and numbers too large for an
 * int. The last test works on the settings objects that live for the whole run, so unlike the rows
 * it leaves changed state behind.
 */
#include "support/test_main.h"

#include "arith_test_util.h"

#include "models/misollar_formula_state.h"
#include "services/errors.h"
#include "state/misollar_settings.h"

using arith_test::listText;
using arith_test::Scenario;
using arith_test::unitsText;

namespace {

// The comparison is made on the dumped text, so the order of the JSON keys counts as well as their
// values.
QString serverText(const MisollarFormulaState &state)
{
    return json::dump(state.serverForm().toJson());
}

QString b(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString familyText(const std::optional<QString> &family)
{
    // A missing family becomes the word "none", so that a row can expect it like any other text.
    return family.value_or(QStringLiteral("none"));
}

MisollarFormulaState withUnits(std::initializer_list<std::pair<const char *, QList<int>>> families)
{
    MisollarFormulaState state;
    // A new state already holds kichik_plus with 1 to 4. Without clearing it, every row would
    // carry that family besides the ones it names.
    state.clearFormulas();
    for (const auto &[key, units] : families)
        state.formulaUnits[QLatin1String(key)] = units;
    return state;
}

KitobMavzuSettings roundTrip(const KitobMavzuSettings &topic)
{
    // Goes through the dumped text and not just the JSON tree, so that escaping and number
    // formatting are part of what is checked.
    return kitobMavzuFromJson(json::parse(json::dump(kitobMavzuToJson(topic))));
}

} // namespace

class FormulaStateTest : public QObject {
    Q_OBJECT
private slots:
    void edgeCases_data()
    {
        // The column names must match the QFETCH names in edgeCases(). Scenario can be a column
        // type because the helper header declares it as a metatype.
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<QString>("expected");

        // Families without units are left out of the server form: only kichik_plus appears,
        // although the state's own map can also list empty families, as a later row shows.
        QTest::newRow("a new state's server form")
            << Scenario([] { return serverText(MisollarFormulaState()); })
            << QStringLiteral(R"({"formulaUnits":{"kichik_plus":[1,2,3,4]},)"
                              R"("operationType":"mixed","xona":[1],"qator":5,)"
                              R"("numberPattern":null,"difficulty":"medium"})");
        QTest::newRow("the last digit count stays") << Scenario([] {
            MisollarFormulaState state;
            state.toggleXona(1);
            return listText(state.xona);
        }) << QStringLiteral("1");
        // The count goes from {1} to {1, 3} and then to {3}: 1 may leave because another count
        // remains.
        QTest::newRow("a second digit count can go") << Scenario([] {
            MisollarFormulaState state;
            state.toggleXona(3);
            state.toggleXona(1);
            return listText(state.xona);
        }) << QStringLiteral("3");
        // The switch to additions fills both plus sides. The next two toggles hit locked families
        // and change nothing, while mix_plus is open and fills with 6 to 9. The mix_minus units
        // set at the start are gone by the end. This row dumps the map itself, so empty families
        // appear as empty lists.
        QTest::newRow("additions only lock the small and big friends")
            << Scenario([] {
                   MisollarFormulaState state;
                   state.clearFormulas();
                   state.formulaUnits[QStringLiteral("mix_minus")] = {6, 7};
                   state.selectFaqatQoshish();
                   state.toggleFormulaFamily(QStringLiteral("kichik_plus"));
                   state.toggleFormulaUnit(QStringLiteral("katta_plus"), 4);
                   state.toggleFormulaFamily(QStringLiteral("mix_plus"));
                   return unitsText(state.formulaUnits);
               })
            << QStringLiteral(
                   R"({"kichik_plus":[1,2,3,4],"kichik_minus":[],"katta_plus":[1,2,3,4,5,6,7,8,9],)"
                   R"("katta_minus":[],"mix_plus":[6,7,8,9],"mix_minus":[]})");
        // Unlike the mix_minus units of the row above, the kichik_minus unit 2 survives the switch
        // to additions and back. katta_plus also stays filled, because returning to mixed does not
        // undo the filling.
        QTest::newRow("additions only keep the minus sides' units")
            << Scenario([] {
                   MisollarFormulaState state;
                   state.formulaUnits[QStringLiteral("kichik_minus")] = {2};
                   state.selectFaqatQoshish();
                   state.selectAralash();
                   return serverText(state);
               })
            << QStringLiteral(
                   R"({"formulaUnits":{"kichik_plus":[1,2,3,4],"kichik_minus":[2],)"
                   R"("katta_plus":[1,2,3,4,5,6,7,8,9]},"operationType":"mixed","xona":[1],"qator":5,)"
                   R"("numberPattern":null,"difficulty":"medium"})");
        QTest::newRow("a mix side fills with 6 to 9 and empties again") << Scenario([] {
            MisollarFormulaState state;
            state.toggleFormulaFamily(QStringLiteral("mix_minus"));
            // Taken as text before the second toggle empties the side. In the expected "6,7,8,9/"
            // nothing follows the slash, which stands for the empty list.
            const QString filled = listText(state.formulaUnits.units(QStringLiteral("mix_minus")));
            state.toggleFormulaFamily(QStringLiteral("mix_minus"));
            return filled + QLatin1Char('/') +
                   listText(state.formulaUnits.units(QStringLiteral("mix_minus")));
        }) << QStringLiteral("6,7,8,9/");
        // New units go to the end unsorted, so 7 and then 2 gives [7,2]. Removing 2 from the
        // default kichik_plus gives [1,3,4]. Once katta_minus loses its last unit, its key is
        // absent from the snapshot instead of holding an empty list.
        QTest::newRow("units are added at the end and the last one removed turns the family off")
            << Scenario([] {
                   MisollarFormulaState state;
                   state.toggleFormulaUnit(QStringLiteral("katta_minus"), 7);
                   state.toggleFormulaUnit(QStringLiteral("katta_minus"), 2);
                   state.toggleFormulaUnit(QStringLiteral("kichik_plus"), 2);
                   const QString added = unitsText(state.formulaUnitsSnapshot());
                   state.toggleFormulaUnit(QStringLiteral("katta_minus"), 7);
                   state.toggleFormulaUnit(QStringLiteral("katta_minus"), 2);
                   return added + QLatin1Char('/') + unitsText(state.formulaUnitsSnapshot());
               })
            << QStringLiteral(R"({"kichik_plus":[1,3,4],"katta_minus":[7,2]}/{"kichik_plus":[1,3,4]})");
        QTest::newRow("the snapshot is a copy") << Scenario([] {
            MisollarFormulaState state;
            const FormulaUnitMap snapshot = state.formulaUnitsSnapshot();
            // The state changes after the snapshot was taken, and the snapshot must still hold
            // unit 1.
            state.toggleFormulaUnit(QStringLiteral("kichik_plus"), 1);
            return unitsText(snapshot);
        }) << QStringLiteral(R"({"kichik_plus":[1,2,3,4]})");
        // The answer names the family without its side, so a full kichik_plus gives "kichik".
        QTest::newRow("single family: kichik full alone") << Scenario([] {
            return familyText(withUnits({{"kichik_plus", {1, 2, 3, 4}}}).activeSingleFamily());
        }) << QStringLiteral("kichik");
        QTest::newRow("single family: kichik partly") << Scenario([] {
            return familyText(withUnits({{"kichik_plus", {1, 2}}}).activeSingleFamily());
        }) << QStringLiteral("none");
        // {4, 3, 2, 1} is complete, as order does not matter, so the "none" here is caused by the
        // single katta_minus unit: one unit of another family is enough to end the single family.
        QTest::newRow("single family: kichik full with katta minus 3") << Scenario([] {
            return familyText(
                withUnits({{"kichik_plus", {4, 3, 2, 1}}, {"katta_minus", {3}}}).activeSingleFamily());
        }) << QStringLiteral("none");
        QTest::newRow("single family: mix minus full alone") << Scenario([] {
            return familyText(withUnits({{"mix_minus", {6, 7, 8, 9}}}).activeSingleFamily());
        }) << QStringLiteral("mix");
        // The partial katta_minus belongs to the same family as the full katta_plus, so it does
        // not count as a second family. One complete side is enough.
        QTest::newRow("single family: katta full, a partial other side of its own") << Scenario([] {
            return familyText(withUnits({{"katta_plus", {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {"katta_minus", {1}}})
                                  .activeSingleFamily());
        }) << QStringLiteral("katta");
        // Four units are present, as many as a full mix side has, but 1 stands in for 9. This
        // shows that completeness is judged by the units themselves and not by their count.
        QTest::newRow("a mix side with other units is not full") << Scenario([] {
            return familyText(withUnits({{"mix_plus", {6, 7, 8, 1}}}).activeSingleFamily());
        }) << QStringLiteral("none");
        // For multiplication the form sends fixed values: no families, digit count 1 and 2 rows,
        // whatever the state holds. Here {2, 3} and 9 are replaced, and the pattern travels as
        // numberPattern.
        QTest::newRow("the multiplication server form ignores the families")
            << Scenario([] {
                   MisollarFormulaState state;
                   state.formulaUnits[QStringLiteral("mix_plus")] = {6};
                   state.xona = {2, 3};
                   state.qator = 9;
                   state.operationType = QStringLiteral("multiplication");
                   state.multiplicationPattern = QStringLiteral("2x2");
                   return serverText(state);
               })
            << QStringLiteral(R"({"formulaUnits":{},"operationType":"multiplication","xona":[1],"qator":2,)"
                              R"("numberPattern":"2x2","difficulty":"medium"})");
        // The difficulty is still sent for division, and "2/1" is the pattern of a state where
        // none was chosen.
        QTest::newRow("the division server form")
            << Scenario([] {
                   MisollarFormulaState state;
                   state.operationType = QStringLiteral("division");
                   state.difficulty = QStringLiteral("hard");
                   return serverText(state);
               })
            << QStringLiteral(R"({"formulaUnits":{},"operationType":"division","xona":[1],"qator":2,)"
                              R"("numberPattern":"2/1","difficulty":"hard"})");
        // Digit counts are sent in the order they were chosen: the default 1, then 3, then 2.
        // Setting the aralash flag directly gives "addition" without filling the plus sides, which
        // selectFaqatQoshish() would have done, so formulaUnits stays empty.
        QTest::newRow("additions only, digit counts in their order")
            << Scenario([] {
                   MisollarFormulaState state;
                   state.clearFormulas();
                   state.toggleXona(3);
                   state.toggleXona(2);
                   state.aralash = false;
                   return serverText(state);
               })
            << QStringLiteral(R"({"formulaUnits":{},"operationType":"addition","xona":[1,3,2],"qator":5,)"
                              R"("numberPattern":null,"difficulty":"medium"})");
        QTest::newRow("choosing × keeps the families for a return")
            << Scenario([] {
                   MisollarFormulaState state;
                   state.aralash = false;
                   state.operationType = QStringLiteral("multiplication");
                   // Has to undo two things at once, the multiplication and the additions-only
                   // flag. The result is "mixed", with the units as they were.
                   state.selectAralash();
                   return serverText(state);
               })
            << QStringLiteral(
                   R"({"formulaUnits":{"kichik_plus":[1,2,3,4]},"operationType":"mixed","xona":[1],)"
                   R"("qator":5,"numberPattern":null,"difficulty":"medium"})");
        // With additions only, katta_minus is locked but mix_minus is not. The third value comes
        // from a new mixed state, where even kichik_plus is open.
        QTest::newRow("a locked key") << Scenario([] {
            MisollarFormulaState state;
            state.aralash = false;
            return QStringLiteral("%1%2%3").arg(
                b(state.keyLocked(QStringLiteral("katta_minus"))),
                b(state.keyLocked(QStringLiteral("mix_minus"))),
                b(MisollarFormulaState().keyLocked(QStringLiteral("kichik_plus"))));
        }) << QStringLiteral("truefalsefalse");

        // A stored addition topic without formulaUnits is read as having no families, although a
        // new topic starts with kichik_plus. The absent chain count falls back to 10.
        QTest::newRow("topic of additions only from JSON") << Scenario([] {
            const KitobMavzuSettings topic =
                kitobMavzuFromJson(json::parse(QByteArray(R"({"operationType":"addition"})")));
            return QStringLiteral("%1 %2 %3 %4 ")
                       .arg(b(topic.configured), b(topic.formula.aralash), b(topic.formula.formulasEmpty()),
                            QString::number(topic.chainCount)) +
                   kitobMavzuSummary(topic);
        }) << QStringLiteral("true false true 10 1 xonali, Formulasiz, 5 qatorli, 10 ta misol");
        QTest::newRow("topic of division from JSON") << Scenario([] {
            const KitobMavzuSettings topic =
                kitobMavzuFromJson(json::parse(QByteArray(R"({"operationType":"division"})")));
            // The expected topic keeps its default families. So for division, missing units do not
            // mean none, as they do in the addition row above.
            KitobMavzuSettings expected;
            expected.configured = true;
            expected.formula.operationType = QStringLiteral("division");
            return b(topic == expected) + QLatin1Char(' ') + topic.formula.divisionPattern;
        }) << QStringLiteral("true 2/1");
        // Odd orders such as {9, 3} and {2, 1} must come back unchanged, and the quotes in the
        // name have to survive escaping.
        QTest::newRow("a mixed topic keeps everything through JSON") << Scenario([] {
            KitobMavzuSettings topic;
            topic.name = QStringLiteral("Mavzu \"1\"");
            topic.chainCount = 30;
            topic.pdfColumns = 8;
            topic.pdfFontSize = 14;
            topic.addAnswers = false;
            topic.showNumbersInAnswerSheet = true;
            topic.formula.clearFormulas();
            topic.formula.formulaUnits[QStringLiteral("katta_minus")] = {9, 3};
            topic.formula.formulaUnits[QStringLiteral("mix_plus")] = {6, 7, 8, 9};
            topic.formula.xona = {2, 1};
            topic.formula.qator = 12;
            topic.formula.difficulty = QStringLiteral("hard");
            KitobMavzuSettings expected = topic;
            // The flag is not among the JSON keys. Reading a topic sets it, so the topic that
            // comes back differs from the one written in this field.
            expected.configured = true;
            return b(roundTrip(topic) == expected);
        }) << QStringLiteral("true");
        // The additions-only choice is stored through operationType, from which reading restores
        // aralash as false.
        QTest::newRow("an additions-only topic keeps its flag through JSON") << Scenario([] {
            KitobMavzuSettings topic;
            topic.formula.selectFaqatQoshish();
            const KitobMavzuSettings back = roundTrip(topic);
            return b(back.formula.aralash) + QLatin1Char(' ') +
                   unitsText(back.formula.formulaUnitsSnapshot());
        }) << QStringLiteral(R"(false {"kichik_plus":[1,2,3,4],"katta_plus":[1,2,3,4,5,6,7,8,9]})");
        QTest::newRow("a × topic keeps its pattern, the rest returns to defaults") << Scenario([] {
            KitobMavzuSettings topic;
            topic.name = QStringLiteral("Ko'paytirish");
            topic.chainCount = 20;
            topic.pdfColumns = 5;
            topic.formula.operationType = QStringLiteral("multiplication");
            topic.formula.multiplicationPattern = QStringLiteral("1x3");
            topic.formula.xona = {4};
            topic.formula.qator = 15;
            topic.formula.difficulty = QStringLiteral("easy");
            // Built from defaults plus the fields that survive. The digit count 4, the 15 rows and
            // the "easy" difficulty set above are left out here because a multiplication topic
            // does not bring them back.
            KitobMavzuSettings expected;
            expected.name = topic.name;
            expected.chainCount = 20;
            expected.pdfColumns = 5;
            expected.configured = true;
            expected.formula.operationType = QStringLiteral("multiplication");
            expected.formula.multiplicationPattern = QStringLiteral("1x3");
            return b(roundTrip(topic) == expected);
        }) << QStringLiteral("true");
        QTest::newRow("topic JSON keys in order")
            << Scenario([] {
                   KitobMavzuSettings topic;
                   topic.name = QStringLiteral("A");
                   return json::dump(kitobMavzuToJson(topic));
               })
            << QStringLiteral(
                   R"({"name":"A","formulaUnits":{"kichik_plus":[1,2,3,4]},"operationType":"mixed",)"
                   R"("xona":[1],"qator":5,"chainCount":10,"numberPattern":null,"pdfColumns":10,)"
                   R"("pdfFontSize":12,"addAnswers":true,"showNumbersInAnswerSheet":false,)"
                   R"("difficulty":"medium"})");
        // 12.9 becomes 12 and 7.2 becomes 7, cut and not rounded. The operation "subtraction"
        // reads as not mixed. The unknown family "extra" is kept after the six known ones, which
        // are listed even when empty, and the units [9,6] keep their order.
        QTest::newRow("topic JSON: reals truncated, an unknown family kept, an old operation")
            << Scenario([] {
                   const KitobMavzuSettings topic = kitobMavzuFromJson(json::parse(QByteArray(
                       R"({"operationType":"subtraction","chainCount":12.9,"qator":7.2,"xona":[2.0,1,2],)"
                       R"("formulaUnits":{"mix_minus":[9,6],"extra":[1]}})")));
                   return QStringLiteral("%1 %2 %3 ")
                              .arg(QString::number(topic.chainCount), QString::number(topic.formula.qator),
                                   b(topic.formula.aralash)) +
                          unitsText(topic.formula.formulaUnits);
               })
            << QStringLiteral(
                   R"(12 7 false {"kichik_plus":[],"kichik_minus":[],"katta_plus":[],"katta_minus":[],)"
                   R"("mix_plus":[],"mix_minus":[9,6],"extra":[1]})");
        QTest::newRow("summary without formulas") << Scenario([] {
            KitobMavzuSettings topic;
            topic.formula.clearFormulas();
            topic.formula.qator = 7;
            topic.chainCount = 12;
            return kitobMavzuSummary(topic);
        }) << QStringLiteral("1 xonali, Formulasiz, 7 qatorli, 12 ta misol");
        // The digit counts are stored as {2, 1} but printed in ascending order. The state itself
        // is not sorted, as the rows on the server form show.
        QTest::newRow("summary of the Part's example") << Scenario([] {
            KitobMavzuSettings topic;
            topic.formula.xona = {2, 1};
            return kitobMavzuSummary(topic);
        }) << QStringLiteral("1, 2 xonali, Kichik do'st (+1, +2, +3, +4), 5 qatorli, 10 ta misol");
        // Both sides of a family share one group, plus units first and then minus units, each side
        // ascending: {5} and {9, 2} give "+5, -2, -9". Families without units get no group.
        QTest::newRow("summary of several groups, sides ascending") << Scenario([] {
            KitobMavzuSettings topic;
            topic.formula.clearFormulas();
            topic.formula.formulaUnits[QStringLiteral("katta_minus")] = {9, 2};
            topic.formula.formulaUnits[QStringLiteral("katta_plus")] = {5};
            topic.formula.formulaUnits[QStringLiteral("mix_minus")] = {8, 6};
            topic.formula.xona = {3};
            return kitobMavzuSummary(topic);
        }) << QStringLiteral("3 xonali, Katta do'st (+5, -2, -9), Mix (-6, -8), 5 qatorli, 10 ta misol");
        // For division the pattern "3/2" becomes the digit counts of the two operands, and the
        // rows and families are not mentioned.
        QTest::newRow("summary of division 3/2") << Scenario([] {
            KitobMavzuSettings topic;
            topic.formula.operationType = QStringLiteral("division");
            topic.formula.divisionPattern = QStringLiteral("3/2");
            topic.chainCount = 20;
            return kitobMavzuSummary(topic);
        }) << QStringLiteral("3 xonali ÷ 2 xonali, 20 ta misol");
        QTest::newRow("summary of an unknown pattern") << Scenario([] {
            KitobMavzuSettings topic;
            topic.formula.operationType = QStringLiteral("multiplication");
            topic.formula.multiplicationPattern = QStringLiteral("9x9");
            return kitobMavzuSummary(topic);
        }) << QStringLiteral(", 10 ta misol");
    }

    void edgeCases()
    {
        QFETCH(Scenario, scenario);
        QFETCH(QString, expected);
        // The lambda runs here and not while the table is filled, so each row builds its state
        // only when its own turn comes.
        QCOMPARE(scenario(), expected);
    }

    void topicOfTheWrongKindRaisesATypeError_data()
    {
        // Each text is well-formed JSON with one value of the wrong kind. Neighbouring kinds are
        // not converted: the number 1 is no flag and the text "10" is no count. Elements inside
        // lists are checked as well as the lists.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("name as a number") << QByteArray(R"({"name":5})");
        QTest::newRow("count as text") << QByteArray(R"({"chainCount":"10"})");
        QTest::newRow("flag as a number") << QByteArray(R"({"addAnswers":1})");
        QTest::newRow("digit counts as text") << QByteArray(R"({"xona":"1"})");
        QTest::newRow("a text among the digit counts") << QByteArray(R"({"xona":[1,"2"]})");
        QTest::newRow("units as a list") << QByteArray(R"({"formulaUnits":[1]})");
        QTest::newRow("a text among the units") << QByteArray(R"({"formulaUnits":{"kichik_plus":["1"]}})");
        QTest::newRow("a family as a number") << QByteArray(R"({"formulaUnits":{"kichik_plus":4}})");
        QTest::newRow("the operation as a number") << QByteArray(R"({"operationType":3})");
        QTest::newRow("the pattern as a list")
            << QByteArray(R"({"operationType":"division","numberPattern":[]})");
        QTest::newRow("not an object") << QByteArray(R"([1,2])");
    }

    void topicOfTheWrongKindRaisesATypeError()
    {
        QFETCH(QByteArray, text);
        // An exception of an unrelated type fails the row too, so it is not enough that reading
        // fails somehow.
        QVERIFY_THROWS_EXCEPTION(TypeError, kitobMavzuFromJson(json::parse(text)));
    }

    // 1e15 and 4e12 lie above the range of int and -99999999999 below it. Each takes the nearest
    // limit instead of wrapping to an unrelated number. The digit count is pinned in the same way
    // and stays in the list, although it is no usable length.
    void storedNumbersBeyondTheIntegerRangeArePinned()
    {
        const KitobMavzuSettings topic = kitobMavzuFromJson(
            json::parse(QByteArray(R"({"qator":1e15,"chainCount":-99999999999,"xona":[4e12]})")));
        QCOMPARE(topic.formula.qator, std::numeric_limits<int>::max());
        QCOMPARE(topic.chainCount, std::numeric_limits<int>::min());
        QCOMPARE(topic.formula.xona, QList<int>{std::numeric_limits<int>::max()});
    }

    void eachScreenKeepsItsOwnSettingsForTheRun()
    {
        // The screens do not start alike: this one begins without families, while the generatsiya
        // settings begin with some.
        QVERIFY(ishlashSettings().formula.formulasEmpty());
        QCOMPARE(ishlashSettings().outputType, QStringLiteral("single_number"));
        QCOMPARE(generatsiyaSettings().pdfColumns, 10);
        QVERIFY(!generatsiyaSettings().formula.formulasEmpty());
        // This changes an object that lives until the program ends, and the next line sees the
        // change through a new call. The expected {1, 2} relies on nobody having toggled 2 before,
        // since a second toggle would take it out again.
        vazifaSettings().formula.toggleXona(2);
        QCOMPARE(vazifaSettings().formula.xona, (QList<int>{1, 2}));
        // A change made through the vazifa settings must not show here, which it would if the
        // screens shared one object.
        QCOMPARE(olimpiadaSettings().formula.xona, QList<int>{1});
        QCOMPARE(&vazifaSettings(), &vazifaSettings());
    }
};

// The .moc include must follow the class, whose meta-object code it provides.
TOVREL_REGISTER_TEST(FormulaStateTest);
#include "formula_state_test.moc"
