/*
 * A horizontal pager with dots, driven by one number: the position in pages. The advance timer, a
 * drag and the paging animation all end in setPosition, which moves the slides and, when the
 * rounded page changes, animates the dots. setAnnouncements replaces slides and dots through
 * rebuild, while the banner keeps the position itself. Each slide lays out and paints its own
 * text, emoji and link button; the banner paints just the dots below them. Two or more
 * announcements must be set before the first show for the automatic advance to start.
 */
#include "widgets/announcement_banner.h"
#include "widgets/text_label.h"

#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/platform_channel.h"
#include "widgets/accessible_controls.h"
#include "widgets/transform_effect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QMargins kSlidePadding{20, 14, 18, 14};
constexpr double kBodyOpacity = 0.9;
constexpr double kBodyLineHeight = 1.4;
constexpr double kPillOpacity = 0.2;
// Qt caps a corner radius at half the side, so on a pill less than 40 pixels high the ends curve
// over the full height.
constexpr int kPillRadius = 20;
constexpr double kBigDiscOpacity = 0.1;
constexpr double kSmallDiscOpacity = 0.07;

// A label that cuts its text to a number of lines with an ellipsis at the end of the last one.
class ElidedLabel : public QWidget {
public:
    ElidedLabel(const QFont &font, QColor color, int lines, double lineHeight, QWidget *parent)
        : QWidget(parent), m_font(font), m_color(color), m_lines(lines), m_lineHeight(lineHeight)
    {
        // The ignored width lets the layout squeeze a long text instead of being widened by it;
        // the height follows sizeHint.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    void setText(const QString &text)
    {
        m_text = text;
        // Screen readers get the full text even where the drawn one is cut.
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }
    // The lines as drawn at the current width.
    QStringList shownLines() const { return layoutLines(width()); }
    QSize sizeHint() const override
    {
        // The height depends on the width, so a label not laid out yet assumes at least 50 pixels.
        // An empty text still reserves one line. Two lines of a 16-pixel font at factor 1.4 give
        // 44.8, rounded up to 45.
        const int lines = std::max<qsizetype>(1, layoutLines(std::max(width(), 50)).size());
        return QSize(50, qCeil(lines * lineSpacing()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_color);
        const QStringList lines = layoutLines(width());
        const QFontMetricsF metrics(m_font);
        // The extra line height is split evenly above and below the glyphs. With font height 16,
        // spacing 22.4 and ascent 12, the first baseline is at 3.2 + 12 = 15.2 and the second at
        // 37.6.
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(
                QPointF(0, i * lineSpacing() + (lineSpacing() - metrics.height()) / 2 + metrics.ascent()),
                lines.at(i));
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // A new width can change the number of lines, and with it the height the layout must give.
        updateGeometry();
    }

private:
    double lineSpacing() const { return QFontMetricsF(m_font).height() * m_lineHeight; }

    // Wraps greedily, line by line, and is run again for each size hint and paint, so nothing
    // cached can go stale.
    QStringList layoutLines(int width) const
    {
        QStringList lines;
        if (m_text.isEmpty() || width <= 0)
            return lines;
        const QFontMetricsF metrics(m_font);
        // Line breaks and runs of blanks in the source text become single blanks; wrapping depends
        // on the width alone.
        QString rest = m_text.simplified();
        while (!rest.isEmpty() && lines.size() < m_lines) {
            if (lines.size() == m_lines - 1) {
                // The last allowed line takes the whole remainder, so the ellipsis appears just
                // when that remainder does not fit.
                lines << metrics.elidedText(rest, Qt::ElideRight, width);
                break;
            }
            // The longest run of whole words that fits.
            int cut = static_cast<int>(rest.size());
            // Steps back one word at a time: "aa bb cc" is first tried whole, then as "aa bb",
            // then as "aa". A single word that is too wide loses one character at a time instead.
            while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > width) {
                const int blank = static_cast<int>(rest.lastIndexOf(QLatin1Char(' '), cut - 1));
                cut = blank > 0 ? blank : cut - 1;
            }
            // Takes at least one character even if none fits; otherwise `rest` would not shrink
            // and empty lines would be added.
            if (cut <= 0)
                cut = 1;
            lines << rest.left(cut);
            rest = rest.mid(cut).trimmed();
        }
        return lines;
    }

    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_lines;
    double m_lineHeight;
};

class LinkPill : public QPushButton {
public:
    LinkPill(const QString &text, QWidget *parent) : QPushButton(text, parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::poppins(AnnouncementBanner::kButtonTextSize, 700));
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // 12 pixels on either side of the text and 4 above and below it.
        return QSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, kPillOpacity));
        painter.drawRoundedRect(QRectF(rect()), kPillRadius, kPillRadius);
        painter.setPen(AppAccent::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

class AnnouncementBanner::Slide : public QWidget {
public:
    Slide(const BannerAnnouncement &announcement, QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kSlidePadding);
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        // This stretch and the one at the end of the column keep the texts and the button
        // vertically centred as a group.
        column->addStretch();
        auto *title = new ElidedLabel(AppFonts::poppins(kTitleSize, 700), AppAccent::white, 1, 1.0, this);
        title->setObjectName(QStringLiteral("bannerTitle"));
        title->setText(announcement.title);
        auto *body =
            new ElidedLabel(AppFonts::poppins(kBodySize),
                            AppAccent::withOpacity(AppAccent::white, kBodyOpacity), 2, kBodyLineHeight, this);
        body->setObjectName(QStringLiteral("bannerBody"));
        body->setText(announcement.body);
        column->addWidget(title);
        column->addWidget(body);
        m_title = title;
        m_body = body;
        // An absent link and an empty one both leave m_button null, which is what linkButton
        // reports. The default label stands in for an absent button text, not for an empty one.
        if (announcement.link && !announcement.link->isEmpty()) {
            const QString label = announcement.buttonText.value_or(QStringLiteral("Ko'rish"));
            m_button = new LinkPill(label, this);
            m_button->setObjectName(QStringLiteral("bannerLink"));
            // The click comes long after the constructor has returned, so the lambda holds its own
            // copy of the link rather than a reference into the announcement.
            const QString link = *announcement.link;
            // The answer is not shown: a link that cannot be opened simply opens nothing.
            connect(m_button, &QPushButton::clicked, this, [link] { (void)platform::launchUrl(link); });
            column->addSpacing(4);
            column->addWidget(m_button, 0, Qt::AlignLeft);
        }
        column->addStretch();
        row->addLayout(column, 1);
        auto *emoji = new TextLabel(this);
        emoji->setTextFormat(Qt::PlainText);
        emoji->setText(announcement.emoji);
        emoji->setFont(AppFonts::poppins(kEmojiSize));
        row->addWidget(emoji, 0, Qt::AlignVCenter);
    }

    QWidget *button() const { return m_button; }
    QStringList lines(bool body) const { return (body ? m_body : m_title)->shownLines(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kSlideRadius, kSlideRadius);
        // The clip must be set before the discs are drawn: both reach over the slide's edge and
        // would otherwise spill past the rounded corners.
        painter.setClipPath(shape);
        QLinearGradient fill(0, 0, width(), 0);
        fill.setColorAt(0, AppAccent::violet);
        fill.setColorAt(1, AppAccent::violetLight);
        painter.fillPath(shape, fill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, kBigDiscOpacity));
        // On a slide of 320 by 120 this disc spans x 230 to 350 and y 50 to 170, so its right and
        // lower parts are cut off.
        painter.drawEllipse(QRectF(width() - 90, height() - 70, 120, 120));
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, kSmallDiscOpacity));
        painter.drawEllipse(QRectF(width() - 140, -30, 80, 80));
    }

private:
    QPushButton *m_button = nullptr;
    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_body = nullptr;
};

AnnouncementBanner::AnnouncementBanner(QWidget *parent) : QWidget(parent)
{
    accessible::markPressable(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize AnnouncementBanner::sizeHint() const
{
    // Without announcements the banner asks for no space at all; otherwise its height is 120 + 10
    // + 8 = 138.
    if (m_announcements.isEmpty())
        return QSize(0, 0);
    return QSize(320, kPagerHeight + kDotsTop + kDotHeight);
}

void AnnouncementBanner::setAnnouncements(const QList<BannerAnnouncement> &announcements)
{
    // A refresh that brings the same content keeps the slides, and with them a running animation
    // or drag, untouched.
    if (announcements == m_announcements)
        return;
    m_announcements = announcements;
    rebuild();
}

void AnnouncementBanner::rebuild()
{
    qDeleteAll(m_slides);
    m_slides.clear();
    qDeleteAll(m_dots);
    m_dots.clear();
    for (int i = 0; i < m_announcements.size(); ++i) {
        auto *slide = new Slide(m_announcements.at(i), this);
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        slide->show();
        m_slides << slide;
        m_dots << new AnimatedValue(i == m_index ? 1 : 0, kDotMs, QEasingCurve::Linear, this,
                                    [this] { update(); });
    }
    // The index survives a new list; the pager shows the nearest page that exists.
    if (!m_announcements.isEmpty())
        m_position = std::min(m_position, static_cast<double>(m_announcements.size() - 1));
    // The size hint switches between nothing and full height when the list becomes empty or stops
    // being so.
    updateGeometry();
    placeSlides();
    update();
}

QWidget *AnnouncementBanner::linkButton(int index) const
{
    // QList::value gives null for an index out of range, so a wrong index reads like a slide
    // without a button.
    return m_slides.value(index) ? m_slides.value(index)->button() : nullptr;
}

QWidget *AnnouncementBanner::slide(int index) const
{
    return m_slides.value(index);
}

QStringList AnnouncementBanner::shownLines(int index, bool body) const
{
    return m_slides.value(index) ? m_slides.value(index)->lines(body) : QStringList();
}

double AnnouncementBanner::dotWidth(int index) const
{
    const double t = m_dots.value(index) ? m_dots.value(index)->value() : 0;
    // Runs from 8 to 20 as t goes from 0 to 1; halfway the dot is 14 wide.
    return kDotWidth + (kCurrentDotWidth - kDotWidth) * t;
}

void AnnouncementBanner::placeSlides()
{
    // At position 1.25 and width 400, slide 1 stands at -100 and slide 2 at 300; the parent clips
    // what lies outside.
    for (int i = 0; i < m_slides.size(); ++i)
        m_slides.at(i)->setGeometry(qRound((i - m_position) * width()), 0, width(), kPagerHeight);
}

void AnnouncementBanner::setPosition(double position)
{
    m_position = position;
    placeSlides();
    // The current page is the one that fills the greater part of the view.
    const int page = std::clamp(static_cast<int>(std::lround(position)), 0,
                                std::max(0, static_cast<int>(m_announcements.size()) - 1));
    // The dots start to move once, when the rounded page changes, not on every step of a drag.
    // From page 1 that happens at position 1.5.
    if (page != m_index) {
        m_index = page;
        for (int i = 0; i < m_dots.size(); ++i)
            m_dots.at(i)->animateTo(i == m_index ? 1 : 0);
    }
}

void AnnouncementBanner::animateToPage(int page)
{
    // Two animations would both write the position, so the old one stops first. The new one starts
    // at the current position, which avoids a jump. The page is not clamped here; callers pass one
    // that exists.
    if (m_paging)
        m_paging->stop();
    m_paging = animate(this, m_position, static_cast<double>(page), kPageMs, Curves::easeInOut(),
                       [this](const QVariant &value) { setPosition(value.toDouble()); });
}

void AnnouncementBanner::tick()
{
    // The timer goes on while the banner is hidden, but the page stays.
    if (!isVisible() || m_announcements.isEmpty())
        return;
    // After the last page comes the first: with three slides, index 2 leads to (2 + 1) % 3 = 0,
    // and the pager runs back across the middle one.
    animateToPage((m_index + 1) % static_cast<int>(m_announcements.size()));
}

void AnnouncementBanner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Decided once: later changes of the list neither start nor stop the advance.
    if (m_announcements.size() >= 2) {
        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("autoPlay"));
        m_timer->setInterval(kAutoPlayMs);
        connect(m_timer, &QTimer::timeout, this, &AnnouncementBanner::tick);
        m_timer->start();
    }
}

void AnnouncementBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The position is kept in pages, not pixels, so the same page stays in view at the new width.
    placeSlides();
}

void AnnouncementBanner::paintEvent(QPaintEvent *)
{
    if (m_announcements.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The row is centred by its current total. Three dots at rest take 2 * 6 + 20 + 8 + 8 = 48
    // pixels, so at width 320 they begin at x = 136.
    double total = (m_dots.size() - 1) * kDotGap;
    for (int i = 0; i < m_dots.size(); ++i)
        total += dotWidth(i);
    double x = (width() - total) / 2;
    const QColor divider = appColors(this).divider;
    for (int i = 0; i < m_dots.size(); ++i) {
        const double t = m_dots.at(i)->value();
        const double w = dotWidth(i);
        painter.setBrush(mixColors(divider, AppAccent::violet, t));
        painter.drawRoundedRect(QRectF(x, kPagerHeight + kDotsTop, w, kDotHeight), kDotHeight / 2.0,
                                kDotHeight / 2.0);
        x += w + kDotGap;
    }
}

void AnnouncementBanner::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_announcements.isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A set m_dragFrom marks a drag in progress for the move and release handlers. The start
    // position may be fractional when the press catches the pager in mid-animation.
    m_dragFrom = event->position();
    m_dragStartPosition = m_position;
    if (m_paging)
        m_paging->stop();
}

void AnnouncementBanner::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom || width() <= 0)
        return;
    // The distance is in pages and its sign is turned: 100 pixels to the left at width 400 is
    // -0.25, which takes position 1 to 1.25. The clamp stops the drag at the first and last page.
    const double moved = (event->position().x() - m_dragFrom->x()) / width();
    const double last = static_cast<double>(m_announcements.size() - 1);
    setPosition(std::clamp(m_dragStartPosition - moved, 0.0, last));
}

void AnnouncementBanner::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    const double moved = m_position - m_dragStartPosition;
    m_dragFrom.reset();
    // A swipe of a fifth of the width turns the page; shorter ones spring back.
    int page = static_cast<int>(std::lround(m_dragStartPosition));
    // Starting at page 1, a release at 1.25 goes up to 2 and one at 0.75 down to 0, while 1.15
    // returns to 1.
    if (moved > 0.2)
        page = static_cast<int>(std::ceil(m_position));
    else if (moved < -0.2)
        page = static_cast<int>(std::floor(m_position));
    animateToPage(std::clamp(page, 0, static_cast<int>(m_announcements.size()) - 1));
    event->accept();
}
