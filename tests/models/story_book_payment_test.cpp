/*
 * Checks the reading and writing of stories, PDF books and journal payments, and the conversion of
 * questions into their imported form. A story or book row may carry a nested "data" object, so
 * much of the work is settling which level a field comes from. The models also differ in
 * strictness: the same unreadable date or number is an error in one and a default or missing value
 * in another. Dates without a zone are read as local time, so the test classes set the zone first.
 */
#include "model_test_util.h"
#include "models/imported_question.h"
#include "models/journal_payment.h"
#include "models/pdf_book.h"
#include "models/story.h"
#include "support/test_main.h"

using namespace model_test;

class StoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone(); }
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void writes();
};

// The rows settle precedence between the outer row, its data object and the id and subject passed
// by the caller.
void StoryTest::reads_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("image");
    QTest::addColumn<qint64>("views");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("id");
    auto add = [](const char *name, const char *row, const char *title, const char *image, qint64 views,
                  const char *subject, const char *id) {
        QTest::newRow(name) << QString::fromUtf8(row) << QString::fromUtf8(title) << QString::fromUtf8(image)
                            << views << QString::fromUtf8(subject) << QString::fromUtf8(id);
    };
    // The row's title wins over the one in data, while the picture comes from data. The id passed
    // by the caller also wins over the row's own "r1".
    add("row title, data picture",
        R"({"id":"r1","title":"Sarlavha","data":{"mediaType":"image","imageBase64":"iVBO","title":"ichki"}})",
        "Sarlavha", "iVBO", 0, "given", "given-id");
    // Without a data object the row itself serves as data, so flat rows work too. The row's
    // subject "bio" wins over the given one, which is just a fallback.
    add("no data: the row is the data",
        R"({"id":"r2","title":"T","imageBase64":"AAA","views":4,"subject":"bio"})", "T", "AAA", 4, "bio",
        "given-id");
    // A null data counts as none, so views comes from the row, and 2.9 is cut to 2.
    add("data null", R"({"title":"T","data":null,"views":2.9})", "T", "", 2, "given", "given-id");
    // Here views is present at both levels and the 7 in data wins over the 9 in the row, the
    // reverse of how title is chosen.
    add("data title when the row has none", R"({"data":{"title":"D","views":7},"views":9})", "D", "", 7,
        "given", "given-id");
}

void StoryTest::reads()
{
    QFETCH(QString, row);
    QFETCH(QString, title);
    QFETCH(QString, image);
    QFETCH(qint64, views);
    QFETCH(QString, subject);
    QFETCH(QString, id);
    const Story story =
        Story::fromJson(json::parse(row), QStringLiteral("given-id"), QStringLiteral("given"));
    QCOMPARE(story.title, title);
    // A missing picture and an empty one look the same in this comparison, which is why rows
    // without a picture can simply expect "".
    QCOMPARE(story.imageBase64.value_or(QString()), image);
    QCOMPARE(story.views, views);
    QCOMPARE(story.subject, subject);
    QCOMPARE(story.id, id);
    // localPath is not filled from the JSON; it stays unset until code assigns it.
    QVERIFY(!story.localPath);
    // With no id passed in, the story takes the row's own id, or whatever optionalText gives when
    // there is none.
    const Story own = Story::fromJson(json::parse(row));
    QCOMPARE(own.id, json::optionalText(json::parse(row), "id"));
}

void StoryTest::refuses_data()
{
    QTest::addColumn<QString>("row");
    // Null data is accepted, but a list is not: it raises a type error instead of being treated as
    // no data.
    QTest::newRow("data a list") << R"({"data":[]})";
    QTest::newRow("title a number") << R"({"title":5})";
    QTest::newRow("createdAt a number") << R"({"createdAt":5})";
    QTest::newRow("views a text") << R"({"data":{"views":"5"}})";
}

void StoryTest::refuses()
{
    QFETCH(QString, row);
    const json::Json value = json::parse(row);
    QCOMPARE(failureOf([&] { Story::fromJson(value); }), QStringLiteral("type"));
}

void StoryTest::writes()
{
    // videoUrl sits in data and coverUrl in the row, yet both must appear side by side in the flat
    // object that is written.
    Story story = Story::fromJson(j(R"({"createdAt":"2024-03-10T10:00:00Z","data":{"mediaType":"video",
        "videoUrl":"https://cdn/s.mp4"},"coverUrl":"https://cdn/c.jpg"})"),
                                  QStringLiteral("s_1"), QStringLiteral("math"));
    // Set so that the comparison below proves toJson() leaves the local path out.
    story.localPath = QStringLiteral("/tmp/x.jpg");
    const QString expected = QString::fromUtf8(
        R"({"id":"s_1","title":"","emoji":"","mediaType":"video","videoUrl":"https://cdn/s.mp4",)"
        R"("coverUrl":"https://cdn/c.jpg","createdAt":"2024-03-10T10:00:00.000Z","views":0,"subject":"math"})");
    QCOMPARE(dumped(story.toJson()), expected);
    // The arguments are the new id and then the new subject. The local path is carried along by a
    // copy even though it is lost when written to JSON.
    const Story moved = story.copyWith(QStringLiteral("srv"), QStringLiteral("bio"));
    QCOMPARE(moved.localPath, story.localPath);
    QCOMPARE(moved.id, QStringLiteral("srv"));
    // An unreadable createdAt text does not fail here but gives a local time; a createdAt that is
    // not text is a type error.
    QVERIFY(!Story::fromJson(j(R"({"createdAt":"x"})")).createdAt.isUtc());
    QVERIFY(Story::fromJson(j("{}")).toJson()["mediaType"].is_null());
}

class PdfBookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone(); }
    void readsPrice_data();
    void readsPrice();
    void readsTheRow();
    void refuses_data();
    void refuses();
};

void PdfBookTest::readsPrice_data()
{
    // The price column is a piece of JSON starting with its own comma, which readsPrice() puts
    // after the id. An empty piece leaves just {"id":"b"}, so an absent key can be tested in the
    // same way as a present one.
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("free");
    QTest::newRow("text") << R"(,"price":"25000")" << true << 25000.0 << false;
    QTest::newRow("padded text") << R"(,"price":" 12.5 ")" << true << 12.5 << false;
    // Zero is a price that is present and still free. Absent and null prices are free too but hold
    // no value, so has_value() and isFree() answer different questions.
    QTest::newRow("zero") << R"(,"price":0)" << true << 0.0 << true;
    QTest::newRow("real") << R"(,"price":9900.0)" << true << 9900.0 << false;
    QTest::newRow("absent") << "" << false << 0.0 << true;
    QTest::newRow("null") << R"(,"price":null)" << false << 0.0 << true;
}

void PdfBookTest::readsPrice()
{
    QFETCH(QString, price);
    QFETCH(bool, present);
    QFETCH(double, value);
    QFETCH(bool, free);
    const PdfBook book =
        PdfBook::fromContentJson(json::parse(QStringLiteral(R"({"id":"b")") + price + QLatin1Char('}')));
    QCOMPARE(book.price.has_value(), present);
    // Rows without a price carry 0.0 in the value column as filler, and an empty optional must not
    // be dereferenced.
    if (present)
        QCOMPARE(*book.price, value);
    QCOMPARE(book.isFree(), free);
}

void PdfBookTest::readsTheRow()
{
    const PdfBook book =
        PdfBook::fromContentJson(j(R"({"id":"b1","title":"Kitob","description":"d","viewCount":10,
        "likes":2,"rating":4.5,"createdAt":"2024-03-10T10:00:00Z","data":{"pdfKey":"pdf/1","pageCount":120.0,
        "previewPageIndexes":[1,2,3.9],"scheduledAt":"keyin","status":"ignored"}})"));
    // views stays 0 although the row has viewCount 10: that key does not feed this field.
    QCOMPARE(book.views, 0);
    QCOMPARE(book.likes, 2);
    // The status inside data is not used, and the row has none of its own, so the book is a draft.
    QCOMPARE(book.status, QStringLiteral("draft"));
    QCOMPARE(book.pageCount, 120);
    QCOMPARE(book.previewPageIndexes, QList<qint64>({1, 2, 3}));
    // An unreadable scheduledAt simply leaves the book unscheduled, whereas an unreadable
    // createdAt is a format error in the refusal table.
    QVERIFY(!book.scheduledAt);
    // Only the data part is written, so id, title and likes are not in it. Unlike a lesson's
    // optional fields, a missing coverKey or scheduledAt is written as null.
    QCOMPARE(
        dumped(book.toJson()),
        QStringLiteral(
            R"({"pdfKey":"pdf/1","pageCount":120,"coverKey":null,"previewPageIndexes":[1,2,3],"scheduledAt":null})"));
    // Data that is not an object is read as empty here, where a story refuses a list.
    const PdfBook other = PdfBook::fromContentJson(j(R"({"data":"not an object"})"));
    QVERIFY(other.pdfKey.isEmpty() && other.id.isEmpty());
    const PdfBook copy =
        book.copyWith({.title = QStringLiteral("Yangi"), .scheduledAt = DateTime::utc(2024, 6, 1)});
    QCOMPARE(copy.title, QStringLiteral("Yangi"));
    QCOMPARE(copy.toJson()["scheduledAt"].get<std::string>(), "2024-06-01T00:00:00.000Z");
    // Emptying the date takes its own flag, clearScheduledAt, separate from the field that sets a
    // new one.
    QVERIFY(!copy.copyWith({.clearScheduledAt = true}).scheduledAt);
}

void PdfBookTest::refuses_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("failure");
    // Text that cannot be read as a number or date is a format error; a value of the wrong JSON
    // kind is a type error. The price shows both: "bepul" is text but no number, and false is
    // neither text nor number.
    QTest::newRow("price not a number") << R"({"price":"bepul"})"
                                        << "format";
    QTest::newRow("price a flag") << R"({"price":false})"
                                  << "type";
    QTest::newRow("createdAt not a date") << R"({"createdAt":"bugun"})"
                                          << "format";
    QTest::newRow("page index a text") << R"({"data":{"previewPageIndexes":["1"]}})"
                                       << "type";
    QTest::newRow("page index null") << R"({"data":{"previewPageIndexes":[null]}})"
                                     << "type";
    QTest::newRow("indexes an object") << R"({"data":{"previewPageIndexes":{}}})"
                                       << "type";
    QTest::newRow("title a number") << R"({"title":1})"
                                    << "type";
}

void PdfBookTest::refuses()
{
    QFETCH(QString, row);
    QFETCH(QString, failure);
    const json::Json value = json::parse(row);
    QCOMPARE(failureOf([&] { PdfBook::fromContentJson(value); }), failure);
}

class JournalPaymentTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone(); }
    void readsAmount_data();
    void readsAmount();
    void expiry();
    void importedQuestions();
};

void JournalPaymentTest::readsAmount_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("present");
    QTest::newRow("integer") << R"(,"amount":250)" << true;
    QTest::newRow("real") << R"(,"amount":250.0)" << true;
    QTest::newRow("text") << R"(,"amount":"250")" << true;
    QTest::newRow("absent") << "" << false;
    // An amount that cannot be read becomes a missing amount, and the payment is still read. A
    // book's price with such text is refused.
    QTest::newRow("unreadable") << R"(,"amount":"ikki yuz")" << false;
}

void JournalPaymentTest::readsAmount()
{
    QFETCH(QString, amount);
    QFETCH(bool, present);
    const JournalPayment payment = JournalPayment::fromJson(
        json::parse(QStringLiteral(R"({"id":17,"studentName":"Ali")") + amount + QLatin1Char('}')));
    QCOMPARE(payment.amount.has_value(), present);
    if (present)
        QCOMPARE(*payment.amount, 250.0);
    // The id arrives as a number and is kept as text.
    QCOMPARE(payment.id, QStringLiteral("17"));
    QVERIFY(!payment.note);
    QVERIFY(payment.teacherFullName.isEmpty());
}

void JournalPaymentTest::expiry()
{
    const JournalPayment missing = JournalPayment::fromJson(j("{}"));
    // Expires as it is read: expired once the clock has moved on.
    QTRY_VERIFY_WITH_TIMEOUT(missing.isExpired(), 10000);
    // A date without a time means local midnight at its start, so a payment valid until today has
    // already run out during today. The zone set in initTestCase() serves both currentDate() and
    // the reading.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const JournalPayment plainDate =
        JournalPayment::fromJson(json::parse(QStringLiteral(R"({"validUntil":"%1"})").arg(today)));
    QCOMPARE(plainDate.validUntil.hour(), 0);
    QVERIFY(plainDate.isExpired());
    const JournalPayment valid =
        JournalPayment::fromJson(j(R"({"validUntil":"2999-01-01T00:00:00Z","paidDate":"2024-03-10"})"));
    QVERIFY(!valid.isExpired());
    QCOMPARE(valid.paidDate.toIso8601(), QStringLiteral("2024-03-10T00:00:00.000"));
}

void JournalPaymentTest::importedQuestions()
{
    // The indexes are partly out of range on purpose: with two answers just 0 and 1 are usable, so
    // 7 and 5 point at nothing.
    Question choice =
        Question::fromJson(j(R"({"id":"q","text":"<b>2+2</b>","type":"textVariants","correctIndex":7,
        "multiChoice":true,"correctIndexes":[0,5,1],"difficulty":3,
        "answers":[{"id":"a","text":"4","imageBase64":"IMG"},{"id":"b","text":"5"}]})"));
    const auto plain = [](const QString &text) {
        return QString(text).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    };
    const ImportedQuestion imported = ImportedQuestion::fromQuestion(choice, plain);
    QCOMPARE(imported.questionText, QStringLiteral("2+2"));
    QVERIFY(imported.hasVariants);
    // The 7 is brought back to 1, the last of the two answers, while the list [0,5,1] loses its 5
    // and keeps the order of the rest.
    QCOMPARE(imported.correctIndex, 1);
    QCOMPARE(imported.correctIndexes, QList<qint64>({0, 1}));
    // There is one picture entry per answer, empty where the answer has none, so that pictures and
    // variants share the same index.
    QCOMPARE(imported.variantImages, QStringList({"IMG", ""}));
    QCOMPARE(imported.difficulty, 3);
    // The same question with another type shows that the type decides the result: the answers no
    // longer become variants, the first one's text "4" becomes the written answer, and the correct
    // index returns to 0.
    choice.type = QuestionType::writtenAnswer;
    const ImportedQuestion written = ImportedQuestion::fromQuestion(choice, plain);
    QVERIFY(!written.hasVariants && written.variants.isEmpty());
    QCOMPARE(written.writtenAnswer, QStringLiteral("4"));
    QCOMPARE(written.correctIndex, 0);
    // A question text of spaces alone gives no item at all, even when variants are present, so
    // callers must check the result before using it.
    QVERIFY(!ImportedQuestion::fromDocumentItem(j(R"({"questionText":"   ","variants":["a"]})")));
    const auto item =
        ImportedQuestion::fromDocumentItem(j(R"({"questionText":" Savol ","variants":["a",2]})"));
    QVERIFY(item);
    QCOMPARE(item->questionText, QStringLiteral("Savol"));
    // A variant that is a number is turned into text, not refused or skipped, which keeps the
    // later positions unchanged.
    QCOMPARE(item->variants, QStringList({"a", "2"}));
}

TOVREL_REGISTER_TEST(StoryTest);
TOVREL_REGISTER_TEST(PdfBookTest);
TOVREL_REGISTER_TEST(JournalPaymentTest);
#include "story_book_payment_test.moc"
