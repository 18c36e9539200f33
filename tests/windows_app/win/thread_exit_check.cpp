// Starts as the host does, ends a thread that matched a regular expression, and checks that the
// thread-key lock, which the program takes again as it exits, is free after it. The runner fills
// freed memory, so a thread's cleanup that reads freed memory fails the same way each run.
#include "tovrel_engine.h"

#include <QRegularExpression>
#include <QString>

#include <windows.h>

#include <pthread.h>

#include <cstdio>
#include <optional>

namespace {

DWORD WINAPI matchOnce(void *)
{
    const QRegularExpression pattern(QStringLiteral("^(ab)+c$"));
    return pattern.match(QStringLiteral("ababc")).hasMatch() ? 0 : 1;
}

DWORD WINAPI makeKey(void *)
{
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0)
        return 1;
    pthread_key_delete(key);
    return 0;
}

// The thread's exit code once it has ended, its cleanups included; none when it did not end in time.
std::optional<DWORD> runToEnd(LPTHREAD_START_ROUTINE routine)
{
    const HANDLE thread = CreateThread(nullptr, 0, routine, nullptr, 0, nullptr);
    if (!thread)
        return std::nullopt;
    std::optional<DWORD> code;
    if (WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0) {
        DWORD exitCode = 1;
        GetExitCodeThread(thread, &exitCode);
        code = exitCode;
    }
    CloseHandle(thread);
    return code;
}

} // namespace

int main()
{
    TovrelEngineProperties properties{};
    properties.assets_path = L"data\\assets";
    properties.aot_library_path = L"data\\app.so";
    TovrelEngineRef engine = TovrelEngineCreate(&properties);
    TovrelViewControllerRef controller = engine ? TovrelViewControllerCreate(400, 300, engine) : nullptr;
    if (!controller) {
        std::fprintf(stderr, "thread_exit_check: the engine did not start\n");
        return 2;
    }
    int failed = 0;
    if (runToEnd(matchOnce) != DWORD(0)) {
        std::fprintf(stderr, "thread_exit_check: the matching thread did not end with a match\n");
        failed = 1;
    } else if (runToEnd(makeKey) != DWORD(0)) {
        std::fprintf(stderr, "thread_exit_check: the thread-key lock stayed taken after the thread ended\n");
        failed = 1;
    }
    TovrelViewControllerDestroy(controller);
    return failed;
}
