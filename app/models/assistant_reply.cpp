/*
 * Reads an assistant's answer, taking the conversation id through the same function that callers
 * can use alone.
 */
#include "models/assistant_reply.h"

#include "services/errors.h"

std::optional<QString> AssistantReply::sessionIdOf(const json::Json &object)
{
    // This test must stay ahead of the dereference below, which does not check the pointer.
    if (!json::isPresent(object, "sessionId"))
        return std::nullopt;
    return json::textForm(*json::find(object, "sessionId"));
}

AssistantReply AssistantReply::fromJson(const json::Json &object)
{
    AssistantReply result;
    result.sessionId = sessionIdOf(object);
    if (json::isPresent(object, "reply"))
        result.reply = json::textForm(*json::find(object, "reply"));
    // A missing or null "actions" leaves the list empty; elements of a real list are each turned
    // into text, whatever their kind.
    if (const json::Json *actions = json::find(object, "actions"); actions && !actions->is_null()) {
        if (!actions->is_array())
            throw TypeError(QStringLiteral("type is not a subtype of type 'List<dynamic>' (actions)"));
        for (const json::Json &action : *actions)
            result.actions << json::textForm(action);
    }
    return result;
}
