#pragma once

#include "services/json.h"

#include <QString>

#include <optional>

// The replies of the parents' Telegram bot service, with the defaults the settings screen relies
// on. Each reads a JSON object; another kind throws.
namespace parent_telegram {

inline std::optional<QString> optionalTextOf(const json::Json &object, const char *key)
{
    if (!json::isPresent(object, key))
        return std::nullopt;
    return json::textFormOf(object, key);
}

// The group's parents' chat: its code, whether it is linked, whether the bot works.
struct GroupStatus {
    std::optional<QString> groupCode;
    bool telegramGroupLinked = false;
    bool botEnabled = true;

    static GroupStatus fromJson(const json::Json &object)
    {
        json::requireObject(object, "group-status");
        return {optionalTextOf(object, "groupCode"), json::flag(object, "telegramGroupLinked", false),
                json::flag(object, "botEnabled", true)};
    }
};

// One pupil's parent as the bot knows it.
struct ParentStatus {
    bool parentTelegramLinked = false;
    std::optional<QString> parentFullName;
    std::optional<QString> parentPhone;

    static ParentStatus fromJson(const json::Json &object)
    {
        json::requireObject(object, "parent-status");
        return {json::flag(object, "parentTelegramLinked", false), optionalTextOf(object, "parentFullName"),
                optionalTextOf(object, "parentPhone")};
    }
};

// A one-time link for a parent. A reply that does not say the bot works counts as a bot that
// does not.
struct ParentLinkCode {
    QString deepLink;
    bool botEnabled = false;

    static ParentLinkCode fromJson(const json::Json &object)
    {
        json::requireObject(object, "parent-link-code");
        return {json::textFormOf(object, "deepLink"), json::flag(object, "botEnabled", false)};
    }
};

} // namespace parent_telegram
