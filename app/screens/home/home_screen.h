#pragma once

#include "widgets/page.h"

class QAbstractButton;
class QLabel;
class ThemeToggleButton;

// The first tab: the teacher's dashboard, with the light/dark toggle in its header.
class HomeScreen : public Page {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    QAbstractButton *themeToggle() const;

protected:
    void retranslate() override;

private:
    void refresh();

    QLabel *m_title = nullptr;
    QLabel *m_name = nullptr;
    ThemeToggleButton *m_toggle = nullptr;
};
