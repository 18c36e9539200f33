/*
 * Gives buttons and hand-painted widgets a screen-reader interface that matches how they behave. A
 * mark function leaves a dynamic property or a ScaleHolder child on the widget and drops an
 * interface of another kind made earlier. When Qt next asks for one, kitInterface reads those
 * marks and picks the class. The interfaces keep no copy of the control's value: they read the
 * widget, its properties or the Scale callbacks at each question, and pass actions back as mouse
 * events or a call to choose.
 */
#include "widgets/accessible_controls.h"

#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

namespace {

// Dynamic property names. An unset property reads as false through toBool, but kSwitchOn is tested
// with isValid, since a stored false still means a switch, one that is off.
constexpr char kPressable[] = "tovrelPressable";
constexpr char kAlert[] = "tovrelAlert";
constexpr char kSwitchOn[] = "tovrelSwitchOn";
constexpr char kChart[] = "tovrelChart";

// What a marked slider reads and does, kept beside it.
class ScaleHolder : public QObject {
public:
    // The widget is the QObject parent, so the holder and its callbacks go when the widget does.
    ScaleHolder(QWidget *widget, accessible::Scale scale) : QObject(widget), scale(std::move(scale)) {}
    accessible::Scale scale;
};

// Looks at direct children only, so a container around a slider is not taken for one. ScaleHolder
// has no Q_OBJECT macro, hence dynamic_cast. Null means the widget was not marked as a slider.
ScaleHolder *scaleOf(const QWidget *widget)
{
    for (QObject *child : widget->children())
        if (auto *holder = dynamic_cast<ScaleHolder *>(child))
            return holder;
    return nullptr;
}

// A single & marks the shortcut letter and is dropped; a doubled one stands for a real &. The pair
// is parked as \x01 first, or the removal would take it too: "Cut && &Paste" becomes "Cut \x01
// &Paste", then "Cut \x01 Paste", then "Cut & Paste".
QString stripAmpersands(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The words a hand-painted card shows, for one without a name of its own.
QString shownText(const QWidget *widget)
{
    QStringList parts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        const QString text = label->text().simplified();
        // isHidden, unlike a test of isVisible, keeps a label whose parent is merely not shown
        // yet. Rich text is left out because its markup would end up in the name.
        if (!text.isEmpty() && !label->isHidden() && label->textFormat() != Qt::RichText)
            parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// One interface for every control a person clicks: its actions deliver that click.
class PressableInterface : public QAccessibleWidget {
public:
    explicit PressableInterface(QWidget *widget) : QAccessibleWidget(widget, roleOf(widget)) {}

    // Asked each time: a button may become checkable after its interface was made.
    QAccessible::Role role() const override { return roleOf(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (const QAbstractButton *button = asButton()) {
            state.checkable = button->isCheckable();
            state.checked = button->isChecked();
            state.pressed = button->isDown();
        }
        // Runs after the button flags so that the switch property wins: a stored false reads as
        // unchecked whatever isChecked says.
        if (const QVariant on = widget()->property(kSwitchOn); on.isValid()) {
            state.checkable = true;
            state.checked = on.toBool();
        }
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // Only an empty name goes on to the fallbacks, tried in order: button caption, labels
        // inside, tool tip.
        if (t != QAccessible::Name || !text.isEmpty())
            return text;
        if (const QAbstractButton *button = asButton())
            text = stripAmpersands(button->text());
        if (text.isEmpty())
            text = shownText(widget());
        if (text.isEmpty())
            text = widget()->toolTip();
        return text;
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (const QAbstractButton *button = asButton(); button && button->isCheckable())
            names << toggleAction();
        else if (widget()->property(kSwitchOn).isValid())
            names << toggleAction();
        for (const QString &name : QAccessibleWidget::actionNames())
            if (!names.contains(name))
                names << name;
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction() && name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // A person's click cannot reach a disabled or hidden control, so the action does nothing
        // there either.
        if (!widget()->isEnabled() || !widget()->isVisible())
            return;
        click(widget());
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Static because the constructor needs the role before its base class exists. The switch
    // property is asked first and so beats the button tests; a checkable button is a radio button
    // when autoExclusive is set, otherwise a check box.
    static QAccessible::Role roleOf(const QWidget *widget)
    {
        if (widget->property(kSwitchOn).isValid())
            return QAccessible::CheckBox;
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (!button)
            return QAccessible::Button;
        if (qobject_cast<const QRadioButton *>(button) || (button->isCheckable() && button->autoExclusive()))
            return QAccessible::RadioButton;
        if (qobject_cast<const QCheckBox *>(button) || button->isCheckable())
            return QAccessible::CheckBox;
        return QAccessible::Button;
    }

    const QAbstractButton *asButton() const { return qobject_cast<const QAbstractButton *>(widget()); }

    // A press and a release in the middle, delivered to the control itself: whatever it does
    // with a click (signals, its own mouse handling, a tap gesture) happens the same way.
    static void click(QWidget *target)
    {
        // Handling the press may delete the control, which clears the QPointer; the release is
        // then not sent.
        QPointer<QWidget> widget(target);
        const QPointF centre = QRectF(widget->rect()).center();
        const QPointF global = widget->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        if (!widget)
            return;
        // The last button argument lists what is still held after the event, so it is NoButton
        // here.
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }
};

// A hand-painted slider: its value through the value interface, a step through the actions.
class SliderInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderInterface(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Slider) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller casts the void pointer straight to the value interface, so with two base
        // classes the cast must pick that base; plain `this` would point elsewhere in the object.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) {
            if (const ScaleHolder *holder = scaleOf(widget()); holder && holder->scale.valueText)
                return holder->scale.valueText();
            return currentValue().toString();
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override
    {
        const ScaleHolder *holder = scaleOf(widget());
        return holder && holder->scale.value ? QVariant(holder->scale.value()) : QVariant();
    }
    QVariant minimumValue() const override
    {
        const ScaleHolder *holder = scaleOf(widget());
        return holder ? QVariant(holder->scale.minimum) : QVariant();
    }
    QVariant maximumValue() const override
    {
        const ScaleHolder *holder = scaleOf(widget());
        return holder ? QVariant(holder->scale.maximum) : QVariant();
    }
    QVariant minimumStepSize() const override
    {
        const ScaleHolder *holder = scaleOf(widget());
        return holder && holder->scale.step ? QVariant(holder->scale.step()) : QVariant();
    }
    void setCurrentValue(const QVariant &value) override { choose(value.toDouble()); }

    QStringList actionNames() const override
    {
        QStringList names{increaseAction(), decreaseAction()};
        for (const QString &name : QAccessibleWidget::actionNames())
            if (!names.contains(name))
                names << name;
        return names;
    }

    void doAction(const QString &name) override
    {
        const ScaleHolder *holder = scaleOf(widget());
        if (!holder || (name != increaseAction() && name != decreaseAction())) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Without a step function a step is 1. With range 0 to 1, step 0.25 and value 0.9,
        // increase asks for 1.15 and choose cuts it to 1.
        const double step = holder->scale.step ? holder->scale.step() : 1;
        choose(holder->scale.value() + (name == increaseAction() ? step : -step));
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Both setCurrentValue and the step actions come through here and obey the same limits.
    // Nothing is stored: the callback has to change the control's own value, which currentValue
    // reads back. std::clamp needs a minimum not above the maximum.
    void choose(double value)
    {
        const ScaleHolder *holder = scaleOf(widget());
        if (!holder || !holder->scale.choose || !widget()->isEnabled() || !widget()->isVisible())
            return;
        holder->scale.choose(std::clamp(value, holder->scale.minimum, holder->scale.maximum));
    }
};

class ChartInterface : public QAccessibleWidget {
public:
    explicit ChartInterface(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Chart) {}
};

class AlertInterface : public QAccessibleWidget {
public:
    explicit AlertInterface(QWidget *widget) : QAccessibleWidget(widget, QAccessible::AlertMessage) {}
};

// Sheets and dialogs: a reader hears them as dialogs, named by their first line.
class LayerInterface : public QAccessibleWidget {
public:
    explicit LayerInterface(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Dialog) {}

    // A name set on the widget wins; otherwise the first plain label that is neither hidden nor
    // blank gives it, and with none the name stays empty.
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !text.isEmpty())
            return text;
        for (const QLabel *label : widget()->findChildren<QLabel *>()) {
            if (!label->isHidden() && !label->text().trimmed().isEmpty() &&
                label->textFormat() != Qt::RichText)
                return label->text().simplified();
        }
        return text;
    }
};

// The order settles widgets that fit several cases: the alert mark beats the rest, and a slider
// mark beats pressable, so a button marked as a slider reads as a slider. Null leaves the widget
// to Qt's other factories.
QAccessibleInterface *kitInterface(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (widget->property(kAlert).toBool())
        return new AlertInterface(widget);
    if (qobject_cast<ModalLayer *>(widget))
        return new LayerInterface(widget);
    if (scaleOf(widget))
        return new SliderInterface(widget);
    if (widget->property(kChart).toBool())
        return new ChartInterface(widget);
    if (qobject_cast<QAbstractButton *>(widget) || widget->property(kPressable).toBool())
        return new PressableInterface(widget);
    return nullptr;
}

} // namespace

namespace accessible {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitInterface);
        return true;
    }();
    (void)installed;
}

namespace {

// Qt makes a widget's interface at the first accessibility event (a name set in a constructor
// is one) and keeps it; one made before the mark is dropped, so the next question gets ours.
template <typename Kind> void forgetEarlierInterface(QWidget *widget)
{
    // The mark must already be on the widget: this query builds an interface when there is none,
    // and without the mark it would be of the wrong kind.
    if (QAccessibleInterface *earlier = QAccessible::queryAccessibleInterface(widget);
        earlier && !dynamic_cast<Kind *>(earlier))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
}

} // namespace

void markPressable(QWidget *widget)
{
    install();
    if (widget->property(kPressable).toBool())
        return;
    widget->setProperty(kPressable, true);
    forgetEarlierInterface<PressableInterface>(widget);
}

bool isPressable(const QWidget *widget)
{
    return widget->property(kPressable).toBool() || qobject_cast<const QAbstractButton *>(widget);
}

void setSwitchState(QWidget *widget, bool on)
{
    // On the first call the property is still invalid and differs from either value, so it counts
    // as a change. The property alone selects no interface: the widget must also be a button or
    // marked pressable.
    const bool changed = widget->property(kSwitchOn) != QVariant(on);
    widget->setProperty(kSwitchOn, on);
    if (!changed || !QAccessible::isActive())
        return;
    QAccessible::State state;
    // This flag says which state changed, not its new value, so it is true for switching off as
    // well. The property is already written, so state() gives the new value.
    state.checked = true;
    QAccessibleStateChangeEvent event(widget, state);
    QAccessible::updateAccessibility(&event);
}

void markSlider(QWidget *widget, Scale scale)
{
    install();
    // Marking again replaces the callbacks in place, so the widget keeps a single holder.
    if (ScaleHolder *holder = scaleOf(widget))
        holder->scale = std::move(scale);
    else
        new ScaleHolder(widget, std::move(scale));
    forgetEarlierInterface<SliderInterface>(widget);
}

void markChart(QWidget *widget)
{
    install();
    widget->setProperty(kChart, true);
    forgetEarlierInterface<ChartInterface>(widget);
}

void markAlert(QWidget *widget, const QString &text)
{
    install();
    widget->setProperty(kAlert, true);
    forgetEarlierInterface<AlertInterface>(widget);
    // Set last because a name change raises an accessibility event, which should already meet the
    // alert interface.
    widget->setAccessibleName(text);
}

void announce(QWidget *widget)
{
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace accessible
