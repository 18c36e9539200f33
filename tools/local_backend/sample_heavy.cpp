// Replies of real sizes for the hold benchmark: a teacher with years of data.
#include "content_rows.h"
#include "sample_data.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <string>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;
using namespace content_rows;

// The length of three separate lists: contents, notifications and subscribers. The contents get
// one more row for the photo test.
constexpr int kRows = 50000;
// 40 groups of 25 pupils make 1,000 pupils, and 400 days each make 400,000 marks in the journal
// reply.
constexpr int kGroups = 40;
constexpr int kPupils = 25;
constexpr int kDays = 400;
constexpr int kPhotoQuestions = 10;

std::string n(int i)
{
    return std::to_string(i);
}

// Everything that varies follows from the index, so the journal and the subscriber list agree: u0
// to u999 are the journal's pupils and also the first thousand subscribers. Adding 1000000 keeps
// the phone's tail at seven digits: index 42 gives +998901000042.
Json pupil(int i)
{
    return Json{{"id", "u" + n(i)},
                {"userCode", "U" + n(i)},
                {"firstName", "Ali"},
                {"lastName", "Valiyev " + n(i)},
                {"phone", "+99890" + n(1000000 + i)},
                {"joinedAt", "2024-01-01T00:00:00.000Z"},
                {"activityStats",
                 {{"totalSessions", i % 9},
                  {"totalMinutes", 3 + i % 40},
                  {"lastActiveWeekDays", i % 8},
                  {"level", "fire"}}}};
}

// A phone photo: 4000 × 3000, JPEG, Base64.
std::string photoBase64()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 4000, 3000);
    fill.setColorAt(0, QColor(40, 90, 160));
    fill.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(image.rect(), fill);
    // The rectangles add edges and colours that a smooth gradient lacks, which makes the JPEG
    // larger. Their places come from the index, not from chance, so every run draws the same
    // picture: number 50 starts at x 850, y 2650.
    for (int i = 0; i < 400; ++i)
        painter.fillRect((i * 97) % 4000, (i * 53) % 3000, 60 + i % 90, 40 + i % 70,
                         QColor((i * 37) % 255, (i * 71) % 255, (i * 13) % 255));
    // Painting ends before the image is read for saving.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes.toBase64().toStdString();
}

Json contents()
{
    Json rows = Json::array();
    static const char *const statuses[] = {"published", "draft", "scheduled", "archived"};
    for (int i = 0; i < kRows; ++i) {
        // A fresh value for each row, so a scheduledAt set for one row does not carry over to the
        // next.
        Common c;
        // The status moves on only after a full round of kinds, so each kind meets the four
        // statuses in turn. Taking i % 4 would tie kinds to certain statuses whenever kKinds
        // shares a factor with four.
        c.status = statuses[(i / kKinds) % 4];
        if (c.status == "scheduled")
            c.scheduledAt = "2027-01-10T09:00:00.000";
        const std::string id = "h" + n(i);
        const std::string title = "Mavzu " + n(i);
        rows.push_back(ofKind(i % kKinds, id, title, c));
    }
    // The test whose composer the benchmark opens: ten questions, each with a phone photo; a draft,
    // which the library offers to edit.
    Common draft;
    draft.status = "draft";
    Json photos = test("photo_test", "Rasmli test", draft, kPhotoQuestions);
    // Encoded once, since drawing and compressing 12 million pixels is slow, but copied into each
    // question, so the reply carries the full text ten times.
    const std::string photo = photoBase64();
    Json questions = Json::array();
    for (int q = 0; q < kPhotoQuestions; ++q)
        questions.push_back(
            Json{{"id", "pq" + n(q)},
                 {"text", "Rasmdagi shakl " + n(q)},
                 {"imageEmoji", ""},
                 {"imageBase64", photo},
                 {"type", "textVariants"},
                 {"answers",
                  Json::array({Json{{"id", "a"}, {"text", "A"}, {"imageEmoji", ""}, {"imageBase64", ""}},
                               Json{{"id", "b"}, {"text", "B"}, {"imageEmoji", ""}, {"imageBase64", ""}}})},
                 {"correctIndex", 0},
                 {"ball", 1},
                 {"multiChoice", false},
                 {"correctIndexes", Json::array()},
                 {"difficulty", 2}});
    // Replaces the questions of the built test; the count is written along with them so that it
    // matches the list.
    photos["data"]["questions"] = std::move(questions);
    photos["data"]["questionCount"] = kPhotoQuestions;
    // Placed first, ahead of the 50,000 ordinary rows.
    rows.insert(rows.begin(), std::move(photos));
    return rows;
}

Json journal()
{
    Json rows = Json::array();
    for (int g = 0; g < kGroups; ++g) {
        Json students = Json::array();
        for (int p = 0; p < kPupils; ++p)
            students.push_back(pupil(g * kPupils + p));
        Json dates = Json::array();
        // Dates use months of 28 days and years of 336, so each one exists in the calendar and
        // none repeats. Day 0 is 2023-01-01, day 300 is 2023-11-21, day 336 is 2024-01-01 and the
        // last, day 399, is 2024-03-08. The zero is added below 9 because the printed number is
        // one higher.
        for (int d = 0; d < kDays; ++d)
            dates.push_back("20" + n(23 + d / 336) + "-" + (d / 28 % 12 < 9 ? "0" : "") + n(1 + d / 28 % 12) +
                            "-" + (d % 28 < 9 ? "0" : "") + n(1 + d % 28));
        // Each pupil's marks by day, as the grid reads them.
        Json attendance = Json::object();
        for (int p = 0; p < kPupils; ++p) {
            Json marks = Json::object();
            // Marks are keyed by the very strings in dates. Every fifth day is "Y", shifted by
            // pupil: the first pupil has it on days 0 and 5, the fourth on days 2 and 7.
            for (int d = 0; d < kDays; ++d)
                marks[dates[d].get<std::string>()] = (p + d) % 5 == 0 ? "Y" : "B";
            // The key must equal the id that pupil() gives for the same index: group 2, pupil 3 is
            // u53 in both.
            attendance["u" + n(g * kPupils + p)] = std::move(marks);
        }
        rows.push_back(Json{{"id", "hg" + n(g)},
                            {"type", "journal_class"},
                            {"title", "Guruh " + n(g)},
                            {"data",
                             {{"name", "Guruh " + n(g)},
                              {"students", students},
                              {"attendanceDates", dates},
                              {"attendance", attendance}}}});
    }
    return rows;
}

Json notifications()
{
    static const char *const cats[] = {"sotuvlar", "oquvchilar", "tizim", "jonli", "tolov", "boshqa"};
    Json rows = Json::array();
    // Three divides six, so the read flag goes with the category: "sotuvlar" and "jonli" rows are
    // read, the other four unread.
    for (int i = 0; i < kRows; ++i)
        rows.push_back(Json{{"id", "hn" + n(i)},
                            {"cat", cats[i % 6]},
                            {"title", "Sotuv " + n(i)},
                            {"body", "Yangi xarid: Mavzu " + n(i)},
                            {"createdAt", "2024-05-01T10:00:00Z"},
                            {"isRead", i % 3 == 0}});
    return rows;
}

Json subscribers()
{
    Json rows = Json::array();
    for (int i = 0; i < kRows; ++i)
        rows.push_back(pupil(i));
    return rows;
}

// The list is turned into text once, at install, so a request does not pay for building or dumping
// it.
void serve(FakeBackend &backend, const char *route, const Json &list)
{
    // With a charset, so the server sends the text as it is instead of compressing it slowly.
    backend.onText(QStringLiteral("GET"), QLatin1String(route), 200, QByteArray::fromStdString(list.dump()),
                   "application/json; charset=utf-8");
}

} // namespace

void installHeavy(FakeBackend &backend)
{
    // Each list is a temporary that is freed when its call ends, so the large JSON trees are not
    // all in memory together.
    serve(backend, "/contents/my", contents());
    serve(backend, "/contents/my/journal", journal());
    serve(backend, "/notifications", notifications());
    serve(backend, "/teacher/subscribers", subscribers());
}

} // namespace sample
