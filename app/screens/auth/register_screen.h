#pragma once

#include "widgets/app_icons.h"
#include "widgets/page.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

class AppTextField;
class ErrorBox;
class GradientBand;
class GradientButton;
class IconButton;
class LinkButton;
class OfferAgreementCheckbox;
class QLabel;

// A new teacher's account: the form, the offer, the phone confirmed through the Telegram bot,
// then the first choice of a specialisation.
class RegisterScreen : public Page {
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget *parent = nullptr);

    // "+998" or "998" and nine digits, nothing around them; shared by the registration screens.
    static const QRegularExpression &phoneRe();
    // The phone as it is checked and sent: trimmed, without blanks, dashes and brackets.
    static QString cleanPhone(const QString &typed);

    AppTextField *firstNameField() const { return m_firstName; }
    AppTextField *lastNameField() const { return m_lastName; }
    AppTextField *phoneField() const { return m_phone; }
    AppTextField *passwordField() const { return m_password; }
    AppTextField *confirmationField() const { return m_confirmation; }
    IconButton *passwordEye() const { return m_passwordEye; }
    IconButton *confirmationEye() const { return m_confirmationEye; }
    OfferAgreementCheckbox *offer() const { return m_offer; }
    GradientButton *signUpButton() const { return m_signUp; }
    LinkButton *loginLink() const { return m_login; }
    const std::optional<QString> &errorText() const { return m_error; }
    bool isSending() const { return m_sending; }
    bool offerAccepted() const { return m_offerAccepted; }

protected:
    void retranslate() override;

private:
    AppTextField *buildField(AppIcon icon, const QString &objectName);
    AppTextField *buildPasswordField(const QString &objectName, IconButton *&eye, bool &hidden);
    void register_();
    // The first rule of the form that fails, or none.
    std::optional<QString> validate(const QString &firstName, const QString &lastName, const QString &phone,
                                    const QString &password, const QString &confirmation) const;
    void setError(std::optional<QString> error);
    void refresh();

    GradientBand *m_band = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    AppTextField *m_firstName = nullptr;
    AppTextField *m_lastName = nullptr;
    AppTextField *m_phone = nullptr;
    AppTextField *m_password = nullptr;
    AppTextField *m_confirmation = nullptr;
    IconButton *m_passwordEye = nullptr;
    IconButton *m_confirmationEye = nullptr;
    ErrorBox *m_errorBox = nullptr;
    OfferAgreementCheckbox *m_offer = nullptr;
    GradientButton *m_signUp = nullptr;
    LinkButton *m_login = nullptr;

    bool m_passwordHidden = true;
    bool m_confirmationHidden = true;
    bool m_sending = false;
    bool m_offerAccepted = false;
    std::optional<QString> m_error;
};
