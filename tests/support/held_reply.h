#pragma once

#include "fake_backend.h"
#include "settled.h"

#include <memory>

// A reply that waits until the test opens the gate, then answers with the status and body.
inline FakeBackend::Handler heldReply(std::shared_ptr<ReplyGate> gate, int status,
                                      nlohmann::ordered_json body)
{
    return [gate = std::move(gate), status, body = std::move(body)](const FakeBackend::Request &) {
        gate->wait();
        return FakeBackend::json(status, body);
    };
}
