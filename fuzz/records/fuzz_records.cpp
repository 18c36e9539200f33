// Feeds arbitrary text to every record reader: each reader must either build its record or
// throw one of our errors, and a record it built must read back to the same JSON.
#include "data/content_data_store.h"
#include "models/article.h"
#include "models/course.h"
#include "models/date_time.h"
#include "models/imported_question.h"
#include "models/jonli_test.h"
#include "models/journal_payment.h"
#include "models/lesson.h"
#include "models/pdf_book.h"
#include "models/question.h"
#include "models/reklama.h"
#include "models/story.h"
#include "models/test_item.h"
#include "models/test_toplam.h"
#include "models/video_lesson.h"
#include "services/errors.h"
#include "services/json.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Only the first read may refuse the value. After that nothing is caught, so an error thrown while
// writing or reading back leaves the function and ends the run. The two written forms are compared
// with each other, not with the input, so a reader may drop keys or fill in defaults once, as long
// as a second pass changes nothing more.
template <typename Record> void roundTrip(const json::Json &value)
{
    // Declared outside the try block so that the block covers the first read alone; the optional
    // needs no default-constructed record.
    std::optional<Record> first;
    try {
        first = Record::fromJson(value);
    } catch (const AppError &) {
        return;
    }
    const json::Json written = first->toJson();
    const Record second = Record::fromJson(written); // must not throw
    if (second.toJson() != written) {
        std::fprintf(stderr, "round trip changed:\n%s\n%s\n", written.dump().c_str(),
                     second.toJson().dump().c_str());
        std::abort();
    }
}

// Checks the reading alone: the record is discarded, and an exception other than AppError still
// escapes.
template <typename Record> void quietly(const json::Json &value)
{
    try {
        Record::fromJson(value);
    } catch (const AppError &) {
    }
}

void readEverything(const json::Json &value)
{
    roundTrip<Question>(value);
    roundTrip<Answer>(value);
    roundTrip<VideoLesson>(value);
    roundTrip<VideoChapter>(value);
    roundTrip<PreviewSegments>(value);
    roundTrip<Course>(value);
    roundTrip<CourseSection>(value);
    roundTrip<Topic>(value);
    roundTrip<Subtopic>(value);
    roundTrip<CourseTest>(value);
    roundTrip<Lesson>(value);
    roundTrip<LessonTopic>(value);
    roundTrip<LessonSubtopic>(value);
    roundTrip<TestItem>(value);
    roundTrip<TestToplam>(value);
    roundTrip<ToplamMavzu>(value);
    roundTrip<ToplamMavzucha>(value);
    roundTrip<JonliTest>(value);
    roundTrip<Article>(value);
    roundTrip<ArticleBlock>(value);
    roundTrip<Reklama>(value);
    roundTrip<Story>(value);
    quietly<JournalPayment>(value);
    // Writing sits inside the try block here, so unlike in roundTrip an AppError from toJson is
    // tolerated, and the result is not compared.
    try {
        const PdfBook book = PdfBook::fromContentJson(value);
        (void)book.toJson();
        (void)book.isFree();
    } catch (const AppError &) {
    }
    try {
        const VideoLesson video = VideoLesson::fromJson(value);
        (void)video.thumbnailUrl();
    } catch (const AppError &) {
    }
    try {
        const TestToplam item = TestToplam::fromJson(value);
        (void)MavzuVideoData::ofOwnTopics(item.topics);
        (void)MavzuVideoData::ofSharedTopics(item.topics);
    } catch (const AppError &) {
    }
    try {
        (void)ImportedQuestion::fromDocumentItem(value);
    } catch (const AppError &) {
    }
    if (value.is_string()) {
        const QString text = json::qstr(value.get<std::string>());
        // Text that is no date is skipped. A parsed date must survive its own ISO form: if that
        // form failed to parse, the empty optional would differ from the date and abort as well.
        if (const auto date = DateTime::parse(text)) {
            if (DateTime::parse(date->toIso8601()) != date)
                std::abort();
        }
        (void)youtubeVideoId(text, QStringLiteral("youtu.be"));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    json::Json value;
    try {
        value = json::parseBounded(text);
    } catch (const AppError &) {
        return 0;
    }
    readEverything(value);
    // A contents reply: every row, and every row's data.
    if (value.is_array()) {
        // For example, [{"data": {}}] makes three passes: the array, its row, and the object under
        // "data". A row without "data" is tried only whole.
        for (const json::Json &row : value) {
            readEverything(row);
            if (const json::Json *rowData = json::find(row, "data"))
                readEverything(*rowData);
        }
    } else if (const json::Json *rowData = json::find(value, "data")) {
        readEverything(*rowData);
    }
    return 0;
}
