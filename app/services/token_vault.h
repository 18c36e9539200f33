#pragma once

#include "async/task.h"
#include <QString>

#include <memory>
#include <optional>

// Where the bearer token rests between runs. The OS keychain keeps it; tests use the in-memory one.
class TokenVault {
public:
    virtual ~TokenVault() = default;
    virtual Task<std::optional<QString>> read() = 0;
    // True when the secret was written.
    virtual Task<bool> write(QString token) = 0;
    virtual Task<bool> remove() = 0;
};

// The secret under the account "auth_token" of the service `service` in the OS keychain.
class KeychainTokenVault : public TokenVault {
public:
    explicit KeychainTokenVault(QString service = QStringLiteral("tovrel_teacher"));
    Task<std::optional<QString>> read() override;
    Task<bool> write(QString token) override;
    Task<bool> remove() override;

private:
    QString m_service;
};

class MemoryTokenVault : public TokenVault {
public:
    explicit MemoryTokenVault(std::optional<QString> token = std::nullopt) : m_token(std::move(token)) {}
    Task<std::optional<QString>> read() override { co_return m_token; }
    Task<bool> write(QString token) override
    {
        m_token = std::move(token);
        co_return true;
    }
    Task<bool> remove() override
    {
        m_token.reset();
        co_return true;
    }
    const std::optional<QString> &stored() const { return m_token; }

private:
    std::optional<QString> m_token;
};
