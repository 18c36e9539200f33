/*
 * Builds a bottom sheet with the results of one content and fills it from a single request to the
 * server. The constructor lays out the fixed parts once: header, three figure boxes, sort chips
 * and a scroll area. It then calls rebuild() for the waiting state and loadReal() for the data.
 * Whatever changes afterwards, a reply, a failure or another sort mode, is written to the members
 * first and shown by calling rebuild() again, which refreshes the texts and chips and makes the
 * list anew.
 */
#include "screens/contents/results_sheet.h"

#include "screens/contents/content_cards.h"
#include "services/api_service.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/form_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace library;

namespace {

constexpr int kMinListHeight = 160;
// The height of everything above the list: handle, header, figures, heading and margins.
constexpr int kHeadRoom = 300;
const QColor kResultsSheetGold{0xFF, 0xD7, 0x00};
const QColor kSilver{0xC0, 0xC0, 0xC0};
const QColor kBronze{0xCD, 0x7F, 0x32};
const QColor kPlain{0x94, 0xA3, 0xB8};
const QColor kAverage{0x10, 0xB9, 0x81};
const QColor kBest{0xF5, 0x9E, 0x0B};

// A rounded box tinted with a colour, optionally outlined.
class ResultsSheetTinted : public QWidget {
public:
    // A tint of 0 paints the theme's plain card colour instead of the given one, and a missing
    // border still leaves a thin line in the divider colour.
    ResultsSheetTinted(const QColor &color, double tint, std::optional<QColor> border, QWidget *parent)
        : QWidget(parent), m_color(color), m_tint(tint), m_border(border)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_border ? QPen(*m_border, 1.2) : QPen(appColors(this).divider, 1));
        painter.setBrush(m_tint > 0 ? AppAccent::withOpacity(m_color, m_tint) : appColors(this).card);
        // The half-pixel inset keeps the antialiased outline inside the widget, where it would
        // otherwise be cut at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QColor m_color;
    double m_tint;
    std::optional<QColor> m_border;
};

} // namespace

TestNatijalariSheet::TestNatijalariSheet(QWidget *anchor, QString title, QString emoji, QString kindLabel,
                                         int questionCount, QColor color, QString id, ApiService &api)
    : ModalLayer(anchor, Placement::Bottom), m_id(std::move(id)), m_color(color), m_api(api),
      m_qCount(questionCount)
{
    setObjectName(QStringLiteral("resultsSheet"));
    setCardRadius(24);
    QWidget *host = hostFor(anchor);
    // The height is a share of the host's, or of 700 when there is no host. A host 1000 high gives
    // 880, which leaves the list 880 - 300 = 580; one 500 high gives 440, and the 140 left is
    // raised to the minimum of 160.
    const int sheetHeight = static_cast<int>((host ? host->height() : 700) * kHeightShare);
    QVBoxLayout *column = cardLayout();
    column->setContentsMargins(18, 12, 18, 12);
    column->setSpacing(12);
    column->addWidget(new DragHandle(card()), 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    auto *tile = new ResultsSheetTinted(color, 0.14, std::nullopt, card());
    tile->setFixedSize(52, 52);
    auto *tileLayout = new QVBoxLayout(tile);
    QLabel *emojiLabel = dataLabel(emoji, 24, 400, tile);
    emojiLabel->setAlignment(Qt::AlignCenter);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(emojiLabel);
    header->addWidget(tile);
    auto *titles = new QVBoxLayout;
    QLabel *titleLabel = dataLabel(title, 17, 700, card());
    titleLabel->setWordWrap(true);
    // Room for two wrapped lines and a little slack, so a long title can't push the list down.
    titleLabel->setMaximumHeight(titleLabel->fontMetrics().lineSpacing() * 2 + 4);
    setTextTone(titleLabel, TextTone::Primary);
    titles->addWidget(titleLabel);
    auto *chips = new QHBoxLayout;
    QLabel *kind = dataLabel(kindLabel, 12, 600, card());
    setLabelColor(kind, color);
    chips->addWidget(kind);
    m_countLabel = dataLabel(QString(), 12, 400, card());
    m_countLabel->setObjectName(QStringLiteral("resultsCount"));
    setTextTone(m_countLabel, TextTone::Secondary);
    chips->addWidget(m_countLabel);
    chips->addStretch(1);
    titles->addLayout(chips);
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto *figures = new QHBoxLayout;
    struct Box {
        AppIcon icon;
        const char *label;
        QColor color;
    };
    // The order matters: the value labels are appended to m_figures in this order, and rebuild()
    // writes participants, average and best by the indexes 0, 1 and 2.
    const Box boxes[] = {{AppIcon::People, "Ishtirokchi", color},
                         {AppIcon::TrendingUp, "O'rtacha", kAverage},
                         {AppIcon::Trophy, "Eng yaxshi", kBest}};
    for (const Box &box : boxes) {
        auto *face = new ResultsSheetTinted(box.color, 0.10, std::nullopt, card());
        auto *inner = new QVBoxLayout(face);
        inner->setContentsMargins(10, 10, 10, 10);
        auto *icon = new IconView(box.icon, 20, TextTone::Primary, face);
        icon->setColor(box.color);
        inner->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel *value = dataLabel(QString(), 18, 700, face);
        value->setAlignment(Qt::AlignCenter);
        setLabelColor(value, box.color);
        inner->addWidget(value);
        QLabel *label = dataLabel(QString::fromUtf8(box.label), 11, 400, face);
        label->setAlignment(Qt::AlignCenter);
        setTextTone(label, TextTone::Secondary);
        inner->addWidget(label);
        figures->addWidget(face, 1);
        m_figures.append(value);
    }
    column->addLayout(figures);

    auto *heading = new QHBoxLayout;
    QLabel *natijalar = dataLabel(QStringLiteral("Natijalar"), 16, 700, card());
    setTextTone(natijalar, TextTone::Primary);
    heading->addWidget(natijalar);
    heading->addStretch(1);
    const char *modes[] = {"Ball", "Sana"};
    // The chip's index is the sort mode it sets, and rebuild() compares the same index with m_mode
    // to mark the chosen chip.
    for (int i = 0; i < 2; ++i) {
        auto *chip = new QPushButton(QString::fromUtf8(modes[i]), card());
        chip->setObjectName(QStringLiteral("resultsMode%1").arg(i));
        chip->setAccessibleName(chip->text());
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, i] { setSortMode(i); });
        heading->addWidget(chip);
        m_modeChips.append(chip);
    }
    column->addLayout(heading);
    auto *divider = new QWidget(card());
    divider->setFixedHeight(1);
    setThemeRole(divider, ThemeRole::Card);
    column->addWidget(divider);

    auto *scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget(scroll);
    m_body->setObjectName(QStringLiteral("resultsBody"));
    setThemeRole(m_body, ThemeRole::Transparent);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(8);
    scroll->setWidget(m_body);
    // The layer sizes its card by the layout: the list takes what the sheet's height leaves.
    scroll->setMinimumHeight(std::max(kMinListHeight, sheetHeight - kHeadRoom));
    column->addWidget(scroll, 1);
    // This has to come after all the labels, chips and the body layout exist, since rebuild()
    // writes to them without checking. It shows the progress ring, because m_loading starts as
    // true.
    rebuild();
    loadReal();
}

// Sorting works on the rows already held, so a change of mode sends no request. Before the reply
// it only moves the chip's mark, and the list comes in the chosen order later.
void TestNatijalariSheet::setSortMode(int mode)
{
    m_mode = mode;
    rebuild();
}

Task<> TestNatijalariSheet::loadReal()
{
    // The sheet may be destroyed while the request is pending. What is needed across the wait is
    // therefore copied to locals first, and the members are touched again only after the pointer
    // has been checked.
    QPointer<TestNatijalariSheet> self(this);
    ApiService &api = m_api;
    const QString id = m_id;
    const int fallback = m_qCount;
    try {
        const json::Json reply = co_await api.getLiveResultsByContent(id);
        // Reading the reply stays inside the try block, so an exception thrown by it ends in the
        // same failure message as a failed request. The count given by the caller is handed on as
        // the fallback.
        ResultsReply read = readResults(reply, fallback);
        // A closed sheet can still exist as an object, so both conditions are tested before
        // anything is stored or redrawn.
        if (!self || self->isClosed())
            co_return;
        m_rows = std::move(read.rows);
        m_qCount = read.questionCount;
        m_loading = false;
    } catch (...) {
        // The same test is needed here, because the request can also fail after the sheet has
        // gone.
        if (!self || self->isClosed())
            co_return;
        m_loading = false;
        m_failed = true;
    }
    rebuild();
}

// Draws the whole changing part from the members. The header, figures and chips are updated in
// place, while the list is emptied and filled with exactly one of four things: the ring, the
// failure message, the empty message or the result cards.
void TestNatijalariSheet::rebuild()
{
    m_countLabel->setText(QString::number(m_qCount) + QStringLiteral(" ta savol"));
    const ResultFigures figures = resultFigures(m_rows, m_qCount);
    m_figures[0]->setText(QString::number(figures.participants));
    m_figures[1]->setText(figures.average);
    m_figures[2]->setText(figures.best);
    for (int i = 0; i < m_modeChips.size(); ++i) {
        const bool on = i == m_mode;
        m_modeChips[i]->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 14px;"
                           " color: %2; background: %3; font-weight: 600; }")
                .arg(AppAccent::css(m_color), AppAccent::css(on ? AppAccent::white : m_color),
                     on ? AppAccent::css(m_color) : QStringLiteral("transparent")));
        m_modeChips[i]->setProperty("selected", on);
    }
    // Taking an item out of the layout leaves its widget alive as a child of m_body, so the widget
    // is deleted as well. Stretches have no widget and only the item goes.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
    // Equal stretches above and below hold the widget in the middle of the free height.
    auto centred = [this](QWidget *widget) {
        m_bodyLayout->addStretch(1);
        m_bodyLayout->addWidget(widget, 0, Qt::AlignHCenter);
        m_bodyLayout->addStretch(1);
    };
    // The order of these tests matters: m_rows is also empty while loading and after a failure, so
    // testing it first would claim there are no results yet.
    if (m_loading) {
        centred(new ProgressRing(28, m_color, m_body));
        return;
    }
    auto message = [this](AppIcon icon, const QString &text, const char *name) {
        auto *box = new QWidget(m_body);
        box->setObjectName(QString::fromLatin1(name));
        auto *col = new QVBoxLayout(box);
        col->addWidget(new IconView(icon, 40, TextTone::Hint, box), 0, Qt::AlignHCenter);
        QLabel *label = dataLabel(text, 14, 500, box);
        setTextTone(label, TextTone::Secondary);
        col->addWidget(label, 0, Qt::AlignHCenter);
        return box;
    };
    if (m_failed) {
        centred(message(AppIcon::WifiOff, QStringLiteral("Natijalarni yuklab bo'lmadi"), "resultsFailed"));
        return;
    }
    if (m_rows.isEmpty()) {
        centred(message(AppIcon::Hourglass, QStringLiteral("Hali natija yo'q"), "resultsEmpty"));
        return;
    }
    // Sorting yields a separate list and leaves m_rows as it was received, so each mode starts
    // from the same rows.
    const QList<TestNatija> ordered = sortedResults(m_rows, m_mode);
    // The place n counts from 1 in the chosen order, so rows with equal scores still get different
    // places.
    for (int n = 1; n <= ordered.size(); ++n) {
        const TestNatija &row = ordered[n - 1];
        // The first three places get their medal's colour for the outline and the mark, with an
        // emoji in it. From the fourth on, the card has the thin divider line and the mark shows
        // the number in grey.
        const QColor medal = n == 1 ? kResultsSheetGold : n == 2 ? kSilver : n == 3 ? kBronze : kPlain;
        auto *cardFace =
            new ResultsSheetTinted(medal, 0, n <= 3 ? std::optional(medal) : std::nullopt, m_body);
        cardFace->setObjectName(QStringLiteral("resultCard"));
        auto *line = new QHBoxLayout(cardFace);
        line->setContentsMargins(12, 10, 12, 10);
        auto *mark = new ResultsSheetTinted(medal, n <= 3 ? 0.2 : 0.0, std::nullopt, cardFace);
        mark->setFixedSize(36, 36);
        auto *markLayout = new QVBoxLayout(mark);
        markLayout->setContentsMargins(0, 0, 0, 0);
        const char *medals[] = {"🥇", "🥈", "🥉"};
        QLabel *markText =
            dataLabel(n <= 3 ? QString::fromUtf8(medals[n - 1]) : QString::number(n), 15, 700, mark);
        markText->setObjectName(QStringLiteral("resultPlace"));
        markText->setAlignment(Qt::AlignCenter);
        if (n > 3)
            setLabelColor(markText, kPlain);
        markLayout->addWidget(markText);
        line->addWidget(mark);
        auto *middle = new QVBoxLayout;
        QLabel *name = dataLabel(row.fullName, 14, 600, cardFace);
        name->setObjectName(QStringLiteral("resultName"));
        setTextTone(name, TextTone::Primary);
        middle->addWidget(name);
        QLabel *when =
            dataLabel(fmtDate(row.completedAt) + QStringLiteral("  ·  ") + durationText(row.seconds), 12, 400,
                      cardFace);
        when->setObjectName(QStringLiteral("resultWhen"));
        setTextTone(when, TextTone::Hint);
        middle->addWidget(when);
        line->addLayout(middle, 1);
        auto *right = new QVBoxLayout;
        // One colour serves both the score and the percentage, so the two can't disagree.
        const QColor score = scoreColor(row.correctCount, row.questionCount);
        QLabel *chip = dataLabel(QString::number(row.correctCount) + QLatin1Char('/') +
                                     QString::number(row.questionCount),
                                 13, 700, cardFace);
        chip->setObjectName(QStringLiteral("resultScore"));
        setLabelColor(chip, score);
        // Kept as a property too, so the colour can be read back from the label without parsing
        // its style.
        chip->setProperty("scoreColor", score);
        right->addWidget(chip, 0, Qt::AlignRight);
        QLabel *percent =
            dataLabel(QString::number(percentOf(row.correctCount, row.questionCount)) + QLatin1Char('%'), 12,
                      600, cardFace);
        percent->setObjectName(QStringLiteral("resultPercent"));
        setLabelColor(percent, score);
        right->addWidget(percent, 0, Qt::AlignRight);
        line->addLayout(right);
        m_bodyLayout->addWidget(cardFace);
    }
    // Takes up the height left under a short list, so the cards stay at the top at their own
    // height.
    m_bodyLayout->addStretch(1);
}
