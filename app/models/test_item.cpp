/*
 * Converts a test, with its questions, shuffle ranges and scoring ranges, between JSON and
 * TestItem, and makes edited copies of it. TestItem::fromJson reads the plain fields itself and
 * passes the range lists to the two range readers, which other records can use as well. toJson
 * mirrors it except for the likes, rating and views, which are read but not written. Edits go
 * through copyWith, which leaves the original untouched.
 */
#include "models/test_item.h"

#include "models/client_id.h"
#include "models/record_json.h"

namespace {

// Unlike a flag with a fallback, this one must be present as a JSON boolean. The error names
// "Null" for a missing or null key and "value" for any other kind: isFree given as "yes" reports
// type 'value', isFree left out reports type 'Null'.
bool requiredFlag(const json::Json &object, const char *key)
{
    const json::Json *value = json::find(object, key);
    if (!value || !value->is_boolean())
        throw TypeError(
            QStringLiteral("type '%1' is not a subtype of type 'bool' (key \"%2\")")
                .arg(value && !value->is_null() ? QStringLiteral("value") : QStringLiteral("Null"),
                     QLatin1String(key)));
    return value->get<bool>();
}

} // namespace

// A missing key (null pointer) or a value that is not an array gives an empty list. Inside an
// array the check is stricter: each element has to be an object.
QList<QuestionRange> questionRangesFromJson(const json::Json *value)
{
    QList<QuestionRange> ranges;
    if (!value || !value->is_array())
        return ranges;
    for (const json::Json &element : *value) {
        json::requireObject(element, "range");
        ranges.append({json::truncatedNumber(element, "from"), json::truncatedNumber(element, "to")});
    }
    return ranges;
}

// Same handling of a missing or non-array value as questionRangesFromJson, but the bounds are real
// numbers. The fallbacks 0, 0 and 1 equal the defaults of BallRange and should stay equal to them.
QList<BallRange> ballRangesFromJson(const json::Json *value)
{
    QList<BallRange> ranges;
    if (!value || !value->is_array())
        return ranges;
    for (const json::Json &element : *value) {
        json::requireObject(element, "ballRange");
        ranges.append({record::real(element, "from", 0), record::real(element, "to", 0),
                       record::real(element, "ball", 1)});
    }
    return ranges;
}

json::Json questionRangesJson(const QList<QuestionRange> &ranges)
{
    // Created as an array explicitly, so an empty list is written as [] and not as null.
    json::Json list = json::Json::array();
    for (const QuestionRange &range : ranges) {
        json::Json o = json::Json::object();
        o["from"] = range.from;
        o["to"] = range.to;
        list.push_back(std::move(o));
    }
    return list;
}

json::Json ballRangesJson(const QList<BallRange> &ranges)
{
    json::Json list = json::Json::array();
    for (const BallRange &range : ranges) {
        json::Json o = json::Json::object();
        o["from"] = range.from;
        o["to"] = range.to;
        o["ball"] = range.ball;
        list.push_back(std::move(o));
    }
    return list;
}

// The count of questions and the question list are read from separate keys, and neither is checked
// against the other here.
TestItem TestItem::fromJson(const json::Json &object)
{
    record::requireRecord(object, "test");
    TestItem test;
    test.id = json::requiredText(object, "id");
    test.title = json::requiredText(object, "title");
    test.status = json::requiredText(object, "status");
    test.price = json::numberAsReal(object, "price");
    test.isFree = requiredFlag(object, "isFree");
    test.questionCount = json::strictInt(object, "questionCount");
    // Guarded so that an absent limit stays empty and remains distinct from a limit of 0.
    if (json::isPresent(object, "timeLimitMinutes"))
        test.timeLimitMinutes = json::truncatedNumber(object, "timeLimitMinutes");
    test.createdAt = record::requiredDate(object, "createdAt");
    test.oneTimeReferralEnabled = json::flag(object, "oneTimeReferralEnabled");
    test.oneTimeReferralCode = json::optionalText(object, "oneTimeReferralCode");
    test.scheduledAt = record::optionalDate(object, "scheduledAt");
    test.subject = json::optionalText(object, "subject");
    // The fallback is true, as in the struct; the shuffle flags below have no such fallback
    // passed.
    test.showAnswerAtEnd = json::flag(object, "showAnswerAtEnd", true);
    test.shuffleQuestions = json::flag(object, "shuffleQuestions");
    test.shuffleQMode = record::integer(object, "shuffleQMode", 1);
    test.shuffleQRanges = questionRangesFromJson(json::find(object, "shuffleQRanges"));
    test.shuffleVariants = json::flag(object, "shuffleVariants");
    test.shuffleVMode = record::integer(object, "shuffleVMode", 1);
    test.shuffleVRanges = questionRangesFromJson(json::find(object, "shuffleVRanges"));
    test.ballMode = record::integer(object, "ballMode", 0);
    test.singleBall = record::real(object, "singleBall", 1.0);
    test.ballRanges = ballRangesFromJson(json::find(object, "ballRanges"));
    test.questions = record::objectList(object, "questions", &Question::fromJson);
    // The three counters come from one helper call and are then spread over the fields.
    const record::Counters counters = record::counters(object);
    test.likes = counters.likes;
    test.rating = counters.rating;
    test.views = counters.views;
    return test;
}

// Writes the test's own content and settings. A record that has gone through toJson no longer
// carries its likes, rating and views.
json::Json TestItem::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["title"] = record::text(title);
    o["status"] = record::text(status);
    o["price"] = price;
    o["isFree"] = isFree;
    o["questionCount"] = questionCount;
    // The key is always written, with null for no limit. Both branches have to be Json, because
    // the conditional operator needs a common type.
    o["timeLimitMinutes"] = timeLimitMinutes ? json::Json(*timeLimitMinutes) : json::Json();
    o["createdAt"] = record::dateJson(createdAt);
    o["oneTimeReferralEnabled"] = oneTimeReferralEnabled;
    o["oneTimeReferralCode"] = record::text(oneTimeReferralCode);
    o["scheduledAt"] = record::dateJson(scheduledAt);
    o["subject"] = record::text(subject);
    o["showAnswerAtEnd"] = showAnswerAtEnd;
    o["shuffleQuestions"] = shuffleQuestions;
    o["shuffleQMode"] = shuffleQMode;
    o["shuffleQRanges"] = questionRangesJson(shuffleQRanges);
    o["shuffleVariants"] = shuffleVariants;
    o["shuffleVMode"] = shuffleVMode;
    o["shuffleVRanges"] = questionRangesJson(shuffleVRanges);
    o["ballMode"] = ballMode;
    o["singleBall"] = singleBall;
    o["ballRanges"] = ballRangesJson(ballRanges);
    o["questions"] = record::listJson(questions);
    return o;
}

// Starts from a full copy and replaces just the fields that are set in the changes: with only
// price set to 5000, the result differs from this test in its price alone.
TestItem TestItem::copyWith(const TestItemChanges &c) const
{
    TestItem copy = *this;
    record::take(copy.id, c.id);
    record::take(copy.title, c.title);
    record::take(copy.status, c.status);
    record::take(copy.price, c.price);
    record::take(copy.isFree, c.isFree);
    record::take(copy.questionCount, c.questionCount);
    // The change is called oneTimePromoEnabled, the field it lands in oneTimeReferralEnabled.
    record::take(copy.oneTimeReferralEnabled, c.oneTimePromoEnabled);
    // An empty scheduledAt in the changes means "leave it", so taking the date away needs the
    // separate clear flag.
    record::schedule(copy.scheduledAt, c.scheduledAt, c.clearScheduledAt);
    record::take(copy.subject, c.subject);
    record::take(copy.showAnswerAtEnd, c.showAnswerAtEnd);
    record::take(copy.shuffleQuestions, c.shuffleQuestions);
    record::take(copy.shuffleQMode, c.shuffleQMode);
    // A set but empty list is a change too and removes the ranges; an unset one keeps them.
    record::take(copy.shuffleQRanges, c.shuffleQRanges);
    record::take(copy.shuffleVariants, c.shuffleVariants);
    record::take(copy.shuffleVMode, c.shuffleVMode);
    record::take(copy.shuffleVRanges, c.shuffleVRanges);
    record::take(copy.ballMode, c.ballMode);
    record::take(copy.singleBall, c.singleBall);
    record::take(copy.ballRanges, c.ballRanges);
    record::take(copy.questions, c.questions);
    record::take(copy.likes, c.likes);
    record::take(copy.rating, c.rating);
    record::take(copy.views, c.views);
    return copy;
}

// Only makes the id and stores it nowhere; the caller puts it into a record, for instance through
// copyWith.
QString TestItem::newId()
{
    return clientMadeId("test_");
}
