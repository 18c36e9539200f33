/*
 * Sets up the shared set form for an olympiad: the constructor hands the base class its texts, the
 * olympiad flag and pointers into the olympiad settings, and leaves the rest to that class.
 */
#include "screens/courses/onlayn_olimpiada_otkazish_screen.h"

#include "state/misollar_settings.h"

// The four settings go in by address, so the form works on the fields of olimpiadaSettings()
// themselves; that object has to outlive the screen.
OnlaynOlimpiadaOtkazishScreen::OnlaynOlimpiadaOtkazishScreen(QWidget *parent)
    : ArifmetikaSetFormScreen({.objectName = QStringLiteral("OnlaynOlimpiadaOtkazishScreen"),
                               .title = QStringLiteral("Onlayn olimpiada o'tkazish"),
                               .nameCaption = QStringLiteral("Olimpiada nomi"),
                               .nameHint = QStringLiteral("Masalan: 1-guruh, 1-dars olimpiadasi"),
                               .emptyName = QStringLiteral("Olimpiada nomini kiriting"),
                               .buttonLabel = QStringLiteral("Olimpiadani o'tkazish"),
                               .isOlympiad = true,
                               .formula = &olimpiadaSettings().formula,
                               .tezlik = &olimpiadaSettings().tezlik,
                               .chainCount = &olimpiadaSettings().chainCount,
                               .showAnswerAtEnd = &olimpiadaSettings().showAnswerAtEnd},
                              parent)
{
}
