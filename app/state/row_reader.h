#pragma once

#include "services/json.h"

#include "async/awaiters.h"
#include "async/task.h"

#include <type_traits>
#include <utility>

// Records out of a reply's rows. A short list is read at once, so the store notifies exactly as it
// always did; a long one is read on a worker while the window keeps answering, and freed there.
// Either way the caller applies the finished records in one step.
namespace records {

constexpr size_t kWorkerRows = 500;

inline bool isLong(const json::Json &list)
{
    return list.is_array() && list.size() >= kWorkerRows;
}

template <typename Read> Task<std::invoke_result_t<Read, const json::Json &>> read(json::Json list, Read read)
{
    if (!isLong(list))
        co_return read(list);
    // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
    auto job = [list = std::move(list), read = std::move(read)] { return read(list); };
    Task<std::invoke_result_t<Read, const json::Json &>> reading = async::onWorker(std::move(job));
    co_return co_await std::move(reading);
}

// Lets go of a list without holding the event loop while it is taken apart.
inline void release(json::Json &&list)
{
    if (isLong(list))
        async::dropOnWorker(std::move(list));
}

} // namespace records
