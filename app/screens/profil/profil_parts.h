#pragma once

#include "services/json.h"
#include "widgets/app_icons.h"
#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <optional>

class AnimatedValue;
class QHBoxLayout;
class QVBoxLayout;
class QVariantAnimation;

// Pieces the profile tab and its sheets share.
namespace profile {

// Icons of the profile that the kit's list does not hold (Material Icons code points).
inline constexpr AppIcon kWorkIcon{0xe8f9};
inline constexpr AppIcon kBusinessIcon{0xe0af};
inline constexpr AppIcon kBoltIcon{0xea0b};
inline constexpr AppIcon kContactsIcon{0xe0ba};
inline constexpr AppIcon kGavelIcon{0xe90e};
inline constexpr AppIcon kPrivacyIcon{0xf0dc};
inline constexpr AppIcon kHelpIcon{0xe887};
inline constexpr AppIcon kBadgeIcon{0xea67};
inline constexpr AppIcon kTranslateIcon{0xe8e2};
inline constexpr AppIcon kPhotoLibraryIcon{0xe413};
inline constexpr AppIcon kTagIcon{0xe54e};
inline constexpr AppIcon kShieldIcon{0xe32a};

// "https://" + Telegram's link domain + "/".
QString telegramLinkPrefix();
// The user name part of what a teacher typed: blanks, a link's start and the first "@" removed.
QString telegramUsernameOnly(const QString &text);
// What the contacts sheet stores for the Telegram field: the prefix and the name, or "".
QString telegramValue(const QString &typed);

// "reason — "title"", or the reason alone without a title.
QString warningText(const json::Json &warning);
// The local day of `createdAt` as dd.MM.yyyy; "" when it is missing or no date-time.
QString warningDate(const json::Json &warning);

// What the avatar circle shows: the photo (empty when there is none that can be shown) and the
// letter shown without one.
struct AvatarFace {
    QString photo;
    QString letter;
    bool operator==(const AvatarFace &) const = default;
};
AvatarFace avatarFace(const std::optional<QString> &photo, const QString &firstName);

// The tab's floating message: green, or red with "Xato: " and the error's text.
void snack(QWidget *anchor, const QString &text, int milliseconds = 2000);
void errorSnack(QWidget *anchor, const QString &error);

// A small pill: the text in white on a red circle, or in green on a light green pill.
QLabel *redBadge(const QString &text, QWidget *parent = nullptr);
QLabel *greenBadge(const QString &text, QWidget *parent = nullptr);

// A scroll area as tall as its content until the room runs short; then it scrolls.
class FitScrollArea : public QScrollArea {
public:
    explicit FitScrollArea(QWidget *content, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A thin line in the divider colour.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace profile

// The frame of the profile's sheets: a surface panel at the foot of the window, its content at
// most 520 wide, starting with a drag handle. A tap outside or Escape closes it.
class ProfilSheet : public ModalLayer {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 520;
    static constexpr QMargins kPadding{20, 12, 20, 24};
    static constexpr int kGap = 12;
    static constexpr double kTitleSize = 18;

    ProfilSheet(QWidget *anchor, const QString &title);
    QVBoxLayout *body() const { return m_body; }
    QLabel *title() const { return m_title; }

private:
    QVBoxLayout *m_body = nullptr;
    QLabel *m_title = nullptr;
};

// A row of the sheets: a tinted box, the icon in an accent square, the title over an optional
// subtitle, and a trailing part or a chevron. The whole box is pressed.
class SecListTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 14;
    static constexpr int kTile = 38;
    static constexpr int kTileIcon = 20;
    static constexpr QMargins kPadding{12, 10, 12, 10};

    SecListTile(AppIcon icon, const QColor &accent, const QString &title, const QString &subtitle = {},
                QWidget *trailing = nullptr, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
};

// A row of the tab's menu cards: the icon in a tinted square, the title over the subtitle (one line
// each, cut with an ellipsis), the trailing part or a chevron. The whole row is pressed.
class ProfilMenuItem : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kTile = 40;
    static constexpr int kTileIcon = 20;
    static constexpr int kPaddingX = 16;

    ProfilMenuItem(AppIcon icon, const QColor &accent, QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &subtitle);
    // The trailing part, shown in place of the chevron while `showTrailing` says so.
    void setTrailing(QWidget *trailing);
    void showTrailing(bool shown);
    QWidget *trailing() const { return m_trailing; }
    bool showsTrailing() const { return m_trailing && !m_trailing->isHidden(); }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QSize sizeHint() const override { return QSize(300, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    IconView *m_chevron = nullptr;
    QWidget *m_trailing = nullptr;
    QHBoxLayout *m_row = nullptr;
};

// A card of menu rows separated by thin lines.
class ProfilMenuCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 18;
    explicit ProfilMenuCard(QWidget *parent = nullptr);
    void addItem(QWidget *item);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> m_items;
    QVBoxLayout *m_column = nullptr;
};

// A pill with an icon and a label that lifts, grows and deepens while the pointer is over it.
class MiniActionPill : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kHoverMs = 220;
    static constexpr double kGrow = 0.06;
    static constexpr double kLift = 2;
    static constexpr double kTint = 0.12;
    static constexpr double kHoverTint = 0.22;

    MiniActionPill(AppIcon icon, const QColor &accent, QWidget *parent = nullptr);
    void setAccent(const QColor &accent);
    QColor accent() const { return m_accent; }
    QSize sizeHint() const override;
    double hover() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AppIcon m_icon;
    QColor m_accent;
    QVariantAnimation *m_hover = nullptr;
};

// A card with a head (icon, title, the edit pill), a divider and rows of an icon and a text, or
// the empty text when there are none. Only the pill is pressed.
class ProfilInfoCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 18;
    static constexpr QMargins kPadding{16, 14, 16, 16};

    ProfilInfoCard(AppIcon icon, const QColor &accent, QWidget *parent = nullptr);
    void setTitle(const QString &title, const QString &editLabel);
    // The rows, each an icon and a text from outside; an empty list shows `emptyText`.
    void setRows(const QList<std::pair<AppIcon, QString>> &rows, const QString &emptyText);
    MiniActionPill *editPill() const { return m_pill; }
    QList<QLabel *> rowLabels() const { return m_rowLabels; }
    QLabel *emptyLabel() const { return m_empty; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    QLabel *m_title = nullptr;
    MiniActionPill *m_pill = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowColumn = nullptr;
    QLabel *m_empty = nullptr;
    QList<QLabel *> m_rowLabels;
};
