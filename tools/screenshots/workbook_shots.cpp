// The workbook generator empty, configured and with its warning, a topic's settings, the preview
// (without a page renderer here it shows its notice) and the template library, over the local
// backend's samples.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "screens/books/kitob_kutubxona_screen.h"
#include "screens/books/kitob_mavzu_sozlash_screen.h"
#include "screens/books/kitob_preview_screen.h"
#include "screens/books/kitob_tayyorlash_screen.h"
#include "screens/main_screen.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QScrollArea>

#include <cstdio>

namespace {

// Runs one generator through its states in order: empty, three of four topics configured, then
// filled from a template. The library and the preview are opened by the generator itself, so they
// are found as the navigator's top screen.
int renderWorkbook(const ShotVariant &look)
{
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt,
                        [](FakeBackend &b) { sample::installWorkbook(b); });
    isDarkMode().setValue(look.dark);
    LocaleController::instance().setLocale(look.language);
    MainScreen *main = app.waitForMain();
    if (!main) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    settle(500);
    QWidget *window = app.window.get();
    int failures = 0;

    auto *generator = new KitobTayyorlashScreen;
    Navigator::app()->push(generator);
    // The first page estimate arrives after the screen has opened, and the optional stays empty
    // until then.
    shell::waitUntil([generator] { return generator->estimatedPages().has_value(); }, 10000);
    settle();
    failures += !look.save(window, QStringLiteral("workbook_generator_empty"));

    generator->setTopicCount(4);
    // Marks topics 0, 1 and 2 and leaves topic 3 unconfigured, which is what the warning picture
    // needs. topic() gives a const reference, hence the cast.
    for (int i = 0; i < 3; ++i)
        const_cast<KitobMavzuSettings &>(generator->topic(i)).configured = true;
    if (auto *name = qobject_cast<QLineEdit *>(generator->part(QStringLiteral("bookName"))))
        name->setText(QStringLiteral("1-guruh mashqlar to'plami"));
    // The flags were written past the screen's own methods, so the same count is set again to have
    // it take them in.
    generator->setTopicCount(4);
    shell::waitUntil([generator] { return !generator->estimating(); }, 10000);
    settle();
    if (QWidget *warning = generator->part(QStringLiteral("configureWarning")))
        generator->scroll()->ensureWidgetVisible(warning);
    settle(200);
    failures += !look.save(window, QStringLiteral("workbook_generator_warning"));

    // A settings object of its own, so this page shows a chainCount of 12 without touching the
    // generator's topics.
    auto topic = std::make_shared<KitobMavzuSettings>();
    topic->chainCount = 12;
    Navigator::app()->push(new KitobMavzuSozlashScreen(topic, 2));
    settle();
    failures += !look.save(window, QStringLiteral("workbook_topic"));
    Navigator::app()->pop();
    settle(200);

    generator->openLibrary();
    shell::waitUntil(
        [] {
            // The top screen is read afresh on each check: until the library is on top the cast
            // gives null and the wait goes on.
            auto *library = qobject_cast<KitobKutubxonaScreen *>(Navigator::app()->top());
            return library && !library->loading();
        },
        10000);
    settle();
    failures += !look.save(window, QStringLiteral("workbook_library"));
    if (auto *library = qobject_cast<KitobKutubxonaScreen *>(Navigator::app()->top()))
        library->open(QStringLiteral("tpl1"));
    // Two things must have happened before the picture: the library has closed, leaving the
    // generator on top, and every topic counts as configured, which the warning state above did
    // not allow.
    shell::waitUntil(
        [generator] { return Navigator::app()->top() == generator && generator->allConfigured(); }, 10000);
    shell::waitUntil([generator] { return !generator->estimating(); }, 10000);
    settle();
    failures += !look.save(window, QStringLiteral("workbook_generator_configured"));

    generator->openPreview();
    shell::waitUntil(
        [] {
            // As with the library, null until the preview is on top, so the wait covers both its
            // opening and its loading.
            auto *preview = qobject_cast<KitobPreviewScreen *>(Navigator::app()->top());
            return preview && !preview->loading();
        },
        10000);
    settle();
    failures += !look.save(window, QStringLiteral("workbook_preview"));
    Navigator::app()->pop();
    settle(200);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(workbook, renderWorkbook);
