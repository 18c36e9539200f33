#include "l10n/locale_controller.h"

#include "services/preferences.h"

namespace {
const QString kLocaleKey = QStringLiteral("app_locale");

bool supported(const QString &code)
{
    return code == QLatin1String("uz") || code == QLatin1String("en");
}
} // namespace

LocaleController &LocaleController::instance()
{
    static LocaleController controller;
    return controller;
}

void LocaleController::load(Preferences &preferences)
{
    m_preferences = &preferences;
    const QString saved = preferences.getString(kLocaleKey).value_or(QString());
    m_locale = supported(saved) ? saved : QStringLiteral("uz");
}

void LocaleController::setLocale(const QString &code)
{
    if (!supported(code) || code == m_locale)
        return;
    m_locale = code;
    if (m_preferences)
        m_preferences->setString(kLocaleKey, code);
    emit changed();
}
