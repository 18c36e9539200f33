/*
 * Builds a page whose content scrolls beneath a translucent, blurred app bar. The stage holds the
 * scroll area and the bar as overlapping children without a layout, so its resize callback places
 * both and then calls relayout(). That picks the wide or narrow look from the window's width and
 * passes it first to the card, then to the holder, which computes the card's rectangle and the
 * scrolling height. The bar paints by rendering the viewport beneath it into an image, so each
 * scroll must repaint it. Rebuilding the body marks old widgets as leaving, because they stay in
 * the card until their deferred deletion runs.
 */
#include "widgets/premium_scaffold.h"
#include "widgets/text_label.h"

#include "theme/app_theme.h"
#include "widgets/arith_controls.h"
#include "widgets/scroll_bar.h"
#include "widgets/transform_effect.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The blur works on a picture this many times smaller, where three box passes of a small radius
// come close to a Gaussian of the bar's sigma.
constexpr int kBlurScale = 6;

const BoxShadow kFarShadow{AppAccent::withOpacity(AppAccent::black, 0.06), QPointF(0, 18), 40, 0};
const BoxShadow kNearShadow{AppAccent::withOpacity(AppAccent::black, 0.03), QPointF(0, 2), 4, 0};

// Replaces each pixel of every row or column by the mean of the 2 * radius + 1 pixels around it.
// Past the ends the edge pixel is repeated, so the divisor stays the same along the whole line and
// the borders do not darken.
void boxPass(QImage &image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    // The line is copied out first because the results go back into the same image; averaging
    // straight from it would mix in pixels already blurred.
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[i] = horizontal ? image.pixel(i, l) : image.pixel(l, i);
        for (int i = 0; i < length; ++i) {
            int r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int k = -radius; k <= radius; ++k) {
                const QRgb p = line[std::clamp(i + k, 0, length - 1)];
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
                a += qAlpha(p);
                ++n;
            }
            const QRgb out = qRgba(r / n, g / n, b / n, a / n);
            if (horizontal)
                image.setPixel(i, l, out);
            else
                image.setPixel(l, i, out);
        }
    }
}

// With w = 2 * radius + 1 the relation below gives w = sqrt(4 sigma² + 1). For sigma 3 that is
// about 6.08, so the radius is 2.54, rounded to 3, and the box is 7 pixels wide. The lower limit
// of 1 keeps a small sigma from turning the passes into plain copies.
void blur(QImage &image, double sigma)
{
    // Three box passes of width w approximate a Gaussian of sigma² = 3 (w² − 1) / 12.
    const int radius = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
}

// The gradient spans `page` while only `area` is filled, so the bar can paint its own strip and
// still match the stage's glow. On a page 800 high the violet fades out at y = 200, the stop at
// 0.25.
void paintBackground(QPainter &painter, const QRectF &page, const QRectF &area, const AppColorScheme &colors)
{
    painter.fillRect(area, colors.background);
    QLinearGradient glow(page.topLeft(), page.bottomLeft());
    glow.setColorAt(0, AppAccent::withOpacity(AppAccent::violet, PremiumScaffold::kGlowOpacity));
    glow.setColorAt(0.25, AppAccent::withOpacity(colors.background, 0));
    glow.setColorAt(1, AppAccent::withOpacity(colors.background, 0));
    painter.fillRect(area, glow);
}

} // namespace

// The page under the bar: the background with its violet glow, the scroll area and the bar on top.
class PremiumScaffold::Stage : public QWidget {
public:
    using QWidget::QWidget;
    // Called after each resize once it is set; the constructor sets it only when the scroll area
    // and the bar exist, and earlier resizes do nothing.
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        paintBackground(painter, QRectF(rect()), QRectF(event->rect()), appColors(this));
    }
    void resizeEvent(QResizeEvent *) override
    {
        if (onResize)
            onResize();
    }
};

// The app bar: what scrolls under it, blurred, under the surface colour.
class PremiumScaffold::Bar : public QWidget {
public:
    Bar(Stage *stage, QScrollArea *scroll) : QWidget(stage), m_stage(stage), m_scroll(scroll) {}

protected:
    // Works in four steps: paint the page background and the covered content into an image, shrink
    // it, blur the small copy, then stretch it over the bar and lay the surface colour on top.
    void paintEvent(QPaintEvent *) override
    {
        // Rendering the viewport runs other widgets' painting from inside this one; a nested call
        // for the bar returns here instead of recursing.
        if (m_painting)
            return;
        m_painting = true;
        const AppColorScheme &colors = appColors(this);
        // A bar of 900 by 64 gives a picture of 150 by 10. The lower limit of 1 keeps the picture
        // from being empty when a side is under 6 pixels.
        const QSize small(std::max(1, width() / kBlurScale), std::max(1, height() / kBlurScale));
        QImage under(size(), QImage::Format_ARGB32_Premultiplied);
        under.fill(Qt::transparent);
        {
            // This painter lives in its own block so that it has finished with the image before
            // the image is scaled.
            QPainter picture(&under);
            paintBackground(picture, QRectF(m_stage->rect()), QRectF(under.rect()), colors);
            QWidget *viewport = m_scroll->viewport();
            // The part of the viewport under the bar; its corner lands on the picture's.
            const QPoint covered = pos() - viewport->mapTo(m_stage, QPoint(0, 0));
            // DrawChildren alone leaves out the viewport's own background, which would otherwise
            // cover the background just painted.
            viewport->render(&picture, QPoint(), QRegion(QRect(covered, size())), QWidget::DrawChildren);
        }
        QImage blurred = under.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
        // The sigma shrinks with the picture: 18 / 6 = 3 small pixels match 18 pixels of the bar.
        blur(blurred, kBlurSigma / kBlurScale);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), blurred);
        painter.fillRect(rect(), AppAccent::withOpacity(colors.surface, kBarOpacity));
        // A hairline along the bottom edge, the last pixel row inside the bar.
        painter.fillRect(QRectF(0, height() - 1, width(), 1),
                         AppAccent::withOpacity(colors.divider, kBarBorderOpacity));
        m_painting = false;
    }

private:
    Stage *m_stage;
    QScrollArea *m_scroll;
    bool m_painting = false;
};

// The one card of the page.
class PremiumScaffold::Card : public QWidget {
public:
    explicit Card(QWidget *parent) : QWidget(parent)
    {
        m_column = new QVBoxLayout(this);
        m_column->setSpacing(0);
        m_column->setAlignment(Qt::AlignTop);
    }
    QVBoxLayout *column() const { return m_column; }
    // The padding changes the height the card needs, so relayout() calls this before the holder
    // measures the card again.
    void setWide(bool wide)
    {
        m_wide = wide;
        const int padding = wide ? kWideCardPadding : kNarrowCardPadding;
        m_column->setContentsMargins(padding, padding, padding, padding);
        update();
    }
    bool isWide() const { return m_wide; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        // The one-pixel pen is centred on the outline, so half a pixel of inset keeps the whole
        // border inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(m_wide ? QPen(AppAccent::withOpacity(colors.divider, kCardBorderOpacity), 1)
                              : QPen(Qt::NoPen));
        painter.setBrush(colors.surface);
        painter.drawRoundedRect(box, kCardRadius, kCardRadius);
    }

private:
    QVBoxLayout *m_column = nullptr;
    bool m_wide = false;
};

// Holds the card centred at the top of the scrolling content, with the room the bar takes, and
// paints the card's shadows around it.
class PremiumScaffold::Holder : public QWidget {
public:
    explicit Holder(QWidget *parent = nullptr) : QWidget(parent)
    {
        // The holder has no layout of its own, so this policy is what tells the scroll area to ask
        // heightForWidth() for the content's height.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAutoFillBackground(false);
    }
    // Must run before the holder is measured, since cardRect() uses the card without a null check.
    // The filter is how the holder learns that the card's contents changed.
    void hold(Card *card)
    {
        m_card = card;
        card->setParent(this);
        card->installEventFilter(this);
    }
    void setMaxCardWidth(int width)
    {
        m_maxWidth = width;
        updateGeometry();
        place();
    }
    // The single source of the card's geometry, for both placing and measuring. At width 1000 with
    // a maximum of 780, 960 is free, so the card is 780 wide at x = 110; at 400 without a limit it
    // is 360 wide at x = 20. The top is always 64 + 20 = 84, clear of the bar when unscrolled.
    QRect cardRect(int width) const
    {
        const int free = std::max(0, width - 2 * kSidePadding);
        const int cardWidth = std::min(free, m_maxWidth);
        const int left = (width - cardWidth) / 2;
        const int height =
            m_card->hasHeightForWidth() ? m_card->heightForWidth(cardWidth) : m_card->sizeHint().height();
        return QRect(left, kBarHeight + kSidePadding, cardWidth,
                     std::max(height, m_card->minimumSizeHint().height()));
    }
    bool hasHeightForWidth() const override { return true; }
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A card 500 high gives
    // 84 + 500 + 32 = 616.
    int heightForWidth(int width) const override { return cardRect(width).bottom() + 1 + kBottomPadding; }
    QSize sizeHint() const override { return QSize(kCardMaxWidth, heightForWidth(kCardMaxWidth)); }
    // With no minimum width the holder can follow the viewport down to narrow windows, where the
    // horizontal scroll bar is off.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sent when the card's layout is invalidated, for example by a rebuilt body. The new
        // height goes to the scroll area and the card is placed again; the event itself still
        // reaches the card.
        if (watched == m_card && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_card || !m_card->isWide())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(m_card->geometry());
        paintBoxShadow(painter, box, kCardRadius, kFarShadow);
        paintBoxShadow(painter, box, kCardRadius, kNearShadow);
    }

private:
    void place()
    {
        if (m_card)
            m_card->setGeometry(cardRect(width()));
        // The shadows lie outside the card, on the holder, so moving the card alone would not
        // redraw them all.
        update();
    }

    Card *m_card = nullptr;
    int m_maxWidth = QWIDGETSIZE_MAX;
};

PremiumScaffold::PremiumScaffold(const QString &title, QWidget *parent)
    : Page(Options{Body::Fill, QWIDGETSIZE_MAX, QMargins(), false, false, true, ThemeRole::Page}, parent)
{
    m_stage = new Stage;
    column()->addWidget(m_stage, 1);

    m_scroll = new QScrollArea(m_stage);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBar(new ThemedScrollBar(m_scroll));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QString());
    setThemeRole(m_scroll, ThemeRole::Transparent);
    setThemeRole(m_scroll->viewport(), ThemeRole::Transparent);
    m_holder = new Holder;
    m_card = new Card(m_holder);
    // The card is held before setWidget() below, which may already ask the holder for its size.
    m_holder->hold(m_card);
    m_scroll->setWidget(m_holder);

    m_bar = new Bar(m_stage, m_scroll);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(12, 0, 16, 0);
    row->setSpacing(8);
    m_back = new HoverIconButton(AppIcon::ArrowBack, [this] { goBack(); });
    m_back->setAccessibleName(QStringLiteral("Orqaga"));
    row->addWidget(m_back);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kTitleGap);
    m_title = new TextLabel(title);
    m_title->setTextFormat(Qt::PlainText);
    AppTextStyles::apply(m_title, TextStyleName::Heading2);
    titleRow->addWidget(m_title);
    titleRow->addWidget(new PremiumBadge);
    row->addLayout(titleRow);
    row->addStretch(1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(4);
    row->addLayout(m_actions);

    // Connected after the themed scroll bar is installed, since a connection to the bar it
    // replaced would be lost with it.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_bar, qOverload<>(&QWidget::update));
    m_stage->onResize = [this] {
        m_scroll->setGeometry(m_stage->rect());
        m_bar->setGeometry(0, 0, m_stage->width(), kBarHeight);
        m_bar->raise();
        relayout();
    };
    // Gives the card its padding and width limit before any resize event arrives.
    relayout();
}

QVBoxLayout *PremiumScaffold::body() const
{
    return m_card->column();
}

// Retired widgets remain children of the card until deleted, so an old and a new widget can share
// a name for a while; the "leaving" mark tells them apart.
QWidget *PremiumScaffold::cardPart(const QString &objectName) const
{
    for (QWidget *widget : card()->findChildren<QWidget *>(objectName)) {
        if (!widget->isHidden() && widget->parentWidget() && !widget->property("leaving").toBool())
            return widget;
    }
    return nullptr;
}

void PremiumScaffold::clearBody()
{
    clearLayout(body());
}

void PremiumScaffold::clearLayout(QLayout *layout)
{
    // Deleting a widget's layout item does not delete the widget, which is why it is retired
    // separately. takeAt() returns null once the layout is empty, and that ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            retire(widget);
        delete item;
    }
}

void PremiumScaffold::retire(QWidget *widget)
{
    // The pressed control is still delivering its click: the old widgets go once it is done.
    widget->setProperty("leaving", true);
    // Hiding a parent does not make isHidden() true for its children, so cardPart() would still
    // find them without their own mark.
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->setProperty("leaving", true);
    widget->hide();
    widget->deleteLater();
}

// The focus is noted before `apply` runs, as the name of the nearest named widget plus the focused
// widget's index among its descendants. If the third descendant of a part has the focus, index 2
// is kept and looked up in the new part; when the new part has fewer, the part itself is taken. -1
// means that the named widget had the focus itself. A disabled target gets no focus.
void PremiumScaffold::rebuildKeepingFocus(const std::function<void()> &apply,
                                          const std::function<void()> &rebuild, const QWidget *within)
{
    // A keyboard user keeps the focus on the same control of the rebuilt page.
    if (!within)
        within = card();
    QString focusedPart;
    qsizetype focusedChild = -1;
    if (QWidget *focus = QApplication::focusWidget(); focus && within->isAncestorOf(focus)) {
        for (QWidget *at = focus; at && at != within; at = at->parentWidget()) {
            if (!at->objectName().isEmpty()) {
                focusedPart = at->objectName();
                focusedChild = at == focus ? -1 : at->findChildren<QWidget *>().indexOf(focus);
                break;
            }
        }
    }
    apply();
    rebuild();
    if (focusedPart.isEmpty())
        return;
    if (QWidget *again = cardPart(focusedPart)) {
        const QList<QWidget *> children = again->findChildren<QWidget *>();
        QWidget *target =
            focusedChild >= 0 && focusedChild < children.size() ? children[focusedChild] : again;
        if (target->isEnabled())
            target->setFocus(Qt::TabFocusReason);
    }
}

void PremiumScaffold::setTitle(const QString &title)
{
    m_title->setText(title);
}

void PremiumScaffold::addAction(QWidget *action)
{
    m_actions->addWidget(action);
}

// Measures the window, not this page, so a page narrower than its window still follows the window;
// exactly 900 counts as wide.
bool PremiumScaffold::isWide() const
{
    return window()->width() >= kWideFrom;
}

QWidget *PremiumScaffold::card() const
{
    return m_card;
}

QWidget *PremiumScaffold::bar() const
{
    return m_bar;
}

QScrollArea *PremiumScaffold::scroll() const
{
    return m_scroll;
}

QLabel *PremiumScaffold::titleLabel() const
{
    return m_title;
}

HoverIconButton *PremiumScaffold::backButton() const
{
    return m_back;
}

// The four margins are set equal in setWide(), so the left one stands for all.
int PremiumScaffold::cardPadding() const
{
    return m_card->column()->contentsMargins().left();
}

bool PremiumScaffold::cardHasShadow() const
{
    return m_card->isWide();
}

void PremiumScaffold::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    relayout();
}

// Below the wide limit the card's maximum is lifted, and it fills the width apart from the side
// padding.
void PremiumScaffold::relayout()
{
    const bool wide = isWide();
    m_card->setWide(wide);
    m_holder->setMaxCardWidth(wide ? kCardMaxWidth : QWIDGETSIZE_MAX);
}
