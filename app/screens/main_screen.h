#pragma once

#include <QWidget>

class QLabel;

// The signed-in teacher's home.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    explicit MainScreen(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    QLabel *m_greeting = nullptr;
};
