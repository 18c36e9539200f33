// Serves the sample data on 127.0.0.1 until stopped: tovrel_local_backend [port]
#include "sample_data.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int port = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 8787;
    const bool live = sample::livePeerAvailable();
    FakeBackend backend(live ? 0 : port);
    sample::installAccount(backend);
    sample::installLists(backend);
    sample::installSignUp(backend);
    sample::installJournal(backend);
    sample::installHome(backend);
    sample::installLibrary(backend);
    sample::installAttendance(backend);
    sample::installPupils(backend);
    QProcess livePeer;
    if (live && !sample::startLivePeer(livePeer, port, backend.baseUrl()))
        return 1;
    std::printf("Local backend at http://127.0.0.1:%d (sign in with %s / %s)\n", port, sample::kPhone,
                sample::kPassword);
    std::fflush(stdout);
    return QCoreApplication::exec();
}
