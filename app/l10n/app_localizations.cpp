/*
 * Picks interface texts from one of two shared tables, asking LocaleController for the language on
 * each call. Nothing is cached here, so a text fetched after a language change is in the new
 * language, while strings already handed out stay as they were.
 */
#include "l10n/app_localizations.h"

#include "l10n/locale_controller.h"

#include <stdexcept>

const AppLocalizations &lookupAppLocalizations(const QString &languageCode)
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const AppLocalizationsUz uz;
    static const AppLocalizationsEn en;
    if (languageCode == QLatin1String("en"))
        return en;
    if (languageCode == QLatin1String("uz"))
        return uz;
    throw std::invalid_argument("no string table for language \"" + languageCode.toStdString() + "\"");
}

const AppLocalizations &AppLocalizations::of(const QWidget *context)
{
    (void)context; // one language for the whole tree
    return lookupAppLocalizations(LocaleController::instance().locale());
}

QString tr2(const QWidget *place, const QString &uz, const QString &en)
{
    return AppLocalizations::of(place).pick(uz, en);
}

QString contentStatusLabel(const QWidget *context, const QString &status)
{
    // The comparison is case-sensitive: "Published" would fall through to the draft label.
    if (status == QLatin1String("published"))
        return tr2(context, QStringLiteral("Nashr etilgan"), QStringLiteral("Published"));
    if (status == QLatin1String("archived"))
        return tr2(context, QStringLiteral("Arxivlangan"), QStringLiteral("Archived"));
    if (status == QLatin1String("scheduled"))
        return tr2(context, QStringLiteral("Rejalashtirilgan"), QStringLiteral("Scheduled"));
    return tr2(context, QStringLiteral("Qoralama"), QStringLiteral("Draft"));
}
