#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Preferences;

// One language the interface speaks: its code, its label and its flag.
struct LocaleOption {
    QString locale;
    QString label;
    QString flag;
};

// The interface language, saved under "app_locale": "uz" (the default) or "en".
class LocaleController : public QObject {
    Q_OBJECT
public:
    static LocaleController &instance();

    // Uzbek, then English.
    static const QList<LocaleOption> &options();

    // Reads the saved language; anything unreadable leaves Uzbek in force.
    void load(Preferences &preferences);
    // Stops writing to a preferences store that is going away (tests make one per case).
    void forget(const Preferences &preferences);
    const QString &locale() const { return m_locale; }
    bool isUzbek() const { return m_locale == QLatin1String("uz"); }
    // Puts a supported language in force at once (notifying only when it changed) and saves it.
    void setLocale(const QString &code);

signals:
    void changed();

private:
    Preferences *m_preferences = nullptr;
    QString m_locale = QStringLiteral("uz");
};
