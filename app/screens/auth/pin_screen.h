#pragma once

#include "async/task.h"
#include "widgets/app_icons.h"
#include "widgets/page.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

class IconButton;
class LinkButton;
class Preferences;
class QLabel;
class QTimer;
class QVariantAnimation;

enum class PinScreenMode { setup, confirm, enter, change };

// The app-lock keypad: creating, confirming, entering and changing the 4-digit code. The code
// itself is kept by the app-lock service (services/app_lock.h); the static functions are the
// entry points the rest of the module calls.
class PinScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kCodeLength = 4;
    static constexpr int kProcessDelayMs = 120;
    static constexpr int kShakeMs = 400;

    PinScreen(Preferences &preferences, PinScreenMode mode, std::function<void()> onSuccess = {},
              QWidget *parent = nullptr);

    // The stored record; none when no code is set or the stored one cannot be read (it is removed).
    static std::optional<QString> getPin(Preferences &preferences);
    static void setPin(Preferences &preferences, const QString &code);
    static bool matchesPin(const Preferences &preferences, const QString &code);
    static void removePin(Preferences &preferences);

    PinScreenMode mode() const { return m_mode; }
    const QString &typed() const { return m_typed; }
    bool hasError() const { return m_error; }
    // True while the code's digest is worked out; the keypad takes no keys meanwhile.
    bool isBusy() const { return m_busy; }
    // The sideways shift of the dots and the error line now.
    double shakeOffset() const;
    QString title() const;
    // The colour dot `index` shows now.
    QColor dotColor(int index) const;
    QAbstractButton *key(int digit) const { return m_digitKeys[digit]; }
    QAbstractButton *deleteKey() const { return m_deleteKey; }
    // Null when the screen was opened to unlock.
    IconButton *closeButton() const { return m_close; }
    // Null unless the screen was opened to unlock.
    LinkButton *removeButton() const { return m_remove; }
    QLabel *errorLine() const { return m_errorLine; }
    // Seconds left of the pause after too many wrong codes at the lock; 0 when codes are taken.
    int pauseSecondsLeft() const;
    // How often the pause's countdown is looked at.
    static constexpr int kPauseTickMs = 250;

protected:
    bool mayLeave() override;
    void keyPressEvent(QKeyEvent *event) override;
    void retranslate() override;

private:
    class Dots;

    void typeDigit(int digit);
    void deleteDigit();
    Task<> process();
    // The slow digest on a worker, the keypad busy meanwhile; none when the screen went away.
    Task<std::optional<bool>> checkOffThread(QString code);
    void setBusy(bool busy);
    void shake();
    void succeed();
    void refresh();
    // Starts or ends the pause's countdown as the stored pause says.
    void updatePause();

    Preferences &m_preferences;
    const PinScreenMode m_openedIn;
    PinScreenMode m_mode;
    std::function<void()> m_onSuccess;
    QString m_typed;
    QString m_firstEntry;
    bool m_error = false;
    bool m_removeNext = false;
    bool m_processing = false;
    bool m_busy = false;
    QWidget *m_keypad = nullptr;
    double m_shake = 1;
    QVariantAnimation *m_shakeClock = nullptr;
    QTimer *m_pauseTick = nullptr;
    bool m_paused = false;

    IconButton *m_close = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_errorLine = nullptr;
    QWidget *m_shaken = nullptr;
    Dots *m_dots = nullptr;
    QAbstractButton *m_digitKeys[10] = {};
    QAbstractButton *m_deleteKey = nullptr;
    LinkButton *m_remove = nullptr;
};

// One key of the keypad: a rounded tile with a digit or an icon.
class PinKey : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kSize{80, 72};
    static constexpr int kRadius = 18;
    static constexpr double kDigitSize = 26;
    static constexpr int kIconSize = 26;

    PinKey(const QString &digit, QWidget *parent = nullptr);
    PinKey(AppIcon icon, QWidget *parent = nullptr);
    QSize sizeHint() const override { return kSize; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<AppIcon> m_icon;
};
