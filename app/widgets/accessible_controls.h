#pragma once

#include <QString>

#include <functional>

class QWidget;

// What a screen reader sees of the kit's controls. Every button and every widget marked
// pressable reports a button role (a check box or radio button when it is checkable) and has a
// press action, and a toggle action when checkable; both do exactly what a click in its middle
// does, since they deliver that click.
namespace accessible {

// Marks a widget that takes clicks without being a button (cards, tiles, chips painted by hand).
// Call it in the constructor, before anything asks for the widget's accessible interface.
void markPressable(QWidget *widget);
bool isPressable(const QWidget *widget);
// A hand-painted switch: a reader hears a check box in the state `on`; call it whenever it changes.
void setSwitchState(QWidget *widget, bool on);

// A hand-painted slider: a reader hears a slider with its value, range and shown value text, sets
// it, and moves it a step with increase and decrease. `choose` does what a person's choice of a
// value does (a tap on a level, a drag to it).
struct Scale {
    double minimum = 0;
    double maximum = 1;
    std::function<double()> value;
    std::function<double()> step;
    std::function<void(double)> choose;
    std::function<QString()> valueText;
};
void markSlider(QWidget *widget, Scale scale);

// A chart: a reader hears its accessible name and, as its description, what it shows now.
void markChart(QWidget *widget);

// Puts the kit's interfaces in place; every mark does it, and so may the program's start.
void install();
// Makes `widget` an alert with `text` as its name; call it before the widget is shown.
void markAlert(QWidget *widget, const QString &text);
// Tells screen readers the alert's text at once.
void announce(QWidget *widget);

} // namespace accessible
