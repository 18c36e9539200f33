/*
 * Checks how Article and Reklama are read from JSON, written back and copied with changes. The two
 * suites differ in how they treat a date text that can't be parsed: Article refuses it, while
 * Reklama falls back to the current time or to no date. Refusal tables feed one JSON text per row
 * into fromJson and compare the kind of failure. Round trips through toJson then show which fields
 * are carried by the JSON.
 */
#include "model_test_util.h"
#include "models/article.h"
#include "models/reklama.h"
#include "support/test_main.h"

using namespace model_test;

class ArticleTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, ahead of the other slots, so the zone call is made before
    // any date is read.
    void initTestCase() { useTimeZone(); }
    void readsATitleOnly();
    void readsCountersAndBlocks();
    void refuses_data();
    void refuses();
    void copyWith();
};

void ArticleTest::readsATitleOnly()
{
    // Taken before the read so that the default createdAt can be checked as a range: it must lie
    // between this moment and the one just after the read.
    const DateTime before = DateTime::now();
    const Article article = Article::fromJson(j(R"({"title":"Maqola"})"));
    QCOMPARE(article.status, QStringLiteral("draft"));
    QVERIFY(article.blocks.isEmpty());
    QVERIFY(article.createdAt >= before && article.createdAt <= DateTime::now());
    QVERIFY(!article.scheduledAt);
    QVERIFY(article.subject.isEmpty() && article.id.isEmpty());
    QCOMPARE(article.likes + article.views, 0);
    QCOMPARE(article.rating, 0.0);
    const json::Json written = article.toJson();
    // The list fixes the order of the keys as well as the set. The id, the rating and the two
    // counters are held by the record but not written, and an unset scheduledAt is written as null
    // instead of being left out.
    QCOMPARE(keysOf(written),
             QStringList({"title", "status", "blocks", "createdAt", "scheduledAt", "subject"}));
    QVERIFY(written["scheduledAt"].is_null());
}

void ArticleTest::readsCountersAndBlocks()
{
    const Article article =
        Article::fromJson(j(R"({"id":"a1","title":"T","views":null,"viewCount":12,"likes":3,
        "rating":4,"createdAt":"2024-03-10T10:00:00Z","scheduledAt":null,
        "blocks":[{"value":"Salom"},{"type":"image","value":"iVBO","width":0.5}]})"));
    // A null views counts as absent, so the number comes from viewCount, which is 12.
    QCOMPARE(article.views, 12);
    QCOMPARE(article.likes, 3);
    QCOMPARE(article.rating, 4.0);
    QCOMPARE(article.id, QStringLiteral("a1"));
    QVERIFY(!article.scheduledAt);
    // The first block gives only a value, so type and width take their defaults, and both are then
    // written out in full by toJson.
    QCOMPARE(article.blocks[0].type, QStringLiteral("text"));
    QCOMPARE(article.blocks[0].width, 1.0);
    QCOMPARE(dumped(article.toJson()),
             QStringLiteral(
                 R"({"title":"T","status":"draft","blocks":[{"type":"text","value":"Salom","width":1.0},)"
                 R"({"type":"image","value":"iVBO","width":0.5}],"createdAt":"2024-03-10T10:00:00.000Z",)"
                 R"("scheduledAt":null,"subject":""})"));
    // The fields that toJson leaves out are put back by hand, so the comparison judges the fields
    // that do travel through the JSON.
    Article reread = Article::fromJson(article.toJson());
    reread.id = article.id;
    reread.likes = article.likes;
    reread.rating = article.rating;
    reread.views = article.views;
    QCOMPARE(reread, article);
}

void ArticleTest::refuses_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("failure");
    // A wrong JSON type is the usual cause of refusal, so "type" is the default. Only the row
    // whose createdAt is a text but not a date expects "format".
    auto add = [](const char *name, const char *input, const char *failure = "type") {
        QTest::newRow(name) << QString::fromUtf8(input) << QString::fromUtf8(failure);
    };
    add("createdAt not a date", R"({"createdAt":"bugun"})", "format");
    add("createdAt a number", R"({"createdAt":1})");
    add("block a text", R"({"blocks":["x"]})");
    add("block width a text", R"({"blocks":[{"width":"1"}]})");
    add("title a number", R"({"title":1})");
    add("views a text", R"({"views":"1"})");
}

void ArticleTest::refuses()
{
    QFETCH(QString, input);
    QFETCH(QString, failure);
    // Parsing stays outside the lambda, so a syntax error in a row can't pass for the refusal that
    // is being tested.
    const json::Json value = json::parse(input);
    QCOMPARE(failureOf([&] { Article::fromJson(value); }), failure);
}

void ArticleTest::copyWith()
{
    const Article article = Article::fromJson(j(R"({"title":"T","likes":2,"rating":3.5,"views":9,
        "scheduledAt":"2024-05-01T00:00:00"})"));
    // clearScheduledAt wins over a scheduledAt given in the same call, so the copy ends up with no
    // date. Members not named here keep the article's values. Designated initialisers must follow
    // the declaration order of the argument's members.
    const Article copy = article.copyWith({.id = QStringLiteral("srv"),
                                           .scheduledAt = DateTime::now(),
                                           .clearScheduledAt = true,
                                           .subject = QStringLiteral("bio")});
    QVERIFY(!copy.scheduledAt);
    QCOMPARE(copy.createdAt, article.createdAt);
    QCOMPARE(copy.likes, 2);
    QCOMPARE(copy.rating, 3.5);
    QCOMPARE(copy.views, 9);
    QCOMPARE(copy.subject, QStringLiteral("bio"));
}

class ReklamaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone(); }
    void readsAnEmptyObject();
    void readsLeniently_data();
    void readsLeniently();
    void refuses_data();
    void refuses();
    void writesEveryKey();
    void copyWith();
};

void ReklamaTest::readsAnEmptyObject()
{
    const DateTime before = DateTime::now();
    const Reklama ad = Reklama::fromJson(j("{}"));
    QCOMPARE(ad.status, QStringLiteral("draft"));
    QCOMPARE(ad.name, QStringLiteral("Nomsiz reklama"));
    QCOMPARE(ad.emoji, QStringLiteral("📣"));
    QVERIFY(ad.createdAt >= before);
    QVERIFY(!ad.scheduledAt);
    QVERIFY(ad.subject.isEmpty());
    QVERIFY(!ad.bookVideoIsUploadedFile && !ad.centerVideoIsUploadedFile);
    QVERIFY(ad.centerImageKeys.isEmpty());
}

void ReklamaTest::readsLeniently_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // The third column names the member to check and the fourth holds its expected value as text,
    // so one table can serve members of different types.
    auto add = [](const char *name, const char *input, const char *field, const char *value) {
        QTest::newRow(name) << QString::fromUtf8(input) << QString::fromUtf8(field)
                            << QString::fromUtf8(value);
    };
    // The fraction is cut off, not rounded: 7.9 gives 7, where rounding would give 8.
    add("days truncated", R"({"muddatKun":7.9})", "muddatKun", "7");
    add("discount", R"({"discountPercent":15})", "discountPercent", "15");
    // List elements that aren't text are turned into text instead of being refused, so 3, null and
    // true become "3", "null" and "true".
    add("keys in text form", R"({"centerImageKeys":[3,"img/a.png",null,true]})", "centerImageKeys",
        "3|img/a.png|null|true");
    // "now" and "none" are only labels for the reader of the table; the date branches of
    // readsLeniently don't compare them.
    add("bad createdAt is now", R"({"createdAt":"not a date"})", "createdAt", "now");
    add("bad scheduledAt is none", R"({"scheduledAt":"later"})", "scheduledAt", "none");
    // The JSON key is referalCode while the member is promoCode. The writer uses the same spelling
    // of the key, so reading and writing must change together.
    add("promo code key", R"({"referalCode":"SALE"})", "promoCode", "SALE");
}

void ReklamaTest::readsLeniently()
{
    QFETCH(QString, input);
    QFETCH(QString, field);
    QFETCH(QString, value);
    const DateTime before = DateTime::now();
    const Reklama ad = Reklama::fromJson(json::parse(input));
    // A field name that matches no branch would leave only the round trip checked, so a row for
    // another member needs its own branch here.
    if (field == QLatin1String("muddatKun"))
        QCOMPARE(QString::number(*ad.muddatKun), value);
    else if (field == QLatin1String("discountPercent"))
        QCOMPARE(QString::number(*ad.discountPercent), value);
    else if (field == QLatin1String("centerImageKeys"))
        QCOMPARE(ad.centerImageKeys.join(QLatin1Char('|')), value);
    else if (field == QLatin1String("createdAt"))
        QVERIFY(ad.createdAt >= before && ad.createdAt <= DateTime::now());
    else if (field == QLatin1String("scheduledAt"))
        QVERIFY(!ad.scheduledAt);
    else if (field == QLatin1String("promoCode"))
        QCOMPARE(ad.promoCode, value);
    // Runs for every row: whatever the lenient read settled on, defaults included, must come back
    // equal after writing and reading again.
    QCOMPARE(Reklama::fromJson(ad.toJson()), ad);
}

void ReklamaTest::refuses_data()
{
    QTest::addColumn<QString>("input");
    auto add = [](const char *name, const char *input) { QTest::newRow(name) << QString::fromUtf8(input); };
    add("name a number", R"({"name":1})");
    add("days a text", R"({"muddatKun":"7"})");
    // For dates the leniency covers what a text says, not its JSON type: "not a date" is accepted
    // and replaced, but a number is refused.
    add("createdAt a number", R"({"createdAt":1710064800})");
    add("flag a text", R"({"bookVideoIsUploadedFile":"true"})");
    add("keys an object", R"({"centerImageKeys":{"a":1}})");
    add("phone a number", R"({"phone":998901234567})");
}

void ReklamaTest::refuses()
{
    QFETCH(QString, input);
    const json::Json value = json::parse(input);
    // Every row expects the same kind of failure, so the table has no column for it.
    QCOMPARE(failureOf([&] { Reklama::fromJson(value); }), QStringLiteral("type"));
}

void ReklamaTest::writesEveryKey()
{
    // bookPdfPageCount comes in as the real 12.0 and must go out as the integer 12. Members not
    // given here are written with their defaults or as null, so the output has the full set of
    // keys.
    const Reklama ad =
        Reklama::fromJson(j(R"({"name":"Kitob","createdAt":"2024-03-10T10:00:00Z","referalCode":"K10",
        "discountPercent":10,"reklamaType":"kitob","bookPdfPageCount":12.0})"));
    QCOMPARE(dumped(ad.toJson()),
             QStringLiteral(
                 R"({"id":"","name":"Kitob","subtitle":"","status":"draft","emoji":"📣",)"
                 R"("createdAt":"2024-03-10T10:00:00.000Z","scheduledAt":null,"contentId":null,)"
                 R"("contentType":null,"audience":null,"reklamaType":"kitob","bookImagePath":null,)"
                 R"("address":null,"phone":null,"telegram":null,"referalCode":"K10","discountPercent":10,)"
                 R"("muddatKun":null,"subject":"","bookPdfKey":null,"bookPdfPageCount":12,)"
                 R"("bookVideoUrl":null,"bookVideoIsUploadedFile":false,"centerImageKeys":[],)"
                 R"("centerVideoUrl":null,"centerVideoIsUploadedFile":false})"));
    // A key added to toJson changes both the text above and this count.
    QCOMPARE(ad.toJson().size(), 26u);
}

void ReklamaTest::copyWith()
{
    Reklama ad = Reklama::fromJson(j(R"({"address":"Toshkent","reklamaType":"markaz","emoji":"🏫",
        "scheduledAt":"2024-05-01","centerImageKeys":["k1"],"centerVideoUrl":"https://v"})"));
    const Reklama copy = ad.copyWith({.id = QStringLiteral("srv"),
                                      .scheduledAt = DateTime::now(),
                                      .clearScheduledAt = true,
                                      .phone = QStringLiteral("+998")});
    QCOMPARE(copy.address, QStringLiteral("Toshkent"));
    QVERIFY(!copy.scheduledAt);
    QCOMPARE(copy.phone, QStringLiteral("+998"));
    QCOMPARE(copy.emoji, ad.emoji);
    QCOMPARE(copy.createdAt, ad.createdAt);
    QCOMPARE(copy.reklamaType, ad.reklamaType);
    QCOMPARE(copy.centerImageKeys, ad.centerImageKeys);
    QCOMPARE(copy.centerVideoUrl, ad.centerVideoUrl);
    // An unset scheduledAt in the argument means "keep the old one", which is why removing a date
    // needs the separate clearScheduledAt flag.
    QCOMPARE(ad.copyWith({.status = QStringLiteral("scheduled")}).scheduledAt, ad.scheduledAt);
}

TOVREL_REGISTER_TEST(ArticleTest);
TOVREL_REGISTER_TEST(ReklamaTest);
#include "article_reklama_test.moc"
