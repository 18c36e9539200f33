#pragma once

#include "widgets/page.h"

class QGridLayout;
class QLabel;
struct PlatformAnnouncement;

// Every platform announcement as a card: a list on narrow windows, rows of up to two cards from
// 720 wide. It reads the announcements the store holds and loads nothing.
class AllAnnouncementsScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kWideColumns = 2;
    static constexpr int kCellWidth = 420;
    static constexpr int kWideGap = 14;
    static constexpr int kNarrowGap = 12;
    static constexpr int kMargin = 16;

    explicit AllAnnouncementsScreen(QWidget *parent = nullptr);
    // Columns of the current layout; 1 on narrow windows.
    int columns() const { return m_columns; }

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void layoutCards();

    QWidget *m_cards = nullptr;
    QGridLayout *m_grid = nullptr;
    QLabel *m_empty = nullptr;
    int m_columns = 0;
};

// One announcement: title, body and, when it has a link, a button that opens it outside.
class AnnouncementCard : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementCard(const PlatformAnnouncement &announcement, QWidget *parent = nullptr);
    // The link button; null when the announcement has no link.
    QWidget *linkButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_button = nullptr;
};
