// Reading a "/contents/my" reply into records, against a bare parse of the same text.
#include "models/article.h"
#include "models/course.h"
#include "models/jonli_test.h"
#include "models/lesson.h"
#include "models/pdf_book.h"
#include "models/reklama.h"
#include "models/story.h"
#include "models/test_item.h"
#include "models/test_toplam.h"
#include "services/json.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

using json::Json;

// The reply's length, the expected read count and the divisor of the per-row times all come from
// this one value. Over nine kinds, 5000 rows make 556 of each of the first five and 555 of each of
// the other four.
constexpr int kRows = 5000;

// Prefix and number; appended in place, which keeps g++ 12's overlap warning quiet.
std::string tag(const char *prefix, long long number)
{
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

// The number alone decides the content, so each run reads the same text. Question 0 is a written
// answer with a 600-character image, 4 is a written answer without one, and 5 has variants, an
// image, correct index 1 and difficulty 5.
Json question(int n)
{
    Json answers = Json::array();
    for (int a = 0; a < 4; ++a)
        answers.push_back(json::object({{"id", tag("a", a)},
                                        {"text", tag("Javob varianti ", a)},
                                        {"imageEmoji", ""},
                                        {"imageBase64", ""}}));
    return json::object({{"id", tag("q", n)},
                         {"text", tag("Savol matni: \\frac{1}{2} + x^{2} = ? (", n) + ")"},
                         {"imageEmoji", ""},
                         {"imageBase64", n % 5 == 0 ? std::string(600, 'A') : ""},
                         {"type", n % 4 == 0 ? "writtenAnswer" : "textVariants"},
                         {"answers", answers},
                         {"correctIndex", n % 4},
                         {"ball", 1.0},
                         {"multiChoice", false},
                         {"correctIndexes", Json::array()},
                         {"difficulty", n % 6}});
}

// Numbering restarts at 0 on each call, so question ids repeat between topics and rows. Even the
// shortest list therefore holds one image and one written answer; ten questions hold images at 0
// and 5 and written answers at 0, 4 and 8.
Json questions(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(question(i));
    return list;
}

Json video(int n)
{
    // The remainder keeps the number in the address to one digit, so its length does not change
    // with n.
    return json::object({{"id", tag("v_", n)},
                         {"youtubeUrl", tag("https://youtu.be/dQw4w9WgXc", n % 10)},
                         {"description", "Video darsi"},
                         {"videoDescription", ""},
                         {"hashtags", Json::array()},
                         {"chapters", Json::array({json::object({{"time", "00:00"}, {"title", "Kirish"}}),
                                                   json::object({{"time", "03:15"}, {"title", "Misol"}})})},
                         {"durationSeconds", 754},
                         {"isUploadedFile", false}});
}

// Wraps a kind's own data in the fields that all rows share. The data is taken by value so that a
// caller can move a large tree in.
Json row(const char *type, int n, Json data, const char *title)
{
    // Adding 100000 keeps the number at six digits for every row, so ids have one length: row 7
    // ends in 100007. Row 4 is published with price 0, 4 likes and 12 views.
    return json::object({{"id", tag("66f1c2a9e4b0", 100000 + n)},
                         {"type", type},
                         {"title", title},
                         {"status", n % 3 ? "published" : "draft"},
                         {"price", n % 2 ? 25000 : 0},
                         {"likes", n % 17},
                         {"rating", 4.5},
                         {"views", n * 3},
                         {"createdAt", "2024-03-10T10:00:00.000Z"},
                         {"folderId", nullptr},
                         {"data", std::move(data)}});
}

// Builds row n with a kind chosen by its remainder, so the kinds are interleaved through the reply
// rather than grouped.
Json makeRow(int n)
{
    const std::string created = "2024-03-10T10:00:00.000Z";
    // Nine is a multiple of three, so the outer status is tied to the kind: cases 0, 3 and 6 are
    // drafts and the rest are published. Nine is odd, so the outer price alternates within a kind:
    // course row 0 costs 0 and course row 9 costs 25000.
    switch (n % 9) {
    // The deepest kind: three topics of two subtopics, each with a video and a three-question
    // test, make 6 videos and 18 questions in a row.
    case 0: {
        Json topics = Json::array();
        for (int t = 0; t < 3; ++t) {
            Json subtopics = Json::array();
            for (int s = 0; s < 2; ++s)
                subtopics.push_back(json::object({{"id", tag("t", t) + tag("_", s)},
                                                  {"name", "Mavzu"},
                                                  {"video", video(s)},
                                                  {"test", json::object({{"id", "k"},
                                                                         {"title", "Test"},
                                                                         {"passingScore", 85.0},
                                                                         {"shuffleQuestions", false},
                                                                         {"shuffleVariants", false},
                                                                         {"questions", questions(3)}})},
                                                  {"test2", nullptr},
                                                  {"test3", nullptr}}));
            topics.push_back(
                json::object({{"id", tag("t", t)}, {"name", "Bo'lim"}, {"subtopics", subtopics}}));
        }
        // The id and status in here differ from the outer ones, and readRecords lets the outer
        // ones win: this course says published inside but is read as a draft.
        Json data = json::object(
            {{"id", "c_1710064800000"},
             {"name", "Algebra kursi"},
             {"imageEmoji", "📚"},
             {"description", "Tavsif"},
             {"hashtags", Json::array()},
             {"price", 25000.0},
             {"isFree", false},
             {"duration", "3 oy"},
             {"status", "published"},
             {"isSpecial", true},
             {"sections",
              Json::array({json::object({{"id", "main_section"}, {"name", "Algebra"}, {"topics", topics}})})},
             {"createdAt", created},
             {"scheduledAt", nullptr},
             {"subject", "math"}});
        return row("course", n, std::move(data), "Algebra kursi");
    }
    // Questions hang directly on the topics here, with no subtopic level: three topics of four
    // make 12 questions.
    case 1: {
        Json topics = Json::array();
        for (int t = 0; t < 3; ++t)
            topics.push_back(json::object({{"id", tag("t", t)},
                                           {"name", "Mavzu"},
                                           {"hasSubtopics", false},
                                           {"video", video(t)},
                                           {"subtopics", Json::array()},
                                           {"questions", questions(4)},
                                           {"shuffleQuestions", true}}));
        return row("lesson", n,
                   json::object({{"id", "lesson_1"},
                                 {"name", "Dars"},
                                 {"emoji", "📗"},
                                 {"price", 0.0},
                                 {"status", "draft"},
                                 {"createdAt", created},
                                 {"subject", "math"},
                                 {"topics", topics},
                                 {"videoRequiredPercent", 80}}),
                   "Dars");
    }
    // Shares its outer type with the next case; only the subtype inside the data tells the two
    // apart.
    case 2:
        return row("test", n,
                   json::object({{"subtype", "item"},
                                 {"id", "test_1"},
                                 {"title", "Test"},
                                 {"status", "published"},
                                 {"price", 15000.0},
                                 {"isFree", false},
                                 {"questionCount", 10},
                                 {"timeLimitMinutes", 30},
                                 {"createdAt", created},
                                 {"shuffleQRanges", Json::array({json::object({{"from", 1}, {"to", 5}})})},
                                 {"questions", questions(10)}}),
                   "Test");
    // The loop count and the topicCount field below have to agree, so change both together.
    case 3: {
        Json topics = Json::array();
        for (int t = 0; t < 4; ++t)
            topics.push_back(json::object({{"id", tag("mavzu_", t)},
                                           {"name", "Masala"},
                                           {"hasMavzucha", false},
                                           {"video", video(t)},
                                           {"mavzuchalar", Json::array()}}));
        return row("test", n,
                   json::object({{"subtype", "toplam"},
                                 {"id", "masala_1"},
                                 {"name", "Masalalar"},
                                 {"emoji", "🧮"},
                                 {"description", ""},
                                 {"status", "published"},
                                 {"topicCount", 4},
                                 {"createdAt", created},
                                 {"topics", topics},
                                 {"price", 0.0},
                                 {"isFree", true}}),
                   "Masalalar");
    }
    // The id inside the data is replaced by the row's before this kind is parsed.
    case 4:
        return row("live_test", n,
                   json::object({{"id", "jt_1"},
                                 {"title", "Jonli"},
                                 {"emoji", "🎯"},
                                 {"status", "scheduled"},
                                 {"startAt", "2024-03-12T10:00:00.000Z"},
                                 {"endAt", "2024-03-12T11:30:00.000Z"},
                                 {"createdAt", created},
                                 {"scheduledAt", "2024-03-11T10:00:00.000Z"},
                                 {"questionCount", 8},
                                 {"questions", questions(8)}}),
                   "Jonli");
    // The data has no id of its own; readRecords copies the row's into it. Most of the size is in
    // two long strings, of 800 and 1200 characters.
    case 5:
        return row(
            "article", n,
            json::object(
                {{"title", "Maqola"},
                 {"status", "published"},
                 {"blocks",
                  Json::array(
                      {json::object({{"type", "text"}, {"value", std::string(800, 'm')}, {"width", 1.0}}),
                       json::object(
                           {{"type", "image"}, {"value", std::string(1200, 'B')}, {"width", 0.5}})})},
                 {"createdAt", created},
                 {"scheduledAt", nullptr},
                 {"subject", "math"}}),
            "Maqola");
    // Of the outer fields, the reader takes only the id for this kind.
    case 6:
        return row("advertisement", n,
                   json::object({{"id", ""},
                                 {"name", "Kitob"},
                                 {"subtitle", "Yangi kitob"},
                                 {"status", "draft"},
                                 {"emoji", "📖"},
                                 {"createdAt", created},
                                 {"reklamaType", "kitob"},
                                 {"audience", "all"},
                                 {"referalCode", "KITOB10"},
                                 {"discountPercent", 10},
                                 {"muddatKun", 7},
                                 {"centerImageKeys", Json::array({"img/1.png", "img/2.png"})}}),
                   "Kitob");
    // Read from the whole row and not from the data alone, as the book below is.
    case 7:
        return row(
            "story", n,
            json::object({{"mediaType", "image"}, {"imageBase64", std::string(1500, 'S')}, {"views", 3}}),
            "Hikoya");
    // With n from 0 up, only remainder 8 comes here.
    default:
        return row("book", n,
                   json::object({{"pdfKey", "books/1.pdf"},
                                 {"pageCount", 120},
                                 {"coverKey", "books/1.jpg"},
                                 {"previewPageIndexes", Json::array({1, 2, 3, 4, 5})}}),
                   "Kitob");
    }
}

// Built on the first call and kept for the process, so both benchmarks parse the same bytes. The
// first call is slow and must stay outside a timed loop; main makes it before the benchmarks run.
const QByteArray &replyText()
{
    static const QByteArray text = [] {
        Json rows = Json::array();
        for (int n = 0; n < kRows; ++n)
            rows.push_back(makeRow(n));
        // Named so that the pointer and the length below come from one string. QByteArray copies
        // the bytes, so the string may go when the lambda returns.
        const std::string dumped = rows.dump();
        return QByteArray(dumped.data(), qsizetype(dumped.size()));
    }();
    return text;
}

// Fits any record with id, likes, rating and views members. It has to run after fromJson, because
// it overwrites what the data gave with the row's values.
template <typename Record> void putRowValues(Record &record, const Json &row)
{
    record.id = json::requiredText(row, "id");
    record.likes = json::truncatedNumber(row, "likes");
    record.rating = json::optionalNumberAsReal(row, "rating").value_or(0);
    // The older-looking key is asked only when views is absent; the rows made here all carry
    // views, so the benchmark takes the first branch.
    record.views = json::isPresent(row, "views") ? json::truncatedNumber(row, "views")
                                                 : json::truncatedNumber(row, "viewCount");
}

// The content stores' reading, every kind in one pass.
qsizetype readRecords(const Json &rows)
{
    // Stands in for data that is absent or not an object, so that such a row is still offered to
    // its parser. It is static because data below may refer to it.
    static const Json empty = Json::object();
    qsizetype read = 0;
    for (const Json &row : rows) {
        if (!row.is_object())
            continue;
        const Json *found = json::find(row, "data");
        // Both sides are const objects of one type, so this binds a reference and copies no tree.
        // The null test has to come before the dereference.
        const Json &data = found && found->is_object() ? *found : empty;
        const std::string type = row.value("type", "");
        // Read from the row, not from its data; only the course and lesson branches use it.
        const QString status = json::optionalText(row, "status", QStringLiteral("draft"));
        // Guards one row at a time: an AppError drops that row from the count and the loop goes
        // on, while other exceptions leave the function.
        try {
            if (type == "course") {
                Course course = Course::fromJson(data);
                putRowValues(course, row);
                // A course keeps its status as a converted value, a lesson as the plain text,
                // hence the two forms of this assignment.
                course.status = courseStatusFromName(status);
                benchmark::DoNotOptimize(course);
            } else if (type == "lesson") {
                Lesson lesson = Lesson::fromJson(data);
                putRowValues(lesson, row);
                lesson.status = status;
                benchmark::DoNotOptimize(lesson);
            } else if (type == "test" && json::optionalText(data, "subtype", QStringLiteral("item")) ==
                                             QLatin1String("toplam")) {
                // This branch has to stand before the plain test one, which would otherwise take
                // these rows as well. A row without a subtype counts as an item and goes on to the
                // next branch.
                TestToplam item = TestToplam::fromJson(data);
                putRowValues(item, row);
                benchmark::DoNotOptimize(item);
            } else if (type == "test") {
                TestItem test = TestItem::fromJson(data);
                putRowValues(test, row);
                benchmark::DoNotOptimize(test);
            } else if (type == "live_test") {
                // The data is const and may be the shared empty object, so the id goes into a
                // copy. Copying the whole tree is part of the time measured.
                Json copy = data;
                copy["id"] = row["id"];
                JonliTest test = JonliTest::fromJson(copy);
                benchmark::DoNotOptimize(test);
            } else if (type == "article") {
                // Copied for the same reason as above; here the two long block strings are copied
                // too.
                Json copy = data;
                copy["id"] = row["id"];
                Article article = Article::fromJson(copy);
                benchmark::DoNotOptimize(article);
            } else if (type == "advertisement") {
                Reklama ad = Reklama::fromJson(data);
                // Set after parsing, so no copy of the data is needed.
                ad.id = json::requiredText(row, "id");
                benchmark::DoNotOptimize(ad);
            } else if (type == "story") {
                // The subject is not taken from the row but fixed here.
                Story story = Story::fromJson(row, json::requiredText(row, "id"), QStringLiteral("math"));
                benchmark::DoNotOptimize(story);
            } else if (type == "book") {
                PdfBook book = PdfBook::fromContentJson(row);
                benchmark::DoNotOptimize(book);
            } else {
                // Skips the count below, so a kind without a branch shows up as a short total in
                // BM_ParseAndRead.
                continue;
            }
            // Reached only once a record has been built without an exception.
            ++read;
        } catch (const AppError &) {
        }
    }
    return read;
}

// The yardstick for BM_ParseAndRead: the same text and the same parse, with no records made.
void BM_BareParse(benchmark::State &state)
{
    const QByteArray &text = replyText();
    for (auto _ : state) {
        // Declared inside the loop, so freeing the tree is timed along with building it, as in the
        // other benchmark.
        Json rows = json::parse(text);
        benchmark::DoNotOptimize(rows);
    }
    // Lets the library report rows per second: 40 iterations count as 200000 items.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ParseAndRead(benchmark::State &state)
{
    const QByteArray &text = replyText();
    for (auto _ : state) {
        // Parsed anew in each pass, so the difference from BM_BareParse is the cost of reading the
        // records.
        const Json rows = json::parse(text);
        const qsizetype read = readRecords(rows);
        // Rows that were dropped would make the reading look cheaper than it is, so a short count
        // is reported as an error.
        if (read != kRows)
            state.SkipWithError("a row did not read");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The unit changes only the console table; RatioReporter works from the accumulated seconds.
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndRead)->Unit(benchmark::kMillisecond);

// Keeps the mean time of each run so that the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Called with finished runs as the benchmarks go. Aggregates such as a mean or deviation are
    // left out, and runs without iterations are too, which keeps the division valid. With
    // repetitions, the last one replaces those before it.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The base class prints the usual table; without this call the override would silence it.
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
    }
    // Seconds per iteration under the benchmark's function name: 2 s over 40 iterations are kept
    // as 0.05.
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Asking for the size also builds the reply, which keeps that work out of the first
    // benchmark's time.
    std::printf("reply: %d rows, %lld bytes\n", kRows, static_cast<long long>(replyText().size()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These keys have to match the registered function names. A benchmark left out by a filter has
    // no entry, and the lookup then gives 0.
    const double parse = reporter.seconds["BM_BareParse"];
    const double records = reporter.seconds["BM_ParseAndRead"];
    // Needs both times, so a filtered run prints no ratio. With 0.05 s and 0.08 s for 5000 rows it
    // prints 10.00 us, 16.00 us and ratio 1.60.
    if (parse > 0 && records > 0)
        std::printf("per row: bare parse %.2f us, parse and read into records %.2f us, ratio %.2f\n",
                    parse / kRows * 1e6, records / kRows * 1e6, records / parse);
    benchmark::Shutdown();
    return 0;
}
