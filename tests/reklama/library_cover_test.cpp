/*
 * Checks where the cover of a book advertisement comes from, at two levels. The first test opens
 * the contents screen on a faked library and watches which image requests go out and which tiles
 * end up with a cover. The second calls library::adCard directly and checks the address it derives
 * from the stored value. In both, a stored key leads to /book/image/ and a device path leads to no
 * address and no request.
 */
#include <QtTest>

#include "support/test_main.h"

#include "reklama_support.h"

#include "screens/contents/content_cards.h"
#include "screens/contents/contents_screen.h"

using namespace reklama_test;

namespace {

// The image path is a Json so that a row can carry null for an ad without a cover.
Json bookAd(const std::string &id, const std::string &name, Json imagePath)
{
    return Json{{"id", id},
                {"title", name},
                {"type", "advertisement"},
                {"status", "published"},
                {"data", Json{{"name", name},
                              {"emoji", "📖"},
                              {"createdAt", "2025-03-05T10:00:00.000"},
                              {"audience", "all"},
                              {"reklamaType", "kitob"},
                              {"bookImagePath", imagePath}}}};
}

// Returns null when no card with that id is shown, which the tests use to wait for cards to appear
// and to go. Cards are rebuilt when the category changes, so look the tile up again and do not
// keep the pointer.
QWidget *tileOf(ContentsScreen *screen, const QString &id)
{
    for (library::ContentCard *card : screen->cards())
        if (card->property("contentId").toString() == id)
            return card->findChild<QWidget *>(QStringLiteral("cardTile"));
    return nullptr;
}

} // namespace

class LibraryCoverTest : public QObject {
    Q_OBJECT

private slots:
    // A book advertisement's cover comes from the backend under its image key; an old row that
    // holds a path on some device shows the book placeholder and asks for nothing.
    void bookAdCardsShowTheStoredCover()
    {
        shell::ShellApp app(QStringLiteral("token-1"), QSize(1100, 900), std::nullopt, std::nullopt,
                            [](FakeBackend &backend) {
                                // The empty library from baseRoutes has to be registered first, so
                                // that the four rows below take its place.
                                baseRoutes(backend);
                                backend.onJson(
                                    QStringLiteral("GET"), QStringLiteral("/contents/my"), 200,
                                    Json::array({bookAd("r-key", "Kalit bilan", "cover-1"),
                                                 bookAd("r-path", "Eski yo'l", "/home/ustoz/muqova.png"),
                                                 bookAd("r-win", "Eski Windows", "C:\\covers\\a.png"),
                                                 bookAd("r-none", "Muqovasiz", nullptr)}));
                                backend.onText(QStringLiteral("GET"), QStringLiteral("/book/image/cover-1"),
                                               200, pngBytes(Qt::darkMagenta), "image/png");
                            });
        app.waitForMain();
        auto *screen = new ContentsScreen;
        app.root->navigator()->push(screen);
        // The library holds advertisements only, so the first category shows no card.
        screen->selectCategory(library::Cat::reklama);
        // Wait for the tile itself first: the next line uses the result without a null check. The
        // cover follows later, once its image has been fetched.
        QTRY_VERIFY(tileOf(screen, QStringLiteral("r-key")));
        QTRY_VERIFY(tileOf(screen, QStringLiteral("r-key"))->property("hasCover").toBool());
        // A missing cover means something only when no image is still loading.
        QVERIFY(networkIdle(*app.fixture.api));
        for (const char *id : {"r-path", "r-win", "r-none"}) {
            QWidget *tile = tileOf(screen, QLatin1String(id));
            QVERIFY2(tile, id);
            QVERIFY2(!tile->property("hasCover").toBool(), id);
        }
        QStringList fetched;
        for (const FakeBackend::Request &request : app.fixture.backend.requests())
            if (request.route.startsWith(QLatin1String("/book/image")))
                fetched << request.route;
        // Only the stored key is asked for; the old paths read nothing.
        fetched.removeDuplicates();
        QCOMPARE(fetched, QStringList{QStringLiteral("/book/image/cover-1")});
        // A card rebuilt on coming back shows the cover it had without asking for it again.
        screen->selectCategory(library::Cat::kurslar);
        // The old card has to be gone before the category is chosen again; otherwise the next wait
        // could be met by the first card and not by a rebuilt one.
        QTRY_VERIFY(!tileOf(screen, QStringLiteral("r-key")));
        screen->selectCategory(library::Cat::reklama);
        QTRY_VERIFY(tileOf(screen, QStringLiteral("r-key")));
        QTRY_VERIFY(tileOf(screen, QStringLiteral("r-key"))->property("hasCover").toBool());
        QVERIFY(networkIdle(*app.fixture.api));
        int asked = 0;
        // Each match adds 1. Unlike the list above, duplicates are counted here, so a second fetch
        // after the rebuild would give 2.
        for (const FakeBackend::Request &request : app.fixture.backend.requests())
            asked += request.route == QLatin1String("/book/image/cover-1");
        QCOMPARE(asked, 1);
        // The cover request carries none of the backend's credentials.
        for (const FakeBackend::Request &request : app.fixture.backend.requests())
            if (request.route.startsWith(QLatin1String("/book/image")))
                QVERIFY(!request.hasHeader(QStringLiteral("Authorization")));
    }

    void cardDataTakesTheKeyOnly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("url");
        QTest::newRow("key") << "cover-1"
                             << "http://b/book/image/cover-1";
        // The space becomes %20 and the # becomes %23; left as it is, the # would start a fragment
        // and cut the key short.
        QTest::newRow("key needing escapes") << "a b#1"
                                             << "http://b/book/image/a%20b%231";
        QTest::newRow("unix path") << "/home/u/a.png"
                                   << "";
        QTest::newRow("windows path") << "C:\\c\\a.png"
                                      << "";
        QTest::newRow("relative path") << "./a.png"
                                       << "";
        QTest::newRow("blank") << "  "
                               << "";
    }
    void cardDataTakesTheKeyOnly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, url);
        // adCard needs no running application, so an ad with just the kind and the image value is
        // enough.
        Reklama ad;
        ad.reklamaType = QStringLiteral("kitob");
        ad.bookImagePath = stored;
        const library::CardData data = library::adCard(ad, QStringLiteral("http://b"));
        // The look depends on the kind alone here: rows with a path or a blank value still give a
        // book card, with an empty address.
        QCOMPARE(data.look, library::CardData::Look::BookAd);
        QCOMPARE(data.coverUrl, url);
    }
};

TOVREL_REGISTER_TEST(LibraryCoverTest);
#include "library_cover_test.moc"
