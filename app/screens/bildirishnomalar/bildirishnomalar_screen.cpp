#include "screens/bildirishnomalar/bildirishnomalar_screen.h"

#include "l10n/app_localizations.h"
#include "widgets/empty_state.h"
#include "widgets/gradient_band.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderMaxWidth = 800;
const QMargins kHeaderPadding{20, 20, 20, 14};
constexpr int kTitleGap = 4;
constexpr int kTabsGap = 10;

struct Category {
    const char *label;
    const char *key;
    const QColor &color;
};

const Category kCategories[] = {
    {"Barchasi", "all", AppAccent::violet},           {"Sotuvlar", "sotuvlar", AppAccent::green},
    {"O'quvchilar", "oquvchilar", AppAccent::violet}, {"Vazifalar", "vazifalar", AppAccent::amber},
    {"Reytinglar", "reytinglar", AppAccent::amber},   {"Tizim", "tizim", AppAccent::cyan},
};

} // namespace

const QStringList &BildirishnomalarScreen::categoryKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const Category &category : kCategories)
            list << QString::fromLatin1(category.key);
        return list;
    }();
    return keys;
}

BildirishnomalarScreen::BildirishnomalarScreen(QWidget *parent)
    : Page({.body = Body::Fill, .padding = QMargins()}, parent)
{
    setObjectName(QStringLiteral("BildirishnomalarScreen"));
    auto *band = new GradientBand(0, kHeaderMaxWidth, this);
    band->setPadding(kHeaderPadding);
    QVBoxLayout *header = band->column();
    header->setSpacing(kTitleGap);
    m_title = new QLabel(band);
    m_title->setObjectName(QStringLiteral("notificationsTitle"));
    AppTextStyles::apply(m_title, TextStyleName::Heading2);
    setTextTone(m_title, TextTone::White);
    m_subtitle = new QLabel(QStringLiteral("Faoliyat va yangiliklar"), band);
    AppTextStyles::apply(m_subtitle, TextStyleName::Body2);
    setTextTone(m_subtitle, TextTone::White);
    m_tabs = new BandTabBar(band);
    m_tabs->setObjectName(QStringLiteral("notificationTabs"));
    for (const Category &category : kCategories)
        m_tabs->addTab(QString::fromUtf8(category.label));
    m_tabs->setAccessibleName(QStringLiteral("Bildirishnomalar"));
    header->addWidget(m_title);
    header->addWidget(m_subtitle);
    header->addSpacing(kTabsGap);
    header->addWidget(m_tabs);
    setHeader(band);

    m_empty = new EmptyState(AppIcon::Bell, this);
    m_empty->title()->setObjectName(QStringLiteral("notificationsEmpty"));
    m_empty->setTitle(QStringLiteral("Bildirishnoma yo'q"));
    m_empty->setLine(QStringLiteral("Hozircha bu bo'limda hech narsa yo'q"));
    column()->addWidget(m_empty, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_empty,
            [this](int index) { m_empty->setColor(kCategories[index].color); });
    retranslate();
}

void BildirishnomalarScreen::retranslate()
{
    m_title->setText(tr2(this, QStringLiteral("Bildirishnomalar"), QStringLiteral("Notifications")));
}
