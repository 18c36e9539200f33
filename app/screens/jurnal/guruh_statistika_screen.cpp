/*
 * Fills a group's statistics page with a gradient header of three group figures and, below it, one
 * card per pupil. The load cycle is inherited: StatisticsPage::load() awaits fetch(), runs the
 * step it returns, which stores the pupils in m_pupils, and then rebuild() calls buildContent().
 * buildContent() reads m_pupils and makes no request for the figures, so it can run again at any
 * rebuild. The widgets are made anew each time under the body that rebuild() hands over and none
 * is kept in a member, so they go away with that body.
 */
#include "screens/jurnal/guruh_statistika_screen.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/journal_parts.h"
#include "services/api_service.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/card_controls.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/web_avatar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kGuruhStatistikaAvatar = 52;
constexpr int kLineIcon = 14;
constexpr int kGuruhStatistikaBarHeight = 8;
constexpr int kBarLabelWidth = 72;
constexpr int kPercentWidth = 52;
constexpr double kGuruhStatistikaNameSize = 15;
constexpr double kGuruhStatistikaLineSize = 12;
constexpr double kGroupNameSize = 18;
constexpr double kGuruhStatistikaChipTint = 0.12;

// A coloured bar filled to `percent` of its length, clamped to empty or full.
class PercentBar : public QWidget {
public:
    // Dividing as double keeps the fraction: 45 gives 0.45, where whole numbers would give 0. A
    // percent of 130 ends as 1.0 and -5 as 0.0, so paintEvent() can multiply by the share without
    // going outside the track.
    PercentBar(qint64 percent, const QColor &color, QWidget *parent)
        : QWidget(parent), m_share(std::clamp(double(percent) / 100.0, 0.0, 1.0)), m_color(color)
    {
        setFixedHeight(kGuruhStatistikaBarHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double share() const { return m_share; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        // Half the height makes the ends fully round: 8 pixels high gives a radius of 4.
        const double radius = track.height() / 2;
        painter.setBrush(appColors(this).divider);
        painter.drawRoundedRect(track, radius, radius);
        // At a share of 0 just the track is drawn. Otherwise the fill lies over it from the left:
        // a track 200 wide at 0.45 gets a fill 90 wide.
        if (m_share > 0) {
            painter.setBrush(m_color);
            painter.drawRoundedRect(QRectF(0, 0, track.width() * m_share, track.height()), radius, radius);
        }
    }

private:
    double m_share;
    QColor m_color;
};

// Label, bar and the percent in the row's colour.
QWidget *progressRow(const QString &label, qint64 percent, const QColor &color, const QString &name,
                     QWidget *parent)
{
    // The caption and the value have fixed widths and the bar takes the rest, so the bars of rows
    // under each other start and end at the same places.
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *caption = plainLabel(label, QStringLiteral("progressLabel"), kGuruhStatistikaLineSize, 500, row);
    caption->setFixedWidth(kBarLabelWidth);
    setTextTone(caption, TextTone::Secondary);
    line->addWidget(caption);
    auto *bar = new PercentBar(percent, color, row);
    bar->setObjectName(QStringLiteral("progressBar"));
    // PercentBar is local to this file, so its share is also put in a dynamic property that can be
    // read by name from elsewhere. It is written once, which is enough as the share never changes
    // after construction.
    bar->setProperty("share", bar->share());
    line->addWidget(bar, 1);
    // The number is printed as it came, unlike the bar, which is clamped: 130 reads "130%" beside
    // a full bar.
    auto *value = plainLabel(QString::number(percent) + QLatin1Char('%'), QStringLiteral("progressValue"),
                             kGuruhStatistikaLineSize, 700, row);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFixedWidth(kPercentWidth);
    setAccentColor(value, color);
    line->addWidget(value);
    // Joins both texts for screen readers, for example "Testlar 45%", since the bar itself carries
    // no text.
    row->setAccessibleName(label + QStringLiteral(" ") + value->text());
    return row;
}

QWidget *guruhStatistikaIconLine(AppIcon icon, const QString &text, const QString &name, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new IconView(icon, kLineIcon, TextTone::Secondary, line));
    auto *label = plainLabel(text, name, kGuruhStatistikaLineSize, 400, line);
    setTextTone(label, TextTone::Secondary);
    row->addWidget(label, 1);
    return line;
}

// One pupil's card: avatar, contacts, status, mastery bars and stars.
QWidget *pupilCard(const GroupStatPupil &pupil, const QString &backend, QWidget *parent)
{
    auto *card = new SurfaceCard(parent);
    card->setObjectName(QStringLiteral("pupilStatCard"));
    card->setAccessibleName(pupil.fullName);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *avatar = new WebAvatar(kGuruhStatistikaAvatar, AppAccent::violet, card);
    avatar->setObjectName(QStringLiteral("pupilAvatar"));
    // The initials are set whether or not there is a photo, so the avatar has something to show
    // without one.
    avatar->setInitials(nameInitials(pupil.fullName));
    // profilePhoto is optional and may be dereferenced only inside this check. The photo's address
    // is resolved against the backend's base URL.
    if (pupil.profilePhoto)
        avatar->setPhoto(WebAvatar::resolvedAgainst(backend, *pupil.profilePhoto));
    top->addWidget(avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *name = plainLabel(pupil.fullName, QStringLiteral("pupilName"), kGuruhStatistikaNameSize, 700, card);
    name->setWordWrap(true);
    texts->addWidget(name);
    // A pupil without a phone gets no phone line at all, so no lone icon is left; the joining date
    // is always shown.
    if (!pupil.phone.isEmpty())
        texts->addWidget(
            guruhStatistikaIconLine(AppIcon::Phone, pupil.phone, QStringLiteral("pupilPhone"), card));
    texts->addWidget(guruhStatistikaIconLine(AppIcon::Calendar,
                                             QStringLiteral("Qo'shildi: ") + statDateText(pupil.joinedAt),
                                             QStringLiteral("pupilJoined"), card));
    top->addLayout(texts, 1);
    auto *status = tintedChip(pupil.active ? QStringLiteral("🟢 Faol") : QStringLiteral("🔴 Nofaol"),
                              pupil.active ? AppAccent::green : AppAccent::red, QStringLiteral("pupilStatus"),
                              kGuruhStatistikaLineSize, kGuruhStatistikaChipTint, card);
    top->addWidget(status, 0, Qt::AlignTop);
    card->column()->addLayout(top);

    auto *divider = new QWidget(card);
    divider->setFixedHeight(1);
    // A plain QWidget does not paint its palette's Window colour unless it fills its own
    // background. The colour is read once, while the card is built, whereas PercentBar asks for
    // its track colour at every paint.
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, appColors(card).divider);
    divider->setPalette(line);
    card->column()->addWidget(divider);
    auto *heading =
        plainLabel(QStringLiteral("O'zlashtirish"), QStringLiteral("masteryHeading"), 13, 700, card);
    card->column()->addWidget(heading);
    card->column()->addWidget(progressRow(QStringLiteral("Testlar"), pupil.testPercent, AppAccent::purple,
                                          QStringLiteral("testRow"), card));
    card->column()->addWidget(progressRow(QStringLiteral("Videolar"), pupil.videoPercent, AppAccent::violet,
                                          QStringLiteral("videoRow"), card));
    auto *stars = tintedChip(QStringLiteral("⭐ Jami yulduzchalar: ") + QString::number(pupil.totalStars),
                             AppAccent::amber, QStringLiteral("pupilStars"), kGuruhStatistikaLineSize,
                             kGuruhStatistikaChipTint, card);
    // The left alignment keeps the chip at its own width; without it the column would stretch the
    // tinted fill across the card.
    card->column()->addWidget(stars, 0, Qt::AlignLeft);
    return card;
}

} // namespace

// retranslate() is called here because a virtual call from the base constructor would not reach
// this class's override. It sets the title and builds the first body, which is the progress ring,
// as the page starts out in the loading state.
GuruhStatistikaScreen::GuruhStatistikaScreen(Guruh guruh, QWidget *parent)
    : StatisticsPage(QStringLiteral("GuruhStatistikaScreen"), kMaxWidth, true, parent),
      m_guruh(std::move(guruh))
{
    retranslate();
}

void GuruhStatistikaScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Statistika"), QStringLiteral("Statistics")));
    // The base call relabels the refresh button and rebuilds the body from the pupils already
    // held, without a new request.
    StatisticsPage::retranslate();
}

Task<std::function<void()>> GuruhStatistikaScreen::fetch(ApiService &api)
{
    // The reply is parsed into a local and m_pupils is left alone, because the page may be gone
    // once the request returns. If the request or the parsing throws, the exception passes to
    // load(), which shows its text, and the earlier pupils stay.
    QList<GroupStatPupil> pupils = GroupStatPupil::listFromReply(co_await api.getGroupStatistics(m_guruh.id));
    // The step carries its own copy of the list and uses `this`, so it must run only after load()
    // has checked that the page still exists.
    co_return [this, pupils] { m_pupils = pupils; };
}

void GuruhStatistikaScreen::buildContent(QVBoxLayout *body)
{
    // The owner is the body widget made by rebuild(). Whatever is parented to it is deleted
    // together with it at the next rebuild.
    QWidget *owner = body->parentWidget();
    const GroupStatSummary summary = GroupStatSummary::of(m_pupils);
    auto *header = new GradientCard(owner);
    header->setObjectName(QStringLiteral("statistikaHeader"));
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new IconView(AppIcon::People, 24, TextTone::White, header));
    auto *name = plainLabel(m_guruh.name, QStringLiteral("statistikaGroupName"), kGroupNameSize, 700, header);
    setTextTone(name, TextTone::White);
    titleRow->addWidget(name, 1);
    auto *count = tintedChip(QString::number(m_pupils.size()) + QStringLiteral(" o'quvchi"), AppAccent::white,
                             QStringLiteral("statistikaCount"), kGuruhStatistikaLineSize,
                             FigureBox::kWhiteTint, header);
    titleRow->addWidget(count);
    header->column()->addLayout(titleRow);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(10);
    // Value and label of the three header boxes, shown in this order. They get no colour of their
    // own below, so FigureBox paints them on its white tint.
    const QList<std::pair<QString, QString>> stats{
        {QString::number(summary.testAverage) + QLatin1Char('%'), QStringLiteral("O'rt. test")},
        {QString::number(summary.videoAverage) + QLatin1Char('%'), QStringLiteral("O'rt. video")},
        {QStringLiteral("⭐ ") + QString::number(summary.starTotal), QStringLiteral("Yulduzlar")}};
    for (const auto &[value, label] : stats) {
        auto *figure = new FigureBox(value, label, std::nullopt, header);
        figure->setObjectName(QStringLiteral("headerStat"));
        figures->addWidget(figure, 1);
    }
    header->column()->addLayout(figures);
    body->addWidget(header);
    // An empty group is a valid result and not an error: the header stays, with a count of 0, and
    // the empty state takes the place of the cards.
    if (m_pupils.isEmpty()) {
        auto *empty = new EmptyState(AppIcon::People, owner);
        empty->setObjectName(QStringLiteral("statistikaEmpty"));
        empty->setTitle(QStringLiteral("Guruhda o'quvchilar yo'q"));
        body->addWidget(empty);
        return;
    }
    ApiService *api = bound<ApiService>();
    // Without a bound service the base URL is empty and the cards are still built; the URL matters
    // just for the photos.
    const QString backend = api ? api->baseUrl() : QString();
    for (const GroupStatPupil &pupil : m_pupils)
        body->addWidget(pupilCard(pupil, backend, owner));
}
