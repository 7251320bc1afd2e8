/*
 * Turns typed passwords into stored hash entries, and checks typed passwords against a stored
 * value, using libsodium. Both paths upper-case the typed text first and wipe that copy
 * afterwards. A hash entry is checked by libsodium's own verifier; a legacy clear value is checked
 * by a padded byte compare.
 */
#include "platform/system/PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "platform/system/RuntimeError.h"
#include "platform/system/TextCase.h"

namespace fu::sys::PasswordHash {
namespace {

// Called before each use of libsodium that needs it; a failure to start becomes runtime error 75.
void initSodium() {
    if (sodium_init() < 0) throw RuntimeError(75, "The cryptography library could not be started.");
}

// Equal texts, compared in a time that depends only on the longer length.
bool constantTimeEquals(const std::string& a, const std::string& b) {
    const size_t n = std::max(a.size(), b.size());
    std::vector<unsigned char> pa(n + 1, 0), pb(n + 1, 0);
    std::copy(a.begin(), a.end(), pa.begin());
    std::copy(b.begin(), b.end(), pb.begin());
    // The extra byte marks a difference in length. So "AB" against "ABC" differs (pa ends in 1, pb
    // in 0), even though the shared prefix and the zero padding match.
    pa[n] = static_cast<unsigned char>(a.size() == b.size() ? 0 : 1);
    const bool same = sodium_memcmp(pa.data(), pb.data(), n + 1) == 0;
    sodium_memzero(pa.data(), pa.size());
    sodium_memzero(pb.data(), pb.size());
    return same;
}

}  // namespace

bool isHashEntry(const std::string& stored) { return stored.size() > 8 && stored.rfind(Marker, 0) == 0; }

std::string makeEntry(const std::string& typedPassword) {
    initSodium();
    std::string upper = upperCase(typedPassword);
    char out[crypto_pwhash_STRBYTES] = {};
    const int rc = crypto_pwhash_str_alg(out, upper.data(), upper.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                         crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(upper.data(), upper.size());
    // A non-zero result is reported as error 7, and the upper-cased copy has already been wiped by
    // then.
    if (rc != 0) throw RuntimeError(7, "Out of memory");
    return out;
}

bool verify(const std::optional<std::string>& stored, const std::string& typedPassword) {
    if (!stored) return typedPassword.empty();
    std::string upper = upperCase(typedPassword);
    bool ok;
    if (isHashEntry(*stored)) {
        initSodium();
        // libsodium compares the recomputed hash in constant time.
        ok = crypto_pwhash_str_verify(stored->c_str(), upper.data(), upper.size()) == 0;
    } else {
        ok = constantTimeEquals(upperCase(*stored), upper);
    }
    sodium_memzero(upper.data(), upper.size());
    return ok;
}

}  // namespace fu::sys::PasswordHash
