#pragma once

#include <QWidget>

class AppSwitch;
class OutlineButton;
class QAbstractButton;
class QLabel;

// The sixth tab: the teacher's profile, the interface language, dark mode and sign-out. It keeps
// no state of its own; what it shows comes from the stores and the process-wide switches.
class ProfilScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfilScreen(QWidget *parent = nullptr);

    QAbstractButton *languageRow() const;
    QAbstractButton *darkModeRow() const;
    AppSwitch *darkModeSwitch() const { return m_darkSwitch; }
    OutlineButton *logoutButton() const { return m_logout; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class MenuRow;

    void retranslate();
    void refresh();
    void confirmLogout();

    QLabel *m_title = nullptr;
    QLabel *m_name = nullptr;
    MenuRow *m_languageRow = nullptr;
    QLabel *m_languageValue = nullptr;
    MenuRow *m_darkRow = nullptr;
    AppSwitch *m_darkSwitch = nullptr;
    OutlineButton *m_logout = nullptr;
    bool m_attached = false;
};
