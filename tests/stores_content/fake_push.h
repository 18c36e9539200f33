#pragma once

#include "services/push_provider.h"

#include <QList>
#include <QStringList>

#include <stdexcept>

// A push client whose every step can be made to fail, with hooks to deliver messages and
// tokens as the real one would.
class FakePushProvider : public PushProvider {
public:
    // The steps in their order; `failAt` names the one that throws.
    QString failAt;
    QStringList steps;
    std::optional<PushMessage> launchMessage;
    // Answers of getToken, one per call; an empty text throws, none gives none.
    QList<std::optional<QString>> tokens;
    int tokenCalls = 0;

    MessageHandler foreground;
    MessageHandler opened;
    std::function<void(const QString &)> refreshed;

    Task<> initialize() override
    {
        step("initialize");
        co_return;
    }
    Task<> setBackgroundHandler(std::function<Task<>(PushMessage)>) override
    {
        step("background");
        co_return;
    }
    Task<> requestPermission() override
    {
        step("permission");
        co_return;
    }
    void onForegroundMessage(MessageHandler handler) override
    {
        step("foreground");
        foreground = std::move(handler);
    }
    void onMessageOpenedApp(MessageHandler handler) override
    {
        step("opened");
        opened = std::move(handler);
    }
    Task<std::optional<PushMessage>> initialMessage() override
    {
        step("initial");
        co_return launchMessage;
    }
    void onTokenRefresh(std::function<void(const QString &)> handler) override
    {
        step("refresh");
        refreshed = std::move(handler);
    }
    Task<std::optional<QString>> getToken() override
    {
        const int call = tokenCalls++;
        const std::optional<QString> answer = call < tokens.size() ? tokens[call] : std::nullopt;
        if (answer && answer->isEmpty())
            throw std::runtime_error("token service unreachable");
        co_return answer;
    }

private:
    void step(const char *name)
    {
        steps << QString::fromLatin1(name);
        if (failAt == QLatin1String(name))
            throw std::runtime_error("step failed");
    }
};

// Local notifications that remember what they were asked to show.
class FakeNotifier : public LocalNotifier {
public:
    struct Shown {
        int id;
        QString title;
        QString body;
        QString payload;
    };
    bool fail = false;
    QList<Shown> shown;
    TapHandler tap;
    QStringList *steps = nullptr;

    Task<> initialize(TapHandler onTap) override
    {
        if (steps)
            *steps << QStringLiteral("notifications");
        if (fail)
            throw std::runtime_error("no notifications");
        tap = std::move(onTap);
        co_return;
    }
    void show(int id, const QString &title, const QString &body, const QString &payload) override
    {
        shown.append({id, title, body, payload});
    }
};
