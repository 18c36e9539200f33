#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AnimatedValue;
class QTimer;
class QVariantAnimation;

// One slide of the banner: what it reads of a platform announcement.
struct BannerAnnouncement {
    QString title;
    QString body;
    QString emoji;
    std::optional<QString> buttonText;
    std::optional<QString> link;
    bool operator==(const BannerAnnouncement &) const = default;
};

// The platform's announcements as a small carousel: a slide each, page dots under them, an
// automatic advance every four seconds when there were two or more at first display, and a
// button on slides that carry a link. It only reads the list its screen passes.
class AnnouncementBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPagerHeight = 120;
    static constexpr int kAutoPlayMs = 4000;
    static constexpr int kPageMs = 350;
    static constexpr int kDotMs = 250;
    static constexpr int kDotHeight = 8;
    static constexpr int kDotWidth = 8;
    static constexpr int kCurrentDotWidth = 20;
    static constexpr int kDotGap = 6;
    static constexpr int kDotsTop = 10;
    static constexpr int kSlideRadius = 20;
    static constexpr double kEmojiSize = 44;
    static constexpr double kTitleSize = 14;
    static constexpr double kBodySize = 11;
    static constexpr double kButtonTextSize = 11;

    explicit AnnouncementBanner(QWidget *parent = nullptr);

    void setAnnouncements(const QList<BannerAnnouncement> &announcements);
    const QList<BannerAnnouncement> &announcements() const { return m_announcements; }

    int currentIndex() const { return m_index; }
    // The pager's position in pages, fractional while it moves.
    double pagePosition() const { return m_position; }
    bool isAutoPlaying() const { return m_timer != nullptr; }
    // The link button of slide i, null when the slide has none.
    QWidget *linkButton(int index) const;
    QWidget *slide(int index) const;
    // The lines slide i draws of its title or its body, cut as shown.
    QStringList shownLines(int index, bool body) const;
    // Moves to a page as a swipe would end: animated.
    void animateToPage(int page);
    // The width of dot i now (animated).
    double dotWidth(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class Slide;
    void rebuild();
    void placeSlides();
    void setPosition(double position);
    void tick();

    QList<BannerAnnouncement> m_announcements;
    QList<Slide *> m_slides;
    QList<AnimatedValue *> m_dots;
    QPointer<QVariantAnimation> m_paging;
    QTimer *m_timer = nullptr;
    int m_index = 0;
    double m_position = 0;
    bool m_shownOnce = false;
    std::optional<QPointF> m_dragFrom;
    double m_dragStartPosition = 0;
};
