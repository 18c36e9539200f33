#pragma once

#include <QString>

class QWidget;

// The string table of one interface language. Screens pick the text of a two-language pair
// through `pick` (or `tr2`); a few texts shared by several screens are named entries.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    virtual QString localeName() const = 0;
    virtual bool isUzbek() const = 0;
    QString pick(const QString &uz, const QString &en) const { return isUzbek() ? uz : en; }

    virtual QString appTitle() const = 0;
    virtual QString chooseLanguage() const = 0;
    virtual QString language() const = 0;
    virtual QString darkMode() const = 0;
    // The payment dialog's text when no payment administrator is configured.
    virtual QString paymentContactMissing() const = 0;

    // The table in force below the application shell.
    static const AppLocalizations &of(const QWidget *context);
};

class AppLocalizationsUz : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("uz"); }
    bool isUzbek() const override { return true; }
    QString appTitle() const override { return QStringLiteral("Tovrel — Ustoz"); }
    QString chooseLanguage() const override { return QStringLiteral("Tilni tanlang"); }
    QString language() const override { return QStringLiteral("Til"); }
    QString darkMode() const override { return QStringLiteral("Qora rejim"); }
    QString paymentContactMissing() const override
    {
        return QStringLiteral("To'lov uchun aloqa sozlanmagan: administrator ko'rsatilmagan.");
    }
};

class AppLocalizationsEn : public AppLocalizations {
public:
    QString localeName() const override { return QStringLiteral("en"); }
    bool isUzbek() const override { return false; }
    QString appTitle() const override { return QStringLiteral("Tovrel — Ustoz"); }
    QString chooseLanguage() const override { return QStringLiteral("Choose language"); }
    QString language() const override { return QStringLiteral("Language"); }
    QString darkMode() const override { return QStringLiteral("Dark mode"); }
    QString paymentContactMissing() const override
    {
        return QStringLiteral("Payment contact is not configured: no administrator is set.");
    }
};

// The table of a language code; any code but "uz" and "en" is a programming error and throws
// std::invalid_argument.
const AppLocalizations &lookupAppLocalizations(const QString &languageCode);

// The Uzbek text under the Uzbek table at `place`, else the English one.
QString tr2(const QWidget *place, const QString &uz, const QString &en);

// The display text of a content status; anything unknown, "draft" included, reads as a draft.
QString contentStatusLabel(const QWidget *context, const QString &status);
