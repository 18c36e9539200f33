#pragma once

#include "services/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// An assistant's answer: the conversation id when it gave one, the text and what it did.
struct AssistantReply {
    std::optional<QString> sessionId;
    QString reply;
    QStringList actions;

    // The conversation id alone, read first: a reply that fails further on still carries it.
    static std::optional<QString> sessionIdOf(const json::Json &object);
    // Throws TypeError when "actions" is there and is not a list.
    static AssistantReply fromJson(const json::Json &object);
};
