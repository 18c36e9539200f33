#pragma once

#include <QObject>
#include <QString>

class Preferences;

// The interface language, saved under "app_locale": "uz" (the default) or "en".
class LocaleController : public QObject {
    Q_OBJECT
public:
    static LocaleController &instance();

    // Reads the saved language; anything unreadable leaves Uzbek in force.
    void load(Preferences &preferences);
    const QString &locale() const { return m_locale; }
    bool isUzbek() const { return m_locale == QLatin1String("uz"); }
    void setLocale(const QString &code);

signals:
    void changed();

private:
    Preferences *m_preferences = nullptr;
    QString m_locale = QStringLiteral("uz");
};
