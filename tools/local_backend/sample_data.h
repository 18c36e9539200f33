#pragma once

#include "fake_backend.h"

#include <QProcess>

// Routes and sample records of the local backend. Each family of screens adds its own.
namespace sample {

inline const char *kPhone = "+998901234567";
inline const char *kPassword = "ustoz123";

void installAccount(FakeBackend &backend);
// Empty or small lists for the screens a start loads.
void installLists(FakeBackend &backend);
// The live-session routes and socket.io: a node peer on the public port that hands every other
// route to the sample backend.
bool livePeerAvailable();
bool startLivePeer(QProcess &peer, int port, const QString &backendUrl);

} // namespace sample
