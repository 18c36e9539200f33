#pragma once

#include <QWidget>

class QLabel;
class QAbstractButton;

// The first tab: the teacher's dashboard, with the light/dark toggle in its header.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    QAbstractButton *themeToggle() const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class ThemeToggleButton;

    void retranslate();
    void refresh();

    QLabel *m_title = nullptr;
    QLabel *m_name = nullptr;
    ThemeToggleButton *m_toggle = nullptr;
    bool m_attached = false;
};
