/*
 * Checks the non-widget logic behind a content library: which action rows a sheet offers, how a
 * list is filtered, reordered and selected, and how prices, dates, badges, links, test results and
 * cards turn into text or colours. Most checks call a free function with fixed input and compare
 * the exact output, while the filter, folder and selection checks drive a LibraryModel created
 * inside the test, so no model state passes between tests. Where a slot has a twin ending in
 * _data, Qt Test runs the twin first and then calls the slot once per row it added. The expected
 * strings are the literal interface texts, so a change of wording in the library has to be matched
 * here.
 */
#include "support/test_main.h"

#include "library_support.h"

#include "screens/contents/content_cards.h"
#include "screens/contents/library_model.h"

#include "models/article.h"
#include "models/course.h"
#include "models/jonli_test.h"
#include "models/lesson.h"
#include "models/pdf_book.h"
#include "models/reklama.h"
#include "models/test_item.h"

#include <nlohmann/json.hpp>

#include <QTest>

using namespace library;

namespace {

// Keeps the label of each row in its original order, so comparing the result with a list checks
// which rows are offered and also their sequence.
QStringList labels(const QList<ActionRow> &rows)
{
    QStringList out;
    for (const ActionRow &row : rows)
        out << row.label;
    return out;
}

// The shared list for the filter tests. Two rows are published, one is a draft and one is
// archived, and the last flag marks a row as free: "a" and "d" are free, "b" and "c" are paid. The
// word "kursi" appears once in lower case and once in capitals so that a search has to ignore case
// to find both.
QList<Row> sampleRows()
{
    return {{QStringLiteral("a"), QStringLiteral("Kimyo kursi"), QStringLiteral("published"), true},
            {QStringLiteral("b"), QStringLiteral("Algebra"), QStringLiteral("published"), false},
            {QStringLiteral("c"), QStringLiteral("Geometriya"), QStringLiteral("draft"), false},
            {QStringLiteral("d"), QStringLiteral("Fizika KURSI"), QStringLiteral("archived"), true}};
}

// Reduces rows to their ids in list order, so a filter result can be compared in one line and a
// failure prints the ids that differ.
QStringList ids(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows)
        out << row.id;
    return out;
}

} // namespace

class LibraryModelTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a category, a status and two flags, then the full ordered list of labels.
    // Values are streamed in the order the columns were added, and Qt Test asserts on a type
    // mismatch, so a new column has to be added to every row at the same position.
    void sheetRows_data()
    {
        // A category can be a column type because library_support.h declares it as a metatype;
        // without that declaration this line does not compile.
        QTest::addColumn<Cat>("cat");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("isFree");
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<QStringList>("expected");
        // A free published article has no "Sotish" row. Compare it with the paid rows below, where
        // that label appears just before "O'chirish".
        QTest::newRow("published free article")
            << Cat::maqolalar << "published" << true << false
            << QStringList{"Vazifa qilib berish", "Ulashish",           "Nashr etishni tugatib, arxivlash",
                           "TOP'ga chiqarish",    "Papkaga ko'chirish", "O'chirish"};
        // Same input as above except for the folder flag. The single "Papkaga ko'chirish" row is
        // replaced by two rows, one to take the content out of its folder and one to move it to
        // another.
        QTest::newRow("published article in a folder") << Cat::maqolalar << "published" << true << true
                                                       << QStringList{"Vazifa qilib berish",
                                                                      "Ulashish",
                                                                      "Nashr etishni tugatib, arxivlash",
                                                                      "TOP'ga chiqarish",
                                                                      "Papkadan chiqarish",
                                                                      "Boshqa papkaga o'tkazish",
                                                                      "O'chirish"};
        // Nothing is published yet, so "Ulashish" and the TOP row are absent, while editing,
        // publishing and archiving are offered. Although the content is in no folder, a scheduled
        // course gets no folder row either.
        QTest::newRow("scheduled paid course")
            << Cat::kurslar << "scheduled" << false << false
            << QStringList{"Vazifa qilib berish",          "Tahrir qilish", "Nashr etish", "Arxivlash",
                           "Nashr etishni rejalashtirish", "Sotish",        "O'chirish"};
        // Archived content still gets a folder row, like published content. "Arxivlash" drops out
        // because the status is already archived, while publishing and scheduling remain.
        QTest::newRow("archived advert: no share, folders, no archive")
            << Cat::reklama << "archived" << true << false
            << QStringList{"Vazifa qilib berish",          "Tahrir qilish",      "Nashr etish",
                           "Nashr etishni rejalashtirish", "Papkaga ko'chirish", "O'chirish"};
        // The folder flag is deliberately true here: for this category it must have no effect, so
        // neither the move row nor the two in-folder rows may appear.
        QTest::newRow("published live test: no folder rows")
            << Cat::jonli << "published" << false << true
            << QStringList{"Vazifa qilib berish", "Ulashish", "Nashr etishni tugatib, arxivlash",
                           "TOP'ga chiqarish",    "Sotish",   "O'chirish"};
        QTest::newRow("draft book: no edit row")
            << Cat::kitoblar << "draft" << true << false
            << QStringList{"Vazifa qilib berish", "Nashr etish", "Arxivlash", "Nashr etishni rejalashtirish",
                           "O'chirish"};
        // Sharing with another teacher is offered for a draft test although the general "Ulashish"
        // row is not; the published test below gets both.
        QTest::newRow("draft test offers sharing with a teacher")
            << Cat::testlar << "draft" << true << false << QStringList{"Vazifa qilib berish",
                                                                       "Tahrir qilish",
                                                                       "Boshqa ustozga ulashish",
                                                                       "Nashr etish",
                                                                       "Arxivlash",
                                                                       "Nashr etishni rejalashtirish",
                                                                       "O'chirish"};
        QTest::newRow("published paid test") << Cat::testlar << "published" << false << false
                                             << QStringList{"Vazifa qilib berish",
                                                            "Ulashish",
                                                            "Boshqa ustozga ulashish",
                                                            "Nashr etishni tugatib, arxivlash",
                                                            "TOP'ga chiqarish",
                                                            "Papkaga ko'chirish",
                                                            "Sotish",
                                                            "O'chirish"};
    }
    void sheetRows()
    {
        QFETCH(Cat, cat);
        QFETCH(QString, status);
        QFETCH(bool, isFree);
        QFETCH(bool, inFolder);
        QFETCH(QStringList, expected);
        // Comparing the whole list catches a missing row, an extra row and a wrong order alike.
        QCOMPARE(labels(actionRows(cat, status, isFree, inFolder)), expected);
    }

    // The sheet for shared content depends on the status alone. Its first and last rows stay fixed
    // and the middle one switches: published content can be archived, a draft can be published.
    // The expected lists sit in extra parentheses because the preprocessor would otherwise split
    // them at their commas into further macro arguments.
    void sharedSheetRows()
    {
        QCOMPARE(labels(sharedActionRows(QStringLiteral("published"))),
                 (QStringList{"Tahrir qilish", "Arxivlash", "O'chirish (faqat ro'yxatimdan)"}));
        QCOMPARE(labels(sharedActionRows(QStringLiteral("draft"))),
                 (QStringList{"Tahrir qilish", "Nashr etish", "O'chirish (faqat ro'yxatimdan)"}));
    }

    // The target is a gap in the list as it stood before the move, not an index in the result.
    // Moving 0 to 3 in a list of three means the gap after the last entry: once "a" is taken out
    // that gap is index 2, which gives b, c, a. A move upwards needs no such shift, so 2 to 0
    // gives c, a, b.
    void reorder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first below the last") << 0 << 3 << QStringList{"b", "c", "a"};
        QTest::newRow("last above the first") << 2 << 0 << QStringList{"c", "a", "b"};
        QTest::newRow("middle to the top") << 1 << 0 << QStringList{"b", "a", "c"};
    }
    void reorder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        QCOMPARE(reordered({"a", "b", "c"}, from, to), expected);
    }

    // The model stores the query already normalised, so "  KURS " reads back as "kurs". It then
    // matches anywhere in a title and in either case: "Kimyo kursi" and "Fizika KURSI" are found,
    // which are ids a and d.
    void queryIsTrimmedAndLowered()
    {
        LibraryModel model;
        model.setQuery(QStringLiteral("  KURS "));
        QCOMPARE(model.query(), QStringLiteral("kurs"));
        // An empty optional as status means no status filter, so rows of all three statuses can
        // appear.
        QCOMPARE(ids(model.visible(sampleRows(), std::nullopt)), (QStringList{"a", "d"}));
        // The counts ignore the search.
        QCOMPARE(LibraryModel::statusCount(sampleRows(), std::nullopt), 4);
    }

    // The paid filter takes effect for courses and live tests only among the categories listed
    // here. For books, articles and adverts the same switch is set and yet all four sample rows
    // remain.
    void paidOnlyByCategory_data()
    {
        QTest::addColumn<Cat>("cat");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("courses drop free rows") << Cat::kurslar << QStringList{"b", "c"};
        QTest::newRow("live tests drop free rows") << Cat::jonli << QStringList{"b", "c"};
        QTest::newRow("books keep free rows") << Cat::kitoblar << QStringList{"a", "b", "c", "d"};
        QTest::newRow("articles keep free rows") << Cat::maqolalar << QStringList{"a", "b", "c", "d"};
        QTest::newRow("adverts keep free rows") << Cat::reklama << QStringList{"a", "b", "c", "d"};
    }
    void paidOnlyByCategory()
    {
        QFETCH(Cat, cat);
        QFETCH(QStringList, expected);
        LibraryModel model;
        model.selectCat(cat);
        model.setPaidOnly(true);
        QCOMPARE(ids(model.visible(sampleRows(), std::nullopt)), expected);
    }

    // Walks one model through its folder states in sequence; the later checks rely on the folder
    // map set at the start, so the order of the steps matters.
    void folderRule()
    {
        LibraryModel model;
        // Three cases are covered: "a" lies in folder f1, "b" has an entry without a folder, and
        // "c" and "d" have no entry. An entry without a folder counts as being outside any folder,
        // which is why "b" stays in the published list below.
        model.setFolderMap(
            {{QStringLiteral("a"), QStringLiteral("f1")}, {QStringLiteral("b"), std::nullopt}});
        const std::optional<QString> published = QStringLiteral("published");
        // Published and archived lists leave out foldered contents; the other tabs ignore folders.
        QCOMPARE(ids(model.visible(sampleRows(), published)), QStringList{"b"});
        QCOMPARE(ids(model.visible(sampleRows(), std::nullopt)), (QStringList{"a", "b", "c", "d"}));
        // Opening the folder turns the rule round: the published list now holds just what lies in
        // f1, so "a" appears and "b" disappears.
        model.setOpenFolder(
            Folder{QStringLiteral("f1"), QStringLiteral("F"), QStringLiteral("kurslar"), "published"});
        QCOMPARE(ids(model.visible(sampleRows(), published)), QStringList{"a"});
        // Reordering is refused while a folder is open, even on the published tab.
        QVERIFY(!model.reorderable(published));
        // Live tests and books never filter by folder.
        model.setOpenFolder(std::nullopt);
        // With the folder closed again, "a" would be hidden for courses. Under books both
        // published rows show, so the category alone switches the folder filter off.
        model.selectCat(Cat::kitoblar);
        QCOMPARE(ids(model.visible(sampleRows(), published)), (QStringList{"a", "b"}));
        QVERIFY(!model.reorderable(published));
        // The tile count counts every entry with the folder's id.
        model.setFolderOf(QStringLiteral("z"), QStringLiteral("f1"));
        QCOMPARE(model.folderCount(QStringLiteral("f1")), 2);
    }

    // A folder reply names the category it was requested for. When the user has moved to another
    // category meanwhile, applying it returns false and leaves the folders as they were, so an old
    // answer cannot fill the wrong tab.
    void lateFolderReplyIsDropped()
    {
        LibraryModel model;
        const QList<Folder> folders{
            {QStringLiteral("f9"), QStringLiteral("Eski"), QStringLiteral("kurslar"), "published"}};
        model.selectCat(Cat::darslar);
        QVERIFY(!model.applyFolders(Cat::kurslar, folders, {}));
        QVERIFY(model.foldersFor(QStringLiteral("published")).isEmpty());
        // The folder itself still says "kurslar", yet the reply is accepted now: the decision
        // rests on the category passed in, not on the field inside the folder.
        QVERIFY(model.applyFolders(Cat::darslar, folders, {}));
        QCOMPARE(model.foldersFor(QStringLiteral("published")).size(), 1);
    }

    // Four elements go in and two entries come out. The numeric id 7 becomes the string "7", a
    // null folder is kept as an entry without a folder, and both the element with a null id and
    // the bare string are skipped without failing the rest.
    void folderMapFromRows()
    {
        const auto rows = nlohmann::ordered_json::array(
            {{{"id", "a"}, {"folderId", "f1"}}, {{"id", 7}, {"folderId", nullptr}}, {{"id", nullptr}}, "x"});
        const auto map = LibraryModel::folderMapFrom(rows);
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(QStringLiteral("a")), std::optional<QString>(QStringLiteral("f1")));
        // Checked separately because value() returns an empty optional for a missing key too, so
        // the comparison below alone could not tell a kept entry from a dropped one.
        QVERIFY(map.contains(QStringLiteral("7")));
        QCOMPARE(map.value(QStringLiteral("7")), std::nullopt);
    }

    // The selection may hold ids that are no longer in the list, such as "gone"; selectionIn
    // leaves them out. What remains keeps the order of selection, c then a, and not the order of
    // the rows.
    void selectionCountsOnlyCurrentRows()
    {
        LibraryModel model;
        model.enterMultiSelect();
        model.toggleSelect(QStringLiteral("c"));
        model.toggleSelect(QStringLiteral("gone"));
        model.toggleSelect(QStringLiteral("a"));
        QCOMPARE(model.selectionIn(sampleRows()), (QStringList{"c", "a"}));
        // Changing the category ends multi-select and empties the selection, so ids picked in one
        // category cannot be acted on in another.
        model.selectCat(Cat::darslar);
        QVERIFY(!model.multiSelect());
        QVERIFY(model.selection().isEmpty());
    }

    // The status column is a plain string, so an empty one stands for the tab without a status and
    // is turned into an empty optional before the call.
    void emptyMessages_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query") << "xyz"
                               << ""
                               << "\"xyz\" bo'yicha kurs yo'q";
        // With neither a query nor a status the message is a general one, and the category's own
        // phrase "kurs yo'q" is not used in it.
        QTest::newRow("all") << ""
                             << ""
                             << "Hozircha kontent mavjud emas";
        QTest::newRow("draft tab") << ""
                                   << "draft"
                                   << "Qoralama holatda kurs yo'q";
    }
    void emptyMessages()
    {
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(QString, expected);
        QCOMPARE(emptyMessage(query, QStringLiteral("kurs yo'q"),
                              status.isEmpty() ? std::nullopt : std::optional<QString>(status)),
                 expected);
    }

    // A price is shown in whole thousands with halves rounded up: 12500 is 12.5 and becomes 13K,
    // 1500 is 1.5 and becomes 2K. The free flag decides before the amount does, so 50000 marked
    // free reads "Bepul", and zero without the flag reads "0K".
    void prices_data()
    {
        QTest::addColumn<bool>("isFree");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << true << 50000.0 << "Bepul";
        QTest::newRow("50000") << false << 50000.0 << "50K";
        QTest::newRow("halves up") << false << 12500.0 << "13K";
        QTest::newRow("1500") << false << 1500.0 << "2K";
        QTest::newRow("zero, not free") << false << 0.0 << "0K";
    }
    void prices()
    {
        QFETCH(bool, isFree);
        QFETCH(double, price);
        QFETCH(QString, expected);
        QCOMPARE(priceText(isFree, price), expected);
    }

    // Day, month, hour and minute are padded to two digits, so 5 March at 8:05 style values keep a
    // fixed width.
    void dates()
    {
        QCOMPARE(fmtDate(DateTime::local(2025, 3, 5, 14, 7)), QStringLiteral("05.03.2025"));
        QCOMPARE(fmtDate(DateTime::utc(2026, 1, 1)), QStringLiteral("01.01.2026"));
        QCOMPARE(fmtDateTime(DateTime::local(2025, 12, 9, 8, 5)), QStringLiteral("09.12.2025 08:05"));
        // The value's own fields: a UTC time is not moved to local time.
        QCOMPARE(fmtDateTime(DateTime::utc(2025, 3, 5, 23, 30)), QStringLiteral("05.03.2025 23:30"));
    }

    // Label and colour are looked up separately from the same status string, so each row checks
    // that the two agree.
    void statusBadges_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("published") << "published"
                                   << "Nashr etilgan" << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("archived") << "archived"
                                  << "Arxivlangan" << QColor(0x94, 0xA3, 0xB8);
        QTest::newRow("scheduled") << "scheduled"
                                   << "Rejalashtirilgan" << QColor(0x8B, 0x5C, 0xF6);
        // A status that is not recognised falls back to the draft label and colour instead of an
        // empty badge.
        QTest::newRow("unknown is draft") << "weird"
                                          << "Qoralama" << QColor(0xF5, 0x9E, 0x0B);
    }
    void statusBadges()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        QCOMPARE(statusLabel(status), label);
        QCOMPARE(statusColor(status), color);
    }

    // The link is built from the server address, a fixed path, a segment chosen by category and
    // the id: books use "book" and live tests use "live_test". Adverts have no such segment and
    // give an empty string, which callers have to handle as "no link".
    void shareTextAndLink()
    {
        const QString link =
            shareLink(QStringLiteral("https://api.example"), Cat::kitoblar, QStringLiteral("b1"));
        QCOMPARE(link, QStringLiteral("https://api.example/go/content/book/b1"));
        QCOMPARE(shareLink(QStringLiteral("https://api.example"), Cat::jonli, QStringLiteral("j")),
                 QStringLiteral("https://api.example/go/content/live_test/j"));
        QVERIFY(
            shareLink(QStringLiteral("https://api.example"), Cat::reklama, QStringLiteral("r")).isEmpty());
        QCOMPARE(shareText(QStringLiteral("Algebra"), link),
                 QString::fromUtf8(
                     "\"Algebra\" — Tovrel ilovasida ko'ring: https://api.example/go/content/book/b1"));
    }

    // Each row is built to be decided by a different key. In mode 0 a higher score comes first,
    // then the shorter time, then the earlier completion: the two 17s took 30 seconds each, so 9
    // o'clock precedes 11, and of the two 15s the one with 60 seconds precedes the one with 90.
    void resultsOrder()
    {
        auto row = [](const char *name, int correct, int seconds, int hour) {
            TestNatija r;
            r.fullName = QString::fromLatin1(name);
            r.correctCount = correct;
            r.seconds = seconds;
            r.completedAt = DateTime::local(2025, 3, 5, hour);
            r.questionCount = 20;
            return r;
        };
        const QList<TestNatija> rows{row("slow", 15, 90, 8), row("fast", 15, 60, 12),
                                     row("late-tie", 17, 30, 11), row("early-tie", 17, 30, 9),
                                     row("latest", 5, 10, 20)};
        QStringList byScore;
        for (const TestNatija &r : sortedResults(rows, 0))
            byScore << r.fullName;
        QCOMPARE(byScore, (QStringList{"early-tie", "late-tie", "fast", "slow", "latest"}));
        // Mode 1 puts the most recent completion first. That row, finished at 20 o'clock, has the
        // lowest score, so it could not come first by score.
        QCOMPARE(sortedResults(rows, 1).first().fullName, QStringLiteral("latest"));
        const ResultFigures figures = resultFigures(rows, 20);
        QCOMPARE(figures.participants, 5);
        QCOMPARE(figures.average, QStringLiteral("14/20")); // (15+15+17+17+5)/5 = 13.8
        QCOMPARE(figures.best, QStringLiteral("17/20"));
        // With no participants the average must not divide by zero; both figures fall back to 0
        // over the given question count.
        const ResultFigures none = resultFigures({}, 25);
        QCOMPARE(none.average, QStringLiteral("0/25"));
        QCOMPARE(none.best, QStringLiteral("0/25"));
    }

    // The percentage is the share of correct answers, for example 17 of 20 is 85. The rows show
    // that 60 is already amber while 55 is still red.
    void scoreColours_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QColor>("color");
        QTest::newRow("85% green") << 17 << 20 << 85 << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("60% amber") << 12 << 20 << 60 << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("55% red") << 11 << 20 << 55 << QColor(0xEF, 0x44, 0x44);
        // Zero questions would mean a division by zero, so the percentage is 0 even with 3 correct
        // answers, and the colour follows as red.
        QTest::newRow("no questions red") << 3 << 0 << 0 << QColor(0xEF, 0x44, 0x44);
    }
    void scoreColours()
    {
        QFETCH(int, correct);
        QFETCH(int, questions);
        QFETCH(int, percent);
        QFETCH(QColor, color);
        QCOMPARE(percentOf(correct, questions), percent);
        QCOMPARE(scoreColor(correct, questions), color);
    }

    // The second argument is the question count to use when the reply carries none: 25 from the
    // reply wins over 30, and an empty reply gives 30. The one result is an empty object, so every
    // value read from it is a default, and its question count is taken over from the reply.
    void resultsReply()
    {
        const auto reply = nlohmann::ordered_json{
            {"questionCount", 25},
            {"results", nlohmann::ordered_json::array({nlohmann::ordered_json::object()})}};
        const ResultsReply read = readResults(reply, 30);
        QCOMPARE(read.questionCount, 25);
        QCOMPARE(read.rows.size(), 1);
        QCOMPARE(read.rows.first().fullName, QStringLiteral("Noma'lum"));
        QCOMPARE(read.rows.first().questionCount, 25);
        QCOMPARE(durationText(read.rows.first().seconds), QStringLiteral("0m 0s"));
        // A result without a completion time gets the current one. Comparing formatted dates
        // leaves out the time of day, which differs between the two calls.
        QCOMPARE(fmtDate(read.rows.first().completedAt), fmtDate(DateTime::now()));
        QCOMPARE(readResults(nlohmann::ordered_json::object(), 30).questionCount, 30);
        QCOMPARE(durationText(125), QStringLiteral("2m 5s"));
        // The count is held between 5 and 50, so 3 is raised to 5 and 80 is lowered to 50.
        QCOMPARE(clampedQuestionCount(3), 5);
        QCOMPARE(clampedQuestionCount(80), 50);
    }

    // Summary and price are optional on a card, so the checks dereference them where a text is
    // expected and test for emptiness where there is none.
    void cardSummaries()
    {
        TestItem test;
        test.title = QStringLiteral("T");
        test.isFree = false;
        test.price = 49000;
        QCOMPARE(*testCard(test).summary, QStringLiteral("0 ta savol"));
        QCOMPARE(*testCard(test).price, QStringLiteral("49K"));
        Lesson lesson;
        QVERIFY(!lessonCard(lesson).summary);
        Course course;
        course.duration = QStringLiteral("2 oy");
        course.isFree = true;
        // The course holds its status as an enum while the card holds a string, so the conversion
        // has to give the same spelling that the other status functions use.
        course.status = CourseStatus::scheduled;
        QCOMPARE(*courseCard(course).summary, QStringLiteral("2 oy"));
        QCOMPARE(*courseCard(course).price, QStringLiteral("Bepul"));
        QCOMPARE(courseCard(course).status, QStringLiteral("scheduled"));
        Article article;
        QCOMPARE(*articleCard(article).summary, QStringLiteral("Maqola yoki post"));
        // Only image blocks are counted: three of these four. Without any image the summary is the
        // general text checked above.
        article.blocks = {
            ArticleBlock{QStringLiteral("image"), {}, 1.0}, ArticleBlock{QStringLiteral("text"), {}, 1.0},
            ArticleBlock{QStringLiteral("image"), {}, 1.0}, ArticleBlock{QStringLiteral("image"), {}, 1.0}};
        QCOMPARE(*articleCard(article).summary, QStringLiteral("3 ta rasm"));
        PdfBook book;
        // A book without a price counts as free. Once a price is set, its summary gives the full
        // amount, 25000, and not the shortened thousands used for prices on other cards.
        book.pageCount = 120;
        QCOMPARE(*bookCard(book).summary, QString::fromUtf8("120 bet · Bepul"));
        book.price = 25000;
        QCOMPARE(*bookCard(book).summary, QString::fromUtf8("120 bet · 25000 so'm"));
        JonliTest live;
        // The summary is the span between start and end: 10:00 to 11:30 is 90 minutes, split into
        // 1 hour and 30 minutes.
        live.startAt = DateTime::local(2025, 3, 5, 10, 0);
        live.endAt = DateTime::local(2025, 3, 5, 11, 30);
        QCOMPARE(*jonliCard(live).summary, QStringLiteral("1 soat 30 daqiqa"));
        QVERIFY(!jonliCard(live).price);
        // A scheduled date wins over the creation date, whatever the status.
        lesson.status = QStringLiteral("published");
        lesson.scheduledAt = DateTime::local(2025, 12, 9, 8, 5);
        QVERIFY(lessonCard(lesson).scheduled);
    }

    // The same advert is changed step by step, so earlier fields stay set. The book image path is
    // still there when the type becomes "kontent", yet the look is plain, which shows that the
    // image alone does not make a book card.
    void adCards()
    {
        Reklama ad;
        ad.reklamaType = QStringLiteral("maktab");
        QCOMPARE(adCard(ad).look, CardData::Look::MarkazAd);
        ad.reklamaType = QStringLiteral("kitob");
        ad.bookImagePath = QStringLiteral("/nowhere/cover.png");
        QCOMPARE(adCard(ad).look, CardData::Look::BookAd);
        ad.reklamaType = QStringLiteral("kontent");
        ad.audience = QStringLiteral("subscribers");
        ad.subtitle = QStringLiteral("Yangi");
        QCOMPARE(adCard(ad).look, CardData::Look::Plain);
        QCOMPARE(*adCard(ad).summary, QString::fromUtf8("⭐ Faqat obunachilar · Yangi"));
        // Without an audience the subtitle stands alone, with no leading separator left behind.
        ad.audience.reset();
        QCOMPARE(*adCard(ad).summary, QStringLiteral("Yangi"));
    }

    // The subtitle can arrive as a JSON list of text inserts; the plain form is the inserted text
    // without its closing line break. The raw string keeps \n as two characters, so it is the JSON
    // parser that turns it into a line break.
    void adAudience()
    {
        QCOMPARE(audienceLabel(QStringLiteral("subscribers")), QString::fromUtf8("⭐ Faqat obunachilar"));
        QCOMPARE(audienceLabel(QStringLiteral("all")), QString::fromUtf8("👥 Hammaga"));
        QVERIFY(audienceLabel(QStringLiteral("other")).isEmpty());
        QCOMPARE(plainSubtitle(QStringLiteral(R"([{"insert":"Chegirma 20%\n"}])")),
                 QStringLiteral("Chegirma 20%"));
    }
};

// Makes the class known to the shared test runner. The moc include after it is needed because a
// Q_OBJECT class defined in a source file has its generated code compiled as part of that same
// file.
TOVREL_REGISTER_TEST(LibraryModelTest);
#include "library_model_test.moc"
