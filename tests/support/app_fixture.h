#pragma once

#include "await.h"
#include "fake_backend.h"

#include "services/api_service.h"
#include "services/preferences.h"
#include "services/token_vault.h"

#include "async/task.h"
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

// A fake backend, preferences in a fresh folder and an ApiService pointed at both, with the
// token kept in memory.
struct ApiFixture {
    explicit ApiFixture(std::optional<QString> token = std::nullopt)
        : preferences(folder.filePath(QStringLiteral("preferences.ini")))
    {
        auto memory = std::make_unique<MemoryTokenVault>(token);
        vault = memory.get();
        api = std::make_unique<ApiService>(preferences, std::move(memory), backend.baseUrl());
        await(api->loadToken());
    }

    FakeBackend backend;
    QTemporaryDir folder;
    Preferences preferences;
    MemoryTokenVault *vault = nullptr;
    std::unique_ptr<ApiService> api;
};

// Saves a picture of the widget under the build's test-output folder, for people to look at.
inline QString saveScreenshot(QWidget *widget, const QString &name)
{
    QString folder = qEnvironmentVariable("TOVREL_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-output");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}
