#include "sample_data.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace sample {

bool livePeerAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() &&
           QFileInfo::exists(QStringLiteral(TOVREL_LIVE_PEER));
}

bool startLivePeer(QProcess &peer, int port, const QString &backendUrl, const QStringList &options)
{
    // Simulated pupils join every live session, answer and hand in; the rest of the REST routes
    // go on to the sample backend.
    peer.setProgram(QStandardPaths::findExecutable(QStringLiteral("node")));
    const QStringList arguments{QStringLiteral(TOVREL_LIVE_PEER), QStringLiteral("--port"),
                                QString::number(port), QStringLiteral("--proxy"), backendUrl,
                                QStringLiteral("--simulate"),
                                // The weekly sample live test is open from the start, waiting for the
                                // teacher.
                                QStringLiteral("--session"), QStringLiteral("j1")};
    peer.setArguments(arguments + options);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&peer, &QProcess::finished, qApp, [] {
        std::fprintf(stderr, "live peer stopped\n");
        QCoreApplication::exit(1);
    });
    peer.start();
    // Its first line says it listens; what it reports after that is for tests, not for people.
    if (!peer.waitForStarted(5000) || !peer.waitForReadyRead(5000))
        return false;
    QObject::connect(&peer, &QProcess::readyReadStandardOutput, &peer,
                     [&peer] { peer.readAllStandardOutput(); });
    peer.readAllStandardOutput();
    return true;
}

} // namespace sample
