#pragma once

#include "widgets/page.h"

class EmptyState;
class QLabel;
class QTabBar;

// The fourth tab: the teacher's notifications in six category tabs.
class BildirishnomalarScreen : public Page {
    Q_OBJECT
public:
    explicit BildirishnomalarScreen(QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_tabs; }
    // The category keys of the tabs, in order: "all", "sotuvlar", …
    static const QStringList &categoryKeys();

protected:
    void retranslate() override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QTabBar *m_tabs = nullptr;
    EmptyState *m_empty = nullptr;
};
