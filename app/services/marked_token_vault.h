#pragma once

#include "services/token_vault.h"

class Preferences;

// Keeps a plain mark in the preferences while a token is saved, so that a start without one never
// waits for the keychain. The mark says only that a token exists; the token stays in `inner`.
class MarkedTokenVault : public TokenVault {
public:
    static const QString markKey;

    MarkedTokenVault(Preferences &preferences, std::unique_ptr<TokenVault> inner);
    Task<std::optional<QString>> read() override;
    Task<bool> write(QString token) override;
    Task<bool> remove() override;

private:
    Preferences &m_preferences;
    std::unique_ptr<TokenVault> m_inner;
};
