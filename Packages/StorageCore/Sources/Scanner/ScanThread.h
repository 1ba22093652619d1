#pragma once
// Named threads with a chosen stack size, which the scan engine needs for its
// coordinator and its workers; std::jthread can set neither.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace brevanto::ScanThread {

/// Stack size of every scan worker.
inline constexpr std::size_t workerStackSize = 0x100000;

/// Starts `body` on a new detached thread named `name` (cut to the 15 bytes Linux
/// allows), with `stackSize` bytes of stack or the default when absent. False when the
/// system refuses a thread; `body` then never runs.
bool startDetached(const std::string& name, std::optional<std::size_t> stackSize, std::function<void()> body);

/// Runs `body` on a new named thread with the default stack and waits for it to end.
/// When no thread can be started the body runs on the calling thread instead, so the
/// work is never lost.
void runJoined(const std::string& name, std::function<void()> body);

} // namespace brevanto::ScanThread
