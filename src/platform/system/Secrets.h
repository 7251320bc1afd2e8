#pragma once

#include <optional>
#include <string>

namespace fu::sys {

// Protected secrets of the current user (the SQL Server password kept in the settings).
// A protected value is the marker followed by the encrypted text in base64, sealed with
// a random key of the user's own kept in a key file (mode 0600) beside the settings
// store. The clear text is never written to disk.
namespace Secrets {

// Starts every protected value; a stored value without it is a legacy clear value.
inline constexpr const char* Marker = "FUSEC1:";

bool isProtected(const std::string& stored);

// The protected form of clearText; a new random nonce each time, so two protections of
// one text differ. Creates the key file on first use. Throws RuntimeError (75) when the
// key file can neither be read nor created.
std::string protect(const std::string& clearText);

// The clear text of a stored value: a legacy clear value is returned as it is; a
// protected value is decrypted; nothing when it cannot be (no key file, another user's
// key, a damaged value).
std::optional<std::string> unprotect(const std::string& stored);

// Where the key file is: in the settings store's folder, so a test's redirected
// settings carry their own key.
std::string keyFilePath();

}  // namespace Secrets
}  // namespace fu::sys
