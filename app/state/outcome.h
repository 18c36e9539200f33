#pragma once

#include "services/errors.h"

#include <QString>

#include <optional>

// What a store operation that also yields a value gives its caller: the value, or the error text.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::optional<QString> error;

    bool ok() const { return !error.has_value(); }
};
