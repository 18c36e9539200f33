/*
 * Declares a page whose changing display follows from three flags and an optional error, which the
 * private methods and click handlers set and refresh puts on the screen.
 */
#pragma once

#include "widgets/page.h"

#include <optional>

class AppTextField;
class ChipButton;
class ErrorBox;
class GradientBand;
class GradientButton;
class IconButton;
class LinkButton;
class OutlineButton;
class ProgressRing;
class QLabel;

// The front door: sign-in with a phone number and a password, the interface language, the
// password reset through the Telegram bot and the way to registration.
class LoginScreen : public Page {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    // These accessors hand out the screen's own widgets without giving up ownership, so a caller
    // must not use a pointer after the screen is gone.
    AppTextField *phoneField() const { return m_phone; }
    AppTextField *passwordField() const { return m_password; }
    GradientButton *signInButton() const { return m_signIn; }
    OutlineButton *registerButton() const { return m_register; }
    LinkButton *resetLink() const { return m_reset; }
    ChipButton *languageChip() const { return m_languageChip; }
    IconButton *eyeButton() const { return m_eye; }
    const std::optional<QString> &errorText() const { return m_error; }
    bool isSigningIn() const { return m_signingIn; }
    bool isResetting() const { return m_resetting; }

protected:
    void retranslate() override;

private:
    void login();
    void openForgotPassword();
    void setError(std::optional<QString> error);
    void refresh();

    // Null only until the constructor has filled them in; the other methods use them without a
    // check.
    GradientBand *m_band = nullptr;
    ChipButton *m_languageChip = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_headingLine = nullptr;
    AppTextField *m_phone = nullptr;
    AppTextField *m_password = nullptr;
    IconButton *m_eye = nullptr;
    LinkButton *m_reset = nullptr;
    ProgressRing *m_resetRing = nullptr;
    ErrorBox *m_errorBox = nullptr;
    GradientButton *m_signIn = nullptr;
    OutlineButton *m_register = nullptr;

    bool m_passwordHidden = true;
    // This flag and the next are raised before their request starts and lowered after its answer;
    // meanwhile a further call returns at once.
    bool m_signingIn = false;
    bool m_resetting = false;
    // Empty means the error box is hidden. Sign-in and reset share it, so a newer message replaces
    // the older one.
    std::optional<QString> m_error;
};
