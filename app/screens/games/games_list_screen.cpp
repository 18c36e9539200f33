/*
 * Builds the page that lists the games and the page where a game is set up before it starts. A
 * click on the list's card pushes the settings screen, whose start button pushes the game screen
 * with the chosen numbers. The settings live in the screen's members: the rows write to them
 * through callbacks, and start reads them back. Both pushes look up the Navigator at the moment of
 * the click and do nothing when there is none.
 */
#include "screens/games/games_list_screen.h"

#include "screens/courses/misollar_shared.h"
#include "screens/games/korinmas_qadamlar_screen.h"
#include "theme/app_theme.h"
#include "utils/tenths.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/arith_controls.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QString kGameTitle = QStringLiteral("Ko'rinmas qadamlar");
const QString kGameSubtitle =
    QStringLiteral("O'quvchi xayolida katakcha bo'ylab yurgan odamchani kuzatib, oxirgi o'rnini topadi");
constexpr double kGamesListCaptionSize = 13;

// The emoji on its small tinted square.
class GamesListEmojiTile : public QWidget {
public:
    explicit GamesListEmojiTile(QString emoji) : m_emoji(std::move(emoji))
    {
        setFixedSize(GameCard::kTile, GameCard::kTile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // This is a copy, so lowering its alpha leaves the shared accent colour as it was.
        QColor tint = AppAccent::violet;
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        painter.setFont(AppFonts::poppins(GameCard::kEmojiSize));
        // The square was drawn with no pen, and text is drawn with the pen, so one has to be set
        // again or the emoji would not appear.
        painter.setPen(appColors(this).textPrimary);
        painter.drawText(rect(), Qt::AlignCenter, m_emoji);
    }

private:
    QString m_emoji;
};

} // namespace

// ---- GamesListScreen

const QString GamesListScreen::kTitle = QStringLiteral("O'yinlar");

GamesListScreen::GamesListScreen(QWidget *parent)
    : Page(Options{.body = Body::Scroll, .maxWidth = 780, .appBar = true, .backArrow = true}, parent)
{
    setObjectName(QStringLiteral("GamesListScreen"));
    appBar()->setTitle(kTitle);
    AppTextStyles::apply(appBar()->title(), TextStyleName::Heading2);
    auto *card = new GameCard(QStringLiteral("🕵️"), kGameTitle, kGameSubtitle);
    card->setObjectName(QStringLiteral("korinmasQadamlarCard"));
    connect(card, &QAbstractButton::clicked, this, [this] {
        // The settings screen is created only once a navigator is found, so a click without one
        // leaves no ownerless page behind.
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new KorinmasQadamlarSettingsScreen);
    });
    column()->addWidget(card);
    // The stretch takes the spare height, which keeps the card at the top of the page.
    column()->addStretch(1);
}

// ---- GameCard

GameCard::GameCard(const QString &emoji, const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent)
{
    // The button's own text is never set, as the labels show it, so assistive tools get the title
    // and subtitle from here.
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(14);
    auto *tile = new GamesListEmojiTile(emoji);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel *titleLabel = makeLabel(title, kTitleSize, 700, TextTone::Primary);
    titleLabel->setObjectName(QStringLiteral("gameTitle"));
    QLabel *subtitleLabel = makeLabel(subtitle, kSubtitleSize, 400, TextTone::Secondary);
    subtitleLabel->setObjectName(QStringLiteral("gameSubtitle"));
    subtitleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    auto *chevron = new IconView(AppIcon::ChevronRight, 22, TextTone::Hint);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    // The texts are the only item with a stretch factor, so they take the spare width and push the
    // chevron to the right edge.
    row->addLayout(texts, 1);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // The card takes every click, wherever it lands.
    for (QWidget *child : {static_cast<QWidget *>(tile), static_cast<QWidget *>(titleLabel),
                           static_cast<QWidget *>(subtitleLabel), static_cast<QWidget *>(chevron)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GameCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    QColor border = underMouse() ? AppAccent::violet : colors.divider;
    painter.setPen(QPen(border, 1));
    painter.setBrush(colors.card);
    // A 1 px pen is centred on the outline, so the half-pixel inset keeps the whole stroke inside
    // the widget. At a width of 100 the outline runs from 0.5 to 99.5 and the stroke covers 0 to 1
    // and 99 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

// ---- KorinmasQadamlarSettingsScreen

const QString KorinmasQadamlarSettingsScreen::kTitle = QStringLiteral("O'yin sozlamalari");

KorinmasQadamlarSettingsScreen::KorinmasQadamlarSettingsScreen(QWidget *parent)
    : Page(Options{.body = Body::Scroll, .maxWidth = 780, .appBar = true, .backArrow = true}, parent)
{
    setObjectName(QStringLiteral("KorinmasQadamlarSettingsScreen"));
    appBar()->setTitle(kTitle);
    // The controllers live as long as the screen and go with it.
    m_qadamlarCtrl = new TextController(QString::number(m_steps), this);
    // Each controller starts with the text of the same member that its row later receives as its
    // value, so field and number agree from the start.
    m_enigaCtrl = new TextController(QString::number(m_width), this);
    m_boyigaCtrl = new TextController(QString::number(m_height), this);
    m_turlarCtrl = new TextController(QString::number(m_rounds), this);

    QVBoxLayout *layout = column();
    layout->setSpacing(misollar::kRowGap);
    // The layout already puts kRowGap between neighbouring widgets, and a spacer adds to that gap,
    // so only the difference is inserted. With gaps of 8 and 20, say, the spacer would be 12 and
    // the total 20.
    const auto caption = [layout](const QString &text) {
        layout->addSpacing(misollar::kSectionGap - misollar::kRowGap);
        QLabel *label = makeLabel(text, kGamesListCaptionSize, 700, TextTone::Primary);
        layout->addWidget(label);
    };
    caption(QStringLiteral("Qadamlar soni"));
    m_stepsRow = countRow(m_qadamlarCtrl, QStringLiteral("ta qadam"), m_steps, kMinSteps, kMaxSteps);
    m_stepsRow->setObjectName(QStringLiteral("stepsRow"));
    layout->addWidget(m_stepsRow);
    caption(QStringLiteral("Eniga kataklar soni"));
    m_widthRow = countRow(m_enigaCtrl, QStringLiteral("ta katak"), m_width, kMinGrid, kMaxGrid);
    m_widthRow->setObjectName(QStringLiteral("widthRow"));
    layout->addWidget(m_widthRow);
    caption(QStringLiteral("Bo'yiga kataklar soni"));
    m_heightRow = countRow(m_boyigaCtrl, QStringLiteral("ta katak"), m_height, kMinGrid, kMaxGrid);
    m_heightRow->setObjectName(QStringLiteral("heightRow"));
    layout->addWidget(m_heightRow);
    caption(QStringLiteral("Qadam tezligi"));
    // The row starts without handlers or text. showSpeed fills in both, so it can run only after
    // m_speedRow is assigned.
    m_speedRow = stepperRow({}, {}, QString());
    m_speedRow->setObjectName(QStringLiteral("speedRow"));
    m_speedRow->minusButton()->setAccessibleName(QStringLiteral("Qadam tezligi -"));
    m_speedRow->plusButton()->setAccessibleName(QStringLiteral("Qadam tezligi +"));
    showSpeed();
    layout->addWidget(m_speedRow);
    caption(QStringLiteral("Turlar soni"));
    m_roundsRow = countRow(m_turlarCtrl, QStringLiteral("ta tur"), m_rounds, kMinRounds, kMaxRounds);
    m_roundsRow->setObjectName(QStringLiteral("roundsRow"));
    layout->addWidget(m_roundsRow);
    layout->addSpacing(misollar::kSectionGap);

    auto *button = new GradientButton;
    button->setObjectName(QStringLiteral("startButton"));
    button->setText(QStringLiteral("Boshlash"));
    button->setAccessibleName(QStringLiteral("Boshlash"));
    button->setFill(AppAccent::violet);
    connect(button, &QAbstractButton::clicked, this, &KorinmasQadamlarSettingsScreen::start);
    layout->addWidget(button);
}

// Keeps the address of `value` in the row's callback, so it must be a member that outlives the
// row; a local variable would dangle.
CountInputRow *KorinmasQadamlarSettingsScreen::countRow(TextController *controller, const QString &suffix,
                                                        int &value, int minimum, int maximum)
{
    // The row clamps; the screen keeps the number and hands it back, so the buttons follow it.
    auto made = std::make_shared<QPointer<CountInputRow>>();
    // The callback is made before the row it has to update exists, so it reaches the row through a
    // shared slot that is filled after the call. The slot holds a QPointer, which owns nothing and
    // turns null when the row is destroyed.
    CountInputRow *row = countInputRow(
        controller, minimum,
        [made, target = &value](int number) {
            *target = number;
            // Null until the slot is filled; a number reported that early is still stored, just
            // not handed back.
            if (*made)
                (*made)->setValue(number);
        },
        suffix, value);
    *made = row;
    // countInputRow is given only the minimum, so the upper limit is set here before the row is
    // used.
    row->setMaximum(maximum);
    return row;
}

void KorinmasQadamlarSettingsScreen::changeSpeed(double step)
{
    // Clamping comes last, so the result cannot leave the range, and a step past a limit lands
    // exactly on it. The comparisons in showSpeed rely on that.
    m_speed = std::clamp(tenths(m_speed + step), kMinSpeed, kMaxSpeed);
    showSpeed();
}

// Brings the speed row in line with m_speed; call it after every change. A button whose limit is
// reached gets an empty handler, and stepping back from the limit restores it, since both handlers
// are set anew each time.
void KorinmasQadamlarSettingsScreen::showSpeed()
{
    m_speedRow->minusButton()->setOnPressed(m_speed > kMinSpeed
                                                ? std::function<void()>([this] { changeSpeed(-kSpeedStep); })
                                                : std::function<void()>());
    m_speedRow->plusButton()->setOnPressed(m_speed < kMaxSpeed
                                               ? std::function<void()>([this] { changeSpeed(kSpeedStep); })
                                               : std::function<void()>());
    // One decimal is always shown, so a speed of 1 reads "1.0 soniya".
    m_speedRow->label()->setText(QString::number(m_speed, 'f', 1) + QStringLiteral(" soniya"));
}

void KorinmasQadamlarSettingsScreen::start()
{
    // The game gets the numbers held in the members, not the text in the fields, so an entry
    // counts only once its row has reported it through the callback made in countRow.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new KorinmasQadamlarGameScreen(m_steps, m_width, m_height, m_speed, m_rounds));
}
