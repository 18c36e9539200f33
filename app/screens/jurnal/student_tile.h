#pragma once

#include "models/subscriber.h"
#include "widgets/text_label.h"

#include <QLabel>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class AnimatedValue;
class IconButton;
class Page;

// A pupil as a round initial on the brand gradient; "?" without a first name.
class PupilAvatar : public TextLabel {
    Q_OBJECT
public:
    PupilAvatar(const Subscriber &student, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Oflayn" for a pupil without the app, else "#" and the pupil's code.
QString pupilMark(const Subscriber &student);

// One pupil row of the class screen: the avatar, the full name over the joined date and the
// pupil's mark, and the one place to act on that pupil. Every change goes to the groups store;
// the class screen rebuilds its tiles from it.
class StudentTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatar = 44;
    static constexpr int kRadius = 16;

    StudentTile(Subscriber student, QString guruhId, std::function<QString(const DateTime &)> fmtDate,
                QWidget *parent = nullptr);

    const Subscriber &student() const { return m_student; }
    const QString &guruhId() const { return m_guruhId; }
    QLabel *nameLabel() const { return m_name; }
    QWidget *avatar() const { return m_avatar; }
    IconButton *actionsButton() const { return m_actions; }
    bool isHovered() const { return m_hovered; }

    // The action sheet with its four entries; each closes the sheet before its follow-up opens.
    void showActions();
    void showRenameDialog();
    void showSendNotifDialog();
    void showSmsSheet();
    void showChangeGroupSheet();
    void showRemoveConfirm();
    void showAvatarPreview();
    void showOfflineDetails();
    void openOfflineForm();

    // The chat of a Telegram user: the configured host and the user name without a leading "@",
    // percent-encoded, so a stored name can never steer the link elsewhere.
    static QUrl telegramChatUrl(const QString &username);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The screen the tile sits on: the anchor of its sheets and snack bars.
    Page *page() const;

    Subscriber m_student;
    QString m_guruhId;
    QLabel *m_name = nullptr;
    QWidget *m_avatar = nullptr;
    IconButton *m_actions = nullptr;
    AnimatedValue *m_hover = nullptr;
    bool m_hovered = false;
};
