// What the engine is started from: the project folder's paths and the module's arguments.
#pragma once

#include "tovrel_engine.h"

#include <string>
#include <vector>

class EngineProject {
public:
    // `folder` holds the engine's assets, the ICU data file and the application module.
    explicit EngineProject(const std::wstring &folder);

    void SetEntrypointArguments(std::vector<std::string> arguments);

    // Creates an engine; none when the engine cannot start.
    TovrelEngineRef CreateEngine() const;

private:
    std::wstring m_assetsPath;
    std::wstring m_icuDataPath;
    std::wstring m_modulePath;
    std::string m_entrypoint; // empty: the module's default entry point
    std::vector<std::string> m_arguments;
};
