#include "services/marked_token_vault.h"

#include "services/preferences.h"

const QString MarkedTokenVault::markKey = QStringLiteral("auth_token_saved");

MarkedTokenVault::MarkedTokenVault(Preferences &preferences, std::unique_ptr<TokenVault> inner)
    : m_preferences(preferences), m_inner(std::move(inner))
{
}

Task<std::optional<QString>> MarkedTokenVault::read()
{
    if (!m_preferences.contains(markKey))
        co_return std::nullopt;
    // A failed read keeps the mark: a locked keychain may still hold the token next time.
    co_return co_await m_inner->read();
}

Task<bool> MarkedTokenVault::write(QString token)
{
    const bool written = co_await m_inner->write(std::move(token));
    if (written)
        m_preferences.setString(markKey, QStringLiteral("1"));
    co_return written;
}

Task<bool> MarkedTokenVault::remove()
{
    // Unmarked first: even if the keychain keeps the secret, the next start treats it as gone.
    m_preferences.remove(markKey);
    co_return co_await m_inner->remove();
}
