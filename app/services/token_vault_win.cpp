// Windows: the Credential Manager keeps the token as a generic credential of the signed-in user.
#include "services/credential_store_win.h"
#include "services/token_vault.h"

namespace {

const QString kAccount = QStringLiteral("auth_token");

// One credential per service: "tovrel_teacher/auth_token".
QString target(const QString &service)
{
    return service + QLatin1Char('/') + kAccount;
}

} // namespace

KeychainTokenVault::KeychainTokenVault(QString service) : m_service(std::move(service))
{
}

Task<std::optional<QString>> KeychainTokenVault::read()
{
    const std::optional<QByteArray> secret = credential_store::read(target(m_service));
    if (!secret || secret->isEmpty())
        co_return std::nullopt;
    co_return QString::fromUtf8(*secret);
}

Task<bool> KeychainTokenVault::write(QString token)
{
    co_return credential_store::write(target(m_service), kAccount, token.toUtf8());
}

Task<bool> KeychainTokenVault::remove()
{
    co_return credential_store::remove(target(m_service));
}
