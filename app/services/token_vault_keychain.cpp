// Linux: the Secret Service through QtKeychain.
#include "services/token_vault.h"

#include "async/awaiters.h"

#include <qt6keychain/keychain.h>

namespace {

const QString kAccount = QStringLiteral("auth_token");

// Setup shared by the three jobs, to be done before start().
template <typename Job> void prepare(Job *job)
{
    // The job has to outlive its finished signal, because the coroutines read its error and text
    // afterwards; each one deletes it itself.
    job->setAutoDelete(false);
    job->setKey(kAccount);
    // Never fall back to a plain file: without a keychain the token lives for this run only.
    job->setInsecureFallback(false);
}

} // namespace

KeychainTokenVault::KeychainTokenVault(QString service) : m_service(std::move(service))
{
}

Task<std::optional<QString>> KeychainTokenVault::read()
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    prepare(job);
    job->start();
    co_await async::signal(job, &QKeychain::Job::finished);
    job->deleteLater();
    // A missing entry, a keychain error and an empty secret all look the same to the caller: no
    // token.
    if (job->error() != QKeychain::NoError || job->textData().isEmpty())
        co_return std::nullopt;
    co_return job->textData();
}

Task<bool> KeychainTokenVault::write(QString token)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    prepare(job);
    job->setTextData(token);
    job->start();
    co_await async::signal(job, &QKeychain::Job::finished);
    // Deletion waits for the event loop, so job can still be read on the next line.
    job->deleteLater();
    co_return job->error() == QKeychain::NoError;
}

Task<bool> KeychainTokenVault::remove()
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    prepare(job);
    job->start();
    co_await async::signal(job, &QKeychain::Job::finished);
    job->deleteLater();
    // An entry that was not there counts as removed, so removing twice still succeeds.
    co_return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
}
