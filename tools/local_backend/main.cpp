// Serves the sample data on 127.0.0.1 until stopped:
//   tovrel_local_backend [port] [--heavy] [--pupils N] [--questions N]
// (--heavy: replies of real sizes, for the hold benchmark; --pupils and --questions: the class and
// the length of test of the live sessions' simulated pupils). With --routes it prints every route
// it serves, one a line, and stops.
#include "sample_data.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool heavy = args.removeAll(QStringLiteral("--heavy")) > 0;
    const bool listRoutes = args.removeAll(QStringLiteral("--routes")) > 0;
    QStringList peerOptions;
    for (const QString &name : {QStringLiteral("--pupils"), QStringLiteral("--questions")}) {
        const qsizetype at = args.indexOf(name);
        if (at < 0 || at + 1 >= args.size())
            continue;
        peerOptions << name << QString::number(args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    const int port = listRoutes ? 0 : !args.isEmpty() ? args.first().toInt() : 8787;
    // Port 0 asks for any free port, which the live peer cannot take over: such a run (the
    // tests') serves without live sessions.
    const bool live = port != 0 && sample::livePeerAvailable();
    FakeBackend backend(live ? 0 : port);
    // First among the prefix routes, so that any family installed later is asked before it.
    sample::installWorksheet(backend);
    sample::installAccount(backend);
    sample::installProfile(backend);
    sample::installLists(backend);
    sample::installSignUp(backend);
    sample::installJournal(backend);
    sample::installHome(backend);
    sample::installLibrary(backend);
    sample::installAds(backend);
    sample::installBooks(backend);
    sample::installStories(backend);
    sample::installAttendance(backend);
    sample::installPupils(backend);
    sample::installPayments(backend);
    sample::installVideo(backend);
    sample::installJournalStatistics(backend);
    sample::installTestImport(backend);
    sample::installCollections(backend);
    sample::installIncome(backend);
    sample::installAnswerKeys(backend);
    sample::installWorkbook(backend);
    sample::installOlympiads(backend);
    if (heavy)
        sample::installHeavy(backend);
    if (listRoutes) {
        for (const QString &route : backend.routes())
            std::printf("%s\n", qPrintable(route));
        return 0;
    }
    QProcess livePeer;
    if (live && !sample::startLivePeer(livePeer, port, backend.baseUrl(), peerOptions))
        return 1;
    const QString url = live ? QStringLiteral("http://127.0.0.1:%1").arg(port) : backend.baseUrl();
    std::printf("Local backend at %s (sign in with %s / %s)\n", qPrintable(url), sample::kPhone,
                sample::kPassword);
    std::fflush(stdout);
    return QCoreApplication::exec();
}
