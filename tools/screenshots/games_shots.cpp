// The games: the list, the hidden-steps settings, and the game in each phase: the start, the
// countdown, an arrow, the guess, a right and a wrong answer.
#include "shots.h"

#include "support/animation_clock.h"

#include "screens/games/games_list_screen.h"
#include "screens/games/korinmas_qadamlar_screen.h"
#include "theme/animation.h"
#include "theme/app_theme.h"

#include <QVBoxLayout>

#include <memory>

namespace {

// A screen alone in a themed window of the look's size.
struct GamesScreen {
    GamesScreen(const ShotVariant &look, QWidget *screen)
    {
        auto *theme = new ThemeScope(&window);
        theme->setTheme(look.dark ? AppTheme::darkTheme() : AppTheme::lightTheme(), false);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(look.size);
        window.show();
    }
    QWidget window;
};

// Steps the game's clock until `done` holds, at most a minute of game time.
template <typename Done> void stepUntil(TestAnimationClock &clock, Done done)
{
    for (int waited = 0; !done() && waited < 60000; waited += TestAnimationClock::kFrameMs)
        clock.advance(TestAnimationClock::kFrameMs);
}

int renderGames(const ShotVariant &look)
{
    if (look.language != QLatin1String("uz"))
        return 0;
    setAnimationsEnabled(false);
    int failures = 0;
    {
        GamesScreen shown(look, new GamesListScreen);
        settle(80);
        failures += !look.save(&shown.window, QStringLiteral("games_list"));
    }
    {
        GamesScreen shown(look, new KorinmasQadamlarSettingsScreen);
        settle(80);
        failures += !look.save(&shown.window, QStringLiteral("games_settings"));
    }
    const auto play = [&](bool right) {
        auto clock = std::make_unique<TestAnimationClock>();
        auto *game = new KorinmasQadamlarGameScreen(5, 4, 4, 0.5, 3);
        GamesScreen shown(look, game);
        settle(80);
        if (right)
            failures += !look.save(&shown.window, QStringLiteral("game_start"));
        game->qadamTashla();
        stepUntil(*clock, [game] { return game->countdownText() == QLatin1String("2"); });
        if (right)
            failures += !look.save(&shown.window, QStringLiteral("game_countdown"));
        stepUntil(*clock, [game] { return game->frameIndex() == 1; });
        // The frame's growth ends on the shot clock too.
        clock->advance(korinmas::kFrameAnimationMs);
        settle(80);
        if (right)
            failures += !look.save(&shown.window, QStringLiteral("game_arrows"));
        stepUntil(*clock, [game] { return game->phase() == korinmas::Phase::Guess; });
        settle(80);
        if (right)
            failures += !look.save(&shown.window, QStringLiteral("game_guess"));
        const korinmas::Cell end = game->finalCell();
        game->cellTap(end.row, right ? end.col : (end.col + 1) % game->cols());
        settle(80);
        failures +=
            !look.save(&shown.window, right ? QStringLiteral("game_right") : QStringLiteral("game_wrong"));
    };
    play(true);
    play(false);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(games, renderGames);
