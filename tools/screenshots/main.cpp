// Renders the program's screens offscreen against the fake backend:
//   tovrel_screenshots <output folder> [set ...]
// Every set registered in this folder runs for each look (light and dark, Uzbek and English,
// wide and narrow); naming sets renders only those.
#include "shots.h"

#include "shell/shell_support.h"
#include "widgets/accessible_controls.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QSet>
#include <QStandardPaths>

#include <cstdio>

namespace {

// With TOVREL_SHOTS_AUDIT set, every picture also checks what a screen reader finds: each control
// a person clicks has a name and does what a click does through its actions. A button, check box
// or radio button is pressed; a slider moves by its value and its increase and decrease; a tab
// bar's tabs are pressed; a chart tells what it shows.
QSet<QString> &auditFindings()
{
    static QSet<QString> findings;
    return findings;
}

bool auditing()
{
    return qEnvironmentVariableIsSet("TOVREL_SHOTS_AUDIT");
}

bool hasAction(QAccessibleInterface *iface, const QString &action)
{
    QAccessibleActionInterface *actions = iface->actionInterface();
    return actions && actions->actionNames().contains(action);
}

bool named(QAccessibleInterface *iface)
{
    return !iface->text(QAccessible::Name).trimmed().isEmpty();
}

// What a reader misses on one control.
QStringList missing(QAccessibleInterface *iface)
{
    QStringList lacks;
    switch (iface->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
        if (!hasAction(iface, QAccessibleActionInterface::pressAction()))
            lacks << QStringLiteral("no press action");
        if (!named(iface))
            lacks << QStringLiteral("no name");
        break;
    case QAccessible::Slider:
        if (!iface->valueInterface() || !iface->valueInterface()->currentValue().isValid())
            lacks << QStringLiteral("no value");
        if (!hasAction(iface, QAccessibleActionInterface::increaseAction()) ||
            !hasAction(iface, QAccessibleActionInterface::decreaseAction()))
            lacks << QStringLiteral("no increase or decrease action");
        if (!named(iface))
            lacks << QStringLiteral("no name");
        break;
    case QAccessible::PageTabList:
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *tab = iface->child(i);
            if (!tab || tab->role() != QAccessible::PageTab || tab->state().invisible)
                continue;
            if (!hasAction(tab, QAccessibleActionInterface::pressAction()))
                lacks << QStringLiteral("tab %1: no press action").arg(i);
            if (!named(tab))
                lacks << QStringLiteral("tab %1: no name").arg(i);
        }
        break;
    case QAccessible::Chart:
        if (!named(iface))
            lacks << QStringLiteral("no name");
        if (iface->text(QAccessible::Description).trimmed().isEmpty())
            lacks << QStringLiteral("no description");
        break;
    default:
        lacks << QStringLiteral("role %1").arg(int(iface->role()));
    }
    return lacks;
}

void audit(QWidget *window, const QString &shot)
{
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->width() <= 0 || widget->height() <= 0)
            continue;
        const bool handCursor =
            widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
        if (!accessible::isPressable(widget) && !handCursor)
            continue;
        const QString who =
            QStringLiteral("%1 \"%2\" in %3")
                .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), shot);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        if (!iface) {
            auditFindings().insert(who + QStringLiteral(": no accessible interface"));
            continue;
        }
        for (const QString &lack : missing(iface))
            auditFindings().insert(who + QStringLiteral(": ") + lack);
    }
}

} // namespace

bool ShotVariant::save(QWidget *window, const QString &name) const
{
    QCoreApplication::processEvents();
    if (auditing())
        audit(window, name);
    const QString path =
        folder + QLatin1Char('/') + name + QLatin1Char('_') + suffix + QStringLiteral(".png");
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    accessible::install();
    const QStringList arguments = app.arguments().mid(1);
    const QString folder =
        arguments.isEmpty() ? QDir::currentPath() + QStringLiteral("/screenshots") : arguments.first();
    const QStringList only = arguments.mid(1);
    QDir().mkpath(folder);

    const QList<std::pair<QString, QSize>> sizes{{QStringLiteral("wide"), QSize(1280, 800)},
                                                 {QStringLiteral("narrow"), QSize(600, 900)}};
    // TOVREL_SHOTS_SETTLE shortens the pauses that let a screen settle (a share of each, e.g. 0.4):
    // enough for a check of what the screens hold, not for pictures to look at.
    bool shareRead = false;
    const double share = qEnvironmentVariable("TOVREL_SHOTS_SETTLE").toDouble(&shareRead);
    if (shareRead && share > 0 && share <= 1)
        setSettleShare(share);
    int failures = 0;
    for (const bool dark : {false, true}) {
        for (const QString &language : {QStringLiteral("uz"), QStringLiteral("en")}) {
            for (const auto &[sizeName, size] : sizes) {
                ShotVariant look;
                look.dark = dark;
                look.language = language;
                look.size = size;
                look.folder = folder;
                look.suffix =
                    QStringLiteral("%1_%2_%3")
                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language, sizeName);
                // TOVREL_SHOTS_LOOKS narrows the run to some looks, e.g. "light_uz_wide".
                const QStringList looks =
                    qEnvironmentVariable("TOVREL_SHOTS_LOOKS").split(QLatin1Char(','), Qt::SkipEmptyParts);
                if (!looks.isEmpty() && !looks.contains(look.suffix))
                    continue;
                for (const auto &[name, render] : ShotRegistry::entries()) {
                    if (!only.isEmpty() && !only.contains(QLatin1String(name)))
                        continue;
                    isDarkMode().setValue(dark);
                    failures += render(look);
                }
            }
        }
    }
    LocaleController::instance().setLocale(QStringLiteral("uz"));
    QStringList findings = auditFindings().values();
    findings.sort();
    for (const QString &finding : findings)
        std::printf("ACCESSIBILITY %s\n", qPrintable(finding));
    return failures == 0 && findings.isEmpty() ? 0 : 1;
}
