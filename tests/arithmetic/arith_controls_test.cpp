/*
 * Drives the arithmetic screens' widgets with synthetic pointer and key input and checks the state
 * they expose, the callbacks they fire and the table rows they build. Toggle and slider callbacks
 * mostly just record, so a control that has reported a change must fall back to the value its
 * owner last set. Tests that depend on finished animations step a TestAnimationClock past the
 * duration instead of waiting. Painting is checked by grabbing a widget while a PainterWarnings
 * object is alive and expecting its list to stay empty. That static list is the only state the
 * tests here share, and each new PainterWarnings clears it.
 */
#include "support/test_main.h"

#include "../kit/kit_support.h"
#include "arith_test_util.h"

#include "models/misollar_generator.h"
#include "screens/courses/misollar_shared.h"
#include "screens/courses/pdf_table_preview.h"
#include "utils/text_controller.h"
#include "widgets/arith_controls.h"
#include "widgets/premium_scaffold.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// Collects what Qt says about painters while it lives.
struct PainterWarnings {
    // Create it just before the grab to be checked: it empties the shared list, so anything
    // collected earlier is lost. While it lives, messages that don't mention a painter are
    // dropped, not forwarded to the previous handler.
    PainterWarnings()
    {
        messages().clear();
        // A Qt message handler is a plain function pointer, so the lambda can't capture anything.
        // That is why it writes to a static list and not to a member.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            if (message.contains(QLatin1String("Painter"), Qt::CaseInsensitive))
                messages() << message;
        });
    }
    // Restoring here also covers a failed QCOMPARE or QVERIFY, which returns from the test
    // function early.
    ~PainterWarnings() { qInstallMessageHandler(previous); }
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous = nullptr;
};

// Leaves the button pressed, so the caller can look at the state in mid-drag and must send the
// release itself. The offsets use integer division but end exactly on dx: for 10 they are 2, 5, 7
// and 10.
void drag(QWidget *widget, QPoint from, int dx)
{
    kit::press(widget, from);
    // Moved in a few steps, as a hand does.
    for (int step = 1; step <= 4; ++step)
        kit::moveTo(widget, from + QPoint(dx * step / 4, 0));
}

// Absolute tolerance for positions that are fractions such as 1/3 and so have no exact double.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

// Settings for chains drawn from a single formula family. The number of problems and the number of
// columns are separate because the preview shows only as many columns as both allow.
PdfTableSettings tableOf(int count, int columns)
{
    PdfTableSettings settings;
    settings.formulaUnits = arith_test::onlyFamily(QStringLiteral("kichik_plus"), {1, 2, 3, 4});
    settings.count = count;
    settings.pdfColumns = columns;
    return settings;
}

} // namespace

// Qt Test runs the private slots by name. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads the row with QFETCH. Widgets and recorders
// are locals, so every row starts afresh.
class ArithControlsTest : public QObject {
    Q_OBJECT
private slots:
    void swipeToggleDragsFromThePartsFigures_data()
    {
        // The thumb travels 30 pixels, so 20 gives 20/30 = 0.667 and 10 gives 0.333. Only the
        // first ends nearer to on and is reported. The -40 row shows that the position is held at
        // 0 and not taken below it.
        QTest::addColumn<int>("dx");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("calls");
        QTest::newRow("20 to the right") << 20 << 0.667 << 1;
        QTest::newRow("10 to the right") << 10 << 0.333 << 0;
        QTest::newRow("far to the left stays at 0") << -40 << 0.0 << 0;
    }

    void swipeToggleDragsFromThePartsFigures()
    {
        QFETCH(int, dx);
        QFETCH(double, position);
        QFETCH(int, calls);
        kit::Stage stage;
        auto *toggle = stage.hold(new SwipeToggle);
        QList<bool> reported;
        // Only records and never calls setValue, so the toggle's value stays false throughout the
        // test.
        toggle->onChanged = [&](bool value) { reported << value; };
        stage.show();
        drag(toggle, QPoint(10, 17), dx);
        // The position has to be read before the release, since letting go ends the drag and drops
        // the dragged position.
        QVERIFY(toggle->isDragging());
        QVERIFY2(std::abs(toggle->extent() - position) < 0.01, qPrintable(QString::number(toggle->extent())));
        kit::release(toggle, QPoint(10 + dx, 17));
        QVERIFY(!toggle->isDragging());
        QCOMPARE(reported.size(), calls);
        if (calls)
            QCOMPARE(reported.first(), true);
        // Its own look follows the owner, not the drag.
        QCOMPARE(toggle->extent(), 0.0);
    }

    // The mirror case, starting from on: 20 pixels back leaves 1 - 20/30 = 0.333, which is nearer
    // to off, so the release asks for false.
    void swipeToggleDraggedBackFromOn()
    {
        kit::Stage stage;
        auto *toggle = stage.hold(new SwipeToggle);
        toggle->setValue(true);
        QList<bool> reported;
        toggle->onChanged = [&](bool value) { reported << value; };
        stage.show();
        drag(toggle, QPoint(50, 17), -20);
        QVERIFY(near(toggle->extent(), 1 - 20.0 / 30));
        kit::release(toggle, QPoint(30, 17));
        QCOMPARE(reported, QList<bool>{false});
    }

    void swipeToggleTapAndKeyAskForTheOtherValue()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        auto *toggle = stage.hold(new SwipeToggle);
        QList<bool> reported;
        toggle->onChanged = [&](bool value) { reported << value; };
        stage.show();
        // A tap asks for the opposite of the current value but doesn't apply it. Value and
        // position stay off until the owner calls setValue below.
        kit::tap(toggle);
        QCOMPARE(reported, QList<bool>{true});
        QCOMPARE(toggle->value(), false);
        QCOMPARE(toggle->extent(), 0.0);
        toggle->setValue(true);
        // The extra 20 ms puts the clock past the end of the animation, so the final position and
        // colour can be compared exactly.
        clock.advance(SwipeToggle::kColorMs + 20);
        QCOMPARE(toggle->extent(), 1.0);
        QCOMPARE(toggle->trackColor(), AppAccent::violet);
        // A screen reader's press or the space key: what a tap does.
        toggle->click();
        QCOMPARE(reported, (QList<bool>{true, false}));
    }

    void difficultySliderDragsFromThePartsFigures_data()
    {
        // With a width of 308 the pointer's full range is 300 pixels and the start is 0.5, so 60
        // gives 0.5 + 60/300 = 0.7 and 80 gives 0.7667. The levels sit at 0, 0.5 and 1 and the
        // nearest wins: 0.7 is still closest to medium, 0.7667 to hard. An empty text means that
        // no report is expected.
        QTest::addColumn<int>("dx");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("reported");
        QTest::newRow("60 to the right stays medium") << 60 << 0.7 << QString();
        QTest::newRow("80 to the right ends hard") << 80 << 0.7667 << QStringLiteral("hard");
        QTest::newRow("80 to the left ends easy") << -80 << 0.2333 << QStringLiteral("easy");
        QTest::newRow("far right clamps at 1") << 400 << 1.0 << QStringLiteral("hard");
    }

    void difficultySliderDragsFromThePartsFigures()
    {
        QFETCH(int, dx);
        QFETCH(double, position);
        QFETCH(QString, reported);
        kit::Stage stage(QSize(500, 200));
        auto *slider = stage.hold(new DifficultySlider);
        // The expected figures hold only for this width: 308 less 4 on each side leaves 300, or
        // three cells of 100. The thumb fills one cell and so can travel 200.
        slider->setFixedWidth(308);
        slider->setValue(QStringLiteral("medium"));
        QStringList calls;
        slider->onChanged = [&](const QString &level) { calls << level; };
        stage.show();
        QCOMPARE(slider->width(), 308);
        // Starts at the middle of the slider, 308/2 = 154, which is on the medium thumb.
        drag(slider, QPoint(154, 23), dx);
        QVERIFY2(std::abs(slider->extent() - position) < 0.001,
                 qPrintable(QString::number(slider->extent())));
        // The thumb follows at two thirds of the pointer's speed.
        QVERIFY(std::abs(slider->thumbRect().left() - (4 + position * 200)) < 0.01);
        kit::release(slider, QPoint(154 + dx, 23));
        // A drag that ends on the level it started from reports nothing, unlike a tap on the
        // current level.
        QCOMPARE(calls, reported.isEmpty() ? QStringList() : QStringList{reported});
        // Back at medium even after a report of hard or easy, because the callback didn't set the
        // new level.
        QCOMPARE(slider->extent(), 0.5);
    }

    // Taps aren't filtered against the current value, so an owner must expect the same level
    // several times in a row.
    void difficultySliderTapsReportEvenTheCurrentLevel()
    {
        kit::Stage stage(QSize(500, 200));
        auto *slider = stage.hold(new DifficultySlider);
        slider->setFixedWidth(308);
        slider->setValue(QStringLiteral("medium"));
        QStringList calls;
        slider->onChanged = [&](const QString &level) { calls << level; };
        stage.show();
        kit::tap(slider);
        kit::tap(slider);
        kit::tap(slider);
        QCOMPARE(calls,
                 (QStringList{QStringLiteral("medium"), QStringLiteral("medium"), QStringLiteral("medium")}));
        calls.clear();
        // Reaches the first cell by pointer and the third through its button's click, and both
        // have to arrive at the same callback.
        kit::press(slider, slider->cellRect(0).center().toPoint());
        kit::release(slider, slider->cellRect(0).center().toPoint());
        slider->cell(2)->click();
        QCOMPARE(calls, (QStringList{QStringLiteral("easy"), QStringLiteral("hard")}));
        QCOMPARE(slider->cell(1)->accessibleName(), QStringLiteral("O'rtacha"));
    }

    void difficultySliderOutsideTheLevelsShowsNoThumb()
    {
        TestAnimationClock clock;
        kit::Stage stage(QSize(500, 200));
        auto *slider = stage.hold(new DifficultySlider);
        slider->setFixedWidth(308);
        slider->setValue(QStringLiteral("extreme"));
        stage.show();
        clock.advance(DifficultySlider::kThumbMs + 20);
        // An unknown level rests one step before easy: the levels are 0.5 apart, so it lands at
        // -0.5. The thumb's left edge is then 4 - 0.5 * 200 = -96, and its 100 pixels end at 4,
        // just outside the cells.
        QCOMPARE(slider->restingExtent(), -0.5);
        QVERIFY(slider->thumbRect().right() <= DifficultySlider::kPadding);
        PainterWarnings warnings;
        // Painting with the thumb out of view must not make Qt complain about the painter.
        slider->grab();
        QCOMPARE(PainterWarnings::messages(), QStringList());
    }

    void hoverIconButtonWithoutActionIsHintColouredAndUntinted()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        int pressed = 0;
        // An empty action is what disables this button. The second one has an action and the extra
        // flag, and comes out at 34 pixels instead of 40.
        auto *idle = stage.hold(new HoverIconButton(AppIcon::Add, {}));
        auto *live = stage.hold(new HoverIconButton(
            AppIcon::Add, [&] { ++pressed; }, true));
        stage.show();
        QCOMPARE(live->size(), QSize(34, 34));
        QCOMPARE(idle->size(), QSize(40, 40));
        // Both are hovered, so the missing tint on the first comes from its missing action and not
        // from a missing hover.
        kit::hover(idle);
        kit::hover(live);
        clock.advance(HoverIconButton::kTintMs + 20);
        QVERIFY(!idle->isEnabled());
        QCOMPARE(idle->iconColor(), appColors(idle).textHint);
        QCOMPARE(idle->circleColor().alpha(), 0);
        QCOMPARE(live->iconColor(), AppAccent::violet);
        QVERIFY(std::abs(live->circleColor().alphaF() - 0.12) < 0.01);
        kit::tap(idle);
        kit::tap(live);
        QCOMPARE(pressed, 1);
        // The clock isn't advanced after this, so the icon colour has to change at once and not
        // with the tint animation.
        kit::unhover(live);
        QCOMPARE(live->iconColor(), appColors(live).textSecondary);
    }

    void hoverScaleGrowsAndTapsOnlyWhileEnabled()
    {
        TestAnimationClock clock;
        kit::Stage stage;
        int taps = 0;
        auto *on = stage.hold(new HoverScale(new QLabel(QStringLiteral("on"))));
        auto *off = stage.hold(new HoverScale(new QLabel(QStringLiteral("off"))));
        on->onTap = [&] { ++taps; };
        // Adds 100 so that a tap wrongly let through can't be mistaken for one on the enabled
        // widget: the sum would be 101, not 1.
        off->onTap = [&] { taps += 100; };
        off->setTapEnabled(false);
        stage.show();
        kit::hover(on);
        kit::hover(off);
        clock.advance(HoverScale::kScaleMs + 20);
        QCOMPARE(on->currentScale(), HoverScale::kHoverScale);
        QCOMPARE(off->currentScale(), 1.0);
        QCOMPARE(off->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(on->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(on, Qt::LeftButton);
        QTest::mouseClick(off, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // A widget with taps turned off must still notice the pointer leaving.
        kit::unhover(off);
        QVERIFY(!off->isHovered());
    }

    void premiumScaffoldTurnsWideAt900_data()
    {
        // 899 and 900 sit on either side of the switch, which includes 900 itself. 1400 shows that
        // the wide card keeps its 780 pixels however much room there is.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
        QTest::newRow("1400") << 1400 << true;
    }

    void premiumScaffoldTurnsWideAt900()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        auto page = std::make_unique<PremiumScaffold>(QStringLiteral("Misollar ishlash"));
        new ThemeScope(page.get());
        page->body()->addWidget(new QLabel(QStringLiteral("body")));
        // The page is a window of its own here, because its own width decides the layout.
        page->resize(width, 700);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QCOMPARE(page->isWide(), wide);
        QCOMPARE(page->cardPadding(), wide ? 32 : 20);
        QCOMPARE(page->cardHasShadow(), wide);
        // Retried, since the card may get its final width only after the window has been exposed.
        QTRY_COMPARE(page->card()->width(), wide ? 780 : width - 2 * PremiumScaffold::kSidePadding);
        QCOMPARE(page->card()->y(), 84);
        QCOMPARE(page->bar()->height(), 64);
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Misollar ishlash"));
        QVERIFY(page->bar()->findChild<PremiumBadge *>());
        PainterWarnings warnings;
        page->grab();
        QCOMPARE(PainterWarnings::messages(), QStringList());
    }

    void pdfPreviewColumnsAndNote_data()
    {
        // The columns shown are the smaller of count and columns: 3 of 10 gives 3, 12 of 10 gives
        // 10. The note appears only when the count is the smaller one, so 10 of 10 has none.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("note");
        QTest::newRow("3 of 10") << 3 << 10 << 3
                                 << QStringLiteral(
                                        "Diqqat: misollar soni (3) ustunlar sonidan (10) kam — shuning uchun "
                                        "PDF'da ham faqat 3 ta ustun chiqadi. To'liq 10 ustun ko'rish uchun "
                                        "misollar sonini oshiring.");
        QTest::newRow("12 of 10") << 12 << 10 << 10 << QString();
        QTest::newRow("10 of 10") << 10 << 10 << 10 << QString();
    }

    void pdfPreviewColumnsAndNote()
    {
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(int, shown);
        QFETCH(QString, note);
        // The preview is handed a pointer to this. Being declared before the stage, it is
        // destroyed after it.
        MisollarGenerator generator(4);
        PdfTableSettings settings = tableOf(count, columns);
        settings.qator = 6;
        kit::Stage stage(QSize(900, 500));
        auto *preview = stage.hold(new PdfTablePreview(settings));
        preview->setGenerator(&generator);
        stage.show();
        QCOMPARE(preview->columnCount(), shown);
        QCOMPARE(preview->note(), note);
        const QList<QStringList> &rows = preview->rows();
        // One header, six number rows, the "=" row and the check row make nine. Indexes 1 to 6 are
        // therefore the numbers, 7 the answers and 8 the marks.
        QCOMPARE(rows.size(), 1 + 6 + 2);
        QCOMPARE(rows.first().first(), QStringLiteral("№1"));
        QCOMPARE(rows.first().last(), QString::number(shown));
        for (const QStringList &row : rows)
            QCOMPARE(row.size(), shown + 1);
        QCOMPARE(rows[1].first(), QStringLiteral("1"));
        QCOMPARE(rows[6].first(), QStringLiteral("6"));
        QCOMPARE(rows[7].first(), QStringLiteral("="));
        QCOMPARE(rows[8].first(), QStringLiteral("✓/✗"));
        // Every column is a chain of the settings: the start and five steps within 1..9.
        for (int k = 1; k <= shown; ++k) {
            // Adds the column up from the top and checks every partial sum, not only the last. For
            // example 4, 3, -2 passes through 4, 7 and 5. A cell that isn't a number counts as 0,
            // so in the first row it would fail the lower bound.
            int sum = 0;
            for (int r = 1; r <= 6; ++r) {
                sum += rows[r][k].toInt();
                QVERIFY(sum >= 1 && sum <= 9);
            }
            QVERIFY(rows[7][k].isEmpty() && rows[8][k].isEmpty());
        }
        PainterWarnings warnings;
        const QImage image = preview->grab().toImage();
        QCOMPARE(PainterWarnings::messages(), QStringList());
        // The lower bound leaves two pixels for rounding and makes sure the table wasn't cut off
        // below the height it asks for.
        QVERIFY(image.height() > preview->heightForWidth(preview->width()) - 2);
        // Keeps a picture for each row, such as pdf_preview_3_10.png. The current directory is
        // used when the variable isn't set.
        image.save(qEnvironmentVariable("TOVREL_TEST_OUTPUT", QStringLiteral(".")) +
                   QStringLiteral("/pdf_preview_%1_%2.png").arg(count).arg(columns));
    }

    void pdfPreviewOfDivisionHasOnePairRow()
    {
        PdfTableSettings settings;
        settings.operationType = QStringLiteral("division");
        // Three digits divided by two, which gives the ranges 100 to 999 and 10 to 99 checked
        // below.
        settings.numberPattern = QStringLiteral("3/2");
        settings.count = 5;
        settings.pdfColumns = 5;
        kit::Stage stage(QSize(900, 400));
        auto *preview = stage.hold(new PdfTablePreview(settings));
        stage.show();
        const QList<QStringList> &rows = preview->rows();
        // Header, the row with the pairs, a blank row without a label, "=" and the marks.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[1].first(), QStringLiteral("1"));
        QCOMPARE(rows[2].first(), QString());
        QCOMPARE(rows[3].first(), QStringLiteral("="));
        QCOMPARE(rows[4].first(), QStringLiteral("✓/✗"));
        for (int k = 1; k <= 5; ++k) {
            // A cell holds the whole problem as one text, as in "144 ÷ 12", so splitting at the
            // spaces must give exactly three parts.
            const QStringList parts = rows[1][k].split(QLatin1Char(' '));
            QCOMPARE(parts.size(), 3);
            QCOMPARE(parts[1], QStringLiteral("÷"));
            const int dividend = parts[0].toInt(), divisor = parts[2].toInt();
            // This has to come before the remainder: a failure returns here, so the divisor below
            // is at least 10 and never zero.
            QVERIFY(dividend >= 100 && dividend <= 999 && divisor >= 10 && divisor <= 99);
            QCOMPARE(dividend % divisor, 0);
            QVERIFY(rows[2][k].isEmpty());
        }
        QVERIFY(preview->note().isEmpty());
        PainterWarnings warnings;
        preview->grab();
        QCOMPARE(PainterWarnings::messages(), QStringList());
    }

    void pdfPreviewFailingColumnsAreZeros()
    {
        PdfTableSettings settings;
        // A family of minus formulas combined with addition only can't yield a chain. The preview
        // must then fill the columns with zeros and keep its row numbers.
        settings.formulaUnits = arith_test::onlyFamily(QStringLiteral("kichik_minus"), {1, 2, 3, 4});
        settings.operationType = QStringLiteral("addition");
        settings.qator = 4;
        settings.count = 2;
        settings.pdfColumns = 2;
        PdfTablePreview preview(settings);
        for (int r = 1; r <= 4; ++r)
            QCOMPARE(preview.rows()[r],
                     (QStringList{QString::number(r), QStringLiteral("0"), QStringLiteral("0")}));
        // A stored row count far beyond the screens' gets zeros too, and a bounded table.
        settings.qator = 1'000'000;
        // The rows are rebuilt within this call, so they can be read right after it. A million
        // rows are cut to kMaxRows, plus the header and the two closing rows.
        preview.setSettings(settings);
        QCOMPARE(preview.rows().size(), 1 + PdfTablePreview::kMaxRows + 2);
        QCOMPARE(preview.rows()[1][1], QStringLiteral("0"));
    }

    void pdfPreviewFontSizeIsClamped_data()
    {
        // Sizes are held to 8 to 16: 20 becomes 16, 6 becomes 8, and 12 passes unchanged.
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("drawn");
        QTest::newRow("20") << 20.0 << 16.0;
        QTest::newRow("6") << 6.0 << 8.0;
        QTest::newRow("12") << 12.0 << 12.0;
    }

    void pdfPreviewFontSizeIsClamped()
    {
        QFETCH(double, asked);
        QFETCH(double, drawn);
        PdfTableSettings settings = tableOf(4, 4);
        settings.pdfFontSize = asked;
        PdfTablePreview preview(settings);
        QCOMPARE(preview.numberFontSize(), drawn);
    }

    void countInputRowClampsTypesAndRestores()
    {
        // Declared before the stage, so it outlives the row that holds a pointer to it.
        TextController controller(QStringLiteral("10"));
        QList<int> reported;
        kit::Stage stage(QSize(420, 300));
        // Declared before the assignment because the callback captures it by reference. The
        // callback may run only once hold has returned, as the pointer is null until then.
        CountInputRow *row = nullptr;
        row = stage.hold(countInputRow(
            &controller, 1,
            [&](int value) {
                // Plays the owner: it stores each reported value back into the row, which the
                // button states and later steps depend on.
                reported << value;
                row->setValue(value);
            },
            QStringLiteral("ta misol"), 10));
        auto *outside = stage.hold(new QLabel(QStringLiteral("outside")));
        stage.show();
        QLineEdit *field = row->field();
        field->setFocus();
        // Focus may arrive a little after the request, and the later step that leaves the field
        // needs it to be there.
        QTRY_VERIFY(field->hasFocus());

        field->selectAll();
        // While typing, the reported value is already clamped to 200 but the text stays as typed.
        // Return then replaces it with the clamped value in both the field and the controller.
        QTest::keyClicks(field, QStringLiteral("500"));
        QCOMPARE(reported.last(), 200);
        QCOMPARE(field->text(), QStringLiteral("500"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("200"));
        QCOMPARE(controller.text(), QStringLiteral("200"));
        // At the upper limit only minus is left, and at the lower limit of 1 further down only
        // plus.
        QVERIFY(!row->plusButton()->isEnabled());
        QVERIFY(row->minusButton()->isEnabled());

        // Beyond the integer range: clamped, not wrapped.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("99999999999999999999"));
        QCOMPARE(reported.last(), 200);
        QTest::keyClick(field, Qt::Key_Enter);
        QCOMPARE(field->text(), QStringLiteral("200"));

        // Text that isn't a number must not be reported. The last value, 200, therefore remains
        // and comes back when the field loses focus.
        const int before = int(reported.size());
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("abc"));
        QCOMPARE(int(reported.size()), before);
        QCOMPARE(field->text(), QStringLiteral("abc"));
        // A QLabel doesn't take focus when clicked, so the field has to give it up by itself.
        QTest::mouseClick(outside, Qt::LeftButton);
        QTRY_COMPARE(field->text(), QStringLiteral("200"));
        QVERIFY(!field->hasFocus());

        field->setFocus();
        field->selectAll();
        // Negative input is a valid number below the range, so it is clamped to 1 and not ignored
        // like "abc".
        QTest::keyClicks(field, QStringLiteral("-7"));
        QCOMPARE(reported.last(), 1);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("1"));
        QVERIFY(!row->minusButton()->isEnabled());
        QVERIFY(row->plusButton()->isEnabled());
        row->plusButton()->click();
        QCOMPARE(reported.last(), 2);
        QCOMPARE(field->text(), QStringLiteral("2"));
        row->minusButton()->click();
        QCOMPARE(field->text(), QStringLiteral("1"));
    }

    void wholeNumbersSaturate_data()
    {
        // Parsing trims spaces, accepts a sign and stops at 2^40 in either direction, far outside
        // int but well within qint64, so later clamping sees a plain large number. Since -1 stands
        // for no value, an input of "-1" can't be tested in this table.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("plain") << QStringLiteral(" 42 ") << qint64(42);
        QTest::newRow("huge") << QStringLiteral("123456789012345678901234567890") << (qint64(1) << 40);
        QTest::newRow("huge negative") << QStringLiteral("-99999999999999999999") << -(qint64(1) << 40);
        QTest::newRow("sign") << QStringLiteral("+5") << qint64(5);
        QTest::newRow("text") << QStringLiteral("abc") << qint64(-1);
        QTest::newRow("empty") << QStringLiteral("  ") << qint64(-1);
        QTest::newRow("sign only") << QStringLiteral("-") << qint64(-1);
        QTest::newRow("real") << QStringLiteral("1.5") << qint64(-1);
    }

    void wholeNumbersSaturate()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(CountInputRow::parseWhole(text).value_or(-1), expected);
    }

    void stepperRowDisablesAMissingAction()
    {
        kit::Stage stage;
        int plus = 0;
        // The empty first action disables minus, while plus keeps working.
        StepperRow *row = stage.hold(stepperRow(
            {}, [&] { ++plus; }, QStringLiteral("2 ta oyna")));
        stage.show();
        QVERIFY(!row->minusButton()->isEnabled());
        row->plusButton()->click();
        QCOMPARE(plus, 1);
        QCOMPARE(row->label()->text(), QStringLiteral("2 ta oyna"));
    }
};

// The moc output is included after this because a Q_OBJECT class declared in a source file needs
// its generated code in the same translation unit.
TOVREL_REGISTER_TEST(ArithControlsTest);
#include "arith_controls_test.moc"
