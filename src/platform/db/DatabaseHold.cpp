#include "platform/db/DatabaseHold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/db/OfdLocks.h"

namespace fu::db {

namespace {
constexpr std::int64_t kHoldByte = std::int64_t{1} << 50;

// A database file this process has held, or asked about, through its kept descriptor.
struct HeldFile {
    dev_t dev;
    ino_t ino;
    int fd;
    std::string path;
    int sessions = 0;  // this process's sessions in it
};

struct Registry {
    std::mutex mutex;
    std::map<int, HeldFile> files;
    int next = 0;
    pid_t pid = getpid();
};

Registry& registry() {
    static Registry r;
    return r;
}

bool lockHoldByte(int fd, short type) { return ofd::lock(fd, kHoldByte, 1, type); }

// Whether another open of the file (another process's, or another of this one's) holds it.
bool heldThroughAnotherOpen(int fd) { return ofd::conflict(fd, kHoldByte, 1, F_WRLCK).has_value(); }

// Under the registry's mutex. Closes the kept descriptors of files no session of ours is
// in and whose name leads elsewhere now (replaced or removed): no SQLite connection of
// ours uses such a file any more.
void forgetReplaced(Registry& r) {
    if (r.pid != getpid()) {
        // A child forked without a new program: the descriptors are its parent's opens
        // (closing them would drop what the parent holds through them), so left alone.
        r.files.clear();
        r.pid = getpid();
    }
    for (auto it = r.files.begin(); it != r.files.end();) {
        struct stat st {};
        const HeldFile& f = it->second;
        if (f.sessions == 0 && (::stat(f.path.c_str(), &st) != 0 || st.st_dev != f.dev || st.st_ino != f.ino)) {
            ::close(f.fd);
            it = r.files.erase(it);
        } else {
            ++it;
        }
    }
}

// Under the registry's mutex: the record of the file the path leads to, made when there
// is none; -1 when the file cannot be opened.
int recordOf(Registry& r, const std::string& path) {
    forgetReplaced(r);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        for (const auto& [id, f] : r.files) {
            if (f.dev == st.st_dev && f.ino == st.st_ino) return id;
        }
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    // Once open it is kept, even should the name have moved to another file meanwhile.
    if (fstat(fd, &st) != 0) st = {};
    const int id = ++r.next;
    r.files.emplace(id, HeldFile{st.st_dev, st.st_ino, fd, path, 0});
    return id;
}
}  // namespace

DatabaseHold::DatabaseHold(const std::string& databasePath) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const int id = recordOf(r, databasePath);
    if (id < 0) return;
    HeldFile& f = r.files.at(id);
    // Where the kernel refuses the lock no one else can take it either: the hold is then
    // counted without it.
    if (f.sessions++ == 0) lockHoldByte(f.fd, F_RDLCK);
    entry_ = id;
}

DatabaseHold::~DatabaseHold() {
    if (entry_ < 0) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.files.find(entry_);
    if (it == r.files.end()) return;                                       // forgotten in a forked child
    if (--it->second.sessions == 0) lockHoldByte(it->second.fd, F_UNLCK);  // the descriptor stays open
    forgetReplaced(r);
}

bool DatabaseHold::sessionsIn(const std::string& databasePath) {
    constexpr auto kLook = std::chrono::milliseconds(5);
    constexpr int kLooks = 400;  // 2 s
    Registry& r = registry();
    for (int look = 0;; ++look) {
        {
            std::lock_guard<std::mutex> guard(r.mutex);
            const int id = recordOf(r, databasePath);
            if (id < 0) return false;
            const HeldFile& f = r.files.at(id);
            if (f.sessions == 0 && !heldThroughAnotherOpen(f.fd)) return false;
        }
        if (look >= kLooks) return true;
        std::this_thread::sleep_for(kLook);
    }
}

}  // namespace fu::db
