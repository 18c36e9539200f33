/*
 * Plays the search for similar problems and supplies the topic trees of two problem collections. A
 * check of a problem's text gives matches with a content id, and the content route then opens the
 * other teacher's collection. That route does not look at the id, so any id opens the same
 * collection. The teacher's own topics are not served by these routes but returned to callers of
 * their function.
 */
#include "sample_data.h"

namespace sample {

namespace {
using Json = nlohmann::ordered_json;

// Solutions differ only in id and problem text; the video, its one chapter and the length of 480
// seconds (8 minutes) are the same for each.
Json solution(const char *id, const char *problems)
{
    // Json::array is spelled out where a list is meant, because bare braces around pairs that
    // start with a string become an object.
    return Json{{"id", id},
                {"youtubeUrl", "https://youtu.be/dQw4w9WgXcQ"},
                {"description", problems},
                {"chapters", Json::array({{{"time", "00:00"}, {"title", "Shart"}}})},
                {"durationSeconds", 480}};
}
} // namespace

Json sampleForeignCollection()
{
    Json topics = Json::array();
    // A topic with hasMavzucha false holds its video itself and has an empty subtopic list.
    topics.push_back({{"id", "mavzu_1"},
                      {"name", "Karbonatlar"},
                      {"hasMavzucha", false},
                      {"video", solution("vid_1", "20 g CaCO₃ parchalanganda qancha litr CO₂ ajraladi?")},
                      {"mavzuchalar", Json::array()}});
    // With hasMavzucha true the topic has no video of its own and each subtopic may hold one. The
    // last subtopic has none, so this collection has three videos in all: one above and two here.
    topics.push_back({{"id", "mavzu_2"},
                      {"name", "Gazlar"},
                      {"hasMavzucha", true},
                      {"mavzuchalar",
                       Json::array({{{"id", "mavzucha_1"},
                                     {"name", "Normal sharoit"},
                                     {"video", solution("vid_2", "11,2 l CO₂ necha mol bo'ladi? (SHT da)")}},
                                    {{"id", "mavzucha_2"},
                                     {"name", "Molyar hajm"},
                                     {"video", solution("vid_3", "2 mol N₂ qancha hajmni egallaydi?")}},
                                    {{"id", "mavzucha_3"}, {"name", "Hali yozilmagan"}}})}});
    return Json{{"title", "Kimyo: gazlar va karbonatlar"},
                {"description", "**DTM** masalalari, bosqichma-bosqich ishlangan"},
                {"data", {{"topics", topics}}}};
}

// Returns the bare topic array, without the title, description and "data" wrapper that the other
// teacher's collection has.
Json sampleOwnCollectionTopics()
{
    Json topics = Json::array();
    topics.push_back({{"id", "mavzu_m1_1"},
                      {"name", "Sonlar nazariyasi"},
                      {"hasMavzucha", false},
                      {"video", solution("vid_m1_1", "1 dan 100 gacha nechta tub son bor?")},
                      {"mavzuchalar", Json::array()}});
    topics.push_back(
        {{"id", "mavzu_m1_2"},
         {"name", "Kombinatorika"},
         {"hasMavzucha", true},
         {"mavzuchalar",
          Json::array(
              {{{"id", "mavzucha_m1_1"},
                {"name", "O'rin almashtirishlar"},
                {"video", solution("vid_m1_2", "5 ta kitobni javonga necha xil usulda qo'yish mumkin?")}},
               {{"id", "mavzucha_m1_2"}, {"name", "Guruhlashlar"}}})}});
    // Neither a video nor subtopics: the state of a topic that has been named but not yet solved.
    topics.push_back({{"id", "mavzu_m1_3"},
                      {"name", "Geometrik masalalar"},
                      {"hasMavzucha", false},
                      {"mavzuchalar", Json::array()}});
    return topics;
}

void installCollections(FakeBackend &backend)
{
    // A text about carbonates has been placed before, twice; anything else is new.
    backend.on(QStringLiteral("POST"), QStringLiteral("/teacher/masalalar-search/check"),
               [](const FakeBackend::Request &request) {
                   // A body without "text" counts as an empty text and so finds nothing.
                   const std::string text = request.json().value("text", std::string());
                   FakeBackend::Response response;
                   // The search is case-sensitive and stops before the digit, so both "CaCO3" and
                   // "CaCO₃" match. Both matches carry the same content id, so a client cannot use
                   // it to tell them apart.
                   if (text.find("CaCO") == std::string::npos)
                       response = FakeBackend::json(200, Json{{"matches", Json::array()}});
                   else
                       response = FakeBackend::json(
                           200, Json{{"matches", Json::array({{{"contentId", "foreign-1"},
                                                               {"teacherName", "Dilshod Qodirov"}},
                                                              {{"contentId", "foreign-1"}}})}});
                   // A search takes a moment.
                   response.delayMs = 400;
                   // The delay is set after the two branches meet, so an empty result is as slow
                   // as a found one.
                   return response;
               });
    backend.onPrefix(
        QStringLiteral("GET"), QStringLiteral("/teacher/masalalar-search/content/"),
        [](const FakeBackend::Request &) { return FakeBackend::json(200, sampleForeignCollection()); });
}

} // namespace sample
