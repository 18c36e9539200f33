/*
 * Moves a live test between its JSON record and the struct the app works with, and derives edited
 * copies and a readable window length from it. Reading starts from a default-constructed test and
 * fills it key by key, so the struct's own initial values serve as fallbacks for several keys.
 * Dates turn local on the way in and UTC on the way out. The six shuffle and points settings are
 * optional in both directions, so a record without them is saved again without them. Editing works
 * on a copy and leaves the original test untouched.
 */
#include "models/jonli_test.h"

#include "models/client_id.h"
#include "models/record_json.h"

namespace {

// Counterpart of the toLocal() calls in fromJson: the conversion has to happen before formatting,
// or the local clock time would reach the record.
json::Json utcDate(const DateTime &value)
{
    return record::dateJson(value.toUtc());
}

} // namespace

JonliTest JonliTest::fromJson(const json::Json &object)
{
    record::requireRecord(object, "live test");
    JonliTest test;
    test.id = json::requiredText(object, "id");
    test.title = json::requiredText(object, "title");
    // The field's current value is passed as the fallback, which keeps the default emoji defined
    // in the struct alone; startMode below works the same way.
    test.emoji = json::optionalText(object, "emoji", test.emoji);
    test.status = json::requiredText(object, "status");
    test.startAt = record::requiredDate(object, "startAt").toLocal();
    test.endAt = record::requiredDate(object, "endAt").toLocal();
    test.createdAt = record::requiredDate(object, "createdAt").toLocal();
    // Stays empty when no date is read, which toJson later writes as null.
    if (const auto scheduled = record::optionalDate(object, "scheduledAt"))
        test.scheduledAt = scheduled->toLocal();
    test.isFree = json::flag(object, "isFree", true);
    test.price = record::real(object, "price", 0);
    test.oneTimeReferralEnabled = json::flag(object, "oneTimeReferralEnabled");
    test.comment = json::optionalText(object, "comment");
    test.forSubscribersOnly = json::flag(object, "forSubscribersOnly");
    test.questionCount = record::integer(object, "questionCount", 0);
    test.ballMode = record::integer(object, "ballMode", 0);
    test.subject = json::optionalText(object, "subject");
    test.questions = record::objectList(object, "questions", &Question::fromJson);
    test.startMode = json::optionalText(object, "startMode", test.startMode);
    test.shuffleQuestions = json::flag(object, "shuffleQuestions");
    test.shuffleVariants = json::flag(object, "shuffleVariants");
    test.retakeEnabled = json::flag(object, "retakeEnabled");
    // The fallback has to be 1 and not 0, because 0 means unlimited attempts: a record that lacks
    // the key allows a single one.
    test.maxAttempts = json::truncatedNumber(object, "maxAttempts", 1);
    test.allowQuestionNavigation = json::flag(object, "allowQuestionNavigation");
    // From here on, each setting is read only when its key is present, so that "never set" stays
    // distinct from a real value. Without the guard, an absent key would become 1 here and be
    // written into the record at the next save.
    if (json::isPresent(object, "shuffleQMode"))
        test.shuffleQMode = record::integer(object, "shuffleQMode", 1);
    if (json::isPresent(object, "shuffleQRanges"))
        test.shuffleQRanges = questionRangesFromJson(json::find(object, "shuffleQRanges"));
    if (json::isPresent(object, "shuffleVMode"))
        test.shuffleVMode = record::integer(object, "shuffleVMode", 1);
    if (json::isPresent(object, "shuffleVRanges"))
        test.shuffleVRanges = questionRangesFromJson(json::find(object, "shuffleVRanges"));
    if (json::isPresent(object, "singleBall"))
        test.singleBall = record::real(object, "singleBall", 1.0);
    if (json::isPresent(object, "ballRanges"))
        test.ballRanges = ballRangesFromJson(json::find(object, "ballRanges"));
    return test;
}

// Two ways of writing "nothing" meet here: scheduledAt keeps its key with a null value, while the
// six optional settings at the end leave their key out.
json::Json JonliTest::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["title"] = record::text(title);
    o["emoji"] = record::text(emoji);
    o["status"] = record::text(status);
    o["startAt"] = utcDate(startAt);
    o["endAt"] = utcDate(endAt);
    o["createdAt"] = utcDate(createdAt);
    o["scheduledAt"] = scheduledAt ? utcDate(*scheduledAt) : json::Json();
    o["isFree"] = isFree;
    o["price"] = price;
    o["oneTimeReferralEnabled"] = oneTimeReferralEnabled;
    o["comment"] = record::text(comment);
    o["forSubscribersOnly"] = forSubscribersOnly;
    o["questionCount"] = questionCount;
    o["ballMode"] = ballMode;
    o["subject"] = record::text(subject);
    o["questions"] = record::listJson(questions);
    o["startMode"] = record::text(startMode);
    o["shuffleQuestions"] = shuffleQuestions;
    o["shuffleVariants"] = shuffleVariants;
    o["retakeEnabled"] = retakeEnabled;
    o["maxAttempts"] = maxAttempts;
    o["allowQuestionNavigation"] = allowQuestionNavigation;
    // The condition asks whether a value is held, not whether it is nonzero, so a held mode of 0
    // is still written.
    if (shuffleQMode)
        o["shuffleQMode"] = *shuffleQMode;
    if (shuffleQRanges)
        o["shuffleQRanges"] = questionRangesJson(*shuffleQRanges);
    if (shuffleVMode)
        o["shuffleVMode"] = *shuffleVMode;
    if (shuffleVRanges)
        o["shuffleVRanges"] = questionRangesJson(*shuffleVRanges);
    if (singleBall)
        o["singleBall"] = *singleBall;
    if (ballRanges)
        o["ballRanges"] = ballRangesJson(*ballRanges);
    return o;
}

// Begins with a full copy, so whatever the changes cannot name is carried over, including the six
// optional shuffle and points settings. Fields are applied independently: replacing the questions
// does not adjust questionCount, so a caller that alters one has to supply the other as well.
JonliTest JonliTest::copyWith(const JonliTestChanges &c) const
{
    JonliTest copy = *this;
    record::take(copy.title, c.title);
    record::take(copy.startAt, c.startAt);
    record::take(copy.endAt, c.endAt);
    record::take(copy.status, c.status);
    // An empty scheduledAt in the changes already means "leave it", so removing the date needs the
    // separate clear flag.
    record::schedule(copy.scheduledAt, c.scheduledAt, c.clearScheduledAt);
    record::take(copy.isFree, c.isFree);
    record::take(copy.price, c.price);
    // The change field has a different name from the test field it sets.
    record::take(copy.oneTimeReferralEnabled, c.oneTimePromoEnabled);
    record::take(copy.comment, c.comment);
    record::take(copy.forSubscribersOnly, c.forSubscribersOnly);
    record::take(copy.questionCount, c.questionCount);
    record::take(copy.ballMode, c.ballMode);
    record::take(copy.questions, c.questions);
    record::take(copy.startMode, c.startMode);
    record::take(copy.shuffleQuestions, c.shuffleQuestions);
    record::take(copy.shuffleVariants, c.shuffleVariants);
    record::take(copy.retakeEnabled, c.retakeEnabled);
    record::take(copy.maxAttempts, c.maxAttempts);
    record::take(copy.allowQuestionNavigation, c.allowQuestionNavigation);
    return copy;
}

// Splits the window into whole hours and the minutes left over, then drops the part that is zero.
// A window of 90 minutes gives 1 hour and 90 % 60 = 30 minutes, so both parts are shown; 120
// minutes gives 2 and 0, so only the hours are.
QString JonliTest::duration() const
{
    const auto span = endAt - startAt;
    // The cast truncates toward zero, so leftover minutes are not rounded into the hour: 1 h 59
    // min counts as 1.
    const qint64 hours = std::chrono::duration_cast<std::chrono::hours>(span).count();
    // Minutes count 0 to 59 also for a window that ends before it starts.
    qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(span).count() % 60;
    // The remainder takes the sign of the dividend in C++, so -90 minutes leaves -30, which
    // becomes 30 here.
    if (minutes < 0)
        minutes += 60;
    // Checked before the minutes, so an empty window reads "0 daqiqa" and not "0 soat".
    if (hours == 0)
        return QString::number(minutes) + QStringLiteral(" daqiqa");
    if (minutes == 0)
        return QString::number(hours) + QStringLiteral(" soat");
    return QString::number(hours) + QStringLiteral(" soat ") + QString::number(minutes) +
           QStringLiteral(" daqiqa");
}

QString JonliTest::newId()
{
    return clientMadeId("jt_");
}
