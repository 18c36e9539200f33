#pragma once

#include "async/task.h"
#include "models/reklama.h"
#include "screens/shared/ad_payment.h"
#include "widgets/app_icons.h"
#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AnimationClock;
class AnimatedValue;
class Page;
class QLabel;

// What the advertisement forms share at their end: the audience, the price badge, the save-type
// sheet, the store and payment step and the congratulation.
namespace reklama {

inline const QString kSubscribers = QStringLiteral("subscribers");
inline const QString kAll = QStringLiteral("all");

// A file chooser the forms open; tests put their own in its place.
using Chooser = std::function<Task<std::optional<QString>>(QWidget *anchor)>;
Chooser &pictureChooser();
Chooser &pdfChooser();
Chooser &videoChooser();
// Several pictures at once, for a gallery; an empty list when none was chosen.
using ManyChooser = std::function<Task<QStringList>(QWidget *anchor)>;
ManyChooser &galleryChooser();

// The name an upload carries: the path after its last "\" or "/".
QString uploadFileName(const QString &path);

// The "all" card's badge: the chosen day's price, else the lowest price and "dan"; while the table
// is empty, that it is still loading.
QString allAudienceBadge(const AdPriceTable &prices, std::optional<int> days);

// One of the two audience choices: an icon tile, title and subtitle, a badge over a round mark,
// and an optional note under the row.
class AudienceCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 200;

    AudienceCard(AppIcon icon, const QColor &accent, const QString &title, const QString &subtitle,
                 const QColor &badgeColor, const QString &note, QWidget *parent = nullptr);
    void setBadge(const QString &badge);
    QString badge() const;
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    QColor m_badgeColor;
    QLabel *m_badge = nullptr;
    QWidget *m_mark = nullptr;
    AnimatedValue *m_blend = nullptr;
    bool m_selected = false;
};

// The two cards under one another; the choice is reported through `onChanged`.
class AudienceChoice : public QWidget {
    Q_OBJECT
public:
    explicit AudienceChoice(QWidget *parent = nullptr);
    std::optional<QString> audience() const { return m_audience; }
    void setAllBadge(const QString &badge);
    AudienceCard *subscribersCard() const { return m_subscribers; }
    AudienceCard *allCard() const { return m_all; }
    std::function<void(const QString &)> onChanged;

private:
    void choose(const QString &audience);

    AudienceCard *m_subscribers = nullptr;
    AudienceCard *m_all = nullptr;
    std::optional<QString> m_audience;
};

// Asks how a free advertisement is kept: "published", "scheduled", "archived" or "draft"; none
// when the sheet was dismissed.
Task<std::optional<QString>> askSaveType(QPointer<QWidget> anchor);

// The congratulation after a free save; it closes by its button or by itself after four seconds.
class AdCongratsDialog : public ModalLayer {
    Q_OBJECT
public:
    static constexpr int kAutoCloseMs = 4000;
    static constexpr int kScaleMs = 700;
    static constexpr int kFloatMs = 2000;
    static constexpr double kRingRadius = 48;
    static constexpr double kFloatRise = 8;

    explicit AdCongratsDialog(QWidget *anchor);
    static const QStringList &ringEmoji();
    // Where the i-th ring emoji's centre sits relative to the centre emoji.
    static QPointF ringOffset(int i);

private:
    void continueNow();

    AnimationClock *m_autoClose = nullptr;
    bool m_continued = false;
};

// Stores `record` through the advertisement store and leads on: for the audience "all" to the
// payment administrator naming the stored row, otherwise to the congratulation; then back to the
// first route. A failure is shown on the form, which stays as filled. The caller holds the form
// busy while this runs.
Task<> saveAdvertisement(QPointer<Page> form, Reklama record, std::optional<double> price, QString adType);

} // namespace reklama
