#pragma once

#include "widgets/page.h"

class AppSwitch;
class IconView;
class MenuRow;
class OutlineButton;
class QAbstractButton;
class QLabel;

// The sixth tab: the teacher's profile, the interface language, dark mode and sign-out. It keeps
// no state of its own; what it shows comes from the stores and the process-wide switches.
class ProfilScreen : public Page {
    Q_OBJECT
public:
    explicit ProfilScreen(QWidget *parent = nullptr);

    QAbstractButton *languageRow() const;
    QAbstractButton *darkModeRow() const;
    AppSwitch *darkModeSwitch() const { return m_darkSwitch; }
    OutlineButton *logoutButton() const { return m_logout; }
    IconView *languageChevron() const { return m_chevron; }

protected:
    void retranslate() override;

private:
    void refresh();
    void confirmLogout();

    QLabel *m_title = nullptr;
    QLabel *m_name = nullptr;
    MenuRow *m_languageRow = nullptr;
    QLabel *m_languageValue = nullptr;
    IconView *m_chevron = nullptr;
    MenuRow *m_darkRow = nullptr;
    AppSwitch *m_darkSwitch = nullptr;
    OutlineButton *m_logout = nullptr;
};
