/*
 * Drives a FormulaBlockView in a shown window with real mouse clicks and checks both the
 * MisollarFormulaState it edits and the widgets it then shows. Each test owns a state, may prepare
 * it, and hands it to a Block, whose lookups find chips, rows and labels by accessible name,
 * object name or text. The lookups first let the event loop settle, because a change can replace
 * the widgets. A pointer from before a tap may therefore be stale, so the tests look widgets up
 * again after each change.
 */
#include "support/test_main.h"

#include "../kit/kit_support.h"

#include "screens/courses/misollar_shared.h"
#include "widgets/arith_controls.h"

#include <QLabel>

namespace {

// The old block's widgets go and the new ones are shown, as after a turn of the event loop.
void settleBlock()
{
    // A plain processEvents() can leave deleteLater() requests pending when no event loop is
    // running, so they are sent by hand, with a null receiver meaning every object. Without this,
    // findChildren() could still return chips of the replaced block.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The block of `state` in a shown window.
struct Block {
    // The view edits the caller's state, which the tests read back after taps. Declare the state
    // before the Block so that it outlives the view.
    explicit Block(MisollarFormulaState &state)
    {
        view = stage.hold(new FormulaBlockView(state));
        stage.window->resize(520, 1100);
        stage.show();
    }
    // The live chip of that name, or none.
    HoverScale *chip(const QString &name) const
    {
        // Names are not unique: "+5" is a family chip and also a unit chip in the katta_plus row.
        // The first visible match in child order is returned, so use unit() when a particular row
        // is meant.
        settleBlock();
        for (HoverScale *chip : view->findChildren<HoverScale *>()) {
            if (chip->accessibleName() == name && chip->isVisibleTo(view))
                return chip;
        }
        return nullptr;
    }
    // A unit chip of one family's row.
    HoverScale *unit(const QString &family, const QString &name) const
    {
        // The search is limited to the row named after the family, for example "units_katta_plus".
        // named() has already settled the events and skipped hidden rows, so a null result means
        // that the row is not shown or holds no such chip.
        QWidget *row = named(QStringLiteral("units_") + family);
        if (!row)
            return nullptr;
        for (HoverScale *chip : row->findChildren<HoverScale *>()) {
            if (chip->accessibleName() == name)
                return chip;
        }
        return nullptr;
    }
    QWidget *named(const QString &objectName) const
    {
        settleBlock();
        // isVisibleTo(view) asks about hiding between the widget and the view only, so the answer
        // does not depend on the state of the window itself.
        for (QWidget *widget : view->findChildren<QWidget *>(objectName)) {
            if (widget->isVisibleTo(view))
                return widget;
        }
        return nullptr;
    }
    bool hasText(const QString &text) const
    {
        settleBlock();
        for (QLabel *label : view->findChildren<QLabel *>()) {
            // The whole label text must match. A label that merely contains the text does not
            // count, which lets "Formula" be told from longer texts containing that word.
            if (label->text() == text && label->isVisibleTo(view))
                return true;
        }
        return false;
    }
    void tap(const QString &name)
    {
        // A failed QVERIFY2 returns from tap() only, and the calling test carries on after it. A
        // disabled chip is still found and clicked, which is how the tests show that a locked chip
        // ignores the press.
        HoverScale *target = chip(name);
        QVERIFY2(target, qPrintable(name));
        QTest::mouseClick(target, Qt::LeftButton);
    }
    bool selected(const QString &name) const
    {
        // The result of chip() is used without a null check, so the named chip must be visible.
        // The cast also relies on the chip's child being a ChoiceChipFace.
        return static_cast<ChoiceChipFace *>(chip(name)->child())->isSelected();
    }
    bool dimmed(const QString &name) const
    {
        return static_cast<ChoiceChipFace *>(chip(name)->child())->isDimmed();
    }

    kit::Stage stage;
    // A borrowed pointer: Block does not delete the view, and it is usable only while the stage
    // lives.
    FormulaBlockView *view = nullptr;
};

// "Mix +" is absent on purpose, since it stays usable when only additions are chosen.
const QStringList kLockedFamilyChips{QStringLiteral("Formulasiz"), QStringLiteral("+5"), QStringLiteral("-5"),
                                     QStringLiteral("+10"), QStringLiteral("-10")};

} // namespace

class FormulaBlockTest : public QObject {
    Q_OBJECT
private slots:
    void additionsOnlyDimAndLockTheSmallAndBigFriends()
    {
        MisollarFormulaState state;
        Block block(state);
        block.tap(QStringLiteral("Faqat qo'shish"));
        QVERIFY(!state.aralash);
        for (const QString &name : kLockedFamilyChips) {
            QVERIFY2(block.chip(name), qPrintable(name));
            QVERIFY2(!block.chip(name)->isEnabled() && block.dimmed(name), qPrintable(name));
        }
        // The copy is taken after the switch to additions only, so the comparison further down
        // covers just the taps on locked chips and not the units the switch filled in.
        const MisollarFormulaState before = state;
        for (const QString &name : kLockedFamilyChips)
            block.tap(name);
        // The unit rows of the locked families are dimmed and take no taps.
        QVERIFY(block.named(QStringLiteral("units_kichik_plus")));
        QVERIFY(block.named(QStringLiteral("units_katta_plus")));
        for (const QString &family : {QStringLiteral("kichik_plus"), QStringLiteral("katta_plus")}) {
            HoverScale *three = block.unit(family, QStringLiteral("+3"));
            QVERIFY(three && !three->isEnabled());
            QVERIFY(static_cast<ChoiceChipFace *>(three->child())->isDimmed());
            // Clicked directly instead of through tap(), because "+3" exists in both rows and
            // tap() would reach the same first match twice.
            QTest::mouseClick(three, Qt::LeftButton);
        }
        QCOMPARE(state, before);

        QVERIFY(!block.chip(QStringLiteral("Mix -")));
        QVERIFY(!block.named(QStringLiteral("units_mix_minus")));
        QVERIFY(block.named(QStringLiteral("lockNote")));
        QVERIFY(block.hasText(
            QStringLiteral("\"Faqat qo'shish\" tanlangan — formula avtomatik belgilandi va "
                           "o'zgartirib bo'lmaydi. O'zgartirish uchun \"Aralash (+/-)\"ni tanlang.")));

        // An empty family is filled with all its units by one tap. Removing 6 then leaves 7, 8, 9,
        // and a further tap on the family chip empties this partly filled family instead of
        // completing it.
        block.tap(QStringLiteral("Mix +"));
        QCOMPARE(state.formulaUnits.units(QStringLiteral("mix_plus")), (QList<int>{6, 7, 8, 9}));
        QVERIFY(block.selected(QStringLiteral("Mix +")));
        HoverScale *six = block.unit(QStringLiteral("mix_plus"), QStringLiteral("+6"));
        QVERIFY(six && six->isEnabled());
        QVERIFY(!static_cast<ChoiceChipFace *>(six->child())->isDimmed());
        QTest::mouseClick(six, Qt::LeftButton);
        QCOMPARE(state.formulaUnits.units(QStringLiteral("mix_plus")), (QList<int>{7, 8, 9}));
        block.tap(QStringLiteral("Mix +"));
        QVERIFY(state.formulaUnits.units(QStringLiteral("mix_plus")).isEmpty());
        QVERIFY(!block.named(QStringLiteral("units_mix_plus")));
    }

    void additionsOnlyFillTheFriendsAndMixedKeepsThem()
    {
        MisollarFormulaState state;
        Block block(state);
        block.tap(QStringLiteral("Formulasiz"));
        QVERIFY(state.formulasEmpty());
        QVERIFY(block.selected(QStringLiteral("Formulasiz")));
        QVERIFY(!block.named(QStringLiteral("units_kichik_plus")));
        block.tap(QStringLiteral("Faqat qo'shish"));
        // The earlier "Formulasiz" had emptied every family, so these selections can only come
        // from the switch to additions, which fills both plus sides completely.
        QVERIFY(block.selected(QStringLiteral("+5")) && block.selected(QStringLiteral("+10")));
        QVERIFY(!block.selected(QStringLiteral("Formulasiz")));
        for (int unit = 1; unit <= 9; ++unit) {
            HoverScale *chip = block.unit(QStringLiteral("katta_plus"), QStringLiteral("+%1").arg(unit));
            QVERIFY(chip && static_cast<ChoiceChipFace *>(chip->child())->isSelected());
        }
        QCOMPARE(state.formulaUnits.units(QStringLiteral("kichik_plus")), (QList<int>{1, 2, 3, 4}));
        block.tap(QStringLiteral("Aralash (+/-)"));
        // Going back to mixed unlocks the chips and brings "Mix -" back, but leaves the filled
        // units in place.
        QVERIFY(state.aralash);
        QVERIFY(block.selected(QStringLiteral("+5")) && block.selected(QStringLiteral("+10")));
        QVERIFY(block.chip(QStringLiteral("+5"))->isEnabled());
        QVERIFY(block.chip(QStringLiteral("Mix -")));
        QVERIFY(!block.named(QStringLiteral("lockNote")));
    }

    void multiplicationReplacesTheSectionsAndAdditionsComeBack()
    {
        MisollarFormulaState state;
        // Set before the Block is built, so the view starts from these values. kichik_plus keeps
        // its default units beside them.
        state.formulaUnits[QStringLiteral("katta_minus")] = {3, 8};
        state.xona = {2};
        Block block(state);
        block.tap(QStringLiteral("Ko'paytiruv"));
        QCOMPARE(state.operationType, QStringLiteral("multiplication"));
        QVERIFY(block.hasText(QStringLiteral("Sonlar necha xonali bo'lsin")));
        QVERIFY(!block.hasText(QStringLiteral("Formula")));
        QVERIFY(!block.hasText(QStringLiteral("Xona")));
        QVERIFY(!block.chip(QStringLiteral("+5")));
        QVERIFY(!block.view->findChild<DifficultySlider *>());
        QVERIFY(block.selected(QStringLiteral("X × AB (yoki XY × A)")));
        block.tap(QStringLiteral("XY × AB"));
        QCOMPARE(state.multiplicationPattern, QStringLiteral("2x2"));
        QVERIFY(block.selected(QStringLiteral("XY × AB")));
        QVERIFY(!block.selected(QStringLiteral("X × AB (yoki XY × A)")));

        block.tap(QStringLiteral("Bo'luv"));
        QVERIFY(block.selected(QStringLiteral("XY ÷ A")));
        block.tap(QStringLiteral("XYZ ÷ AB"));
        QCOMPARE(state.divisionPattern, QStringLiteral("3/2"));
        QVERIFY(!block.chip(QStringLiteral("X × A")));

        block.tap(QStringLiteral("Aralash (+/-)"));
        QCOMPARE(state.operationType, QStringLiteral("add_sub"));
        // These three show that multiplication and division left the settings alone: "+5" comes
        // from the default kichik_plus, "-10" from the partial {3, 8}, and "2 xonali" from the
        // digit count set at the start.
        QVERIFY(block.selected(QStringLiteral("+5")));
        QVERIFY(block.selected(QStringLiteral("-10")));
        QVERIFY(block.selected(QStringLiteral("2 xonali")));
        QVERIFY(block.named(QStringLiteral("units_katta_minus")));
    }

    void difficultyShowsForOneCompleteFamilyOnly()
    {
        MisollarFormulaState state;
        Block block(state);
        // Looks the slider up afresh on each call, since a change may have removed or rebuilt it.
        const auto slider = [&] {
            settleBlock();
            return block.view->findChild<DifficultySlider *>();
        };
        QVERIFY(slider());
        QVERIFY(block.hasText(QStringLiteral("Qiyinlik darajasi")));
        QVERIFY(block.hasText(QStringLiteral("Tanlangan formulaning qatorlar ichidagi ulushini belgilaydi")));
        QCOMPARE(slider()->value(), QStringLiteral("medium"));
        // Cells count from 0, so cell 2 is the third one and gives "hard".
        slider()->cell(2)->click();
        QCOMPARE(state.difficulty, QStringLiteral("hard"));
        QCOMPARE(slider()->value(), QStringLiteral("hard"));

        // Taking 2 out leaves {1, 3, 4}, an incomplete family, and the slider goes. Putting it
        // back completes the family again, whatever the order of its units. Filling "-10" as well
        // makes two families, which hides the slider too.
        block.tap(QStringLiteral("+2"));
        QVERIFY(!slider());
        QVERIFY(!block.hasText(QStringLiteral("Qiyinlik darajasi")));
        block.tap(QStringLiteral("+2"));
        QVERIFY(slider());
        block.tap(QStringLiteral("-10"));
        QVERIFY(!slider());
        block.tap(QStringLiteral("-10"));
        QVERIFY(slider());
        // The last unit removed hides the row and turns the chip off.
        for (int unit = 1; unit <= 4; ++unit)
            block.tap(QStringLiteral("+%1").arg(unit));
        QVERIFY(!block.named(QStringLiteral("units_kichik_plus")));
        QVERIFY(!block.selected(QStringLiteral("+5")));
        QVERIFY(block.selected(QStringLiteral("Formulasiz")));
    }

    void theLastDigitCountStays()
    {
        MisollarFormulaState state;
        Block block(state);
        QVERIFY(block.selected(QStringLiteral("1 xonali")));
        // The only chosen digit count cannot be tapped away. Once 3 is chosen beside it, 1 can go.
        block.tap(QStringLiteral("1 xonali"));
        QCOMPARE(state.xona, QList<int>{1});
        QVERIFY(block.selected(QStringLiteral("1 xonali")));
        block.tap(QStringLiteral("3 xonali"));
        block.tap(QStringLiteral("1 xonali"));
        QCOMPARE(state.xona, QList<int>{3});
        QVERIFY(!block.selected(QStringLiteral("1 xonali")));
        QVERIFY(block.selected(QStringLiteral("3 xonali")));
    }

    void theOwnerHearsOfEveryChange()
    {
        MisollarFormulaState state;
        Block block(state);
        int changes = 0;
        // Attached after the view is built, so only the later changes are counted, one call for
        // each tap.
        block.view->onChanged = [&] { ++changes; };
        block.tap(QStringLiteral("2 xonali"));
        block.tap(QStringLiteral("Bo'luv"));
        QCOMPARE(changes, 2);
        // A screen reader's press on a chip does what a click does.
        block.chip(QStringLiteral("Ko'paytiruv"))->click();
        QCOMPARE(state.operationType, QStringLiteral("multiplication"));
        QCOMPARE(changes, 3);
    }
};

// The .moc include after this line has to stay below the class: moc generates the meta-object code
// for a Q_OBJECT class declared in a .cpp file, and that code needs the full class.
TOVREL_REGISTER_TEST(FormulaBlockTest);
#include "formula_block_test.moc"
