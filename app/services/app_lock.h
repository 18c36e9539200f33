#pragma once

#include <QString>

#include <optional>

class Preferences;

// The app-lock code. It rests under "app_pin_code" as "pbkdf2-sha256$iterations$salt$digest"
// (salt and digest in Base64), never in the clear.
namespace app_lock {

// The stored digest text; none when no code is set. A record that cannot be read counts as no
// code and is removed, so a damaged preferences file never locks the teacher out for good.
std::optional<QString> stored(Preferences &preferences);
// Stores a fresh salt and the slow digest of `code`.
void store(Preferences &preferences, const QString &code);
// Whether `code` gives the stored digest; compared in constant time.
bool matches(const Preferences &preferences, const QString &code);

// The slow halves of the two above, safe on any thread: the digest takes a fifth of a second, so
// the keypad runs them on a worker. A record that cannot be read (a round count far from the one
// written among them) matches no code and is never digested.
QString recordFor(const QString &code);
bool recordMatches(const QString &record, const QString &code);
// Whether the text is a record these functions read.
bool isReadable(const QString &record);
// Stores a record made by `recordFor`.
void storeRecord(Preferences &preferences, const QString &record);
void remove(Preferences &preferences);

} // namespace app_lock
