// Generic credentials of the signed-in Windows user, kept by the system's Credential Manager.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace credential_store {

// The secret stored under `target`; none when there is none or it cannot be read.
std::optional<QByteArray> read(const QString &target);
// Stores (or replaces) the secret; false when the system refused it, e.g. when it is too long.
bool write(const QString &target, const QString &userName, const QByteArray &secret);
// True when no secret is left under `target`, also when there was none.
bool remove(const QString &target);

} // namespace credential_store
