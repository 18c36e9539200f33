#pragma once

#include "services/errors.h"

#include <QString>

#include <exception>
#include <optional>

// What a store operation that also yields a value gives its caller: the value, or the error text.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::optional<QString> error;

    bool ok() const { return !error.has_value(); }
};

// The text a store hands to its caller for a failure caught in one of its operations.
inline QString errorText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.text();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
