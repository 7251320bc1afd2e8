#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace fu::test {

// A file system of a test's own, small enough to fill: a memory file system (tmpfs)
// of a given size mounted on a new private folder, unmounted and removed when the
// object goes. Mounting needs an administrator (CI runs as root); where it cannot be
// made, mounted() is false and reason() says why, for the test to skip with.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uint64_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& path() const { return path_; }

    // Fills the file system with a filler file until no more than `bytes` stay free
    // (rounded down to whole pages); gives the bytes left free.
    std::uint64_t leaveFree(std::uint64_t bytes);
    // Removes the filler: the space is free again.
    void makeRoom();
    std::uint64_t freeBytes() const;

private:
    std::filesystem::path path_;
    std::filesystem::path filler_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace fu::test
