#pragma once

#include "shots.h"

#include <QString>

#include <functional>

class WizardInfoPage;
class WizardStructurePage;
enum class CongratsOrbit;

// The pictures that the course and lesson wizards take alike; each answers how many failed.

// The information step pushed over the main screen: as it opens, filled by `fill`, scrolled to
// `lower`, then its exit question and the sheet behind "Ha". Names start with `prefix`.
int shootWizardInfo(const ShotVariant &look, QWidget *window, WizardInfoPage *info, const QString &prefix,
                    const std::function<void()> &fill, const std::function<QWidget *()> &lower);

// The end of a filled structure step, its save-type sheet and the congratulation with `message`.
int shootWizardEnd(const ShotVariant &look, QWidget *window, WizardStructurePage *structure, const QString &prefix,
                   const QString &message, CongratsOrbit orbit);
