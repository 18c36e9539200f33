#include "screens/reklama/ad_form.h"

#include "l10n/app_localizations.h"
#include "screens/reklama/ad_flow.h"
#include "screens/shared/screen_presence.h"
#include "services/app_config.h"
#include "state/teacher_auth_state.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QPainter>

namespace reklama {

namespace {
constexpr int kCardRadius = 16;
} // namespace

QString telegramPrefix()
{
    return QStringLiteral("https://") + PaymentContactConfig::kDefaultLinkPrefix + QLatin1Char('/');
}

std::optional<QString> telegramLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == telegramPrefix())
        return std::nullopt;
    return trimmed;
}

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    QLabel *label = makeLabel(text, 15, QFont::Bold, TextTone::Primary, parent);
    label->setWordWrap(true);
    return label;
}

void GroupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

DayChip::DayChip(int days, const QColor &accent, QWidget *parent) : QAbstractButton(parent), m_accent(accent)
{
    setCheckable(true);
    setText(QString::number(days));
    setAccessibleName(QString::number(days) + QStringLiteral(" kun"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kDayChipHeight);
    setMinimumWidth(36);
}

void DayChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(isChecked() ? QPen(Qt::NoPen) : QPen(colors.divider, 1));
    painter.setBrush(isChecked() ? m_accent : colors.card);
    painter.drawRoundedRect(box, 12, 12);
    painter.setPen(isChecked() ? AppAccent::white : colors.textPrimary);
    painter.setFont(AppFonts::poppins(18, QFont::Bold));
    painter.drawText(QRectF(box.left(), box.top() + 6, box.width(), 26), Qt::AlignCenter, text());
    painter.setPen(isChecked() ? AppAccent::white : colors.textSecondary);
    painter.setFont(AppFonts::poppins(11));
    painter.drawText(QRectF(box.left(), box.top() + 32, box.width(), 18), Qt::AlignCenter,
                     QStringLiteral("kun"));
}

AdFormPage::AdFormPage(const Options &options, QString adType, QWidget *parent)
    : Page(options, parent), m_adType(std::move(adType))
{
}

bool AdFormPage::isPaidFlow() const
{
    return audience() == kAll && days().has_value();
}

void AdFormPage::showMainMode(GradientButton *button) const
{
    if (isPaidFlow()) {
        button->setIcon(AppIcon::Payments);
        button->setText(QStringLiteral("To'lov qilish"));
    } else {
        button->setIcon(AppIcon::Save);
        button->setText(tr2(this, QStringLiteral("Saqlash turi"), QStringLiteral("Save type")));
    }
    button->setAccessibleName(button->text());
}

void AdFormPage::snack(const QString &text)
{
    showSnackBar(this, text, SnackKind::Error, kFormSnackMs);
}

void AdFormPage::submit()
{
    if (isBusy() || m_asking)
        return;
    if (const std::optional<QString> problem = validate()) {
        snack(*problem);
        return;
    }
    if (isPaidFlow())
        (void)save(QStringLiteral("draft"));
    else
        (void)askAndSave();
}

Task<> AdFormPage::askAndSave()
{
    QPointer<AdFormPage> self(this);
    m_asking = true;
    Task<std::optional<QString>> asking = askSaveType(this);
    const std::optional<QString> status = co_await std::move(asking);
    if (!self)
        co_return;
    m_asking = false;
    if (!status || !isStillShown(self))
        co_return;
    co_await save(*status);
}

Task<> AdFormPage::save(QString status)
{
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    QPointer<Page> self(this);
    Task<> saving = saveAdvertisement(self, record(status), price(), m_adType);
    co_await std::move(saving);
}

void AdFormPage::requestPrices()
{
    (void)loadPrices();
}

Task<> AdFormPage::loadPrices()
{
    if (m_pricesRequested)
        co_return;
    m_pricesRequested = true;
    auto *auth = bound<TeacherAuthState>();
    if (!auth)
        co_return;
    QPointer<AdFormPage> self(this);
    Task<AdPriceTable> loading = loadAdPrices(auth->api, m_adType);
    AdPriceTable table = co_await std::move(loading);
    if (!isStillShown(self))
        co_return;
    m_prices = std::move(table);
    refresh();
}

} // namespace reklama
