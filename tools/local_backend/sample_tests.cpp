/*
 * Builds the sample tests and courses used for import and for editing, and registers the reply of
 * the document parser. question and written make the question objects, and pictured adds images to
 * one; the larger functions nest them into tests, subtopics, topics and sections. Nothing here
 * keeps state: each call builds its JSON anew, save for the parser's reply, which is built once
 * when installed. Ids, counts and answer indexes are mostly literals that nothing here checks, so
 * they must be kept in step by hand.
 */
#include "sample_data.h"

#include <QDateTime>

namespace sample {

namespace {

using Json = nlohmann::ordered_json;

// correct is the 0-based place of the right answer in answers. With multi set, marks lists all the
// right places, and in the questions below correct repeats the first of them. Answer ids come from
// the position: the third answer of cq2 is cq2_a2.
Json question(const std::string &id, const std::string &text, const std::vector<std::string> &answers,
              int correct, int difficulty, bool multi = false, Json marks = Json::array())
{
    Json list = Json::array();
    for (std::size_t i = 0; i < answers.size(); ++i)
        list.push_back(Json{{"id", id + "_a" + std::to_string(i)},
                            {"text", answers[i]},
                            {"imageEmoji", ""},
                            {"imageBase64", ""}});
    // The picture and marks keys are written even when empty, so each question has the same set of
    // keys.
    return Json{{"id", id},
                {"text", text},
                {"imageEmoji", ""},
                {"imageBase64", ""},
                {"type", "textVariants"},
                {"answers", list},
                {"correctIndex", correct},
                {"ball", 1},
                {"multiChoice", multi},
                {"correctIndexes", marks},
                {"difficulty", difficulty}};
}

// Small drawings of fractions: a circle with three quarters shaded, and strips split into parts.
const char *const kPieThreeQuarters =
    "iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAIAAAAlC+aJAAABOklEQVR42u3aSw7DMAgEUA7m23Tb+2/"
    "TrqoqH8fAkMEWVldVqvBslNQG2SYfUoDVAa21aQBNMxIBmm8wASOhfL9/"
    "v7bjB8UQf+"
    "i3V54CTiVPALT3uwU4GWKLXvWTEcCOEQKwzZAKYDBIRNp4ANp0kqCJ9wBUSzEK8DxqbYCfwQXwv2s8gBGDxCUPENCJQUKj9wNuDRKXPC"
    "hAP5EkNHoUoGNYEYD9v44CXBmWA2CjxwJODQVIBYBHDwccDQUoQAEKkAXQZhuXKwCfsKdTqAAFKEABWIAIA2dDUwAeAG6gHatMDMAamE"
    "eLEwOABs7p9P/2gA4w1gdQBlqFBpVIzBoZxECuUvoTiV8n3u33HwCAK/"
    "XOpUjRK+ExJOpWsaVTrn4hAyNdx1anZ04FIPfMLdK16JGgblqdu+wxPeADDaBA55JSXZQAAAAASUVORK5CYII=";
const char *const kStripThreeQuarters =
    "iVBORw0KGgoAAAANSUhEUgAAAGAAAAAgCAIAAABiouoDAAAAV0lEQVR42u3aMQ0AIAxFwUpAEOaQhTpw0BDKwHAvf+"
    "5wc6MrLRCcArU5ivvqyCoHCBAgQIAAAQIECBAgQIAAAQIECBAgQIAAAQIECBAgQIAAPQaS746bNmXnK4f2JoAiAAAAAElFTkSuQmCC";
const char *const kStripTwoSixths =
    "iVBORw0KGgoAAAANSUhEUgAAAGAAAAAgCAIAAABiouoDAAAAXklEQVR42u3aoQ0AIAxFQUZgIJZjLKYDgSdtg7wX5BfNadrQs4YgCtTX"
    "DL7U/o53uOw4vi9cAggQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAP0Ekt8dlQ4xmOt248gN+AAAAABJRU5ErkJggg==";
const char *const kStripOneEighth =
    "iVBORw0KGgoAAAANSUhEUgAAAGAAAAAgCAIAAABiouoDAAAAW0lEQVR42u3asQ0AIAgAQUZwIJdzLKfTwp4QY2NyH0pCcTXRlRYIqkBt"
    "jmTOzkqrLPx1BBAgQIAAAQIECBAgQIAAAQIECBAgQIAAAQIECBAgQIAAAXoJJN8dN21W25R/fTWejAAAAABJRU5ErkJggg==";
const char *const kStripWhole =
    "iVBORw0KGgoAAAANSUhEUgAAAGAAAAAgCAIAAABiouoDAAAAUUlEQVR42u3aMQ0AIAxE0UqoIMwhq+5YmZqGML6fU/"
    "Dmi6W2QDAFytp2DxAgQIAAAQIECBAgQIAAAQIECBAgAwQIECBAgAABMkCAPgPJu+OlA9mpRcv6xUOZAAAAAElFTkSuQmCC";

// The same question with a picture of its own and one per option.
Json pictured(Json q, const char *picture, const std::vector<const char *> &optionPictures)
{
    q["imageBase64"] = picture;
    // Pictures pair with answers by position and the loop ends with the shorter list: spare
    // pictures are dropped, and answers without one keep the empty string.
    for (std::size_t i = 0; i < optionPictures.size() && i < q["answers"].size(); ++i)
        q["answers"][i]["imageBase64"] = optionPictures[i];
    return q;
}

Json written(const std::string &id, const std::string &text, const std::string &answer, int difficulty)
{
    // The expected text is stored as the sole answer, so correctIndex 0 points to it; only the
    // type tells it from a question with one option.
    Json q = question(id, text, {answer}, 0, difficulty);
    q["type"] = "writtenAnswer";
    return q;
}

} // namespace

// Built from the inside out: questions, test, subtopic, topic, section. The text of cq1 is itself
// a JSON string; the raw literal leaves its backslashes as escapes for whoever parses that text,
// where an ordinary literal would need each one doubled.
Json importCourseSections()
{
    // A delta text with a formula, to show how stored rich questions arrive in the import.
    const std::string delta =
        R"([{"insert":"Tenglamani yeching: "},{"insert":{"formula":"\\frac{x}{2}=3"}},{"insert":"\n"}])";
    // The even numbers of cq2, 2 and 4, stand at 0 and 2, so reordering its answers means changing
    // the indexes too.
    Json test = {{"id", "ct1"},
                 {"title", "Chiziqli tenglamalar testi"},
                 {"passingScore", 85},
                 {"shuffleQuestions", false},
                 {"shuffleVariants", false},
                 {"questions", Json::array({question("cq1", delta, {"6", "3", "1,5", "5"}, 0, 2),
                                            question("cq2", "Qaysilari juft sonlar?", {"2", "3", "4", "7"}, 0,
                                                     3, true, Json::array({0, 2})),
                                            written("cq3", "2x + 1 = 7 bo'lsa, x nechaga teng?", "3", 1)})}};
    Json subtopic = {{"id", "cs1"}, {"name", "Tenglamalar"}, {"video", nullptr}, {"test", test}};
    Json topic = {
        {"id", "ctp1"}, {"name", "Birinchi darajali tenglamalar"}, {"subtopics", Json::array({subtopic})}};
    return Json::array(
        {Json{{"id", "csec1"}, {"name", "Tenglamalar bo'limi"}, {"topics", Json::array({topic})}}});
}

// Shows both places a test can sit. lt1 is not split: its questions are on the topic and subtopics
// is empty. lt2 is split: its own questions are empty, ls1 has no questions key, and ls2 holds the
// test with its shuffle settings.
Json importLessonTopics()
{
    // The two raw literals of lq1 join into one JSON text and neither parses alone. 1/2 + 1/4 is
    // 3/4, at index 0, and the option pictures follow the order of the answers.
    Json topic = {
        {"id", "lt1"},
        {"name", "Kasrlarni qo'shish qoidasi"},
        {"hasSubtopics", false},
        {"subtopics", Json::array()},
        {"questions",
         Json::array({pictured(question("lq1",
                                        R"([{"insert":{"formula":"\\frac{1}{2}+\\frac{1}{4}"}},)"
                                        R"({"insert":" nechaga teng? Rasmdagi doira qismi ham shuncha.\n"}])",
                                        {"3/4", "2/6", "1/8", "1"}, 0, 2),
                               kPieThreeQuarters,
                               {kStripThreeQuarters, kStripTwoSixths, kStripOneEighth, kStripWhole}),
                      question("lq2", "2/3 + 1/3 nechaga teng?", {"1", "3/6", "2/9", "1/3"}, 0, 1)})}};
    // A topic split into subtopics, whose test sits in its second subtopic.
    Json split = {
        {"id", "lt2"},
        {"name", "Aralash kasrlar"},
        {"hasSubtopics", true},
        {"subtopics",
         Json::array({Json{{"id", "ls1"}, {"name", "Butun qismni ajratish"}},
                      Json{{"id", "ls2"},
                           {"name", "Aralash kasrlarni qo'shish"},
                           {"questions", Json::array({question("lq3", "1 1/2 + 2 1/4 nechaga teng?",
                                                               {"3 3/4", "3 1/2", "4", "3 2/6"}, 0, 2)})},
                           {"shuffleQuestions", true},
                           {"shuffleVariants", false}}})},
        {"questions", Json::array()}};
    return Json::array({topic, split});
}

Json editableTestFields()
{
    // The right answers are 1 for tq1, at index 0; 3/4 for tq2, at index 2; and 2/2 with 5/5 for
    // tq3, at 0 and 2. The strips of tq1 are listed in another order than in lq1, so that the
    // whole strip goes with the answer 1.
    Json questions = Json::array(
        {pictured(question("tq1",
                           R"([{"insert":{"formula":"\\frac{3}{4}+\\frac{1}{4}"}},)"
                           R"({"insert":" nechaga teng?\n"}])",
                           {"1", "4/8", "3/16", "1/2"}, 0, 1),
                  kPieThreeQuarters, {kStripWhole, kStripTwoSixths, kStripOneEighth, kStripThreeQuarters}),
         question("tq2", "Qaysi kasr 1/2 dan katta?", {"1/3", "2/5", "3/4", "1/4"}, 2, 2),
         question("tq3", "Qaysilari 1 ga teng?", {"2/2", "3/4", "5/5", "1/5"}, 0, 3, true,
                  Json::array({0, 2})),
         written("tq4", "0,5 ni oddiy kasr qilib yozing", "1/2", 2)});
    // questionCount follows the list, but the ranges do not: they count from 1 and cover questions
    // 1 to 4 in two pairs, so a fifth question would fall outside them. By ballRanges the pairs
    // are worth 2 * 1 and 2 * 2.5, 7 in all.
    return Json{{"questionCount", questions.size()},
                {"questions", questions},
                {"timeLimitMinutes", 20},
                {"oneTimeReferralEnabled", true},
                {"showAnswerAtEnd", true},
                {"shuffleQuestions", true},
                {"shuffleQMode", 2},
                {"shuffleQRanges", Json::array({Json{{"from", 1}, {"to", 2}}, Json{{"from", 3}, {"to", 4}}})},
                {"shuffleVariants", true},
                {"shuffleVMode", 1},
                {"shuffleVRanges", Json::array()},
                {"ballMode", 2},
                {"singleBall", 1},
                {"ballRanges", Json::array({Json{{"from", 1}, {"to", 2}, {"ball", 1}},
                                            Json{{"from", 3}, {"to", 4}, {"ball", 2.5}}})}};
}

// The reply is fixed at install time and does not depend on the document sent. Besides the null,
// it holds a variant that is the number 11 rather than a string, and a last question with no
// variants at all.
void installTestImport(FakeBackend &backend)
{
    // The document parser finds four questions; one variant it could not read comes as null.
    const Json reply = {
        {"questions",
         Json::array({Json{{"questionText", "O'zbekiston poytaxti qaysi shahar?"},
                           {"variants", Json::array({"Toshkent", "Samarqand", "Buxoro", "Xiva"})}},
                      Json{{"questionText", "5 × 6 nechaga teng?"},
                           {"variants", Json::array({"30", "36", "25", 11})}},
                      Json{{"questionText", "Suv necha gradusda qaynaydi?"},
                           {"variants", Json::array({"100 °C", "90 °C", nullptr, "120 °C"})}},
                      Json{{"questionText", "2024-yil 12-may"}, {"variants", Json::array()}}})},
        {"warning", "Ba'zi savollarda variantlar to'liq topilmadi. Iltimos, tekshirib chiqing."}};
    backend.onJson(QStringLiteral("POST"), QStringLiteral("/upload/parse-test-document"), 200, reply);
}

} // namespace sample

namespace sample {

// Takes data by value and returns it with the fields below replaced; keys not named here keep what
// the caller put in. data has to be an object or null, since a string key on any other JSON type
// throws.
nlohmann::ordered_json editableLiveTest(nlohmann::ordered_json data)
{
    // A live test saved with everything the settings set, a week ahead, so its edit hub and
    // settings open filled.
    const QDate day = QDate::currentDate().addDays(7);
    // The hours are local time and are turned into UTC text: in a zone five hours ahead, 10:00
    // becomes 05:00:00.000Z. Both calls share one day, so start and end cannot fall on different
    // local dates.
    const auto at = [day](int hour, int minute) {
        return QDateTime(day, QTime(hour, minute)).toUTC().toString(Qt::ISODateWithMs).toStdString();
    };
    data["questions"] =
        Json::array({question("jq1", "3x = 12 bo'lsa, x nechaga teng?", {"4", "3", "9", "36"}, 0, 2),
                     question("jq2", "2 + 2 · 2 nechaga teng?", {"6", "8", "4", "10"}, 0, 1),
                     written("jq3", "5! nechaga teng?", "120", 3)});
    // Written by hand, so it has to change together with the list above.
    data["questionCount"] = 3;
    data["startAt"] = at(10, 0);
    data["endAt"] = at(11, 30);
    data["startMode"] = "triggered";
    data["shuffleQuestions"] = true;
    data["shuffleQMode"] = 2;
    data["shuffleQRanges"] = Json::array({Json{{"from", 1}, {"to", 2}}});
    data["retakeEnabled"] = true;
    data["maxAttempts"] = 3;
    data["ballMode"] = 1;
    data["singleBall"] = 1.5;
    data["comment"] = "Tenglamalar va amallar tartibi";
    return data;
}

} // namespace sample

namespace sample {

// Gives one section with three topic shapes: fz1 keeps its content in a single subtopic, fz2 is
// split in two, and fz3 has little more than a name. question is still visible here because the
// unnamed namespace above belongs to the same file.
Json editableCourseSections()
{
    // Taking the questions as a vector makes them a JSON array even when there is one, as for
    // fz1t2. The passing score and shuffle settings are the same for each stage test.
    auto stageTest = [](const std::string &id, const std::string &title, std::vector<Json> questions) {
        return Json{{"id", id},
                    {"title", title},
                    {"passingScore", 85},
                    {"shuffleQuestions", true},
                    {"shuffleVariants", false},
                    {"questions", questions}};
    };
    auto video = [](const std::string &id, const std::string &link) {
        return Json{{"id", id}, {"youtubeUrl", link}, {"description", "Darsning qisqacha mazmuni"}};
    };
    // A flat topic (its one "_sub" subtopic) with two stage tests and a video.
    Json flat = {
        {"id", "fz1"},
        {"name", "Kinematika asoslari"},
        {"subtopics",
         Json::array({Json{
             {"id", "fz1_sub"},
             {"name", "Kinematika asoslari"},
             {"video", video("fv1", "https://youtu.be/kinematika1")},
             {"test", stageTest("fz1t", "Kinematika asoslari",
                                {question("fq1", "Tezlik birligi qaysi?", {"m/s", "kg", "N", "J"}, 0, 1),
                                 question("fq2", "Yo'l formulasi?",
                                          {"s = v·t", "F = m·a", "E = m·c²", "P = U·I"}, 0, 2)})},
             {"test2",
              stageTest("fz1t2", "Kinematika asoslari",
                        {question("fq3", "Tezlanish birligi?", {"m/s²", "m/s", "N", "W"}, 0, 2)})}}})}};
    // A topic split into two subtopics, one of them with a video and a stage test.
    Json split = {
        {"id", "fz2"},
        {"name", "Nyuton qonunlari"},
        {"subtopics",
         Json::array(
             {Json{{"id", "fz2a"},
                   {"name", "Birinchi qonun"},
                   {"video", video("fv2", "https://youtu.be/nyuton1")},
                   {"test", stageTest("fz2at", "Birinchi qonun",
                                      {question("fq4", "Inersiya nima?",
                                                {"Harakat holatini saqlash", "Kuch", "Tezlanish", "Energiya"},
                                                0, 2)})}},
              Json{{"id", "fz2b"}, {"name", "Ikkinchi qonun"}}})}};
    // The sole subtopic repeats the topic's name and has no video or test key, so code reading it
    // has to allow for both being absent.
    Json bare = {{"id", "fz3"},
                 {"name", "Energiyaning saqlanishi"},
                 {"subtopics", Json::array({Json{{"id", "fz3_sub"}, {"name", "Energiyaning saqlanishi"}}})}};
    return Json::array({Json{
        {"id", "main_section"}, {"name", "Fizika: mexanika"}, {"topics", Json::array({flat, split, bare})}}});
}

} // namespace sample
