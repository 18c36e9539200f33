#include "wizard_shots.h"

#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info_page.h"
#include "screens/wizard/wizard_structure_page.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>

int shootWizardInfo(const ShotVariant &look, QWidget *window, WizardInfoPage *info, const QString &prefix,
                    const std::function<void()> &fill, const std::function<QWidget *()> &lower)
{
    int failures = 0;
    auto save = [&](const QString &name) { failures += !look.save(window, prefix + name); };
    Navigator::app()->push(info);
    settle(1200);
    save(QStringLiteral("_info"));
    fill();
    info->nameEdit()->clearFocus();
    settle(600);
    save(QStringLiteral("_info_filled"));
    info->scrollArea()->ensureWidgetVisible(lower(), 0, 200);
    settle(300);
    save(QStringLiteral("_info_settings"));
    info->goBack();
    settle(400);
    save(QStringLiteral("_exit_dialog"));
    clickNamed(openLayer(window, QStringLiteral("exitDialog")), QStringLiteral("exitYes"));
    settle(400);
    save(QStringLiteral("_exit_sheet"));
    closeLayers(window);
    settle(200);
    return failures;
}

int shootWizardEnd(const ShotVariant &look, QWidget *window, WizardStructurePage *structure, const QString &prefix,
                   const QString &message, CongratsOrbit orbit)
{
    int failures = 0;
    auto save = [&](const QString &name) { failures += !look.save(window, prefix + name); };
    settle(600);
    save(QStringLiteral("_structure"));
    structure->scrollArea()->ensureWidgetVisible(structure->findChild<QWidget *>(QStringLiteral("saveType")), 0,
                                                 40);
    settle(300);
    save(QStringLiteral("_structure_end"));
    structure->goNext();
    settle(800);
    save(QStringLiteral("_save_type_sheet"));
    closeLayers(window);
    settle(200);
    (void)CongratsDialog::show(QPointer<QWidget>(structure), message, orbit);
    settle(1000);
    save(QStringLiteral("_congrats"));
    closeLayers(window);
    Navigator::app()->popToFirst();
    settle(200);
    return failures;
}
