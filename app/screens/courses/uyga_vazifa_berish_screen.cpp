/*
 * Configures the shared arithmetic set form for homework by handing the base class its texts and
 * options.
 */
#include "screens/courses/uyga_vazifa_berish_screen.h"

#include "state/misollar_settings.h"

// The last three fields are addresses inside vazifaSettings(), not copies, so the form works on
// those settings objects themselves and they have to outlive the screen.
UygaVazifaBerishScreen::UygaVazifaBerishScreen(QWidget *parent)
    : ArifmetikaSetFormScreen({.objectName = QStringLiteral("UygaVazifaBerishScreen"),
                               .title = QStringLiteral("Uyga vazifa berish"),
                               .nameCaption = QStringLiteral("Vazifa nomi"),
                               .nameHint = QStringLiteral("Masalan: 1-guruh, 1-dars vazifasi"),
                               .emptyName = QStringLiteral("Vazifa nomini kiriting"),
                               .buttonLabel = QStringLiteral("Vazifa berish"),
                               .isOlympiad = false,
                               .formula = &vazifaSettings().formula,
                               .tezlik = &vazifaSettings().tezlik,
                               .chainCount = &vazifaSettings().chainCount},
                              parent)
{
}
