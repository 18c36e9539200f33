/*
 * Replays ApiService's calls for homework, payments, attendance, live sessions, mental arithmetic
 * and answer keys against a fake backend. Four tables hold the expected requests, served replies
 * and expected outcomes; each feeds its own data-driven test, which runs a row normally and then
 * checks how the same call reports a refusal. Separate tests cover rules that span calls: a 401
 * during the live-session lookup signs the teacher out, ids are encoded into one path segment, and
 * empty live-session ids are stopped before a request is made.
 */
#include "op_case.h"

#include "support/test_main.h"

#include <QSignalSpy>

namespace {

using ops::Json;
using ops::OpCase;

// Builds the id and date lists for the rows from UTF-8 literals. The rows store the result in a
// named local, which stays alive in the coroutine frame while the call is suspended.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Optional texts are passed as empty strings here, and an empty one drops its key: the first
// payment row passes "" for subject and note, and neither "subjectName" nor "note" appears.
// Amounts go out as floating point, so 5000 is expected as 5000.0.
const std::vector<OpCase> &journalCases()
{
    // "text:" marks a result that is a string, so an empty string shows as "text:" and cannot be
    // confused with "none". A warning template that is missing or null reads as that empty string.
    // The reminder flag reads as false when its key is missing, but an empty body is a TypeError,
    // as there is no object to look in.
    static const std::vector<OpCase> cases = {
        {"createHomework without note",
         [](ApiService &api) -> Task<QString> {
             // A deadline in local time is written without a zone mark and with three digits of
             // milliseconds: 18:30 plus 250 ms becomes "18:30:00.250". The empty note at the end
             // of the call leaves "izoh" out of the body.
             const QDateTime deadline(QDate(2024, 5, 20), QTime(18, 30, 0, 250));
             // The number of pupils is an argument of its own beside the list, so a caller has to
             // keep the two in step; here both say 2.
             const QStringList pupils = texts({"p1", "p2"});
             co_return ops::render(co_await api.createHomework(
                 QStringLiteral("g1"), QStringLiteral("7-A"), QStringLiteral("c1"), QStringLiteral("Kasrlar"),
                 QStringLiteral("test"), deadline, pupils, 2, QString()));
         },
         "POST", "/homework",
         R"({"guruhId":"g1","guruhName":"7-A","contentId":"c1","contentName":"Kasrlar","contentType":"test","deadline":"2024-05-20T18:30:00.250","studentIds":["p1","p2"],"studentCount":2})",
         201, R"({"id":"h1"})", R"({"id":"h1"})"},
        {"createHomework with note, UTC deadline",
         [](ApiService &api) -> Task<QString> {
             // A UTC deadline keeps its time and gains a "Z", giving "13:00:00.000Z". The
             // milliseconds are written even when they are zero. Dropping the "Z" would make the
             // server read the same digits as local time.
             const QDateTime deadline(QDate(2024, 5, 20), QTime(13, 0), Qt::UTC);
             const QStringList pupils = texts({"p1"});
             co_return ops::render(co_await api.createHomework(
                 QStringLiteral("g1"), QStringLiteral("7-A"), QStringLiteral("c1"), QStringLiteral("Kasrlar"),
                 QStringLiteral("lesson"), deadline, pupils, 1, QStringLiteral("Tez")));
         },
         "POST", "/homework",
         R"({"guruhId":"g1","guruhName":"7-A","contentId":"c1","contentName":"Kasrlar","contentType":"lesson","deadline":"2024-05-20T13:00:00.000Z","studentIds":["p1"],"studentCount":1,"izoh":"Tez"})",
         201, R"({"id":"h2"})", R"({"id":"h2"})"},
        {"getHomeworks", OP(getHomeworks()), "GET", "/homework", "", 200, R"([{"id":"h1"}])",
         R"([{"id":"h1"}])"},
        {"deleteHomework", OP_VOID(deleteHomework("h1")), "DELETE", "/homework/h1", "", 200, "", "done"},
        {"getHomeworkStats", OP(getHomeworkStats("h1")), "GET", "/homework/h1/stats", "", 200,
         R"({"done":3})", R"({"done":3})"},
        {"giveAssignmentStar", OP(giveAssignmentStar("h1", "p1")), "POST",
         "/teacher/assignments/h1/students/p1/give-star", "{}", 200, R"({"stars":1})", R"({"stars":1})"},
        {"warnAssignmentStudent", OP(warnAssignmentStudent("h1", "p1", "Vazifani bajaring")), "POST",
         "/teacher/assignments/h1/students/p1/warn", R"({"message":"Vazifani bajaring"})", 200,
         R"({"ok":true})", R"({"ok":true})"},
        {"createJournalPayment whole amount, no subject or note",
         OP(createJournalPayment("g1", "gs1", "", 5000, "2024-05-01", "2024-05-01", "2024-05-31", "")),
         "POST", "/journal-payments",
         R"({"groupId":"g1","guruhStudentId":"gs1","amount":5000.0,"paidDate":"2024-05-01","validFrom":"2024-05-01","validUntil":"2024-05-31"})",
         201, R"({"id":"r1"})", R"({"id":"r1"})"},
        {"createJournalPayment every key",
         OP(createJournalPayment("g1", "gs1", "Matematika", 125000.5, "2024-05-01", "2024-05-01",
                                 "2024-05-31", "naqd")),
         "POST", "/journal-payments",
         R"({"groupId":"g1","guruhStudentId":"gs1","subjectName":"Matematika","amount":125000.5,"paidDate":"2024-05-01","validFrom":"2024-05-01","validUntil":"2024-05-31","note":"naqd"})",
         201, R"({"id":"r1"})", R"({"id":"r1"})"},
        {"getJournalPayments", OP(getJournalPayments("g1")), "GET", "/journal-payments/group/g1", "", 200,
         "[]", "[]"},
        {"getJournalPaymentsDebtReport", OP(getJournalPaymentsDebtReport("g1")), "GET",
         "/journal-payments/group/g1/debt-report", "", 200, R"([{"debt":1}])", R"([{"debt":1}])"},
        {"warnDebtors both flags false",
         [](ApiService &api) -> Task<QString> {
             // Flags that are false are still sent. The reply is handed on as it came, including
             // the zero counts.
             const QStringList ids = texts({"gs1", "gs2"});
             co_return ops::render(co_await api.warnDebtors(QStringLiteral("g1"), ids, false, false));
         },
         "POST", "/journal-payments/group/g1/warn-debtors",
         R"({"guruhStudentIds":["gs1","gs2"],"sendToParent":false,"sendToGroup":false})", 200,
         R"({"groupSent":0,"parentSent":0})", R"({"groupSent":0,"parentSent":0})"},
        {"warnDebtors to group only",
         [](ApiService &api) -> Task<QString> {
             // This row fixes the argument order: the third argument is the group flag and the
             // fourth the parent flag, although the body names the parent first. With both flags
             // equal, as in the row above, swapped arguments would go unnoticed.
             const QStringList ids = texts({"gs1"});
             co_return ops::render(co_await api.warnDebtors(QStringLiteral("g1"), ids, true, false));
         },
         "POST", "/journal-payments/group/g1/warn-debtors",
         R"({"guruhStudentIds":["gs1"],"sendToParent":false,"sendToGroup":true})", 200, R"({"groupSent":1})",
         R"({"groupSent":1})"},
        {"getAutoReminderEnabled", OP(getAutoReminderEnabled("g1")), "GET",
         "/journal-payments/group/g1/auto-reminder", "", 200, R"({"enabled":true})", "true"},
        {"getAutoReminderEnabled absent", OP(getAutoReminderEnabled("g1")), "GET",
         "/journal-payments/group/g1/auto-reminder", "", 200, "{}", "false"},
        {"getAutoReminderEnabled empty body", OP(getAutoReminderEnabled("g1")), "GET",
         "/journal-payments/group/g1/auto-reminder", "", 200, "", "TypeError"},
        {"setAutoReminderEnabled", OP_VOID(setAutoReminderEnabled("g1", true)), "PATCH",
         "/journal-payments/group/g1/auto-reminder", R"({"enabled":true})", 200, "", "done"},
        {"getWarningTemplate", OP(getWarningTemplate("g1")), "GET",
         "/journal-payments/group/g1/warning-template", "", 200, R"({"subjectText":"Ingliz tili"})",
         "text:Ingliz tili"},
        {"getWarningTemplate absent", OP(getWarningTemplate("g1")), "GET",
         "/journal-payments/group/g1/warning-template", "", 200, "{}", "text:"},
        {"getWarningTemplate null", OP(getWarningTemplate("g1")), "GET",
         "/journal-payments/group/g1/warning-template", "", 200, R"({"subjectText":null})", "text:"},
        {"setWarningTemplate", OP_VOID(setWarningTemplate("g1", "Fizika")), "PATCH",
         "/journal-payments/group/g1/warning-template", R"({"subjectText":"Fizika"})", 200, "", "done"},
        {"getAttendanceArchives", OP(getAttendanceArchives("g1")), "GET", "/attendance-archives/group/g1", "",
         200, R"([{"id":"a1"}])", R"([{"id":"a1"}])"},
        {"getAttendanceArchiveDetail", OP(getAttendanceArchiveDetail("a1")), "GET", "/attendance-archives/a1",
         "", 200, R"({"id":"a1"})", R"({"id":"a1"})"},
        {"notifyAttendance",
         [](ApiService &api) -> Task<QString> {
             // Dates travel as the caller's text, in the given order; the call neither parses nor
             // sorts them.
             const QStringList dates = texts({"2024-05-01", "2024-05-03"});
             co_await api.notifyAttendance(QStringLiteral("g1"), dates);
             co_return QStringLiteral("done");
         },
         "POST", "/attendance-telegram/notify", R"({"guruhId":"g1","dates":["2024-05-01","2024-05-03"]})",
         200, "", "done"},
        {"createParentLinkCode", OP(createParentLinkCode("gs1")), "POST",
         "/attendance-telegram/parent-link-code", R"({"guruhStudentId":"gs1"})", 200,
         R"({"deepLink":"l","botEnabled":true})", R"({"deepLink":"l","botEnabled":true})"},
        {"setParentInfo", OP_VOID(setParentInfo("gs1", "Karim Aliyev", "+998901234567")), "POST",
         "/attendance-telegram/parent-info",
         R"({"guruhStudentId":"gs1","parentFullName":"Karim Aliyev","parentPhone":"+998901234567"})", 200,
         "{}", "done"},
        {"getParentTelegramStatus", OP(getParentTelegramStatus("gs1")), "GET",
         "/attendance-telegram/parent-status/gs1", "", 200, R"({"linked":false})", R"({"linked":false})"},
        {"getGroupTelegramStatus", OP(getGroupTelegramStatus("g1")), "GET",
         "/attendance-telegram/group-status/g1", "", 200, R"({"linked":true})", R"({"linked":true})"},
        {"sendStudentMessage", OP_VOID(sendStudentMessage("p1", "Vali", "g1", "Ertaga dars bor")), "POST",
         "/student-messages",
         R"({"studentId":"p1","studentName":"Vali","guruhId":"g1","message":"Ertaga dars bor"})", 201, "{}",
         "done"},
        {"sendTestResults",
         [](ApiService &api) -> Task<QString> {
             // Subjects and results are passed as ready JSON and placed in the body unchanged, so
             // a score of 8.5 stays a number.
             const Json subjects = Json::parse(R"(["Matematika"])");
             const Json results = Json::parse(R"([{"studentId":"p1","score":8.5}])");
             co_await api.sendTestResults(QStringLiteral("g1"), subjects, results);
             co_return QStringLiteral("done");
         },
         "POST", "/test-results",
         R"({"groupId":"g1","subjects":["Matematika"],"results":[{"studentId":"p1","score":8.5}]})", 201, "",
         "done"},
        {"getGroupStatistics", OP(getGroupStatistics("g1")), "GET", "/teacher/groups/g1/statistics", "", 200,
         R"({"avg":4.5})", R"({"avg":4.5})"},
    };
    return cases;
}

// The lookup by content separates "there is no session" from "the question could not be answered".
// A 404 gives "none", as does a 200 whose body is empty, a list, not JSON, or an object without a
// usable id; a 503 stays an ApiException, so an outage is not mistaken for a session that was
// never created.
const std::vector<OpCase> &liveCases()
{
    // An id is usable only as a nonempty string: {"id":7} and {"id":""} both count as no session.
    // The HTML row sets the last, optional column, the content type of the reply. For similar
    // problems the call returns the inner "matches" list, with a missing or null one read as [],
    // but a match that is not an object is a TypeError. The cover call likewise unwraps its URL
    // and rejects a number in its place.
    static const std::vector<OpCase> cases = {
        {"createLiveSession", OP(createLiveSession("jt_1", "triggered")), "POST", "/live-session",
         R"({"contentId":"jt_1","mode":"triggered"})", 201, R"({"id":"ls1","status":"waiting"})",
         R"({"id":"ls1","status":"waiting"})"},
        {"createLiveSession empty body", OP(createLiveSession("jt_1", "open")), "POST", "/live-session",
         R"({"contentId":"jt_1","mode":"open"})", 201, "", "TypeError"},
        {"getLiveSessionByContent", OP(getLiveSessionByContent("jt_1")), "GET", "/live-session/content/jt_1",
         "", 200, R"({"id":"ls1"})", R"({"id":"ls1"})"},
        {"getLiveSessionByContent empty", OP(getLiveSessionByContent("jt_1")), "GET",
         "/live-session/content/jt_1", "", 200, "", "none"},
        {"getLiveSessionByContent 404", OP(getLiveSessionByContent("jt_1")), "GET",
         "/live-session/content/jt_1", "", 404, R"({"message":"not found"})", "none"},
        {"getLiveSessionByContent list", OP(getLiveSessionByContent("jt_1")), "GET",
         "/live-session/content/jt_1", "", 200, "[1]", "none"},
        {"getLiveSessionByContent not json", OP(getLiveSessionByContent("jt_1")), "GET",
         "/live-session/content/jt_1", "", 200, "<html>", "none", "text/html"},
        {"getLiveSessionByContent without id", OP(getLiveSessionByContent("jt_1")), "GET",
         "/live-session/content/jt_1", "", 200, R"({"status":"active"})", "none"},
        {"getLiveSessionByContent numeric id", OP(getLiveSessionByContent("jt_1")), "GET",
         "/live-session/content/jt_1", "", 200, R"({"id":7})", "none"},
        {"getLiveSessionByContent empty id", OP(getLiveSessionByContent("jt_1")), "GET",
         "/live-session/content/jt_1", "", 200, R"({"id":""})", "none"},
        {"getLiveSessionByContent server error", OP(getLiveSessionByContent("jt_1")), "GET",
         "/live-session/content/jt_1", "", 503, R"({"message":"later"})", "ApiException(503): later"},
        {"startLiveSession", OP(startLiveSession("ls1")), "POST", "/live-session/ls1/start", "{}", 200,
         R"({"status":"running"})", R"({"status":"running"})"},
        {"endLiveSession", OP(endLiveSession("ls1")), "POST", "/live-session/ls1/end", "{}", 200,
         R"({"status":"ended"})", R"({"status":"ended"})"},
        {"getLiveMonitorData", OP(getLiveMonitorData("ls1")), "GET", "/live-session/ls1/monitor", "", 200,
         R"({"participants":[],"counts":{}})", R"({"participants":[],"counts":{}})"},
        {"getLiveStudentDetail", OP(getLiveStudentDetail("ls1", "p1")), "GET",
         "/live-session/ls1/student/p1/detail", "", 200, R"({"answers":[]})", R"({"answers":[]})"},
        {"getLiveResultsByContent", OP(getLiveResultsByContent("jt_1")), "GET",
         "/live-session/content/jt_1/results", "", 200, R"({"results":[],"questionCount":5})",
         R"({"results":[],"questionCount":5})"},
        {"checkSimilarMasala", OP(checkSimilarMasala("2+2=?")), "POST", "/teacher/masalalar-search/check",
         R"({"text":"2+2=?"})", 200, R"({"matches":[{"contentId":"m1"}]})", R"([{"contentId":"m1"}])"},
        {"checkSimilarMasala without matches", OP(checkSimilarMasala("x")), "POST",
         "/teacher/masalalar-search/check", R"({"text":"x"})", 200, "{}", "[]"},
        {"checkSimilarMasala null matches", OP(checkSimilarMasala("x")), "POST",
         "/teacher/masalalar-search/check", R"({"text":"x"})", 200, R"({"matches":null})", "[]"},
        {"checkSimilarMasala match not an object", OP(checkSimilarMasala("x")), "POST",
         "/teacher/masalalar-search/check", R"({"text":"x"})", 200, R"({"matches":[1]})", "TypeError"},
        {"getForeignMasalaContent", OP(getForeignMasalaContent("m1")), "GET",
         "/teacher/masalalar-search/content/m1", "", 200, R"({"title":"T","data":{}})",
         R"({"title":"T","data":{}})"},
        {"validateYoutubeUrl", OP(validateYoutubeUrl("https://youtu.be/abc")), "POST", "/youtube/validate",
         R"({"youtubeUrl":"https://youtu.be/abc"})", 200, R"({"durationSeconds":312})",
         R"({"durationSeconds":312})"},
        {"getCoverAtTime", OP(getCoverAtTime("vk1", 75)), "GET", "/upload/video/cover-at/vk1?seconds=75", "",
         200, R"({"coverUrl":"https://cdn/c.jpg"})", "text:https://cdn/c.jpg"},
        {"getCoverAtTime not a text", OP(getCoverAtTime("vk1", 0)), "GET",
         "/upload/video/cover-at/vk1?seconds=0", "", 200, R"({"coverUrl":5})", "TypeError"},
    };
    return cases;
}

// The two kinds of optional value differ here. A set without a number pattern sends
// "numberPattern":null, while an assignment leaves out the keys for a group, pupils or due date it
// was not given.
const std::vector<OpCase> &arithmeticCases()
{
    // Both list calls, for assignments and for book templates, turn an empty body into an empty
    // list instead of failing. Starting and finishing an olympiad need no data but still send "{}"
    // as the body.
    static const std::vector<OpCase> cases = {
        {"createArifmetikaSet default layout",
         [](ApiService &api) -> Task<QString> {
             // Leaves out the two trailing layout arguments, so the PDF falls back to 10 columns
             // and font size 12. The speed is given as the integer 1 and must be sent as 1.0.
             const Json units = Json::parse(R"({"kichik_plus":[1,2,3,4]})");
             const Json xona = Json::parse("[1]");
             co_return ops::render(co_await api.createArifmetikaSet(
                 QStringLiteral("Toplam"), units, QStringLiteral("mixed"), xona, 5, 3, 1, true, std::nullopt,
                 QStringLiteral("medium")));
         },
         "POST", "/mental-arifmetika/sets",
         R"({"title":"Toplam","formulaUnits":{"kichik_plus":[1,2,3,4]},"operationType":"mixed","xona":[1],"qator":5,"chainCount":3,"tezlik":1.0,"timeLimitSeconds":0,"numberFontSize":72,"showAnswerAtEnd":true,"pdfColumns":10,"pdfFontSize":12,"numberPattern":null,"difficulty":"medium"})",
         201, R"({"id":"set1"})", R"({"id":"set1"})"},
        {"createArifmetikaSet own layout",
         [](ApiService &api) -> Task<QString> {
             // Overrides the layout with 6 columns and font size 16. The time limit of 0 and the
             // number font size of 72 are the same as in the row before, since the call passes no
             // argument for them. The pattern "1x2" now takes the place of the null.
             const Json units = Json::object();
             const Json xona = Json::parse("[2]");
             co_return ops::render(co_await api.createArifmetikaSet(
                 QStringLiteral("Kopaytirish"), units, QStringLiteral("multiplication"), xona, 2, 1, 0.5,
                 false, QStringLiteral("1x2"), QStringLiteral("hard"), 6, 16));
         },
         "POST", "/mental-arifmetika/sets",
         R"({"title":"Kopaytirish","formulaUnits":{},"operationType":"multiplication","xona":[2],"qator":2,"chainCount":1,"tezlik":0.5,"timeLimitSeconds":0,"numberFontSize":72,"showAnswerAtEnd":false,"pdfColumns":6,"pdfFontSize":16,"numberPattern":"1x2","difficulty":"hard"})",
         201, R"({"id":"set2"})", R"({"id":"set2"})"},
        {"createArifmetikaAssignment group only",
         [](ApiService &api) -> Task<QString> {
             // Addresses a whole group: "groupId" is present, while "studentIds" and "dueAt" are
             // absent because the trailing arguments are left at their defaults.
             const QStringList sets = texts({"set1", "set2"});
             co_return ops::render(co_await api.createArifmetikaAssignment(sets, QStringLiteral("Uy ishi"),
                                                                           QStringLiteral("single_number"),
                                                                           false, QStringLiteral("g1")));
         },
         "POST", "/mental-arifmetika/assignments",
         R"({"groupId":"g1","setIds":["set1","set2"],"title":"Uy ishi","outputType":"single_number","isOlympiad":false})",
         201, R"({"id":"as1"})", R"({"id":"as1"})"},
        {"createArifmetikaAssignment pupils and due date",
         [](ApiService &api) -> Task<QString> {
             // The reverse case: std::nullopt for the group removes "groupId", and the pupils are
             // named one by one instead.
             const QStringList sets = texts({"set1"});
             const QStringList pupils = texts({"p1", "p2"});
             // The due date follows the same format as a homework deadline: local time, no zone
             // mark, and milliseconds written out as .000.
             const QDateTime due(QDate(2024, 6, 1), QTime(9, 0));
             co_return ops::render(co_await api.createArifmetikaAssignment(sets, QStringLiteral("Olimpiada"),
                                                                           QStringLiteral("moving_number"),
                                                                           true, std::nullopt, pupils, due));
         },
         "POST", "/mental-arifmetika/assignments",
         R"({"studentIds":["p1","p2"],"setIds":["set1"],"title":"Olimpiada","dueAt":"2024-06-01T09:00:00.000","outputType":"moving_number","isOlympiad":true})",
         201, R"({"id":"as2"})", R"({"id":"as2"})"},
        {"getArifmetikaAssignments", OP(getArifmetikaAssignments()), "GET", "/mental-arifmetika/assignments",
         "", 200, R"([{"id":"as1"}])", R"([{"id":"as1"}])"},
        {"getArifmetikaAssignments empty body", OP(getArifmetikaAssignments()), "GET",
         "/mental-arifmetika/assignments", "", 200, "", "[]"},
        {"deleteArifmetikaAssignment", OP_VOID(deleteArifmetikaAssignment("as1")), "DELETE",
         "/mental-arifmetika/assignments/as1", "", 200, "", "done"},
        {"startArifmetikaOlympiad", OP(startArifmetikaOlympiad("as1")), "POST",
         "/mental-arifmetika/assignments/as1/start", "{}", 200, R"({"status":"active"})",
         R"({"status":"active"})"},
        {"finishArifmetikaOlympiad", OP(finishArifmetikaOlympiad("as1")), "POST",
         "/mental-arifmetika/assignments/as1/finish", "{}", 200, R"({"status":"finished"})",
         R"({"status":"finished"})"},
        {"getArifmetikaMonitor", OP(getArifmetikaMonitor("as1")), "GET",
         "/mental-arifmetika/assignments/as1/monitor", "", 200, R"({"rows":[]})", R"({"rows":[]})"},
        {"getArifmetikaBookTemplates", OP(getArifmetikaBookTemplates()), "GET",
         "/mental-arifmetika/book-templates", "", 200, R"([{"id":"bt1"}])", R"([{"id":"bt1"}])"},
        {"getArifmetikaBookTemplates empty body", OP(getArifmetikaBookTemplates()), "GET",
         "/mental-arifmetika/book-templates", "", 200, "", "[]"},
        {"getArifmetikaBookTemplate", OP(getArifmetikaBookTemplate("bt1")), "GET",
         "/mental-arifmetika/book-templates/bt1", "", 200, R"({"payload":{"a":1}})",
         R"({"payload":{"a":1}})"},
        {"saveArifmetikaBookTemplate",
         [](ApiService &api) -> Task<QString> {
             // The template is wrapped rather than merged: its own keys stay under "payload", next
             // to "name", so a key inside it cannot collide with the name.
             const Json payload = Json::parse(R"({"bindingCm":1.5,"topics":[]})");
             co_return ops::render(co_await api.saveArifmetikaBookTemplate(QStringLiteral("Kitob"), payload));
         },
         "POST", "/mental-arifmetika/book-templates",
         R"({"name":"Kitob","payload":{"bindingCm":1.5,"topics":[]}})", 201, R"({"id":"bt2"})",
         R"({"id":"bt2"})"},
        {"deleteArifmetikaBookTemplate", OP_VOID(deleteArifmetikaBookTemplate("bt1")), "DELETE",
         "/mental-arifmetika/book-templates/bt1", "", 200, "", "done"},
    };
    return cases;
}

// Uploading returns just the new key's id, which is why the outcomes read "text:k1" and not the
// whole reply object.
const std::vector<OpCase> &answerKeyCases()
{
    // For the list of keys, an item that is not an object, such as the plain string "k1", fails
    // the whole call with TypeError instead of being skipped.
    static const std::vector<OpCase> cases = {
        {"uploadAnswerKey without group or pupils",
         [](ApiService &api) -> Task<QString> {
             // Without a group and pupils the body ends after "variants"; neither "guruhId" nor
             // "studentIds" is sent, not even as null or an empty list.
             const Json variants = Json::parse(R"([{"title":1,"answers":["A","C"]}])");
             co_return ops::render(co_await api.uploadAnswerKey(QStringLiteral("Nazorat"), 2, 4, variants));
         },
         "POST", "/teacher/answer-keys",
         R"({"name":"Nazorat","questionCount":2,"optionCount":4,"variants":[{"title":1,"answers":["A","C"]}]})",
         201, R"({"id":"k1"})", "text:k1"},
        {"uploadAnswerKey for pupils of a group",
         [](ApiService &api) -> Task<QString> {
             // An empty list of variants is sent as [], because that argument is required; only
             // the group and the pupils can be left out.
             const Json variants = Json::array();
             const QStringList pupils = texts({"p1"});
             co_return ops::render(co_await api.uploadAnswerKey(QStringLiteral("N"), 10, 5, variants,
                                                                QStringLiteral("g1"), pupils));
         },
         "POST", "/teacher/answer-keys",
         R"({"name":"N","questionCount":10,"optionCount":5,"variants":[],"guruhId":"g1","studentIds":["p1"]})",
         201, R"({"id":"k2"})", "text:k2"},
        {"uploadAnswerKey id not a text",
         [](ApiService &api) -> Task<QString> {
             // The id has to be a string. A numeric 7 is not converted to "7" but reported as
             // TypeError, even though the server has answered 201.
             const Json variants = Json::array();
             co_return ops::render(co_await api.uploadAnswerKey(QStringLiteral("N"), 1, 4, variants));
         },
         "POST", "/teacher/answer-keys", R"({"name":"N","questionCount":1,"optionCount":4,"variants":[]})",
         201, R"({"id":7})", "TypeError"},
        {"fetchAnswerKeys", OP(fetchAnswerKeys()), "GET", "/teacher/answer-keys", "", 200, R"([{"id":"k1"}])",
         R"([{"id":"k1"}])"},
        {"fetchAnswerKeys item not an object", OP(fetchAnswerKeys()), "GET", "/teacher/answer-keys", "", 200,
         R"(["k1"])", "TypeError"},
        {"deleteAnswerKey", OP_VOID(deleteAnswerKey("k1")), "DELETE", "/teacher/answer-keys/k1", "", 200, "",
         "done"},
        {"getScanResults", OP(getScanResults("k1")), "GET", "/teacher/answer-keys/k1/scan-results", "", 200,
         R"([{"studentId":"p1","correct":8}])", R"([{"studentId":"p1","correct":8}])"},
        {"deleteScanResult", OP_VOID(deleteScanResult("k1", "12")), "DELETE",
         "/teacher/answer-keys/k1/scan-results/12", "", 200, "", "done"},
    };
    return cases;
}

} // namespace

// Each table has a pair of slots, and both halves must name the same table: the first adds its
// rows, the second looks a row up by the index stored with it. Pairing different tables would run
// the wrong case or read past the end of the shorter one.
class ApiJournalLiveTest : public QObject {
    Q_OBJECT
private slots:
    void journal_data() { ops::addRows(journalCases()); }
    void journal() { run(journalCases()); }

    void live_data() { ops::addRows(liveCases()); }
    void live()
    {
        QFETCH(int, index);
        // A reference into the static table, which outlives the test, so nothing is copied per
        // row.
        const OpCase &c = liveCases()[size_t(index)];
        ops::checkCase(c);
        // checkCase reports a failure but cannot leave this function, so the refusal check is
        // skipped explicitly once the row has failed.
        if (QTest::currentTestFailed())
            return;
        // Only "no session yet" (404, or a reply that is no session) gives none; a refusal is a
        // failure of its own, for the monitor to show.
        ops::checkRefusal(c);
    }

    void arithmetic_data() { ops::addRows(arithmeticCases()); }
    void arithmetic() { run(arithmeticCases()); }

    void answerKeys_data() { ops::addRows(answerKeyCases()); }
    void answerKeys() { run(answerKeyCases()); }

    // The 401 rule signs the teacher out, and the lookup reports the refusal.
    void liveSessionLookupUnauthorized()
    {
        // Starts with a token, so that there is a sign-in for the refusal to end.
        ApiFixture f(QStringLiteral("tok"));
        int calls = 0;
        f.api->onUnauthorized = [&calls] { ++calls; };
        f.backend.onJson("GET", "/live-session/content/jt_1", 401, {{"message", "expired"}});
        // The lambda captures nothing and takes the service as a parameter, because parameters are
        // kept in the coroutine frame while captures live in the lambda object, here a temporary.
        // outcome turns a result or a failure into text, so a refusal swallowed as "none" would
        // show as a mismatch.
        QCOMPARE(ops::outcome([](ApiService &api) -> Task<QString> {
                     co_return ops::render(co_await api.getLiveSessionByContent(QStringLiteral("jt_1")));
                 }(*f.api)),
                 QStringLiteral("ApiException(401): expired"));
        // One refused request means one sign-out notice.
        QCOMPARE(calls, 1);
        QVERIFY(!f.api->token());
        // The token must be gone from the vault as well as from memory, or the next start could
        // pick the refused one up again.
        QVERIFY(!f.vault->stored());
    }

    // Caller ids travel as one path segment each.
    void idsAreOneSegment()
    {
        ApiFixture f(QStringLiteral("tok"));
        // Answers any path below /homework/, so the call succeeds however the id is encoded, and
        // the comparison of the recorded path decides the test.
        f.backend.onPrefix("DELETE", "/homework/", [](const FakeBackend::Request &) {
            return FakeBackend::json(200, Json::object());
        });
        // The id contains the characters that have a meaning in a URL. Sent raw, the slashes and
        // ".." could lead to another route, "?" would begin a query and "#" would cut off the
        // rest.
        QVERIFY(!failureOf(f.api->deleteHomework(QStringLiteral("a/../b?x=1#y"))));
        // Slash becomes %2F, "?" %3F, "=" %3D and "#" %23, while the dots remain. With the slashes
        // encoded, ".." is just text inside the segment and no longer a step upwards.
        QCOMPARE(f.backend.requests().first().path, QStringLiteral("/homework/a%2F..%2Fb%3Fx%3D1%23y"));
    }

    // A live-session id that is empty would address another route: refused before any request.
    void emptyLiveIdsAreRefused_data()
    {
        // The index only selects a call in the switch of the test, so these numbers and the case
        // labels have to be changed together.
        QTest::addColumn<int>("index");
        QTest::newRow("find") << 0;
        QTest::newRow("create") << 1;
        QTest::newRow("monitor") << 2;
        QTest::newRow("start") << 3;
        QTest::newRow("end") << 4;
        // The pupil detail takes two ids and gets two rows, each with one id empty and the other
        // valid; checking only the first id would fail the second row.
        QTest::newRow("detail, no session") << 5;
        QTest::newRow("detail, no pupil") << 6;
        QTest::newRow("results") << 7;
    }
    void emptyLiveIdsAreRefused()
    {
        QFETCH(int, index);
        ApiFixture f(QStringLiteral("tok"));
        // A default-constructed QString is null, and Qt also counts a null string as empty.
        const QString none;
        const QString id = QStringLiteral("x");
        ApiService &api = *f.api;
        // The lambda is called on the spot, so the switch can yield a single value. The return
        // type is written out to fix it as the optional text that is compared below.
        const std::optional<QString> failure = [&]() -> std::optional<QString> {
            switch (index) {
            case 0:
                // This lookup reads several odd replies as "no session", but an empty id is a
                // mistake of the caller and has to fail rather than give "none".
                return failureOf(api.getLiveSessionByContent(none));
            case 1:
                // The mode is valid here, so only the empty content id can be the cause of the
                // failure.
                return failureOf(api.createLiveSession(none, QStringLiteral("open")));
            case 2:
                return failureOf(api.getLiveMonitorData(none));
            case 3:
                return failureOf(api.startLiveSession(none));
            case 4:
                return failureOf(api.endLiveSession(none));
            case 5:
                return failureOf(api.getLiveStudentDetail(none, id));
            case 6:
                return failureOf(api.getLiveStudentDetail(id, none));
            // Takes index 7, the results row. A new row without a case of its own would end up
            // here too and test this call a second time.
            default:
                return failureOf(api.getLiveResultsByContent(none));
            }
        }();
        // The error has to come out of the returned task, where failureOf can pick it up; the
        // wording is the same for the eight rows, whichever id is empty.
        QCOMPARE(failure, std::optional<QString>(QStringLiteral("Invalid argument(s): empty id")));
        // The error text alone would not show when the id was checked. A count of zero proves that
        // it happened before anything was sent.
        QCOMPARE(f.backend.requestCount(), 0);
    }

private:
    // Shared body of the three tests that need no remark of their own. QFETCH reads the current
    // row by column name, so it works in this helper as it does in the slot. The table passed in
    // must be the one whose rows the matching _data slot added.
    static void run(const std::vector<OpCase> &cases)
    {
        QFETCH(int, index);
        ops::checkCase(cases[size_t(index)]);
        // Leaves only this helper, which is enough because the slots that call it do nothing
        // afterwards.
        if (QTest::currentTestFailed())
            return;
        // Runs only for a row that passed, so a failure reported from here concerns the handling
        // of the refusal and not the request itself.
        ops::checkRefusal(cases[size_t(index)]);
    }
};

// Has to stand after the complete class. The moc include below is needed because a class with
// Q_OBJECT is defined in a source file rather than in a header.
TOVREL_REGISTER_TEST(ApiJournalLiveTest);

#include "journal_live_test.moc"
