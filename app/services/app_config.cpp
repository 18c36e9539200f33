/*
 * Resolves the backend address and the Telegram names at run time: an environment variable wins,
 * then a key in settings.ini beside the preferences file, then a built-in default where one
 * exists. Each load() reads its sources again and returns a plain value, so a config already
 * handed out does not follow later changes. The backend address also goes through check(), which
 * reports a bad one in the error field instead of throwing.
 */
#include "services/app_config.h"

#include "services/preferences.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

const QString BackendConfig::kDefaultUrl = QStringLiteral("https://api.tovrel.uz");

QString BackendConfig::settingsFilePath()
{
    return QFileInfo(Preferences::defaultFilePath()).absolutePath() + QStringLiteral("/settings.ini");
}

const QString PaymentContactConfig::kDefaultLinkPrefix = QStringLiteral("t.me");

namespace {
// The environment first, then the settings file.
QString configured(const char *variable, const QString &key)
{
    // Trimming comes before the test, so a variable holding only spaces counts as unset and the
    // file is read.
    QString value = qEnvironmentVariable(variable).trimmed();
    if (value.isEmpty()) {
        const QSettings settings(BackendConfig::settingsFilePath(), QSettings::IniFormat);
        value = settings.value(key).toString().trimmed();
    }
    return value;
}
} // namespace

PaymentContactConfig PaymentContactConfig::load()
{
    PaymentContactConfig config;
    config.userName = configured("TOVREL_PAYMENT_ADMIN", QStringLiteral("payment_admin"));
    // One leading "@" is dropped, so "@name" and "name" give the same result. There is no default
    // here: userName stays empty when nothing is configured.
    if (config.userName.startsWith(QLatin1Char('@')))
        config.userName.remove(0, 1);
    config.linkPrefix = configured("TOVREL_TELEGRAM_LINK_PREFIX", QStringLiteral("telegram_link_prefix"));
    if (config.linkPrefix.isEmpty())
        config.linkPrefix = kDefaultLinkPrefix;
    return config;
}

const QString ParentsBotConfig::kDefaultHandle = QStringLiteral("tovrel_ota_ona_bot");

ParentsBotConfig ParentsBotConfig::load()
{
    ParentsBotConfig config;
    config.handle = configured("TOVREL_PARENTS_BOT", QStringLiteral("parents_bot"));
    if (config.handle.startsWith(QLatin1Char('@')))
        config.handle.remove(0, 1);
    if (config.handle.isEmpty())
        config.handle = kDefaultHandle;
    // Shares the payment contact's prefix, so one setting changes the host for both.
    config.linkPrefix = PaymentContactConfig::load().linkPrefix;
    return config;
}

QString ParentsBotConfig::link() const
{
    static const QRegularExpression user(QStringLiteral("^[A-Za-z0-9_]{3,32}$"));
    // The host needs a dot and allows no slash: "t.me" passes, while "localhost" or "t.me/x"
    // yields an empty link.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    if (!user.match(handle).hasMatch() || !host.match(linkPrefix).hasMatch())
        return {};
    return QStringLiteral("https://") + linkPrefix + QLatin1Char('/') + handle;
}

BackendConfig BackendConfig::load()
{
    QString address = qEnvironmentVariable("TOVREL_BACKEND_URL");
    if (address.trimmed().isEmpty()) {
        const QSettings settings(settingsFilePath(), QSettings::IniFormat);
        address = settings.value(QStringLiteral("backend_url")).toString();
    }
    if (address.trimmed().isEmpty())
        address = kDefaultUrl;
    return check(address);
}

BackendConfig BackendConfig::check(const QString &address)
{
    QString trimmed = address.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    BackendConfig config{trimmed, {}};
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        config.error =
            QStringLiteral("The backend address \"%1\" is not a valid http(s) address.").arg(trimmed);
        return config;
    }
    if (scheme == QLatin1String("http")) {
        const QString host = url.host();
        // A host name gives a null address without any DNS lookup, so plain http passes only for
        // "localhost" or a literal loopback address such as 127.0.0.1.
        const QHostAddress ip(host);
        const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                              (!ip.isNull() && ip.isLoopback());
        if (!loopback)
            config.error = QStringLiteral("The backend address \"%1\" must use https: passwords and the "
                                          "session token may not travel unencrypted.")
                               .arg(trimmed);
    }
    return config;
}
