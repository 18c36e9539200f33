// Renders the program's screens offscreen against the fake backend:
//   tovrel_screenshots <output folder> [set ...]
// Every set registered in this folder runs for each look (light and dark, Uzbek and English,
// wide and narrow); naming sets renders only those.
#include "shots.h"

#include "shell/shell_support.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

bool ShotVariant::save(QWidget *window, const QString &name) const
{
    QCoreApplication::processEvents();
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
    const QStringList arguments = app.arguments().mid(1);
    const QString folder =
        arguments.isEmpty() ? QDir::currentPath() + QStringLiteral("/screenshots") : arguments.first();
    const QStringList only = arguments.mid(1);
    QDir().mkpath(folder);

    const QList<std::pair<QString, QSize>> sizes{{QStringLiteral("wide"), QSize(1280, 800)},
                                                 {QStringLiteral("narrow"), QSize(600, 900)}};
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
    return failures == 0 ? 0 : 1;
}
