#pragma once

// A small file system of a test's own, to run out of room on: a tmpfs with a size limit
// mounted on a folder of the test's data folder, unmounted when the object goes. Full-disk
// cases then meet the kernel's own "no space left" on every write, as on a real disk.
// Mounting needs the right to mount (the tests run as root in CI); where it cannot be
// made, mounted() is false and whyNot() says why, for the test to skip with.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace fu::test {

class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& folder, std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return why_; }
    const std::filesystem::path& path() const { return folder_; }
    std::filesystem::path file(const std::string& name) const { return folder_ / name; }

    // Writes a filler file until the file system is full, then gives back `leave` bytes
    // (whole pages); the bytes the filler holds.
    std::size_t fill(std::size_t leave = 0);
    // Removes the filler again.
    void makeRoom();
    // Names of the files in the folder, the filler left out.
    std::vector<std::string> files() const;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace fu::test
