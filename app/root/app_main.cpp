#include "root/app_main.h"
#include "widgets/text_label.h"

#include "l10n/locale_controller.h"
#include "root/tovrel_teacher_app.h"
#include "services/api_service.h"
#include "services/app_config.h"
#include "services/marked_token_vault.h"
#include "services/preferences.h"
#include "services/token_vault.h"
#include "utils/hold_probe.h"
#include "utils/platform_channel.h"
#include "utils/ui_driver.h"
#include "widgets/payment_contact.h"

#include "async/task.h"
#include <QLabel>
#include <QVBoxLayout>

int runApplication(TovrelEngineRef engine, QWidget *view)
{
    platform::setEngine(engine);
    hold_probe::startFromEnvironment(view);
    view->setWindowTitle(TovrelTeacherApp::kTitle);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);

    const BackendConfig config = BackendConfig::load();
    if (!config.ok()) {
        // Nothing may be sent to an address that would carry the password in the clear.
        auto *message = new TextLabel(config.error, view);
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        message->setAccessibleName(config.error);
        layout->addWidget(message);
        return 0;
    }

    const PaymentContactConfig payment = PaymentContactConfig::load();
    PaymentContact::configure({payment.userName, payment.linkPrefix});

    // Owned by the view for the life of the process.
    Preferences *preferences = Preferences::open().release();
    LocaleController::instance().load(*preferences);
    auto vault = std::make_unique<MarkedTokenVault>(*preferences, std::make_unique<KeychainTokenVault>());
    auto *api = new ApiService(*preferences, std::move(vault), config.baseUrl, view);
    // The token must be known before the first frame decides between sign-in and restore.
    async::waitFor(api->loadToken());
    auto *root = new TovrelTeacherApp(*preferences, *api, view);
    // The client goes with the root, after it: the root's teardown still talks to it.
    api->setParent(root);
    layout->addWidget(root);
    // The preferences go after the root and the client, whose teardown still writes to them: the
    // view's children are deleted in the order they were added, and its destroyed() comes before
    // any of them.
    auto *keeper = new QObject(view);
    QObject::connect(keeper, &QObject::destroyed, [preferences] { delete preferences; });
    ui_driver::startFromEnvironment(view);
    return 0;
}
