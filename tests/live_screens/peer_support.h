/*
 * Sets up what the live tests need to talk to a peer process: a client with its token loaded,
 * short reconnect delays, and the message that makes the peer emit an event to one room.
 */
#pragma once

#include "live_screen_support.h"

#include "live/node_peer.h"
#include "support/app_fixture.h"

#include <QTemporaryDir>

namespace live_screens {

// The REST client of the monitor, pointed at the peer.
struct PeerClient {
    explicit PeerClient(const QString &baseUrl)
        : preferences(folder.filePath(QStringLiteral("preferences.ini"))),
          api(preferences, std::make_unique<MemoryTokenVault>(QStringLiteral("token-1")), baseUrl)
    {
        await(api.loadToken());
    }
    // Members are built in this order, and each needs the one before.
    QTemporaryDir folder;
    Preferences preferences;
    ApiService api;
};

inline LiveChannelOptions quickReconnect()
{
    LiveChannelOptions options;
    options.socket.reconnectionDelayMs = 100;
    options.socket.reconnectionDelayMaxMs = 200;
    return options;
}

inline NodePeer::Json roomEvent(const char *event, const NodePeer::Json &payload)
{
    return {{"cmd", "emit"}, {"room", "ls_1"}, {"event", event}, {"payload", payload}};
}

} // namespace live_screens
