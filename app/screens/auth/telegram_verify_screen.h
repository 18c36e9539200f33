#pragma once

#include "widgets/page.h"

#include <optional>

class ApiService;
class GradientButton;
class OutlineButton;
class ProgressRing;
class QLabel;
class QLineEdit;
class QTimer;

// Confirms during sign-up that the teacher reaches the platform's Telegram bot: starts the
// exchange, waits for the bot to send its code, has the typed code verified, and closes with the
// registration code of the exchange. Its texts are Uzbek in every language.
class TelegramVerifyScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kPollMs = 2000;
    static constexpr int kCodeLength = 6;

    TelegramVerifyScreen(ApiService &api, QString phone, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isBotEnabled() const { return m_botEnabled; }
    bool isCodeSent() const { return m_codeSent; }
    bool isVerifying() const { return m_verifying; }
    bool isPolling() const;
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QString> &registrationCode() const { return m_code; }
    QLineEdit *codeField() const { return m_codeEdit; }
    GradientButton *openBotButton() const { return m_openBot; }
    GradientButton *verifyButton() const { return m_verify; }
    OutlineButton *restartButton() const { return m_restart; }
    QLabel *explanation() const { return m_explanation; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    class CodeField;

    void init();
    void startPolling();
    void poll();
    void openTelegram();
    void submitOtp();
    void restart();
    void refresh();
    bool isShown() const;

    ApiService &m_api;
    const QString m_phone;
    std::optional<QString> m_code;
    std::optional<QString> m_deepLink;
    bool m_botEnabled = true;
    bool m_loading = true;
    bool m_codeSent = false;
    bool m_verifying = false;
    bool m_started = false;
    std::optional<QString> m_error;
    QTimer *m_poll = nullptr;

    QWidget *m_loadingView = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_explanation = nullptr;
    QWidget *m_waiting = nullptr;
    GradientButton *m_openBot = nullptr;
    QWidget *m_entry = nullptr;
    CodeField *m_codeFieldBox = nullptr;
    QLineEdit *m_codeEdit = nullptr;
    GradientButton *m_verify = nullptr;
    OutlineButton *m_restart = nullptr;
    QLabel *m_errorLine = nullptr;
};
