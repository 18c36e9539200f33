/*
 * Checks that the kit's controls can be read and operated through QAccessible with the same result
 * a mouse or a key gives. A Make builds one Control whose callbacks write to a shared log; the
 * action and slider tests call the same Make twice, drive one copy by hand and the other through
 * its action interface, and compare the two logs. The other tests query an interface directly and
 * check its role, name, state or description against what the widget shows. Widgets go into a
 * stage that is shown before any input is sent, because the points clicked depend on the finished
 * layout.
 */
#include "support/test_main.h"

#include "kit_support.h"

#include "screens/auth/offer_agreement.h"
#include "screens/daromad/income_chart.h"
#include "screens/wizard/wizard_info.h"
#include "theme/app_colors.h"

#include "widgets/accessible_controls.h"
#include "widgets/arith_controls.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card_controls.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/hub_card.h"
#include "widgets/menu_row.h"
#include "widgets/nav_bar.h"
#include "widgets/premium_controls.h"
#include "widgets/pressable.h"
#include "widgets/snack_bar.h"
#include "widgets/stat_card.h"
#include "widgets/underline_tab_bar.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>

namespace {

// One kit control and the record of what it did: every tap, click, toggle and change it reported.
struct Control {
    // Stays null until a Make fills it; the tests click it, query its interface and lay it out
    // without checking it again.
    QWidget *widget = nullptr;
    // Shared rather than held by value because a Control is returned by copy while the callbacks
    // keep their own handle: both must reach the same list, and the list must live as long as
    // either does.
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    // What a person does for the same result (a key, a tap on a level), where it is not a click.
    std::function<void()> byHand;
};
using Make = std::function<Control(QWidget *parent)>;

// Gives the wrapping cards some content with a fixed size of 160 by 60, so the card around it has
// an area to click, and a text from which a name can be taken.
QLabel *face(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFixedSize(160, 60);
    return label;
}

// Records both signals, so the order counts as well as the number. QAbstractButton changes its
// checked state before it emits clicked, so a click on an unchecked checkable button logs "toggled
// 1" and then "clicked checked=1", while a plain button logs only "clicked checked=0".
void logButton(QAbstractButton *button, const Control &control)
{
    // The lambda copies the shared log and not the Control reference, which is gone once the maker
    // returns. The button is also the context object, so the connection ends with it.
    QObject::connect(button, &QAbstractButton::clicked, button, [log = control.log, button] {
        *log << QStringLiteral("clicked checked=%1").arg(button->isChecked());
    });
    QObject::connect(button, &QAbstractButton::toggled, button,
                     [log = control.log](bool on) { *log << QStringLiteral("toggled %1").arg(on); });
}

// Wraps a plain constructor function into a Make. The button is built inside the returned lambda,
// so each call gives a new button with a log of its own, which is what lets a test compare two
// copies.
template <typename Button> Make accessibilityButton(std::function<Button *(QWidget *)> make)
{
    return [make](QWidget *parent) {
        Control control;
        Button *b = make(parent);
        logButton(b, control);
        control.widget = b;
        return control;
    };
}

// A switch that shows what its owner passes back, as the screens use it.
template <typename Switch> Make switchOf(std::function<Switch *(QWidget *)> make)
{
    return [make](QWidget *parent) {
        Control control;
        Switch *s = make(parent);
        // Logs first and then passes the value back through setValue, so the record holds what the
        // switch asked for and the switch ends up showing it.
        s->onChanged = [log = control.log, s](bool on) {
            *log << QStringLiteral("changed %1").arg(on);
            s->setValue(on);
        };
        control.widget = s;
        return control;
    };
}

// For controls that report through an onTap callback instead of Qt signals. Each tap adds one
// "tap", so a press that fired twice would differ from a single click in the compared logs.
template <typename Tappable> Make tappable(std::function<Tappable *(QWidget *)> make)
{
    return [make](QWidget *parent) {
        Control control;
        Tappable *t = make(parent);
        t->onTap = [log = control.log] { *log << QStringLiteral("tap"); };
        control.widget = t;
        return control;
    };
}

// The interface belongs to Qt's accessibility cache, so callers must not delete it. The result can
// be null, which is why the tests that run over many kinds of control verify it first.
QAccessibleInterface *interfaceOf(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

// Lets a Make travel through a test data column: addColumn and QFETCH need the type known to the
// meta-type system. It stands outside the unnamed namespace because the macro specializes a Qt
// template and has to be used at global scope.
Q_DECLARE_METATYPE(Make)

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function, so the install has happened before
    // any control here is built or queried.
    void initTestCase() { accessible::install(); }

    // A screen reader's press (or toggle) does what a click in the middle does, and the control
    // tells it its role, its name and its actions.
    void actionsDoWhatAClickDoes_data()
    {
        // Each row streams its values in this column order: maker, action, role. The role travels
        // as an int, and the test casts the interface's role the same way before comparing.
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("role");

        QTest::newRow("gradient button") << accessibilityButton<GradientButton>([](QWidget *p) {
            auto *b = new GradientButton(p);
            b->setText(QStringLiteral("Saqlash"));
            return b;
        }) << QAccessibleActionInterface::pressAction()
                                         << int(QAccessible::Button);
        // Being checkable changes what is expected: the toggle action instead of press, and the
        // check box role instead of button.
        QTest::newRow("sidebar entry, toggled") << accessibilityButton<SidebarItem>([](QWidget *p) {
            auto *b = new SidebarItem(AppIcon::Home, p);
            b->setLabel(QStringLiteral("Bosh sahifa"));
            b->setCheckable(true);
            return b;
        }) << QAccessibleActionInterface::toggleAction()
                                                << int(QAccessible::CheckBox);
        QTest::newRow("check row, toggled") << accessibilityButton<CheckRow>([](QWidget *p) {
            auto *b = new CheckRow(QStringLiteral("Videoni oxirigacha ko'rish"), p);
            b->setCheckable(true);
            return b;
        }) << QAccessibleActionInterface::toggleAction()
                                            << int(QAccessible::CheckBox);
        // Checkable and exclusive together make this a radio button to a reader, not a check box,
        // though the action is still toggle.
        QTest::newRow("category chip, toggled") << accessibilityButton<ChipButton>([](QWidget *p) {
            auto *b = new ChipButton(AppIcon::Book, p);
            b->setText(QStringLiteral("Kurslar"));
            b->setCheckable(true);
            b->setAutoExclusive(true);
            return b;
        }) << QAccessibleActionInterface::toggleAction()
                                                << int(QAccessible::RadioButton);
        // The switch is given no text here, so the accessible name is set by hand; the test fails
        // on an empty name.
        QTest::newRow("switch, toggled") << accessibilityButton<AppSwitch>([](QWidget *p) {
            auto *b = new AppSwitch(p);
            b->setAccessibleName(QStringLiteral("Vaqt"));
            return b;
        }) << QAccessibleActionInterface::toggleAction()
                                         << int(QAccessible::CheckBox);
        QTest::newRow("menu row") << accessibilityButton<MenuRow>([](QWidget *p) {
            auto *b = new MenuRow(AppIcon::Settings, p);
            b->setText(QStringLiteral("Sozlamalar"));
            return b;
        }) << QAccessibleActionInterface::pressAction()
                                  << int(QAccessible::Button);
        QTest::newRow("hub card") << accessibilityButton<HubCard>([](QWidget *p) {
            return new HubCard(AppIcon::Book, QStringLiteral("Mavzular"), QStringLiteral("3 ta"), p);
        }) << QAccessibleActionInterface::pressAction()
                                  << int(QAccessible::Button);
        QTest::newRow("dialog action") << accessibilityButton<DialogAction>([](QWidget *p) {
            return new DialogAction(QStringLiteral("Hozir nashr etish"), false, p);
        }) << QAccessibleActionInterface::pressAction()
                                       << int(QAccessible::Button);
        QTest::newRow("press card") << tappable<PressableScale>([](QWidget *p) {
            return new PressableScale(face(QStringLiteral("Yangi test")), p);
        }) << QAccessibleActionInterface::pressAction()
                                    << int(QAccessible::Button);
        QTest::newRow("lifting card") << tappable<AnimatedTapCard>([](QWidget *p) {
            return new AnimatedTapCard(face(QStringLiteral("Kurs yaratish")), p);
        }) << QAccessibleActionInterface::pressAction()
                                      << int(QAccessible::Button);
        QTest::newRow("statistic tile") << tappable<StatCard>([](QWidget *p) {
            auto *card = new StatCard(AppIcon::People, AppAccent::violet, p);
            card->setValue(QStringLiteral("12"));
            card->setLabel(QStringLiteral("Obunachilar"));
            return card;
        }) << QAccessibleActionInterface::pressAction()
                                        << int(QAccessible::Button);
        QTest::newRow("shimmer button") << tappable<ShimmerButton>([](QWidget *p) {
            return new ShimmerButton(face(QStringLiteral("Tayyor")), p);
        }) << QAccessibleActionInterface::pressAction()
                                        << int(QAccessible::Button);
        QTest::newRow("price card") << tappable<PriceModeCard>([](QWidget *p) {
            return new PriceModeCard(AppIcon::Money, QStringLiteral("Pullik"), AppAccent::green, p);
        }) << QAccessibleActionInterface::pressAction()
                                    << int(QAccessible::Button);
        QTest::newRow("emoji tile") << tappable<EmojiPickerTile>([](QWidget *p) {
            auto *tile = new EmojiPickerTile(QStringLiteral("📚"), p);
            tile->setAccessibleName(QStringLiteral("Belgi"));
            return tile;
        }) << QAccessibleActionInterface::pressAction()
                                    << int(QAccessible::Button);
        QTest::newRow("premium switch, toggled") << switchOf<PremiumSwitch>([](QWidget *p) {
            auto *s = new PremiumSwitch(p);
            s->setAccessibleName(QStringLiteral("Aralashtirish"));
            return s;
        }) << QAccessibleActionInterface::toggleAction()
                                                 << int(QAccessible::CheckBox);
        QTest::newRow("swipe toggle, toggled") << switchOf<SwipeToggle>([](QWidget *p) {
            auto *s = new SwipeToggle(p);
            s->setAccessibleName(QStringLiteral("Ovoz"));
            return s;
        }) << QAccessibleActionInterface::toggleAction()
                                               << int(QAccessible::CheckBox);
        // Only one cell is clicked and pressed, but the log is filled by the slider's onChanged,
        // so both routes have to pass from the cell to the slider that made it. Without a tap
        // reaching the slider the log would stay empty.
        QTest::newRow("difficulty level") << Make([](QWidget *p) {
            Control control;
            auto *slider = new DifficultySlider(p);
            slider->setFixedWidth(300);
            slider->onChanged = [log = control.log](const QString &level) { *log << level; };
            // The level's own cell: a tap on its label.
            control.widget = slider->cell(2);
            return control;
        }) << QAccessibleActionInterface::pressAction()
                                          << int(QAccessible::Button);
    }

    // Builds two copies from one maker, clicks the first and sends the named action to the second,
    // then expects equal logs. The role, the name and the list of actions are checked on the
    // second copy before the action is sent.
    void actionsDoWhatAClickDoes()
    {
        QFETCH(Make, make);
        QFETCH(QString, action);
        QFETCH(int, role);
        // Declared before the stage, so it is destroyed after it and outlives the controls whose
        // animations it drives.
        TestAnimationClock clock;
        kit::Stage stage(QSize(420, 360));
        // Each in a box of its own, so that exclusive buttons do not answer each other.
        auto holder = [&stage] {
            auto *box = stage.hold(new QWidget);
            new QVBoxLayout(box);
            return box;
        };
        QWidget *first = holder();
        QWidget *second = holder();
        const Control clicked = make(first);
        const Control pressed = make(second);
        // The maker only receives the box as a parent; adding the widget to the layout is what
        // gives it a place and a size.
        first->layout()->addWidget(clicked.widget);
        second->layout()->addWidget(pressed.widget);
        // Must come before the click: the centre of the widget is taken from its geometry, which
        // the layout settles when the window is shown.
        stage.show();

        QTest::mouseClick(clicked.widget, Qt::LeftButton, {}, kit::centreOf(clicked.widget));
        QAccessibleInterface *iface = interfaceOf(pressed.widget);
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        // On failure the message lists the actions the control does offer, joined by commas.
        QVERIFY2(actions->actionNames().contains(action), qPrintable(actions->actionNames().join(u',')));
        actions->doAction(action);
        // Taps that wait for their animation report once it has run.
        clock.advance(1000);
        // Waits for the click to be recorded before comparing. Without this, two empty logs would
        // count as equal and a control that ignores both routes would pass.
        QTRY_VERIFY(!clicked.log->isEmpty());
        QTRY_COMPARE(*pressed.log, *clicked.log);

        // A disabled control does nothing, as a click on it does nothing.
        pressed.log->clear();
        // The log is cleared first, so anything found in it afterwards can only come from the
        // action sent while the control was disabled.
        pressed.widget->setEnabled(false);
        actions->doAction(action);
        // Runs the clock as far as before, so a tap that was merely delayed by its animation would
        // still show up in the log.
        clock.advance(1000);
        QCOMPARE(*pressed.log, QStringList());
    }

    // A hand-painted slider is a slider to a reader: its value, and a step up or down that does
    // what the person's own step does (an arrow key on the pass percentage, a tap on the next
    // level of the difficulty).
    void slidersStepAsAPersonDoes_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("valueText");

        // Starts at 70 in a range of 50 to 100, and the rows expect one arrow key to move it by 5.
        // The callback only logs: unlike the difficulty slider below, this one is expected to show
        // its new value without the owner setting it back.
        const auto percent = [](Qt::Key key) {
            return Make([key](QWidget *p) {
                Control control;
                auto *slider = new PercentSlider(QStringLiteral("O'tish foizi"), QString(), 50, 100, 70,
                                                 AppAccent::violet, p);
                slider->onChanged = [log = control.log](double value) {
                    *log << QStringLiteral("changed %1").arg(value);
                };
                // The track, not the whole slider, is the part that takes the keys and that a
                // reader meets as the slider, so it is what the test queries; the place helper
                // later climbs from it to the slider.
                control.widget = slider->track();
                control.byHand = [track = slider->track(), key] { QTest::keyClick(track, key); };
                return control;
            });
        };
        // The argument is the index of the cell a person would tap. The slider is expected to
        // begin on the middle level, so index 2 is one step up ("Qiyin") and index 0 one step down
        // ("Oson").
        const auto difficulty = [](int level) {
            return Make([level](QWidget *p) {
                Control control;
                auto *slider = new DifficultySlider(p);
                slider->setFixedWidth(300);
                slider->setAccessibleName(QStringLiteral("Qiyinlik darajasi"));
                slider->onChanged = [log = control.log, slider](const QString &value) {
                    *log << value;
                    // The owner's part: the level is handed back to the slider, so that the value
                    // read through the interface afterwards is the new one.
                    slider->setValue(value);
                };
                control.widget = slider;
                control.byHand = [slider, level] {
                    // The cell's rectangle is in the slider's own coordinates, so its centre can
                    // be clicked on the slider directly once the layout is done.
                    QTest::mouseClick(slider, Qt::LeftButton, {}, slider->cellRect(level).center().toPoint());
                };
                return control;
            });
        };
        // The value text is what a reader should hear after one step: 70 and one step up gives
        // "75%", and one step down gives "65%". Qt Test stores the literals as QString, which
        // matches the column's type.
        QTest::newRow("pass percentage, up")
            << percent(Qt::Key_Right) << QAccessibleActionInterface::increaseAction() << "75%";
        QTest::newRow("pass percentage, down")
            << percent(Qt::Key_Left) << QAccessibleActionInterface::decreaseAction() << "65%";
        QTest::newRow("difficulty, up")
            << difficulty(2) << QAccessibleActionInterface::increaseAction() << "Qiyin";
        QTest::newRow("difficulty, down")
            << difficulty(0) << QAccessibleActionInterface::decreaseAction() << "Oson";
    }

    // Steps one copy by hand and the other through its interface, then compares logs, value text
    // and current value. It goes on with the reader's copy to check setting a value and the
    // disabled state.
    void slidersStepAsAPersonDoes()
    {
        QFETCH(Make, make);
        QFETCH(QString, action);
        QFETCH(QString, valueText);
        TestAnimationClock clock;
        kit::Stage stage(QSize(420, 360));
        auto holder = [&stage] {
            auto *box = stage.hold(new QWidget);
            new QVBoxLayout(box);
            return box;
        };
        QWidget *first = holder();
        QWidget *second = holder();
        const Control byHand = make(first);
        const Control byReader = make(second);
        // The slider itself goes into its box, whichever of its parts a reader finds.
        const auto place = [](QWidget *box, QWidget *part) {
            // Climbs from the part to the ancestor that sits directly in the box. A track ends at
            // its slider, while a widget already directly in the box is laid out as it is. The
            // part must lie somewhere below the box, since only that ends the climb.
            while (part->parentWidget() != box)
                part = part->parentWidget();
            box->layout()->addWidget(part);
        };
        place(first, byHand.widget);
        place(second, byReader.widget);
        stage.show();

        byHand.byHand();
        QAccessibleInterface *iface = interfaceOf(byReader.widget);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Slider);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        QAccessibleValueInterface *value = iface->valueInterface();
        QVERIFY(value);
        // Kept from before the step, so the test can show that the value really moved and did not
        // merely match the other copy.
        const QVariant before = value->currentValue();
        QVERIFY(before.isValid());
        // The start must lie strictly inside the range. At either end a step outwards would have
        // nowhere to go, and the comparison would say nothing about it.
        QVERIFY(value->minimumValue().toDouble() < before.toDouble());
        QVERIFY(value->maximumValue().toDouble() > before.toDouble());
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY2(actions->actionNames().contains(action), qPrintable(actions->actionNames().join(u',')));
        actions->doAction(action);
        clock.advance(1000);
        QVERIFY(!byHand.log->isEmpty());
        QCOMPARE(*byReader.log, *byHand.log);
        QCOMPARE(iface->text(QAccessible::Value), valueText);
        QCOMPARE(value->currentValue(), interfaceOf(byHand.widget)->valueInterface()->currentValue());
        QVERIFY(value->currentValue() != before);

        // Setting a value lands on a step, as a press on the track does; a disabled one stays.
        value->setCurrentValue(value->maximumValue());
        // The largest value is itself a step, so it must be taken over exactly, without rounding
        // to a neighbour.
        QCOMPARE(value->currentValue(), value->maximumValue());
        // Setting the maximum may have logged a change, so the log is emptied before the disabled
        // check. From the maximum a step down would be possible, so silence after the decrease
        // action is due to the disabled state and not to the end of the range.
        byReader.log->clear();
        byReader.widget->setEnabled(false);
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(*byReader.log, QStringList());
    }

    // A switch tells its state, and the state follows what its owner shows.
    void switchesTellTheirState()
    {
        kit::Stage stage;
        auto *premium = stage.hold(new PremiumSwitch);
        auto *swipe = stage.hold(new SwipeToggle);
        stage.show();
        // Asks for the state anew on each call, so every check reads what the switch reports at
        // that moment.
        const auto checked = [](QWidget *widget) { return interfaceOf(widget)->state().checked; };
        QVERIFY(interfaceOf(premium)->state().checkable);
        QVERIFY(!checked(premium));
        QVERIFY(!checked(swipe));
        premium->setValue(true);
        swipe->setValue(true);
        QVERIFY(checked(premium));
        QVERIFY(checked(swipe));
        // Going back to off shows that the reported state follows the value in both directions and
        // does not stay on once set.
        swipe->setValue(false);
        QVERIFY(!checked(swipe));
    }

    // A tab bar's tabs are tabs to a reader, named by their labels; pressing one selects it as a
    // click on it does.
    void tabsArePressedAsClicked()
    {
        kit::Stage stage(QSize(500, 300));
        // Each bar writes to the list passed by reference, so that list must outlive the signals
        // the bar sends.
        const auto make = [&stage](QStringList &log) {
            auto *bar = stage.hold(new UnderlineTabBar);
            bar->addTab(QStringLiteral("Reyting"));
            bar->addTab(QStringLiteral("O'quvchilar"));
            // Connected only after both tabs are in. QTabBar makes the first tab added to an empty
            // bar current and emits currentChanged(0), which would otherwise put a "0" in front of
            // the expected "1".
            QObject::connect(bar, &QTabBar::currentChanged, bar,
                             [&log](int index) { log << QString::number(index); });
            return bar;
        };
        QStringList clicked, pressed;
        UnderlineTabBar *byClick = make(clicked);
        UnderlineTabBar *byReader = make(pressed);
        stage.show();
        QTest::mouseClick(byClick, Qt::LeftButton, {}, byClick->tabRect(1).center());
        QAccessibleInterface *bar = interfaceOf(byReader);
        QCOMPARE(bar->role(), QAccessible::PageTabList);
        // The bar's children are counted like its tabs from 0, so child 1 is the second tab, the
        // same one the click hit; the name check below confirms it.
        QAccessibleInterface *tab = bar->child(1);
        QVERIFY(tab);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), QStringLiteral("O'quvchilar"));
        tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The clicked log is compared with a fixed value first, so the comparison after it cannot
        // pass on two empty lists.
        QCOMPARE(clicked, QStringList{QStringLiteral("1")});
        QCOMPARE(pressed, clicked);
        QCOMPARE(byReader->currentIndex(), byClick->currentIndex());
    }

    // The offer sentence's link: a reader's press opens the agreement, as a click does.
    void offerSentenceOpensTheAgreement_data()
    {
        // One body serves both rows, so the click and the reader's press are held to the same
        // outcome.
        QTest::addColumn<bool>("byReader");
        QTest::newRow("click") << false;
        QTest::newRow("reader") << true;
    }
    void offerSentenceOpensTheAgreement()
    {
        QFETCH(bool, byReader);
        kit::Stage stage(QSize(500, 600));
        auto *offer = stage.hold(new OfferAgreementCheckbox);
        stage.show();
        QAccessibleInterface *iface = interfaceOf(offer->sentence());
        QCOMPARE(iface->role(), QAccessible::Button);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        if (byReader)
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        else
            QTest::mouseClick(offer->sentence(), Qt::LeftButton);
        // Searches the whole window below the stage, and keeps trying for a while because the
        // sheet need not exist as soon as the input returns.
        QTRY_VERIFY(stage.window->findChild<OfferAgreementSheet *>());
        // Closes whatever layer was opened before the stage goes away. findChildren returns a
        // finished list, so closing a layer does not disturb the search.
        for (ModalLayer *layer : stage.window->findChildren<ModalLayer *>())
            layer->close();
    }

    // The income chart is a chart to a reader: its name, and as its description the sums it
    // shows, or the marked day's amounts.
    void chartTellsWhatItShows()
    {
        kit::Stage stage(QSize(640, 400));
        auto *chart = stage.hold(new IncomeChart);
        QList<income::DayStat> days;
        // Fills every day the chart shows, in date order from 1 March, so index 3 is 4 March and
        // index 9 is 10 March. Days not touched below keep their default amounts.
        for (int i = 0; i < income::kChartDays; ++i) {
            income::DayStat day;
            day.date = QDate(2026, 3, 1).addDays(i);
            days << day;
        }
        // Two different days of the same sale type, so the sum 25 000 + 15 000 = 40 000 can be
        // told apart from either day's own amount.
        days[3].amounts[0] = 25000;
        days[9].amounts[0] = 15000;
        chart->setDays(days);
        stage.show();
        QAccessibleInterface *iface = interfaceOf(chart->area());
        QCOMPARE(iface->role(), QAccessible::Chart);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Oxirgi 30 kun statistikasi"));
        QVERIFY2(iface->text(QAccessible::Description)
                     .startsWith(income::saleType(0).label + QStringLiteral(": 40 000 so'm")),
                 qPrintable(iface->text(QAccessible::Description)));
        // Aims at day 3. Thirty points have 29 gaps between them, so the day lies 3/29 of the way
        // across the plot between the left and right margins: 60 pixels in when the plot is 580
        // wide. The 29.0 matters, since 3 / 29 in integers is 0 and would hit the first day. The
        // 29 has to change together with the number of days.
        QTest::mouseClick(
            chart->area(), Qt::LeftButton, {},
            QPoint(int(IncomeChart::kLeft +
                       3 / 29.0 * (chart->area()->width() - IncomeChart::kLeft - IncomeChart::kRight)),
                   60));
        // The same interface, read again after the click, now has to give the marked day's lines
        // instead of the sums, in the tooltip's own order.
        QCOMPARE(iface->text(QAccessible::Description), chart->tooltipLines().join(QStringLiteral(", ")));
        QVERIFY(iface->text(QAccessible::Description).contains(QStringLiteral("25 000 so'm")));
    }

    // A snack bar is an alert with its text, in the window's tree, so that a reader tells it.
    void snackBarsAnnounceTheirText()
    {
        kit::Stage stage;
        stage.show();
        showSnackBar(stage.window.get(), QStringLiteral("3 ta o'quvchi qo'shildi"), SnackKind::Success);
        // Found by its object name, because showSnackBar's result is not used here; changing that
        // name in the widget breaks this lookup.
        auto *bar = stage.window->findChild<QWidget *>(QStringLiteral("snackBar"));
        QVERIFY(bar);
        QAccessibleInterface *iface = interfaceOf(bar);
        QCOMPARE(iface->role(), QAccessible::AlertMessage);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("3 ta o'quvchi qo'shildi"));
        // The window's tree holds it, so a reader walking the window finds it too.
        QAccessibleInterface *window = interfaceOf(stage.window.get());
        // indexOfChild gives -1 for an interface that is not a direct child, so zero or more means
        // the bar is listed by the window itself.
        QVERIFY(window->indexOfChild(iface) >= 0);
    }
};

// The moc file included after this is needed because a Q_OBJECT class defined in a .cpp file has
// its meta-object code compiled along with it; without the include the test would not link.
TOVREL_REGISTER_TEST(AccessibilityTest);
#include "accessibility_test.moc"
