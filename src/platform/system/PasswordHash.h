#pragma once

#include <optional>
#include <string>

namespace fu::sys {

// Stored user passwords. A stored value is one of three forms:
// - a hash entry: the marker, a random salt of the user's own and the salted one-way
//   hash (Argon2id, interactive limits) of the password after upper-casing, as one text
//   longer than 8 characters;
// - a legacy clear value: any other text (earlier versions kept passwords in clear, at
//   most 8 characters), compared without regard to case;
// - Null: the user has no password.
// Passwords match without regard to case because both hashing and comparison upper-case
// through the one function upperCase (TextCase.h).
namespace PasswordHash {

// The beginning of every hash entry.
inline constexpr const char* Marker = "$argon2id$";
// The longest hash entry makeEntry writes: the width a password column needs.
inline constexpr std::size_t MaxEntryLength = 127;

// True when the stored value begins with the marker and is longer than 8 characters.
bool isHashEntry(const std::string& stored);

// A new hash entry of the typed password, with a new random salt (so two entries of one
// password differ). An empty password gives an entry too: the user then logs in with an
// empty password box.
std::string makeEntry(const std::string& typedPassword);

// The login's check of a typed password against the stored value (nothing = Null):
// Null passes only an empty typed password; a hash entry passes when the salted hash of
// the upper-cased typed text equals it; a legacy clear value passes when both upper-cased
// texts are equal. Comparisons take the same time wherever the texts differ.
bool verify(const std::optional<std::string>& stored, const std::string& typedPassword);

}  // namespace PasswordHash
}  // namespace fu::sys
