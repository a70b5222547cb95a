#pragma once
// The password of the chart of accounts and the journal. The files are encrypted with the fixed
// password of the books until the user sets one of their own in the environment settings. The
// user's password is never stored: "CkSet.ini" keeps only a verifier derived from it
// (PBKDF2-SHA256 with a random salt and many rounds), checked once per start when a password is
// set. A forgotten password cannot be recovered: the files cannot be opened without it.

#include <QString>

#include <functional>
#include <optional>

namespace sora {

class AppContext;

// A verifier of a password: "pbkdf2-sha256$<rounds>$<salt>$<hash>" (Base64).
QString MakePasswordVerifier(const QString& password);
bool CheckPasswordVerifier(const QString& verifier, const QString& password);

// Whether the user has set a password of their own.
bool OwnPasswordSet(AppContext& ctx);

// Asks for the password with the given text; nothing when the user gave none (cancelled).
using PasswordAsker = std::function<std::optional<QString>(const QString& text)>;

// Before the books are opened: makes the password the process uses the fixed one when the user
// has set none; otherwise asks for it (up to three times, saying through the prompter when it is
// wrong) and uses it. Returns the reason when the books cannot be opened (no password given, or
// a wrong one); empty when they can.
QString UnlockBooks(AppContext& ctx, const PasswordAsker& ask);

// What the password dialog says before a password is set.
QString PasswordWarningText();

// Changes the password from `current` to `next` (an empty `next` returns to the fixed
// password). Every encrypted file of every data set is first copied under the new key and
// checked; only when all copies check out is the new verifier stored and the copies switched in.
// A wrong current password, or a failure before the verifier is stored, changes nothing.
// Returns an error message, empty on success. The books session is reopened afterwards.
QString ChangePassword(AppContext& ctx, const QString& current, const QString& next);

} // namespace sora
