/*
 * Reads, writes and deletes one generic credential per target name through the Windows credential
 * calls. Secrets pass through as raw bytes, and the buffers used on the way are wiped before they
 * are released.
 */
#include "services/credential_store_win.h"

#include <windows.h>

#include <wincred.h>

#include <string>

namespace {

// The system's limit (older SDK headers still give 512, the limit of old systems).
constexpr qsizetype kMaxSecretBytes = 5 * 512;

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

} // namespace

namespace credential_store {

std::optional<QByteArray> read(const QString &target)
{
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(wide(target).c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    // Copies the bytes out first, since the system's buffer is wiped and freed next. An empty
    // secret still returns a value, unlike a missing one.
    QByteArray secret(reinterpret_cast<const char *>(credential->CredentialBlob),
                      static_cast<qsizetype>(credential->CredentialBlobSize));
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    return secret;
}

bool write(const QString &target, const QString &userName, const QByteArray &secret)
{
    if (secret.size() > kMaxSecretBytes)
        return false;
    // The structure holds bare pointers, so these locals must outlive CredWriteW.
    std::wstring targetName = wide(target);
    std::wstring user = wide(userName);
    QByteArray blob = secret;
    CREDENTIALW credential = {};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = targetName.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    // The non-const data() detaches blob from the caller's shared bytes, so the wipe below leaves
    // `secret` intact.
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    // This machine only: a roaming profile must not carry the session elsewhere.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool written = CredWriteW(&credential, 0);
    SecureZeroMemory(blob.data(), static_cast<size_t>(blob.size()));
    return written;
}

bool remove(const QString &target)
{
    // The error is read only after a failed delete.
    return CredDeleteW(wide(target).c_str(), CRED_TYPE_GENERIC, 0) || GetLastError() == ERROR_NOT_FOUND;
}

} // namespace credential_store
