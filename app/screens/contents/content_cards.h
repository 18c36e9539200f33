#pragma once

#include "models/date_time.h"
#include "widgets/pressable.h"

#include <QColor>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
struct Article;
struct Course;
struct JonliTest;
struct Lesson;
struct PdfBook;
struct Reklama;
struct TestItem;
struct TestToplam;

namespace library {

// What a content card shows; the kind cards fill it from their record.
struct CardData {
    enum class Look { Plain, BookAd, MarkazAd };
    Look look = Look::Plain;
    QString emoji;
    bool highlight = false;
    QString title;
    QString status;
    DateTime created;
    std::optional<QString> summary;
    std::optional<QString> price;
    std::optional<DateTime> scheduled;
    qint64 likes = 0;
    double rating = 0;
    qint64 views = 0;
    // The advertisement cards.
    QString subtitle;
    QString address;
    QString phone;
    QString audience; // "subscribers", "all" or anything else
    // A book advertisement's stored cover; empty for none or an old row's local path.
    QString coverUrl;
};

struct CardActions {
    std::function<void()> tap;
    std::function<void()> longPress;
    std::function<void()> view;    // an eye button when set
    std::function<void()> monitor; // the "Kuzatish" button of a live test when set
};

CardData courseCard(const Course &course);
CardData lessonCard(const Lesson &lesson);
CardData masalalarCard(const TestToplam &item);
CardData testCard(const TestItem &test);
CardData jonliCard(const JonliTest &test);
CardData articleCard(const Article &article);
CardData bookCard(const PdfBook &book);
// `baseUrl` is the backend's, under which a book advertisement's cover is stored.
CardData adCard(const Reklama &ad, const QString &baseUrl = {});
CardData sharedTestCard(const QString &title, const QString &status, const QString &owner,
                        const DateTime &sharedAt);

// "⭐ Faqat obunachilar", "👥 Hammaga" or empty.
QString audienceLabel(const QString &audience);
// The text of a subtitle that may be a delta JSON list.
QString plainSubtitle(const QString &subtitle);

// One content card: the emoji tile, title, status badge, summary, counters, date, eye button and
// price, pressed like every card.
class ContentCard : public AnimatedTapCard {
    Q_OBJECT
public:
    static constexpr int kTile = 52;
    static constexpr int kRadius = 16;
    static constexpr QMargins kPadding{12, 12, 12, 12};
    static constexpr QSize kCover{56, 70};

    ContentCard(const CardData &data, CardActions actions, QWidget *parent = nullptr);
    const CardData &data() const { return m_data; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *priceLabel() const { return m_price; }
    QLabel *dateLabel() const { return m_date; }
    QLabel *badgeLabel() const { return m_badge; }
    QWidget *viewButton() const { return m_view; }
    QWidget *monitorButton() const { return m_monitor; }

private:
    CardData m_data;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_badge = nullptr;
    QWidget *m_view = nullptr;
    QWidget *m_monitor = nullptr;
};

// A row that scrolls sideways, also by the mouse wheel, without a bar.
class SideStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit SideStrip(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

// A vertical list area with the pages' thin scroll bar.
QScrollArea *listArea(QWidget *parent);

// A label for data: plain text, never markup.
QLabel *dataLabel(const QString &text, double size, int weight, QWidget *parent);
// A label in a fixed colour.
void setLabelColor(QLabel *label, const QColor &color);

} // namespace library
