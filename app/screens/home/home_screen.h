#pragma once

#include "models/story.h"
#include "widgets/page.h"

#include <QPointer>

class AddStoryCard;
class AnnouncementBanner;
class ArifmetikaLivingButton;
class AvatarView;
class LiveHeaderButton;
class NotifBellButton;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class SectionHeader;
class ShareProfileButton;
class StatCard;
class StoryItemWidget;
class ThemeToggleButton;

// The first tab: greeting, header buttons and badges, stories, the two counters, the quick
// actions and the platform's announcements. It loads nothing; it follows the stores.
class QScrollArea;

class HomeScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1100;
    static constexpr int kAvatar = 50;
    static constexpr int kFullAvatar = 260;
    static constexpr int kStoryRow = 124;
    static constexpr int kQuickRow = 96;
    static constexpr int kFootRoom = 104;
    static constexpr int kRefreshDelayMs = 900;

    explicit HomeScreen(QWidget *parent = nullptr);

    QAbstractButton *themeToggle() const;
    QAbstractButton *refreshButton() const { return m_refresh; }
    NotifBellButton *bell() const { return m_bell; }
    AvatarView *avatar() const { return m_avatar; }
    LiveHeaderButton *liveBadge() const { return m_live; }
    // Null unless the teacher's specialisation is an arithmetic one.
    ArifmetikaLivingButton *livingBadge() const;
    StatCard *subscribersCard() const { return m_subscribers; }
    StatCard *contentsCard() const { return m_contents; }
    AnnouncementBanner *banner() const { return m_banner; }
    AddStoryCard *addStoryCard() const { return m_addStory; }
    // The strip's story items, in the store's order.
    QList<StoryItemWidget *> storyItems() const;
    // Opens the viewer of the story with that id, as the store holds it now.
    void showStoryDetail(const QString &id);
    // The action keys of the quick-action row, in order.
    QStringList quickActionKeys() const { return m_actionKeys; }

    // Opens the target of an action key on the application's navigator.
    void openQuickAction(const QString &key);
    void showNotifPreview();
    void showAllQuickActions();
    void showAvatarFullscreen();
    // Waits a moment and tells the page was refreshed; reloads nothing.
    void refreshPage();

protected:
    void retranslate() override;

private:
    void refresh();
    void refreshCounts();
    void refreshAvatar();
    void refreshStories();
    // Adds the next batch of the shown stories to the strip.
    void buildMoreStories();
    void refreshBell();
    void rebuildQuickActions();
    Task<> openFaolOlimpiadalar();

    AvatarView *m_avatar = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_chip = nullptr;
    ShareProfileButton *m_share = nullptr;
    QHBoxLayout *m_badges = nullptr;
    QPointer<QWidget> m_living;
    LiveHeaderButton *m_live = nullptr;
    NotifBellButton *m_bell = nullptr;
    QAbstractButton *m_refresh = nullptr;
    ThemeToggleButton *m_toggle = nullptr;
    SectionHeader *m_storyHeader = nullptr;
    QWidget *m_storyRow = nullptr;
    QHBoxLayout *m_storyLayout = nullptr;
    AddStoryCard *m_addStory = nullptr;
    QList<Story> m_shownStories;
    QScrollArea *m_storyScroll = nullptr;
    SectionHeader *m_quickHeader = nullptr;
    SectionHeader *m_announcementsHeader = nullptr;
    StatCard *m_subscribers = nullptr;
    StatCard *m_contents = nullptr;
    QWidget *m_quickRow = nullptr;
    QHBoxLayout *m_quickLayout = nullptr;
    AnnouncementBanner *m_banner = nullptr;
    QStringList m_actionKeys;
    QString m_actionsFor;
};
