/*
 * Opens the workbook preview screen in a harness whose fake backend hands out small PDFs, and
 * checks the requests, files and messages that come out. The screen tests build a Preview, which
 * holds an engine without page rendering, the harness and a temporary folder. Where a save is
 * tested, a SaveDialog must be in place before the click on generateBook, because it supplies the
 * chosen path. The results are then read from three places: the request bodies the backend
 * recorded, the files in the folder and the text of the snack.
 */
#include "support/settled.h"
#include "support/test_main.h"

#include "workbook_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace workbook;

namespace {

// Two configured topics that differ only in name: the second keeps its default one. The answers
// flag is the same in both, so a test wants answers for the whole book or for none of it.
QList<KitobMavzuSettings> topics(bool answers)
{
    QList<KitobMavzuSettings> list(2);
    for (KitobMavzuSettings &topic : list) {
        topic.configured = true;
        topic.addAnswers = answers;
    }
    list[0].name = QStringLiteral("Birinchi");
    return list;
}

// A missing or locked file reads as empty, so a comparison with expected bytes fails instead of
// passing by accident.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order of the members matters: renderer comes before h, so the engine is set before the
// harness starts and is destroyed only after the harness and its screen are gone.
struct Preview {
    // The extra routes are added after the two default ones, and the tests count on the later
    // handler for the same route taking over. A default book has 3 pages and the answers have 1.
    explicit Preview(std::function<void(FakeBackend &)> more = {})
        : h([more](FakeBackend &b) {
              b.on("POST", kBookPdf, [](const auto &) { return pdfReply(smallPdf(3)); });
              b.on("POST", kAnswersPdf, [](const auto &) { return pdfReply(smallPdf(1)); });
              if (more)
                  more(b);
          })
    {
    }
    // Leaves the screen in its settled state, with the first render either shown or failed. The
    // wait is needed because the tests read labels and buttons straight after it. A timeout marks
    // the test as failed, but the screen is still returned and the caller runs on.
    KitobPreviewScreen *open(const QString &title, bool binding, bool combined, bool answers)
    {
        screen = h.push(new KitobPreviewScreen(title, topics(answers), binding, 1.5, combined));
        alive = screen;
        networkIdle(*h.fixture.api);
        if (!waitFor([this] { return !screen->loading(); }, 20000))
            QTest::qFail("the preview is still loading", __FILE__, __LINE__);
        return screen;
    }
    NoRenderer renderer;
    Harness h;
    KitobPreviewScreen *screen = nullptr;
    // Turns null when the screen is deleted, so a test can wait for the closing without touching a
    // dead object through the plain pointer.
    QPointer<KitobPreviewScreen> alive;
    QTemporaryDir folder;
};

} // namespace

class WorkbookPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void fileNames_data()
    {
        // Each row pairs a book title with the file name expected from it, without the extension.
        // A title that leaves nothing usable, such as a single dot, falls back to "Kitob".
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "Kitob 1-qism"
                               << "Kitob 1-qism";
        QTest::newRow("apostrophe dropped") << "Mashq to'plami"
                                            << "Mashq toplami";
        QTest::newRow("all Cyrillic") << "Китоб"
                                      << "Kitob";
        QTest::newRow("only a dot") << "."
                                    << "Kitob";
    }

    void fileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, base);
        QCOMPARE(KitobPreviewScreen::baseName(title), base);
    }

    // The margin goes into every request only when it is on; a width step renders again and a
    // failing one keeps the last book for saving.
    void requestsAndAFailingWidthChange()
    {
        // Shared with the handler, which runs on the server's thread, hence the atomic. Request 1
        // gets a book and request 2 the 422, so the first render succeeds and the width step
        // fails.
        auto calls = std::make_shared<std::atomic<int>>(0);
        Preview p([calls](FakeBackend &b) {
            b.on("POST", kBookPdf, [calls](const auto &) {
                if (++*calls == 2)
                    return FakeBackend::json(422, Json{{"message", "Juda keng"}});
                return pdfReply(smallPdf(2));
            });
        });
        KitobPreviewScreen *screen = p.open(QStringLiteral("Kitob"), true, true, true);
        // Without a renderer the book is there, without its sample.
        QVERIFY(screen->hasBook());
        QVERIFY(!screen->hasSample());
        QVERIFY(
            journal::labelText(screen, "previewEmpty").startsWith(QStringLiteral("Namuna ko'rsatilmadi")));
        // A step is added to the present width: 1.5 + 0.5 gives the 2.0 expected in the second
        // body. Both values are exact in binary, so comparing with == holds.
        screen->changeBinding(0.5);
        QTRY_VERIFY(!screen->loading());
        QCOMPARE(*screen->errorText(), QStringLiteral("Namuna tayyorlanmadi: ApiException(422): Juda keng"));
        // The book of the first request must outlive the failed second one, and the button stays
        // enabled so that it can still be saved.
        QVERIFY(screen->hasBook());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("generateBook"))->isEnabled());
        const QList<Json> bodies = bodiesTo(p.h.fixture.backend, kBookPdf);
        QCOMPARE(bodies.size(), 2);
        QVERIFY(bodies[0]["bindingCm"] == 1.5);
        QVERIFY(bodies[1]["bindingCm"] == 2.0);

        // With the margin off, the bar for it is not built and the request leaves the key out
        // altogether instead of sending zero.
        Preview off;
        off.open(QStringLiteral("Kitob"), false, true, true);
        QVERIFY(!off.screen->findChild<QWidget *>(QStringLiteral("bindingBar")));
        QVERIFY(!bodiesTo(off.h.fixture.backend, kBookPdf).value(0).contains("bindingCm"));
    }

    // One file or two by the answers rules, the suffix of the message, ".PDF" kept, the answers
    // beside the book; the screen closes after the save.
    void savedFiles_data()
    {
        // The files are listed in name order, and the book is last in every row: "Kitob 1-qism -
        // javoblar.pdf" sorts before "kitob.pdf". The checks below depend on that order.
        QTest::addColumn<bool>("combined");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("combined") << true << true << "kitob" << QStringList{"kitob.pdf"} << "";
        QTest::newRow("separate, no answers wanted")
            << false << false << "kitob.PDF" << QStringList{"kitob.PDF"} << "";
        QTest::newRow("separate") << false << true << "kitob.pdf"
                                  << QStringList{"Kitob 1-qism - javoblar.pdf", "kitob.pdf"}
                                  << " (+ Javoblar PDF)";
    }

    void savedFiles()
    {
        QFETCH(bool, combined);
        QFETCH(bool, answers);
        QFETCH(QString, chosen);
        QFETCH(QStringList, files);
        QFETCH(QString, suffix);
        Preview p;
        // Must be installed before the click, since the save asks for its path through this
        // handler.
        SaveDialog dialog(p.folder.filePath(chosen));
        KitobPreviewScreen *screen = p.open(QStringLiteral("Kitob 1-qism"), false, combined, answers);
        click(screen->findChild<QWidget *>(QStringLiteral("generateBook")));
        // Closing has two stages: the navigator lets go of the screen, and later the object is
        // deleted. Either one counts, and the null test comes first so that a deleted screen is
        // not passed on.
        QTRY_VERIFY(!p.alive || !Navigator::holds(p.alive));
        // One title and one suggestion mean the user is asked once, even when two files are
        // written. The answers file takes its name from the book title, not from the chosen name.
        QCOMPARE(dialog.titles, QStringList{QStringLiteral("Kitobni saqlash")});
        QCOMPARE(dialog.suggestions, QStringList{QStringLiteral("Kitob 1-qism.pdf")});
        QCOMPARE(QDir(p.folder.path()).entryList(QDir::Files, QDir::Name), files);
        // One file means no answers request and two files mean exactly one, so the count is the
        // number of files less one.
        QCOMPARE(bodiesTo(p.h.fixture.backend, kAnswersPdf).size(), files.size() - 1);
        const QString written = p.folder.filePath(files.last());
        QVERIFY(read(written).startsWith("%PDF"));
        QCOMPARE(snackText(p.h), QStringLiteral("Saqlandi: ") + written + suffix);
    }

    // A folder standing at the chosen path (a held file) and an answers name already taken each
    // give the time-stamped name; nothing there is replaced. A device name writes nothing.
    void lockedAndTakenNames()
    {
        Preview p;
        const QString book = p.folder.filePath(QStringLiteral("kitob.pdf"));
        // A folder with the book's own name makes opening that path for writing fail, which works
        // as a held file on any platform.
        QVERIFY(QDir().mkpath(book));
        const QString answers = p.folder.filePath(QStringLiteral("Kitob - javoblar.pdf"));
        QFile taken(answers);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("old");
        taken.close();
        SaveDialog dialog(book);
        KitobPreviewScreen *screen = p.open(QStringLiteral("Kitob"), false, false, true);
        click(screen->findChild<QWidget *>(QStringLiteral("generateBook")));
        QTRY_VERIFY(!p.alive || !Navigator::holds(p.alive));
        QCOMPARE(read(answers), QByteArray("old"));
        const QStringList files = QDir(p.folder.path()).entryList(QDir::Files, QDir::Name);
        // The old answers file, the time-stamped book and the time-stamped answers make 3. The
        // folder named kitob.pdf is not counted, because QDir::Files leaves directories out.
        QCOMPARE(files.size(), 3);
        QVERIFY(files.filter(QRegularExpression(QStringLiteral("^kitob \\(\\d+\\)\\.pdf$"))).size() == 1);
        QVERIFY(
            files.filter(QRegularExpression(QStringLiteral("^Kitob - javoblar \\(\\d+\\)\\.pdf$"))).size() ==
            1);
        QVERIFY(snackText(p.h).startsWith(QStringLiteral("Saqlandi: ") +
                                          p.folder.filePath(QStringLiteral("kitob ("))));

        Preview device;
        // Replaces the handler of the first dialog, which has done its work by now. The refusal
        // must leave the screen open, so that another name can be chosen.
        SaveDialog named(device.folder.filePath(QStringLiteral("CON")));
        KitobPreviewScreen *second = device.open(QStringLiteral("Kitob"), false, true, true);
        click(second->findChild<QWidget *>(QStringLiteral("generateBook")));
        QTRY_COMPARE(snackText(device.h), pdfsave::kReservedNameText);
        QVERIFY(QDir(device.folder.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(Navigator::holds(second));
    }

    // A refused answers request writes nothing; a body that is no PDF is refused as well.
    void refusedAnswersWriteNothing()
    {
        Preview p(
            [](FakeBackend &b) { b.onText("POST", kAnswersPdf, 200, "<html>proxy</html>", "text/html"); });
        SaveDialog dialog(p.folder.filePath(QStringLiteral("kitob.pdf")));
        KitobPreviewScreen *screen = p.open(QStringLiteral("Kitob"), false, false, true);
        click(screen->findChild<QWidget *>(QStringLiteral("generateBook")));
        // The status is 200, yet the HTML body makes it an error, so the text carries
        // "ApiException(200)".
        QTRY_COMPARE(snackText(p.h), QStringLiteral("Xatolik: ApiException(200): Javoblar PDF yaratilmadi"));
        // No dialog was shown, which proves the answers are fetched and checked before the user is
        // asked for a path.
        QVERIFY(dialog.titles.isEmpty());
        QVERIFY(QDir(p.folder.path()).entryList(QDir::Files).isEmpty());
        QTRY_VERIFY(!screen->saving());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("generateBook"))->isEnabled());
    }

    // Closing the screen during the book request leaves nothing to show or save.
    void closedDuringTheRequest()
    {
        // The 400 ms delay keeps the reply on its way while the screen closes. The screen is
        // pushed directly below, because open() would wait for the loading to end.
        Preview p([](FakeBackend &b) {
            b.on("POST", kBookPdf, [](const auto &) { return pdfReply(smallPdf(), 400); });
        });
        auto *screen =
            p.h.push(new KitobPreviewScreen(QStringLiteral("Kitob"), topics(true), false, 1, true));
        QPointer<KitobPreviewScreen> alive(screen);
        screen->goBack();
        QTRY_VERIFY(!alive || !Navigator::holds(alive));
        // The late reply has to arrive and its events have to run before the last check; otherwise
        // the absence of a snack would prove nothing.
        QVERIFY(networkIdle(*p.h.fixture.api));
        drainEvents();
        QVERIFY(!journal::snack(p.h));
    }
};

TOVREL_REGISTER_TEST(WorkbookPreviewTest);
#include "preview_test.moc"
