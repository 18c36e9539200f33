#pragma once

#include "services/errors.h"

#include "async/task.h"

#include <QString>

#include <optional>

// Runs a task to its end in a local event loop and returns its value or rethrows its error.
template <typename T> T await(Task<T> &&task)
{
    return async::waitFor(std::move(task));
}

// Runs the task and returns the text of the AppError it threw, or nothing.
template <typename T> std::optional<QString> failureOf(Task<T> &&task)
{
    try {
        await(std::move(task));
    } catch (const AppError &error) {
        return error.text();
    }
    return std::nullopt;
}
