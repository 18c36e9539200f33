#include "support/test_main.h"

#include "kit_support.h"

#include "theme/app_colors.h"

#include "widgets/accessible_controls.h"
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

#include <QAccessible>
#include <QLabel>
#include <QPointer>

namespace {

// One kit control and the record of what it did: every tap, click, toggle and change it reported.
struct Control {
    QWidget *widget = nullptr;
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
};
using Make = std::function<Control(QWidget *parent)>;

QLabel *face(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFixedSize(160, 60);
    return label;
}

void logButton(QAbstractButton *button, const Control &control)
{
    QObject::connect(button, &QAbstractButton::clicked, button, [log = control.log, button] {
        *log << QStringLiteral("clicked checked=%1").arg(button->isChecked());
    });
    QObject::connect(button, &QAbstractButton::toggled, button,
                     [log = control.log](bool on) { *log << QStringLiteral("toggled %1").arg(on); });
}

template <typename Button> Make button(std::function<Button *(QWidget *)> make)
{
    return [make](QWidget *parent) {
        Control control;
        Button *b = make(parent);
        logButton(b, control);
        control.widget = b;
        return control;
    };
}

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

QAccessibleInterface *interfaceOf(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

Q_DECLARE_METATYPE(Make)

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { accessible::install(); }

    // A screen reader's press (or toggle) does what a click in the middle does, and the control
    // tells it its role, its name and its actions.
    void actionsDoWhatAClickDoes_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("role");

        QTest::newRow("gradient button") << button<GradientButton>([](QWidget *p) {
            auto *b = new GradientButton(p);
            b->setText(QStringLiteral("Saqlash"));
            return b;
        }) << QAccessibleActionInterface::pressAction()
                                         << int(QAccessible::Button);
        QTest::newRow("sidebar entry, toggled") << button<SidebarItem>([](QWidget *p) {
            auto *b = new SidebarItem(AppIcon::Home, p);
            b->setLabel(QStringLiteral("Bosh sahifa"));
            b->setCheckable(true);
            return b;
        }) << QAccessibleActionInterface::toggleAction()
                                                << int(QAccessible::CheckBox);
        QTest::newRow("check row, toggled") << button<CheckRow>([](QWidget *p) {
            auto *b = new CheckRow(QStringLiteral("Videoni oxirigacha ko'rish"), p);
            b->setCheckable(true);
            return b;
        }) << QAccessibleActionInterface::toggleAction()
                                            << int(QAccessible::CheckBox);
        QTest::newRow("category chip, toggled") << button<ChipButton>([](QWidget *p) {
            auto *b = new ChipButton(AppIcon::Book, p);
            b->setText(QStringLiteral("Kurslar"));
            b->setCheckable(true);
            b->setAutoExclusive(true);
            return b;
        }) << QAccessibleActionInterface::toggleAction()
                                                << int(QAccessible::RadioButton);
        QTest::newRow("switch, toggled") << button<AppSwitch>([](QWidget *p) {
            auto *b = new AppSwitch(p);
            b->setAccessibleName(QStringLiteral("Vaqt"));
            return b;
        }) << QAccessibleActionInterface::toggleAction()
                                         << int(QAccessible::CheckBox);
        QTest::newRow("menu row") << button<MenuRow>([](QWidget *p) {
            auto *b = new MenuRow(AppIcon::Settings, p);
            b->setText(QStringLiteral("Sozlamalar"));
            return b;
        }) << QAccessibleActionInterface::pressAction()
                                  << int(QAccessible::Button);
        QTest::newRow("hub card") << button<HubCard>([](QWidget *p) {
            return new HubCard(AppIcon::Book, QStringLiteral("Mavzular"), QStringLiteral("3 ta"), p);
        }) << QAccessibleActionInterface::pressAction()
                                  << int(QAccessible::Button);
        QTest::newRow("dialog action") << button<DialogAction>([](QWidget *p) {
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
        QTest::newRow("premium switch") << Make([](QWidget *p) {
            Control control;
            auto *s = new PremiumSwitch(p);
            s->setAccessibleName(QStringLiteral("Aralashtirish"));
            s->onChanged = [log = control.log, s](bool on) {
                *log << QStringLiteral("changed %1").arg(on);
                s->setValue(on);
            };
            control.widget = s;
            return control;
        }) << QAccessibleActionInterface::pressAction()
                                        << int(QAccessible::Button);
    }

    void actionsDoWhatAClickDoes()
    {
        QFETCH(Make, make);
        QFETCH(QString, action);
        QFETCH(int, role);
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
        first->layout()->addWidget(clicked.widget);
        second->layout()->addWidget(pressed.widget);
        stage.show();

        QTest::mouseClick(clicked.widget, Qt::LeftButton, {}, kit::centreOf(clicked.widget));
        QAccessibleInterface *iface = interfaceOf(pressed.widget);
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY2(actions->actionNames().contains(action), qPrintable(actions->actionNames().join(u',')));
        actions->doAction(action);
        // Taps that wait for their animation report once it has run.
        clock.advance(1000);
        QTRY_VERIFY(!clicked.log->isEmpty());
        QTRY_COMPARE(*pressed.log, *clicked.log);

        // A disabled control does nothing, as a click on it does nothing.
        pressed.log->clear();
        pressed.widget->setEnabled(false);
        actions->doAction(action);
        clock.advance(1000);
        QCOMPARE(*pressed.log, QStringList());
    }

    // A snack bar is an alert with its text, in the window's tree, so that a reader tells it.
    void snackBarsAnnounceTheirText()
    {
        kit::Stage stage;
        stage.show();
        showSnackBar(stage.window.get(), QStringLiteral("3 ta o'quvchi qo'shildi"), SnackKind::Success);
        auto *bar = stage.window->findChild<QWidget *>(QStringLiteral("snackBar"));
        QVERIFY(bar);
        QAccessibleInterface *iface = interfaceOf(bar);
        QCOMPARE(iface->role(), QAccessible::AlertMessage);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("3 ta o'quvchi qo'shildi"));
        // The window's tree holds it, so a reader walking the window finds it too.
        QAccessibleInterface *window = interfaceOf(stage.window.get());
        QVERIFY(window->indexOfChild(iface) >= 0);
    }
};

TOVREL_REGISTER_TEST(AccessibilityTest);
#include "accessibility_test.moc"
