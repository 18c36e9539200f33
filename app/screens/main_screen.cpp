#include "screens/main_screen.h"

#include "state/teacher_auth_state.h"
#include "widgets/state_providers.h"

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

MainScreen::MainScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainScreen"));
    auto *layout = new QVBoxLayout(this);
    m_greeting = new QLabel(this);
    m_greeting->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(m_greeting);
    auto *signOut = new QPushButton(QStringLiteral("Chiqish"), this);
    signOut->setAccessibleName(QStringLiteral("Chiqish"));
    layout->addWidget(signOut, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(signOut, &QPushButton::clicked, this, [this] { TeacherAuthStateProvider::of(this).logout(); });
}

void MainScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void MainScreen::refresh()
{
    auto *auth = TeacherAuthStateProvider::maybeOf(this);
    if (!auth || !auth->teacher())
        return;
    m_greeting->setText(auth->teacher()->firstName + QLatin1Char(' ') + auth->teacher()->lastName);
}
