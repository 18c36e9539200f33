#pragma once

#include <QString>

// Where the backend lives: TOVREL_BACKEND_URL, else "backend_url" in settings.ini beside the
// preferences, else the platform's own address. Always without a trailing slash.
struct BackendConfig {
    QString baseUrl;
    QString error; // set when the address is refused; nothing may be sent then

    bool ok() const { return error.isEmpty(); }

    static BackendConfig load();
    // Checks one address: https, or http only to a loopback host, since passwords and the token
    // must not travel in the clear.
    static BackendConfig check(const QString &address);
    static QString settingsFilePath();
    static const QString kDefaultUrl;
};

// The payment administrator's Telegram chat: TOVREL_PAYMENT_ADMIN, else "payment_admin" in
// settings.ini (the user name, "@" optional); the link host from TOVREL_TELEGRAM_LINK_PREFIX, else
// "telegram_link_prefix", else t.me. No administrator is set unless configured.
struct PaymentContactConfig {
    QString userName;
    QString linkPrefix;

    static PaymentContactConfig load();
    static const QString kDefaultLinkPrefix;
};

// The parents' Telegram bot: its handle from TOVREL_PARENTS_BOT, else "parents_bot" in
// settings.ini ("@" optional), else the platform's own; the link host as for the payment contact.
struct ParentsBotConfig {
    QString handle;
    QString linkPrefix;

    static ParentsBotConfig load();
    static const QString kDefaultHandle;
    // "https://<prefix>/<handle>"; empty unless the handle is one Telegram could have and the
    // prefix is a plain host name.
    QString link() const;
};
