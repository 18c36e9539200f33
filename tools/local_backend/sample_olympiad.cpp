// Arithmetic sets and olympiads: created sets are kept, an assignment holds a monitor record that
// moves from waiting to started to finished on the teacher's start and finish, the pupils of a
// started olympiad get on a little at every look, and the results are a small fixed PDF.
#include "sample_data.h"

#include <map>
#include <memory>
#include <mutex>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// Both paths stand without a trailing slash: exact routes use them as they are, prefix routes
// append the slash, and handlers cut size() + 1 characters to drop it again.
const QString kSets = QStringLiteral("/mental-arifmetika/sets");
const QString kAssignments = QStringLiteral("/mental-arifmetika/assignments");

const char *kPupils[] = {"Dilnoza Karimova", "Jasur Aliyev",   "Madina Rahimova", "Sardor Tursunov",
                         "Nilufar Qodirova", "Bekzod Azizov",  "Sevara Nazarova", "Otabek Yusupov",
                         "Malika Ergasheva", "Shoxrux Olimov", "Zarina Hamidova", "Aziz Rustamov"};
// Must not exceed the number of names in kPupils, which pupilAt indexes directly. The last index
// is also special there: that pupil never begins.
constexpr int kPupilCount = 12;

// One assignment with its simulated progress. The row is what the assignment list returns; the
// other fields drive the monitor record.
struct Olympiad {
    Json row;
    std::string setId;
    // Comes from the chainCount of the assignment's first set when that set is stored, otherwise
    // it stays 10.
    int chains = 10;
    // Counts monitor requests and serves as the clock of the simulation: it fills the waiting room
    // before the start and moves the pupils on afterwards.
    int looks = 0;
    bool started = false;
    bool finished = false;
};

// Shared by all the olympiad handlers, each of which takes the lock before touching the maps, the
// order or the counter.
struct State {
    std::mutex lock;
    std::map<std::string, Json> sets;
    // Assignment ids in order of creation, which the map, sorted by key, would lose. Every id here
    // needs an entry in olympiads, because the list handler reads with operator[] and would
    // otherwise insert a blank one.
    std::vector<std::string> order;
    std::map<std::string, Olympiad> olympiads;
    // One counter serves both sets and assignments, so the numbers within one kind can have gaps:
    // set1 may be followed by ma102.
    int next = 1;
};

// How far pupil i has got after `looks` looks at a started olympiad.
Json pupilAt(int i, const Olympiad &o)
{
    // Paces repeat as 1, 2, 3, and odd indexes get one chain ahead. After 3 looks pupil 0 has 3 *
    // 1 / 2 = 1 chain, pupil 1 has 3 * 2 / 2 + 1 = 4 and pupil 2 has 9 / 2 = 4, capped at the
    // olympiad's chains.
    const int pace = 1 + i % 3;
    const int done = i == kPupilCount - 1 ? 0 : std::min(o.chains, o.looks * pace / 2 + i % 2);
    const bool complete = done >= o.chains;
    // Finishing the olympiad turns partial work into completed, but a pupil with no chains done
    // stays not_started even then.
    const std::string status = o.finished || complete ? (done > 0 ? "completed" : "not_started")
                               : done > 0             ? "in_progress"
                                                      : "not_started";
    // Only pupils 1, 5 and 9 make mistakes: with 4 chains done they have 1 + 4 / 4 = 2 errors,
    // leaving 2 correct.
    const int errors = done == 0 ? 0 : (i % 4 == 1 ? 1 + done / 4 : 0);
    return Json{{"studentName", kPupils[i]},
                {"status", status},
                {"chainsDone", done},
                {"totalChains", o.chains},
                {"correct", std::max(0, done - errors)},
                {"errors", errors}};
}

// Reading the monitor changes the record, so the caller must hold the state lock and pass the
// stored olympiad, not a copy.
Json monitorOf(Olympiad &o)
{
    // Counted before the pupils are computed, so the first request after a start already shows
    // look 1. A finished olympiad is no longer counted, which freezes its results.
    if (o.started && !o.finished)
        ++o.looks;
    // While waiting, readyCount does the counting itself with the old value: the first two
    // requests give 7, the third 8, and the eleventh reaches the full 12.
    Json record{{"title", o.row.value("title", "Olimpiada")},
                {"started", o.started},
                {"finished", o.finished},
                {"setId", o.setId},
                // Pupils join by the link while the room waits.
                {"readyCount", o.started ? kPupilCount : std::min(kPupilCount, 7 + o.looks++ / 2)},
                {"totalStudents", kPupilCount},
                {"maxParticipants", 500}};
    // A waiting olympiad has no finishedCount, totalChains or students keys at all.
    if (!o.started)
        return record;
    Json students = Json::array();
    int finished = 0;
    for (int i = 0; i < kPupilCount; ++i) {
        Json pupil = pupilAt(i, o);
        finished += pupil["status"] == "completed";
        students.push_back(std::move(pupil));
    }
    // The best go first, as the backend ranks them.
    std::stable_sort(students.begin(), students.end(), [](const Json &a, const Json &b) {
        // Pupils with equal scores keep their kPupils order because the sort is stable, so tied
        // rows do not swap places between requests.
        return a["correct"].get<int>() > b["correct"].get<int>();
    });
    record["finishedCount"] = finished;
    record["totalChains"] = o.chains;
    record["students"] = std::move(students);
    return record;
}

// "/mental-arifmetika/assignments/<id>/<action>": the id and the action, or nothing.
std::optional<std::pair<std::string, std::string>> idAndAction(const FakeBackend::Request &request)
{
    // "ma1/monitor" gives two parts and is accepted; "ma1" or "ma1/a/b" gives one or three and
    // yields nothing, so the handlers pass the request on.
    const QStringList parts = request.route.mid(kAssignments.size() + 1).split(QLatin1Char('/'));
    if (parts.size() != 2)
        return std::nullopt;
    return std::make_pair(parts[0].toStdString(), parts[1].toStdString());
}

// A small PDF of the results: one page with a line of text in a built-in font.
QByteArray resultsPdf()
{
    const QByteArray text = "BT /F1 18 Tf 72 760 Td (Olimpiada natijalari) Tj ET";
    // An object's number is its position here plus one, and references such as "4 0 R" rely on
    // that, so reordering or inserting entries means renumbering them. The stream length is
    // measured from the text and follows its changes.
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the cross-reference table needs the byte
        // position where each object begins.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table holds six entries: the free entry 0 and the five objects. Each entry must be
    // exactly 20 bytes, so the zero padding and the space before the newline have to stay.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

void installOlympiads(FakeBackend &backend)
{
    // Each handler captures its own copy of this pointer, which keeps the state alive after
    // installOlympiads returns.
    auto state = std::make_shared<State>();
    // The two olympiads the dashboard lists as active: one waiting, one running.
    for (const auto &[id, title, started] :
         {std::tuple{"ma1", "Bahor olimpiadasi", false}, std::tuple{"ma2", "Tezkor hisob", true}}) {
        Olympiad o;
        o.row = Json{{"id", id},
                     {"title", title},
                     {"isOlympiad", true},
                     {"status", "active"},
                     {"finishedAt", nullptr}};
        // No set is stored under these ids, so the set route passes on a request for "set-ma1",
        // and chains keeps its default.
        o.setId = std::string("set-") + id;
        o.started = started;
        // Gives the running olympiad a head start: its first monitor request makes this 4, so
        // pupil 2 already shows 4 * 3 / 2 = 6 of 10 chains.
        o.looks = started ? 3 : 0;
        state->olympiads[id] = o;
        state->order.push_back(id);
    }

    backend.on(QStringLiteral("POST"), kSets, [state](const FakeBackend::Request &request) {
        Json set = request.json();
        if (!set.is_object() || !set.contains("title"))
            return FakeBackend::json(400, Json{{"message", "title kerak"}});
        std::lock_guard guard(state->lock);
        const std::string id = "set" + std::to_string(state->next++);
        // Replaces any id the client sent, so the stored body always agrees with its map key.
        set["id"] = id;
        state->sets[id] = set;
        return FakeBackend::json(201, set);
    });
    // One stored set; any other path under the sets (their PDFs) belongs to another family.
    backend.onPrefix(QStringLiteral("GET"), kSets + QLatin1Char('/'),
                     [state](const FakeBackend::Request &request) {
                         const QString rest = request.route.mid(kSets.size() + 1);
                         std::lock_guard guard(state->lock);
                         // The count check comes before operator[] below, which would otherwise
                         // create an empty set for an unknown id.
                         if (rest.contains(QLatin1Char('/')) || !state->sets.count(rest.toStdString()))
                             return FakeBackend::passOn();
                         return FakeBackend::json(200, state->sets[rest.toStdString()]);
                     });

    backend.on(QStringLiteral("POST"), kAssignments, [state](const FakeBackend::Request &request) {
        const Json body = request.json();
        // The order of these checks matters: body is const, and operator[] on a const object
        // requires the key to exist.
        if (!body.is_object() || !body.contains("setIds") || !body["setIds"].is_array() ||
            body["setIds"].empty())
            return FakeBackend::json(400, Json{{"message", "setIds kerak"}});
        std::lock_guard guard(state->lock);
        // Numbers start above 100, which keeps new ids clear of the seeded ma1 and ma2.
        const std::string id = "ma" + std::to_string(100 + state->next++);
        Olympiad o;
        // Only the first set counts; further ids are ignored, and a first element that is not a
        // string leaves setId empty.
        o.setId = body["setIds"][0].is_string() ? body["setIds"][0].get<std::string>() : std::string();
        if (const auto set = state->sets.find(o.setId); set != state->sets.end())
            o.chains = set->second.value("chainCount", 10);
        const bool isOlympiad = body.value("isOlympiad", false);
        o.row = Json{{"id", id},
                     {"title", body.value("title", "")},
                     {"isOlympiad", isOlympiad},
                     {"status", "active"},
                     {"finishedAt", nullptr}};
        state->olympiads[id] = o;
        state->order.push_back(id);
        return FakeBackend::json(201, o.row);
    });
    backend.on(QStringLiteral("GET"), kAssignments, [state](const FakeBackend::Request &) {
        std::lock_guard guard(state->lock);
        Json rows = Json::array();
        for (const std::string &id : state->order)
            rows.push_back(state->olympiads[id].row);
        return FakeBackend::json(200, rows);
    });
    backend.onPrefix(QStringLiteral("DELETE"), kAssignments + QLatin1Char('/'),
                     [state](const FakeBackend::Request &request) {
                         const std::string id = request.route.mid(kAssignments.size() + 1).toStdString();
                         std::lock_guard guard(state->lock);
                         // The whole remainder is taken as the id, so a deeper path matches
                         // nothing and is passed on. The order list is touched only after a real
                         // removal, keeping both containers in step.
                         if (!state->olympiads.erase(id))
                             return FakeBackend::passOn();
                         std::erase(state->order, id);
                         return FakeBackend::json(200, Json::object());
                     });
    backend.onPrefix(QStringLiteral("GET"), kAssignments + QLatin1Char('/'),
                     [state](const FakeBackend::Request &request) {
                         const auto asked = idAndAction(request);
                         std::lock_guard guard(state->lock);
                         if (!asked || !state->olympiads.count(asked->first))
                             return FakeBackend::passOn();
                         // A reference, because monitorOf advances the look counter in the stored
                         // record.
                         Olympiad &o = state->olympiads[asked->first];
                         if (asked->second == "monitor")
                             return FakeBackend::json(200, monitorOf(o));
                         // The PDF is the same for every known olympiad, whether or not it has
                         // started.
                         if (asked->second != "results-pdf")
                             return FakeBackend::passOn();
                         FakeBackend::Response pdf;
                         pdf.body = resultsPdf();
                         pdf.contentType = "application/pdf";
                         return pdf;
                     });
    backend.onPrefix(QStringLiteral("POST"), kAssignments + QLatin1Char('/'),
                     [state](const FakeBackend::Request &request) {
                         const auto asked = idAndAction(request);
                         std::lock_guard guard(state->lock);
                         if (!asked || !state->olympiads.count(asked->first))
                             return FakeBackend::passOn();
                         Olympiad &o = state->olympiads[asked->first];
                         if (asked->second == "start") {
                             o.started = true;
                             // Drops the looks counted while waiting, so the pupils begin from the
                             // start of the simulation.
                             o.looks = 0;
                         } else if (asked->second == "finish") {
                             // Set here too, so that an olympiad finished without a start still
                             // gets past the early return in monitorOf and lists its pupils.
                             o.started = true;
                             o.finished = true;
                             // The row is changed as well as the flag because the assignment list
                             // returns only the row.
                             o.row["status"] = "finished";
                             o.row["finishedAt"] =
                                 QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
                         } else {
                             return FakeBackend::passOn();
                         }
                         return FakeBackend::json(
                             200,
                             Json{{"id", asked->first}, {"started", o.started}, {"finished", o.finished}});
                     });
}

} // namespace sample
