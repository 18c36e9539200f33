#pragma once

#include "async/task.h"
#include "models/reklama.h"
#include "screens/shared/ad_payment.h"
#include "widgets/page.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

class GradientButton;
class IconView;
class QLabel;
class QVBoxLayout;

// The rows and the end of the advertisement forms that more than one screen shows.
namespace reklama {

class AudienceChoice;

inline constexpr int kFormSnackMs = 2000;
inline constexpr int kDayChipHeight = 58;
inline constexpr int kMainButtonHeight = 56;

// What the Telegram fields start with: "https://", Telegram's public link host and "/".
QString telegramPrefix();
// The link a Telegram field saves: its text trimmed; none when that is empty or the bare prefix.
std::optional<QString> telegramLink(const QString &text);

// A bold section title above a group of controls.
QLabel *sectionLabel(const QString &text, QWidget *parent);

// A rounded card around a group of controls.
class GroupCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A day count: the number large over "kun", filled in the accent when chosen.
class DayChip : public QAbstractButton {
public:
    DayChip(int days, const QColor &accent, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
};

// A creation form of an advertisement: it loads the price table of its type once, and its main
// button checks the form and then either asks how a free advertisement is kept or stores a draft
// and leads to the payment. While a save runs, further presses do nothing.
class AdFormPage : public Page {
    Q_OBJECT
public:
    AdFormPage(const Options &options, QString adType, QWidget *parent);

    // The first rule the form breaks; none when it is whole.
    virtual std::optional<QString> validate() const = 0;
    // The advertisement as it would be stored with `status`.
    virtual Reklama record(const QString &status) const = 0;
    // The price of what is advertised, sent with the content row.
    virtual std::optional<double> price() const = 0;
    virtual std::optional<QString> audience() const = 0;
    virtual std::optional<int> days() const = 0;

    const QString &adType() const { return m_adType; }
    const AdPriceTable &prices() const { return m_prices; }
    bool isPaidFlow() const;
    // The main button.
    void submit();

protected:
    // Asks for the price table the first time only.
    void requestPrices();
    // The main button in the mode the form is in.
    void showMainMode(GradientButton *button) const;
    void snack(const QString &text);
    // The rules on the audience and the days that close the form's checks.
    std::optional<QString> audienceAndDaysRule() const;

    // The rows of the form both creation screens show the same: the audience under its title,
    // its changes refreshing the form;
    AudienceChoice *addAudience(QVBoxLayout *column);
    // the days card under its title with `note` on top, the column returned for the days control;
    QVBoxLayout *addDaysCard(QVBoxLayout *column, const QString &note);
    // under the days control, a clock and a line named `lineName`, shown by the caller;
    struct DaysLine {
        QWidget *row;
        IconView *icon;
        QLabel *line;
    };
    DaysLine addDaysLine(QVBoxLayout *daysColumn, const QString &lineName);
    // and the main button at the foot, which submits.
    GradientButton *addMainButton(QVBoxLayout *column);

    // Runs whenever what the form shows may have changed, the prices included.
    virtual void refresh() = 0;

private:
    Task<> loadPrices();
    Task<> askAndSave();
    Task<> save(QString status);

    QString m_adType;
    AdPriceTable m_prices;
    bool m_pricesRequested = false;
    bool m_asking = false;
};

} // namespace reklama
