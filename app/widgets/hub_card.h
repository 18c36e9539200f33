#pragma once

#include "async/task.h"
#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

class AnimatedValue;
class QLabel;

// A section of an edit hub: an accent icon on a tinted square, a bold title over a line, and a
// chevron; the whole card takes the tap. It lifts its accent shadow while the mouse rests on it.
class HubCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    static constexpr int kIconTile = 44;
    static constexpr int kTileRadius = 12;
    static constexpr int kTileIcon = 24;
    static constexpr int kPadding = 16;
    static constexpr int kGap = 14;
    static constexpr int kChevronSize = 20;
    static constexpr int kShadow = 6;
    static constexpr int kHoverMs = 160;

    static constexpr int kEmojiTile = 48;
    static constexpr double kEmojiSize = 24;

    HubCard(AppIcon icon, const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    // An emoji on a tile tinted with `accent`, and the chevron in the accent.
    HubCard(const QString &emoji, const QColor &accent, const QString &title, const QString &subtitle,
            QWidget *parent = nullptr);
    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void build(const QString &title, const QString &subtitle);
    int tileSize() const;

    AppIcon m_icon;
    QString m_emoji;
    QColor m_accent;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    AnimatedValue *m_hover = nullptr;
};

// Pushes one page of an edit hub; once it closes, in any way, `closed` runs while the hub still
// stands, so the hub shows what the page saved.
Task<> openHubPage(QWidget *hub, QWidget *page, std::function<void()> closed);
