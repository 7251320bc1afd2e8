/*
 * Mounts a size-limited tmpfs for a test and fills it on demand. A folder or mount that fails
 * leaves mounted_ false and the reason in reason_ instead of throwing; leaveFree grows one hidden
 * filler file, measuring free space with statvfs after each write, and makeRoom deletes it. The
 * destructor detaches the mount and removes the folder whether or not mounting worked.
 */
#include "SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "TestEnvironment.h"

namespace fu::test {

SmallFileSystem::SmallFileSystem(std::uint64_t bytes)
    : path_(makePrivateTempDir("fu-small-disk-")), filler_(path_ / ".filler") {
    mount(bytes);
}

SmallFileSystem::SmallFileSystem(const std::filesystem::path& folder, std::uint64_t bytes)
    : path_(folder), filler_(path_ / ".filler") {
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
    // A folder that cannot be made ends construction without a mount; reason() tells the test why.
    if (ec) {
        reason_ = "the folder " + path_.string() + " cannot be made: " + ec.message();
        return;
    }
    mount(bytes);
}

void SmallFileSystem::mount(std::uint64_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // MS_NOSUID and MS_NODEV keep set-id bits and device files on the mount from taking effect;
    // bytes 1048576 gives the options size=1048576,mode=0755.
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        reason_ = "a small file system cannot be mounted here (" + std::string(std::strerror(errno)) +
                  "): mounting needs an administrator";
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem() {
    // Lazily: a descriptor a failed test left open must not keep the mount.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ec;
    // Removal follows the unmount and its errors are ignored, so the destructor never throws.
    std::filesystem::remove_all(path_, ec);
}

std::uint64_t SmallFileSystem::freeBytes() const {
    struct statvfs st {};
    if (::statvfs(path_.c_str(), &st) != 0) throw std::runtime_error("statvfs " + path_.string());
    // Bytes free to an unprivileged writer: available blocks times fragment size, so 100 blocks of
    // 4096 give 409600.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

std::uint64_t SmallFileSystem::leaveFree(std::uint64_t bytes) {
    // O_APPEND lets a second leaveFree add to a filler already there.
    const int fd = ::open(filler_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot make the filler: " + std::string(std::strerror(errno)));
    const std::vector<char> block(64 * 1024, 'f');
    std::uint64_t left = freeBytes();
    // Big blocks first, then pages, down to what is to stay free.
    for (std::size_t size : {block.size(), std::size_t{4096}}) {
        // A size is written only while the excess over bytes is at least that size; a short or
        // failed write, as on a full disk, moves on to the next size.
        while (left > bytes && left - bytes >= size) {
            if (::write(fd, block.data(), size) != static_cast<ssize_t>(size)) break;
            left = freeBytes();
        }
    }
    ::close(fd);
    // Measured again, so the answer is what the kernel counts rather than what was asked for.
    return freeBytes();
}

std::vector<std::string> SmallFileSystem::files() const {
    std::vector<std::string> names;
    std::error_code ec;
    // The error is swallowed: a folder that cannot be read gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
        if (entry.path() != filler_) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void SmallFileSystem::makeRoom() {
    std::error_code ec;
    // A missing filler is no error, so makeRoom may be called twice or before leaveFree.
    std::filesystem::remove(filler_, ec);
}

}  // namespace fu::test
