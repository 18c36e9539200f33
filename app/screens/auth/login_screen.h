#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// Sign-in with a phone number and a password.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

private:
    void signIn();

    QLineEdit *m_phone = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_submit = nullptr;
    bool m_busy = false;
};
