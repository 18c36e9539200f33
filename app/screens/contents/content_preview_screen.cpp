#include "screens/contents/content_preview_screen.h"

#include "data/content_data_store.h"
#include "screens/contents/library_model.h"
#include "screens/rich/rich_text_display.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/empty_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kNameSize = 20;
constexpr double kCountSize = 13;
constexpr double kEntrySize = 14;
constexpr int kExcerptLines = 2;

// The number of an entry in a violet circle.
class NumberBadge : public QWidget {
public:
    NumberBadge(int number, QWidget *parent) : QWidget(parent), m_number(number)
    {
        setFixedSize(ContentPreviewScreen::kNumberSize, ContentPreviewScreen::kNumberSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(13, 700));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

QLabel *plainLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    QLabel *label = makeLabel(text, size, weight, tone, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString ContentPreviewScreen::titleFor(const PreviewItem &item)
{
    static const char *const titles[] = {"Kurs ko'rinishi",       "Alohida dars ko'rinishi",
                                         "Test ko'rinishi",       "Testlar ishlanishi ko'rinishi",
                                         "Jonli test ko'rinishi", "Reklama ko'rinishi"};
    return QString::fromUtf8(titles[item.index()]);
}

ContentPreviewScreen::ContentPreviewScreen(PreviewItem previewed, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      item(std::move(previewed))
{
    setObjectName(QStringLiteral("ContentPreviewScreen"));
    appBar()->setTitle(titleFor(item));
    appBar()->title()->setTextFormat(Qt::PlainText);
    column()->setSpacing(14);
    if (const auto *collection = std::get_if<TestToplam>(&item))
        buildCollection(*collection);
    else
        buildComingSoon();
    column()->addStretch();
}

void ContentPreviewScreen::buildCollection(const TestToplam &collection)
{
    auto *head = new SurfaceCard(columnWidget());
    head->setObjectName(QStringLiteral("collectionHead"));
    auto *emoji = new QLabel(collection.emoji, head);
    emoji->setTextFormat(Qt::PlainText);
    emoji->setObjectName(QStringLiteral("collectionEmoji"));
    emoji->setFont(AppFonts::poppins(kEmojiSize));
    head->column()->addWidget(emoji);
    QLabel *name = plainLabel(collection.name, kNameSize, 700, TextTone::Primary, head);
    name->setObjectName(QStringLiteral("collectionName"));
    head->column()->addWidget(name);
    if (!collection.description.isEmpty()) {
        auto *description = new RichTextDisplay(collection.description, AppTextStyles::body2(head), 0,
                                                RichTextDisplay::Overflow::Clip, head);
        description->setObjectName(QStringLiteral("collectionDescription"));
        head->column()->addWidget(description);
    }
    auto *facts = new QHBoxLayout;
    facts->setSpacing(10);
    QLabel *count = plainLabel(QString::number(collection.topicCount) + QStringLiteral(" mavzu"), kCountSize,
                               600, TextTone::Secondary, head);
    count->setObjectName(QStringLiteral("collectionTopicCount"));
    count->setWordWrap(false);
    facts->addWidget(count);
    auto *status = new StatusChip(head);
    status->setObjectName(QStringLiteral("collectionStatus"));
    status->setStatus(library::statusLabel(collection.status), library::statusColor(collection.status));
    facts->addWidget(status);
    facts->addStretch();
    head->column()->addLayout(facts);
    column()->addWidget(head);

    auto *heading = new QLabel(QStringLiteral("📐 Mavzular"), columnWidget());
    AppTextStyles::apply(heading, TextStyleName::Heading3);
    column()->addWidget(heading);

    const QList<MavzuVideoData> entries = ContentDataStore::toplamMavzular().value(collection.id);
    if (entries.isEmpty()) {
        auto *none = new EmptyState(AppIcon::Movie, columnWidget());
        none->setObjectName(QStringLiteral("noTopics"));
        none->setTitle(QStringLiteral("Mavzular hali qo'shilmagan"));
        column()->addWidget(none);
        return;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const MavzuVideoData &entry = entries[i];
        auto *card = new SurfaceCard(columnWidget());
        card->setObjectName(QStringLiteral("topicCard"));
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(new NumberBadge(i + 1, card), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        QLabel *label = plainLabel(entry.label, kEntrySize, 600, TextTone::Primary, card);
        label->setObjectName(QStringLiteral("topicName"));
        texts->addWidget(label);
        if (entry.video && !entry.video->description.isEmpty()) {
            auto *excerpt = new RichTextDisplay(entry.video->description, AppTextStyles::caption(card),
                                                kExcerptLines, RichTextDisplay::Overflow::Ellipsis, card);
            texts->addWidget(excerpt);
        }
        line->addLayout(texts, 1);
        auto *play = new IconView(AppIcon::PlayCircle, 22, TextTone::Accent, card);
        line->addWidget(play, 0, Qt::AlignVCenter);
        card->column()->addLayout(line);
        column()->addWidget(card);
    }
}

void ContentPreviewScreen::buildComingSoon()
{
    auto *note = new EmptyState(AppIcon::Sparkles, columnWidget());
    note->setTitle(titleFor(item));
    note->setLine(QStringLiteral("Tez orada"));
    column()->addSpacing(48);
    column()->addWidget(note);
}
