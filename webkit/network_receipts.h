// How long ago processes last had bytes from a server, as the kernel counts them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <vector>

namespace kivo {

// How long ago any open TCP connection of `processes` last received data, as the kernel keeps
// it for each connection; nothing when they have none or the kernel does not say. The
// engine tells of no bytes that come for a part of a page (WebKitGTK 2.50: a resource's
// received-data is never emitted, and the load's progress stands still), so this is how the
// browser knows that a server still answers, slowly, through the engine's network process.
std::optional<std::chrono::milliseconds> SinceLastReceived(const std::vector<pid_t>& processes);

}  // namespace kivo
