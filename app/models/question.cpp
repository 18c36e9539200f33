/*
 * Converts quiz questions and their answers to and from JSON. Reading checks that the value is an
 * object, takes the fields one by one and hands each element of "answers" to Answer::fromJson;
 * writing produces the same keys, so the output can be read back. The question type travels as a
 * name, and one table serves both directions.
 */
#include "models/question.h"

#include "models/record_json.h"

#include <array>

namespace {

// Indexed by the enum value, so the order must match QuestionType: index 3 is "fullImage" and
// QuestionType::fullImage. These names are also the JSON values, so a renamed entry makes older
// data read as textVariants.
constexpr std::array<const char *, 5> kTypeNames = {"textVariants", "imageQuestion", "imageVariants",
                                                    "fullImage", "writtenAnswer"};

} // namespace

QString questionTypeName(QuestionType type)
{
    return QLatin1String(kTypeNames[size_t(type)]);
}

QString questionTypeText(QuestionType type)
{
    return QStringLiteral("QuestionType.") + questionTypeName(type);
}

// The search compares exactly, so "fullimage" matches nothing and falls through to the default, as
// does a number or null.
QuestionType questionTypeFromJson(const json::Json &value)
{
    if (value.is_string()) {
        // get_ref throws on any other kind, which is why the is_string check comes first.
        const std::string &name = value.get_ref<const std::string &>();
        for (size_t i = 0; i < kTypeNames.size(); ++i)
            if (name == kTypeNames[i])
                return QuestionType(i);
    }
    return QuestionType::textVariants;
}

// Only the id is required; the other texts may be missing.
Answer Answer::fromJson(const json::Json &object)
{
    record::requireRecord(object, "answer");
    Answer answer;
    answer.id = json::requiredText(object, "id");
    answer.text = json::optionalText(object, "text");
    answer.imageEmoji = json::optionalText(object, "imageEmoji");
    answer.imageBase64 = json::optionalText(object, "imageBase64");
    return answer;
}

json::Json Answer::toJson() const
{
    return json::object({{"id", record::text(id)},
                         {"text", record::text(text)},
                         {"imageEmoji", record::text(imageEmoji)},
                         {"imageBase64", record::text(imageBase64)}});
}

Question Question::fromJson(const json::Json &object)
{
    record::requireRecord(object, "question");
    Question question;
    question.id = json::requiredText(object, "id");
    question.text = json::optionalText(object, "text");
    question.imageEmoji = json::optionalText(object, "imageEmoji");
    question.imageBase64 = json::optionalText(object, "imageBase64");
    if (const json::Json *type = json::find(object, "type"))
        question.type = questionTypeFromJson(*type);
    question.answers = record::objectList(object, "answers", &Answer::fromJson);
    question.correctIndex = record::integer(object, "correctIndex", 0);
    question.ball = record::real(object, "ball", 1.0);
    question.multiChoice = json::flag(object, "multiChoice");
    // present() treats null like a missing key, so requireList only sees a real value.
    if (const json::Json *indexes = record::present(object, "correctIndexes")) {
        json::requireList(*indexes, "correctIndexes");
        for (const json::Json &element : *indexes)
            question.correctIndexes.append(json::truncatedElement(element, "correctIndexes"));
    }
    question.difficulty = record::integer(object, "difficulty", 0);
    return question;
}

json::Json Question::toJson() const
{
    // Created as an array up front, so that no indexes give [] and not null.
    json::Json indexes = json::Json::array();
    for (qint64 index : correctIndexes)
        indexes.push_back(index);
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["text"] = record::text(text);
    o["imageEmoji"] = record::text(imageEmoji);
    o["imageBase64"] = record::text(imageBase64);
    // The bare name is written; questionTypeText's prefixed form would not be recognised on
    // reading.
    o["type"] = json::utf8(questionTypeName(type));
    o["answers"] = record::listJson(answers);
    o["correctIndex"] = correctIndex;
    o["ball"] = ball;
    o["multiChoice"] = multiChoice;
    o["correctIndexes"] = std::move(indexes);
    o["difficulty"] = difficulty;
    return o;
}
