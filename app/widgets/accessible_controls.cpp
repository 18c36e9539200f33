#include "widgets/accessible_controls.h"

#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

namespace {

constexpr char kPressable[] = "tovrelPressable";
constexpr char kAlert[] = "tovrelAlert";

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
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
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
        if (!widget()->isEnabled() || !widget()->isVisible())
            return;
        click(widget());
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    static QAccessible::Role roleOf(const QWidget *widget)
    {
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
        QPointer<QWidget> widget(target);
        const QPointF centre = QRectF(widget->rect()).center();
        const QPointF global = widget->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        if (!widget)
            return;
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }
};

class AlertInterface : public QAccessibleWidget {
public:
    explicit AlertInterface(QWidget *widget) : QAccessibleWidget(widget, QAccessible::AlertMessage) {}
};

// Sheets and dialogs: a reader hears them as dialogs, named by their first line.
class LayerInterface : public QAccessibleWidget {
public:
    explicit LayerInterface(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Dialog) {}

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

QAccessibleInterface *kitInterface(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (widget->property(kAlert).toBool())
        return new AlertInterface(widget);
    if (qobject_cast<ModalLayer *>(widget))
        return new LayerInterface(widget);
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
void forgetEarlierInterface(QWidget *widget)
{
    if (QAccessibleInterface *earlier = QAccessible::queryAccessibleInterface(widget);
        earlier && !dynamic_cast<PressableInterface *>(earlier) && !dynamic_cast<AlertInterface *>(earlier))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
}

} // namespace

void markPressable(QWidget *widget)
{
    install();
    if (widget->property(kPressable).toBool())
        return;
    widget->setProperty(kPressable, true);
    forgetEarlierInterface(widget);
}

bool isPressable(const QWidget *widget)
{
    return widget->property(kPressable).toBool() || qobject_cast<const QAbstractButton *>(widget);
}

void markAlert(QWidget *widget, const QString &text)
{
    install();
    widget->setProperty(kAlert, true);
    forgetEarlierInterface(widget);
    widget->setAccessibleName(text);
}

void announce(QWidget *widget)
{
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace accessible
