#pragma once

#include <cstdint>
#include <optional>
#include <utility>

// Open-file-description byte-range locks (F_OFD_SETLK), the only kernel locks the engine
// takes: each open of a file owns its own, so two sessions of one process conflict as two
// processes do, and the kernel drops them when the last descriptor of that open closes.
namespace fu::db::ofd {

// Takes (F_RDLCK, F_WRLCK) or releases (F_UNLCK) the range without waiting.
bool lock(int fd, std::int64_t start, std::int64_t len, short type);
// Waits for the lock: only for short holds (a latch, the presence byte while the first
// session makes the lock file whole).
bool lockWaiting(int fd, std::int64_t start, std::int64_t len, short type);
// A lock of another open file description (or a process lock) that conflicts with
// `type` on the range, if any: its start and length.
std::optional<std::pair<std::int64_t, std::int64_t>> conflictingLock(int fd, std::int64_t start, std::int64_t len,
                                                                     short type);
// The start of such a lock.
std::optional<std::int64_t> conflict(int fd, std::int64_t start, std::int64_t len, short type);

}  // namespace fu::db::ofd
