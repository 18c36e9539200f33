#include "screens/auth/login_screen.h"

#include "screens/main_screen.h"
#include "state/teacher_auth_state.h"
#include "widgets/navigator.h"
#include "widgets/state_providers.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *title = new QLabel(QStringLiteral("Tizimga kirish"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_phone = new QLineEdit(this);
    m_phone->setPlaceholderText(QStringLiteral("Telefon raqam"));
    m_phone->setAccessibleName(QStringLiteral("Telefon raqam"));
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("Parol"));
    m_password->setAccessibleName(QStringLiteral("Parol"));
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #EF4444;"));
    m_submit = new QPushButton(QStringLiteral("Kirish"), this);
    m_submit->setAccessibleName(QStringLiteral("Kirish"));
    for (QWidget *w : {static_cast<QWidget *>(m_phone), static_cast<QWidget *>(m_password),
                       static_cast<QWidget *>(m_error), static_cast<QWidget *>(m_submit)}) {
        w->setMaximumWidth(420);
        layout->addWidget(w, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    connect(m_submit, &QPushButton::clicked, this, &LoginScreen::signIn);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::signIn);
}

void LoginScreen::signIn()
{
    if (m_busy)
        return;
    m_busy = true;
    m_error->clear();
    [](QPointer<LoginScreen> self, QString phone, QString password) -> QCoro::Task<> {
        auto error = co_await TeacherAuthStateProvider::of(self).login(phone, password);
        if (!self)
            co_return;
        self->m_busy = false;
        if (error) {
            self->m_error->setText(*error);
            co_return;
        }
        if (Navigator *navigator = Navigator::of(self))
            navigator->replaceAll(new MainScreen);
    }(this, m_phone->text().trimmed(), m_password->text());
}
