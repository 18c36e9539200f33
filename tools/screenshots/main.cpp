// Renders the shell's screens offscreen against the fake backend:
//   tovrel_screenshots <output folder>
#include "shell/shell_support.h"

#include "screens/auth/login_screen.h"
#include "screens/main_screen.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace {

bool save(QWidget *window, const QString &folder, const QString &name)
{
    QCoreApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);

    const QList<std::pair<QString, QSize>> sizes{{QStringLiteral("wide"), QSize(1280, 800)},
                                                 {QStringLiteral("narrow"), QSize(600, 900)}};
    int failures = 0;
    for (const bool dark : {false, true}) {
        for (const QString &language : {QStringLiteral("uz"), QStringLiteral("en")}) {
            for (const auto &[sizeName, size] : sizes) {
                const QString suffix =
                    QStringLiteral("%1_%2_%3")
                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language, sizeName);
                isDarkMode().setValue(dark);
                {
                    shell::ShellApp signedOut(std::nullopt, size);
                    LocaleController::instance().setLocale(language);
                    shell::waitUntil([&] { return signedOut.find<LoginScreen>() != nullptr; });
                    failures += !save(signedOut.window.get(), folder, QStringLiteral("login_") + suffix);
                }
                isDarkMode().setValue(dark);
                shell::ShellApp signedIn(QStringLiteral("token-1"), size);
                LocaleController::instance().setLocale(language);
                MainScreen *main = signedIn.waitForMain();
                if (!main) {
                    std::printf("FAILED: no main screen for %s\n", qPrintable(suffix));
                    ++failures;
                    continue;
                }
                for (int tab = 0; tab < MainScreen::tabKeys().size(); ++tab) {
                    main->selectTab(tab);
                    shell::waitUntil([] { return false; }, 260); // let the bar's tint settle
                    failures += !save(signedIn.window.get(), folder,
                                      QStringLiteral("main_%1_").arg(MainScreen::tabKeys().at(tab)) + suffix);
                }
            }
        }
    }
    LocaleController::instance().setLocale(QStringLiteral("uz"));
    return failures == 0 ? 0 : 1;
}
