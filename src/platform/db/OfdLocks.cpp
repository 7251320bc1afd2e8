/*
 * Thin wrappers over fcntl's open-file-description lock commands. Each call builds a flock for an
 * absolute byte range counted from the start of the file, then either sets it without waiting,
 * sets it waiting, or asks for the first lock in its way. conflict keeps only that lock's start. A
 * length of zero reaches to the end of the file, however far it grows.
 */
#include "platform/db/OfdLocks.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace fu::db::ofd {

namespace {
struct flock range(std::int64_t start, std::int64_t len, short type) {
    struct flock fl;
    // Zeroing also leaves l_pid at 0, which Linux requires of open-file-description locks (it
    // refuses them with EINVAL otherwise).
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fl;
}
}  // namespace

bool lock(int fd, std::int64_t start, std::int64_t len, short type) {
    struct flock fl = range(start, len, type);
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool lockWaiting(int fd, std::int64_t start, std::int64_t len, short type) {
    struct flock fl = range(start, len, type);
    // A wait cut short by a signal is begun again; any other failure, a deadlock among them,
    // returns false.
    while (fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

std::optional<std::pair<std::int64_t, std::int64_t>> conflictingLock(int fd, std::int64_t start, std::int64_t len,
                                                                     short type) {
    struct flock fl = range(start, len, type);
    // A failed query reads the same as no conflict.
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return std::nullopt;
    if (fl.l_type == F_UNLCK) return std::nullopt;
    return std::make_pair(static_cast<std::int64_t>(fl.l_start), static_cast<std::int64_t>(fl.l_len));
}

std::optional<std::int64_t> conflict(int fd, std::int64_t start, std::int64_t len, short type) {
    if (auto held = conflictingLock(fd, start, len, type)) return held->first;
    return std::nullopt;
}

}  // namespace fu::db::ofd
