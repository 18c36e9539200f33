#include "screens/auth/pin_screen.h"

#include "services/app_lock.h"
#include "services/preferences.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kCodeLength = 4;
constexpr int kEntryWidth = 200;
constexpr int kCheckDelayMs = 120;
} // namespace

PinScreen::PinScreen(Preferences &preferences, PinScreenMode mode, std::function<void()> onSuccess,
                     QWidget *parent)
    : Page({.body = Body::Fill}, parent), m_preferences(preferences), m_mode(mode),
      m_onSuccess(std::move(onSuccess))
{
    QVBoxLayout *layout = column();
    layout->addStretch();
    auto *title = new QLabel(QStringLiteral("Kirish kodini kiriting"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_error = new QLabel(this);
    m_error->setAlignment(Qt::AlignCenter);
    setTextTone(m_error, TextTone::Red);
    layout->addWidget(m_error);
    m_entry = new QLineEdit(this);
    m_entry->setEchoMode(QLineEdit::Password);
    m_entry->setMaxLength(kCodeLength);
    m_entry->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_entry));
    m_entry->setAlignment(Qt::AlignCenter);
    m_entry->setFixedWidth(kEntryWidth);
    m_entry->setAccessibleName(QStringLiteral("Kirish kodini kiriting"));
    layout->addWidget(m_entry, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_entry, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_error->clear();
        if (text.size() == kCodeLength)
            QTimer::singleShot(kCheckDelayMs, this, &PinScreen::process);
    });
}

void PinScreen::process()
{
    if (m_entry->text().size() != kCodeLength)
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
    return app_lock::stored(preferences);
}

void PinScreen::setPin(Preferences &preferences, const QString &code)
{
    app_lock::store(preferences, code);
}

bool PinScreen::matchesPin(const Preferences &preferences, const QString &code)
{
    return app_lock::matches(preferences, code);
}

void PinScreen::removePin(Preferences &preferences)
{
    app_lock::remove(preferences);
}
