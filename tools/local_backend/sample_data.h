#pragma once

#include "fake_backend.h"

// Routes and sample records of the local backend. Each family of screens adds its own.
namespace sample {

inline const char *kPhone = "+998901234567";
inline const char *kPassword = "ustoz123";

void installAccount(FakeBackend &backend);
// Empty or small lists for the screens a start loads.
void installLists(FakeBackend &backend);
// Journal classes with pupils, attendance and homework; creates, saves and deletions are kept.
void installJournal(FakeBackend &backend);

} // namespace sample
