#pragma once

#include "async/task.h"
#include "widgets/page.h"

#include <functional>
#include <optional>

class Preferences;
class QLabel;
class QLineEdit;

enum class PinScreenMode { setup, confirm, enter, change };

// The app-lock keypad. The code itself is kept by the app-lock service (services/app_lock.h);
// the static functions are the entry points the rest of the module calls.
class PinScreen : public Page {
    Q_OBJECT
public:
    PinScreen(Preferences &preferences, PinScreenMode mode, std::function<void()> onSuccess = {},
              QWidget *parent = nullptr);

    static std::optional<QString> getPin(const Preferences &preferences);
    static void setPin(Preferences &preferences, const QString &code);
    static bool matchesPin(const Preferences &preferences, const QString &code);
    static void removePin(Preferences &preferences);

private:
    void process();

    Preferences &m_preferences;
    PinScreenMode m_mode;
    std::function<void()> m_onSuccess;
    QLineEdit *m_entry = nullptr;
    QLabel *m_error = nullptr;
};
