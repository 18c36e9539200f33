#pragma once

#include "models/date_time.h"
#include "models/jonli_test.h"
#include "services/json.h"
#include "widgets/app_icons.h"

#include "async/task.h"
#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class AnimatedValue;
class AnimationClock;
class ApiService;
class QLabel;
class QNetworkAccessManager;

namespace home {

// "5.03.2025 | 09:07": the day without a leading zero, from the value's own fields.
QString dashboardDate(const DateTime &value);
// The first user-perceived character of a text, so an emoji or a letter with marks stays whole.
QString firstGrapheme(const QString &text);
// The first grapheme of each name, each left out when its name is empty.
QString initials(const QString &firstName, const QString &lastName);

// The one letter of the full-screen avatar: the first grapheme in upper case, or "U".
QString avatarLetter(const QString &firstName);

// Where a profile photo comes from.
enum class PhotoSource { None, DataUri, Web, OwnFile };
// A local path counts only inside the program's own data or cache folder; network-share paths
// never do.
PhotoSource photoSource(const QString &photo);
// The folders a photo file may lie in.
QStringList ownPhotoFolders();
// The picture of a "data:image…;base64," text; null when it does not decode.
QImage decodeDataUri(const QString &photo);

// A live test is live from its start (inclusive) to its end (exclusive) while published.
bool isLiveNow(const JonliTest &test, const DateTime &now);
// The rows that are olympiads and active, in reply order; a reply that is not a list has none.
QList<json::Json> activeOlympiads(const json::Json &reply);

} // namespace home

// A circle on the brand gradient showing the profile photo, or the initials when there is none.
class AvatarView : public QWidget {
    Q_OBJECT
public:
    AvatarView(int size, QWidget *parent = nullptr);
    void setPhoto(const QString &photo);
    void setFallbackText(const QString &text);
    void setBorder(int width) { m_border = width; }
    // What it draws now: null while there is no picture.
    const QImage &image() const { return m_image; }
    QString fallbackText() const { return m_fallback; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_size;
    int m_border = 0;
    QString m_photo;
    QString m_fallback;
    QImage m_image;
    QNetworkAccessManager *m_network = nullptr;
};

// A section title with its "Barchasini ko'rish" link; only the link reacts.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTitleSize = 13;
    static constexpr double kLinkSize = 12;
    static constexpr int kHoverMs = 160;
    static constexpr int kChevronShift = 4;

    SectionHeader(const QString &title, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QLabel *title() const { return m_title; }
    QAbstractButton *link() const { return m_link; }

private:
    QLabel *m_title = nullptr;
    QAbstractButton *m_link = nullptr;
};

// The round "📤" button that shares the teacher's profile link.
class ShareProfileButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 38;

    explicit ShareProfileButton(QWidget *parent = nullptr);
    void setLink(const QString &baseUrl, const QString &teacherId);
    // "Mening Tovrel profilimga o'ting: " and the base URL + "/go/teacher/" + id.
    static QString shareText(const QString &baseUrl, const QString &teacherId);
    QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_text;
    AnimatedValue *m_hover = nullptr;
};

// The bell: a red dot while something is unread; it rings each time the pointer enters.
class NotifBellButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 42;
    static constexpr int kIcon = 22;
    static constexpr int kDot = 7;
    static constexpr int kRingMs = 600;
    static constexpr int kHoverMs = 180;

    explicit NotifBellButton(QWidget *parent = nullptr);
    void setUnread(bool unread);
    bool hasUnread() const { return m_unread; }
    // The swing now, in radians.
    double ringAngle() const;
    QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_unread = false;
    AnimationClock *m_ring = nullptr;
    AnimatedValue *m_hover = nullptr;
};

// A quick action's tile: the icon in a tinted circle and the label under it.
class QuickActionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 96;
    static constexpr int kCircle = 44;
    static constexpr int kIcon = 22;
    static constexpr double kLabelSize = 9.5;
    static constexpr int kRise = 4;
    static constexpr int kHoverMs = 180;

    QuickActionCard(AppIcon icon, const QString &label, const QColor &color, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    std::function<void()> onTap;
    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppIcon m_icon;
    QString m_label;
    QColor m_color;
    AnimatedValue *m_hover = nullptr;
    AnimatedValue *m_press = nullptr;
};

// A pill with a white dot and a word, in its colour; hidden while there is nothing to show.
class BadgePill : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kTextSize = 12;
    static constexpr int kHeight = 26;

    BadgePill(const QString &word, const QColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// "LIVE" while one of the live tests is in its window; it looks again every 5 s without a request.
class LiveHeaderButton : public BadgePill {
    Q_OBJECT
public:
    static constexpr int kTickMs = 5000;

    explicit LiveHeaderButton(QWidget *parent = nullptr);
    void setTests(QList<JonliTest> tests);
    bool isLive() const { return m_live; }

private:
    void check();

    QList<JonliTest> m_tests;
    bool m_live = false;
};

// "LIVING" while one of the teacher's arithmetic olympiads is active; loads at once and every 60 s.
class ArifmetikaLivingButton : public BadgePill {
    Q_OBJECT
public:
    static constexpr int kTickMs = 60000;

    ArifmetikaLivingButton(std::function<ApiService *()> api, QWidget *parent = nullptr);
    const QList<json::Json> &items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    // A tick while a load is running is skipped, so an older reply never lands after a newer one.
    void load();

private:
    Task<> run();
    Task<> open();

    std::function<ApiService *()> m_api;
    QList<json::Json> m_items;
    bool m_loading = false;
};

// One olympiad opens its monitor; several open the sheet of active olympiads, which completes
// when closed.
Task<> openArifmetikaOlympiadsWindow(QWidget *context, ApiService *api, QList<json::Json> rows);
