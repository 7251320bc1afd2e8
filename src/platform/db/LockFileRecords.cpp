// The records of the lock file's sessions: what each slot's record says, read and
// written as the file holds it.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/db/LockFile.h"
#include "platform/db/LockFileLayout.h"
#include "platform/system/SharedFiles.h"

namespace fu::db::lockfile {

namespace {
// Text of a record: names and tokens, fields parted by 0x1f.
bool recordText(const std::string& text) {
    // Takes the field separator 0x1f and every byte from 0x20 up except DEL; bytes of 0x80 and
    // above pass as unsigned, so UTF-8 names are kept. An empty text passes.
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == 0x1f || (u >= 0x20 && u != 0x7f);
    });
}

// The mark a layout's records begin with: "FU" and its number.
bool layoutMark(const std::string& field) {
    // "FU" then at least one character, all digits: "FU4" and "FU12" pass, "FU" and "FU4a" fail.
    return field.size() > 2 && field.compare(0, 2, "FU") == 0 &&
           std::all_of(field.begin() + 2, field.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

SlotRecord parseRecord(const char* buf, ssize_t n) {
    SlotRecord r;
    // A failed read (-1) or a read at or past the file's end yields Blank.
    if (n <= 0) return r;
    if (n != kSlotRecordSize) {
        r.kind = SlotRecord::Kind::Unreadable;
        return r;
    }
    std::uint64_t closed = 0;
    std::memcpy(&r.generation, buf + kSlotGeneration, sizeof r.generation);
    std::memcpy(&closed, buf + kSlotClosed, sizeof closed);
    r.closedCleanly = closed == 1;
    std::string text(buf, strnlen(buf, kSlotTextSize));
    // Only a record with no text, generation 0 and closed 0 is Blank; any other bytes count as
    // Unreadable until every check below passes.
    if (text.empty() && r.generation == 0 && closed == 0) return r;
    r.kind = SlotRecord::Kind::Unreadable;
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // "a\x1fb\x1f" splits as "a", "b" and an empty last field.
    for (;;) {
        const auto bar = text.find('\x1f', pos);
        if (bar == std::string::npos) {
            parts.push_back(text.substr(pos));
            break;
        }
        parts.push_back(text.substr(pos, bar - pos));
        pos = bar + 1;
    }
    // Fields past the fifth are ignored.
    if (parts.size() < 5 || !layoutMark(parts[0]) || !recordText(text)) return r;
    r.kind = parts[0] == kRecordMark ? SlotRecord::Kind::Ours : SlotRecord::Kind::OtherLayout;
    r.valid = r.kind == SlotRecord::Kind::Ours;
    // Only this layout's records are valid and can be exclusive, but another layout's token and
    // names are kept too.
    r.exclusive = r.valid && parts[1] == "X";
    r.token = parts[2];
    r.computer = parts[3];
    r.user = parts[4];
    return r;
}

SlotRecord readRecord(int fd, int slot) {
    char buf[kSlotRecordSize] = {};
    // Slot 2's record starts at 4096 + 2 * 256 = 4608; pread's result, -1 on error, goes to
    // parseRecord as the count.
    return parseRecord(buf, pread(fd, buf, kSlotRecordSize, kSlotRecordBase + slot * kSlotRecordSize));
}

SlotRecord settledRecord(int fd, int slot) {
    constexpr auto kLook = std::chrono::milliseconds(5);
    constexpr int kLooksAtAnother = 20;  // 0.1 s
    for (int look = 0;; ++look) {
        SlotRecord r = readRecord(fd, slot);
        // Ours and Blank come back at once; anything else is read again every 5 ms, 21 reads in
        // all, and the last read stands.
        if (r.valid || r.kind == SlotRecord::Kind::Blank || look >= kLooksAtAnother) return r;
        std::this_thread::sleep_for(kLook);
    }
}

LockHolder toHolder(const SlotRecord& r) {
    LockHolder h;
    // A record not valid gives empty names and sameProgram false.
    h.computerName = r.valid ? r.computer : "";
    h.userName = r.valid ? r.user : "";
    h.sameProgram = r.valid && r.token == LockFile::processToken();
    return h;
}

int openLockFile(const std::string& path) { return fu::sys::openSharedFile(path).release(); }
int openLockFileForReading(const std::string& path) { return fu::sys::openSharedFileForReading(path).release(); }

bool pwriteAll(int fd, const void* data, std::size_t size, std::int64_t offset) {
    for (;;) {
        const ssize_t w = pwrite(fd, data, size, offset);
        // A write interrupted before it wrote anything is tried again; a failure keeps pwrite's
        // own errno.
        if (w < 0 && errno == EINTR) continue;
        if (w >= 0 && static_cast<std::size_t>(w) != size) errno = ENOSPC;
        return w >= 0 && static_cast<std::size_t>(w) == size;
    }
}

}  // namespace fu::db::lockfile
