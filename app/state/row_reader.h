#pragma once

#include "services/json.h"

#include "async/awaiters.h"
#include "async/task.h"
#include <QList>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Records out of a reply's rows. A light list is read at once, so the store notifies exactly as it
// always did; a heavy one is read on a worker while the window keeps answering, and freed there.
// Either way the caller applies the finished records in one step.
namespace records {

constexpr size_t kWorkerRows = 500;
// What a list weighs as text from which it is read on a worker: forty groups of a journal can
// weigh megabytes, far beyond what a row count tells.
constexpr size_t kWorkerBytes = 64 * 1024;

// Rows read by more than one store (the contents list): shared, never copied.
using SharedRows = std::shared_ptr<const json::Json>;

// Roughly the length of the value's JSON text, counted only until it reaches `limit`, so weighing
// a heavy list costs no more than weighing a light one.
inline size_t weight(const json::Json &value, size_t limit)
{
    size_t total = 0;
    std::vector<const json::Json *> pending{&value};
    while (!pending.empty() && total < limit) {
        const json::Json *node = pending.back();
        pending.pop_back();
        switch (node->type()) {
        case json::Json::value_t::string:
            total += node->get_ref<const std::string &>().size() + 3;
            break;
        case json::Json::value_t::object:
            for (auto it = node->begin(); it != node->end(); ++it) {
                total += it.key().size() + 4;
                pending.push_back(&it.value());
            }
            total += 2;
            break;
        case json::Json::value_t::array:
            for (const json::Json &element : *node)
                pending.push_back(&element);
            total += 2 + node->size();
            break;
        case json::Json::value_t::binary:
            total += node->get_binary().size();
            break;
        default:
            total += 6;
            break;
        }
    }
    return total;
}

// Whether reading, writing or freeing the list takes long enough to hold the window.
inline bool isHeavy(const json::Json &list)
{
    if (list.is_array() && list.size() >= kWorkerRows)
        return true;
    return (list.is_array() || list.is_object()) && weight(list, kWorkerBytes) >= kWorkerBytes;
}

template <typename Read> using Records = std::invoke_result_t<Read, const json::Json &>;

template <typename Read> Task<Records<Read>> read(SharedRows list, Read reader)
{
    if (!isHeavy(*list))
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
    if (isHeavy(list))
        async::dropOnWorker(std::move(list));
}

inline void release(SharedRows rows)
{
    if (rows && rows.use_count() == 1 && isHeavy(*rows))
        async::dropOnWorker(std::move(rows));
}

// Records hold no count of their weight; a handful of groups can hold a journal of megabytes, so
// any list of them is let go of on a worker.
template <typename Record> void release(QList<Record> list)
{
    if (!list.isEmpty())
        async::dropOnWorker(std::move(list));
}

} // namespace records
