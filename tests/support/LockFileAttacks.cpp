#include "LockFileAttacks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/falloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fu::test {
namespace {

constexpr std::int64_t kRowLockTable = std::int64_t{2} << 20;
constexpr std::uintmax_t kLockFileLength = std::uintmax_t{6} << 20;

}  // namespace

std::vector<char> rowLockTable(const std::string& lock) {
    std::vector<char> bytes(std::size_t{4} << 20);
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd >= 0 ? ::pread(fd, bytes.data(), bytes.size(), kRowLockTable) : -1;
    if (fd >= 0) ::close(fd);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

std::int64_t entryThatChanged(const std::vector<char>& before, const std::vector<char>& after) {
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i]) return kRowLockTable + static_cast<std::int64_t>(i / 16 * 16);
    }
    return -1;
}

const std::vector<LockFileAttack>& lockFileAttacks() {
    static const std::vector<LockFileAttack> attacks{
        {"zeros over the holder's entry",
         [](const std::string& lock, const std::string&, std::int64_t entry) {
             const int fd = ::open(lock.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             const char zeros[16] = {};
             EXPECT_EQ(::pwrite(fd, zeros, sizeof zeros, entry), 16);
             ::close(fd);
         },
         false},
        {"a hole punched in the row-lock table",
         [](const std::string& lock, const std::string&, std::int64_t entry) {
             const int fd = ::open(lock.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, entry / 4096 * 4096, 4096), 0);
             ::close(fd);
         },
         false},
        {"cut to nothing and made long again",
         [](const std::string& lock, const std::string&, std::int64_t) {
             std::filesystem::resize_file(lock, 0);
             std::filesystem::resize_file(lock, kLockFileLength);
         },
         false},
        {"an older copy written over it in place",
         [](const std::string& lock, const std::string& backup, std::int64_t) {
             // cp writes into the file it finds at the name, as a restore does.
             ASSERT_EQ(std::system(("cp '" + backup + "' '" + lock + "'").c_str()), 0);
         },
         true},
    };
    return attacks;
}

}  // namespace fu::test
