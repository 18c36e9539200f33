#pragma once

#include "services/json.h"

#include "async/awaiters.h"
#include "async/task.h"
#include <QList>

#include <memory>
#include <type_traits>
#include <utility>

// Records out of a reply's rows. A short list is read at once, so the store notifies exactly as it
// always did; a long one is read on a worker while the window keeps answering, and freed there.
// Either way the caller applies the finished records in one step.
namespace records {

constexpr size_t kWorkerRows = 500;

// Rows read by more than one store (the contents list): shared, never copied.
using SharedRows = std::shared_ptr<const json::Json>;

inline bool isLong(const json::Json &list)
{
    return list.is_array() && list.size() >= kWorkerRows;
}

template <typename Read> using Records = std::invoke_result_t<Read, const json::Json &>;

template <typename Read> Task<Records<Read>> read(SharedRows list, Read reader)
{
    if (!isLong(*list))
        co_return reader(*list);
    // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
    auto job = [list = std::move(list), reader = std::move(reader)] { return reader(*list); };
    Task<Records<Read>> reading = async::onWorker(std::move(job));
    co_return co_await std::move(reading);
}

template <typename Read> Task<Records<Read>> read(json::Json list, Read reader)
{
    return records::read(std::make_shared<const json::Json>(std::move(list)), std::move(reader));
}

// Lets go of a list without holding the event loop while it is taken apart.
inline void release(json::Json &&list)
{
    if (isLong(list))
        async::dropOnWorker(std::move(list));
}

template <typename Record> void release(QList<Record> list)
{
    if (list.size() >= qsizetype(kWorkerRows))
        async::dropOnWorker(std::move(list));
}

} // namespace records
