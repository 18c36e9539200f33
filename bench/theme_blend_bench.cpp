// Time of one step of the light/dark blend with the whole signed-in shell alive (six tabs
// built), against the fake backend:
//   theme_blend_bench [steps]
// A step is what the blend does every frame: the palette in force is applied to the tree, and
// the events that follows (polish, layout, paint of the shown tab) run.
#include "shell/shell_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;

    shell::ShellApp shellApp(QStringLiteral("token-1"), QSize(1280, 800));
    MainScreen *main = shellApp.waitForMain();
    if (!main) {
        std::fprintf(stderr, "no main screen\n");
        return 1;
    }
    // Every tab shown once, so each is polished and laid out as in use.
    for (int tab = 0; tab < MainScreen::tabKeys().size(); ++tab) {
        main->selectTab(tab);
        shell::waitUntil([] { return false; }, 30);
    }
    main->selectTab(MainScreen::Home);
    shell::waitUntil([] { return false; }, 300);

    ThemeScope *scope = shellApp.root->themeScope();
    const ThemeData light = AppTheme::lightTheme();
    const ThemeData dark = AppTheme::darkTheme();
    std::vector<double> applyOnly;
    std::vector<double> withEvents;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer clock;
        clock.start();
        // A jump applies one whole palette, as each frame of a blend does.
        scope->setTheme(i % 2 ? light : dark, false);
        const double applied = clock.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        shellApp.window->repaint();
        withEvents.push_back(clock.nsecsElapsed() / 1e6);
        applyOnly.push_back(applied);
    }
    std::printf("theme blend step, median of %d: %.2f ms applying, %.2f ms with polish and paint\n", steps,
                median(applyOnly), median(withEvents));
    return 0;
}
