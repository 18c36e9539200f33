// The question composer with a few cards of each kind, a finished card's preview under the mouse
// in the wide window, and the settings step with its ranges and points.
#include "shots.h"

#include "shell/shell_support.h"

#include "l10n/locale_controller.h"
#include "screens/tests/question_card.h"
#include "screens/tests/test_sozlamalari_screen.h"
#include "screens/tests/test_tuzish_screen.h"
#include "theme/animation.h"
#include "utils/rich_delta.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Loads three ready-made questions into the question composer, sets them up and pictures the
// composer, the settings step, the save-type sheet and the congratulation. The questions reach the
// composer through TestTuzishScreen::preloadFromImport, stored under an id that the screen is then
// built with, so the preload has to come first. composerRenderComposer then changes the entries
// and settings directly and saves a picture after each stage. It returns the number of failed
// pictures, plus one if the publish button cannot be found.
QList<ImportedQuestion> sampleQuestions()
{
    ImportedQuestion water;
    // This text is a rich document: a plain run, an embedded formula and a closing newline, which
    // a Delta document ends with. The other two questions use plain strings, so both forms go
    // through the import.
    water.questionText =
        writeDelta({DeltaOp::plain(QStringLiteral("Suvning kimyoviy formulasi qaysi? ")),
                    DeltaOp::embed(QStringLiteral("\\frac{m}{M}")), DeltaOp::plain(QStringLiteral("\n"))});
    water.variants = {QStringLiteral("H₂O"), QStringLiteral("CO₂"), QStringLiteral("NaCl"),
                      QStringLiteral("O₂")};
    water.difficulty = 2;
    ImportedQuestion written;
    // Without variants the answer is a text of its own, kept in writtenAnswer, and the variants
    // list stays empty.
    written.hasVariants = false;
    written.questionText = QStringLiteral("2 + 2 × 2 nechaga teng?");
    written.writtenAnswer = QStringLiteral("6");
    ImportedQuestion metals;
    metals.questionText = QStringLiteral("Qaysilari metall?");
    metals.variants = {QStringLiteral("Temir"), QStringLiteral("Kislorod"), QStringLiteral("Mis"),
                       QStringLiteral("Oltingugurt"), QStringLiteral("Rux")};
    // The order matters, as the cards are later picked by position: water is 0, written is 1 and
    // metals is 2.
    return {water, written, metals};
}

int composerRenderComposer(const ShotVariant &look)
{
    // With animations off, a picture shows the final state of a page or sheet and not a moment on
    // the way there.
    setAnimationsEnabled(false);
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    // The suffix gives each look its own id, so its questions are not mixed with those preloaded
    // for another look.
    const QString id = QStringLiteral("shots_") + look.suffix;
    TestTuzishScreen::preloadFromImport(id, sampleQuestions());
    auto *screen = new TestTuzishScreen(id, {}, true);
    Navigator::app()->push(screen);
    settle();
    // The multiple-choice card with two marks, the first card with a difficulty and its time.
    QuestionEntry &metals = *screen->entries().at(2);
    metals.setMode(true, true);
    // Positions 0 and 2 in the variants are Temir and Mis. The mode is set before them because two
    // marks need a card that accepts more than one.
    metals.toggleCorrect(0);
    metals.toggleCorrect(2);
    metals.difficulty = 3;
    QuestionEntry &water = *screen->entries().at(0);
    water.timeEnabled = true;
    water.timeSeconds = 30;
    water.difficulty = 2;
    screen->openQuestionForEdit(2);
    settle();
    if (screen->isWide()) {
        // If no card has this name the hover is skipped, and the composer picture is saved without
        // the preview.
        if (auto *done = screen->findChild<DoneQuestionCard *>(QStringLiteral("doneCard_q1"))) {
            const QPointF centre = QPointF(done->rect().center());
            // The event is built by hand and sent straight to the card, so the real mouse pointer
            // can be anywhere. The card's centre is given in local coordinates and, through
            // mapToGlobal, in screen coordinates.
            QEnterEvent enter(centre, centre, QPointF(done->mapToGlobal(centre.toPoint())));
            QApplication::sendEvent(done, &enter);
            // The preview opens only after the card's own delay, so the wait is that delay plus
            // 200 ms for it to appear.
            settle(DoneQuestionCard::kPreviewDelayMs + 200);
        }
    }
    failures += !look.save(app.window.get(), QStringLiteral("composer"));
    screen->setShowAll(true);
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("composer_all"));

    auto *settings = new TestSozlamalariScreen(3, true, {}, false, false, id);
    settings->shuffleQ = true;
    settings->shuffleQMode = 2;
    settings->qRanges = {{QStringLiteral("1"), QStringLiteral("2"), {}},
                         {QStringLiteral("3"), QStringLiteral("5"), {}}};
    settings->shuffleV = true;
    settings->ballMode = 1;
    settings->singleBall = QStringLiteral("1,5");
    settings->timeEnabled = true;
    settings->timeText = QStringLiteral("30");
    // The lines above write the fields directly, past the widgets, so the page has to be told to
    // show the new values before it is pushed.
    settings->refresh();
    Navigator::app()->push(settings);
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_settings"));
    settings->showSaveTuri();
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("test_save_type"));
    // Publishing greets the teacher; the greeting is let go at once so the next look starts clean.
    ModalLayer *sheet = app.window->findChild<ModalLayer *>(QStringLiteral("saveTypeSheet"));
    // A missing sheet also gives a null button, so both cases end in the else branch and count as
    // one failure.
    if (auto *publish = sheet ? sheet->findChild<QAbstractButton *>(QStringLiteral("published")) : nullptr) {
        publish->click();
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("test_congrats"));
        if (auto *dialog = app.window->findChild<ModalLayer *>(QStringLiteral("congratsDialog")))
            if (auto *proceed = dialog->findChild<QAbstractButton *>(QStringLiteral("continueButton")))
                proceed->click();
        settle();
    } else {
        std::printf("FAILED: no publish button for %s\n", qPrintable(look.suffix));
        ++failures;
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(composer, composerRenderComposer);
