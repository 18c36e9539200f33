/*
 * Turns the app-lock code into a salted, slow digest record and checks typed codes against it. A
 * new code runs through recordFor and then storeRecord; a typed one runs through recordMatches,
 * which repeats the digest with the salt and round count found in the record. Reading goes through
 * parse, so a record it refuses neither matches nor survives a call of stored.
 */
#include "services/app_lock.h"

#include "services/preferences.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kPinKey = QStringLiteral("app_pin_code");
const QString kScheme = QStringLiteral("pbkdf2-sha256");
// The accepted range follows from this number. Raising it to 250000 would lift the minimum to
// 125000, and stored would then delete the records written with 120000 rounds.
constexpr int kIterations = 120000;
// A damaged preferences file must not make every check take seconds: round counts far from the
// written one are refused.
constexpr int kMinIterations = kIterations / 2;
constexpr int kMaxIterations = kIterations * 4;
constexpr int kDigestLength = 32;
constexpr int kSaltLength = 16;

QByteArray digestOf(const QByteArray &salt, const QString &code, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), salt, iterations,
                                              kDigestLength);
}

struct Record {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

std::optional<Record> parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('$'));
    // Neither the scheme name nor Base64 contains "$", so a whole record splits into exactly four
    // parts.
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations)
        return std::nullopt;
    const auto decode = [](const QString &part) {
        // Strict decoding refuses a part with a foreign character, where the default would skip it
        // and yield other bytes.
        return QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto salt = decode(parts[2]);
    const auto digest = decode(parts[3]);
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() != kDigestLength)
        return std::nullopt;
    return Record{iterations, salt.decoded, digest.decoded};
}

} // namespace

std::optional<QString> app_lock::stored(Preferences &preferences)
{
    std::optional<QString> text = preferences.getString(kPinKey);
    if (text && !parse(*text)) {
        preferences.remove(kPinKey);
        return std::nullopt;
    }
    return text;
}

QString app_lock::recordFor(const QString &code)
{
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    // Fills whole 32-bit words, 16 / 4 = 4 of them, so kSaltLength must stay a multiple of four or
    // the last bytes remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray digest = digestOf(salt, code, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

bool app_lock::recordMatches(const QString &text, const QString &code)
{
    const std::optional<Record> record = parse(text);
    if (!record)
        return false;
    const QByteArray &expected = record->digest;
    const QByteArray actual = digestOf(record->salt, code, record->iterations);
    // Compare every byte, so the time taken tells nothing about the code.
    if (expected.size() != actual.size())
        return false;
    // Gathers the differing bits: 0x41 against 0x43 leaves 0x02 set, whatever bytes follow.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        difference |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return difference == 0;
}

bool app_lock::isReadable(const QString &record)
{
    return parse(record).has_value();
}

void app_lock::storeRecord(Preferences &preferences, const QString &record)
{
    preferences.setString(kPinKey, record);
}

void app_lock::store(Preferences &preferences, const QString &code)
{
    storeRecord(preferences, recordFor(code));
}

bool app_lock::matches(const Preferences &preferences, const QString &code)
{
    // With no record stored, parse refuses the text and no code matches.
    return recordMatches(preferences.getString(kPinKey).value_or(QString()), code);
}

void app_lock::remove(Preferences &preferences)
{
    preferences.remove(kPinKey);
}
