/*
 * Hashes and checks passwords with libsodium. PasswordHash and PasswordMatches both pass the typed
 * text through NormalizedPassword, so "abc" and "ABC" are the same password; changing that step
 * would stop existing hashes from matching.
 */
#include "core/Passwords.h"

#include "base/Text1252.h"

#include <sodium.h>

#include <stdexcept>

namespace core {

namespace {

// sodium_init returns 1 when the library is already running, so calling this before each use is
// harmless; only a negative result is a failure.
void StartSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("The password library cannot be started.");
}

} // namespace

std::string NormalizedPassword(std::string_view typed)
{
    return base::cp1252::upper(typed);
}

bool IsPasswordHash(std::string_view stored)
{
    // The two algorithms crypto_pwhash_str_verify knows; their prefix is lower case, which no
    // upper-cased plain password can have.
    return stored.rfind("$argon2id$", 0) == 0 || stored.rfind("$argon2i$", 0) == 0;
}

std::string PasswordHash(std::string_view typed)
{
    StartSodium();
    std::string plain = NormalizedPassword(typed);
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(out, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                     crypto_pwhash_MEMLIMIT_INTERACTIVE);
    // Wiped before rc is tested, so the plain copy is cleared on the failure path too.
    sodium_memzero(plain.data(), plain.size());
    if (rc != 0)
        throw std::runtime_error("The password cannot be stored (out of memory).");
    return out;
}

bool PasswordMatches(std::string_view stored, std::string_view typed)
{
    std::string plain = NormalizedPassword(typed);
    bool ok = false;
    if (IsPasswordHash(stored)) {
        StartSodium();
        const std::string hash(stored);  // NUL-terminated for the library
        ok = crypto_pwhash_str_verify(hash.c_str(), plain.data(), plain.size()) == 0;
    } else {
        // An upper-cased copy is compared here, so typed "abc" matches a stored "ABC".
        ok = stored == plain;
    }
    sodium_memzero(plain.data(), plain.size());
    return ok;
}

} // namespace core
