#pragma once

#include "shots.h"

#include "screens/wizard/wizard_info_page.h"
#include "widgets/navigator.h"

#include <QString>

#include <cstdio>
#include <functional>
#include <string>

namespace shell {
struct ShellApp;
}

class WizardInfoPage;
class WizardStructurePage;
enum class CongratsOrbit;

// The pictures that the course and lesson wizards take alike; each answers how many failed.

// The main screen over the sample library, where a created content gets `createdId` and joins the
// library, whose routes answer its updates; false (after saying so) without a main screen.
bool startWizardShots(shell::ShellApp &app, const ShotVariant &look, const std::string &createdId);

// The information step pushed over the main screen: as it opens, filled by `fill`, scrolled to
// `lower`, then its exit question and the sheet behind "Ha". Names start with `prefix`.
int shootWizardInfo(const ShotVariant &look, QWidget *window, WizardInfoPage *info, const QString &prefix,
                    const std::function<void()> &fill, const std::function<QWidget *()> &lower);

// What a structure step is filled with: a topic with its own video (and a test when given), a
// topic split into two subtopics, the first with a video, the second with a test when given, and
// a last topic still without a name.
struct ShotTopics {
    QString own, ownVideo, ownTest;
    QString split, firstSub, firstVideo;
    QString secondSub, secondTest;
};
void fillShotTopics(WizardStructurePage *structure, const ShotTopics &topics);

// The end of a filled structure step, its save-type sheet and the congratulation with `message`.
int shootWizardEnd(const ShotVariant &look, QWidget *window, WizardStructurePage *structure,
                   const QString &prefix, const QString &message, CongratsOrbit orbit);

// Next on a filled information step, and the structure step it opens, pictured empty; none
// (after saying so) when no step opened.
template <typename Step>
Step *shootWizardNext(const ShotVariant &look, QWidget *window, WizardInfoPage *info, const QString &prefix,
                      int &failures)
{
    info->goNext();
    for (int i = 0; i < 100 && !qobject_cast<Step *>(Navigator::app()->top()); ++i)
        settle(50);
    auto *step = qobject_cast<Step *>(Navigator::app()->top());
    if (!step) {
        std::printf("FAILED: no %s structure step for %s\n", qPrintable(prefix), qPrintable(look.suffix));
        ++failures;
        return nullptr;
    }
    settle(600);
    failures += !look.save(window, prefix + QStringLiteral("_structure_empty"));
    return step;
}
