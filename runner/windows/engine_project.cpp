/*
 * Gathers the paths under one folder and the module's arguments, then fills the engine's
 * properties from them. Arguments count only if they are set before CreateEngine, which reads the
 * members without changing them.
 */
#include "engine_project.h"

EngineProject::EngineProject(const std::wstring &folder)
    : m_assetsPath(folder + L"\\assets"), m_icuDataPath(folder + L"\\icudtl.dat"),
      m_modulePath(folder + L"\\app.so")
{
}

void EngineProject::SetEntrypointArguments(std::vector<std::string> arguments)
{
    m_arguments = std::move(arguments);
}

TovrelEngineRef EngineProject::CreateEngine() const
{
    // These pointers borrow from m_arguments, which stays untouched during the call.
    std::vector<const char *> argv;
    argv.reserve(m_arguments.size());
    for (const std::string &argument : m_arguments)
        argv.push_back(argument.c_str());

    TovrelEngineProperties properties = {};
    properties.assets_path = m_assetsPath.c_str();
    properties.icu_data_path = m_icuDataPath.c_str();
    properties.aot_library_path = m_modulePath.c_str();
    properties.dart_entrypoint = m_entrypoint.c_str();
    properties.dart_entrypoint_argc = static_cast<int>(argv.size());
    properties.dart_entrypoint_argv = argv.empty() ? nullptr : argv.data();
    return TovrelEngineCreate(&properties);
}
