// How much more memory this process can take: what the system has free, less than any limit
// set on the process (ulimit -v, ulimit -d) or its control group.
#pragma once

#include <cstdint>
#include <optional>

namespace quellon {

// Bytes; nothing where the system does not say.
std::optional<std::uint64_t> AvailableMemoryBytes();

}  // namespace quellon
