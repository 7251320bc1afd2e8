#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fu::test {

// A file system of a test's own, small enough to fill: a memory file system (tmpfs)
// of a given size mounted on a new private folder (or on the folder given, made if
// missing), unmounted and removed when the object goes. Full-disk cases then meet the
// kernel's own "no space left" on every write, as on a real disk. Mounting needs an administrator (CI runs as root);
// where it cannot be made, mounted() is false and reason() says why, for the test to skip with.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::uint64_t bytes);
    SmallFileSystem(const std::filesystem::path& folder, std::uint64_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }
    // Names of the files in the folder, the filler left out, in name order.
    std::vector<std::string> files() const;

    // Fills the file system with a filler file until no more than `bytes` stay free
    // (rounded down to whole pages); gives the bytes left free.
    std::uint64_t leaveFree(std::uint64_t bytes);
    // Removes the filler: the space is free again.
    void makeRoom();
    std::uint64_t freeBytes() const;

private:
    void mount(std::uint64_t bytes);

    std::filesystem::path path_;
    std::filesystem::path filler_;
    bool mounted_ = false;
    std::string reason_;
};

}  // namespace fu::test
