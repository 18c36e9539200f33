#include "screens/bildirishnomalar/bildirishnomalar_screen.h"

#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/app_icons.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderMaxWidth = 800;

struct Category {
    const char *label;
    const char *key;
    QRgb color;
};

const Category kCategories[] = {
    {"Barchasi", "all", 0x6C63FF},       {"Sotuvlar", "sotuvlar", 0x10B981},
    {"O'quvchilar", "oquvchilar", 0x6C63FF}, {"Vazifalar", "vazifalar", 0xF59E0B},
    {"Reytinglar", "reytinglar", 0xF59E0B},  {"Tizim", "tizim", 0x06B6D4},
};

// The header band on the brand gradient.
class GradientBand : public QWidget {
public:
    explicit GradientBand(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, AppAccent::violet);
        gradient.setColorAt(1, AppAccent::violetLight);
        painter.fillRect(rect(), gradient);
    }
};

class EmptyBell : public QWidget {
public:
    explicit EmptyBell(QWidget *parent) : QWidget(parent) { setFixedSize(72, 72); }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, 0.12));
        painter.drawEllipse(rect());
        paintIcon(painter, AppIcon::Bell, QRectF(22, 22, 28, 28), m_color);
    }

private:
    QColor m_color = AppAccent::violet;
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

BildirishnomalarScreen::BildirishnomalarScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BildirishnomalarScreen"));
    setThemeRole(this, "page");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *band = new GradientBand(this);
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    auto *header = new QWidget;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(4);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("notificationsTitle"));
    AppTextStyles::apply(m_title, "heading2");
    setTextTone(m_title, "white");
    m_subtitle = new QLabel(QStringLiteral("Faoliyat va yangiliklar"), header);
    AppTextStyles::apply(m_subtitle, "body2");
    setTextTone(m_subtitle, "white");
    m_tabs = new QTabBar(header);
    m_tabs->setObjectName(QStringLiteral("notificationTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    for (const Category &category : kCategories)
        m_tabs->addTab(QString::fromUtf8(category.label));
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { color: rgba(255, 255, 255, 0.72); background: transparent; padding: 6px 14px;"
        " margin-right: 6px; border-radius: 14px; font-weight: 600; }"
        "QTabBar::tab:selected { color: #6C63FF; background: rgba(255, 255, 255, 0.92); }"));
    m_tabs->setAccessibleName(QStringLiteral("Bildirishnomalar"));
    headerColumn->addWidget(m_title);
    headerColumn->addWidget(m_subtitle);
    headerColumn->addSpacing(10);
    headerColumn->addWidget(m_tabs);
    bandLayout->addWidget(new ResponsiveCenter(header, kHeaderMaxWidth, QMargins(20, 20, 20, 14)));
    layout->addWidget(band);

    auto *empty = new QWidget(this);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setAlignment(Qt::AlignCenter);
    auto *bell = new EmptyBell(empty);
    auto *emptyTitle = new QLabel(QStringLiteral("Bildirishnoma yo'q"), empty);
    emptyTitle->setObjectName(QStringLiteral("notificationsEmpty"));
    AppTextStyles::apply(emptyTitle, "heading3");
    auto *emptyLine = new QLabel(QStringLiteral("Hozircha bu bo'limda hech narsa yo'q"), empty);
    AppTextStyles::apply(emptyLine, "body2");
    emptyColumn->addWidget(bell, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(12);
    emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyLine, 0, Qt::AlignHCenter);
    layout->addWidget(empty, 1);
    connect(m_tabs, &QTabBar::currentChanged, bell,
            [bell](int index) { bell->setColor(QColor(kCategories[index].color)); });
    retranslate();
}

void BildirishnomalarScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void BildirishnomalarScreen::retranslate()
{
    m_title->setText(tr2(this, QStringLiteral("Bildirishnomalar"), QStringLiteral("Notifications")));
}
