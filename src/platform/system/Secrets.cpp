#include "platform/system/Secrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/system/RuntimeError.h"
#include "platform/system/Settings.h"

namespace fu::sys::Secrets {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

void initSodium() {
    if (sodium_init() < 0) throw RuntimeError(75, "The cryptography library could not be started.");
}

// Wipes the key when it leaves scope.
struct KeyGuard {
    Key key{};
    ~KeyGuard() { sodium_memzero(key.data(), key.size()); }
};

bool readAll(int fd, unsigned char* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    unsigned char extra;
    return ::read(fd, &extra, 1) == 0;  // exactly the key, nothing after it
}

bool writeAll(int fd, const unsigned char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads an existing key file; false when there is none or it is not a key of ours.
bool loadKey(const std::string& path, Key& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              static_cast<size_t>(st.st_size) == key.size();
    // A key readable by others is tightened rather than trusted as it is.
    if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, 0600) == 0;
    if (ok) ok = readAll(fd, key.data(), key.size());
    ::close(fd);
    return ok;
}

// Creates the key file whole under a private name and links it into place, so a second
// process creating it at the same moment either wins or reads the winner's key.
bool createKey(const std::string& path, Key& key) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    randombytes_buf(key.data(), key.size());
    std::string tmp = path + ".XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0600) == 0 && writeAll(fd, key.data(), key.size()) && fsync(fd) == 0;
    ::close(fd);
    if (ok && ::link(tmp.c_str(), path.c_str()) != 0) ok = false;
    ::unlink(tmp.c_str());
    return ok;
}

void userKey(Key& key, bool createWhenMissing) {
    const std::string path = keyFilePath();
    if (loadKey(path, key)) return;
    if (createWhenMissing) {
        if (createKey(path, key)) return;
        if (loadKey(path, key)) return;  // another process made it first
    }
    throw RuntimeError(75, "The key file for protected settings cannot be used: " + path);
}

std::string toBase64(const std::vector<unsigned char>& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::optional<std::vector<unsigned char>> fromBase64(std::string_view text) {
    // An empty text is no bytes; the decoder must not be handed an empty vector's null buffer.
    if (text.empty()) return std::vector<unsigned char>{};
    std::vector<unsigned char> out(text.size());
    size_t len = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

}  // namespace

bool isProtected(const std::string& stored) { return stored.rfind(Marker, 0) == 0; }

std::string keyFilePath() { return Settings::location() + "/secrets.key"; }

std::string protect(const std::string& clearText) {
    initSodium();
    KeyGuard k;
    userKey(k.key, true);
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clearText.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clearText.data()), clearText.size(), nonce,
                          k.key.data());
    return std::string(Marker) + toBase64(sealed);
}

std::optional<std::string> unprotect(const std::string& stored) {
    if (!isProtected(stored)) return stored;
    initSodium();
    const auto sealed = fromBase64(std::string_view(stored).substr(std::char_traits<char>::length(Marker)));
    if (!sealed || sealed->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    KeyGuard k;
    try {
        userKey(k.key, false);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    const size_t clearSize = sealed->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    std::string clear(clearSize, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                   sealed->data() + crypto_secretbox_NONCEBYTES,
                                   sealed->size() - crypto_secretbox_NONCEBYTES, sealed->data(), k.key.data()) != 0) {
        return std::nullopt;
    }
    return clear;
}

}  // namespace fu::sys::Secrets
