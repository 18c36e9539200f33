#pragma once

#include "fake_backend.h"

// Routes and sample records of the local backend. Each family of screens adds its own.
namespace sample {

inline const char *kPhone = "+998901234567";
inline const char *kPassword = "ustoz123";

void installAccount(FakeBackend &backend);
// Empty or small lists for the screens a start loads.
void installLists(FakeBackend &backend);
// The contents library: every kind of content in several statuses, folders, shares and results.
void installLibrary(FakeBackend &backend);

} // namespace sample
