/*
 * Holds the language code for the whole process and accepts only codes listed in options(), so
 * lookups by locale() find a table. load() also supplies the store that setLocale() writes to;
 * before it, or after forget(), a choice lasts only in memory.
 */
#include "l10n/locale_controller.h"

#include "services/preferences.h"

namespace {
const QString kLocaleKey = QStringLiteral("app_locale");

bool supported(const QString &code)
{
    for (const LocaleOption &option : LocaleController::options()) {
        if (option.locale == code)
            return true;
    }
    return false;
}
} // namespace

LocaleController &LocaleController::instance()
{
    static LocaleController controller;
    return controller;
}

const QList<LocaleOption> &LocaleController::options()
{
    static const QList<LocaleOption> list{
        {QStringLiteral("uz"), QStringLiteral("O'zbek"), QStringLiteral("\U0001F1FA\U0001F1FF")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("\U0001F1EC\U0001F1E7")},
    };
    return list;
}

void LocaleController::load(Preferences &preferences)
{
    // Only the address is kept, so the store must outlive its use here or be passed to forget()
    // first.
    m_preferences = &preferences;
    const QString saved = preferences.getString(kLocaleKey).value_or(QString());
    m_locale = supported(saved) ? saved : QStringLiteral("uz");
}

void LocaleController::forget(const Preferences &preferences)
{
    // Comparing addresses keeps a late forget() of an old store from detaching a newer one.
    if (m_preferences == &preferences)
        m_preferences = nullptr;
}

void LocaleController::setLocale(const QString &code)
{
    if (!supported(code))
        return;
    const bool differs = code != m_locale;
    // Assigned before the signal, so that slots reading locale() see the new code.
    m_locale = code;
    if (differs)
        emit changed();
    // Picking the language in force saves it again; a failed write keeps it for this run.
    if (m_preferences)
        m_preferences->setString(kLocaleKey, code);
}
