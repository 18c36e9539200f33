#pragma once

// Requests that wait on a reply the backend may be slow to give. Each is a transfer time-out: the
// request ends when nothing arrived for that long. Tests shorten them.
namespace request_timeouts {

// The assistant thinks and acts before it answers, but a reply that never comes must end.
inline int assistantChatMs = 120'000;

} // namespace request_timeouts
