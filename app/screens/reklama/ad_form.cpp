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

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace reklama {

namespace {
constexpr int kAdFormCardRadius = 16;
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
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kAdFormCardRadius,
                            kAdFormCardRadius);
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

std::optional<QString> AdFormPage::audienceAndDaysRule() const
{
    if (!audience())
        return QStringLiteral("Kimlarga ko'rinishini tanlang");
    if (!days())
        return QStringLiteral("Reklama muddatini tanlang");
    return std::nullopt;
}

AudienceChoice *AdFormPage::addAudience(QVBoxLayout *column)
{
    column->addWidget(sectionLabel(QStringLiteral("Kimlarga ko'rinadi?"), this));
    auto *choice = new AudienceChoice(this);
    choice->onChanged = [this](const QString &) { refresh(); };
    column->addWidget(choice);
    return choice;
}

QVBoxLayout *AdFormPage::addDaysCard(QVBoxLayout *column, const QString &note)
{
    column->addWidget(sectionLabel(QStringLiteral("Reklama muddati"), this));
    auto *card = new GroupCard(this);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(16, 12, 16, 14);
    inside->setSpacing(10);
    QLabel *noteLabel = makeLabel(note, 12.5, QFont::Normal, TextTone::Secondary, card);
    noteLabel->setWordWrap(true);
    inside->addWidget(noteLabel);
    column->addWidget(card);
    return inside;
}

AdFormPage::DaysLine AdFormPage::addDaysLine(QVBoxLayout *daysColumn, const QString &lineName)
{
    auto *row = new QWidget(daysColumn->parentWidget());
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto *icon = new IconView(AppIcon::Schedule, 16, TextTone::Primary, row);
    line->addWidget(icon);
    QLabel *text = makeLabel(QString(), 13, QFont::Medium, TextTone::Primary, row);
    text->setObjectName(lineName);
    line->addWidget(text, 1);
    daysColumn->addWidget(row);
    return {row, icon, text};
}

GradientButton *AdFormPage::addMainButton(QVBoxLayout *column)
{
    auto *button = new GradientButton(this);
    button->setObjectName(QStringLiteral("adMainButton"));
    button->setFixedHeight(kMainButtonHeight);
    connect(button, &QAbstractButton::clicked, this, &AdFormPage::submit);
    column->addSpacing(6);
    column->addWidget(button);
    column->addStretch(1);
    return button;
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
