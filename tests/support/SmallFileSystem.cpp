#include "SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace fu::test {

namespace {
const char* kFiller = ".filler";
}

SmallFileSystem::SmallFileSystem(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        why_ = "the folder " + folder_.string() + " cannot be made: " + ec.message();
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why_ = "a small tmpfs cannot be mounted on " + folder_.string() + " (" + std::strerror(errno) +
               "; mounting needs root)";
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

std::size_t SmallFileSystem::fill(std::size_t leave) {
    const int fd = ::open(file(kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    std::vector<char> block(4096, 'x');
    std::size_t total = 0;
    for (std::size_t size = block.size(); size > 0;) {
        const ssize_t n = ::write(fd, block.data(), size);
        if (n > 0) {
            total += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            size /= 2;  // the last pages, to the last byte
        }
    }
    if (leave > 0) {
        total = total > leave ? total - leave : 0;
        if (::ftruncate(fd, static_cast<off_t>(total)) != 0) total = 0;
    }
    ::fsync(fd);
    ::close(fd);
    return total;
}

void SmallFileSystem::makeRoom() { ::unlink(file(kFiller).c_str()); }

std::vector<std::string> SmallFileSystem::files() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder_, ec))
        if (e.path().filename() != kFiller) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace fu::test
