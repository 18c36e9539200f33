#include "screens/auth/pin_screen.h"

#include "services/preferences.h"
#include "widgets/navigator.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kPinKey = QStringLiteral("app_pin_code");
constexpr int kIterations = 120000;
constexpr int kDigestLength = 32;

// "pbkdf2-sha256$iterations$salt$digest", salt and digest in Base64.
QByteArray digestOf(const QByteArray &salt, const QString &code, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), salt, iterations,
                                              kDigestLength);
}

} // namespace

PinScreen::PinScreen(Preferences &preferences, PinScreenMode mode, std::function<void()> onSuccess,
                     QWidget *parent)
    : QWidget(parent), m_preferences(preferences), m_mode(mode), m_onSuccess(std::move(onSuccess))
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *title = new QLabel(QStringLiteral("Kirish kodini kiriting"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_error = new QLabel(this);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("color: #EF4444;"));
    layout->addWidget(m_error);
    m_entry = new QLineEdit(this);
    m_entry->setEchoMode(QLineEdit::Password);
    m_entry->setMaxLength(4);
    m_entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_entry));
    m_entry->setAlignment(Qt::AlignCenter);
    m_entry->setFixedWidth(200);
    m_entry->setAccessibleName(QStringLiteral("Kirish kodini kiriting"));
    layout->addWidget(m_entry, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_entry, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_error->clear();
        if (text.size() == 4)
            QTimer::singleShot(120, this, &PinScreen::process);
    });
}

void PinScreen::process()
{
    if (m_entry->text().size() != 4)
        return;
    if (!matchesPin(m_preferences, m_entry->text())) {
        m_entry->clear();
        m_error->setText(QStringLiteral("Noto'g'ri kod. Qayta urinib ko'ring."));
        return;
    }
    if (m_onSuccess)
        m_onSuccess();
}

std::optional<QString> PinScreen::getPin(const Preferences &preferences)
{
    return preferences.getString(kPinKey);
}

void PinScreen::setPin(Preferences &preferences, const QString &code)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray digest = digestOf(salt, code, kIterations);
    preferences.setString(kPinKey, QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                                       .arg(kIterations)
                                       .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64())));
}

bool PinScreen::matchesPin(const Preferences &preferences, const QString &code)
{
    const QStringList parts = getPin(preferences).value_or(QString()).split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray actual = digestOf(salt, code, iterations);
    // Compare every byte, so the time taken tells nothing about the code.
    if (expected.size() != actual.size() || expected.isEmpty())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        difference |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return difference == 0;
}

void PinScreen::removePin(Preferences &preferences)
{
    preferences.remove(kPinKey);
}
