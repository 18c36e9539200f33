/*
 * Follows one olympiad from its waiting room to its ranking by asking the server for its state at
 * a fixed interval. The constructor builds all pages once; load() stores each accepted reply in
 * m_record, view() derives the page from the loading flag, the error and the record, and refresh()
 * copies the figures into the widgets. Requests are numbered, so a late reply cannot overwrite a
 * newer one. Starting and finishing share send(), which loads the state again after success. The
 * coroutines test after a wait that the screen is still shown before they use its members.
 */
#include "screens/courses/arifmetika_olympiad_monitor_screen.h"

#include "screens/courses/misollar_players.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/pdf_save.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/snack_bar.h"

#include <QAbstractAnimation>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kBadgeDot = 8;
constexpr int kArifmetikaOlympiadMonitorBarIcon = 22;
constexpr int kPdfRing = 18;
constexpr int kFinishRing = 20;
constexpr int kArifmetikaOlympiadMonitorGap = 16;
constexpr int kArifmetikaOlympiadMonitorRowGap = 8;
constexpr double kArifmetikaOlympiadMonitorHeadingSize = 20;
constexpr double kArifmetikaOlympiadMonitorTextSize = 14;
constexpr double kArifmetikaOlympiadMonitorBadgeSize = 12;
constexpr double kArifmetikaOlympiadMonitorSectionSize = 16;
constexpr double kPositionSize = 15;
constexpr int kPositionWidth = 34;
const QString kDash = QStringLiteral("—");
const QString kShareText = QStringLiteral("O'quvchilarga ulashish");

// Returns the label it was given, so it can wrap makeLabel() inside an addWidget() call.
QLabel *arifmetikaOlympiadMonitorCentred(QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Only the text colour is changed, in a copy of the label's palette; its other colours stay as
// they are.
void setColour(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Keeps an unknown count apart from zero: a missing value gives the dash, a zero gives "0".
QString arifmetikaOlympiadMonitorCountText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : kDash;
}

// The status dot before the badge's word.
class BadgeDot : public QWidget {
public:
    explicit BadgeDot(QWidget *parent) : QWidget(parent) { setFixedSize(kBadgeDot, kBadgeDot); }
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
        // Without an outline the circle fills its 8 by 8 square exactly.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

} // namespace

// ---- OlympiadStudentRow

OlympiadStudentRow::OlympiadStudentRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("olympiadStudentRow"));
    // The row has no child widgets, as paintEvent() draws all its texts, so no layout could give
    // it a height.
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Runs for every listed pupil at each refresh, so a row whose figures are unchanged returns before
// the spoken name and the repaint. The position counts from 1 and is compared too, because a pupil
// can move in the ranking without a new score.
void OlympiadStudentRow::setStudent(int position, const ArifmetikaMonitorStudent &student)
{
    const bool same = position == m_position && student.studentName == m_student.studentName &&
                      student.status == m_student.status && student.chainsDone == m_student.chainsDone &&
                      student.totalChains == m_student.totalChains && student.correct == m_student.correct &&
                      student.errors == m_student.errors;
    // Stored before the early return, so the row holds the latest record whatever the comparison
    // gave.
    m_position = position;
    m_student = student;
    if (same)
        return;
    // Painted text cannot be read by a screen reader, so the same texts are joined into the
    // accessible name. Errors are added only when there are some, just as they are painted.
    QString spoken = positionText() + QStringLiteral(". ") + nameText() + QStringLiteral(", ") +
                     progressText() + QStringLiteral(", ") + correctText();
    if (!errorsText().isEmpty())
        spoken += QStringLiteral(", ") + errorsText();
    setAccessibleName(spoken);
    update();
}

// A pupil in progress with 3 of 10 done gives "3/10 misol · Ishlamoqda".
QString OlympiadStudentRow::progressText() const
{
    return QString::number(m_student.chainsDone) + QLatin1Char('/') + QString::number(m_student.totalChains) +
           QStringLiteral(" misol · ") + statusLabel();
}

// Any status other than the two tested, an empty one included, reads as not started. statusColor()
// tests the same two words, and a new status has to be added to both or the word and its colour
// will disagree.
QString OlympiadStudentRow::statusLabel() const
{
    if (m_student.status == QLatin1String("completed"))
        return QStringLiteral("Tugatdi");
    if (m_student.status == QLatin1String("in_progress"))
        return QStringLiteral("Ishlamoqda");
    return QStringLiteral("Boshlamagan");
}

QColor OlympiadStudentRow::statusColor() const
{
    if (m_student.status == QLatin1String("completed"))
        return AppAccent::green;
    if (m_student.status == QLatin1String("in_progress"))
        return AppAccent::amber;
    // The hint colour comes from the theme in use, unlike the two fixed accents above.
    return appColors(this).textHint;
}

QString OlympiadStudentRow::correctText() const
{
    // A pupil whose count has not arrived shows a dash, not a score of nothing.
    return arifmetikaOlympiadMonitorCountText(m_student.correct) + QStringLiteral(" ✓");
}

// Empty when there are no errors, which makes paintEvent() centre the correct count alone and
// setStudent() leave the errors out of the spoken name.
QString OlympiadStudentRow::errorsText() const
{
    return m_student.errors > 0 ? QString::number(m_student.errors) + QStringLiteral(" ✗") : QString();
}

// The width is only a wish, since the row expands with the list; the height is the fixed one.
QSize OlympiadStudentRow::sizeHint() const
{
    return QSize(320, kHeight);
}

// Works from the edges inwards: the position on the left, the counts on the right, and the name
// and progress in the space that remains.
void OlympiadStudentRow::paintEvent(QPaintEvent *)
{
    const AppColorScheme &colors = appColors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    const int pad = 14;
    const QFont positionFont = AppFonts::poppins(kPositionSize, 800);
    painter.setFont(positionFont);
    painter.setPen(AppAccent::violet);
    painter.drawText(QRect(pad, 0, kPositionWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     positionText());

    const QFont countFont = AppFonts::poppins(kCountSize, 700);
    const QFontMetrics countMetrics(countFont);
    const QString errors = errorsText();
    // The wider of the two counts sets the column, so both lines end at the same right edge and
    // the name stops before either.
    const int countWidth =
        std::max(countMetrics.horizontalAdvance(correctText()), countMetrics.horizontalAdvance(errors));
    const int right = width() - pad;
    painter.setFont(countFont);
    const int lineHeight = countMetrics.height();
    if (errors.isEmpty()) {
        painter.setPen(AppAccent::green);
        painter.drawText(QRect(right - countWidth, 0, countWidth, height()),
                         Qt::AlignVCenter | Qt::AlignRight, correctText());
    } else {
        // The two lines are centred as one block: in a row 64 high with lines of 20, the first
        // starts at (64 - 40) / 2 = 12.
        const int top = (height() - 2 * lineHeight) / 2;
        painter.setPen(AppAccent::green);
        painter.drawText(QRect(right - countWidth, top, countWidth, lineHeight),
                         Qt::AlignVCenter | Qt::AlignRight, correctText());
        painter.setPen(AppAccent::red);
        painter.drawText(QRect(right - countWidth, top + lineHeight, countWidth, lineHeight),
                         Qt::AlignVCenter | Qt::AlignRight, errors);
    }

    const int left = pad + kPositionWidth;
    // With a width of 320 and counts 40 wide, right is 306 and left is 48, which leaves 306 - 40 -
    // 12 - 48 = 206 for the text. In a very narrow row the result would be negative, so it is held
    // at zero.
    const int textWidth = std::max(0, right - countWidth - 12 - left);
    const QFont nameFont = AppFonts::poppins(kNameSize, 600);
    const QFont lineFont = AppFonts::poppins(kLineSize, 500);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics lineMetrics(lineFont);
    const int block = nameMetrics.height() + 2 + lineMetrics.height();
    const int top = (height() - block) / 2;
    painter.setFont(nameFont);
    painter.setPen(colors.textPrimary);
    // A name too long for its space ends in an ellipsis instead of running under the counts.
    painter.drawText(QRect(left, top, textWidth, nameMetrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     nameMetrics.elidedText(nameText(), Qt::ElideRight, textWidth));
    painter.setFont(lineFont);
    painter.setPen(statusColor());
    painter.drawText(QRect(left, top + nameMetrics.height() + 2, textWidth, lineMetrics.height()),
                     Qt::AlignVCenter | Qt::AlignLeft,
                     lineMetrics.elidedText(progressText(), Qt::ElideRight, textWidth));
}

// ---- ArifmetikaOlympiadMonitorScreen

const QColor ArifmetikaOlympiadMonitorScreen::kLiveRed{0xF4, 0x43, 0x36};
const QString ArifmetikaOlympiadMonitorScreen::kLoadFailed = QStringLiteral("Yuklab bo'lmadi");

// Builds the bar and the five pages once, fills them from the still empty state, and starts
// loading and polling when the API service is bound. The first refresh() has to come after all the
// widgets exist, since it reaches into the bar and the page stack.
ArifmetikaOlympiadMonitorScreen::ArifmetikaOlympiadMonitorScreen(QString assignmentId, QWidget *parent)
    : Page({.body = Body::Fill, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_assignmentId(std::move(assignmentId))
{
    setObjectName(QStringLiteral("ArifmetikaOlympiadMonitorScreen"));
    // The title comes from the server's record, so plain text makes any markup in it show as typed
    // characters.
    appBar()->title()->setTextFormat(Qt::PlainText);
    appBar()->setTitle(olympiad::kDefaultTitle);

    m_share = new IconButton(AppIcon::Share, kArifmetikaOlympiadMonitorBarIcon, this);
    m_share->setObjectName(QStringLiteral("monitorShare"));
    m_share->setToolTip(kShareText);
    m_share->setAccessibleName(kShareText);
    connect(m_share, &QAbstractButton::clicked, this, [this] { share(); });
    appBar()->addAction(m_share);

    // The button and its ring share one holder, so they take a single place in the bar.
    // refreshBar() swaps the two inside it and hides the holder until the olympiad has started.
    m_pdf = new QWidget(this);
    auto *pdfRow = new QHBoxLayout(m_pdf);
    pdfRow->setContentsMargins(0, 0, 0, 0);
    m_pdfButton = new IconButton(AppIcon::PdfDocument, kArifmetikaOlympiadMonitorBarIcon, m_pdf);
    m_pdfButton->setObjectName(QStringLiteral("monitorPdf"));
    m_pdfButton->setToolTip(QStringLiteral("Natijalarni PDF qilish"));
    m_pdfButton->setAccessibleName(QStringLiteral("Natijalarni PDF qilish"));
    connect(m_pdfButton, &QAbstractButton::clicked, this, [this] { (void)downloadPdf(); });
    m_pdfRing = new ProgressRing(kPdfRing, AppAccent::violet, m_pdf);
    m_pdfRing->setObjectName(QStringLiteral("monitorPdfRing"));
    pdfRow->addWidget(m_pdfButton);
    pdfRow->addWidget(m_pdfRing);
    appBar()->addAction(m_pdf);

    // The desktop's pull-down of the ranking.
    m_refresh = new IconButton(AppIcon::Refresh, kArifmetikaOlympiadMonitorBarIcon, this);
    m_refresh->setObjectName(QStringLiteral("monitorRefresh"));
    m_refresh->setToolTip(QStringLiteral("Yangilash"));
    m_refresh->setAccessibleName(QStringLiteral("Yangilash"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { (void)load(); });
    appBar()->addAction(m_refresh);

    m_badge = new QWidget(this);
    m_badge->setObjectName(QStringLiteral("monitorBadge"));
    auto *badgeRow = new QHBoxLayout(m_badge);
    badgeRow->setContentsMargins(8, 0, 4, 0);
    badgeRow->setSpacing(6);
    m_badgeDot = new BadgeDot(m_badge);
    badgeRow->addWidget(m_badgeDot, 0, Qt::AlignVCenter);
    m_badgeWord = makeLabel(QString(), kArifmetikaOlympiadMonitorBadgeSize, 800, TextTone::Primary, m_badge);
    m_badgeWord->setObjectName(QStringLiteral("monitorBadgeWord"));
    badgeRow->addWidget(m_badgeWord, 0, Qt::AlignVCenter);
    appBar()->addAction(m_badge);

    // refresh() selects a page by turning a View into an index, so the pages must be added in the
    // order of that enum: loading, error, nothing, lobby, results. A page put in between would
    // shift those after it.
    m_views = new QStackedWidget(this);
    setThemeRole(m_views, ThemeRole::Transparent);
    auto *loading = new QWidget(m_views);
    auto *loadingColumn = new QVBoxLayout(loading);
    auto *ring = new ProgressRing(36, AppAccent::violet, loading);
    ring->setObjectName(QStringLiteral("monitorLoading"));
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_views->addWidget(loading);
    m_errorLabel = arifmetikaOlympiadMonitorCentred(
        makeLabel(kLoadFailed, kArifmetikaOlympiadMonitorTextSize, 500, TextTone::Secondary, m_views));
    m_errorLabel->setObjectName(QStringLiteral("monitorError"));
    m_views->addWidget(m_errorLabel);
    // A blank page for View::Nothing, when there is no load, no error and no record.
    m_views->addWidget(new QWidget(m_views));
    m_views->addWidget(lobbyView());
    m_views->addWidget(resultsView());
    column()->addWidget(m_views, 1);

    refresh();
    // The first load is a visible one with the ring; the timer's later loads are silent.
    whenBound<ApiService>([this](ApiService &) {
        (void)load();
        QPointer<ArifmetikaOlympiadMonitorScreen> self(this);
        // The timer is kept in m_poll so that tick() can stop it.
        m_poll = practice::every(this, kPollMs, [self] {
            if (self)
                self->tick();
        });
    });
}

// Builds the waiting room without figures; fillLobby() sets the counter and the state of the
// buttons on each refresh. The page scrolls, so a low window can still reach the start button, and
// the stretches at both ends centre the content in a tall one.
QWidget *ArifmetikaOlympiadMonitorScreen::lobbyView()
{
    auto *scroll = new QScrollArea(m_views);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    setThemeRole(scroll, ThemeRole::Transparent);
    setThemeRole(scroll->viewport(), ThemeRole::Transparent);
    m_lobby = new QWidget;
    m_lobby->setObjectName(QStringLiteral("monitorLobby"));
    setThemeRole(m_lobby, ThemeRole::Transparent);
    auto *column = new QVBoxLayout(m_lobby);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(12);
    column->addStretch(1);
    auto *trophy = new IconView(AppIcon::Trophy, kTrophySize, TextTone::Accent, m_lobby);
    trophy->setColor(AppAccent::violet);
    trophy->setFilled(true);
    column->addWidget(trophy, 0, Qt::AlignHCenter);
    column->addWidget(arifmetikaOlympiadMonitorCentred(makeLabel(
        QStringLiteral("Kutish xonasi"), kArifmetikaOlympiadMonitorHeadingSize, 800, TextTone::Primary)));
    column->addWidget(arifmetikaOlympiadMonitorCentred(
        makeLabel(QStringLiteral("O'quvchilar tayyor bo'lishini kuting, so'ng \"Boshlash\"ni bosing"),
                  kArifmetikaOlympiadMonitorTextSize, 400, TextTone::Secondary)));
    column->addSpacing(8);
    m_counter = arifmetikaOlympiadMonitorCentred(makeLabel(QString(), kCounterSize, 800, TextTone::Accent));
    m_counter->setObjectName(QStringLiteral("monitorCounter"));
    // Puts the fixed violet over the colour that came with the label's accent tone.
    setColour(m_counter, AppAccent::violet);
    column->addWidget(m_counter);
    column->addWidget(arifmetikaOlympiadMonitorCentred(makeLabel(
        QStringLiteral("tayyor o'quvchi"), kArifmetikaOlympiadMonitorTextSize, 500, TextTone::Secondary)));
    QLabel *limit =
        arifmetikaOlympiadMonitorCentred(makeLabel(QStringLiteral("Maksimal 500 ta o'quvchi qatnashadi"),
                                                   kArifmetikaOlympiadMonitorBadgeSize, 500, TextTone::Hint));
    limit->setObjectName(QStringLiteral("monitorLobbyLimit"));
    column->addWidget(limit);
    column->addSpacing(8);

    m_lobbyShare = new OutlineButton(m_lobby);
    m_lobbyShare->setObjectName(QStringLiteral("monitorLobbyShare"));
    m_lobbyShare->setText(kShareText);
    m_lobbyShare->setIcon(AppIcon::Share);
    connect(m_lobbyShare, &QAbstractButton::clicked, this, [this] { share(); });
    column->addWidget(m_lobbyShare);

    m_startButton = new GradientButton(m_lobby);
    m_startButton->setObjectName(QStringLiteral("monitorStart"));
    m_startButton->setText(QStringLiteral("Boshlash"));
    m_startButton->setAccessibleName(QStringLiteral("Boshlash"));
    m_startButton->setFill(AppAccent::violet);
    m_startButton->setIdleFill(AppAccent::idleGrey);
    connect(m_startButton, &QAbstractButton::clicked, this, [this] { (void)start(); });
    column->addWidget(m_startButton);

    m_needOne = arifmetikaOlympiadMonitorCentred(
        makeLabel(QStringLiteral("Kamida bitta o'quvchi tayyor bo'lishi kerak"),
                  kArifmetikaOlympiadMonitorBadgeSize, 500, TextTone::Hint));
    m_needOne->setObjectName(QStringLiteral("monitorNeedOne"));
    column->addWidget(m_needOne);
    column->addStretch(1);
    // Handed over only now, with its layout in place, as QScrollArea expects; the scroll area owns
    // the widget from here on.
    scroll->setWidget(m_lobby);
    return scroll;
}

// Returns the tile and hands its value label back through the reference, so the caller's pointer
// is set only by this call. The label shows the dash until fillResults() writes a figure.
QWidget *ArifmetikaOlympiadMonitorScreen::statTile(QLabel *&value, const QString &label)
{
    auto *tile = new QWidget;
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    value = arifmetikaOlympiadMonitorCentred(makeLabel(kDash, kTileValueSize, 800, TextTone::Accent));
    setColour(value, AppAccent::violet);
    column->addWidget(value);
    column->addWidget(arifmetikaOlympiadMonitorCentred(
        makeLabel(label, kArifmetikaOlympiadMonitorBadgeSize, 500, TextTone::Secondary)));
    return tile;
}

// Builds the results page with an empty ranking; fillResults() writes the figures and adds the
// rows as they are needed.
QWidget *ArifmetikaOlympiadMonitorScreen::resultsView()
{
    m_results = new QScrollArea(m_views);
    m_results->setObjectName(QStringLiteral("monitorResults"));
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setWidgetResizable(true);
    setThemeRole(m_results, ThemeRole::Transparent);
    setThemeRole(m_results->viewport(), ThemeRole::Transparent);
    auto *list = new QWidget;
    setThemeRole(list, ThemeRole::Transparent);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 12);
    column->setSpacing(kArifmetikaOlympiadMonitorGap);

    auto *summary = new SurfaceCard(list);
    summary->setObjectName(QStringLiteral("monitorSummary"));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // The equal stretch gives the three tiles the same share of the width, however long their
    // figures are.
    tiles->addWidget(statTile(m_totalValue, QStringLiteral("Jami o'quvchi")), 1);
    tiles->addWidget(statTile(m_finishedValue, QStringLiteral("Tugatgan")), 1);
    tiles->addWidget(statTile(m_chainsValue, QStringLiteral("Misollar soni")), 1);
    // The names can be set only here, because the three pointers are filled by the statTile()
    // calls above.
    m_totalValue->setObjectName(QStringLiteral("monitorTotal"));
    m_finishedValue->setObjectName(QStringLiteral("monitorFinished"));
    m_chainsValue->setObjectName(QStringLiteral("monitorChains"));
    summary->column()->addLayout(tiles);
    column->addWidget(summary);

    m_maxLine = arifmetikaOlympiadMonitorCentred(
        makeLabel(QString(), kArifmetikaOlympiadMonitorBadgeSize, 500, TextTone::Hint));
    m_maxLine->setObjectName(QStringLiteral("monitorMaxLine"));
    column->addWidget(m_maxLine);

    m_finishButton = new OutlineButton(list);
    m_finishButton->setObjectName(QStringLiteral("monitorFinish"));
    m_finishButton->setText(QStringLiteral("Yakunlash"));
    m_finishButton->setAccessibleName(QStringLiteral("Yakunlash"));
    m_finishButton->setColor(AppAccent::red);
    connect(m_finishButton, &QAbstractButton::clicked, this, [this] { (void)finish(); });
    // The layout sits on the button itself, so the ring appears in the button's middle.
    // fillResults() blanks the caption while the ring shows, or the two would overlap.
    auto *finishRow = new QHBoxLayout(m_finishButton);
    finishRow->setContentsMargins(0, 0, 0, 0);
    m_finishRing = new ProgressRing(kFinishRing, AppAccent::red, m_finishButton);
    finishRow->addWidget(m_finishRing, 0, Qt::AlignCenter);
    m_finishRing->hide();
    column->addWidget(m_finishButton);

    QLabel *heading =
        makeLabel(QStringLiteral("Reyting"), kArifmetikaOlympiadMonitorSectionSize, 700, TextTone::Primary);
    heading->setObjectName(QStringLiteral("monitorRanking"));
    column->addWidget(heading);
    // The rows have a layout of their own, so one added later still lands below the heading and
    // above the final stretch.
    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setSpacing(kArifmetikaOlympiadMonitorRowGap);
    column->addLayout(m_rowsColumn);
    column->addStretch(1);
    m_results->setWidget(list);
    return m_results;
}

// The order of the tests decides what wins: a visible load hides an old error, and both hide a
// record that is still held. A silent load sets no flag, so the page stays as it is during a poll.
ArifmetikaOlympiadMonitorScreen::View ArifmetikaOlympiadMonitorScreen::view() const
{
    if (m_loading)
        return View::Loading;
    if (m_error)
        return View::Error;
    if (!m_record)
        return View::Nothing;
    return m_record->started ? View::Results : View::Lobby;
}

// Leaves out the spare rows that fillResults() has hidden. isHidden() tells a row's own state,
// where isVisible() would be false for every row while the screen itself is not on show.
QList<OlympiadStudentRow *> ArifmetikaOlympiadMonitorScreen::rows() const
{
    QList<OlympiadStudentRow *> shown;
    for (OlympiadStudentRow *row : m_rows) {
        if (!row->isHidden())
            shown << row;
    }
    return shown;
}

void ArifmetikaOlympiadMonitorScreen::keyPressEvent(QKeyEvent *event)
{
    // F5 works on the results page only, which is also the only page with a refresh button;
    // elsewhere the key goes to the base class.
    if (event->key() == Qt::Key_F5 && view() == View::Results) {
        (void)load();
        return;
    }
    Page::keyPressEvent(event);
}

// The timer's step. Besides a running load, a start or finish in progress also holds it back,
// since send() loads the new state itself when the request succeeds.
void ArifmetikaOlympiadMonitorScreen::tick()
{
    if (!isStillShown(QPointer<QWidget>(this))) {
        // Once the screen is no longer shown the timer is stopped, and nothing here starts it
        // again.
        if (m_poll)
            m_poll->stop();
        return;
    }
    // One request at a time: a tick that finds one running waits for the next.
    if (m_running > 0 || m_starting || m_finishing)
        return;
    (void)load(true);
}

// A visible load shows the ring and reports a failure; a silent one does neither. m_sent is the
// last number given out, m_latestShown the number of the last visible load, and m_applied the
// number of the newest reply in use.
Task<> ArifmetikaOlympiadMonitorScreen::load(bool silent)
{
    QPointer<ArifmetikaOlympiadMonitorScreen> self(this);
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    const quint64 number = ++m_sent;
    if (!silent) {
        // Set before the wait, so replies to requests sent earlier count as out of date from this
        // moment.
        m_latestShown = number;
        m_loading = true;
        refresh();
    }
    // Counts requests on their way, and tick() sends nothing until it is back at zero.
    ++m_running;
    std::optional<json::Json> reply;
    try {
        reply = co_await api->getArifmetikaMonitor(m_assignmentId);
    } catch (...) {
        // Reported below as a failed load.
    }
    if (!self)
        co_return;
    // Lowered before the checks that may drop the reply; a count left too high would hold off
    // every later poll.
    --m_running;
    // Suppose a poll went out as number 4 and the refresh button then sent 5. A reply to 4 is
    // dropped because 4 < 5, even if it comes first, and the page waits for 5.
    if (!isStillShown(self) || number < m_applied || number < m_latestShown)
        co_return;
    if (reply) {
        m_record = ArifmetikaMonitor::fromJson(*reply);
        m_applied = number;
        // A silent load that succeeds also clears an earlier error, so the page recovers at the
        // next poll without a click.
        m_error.reset();
        if (number == m_latestShown)
            m_loading = false;
    } else if (!silent) {
        // Only a visible load that failed brings up the error page. A failed poll changes nothing,
        // and the last figures stay on the screen.
        m_loading = false;
        m_error = kLoadFailed;
    }
    refresh();
}

// Shared by start() and finish(), which pass the service method to call and their own flag. The
// flag is a member of this screen held by reference, so after a wait it may be touched only once
// the screen is known to be there.
Task<> ArifmetikaOlympiadMonitorScreen::send(ApiService *api,
                                             Task<json::Json> (ApiService::*request)(QString), bool &running)
{
    QPointer<ArifmetikaOlympiadMonitorScreen> self(this);
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    // A refused hold ends the call before the flag is raised, so the button cannot be left looking
    // busy.
    if (!hold)
        co_return;
    running = true;
    refresh();
    std::optional<QString> failure;
    try {
        co_await (api->*request)(m_assignmentId);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    // After success the state is loaded again, which moves the page from the lobby to the results
    // once the server reports the start. The load is awaited, so the flag stays up and polls stay
    // away until it is done.
    if (failure)
        snack(QStringLiteral("Xatolik: ") + *failure);
    else
        co_await load();
    // Tested a second time because the reload was another wait in which the screen may have
    // closed.
    if (!isStillShown(self))
        co_return;
    running = false;
    refresh();
}

// The flag stops a second start while the first is still running.
Task<> ArifmetikaOlympiadMonitorScreen::start()
{
    ApiService *api = bound<ApiService>();
    if (!api || m_starting)
        co_return;
    co_await send(api, &ApiService::startArifmetikaOlympiad, m_starting);
}

// Asks for confirmation first, and sends nothing if the dialog is declined or the screen has gone
// in the meantime.
Task<> ArifmetikaOlympiadMonitorScreen::finish()
{
    QPointer<ArifmetikaOlympiadMonitorScreen> self(this);
    ApiService *api = bound<ApiService>();
    if (!api || m_finishing)
        co_return;
    const bool confirmed = co_await showConfirmDialog(
        this, QStringLiteral("Olimpiadani yakunlash"),
        QStringLiteral(
            "Olimpiadani hozir yakunlaysizmi? Hali tugatmagan o'quvchilar joriy misolini tugatgach, "
            "natijalar hammaga ko'rinadi."),
        QStringLiteral("Bekor qilish"), QStringLiteral("Yakunlash"), true);
    // m_finishing is tested again because send() raises it only after the confirmation: with two
    // dialogs open, both would have passed the first test.
    if (!confirmed || !isStillShown(self) || m_finishing)
        co_return;
    co_await send(api, &ApiService::finishArifmetikaOlympiad, m_finishing);
}

// Copies an invitation with the join link to the clipboard. Without a record there is no title or
// set id to build it from, and the call does nothing.
void ArifmetikaOlympiadMonitorScreen::share()
{
    ApiService *api = bound<ApiService>();
    if (!api || !m_record)
        return;
    const QString link = olympiad::joinLink(api->baseUrl(), m_assignmentId, m_record->setId);
    QGuiApplication::clipboard()->setText(olympiad::invitationText(m_record->title, link));
    snack(QStringLiteral("Havola nusxalandi"));
}

// Runs in three steps, each skipped if the one before gave nothing: fetch the document, ask for a
// place, write the file. m_downloading stays set through all of them, the open dialog included, so
// a second download cannot begin meanwhile.
Task<> ArifmetikaOlympiadMonitorScreen::downloadPdf()
{
    QPointer<ArifmetikaOlympiadMonitorScreen> self(this);
    ApiService *api = bound<ApiService>();
    if (!api || m_downloading)
        co_return;
    m_downloading = true;
    refresh();
    // The document comes first: a teacher is asked where to keep it only once it is there.
    QByteArray bytes;
    std::optional<QString> failure;
    try {
        bytes = co_await api->downloadArifmetikaResultsPdf(m_assignmentId);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    // Empty when the download failed or no place was chosen. A cancelled choice leads to no
    // message at all, because none of the branches below applies.
    std::optional<QString> chosen;
    if (!failure) {
        const QPointer<QWidget> anchor(this);
        const QString title = QStringLiteral("PDF ni saqlash");
        const QString name = olympiad::resultsFileName(m_record ? m_record->title : std::nullopt);
        chosen = co_await pdfsave::askSavePath(anchor, title, name);
        if (!isStillShown(self))
            co_return;
    }
    // The suffix is added before the name is tested, so the test sees the name that would really
    // be written.
    const QString path = chosen ? pdfsave::withPdfSuffix(*chosen) : QString();
    const bool reserved = chosen && pdfsave::isReservedDeviceName(path);
    QString written;
    if (chosen && !reserved) {
        try {
            written = co_await pdfsave::writeSafely(bytes, path);
        } catch (...) {
            // Shares the variable with a failed download, so both end in the same message; the two
            // cannot happen in one run.
            failure = errorText(std::current_exception());
        }
        if (!isStillShown(self))
            co_return;
    }
    if (failure)
        snack(QStringLiteral("PDF xatolik: ") + *failure);
    else if (reserved)
        showSnackBar(this, pdfsave::kReservedNameText, SnackKind::Error, kSnackMs);
    else if (chosen)
        snack(QStringLiteral("Saqlandi: ") + written);
    // A failure, a refused name and a cancelled choice all come through here, so the button
    // returns in each case.
    m_downloading = false;
    refresh();
}

void ArifmetikaOlympiadMonitorScreen::snack(const QString &text)
{
    showSnackBar(this, text, SnackKind::Info, kSnackMs);
}

// Brings the bar and the current page in line with the members without building the pages again,
// so the scroll position survives a poll. view() gives Lobby or Results only when m_record is set,
// which is why it is read here without a further test.
void ArifmetikaOlympiadMonitorScreen::refresh()
{
    refreshBar();
    const View now = view();
    m_views->setCurrentIndex(int(now));
    if (now == View::Lobby)
        fillLobby(*m_record);
    else if (now == View::Results)
        fillResults(*m_record);
}

// Runs for every page, also before the first reply. Without a record the olympiad counts as
// neither started nor finished: the default title and the live badge show, sharing is disabled and
// the PDF button is hidden.
void ArifmetikaOlympiadMonitorScreen::refreshBar()
{
    const bool finished = m_record && m_record->finished;
    const bool started = m_record && m_record->started;
    appBar()->setTitle(m_record && m_record->title ? *m_record->title : olympiad::kDefaultTitle);
    // Sharing goes away once the olympiad is finished, as nobody is to be invited any more.
    m_share->setVisible(!finished);
    m_share->setEnabled(m_record.has_value());
    m_pdf->setVisible(started);
    m_pdfButton->setVisible(!m_downloading);
    m_pdfRing->setVisible(m_downloading);
    m_refresh->setVisible(view() == View::Results);
    // The constructor sets m_badgeDot once, to a BadgeDot, so the cast holds.
    auto *dot = static_cast<BadgeDot *>(m_badgeDot);
    if (finished) {
        m_badgeWord->setText(QStringLiteral("YAKUNLANGAN"));
        setTextTone(m_badgeWord, TextTone::Hint);
        dot->setColor(appColors(this).textHint);
    } else {
        m_badgeWord->setText(QStringLiteral("JONLI"));
        setTextTone(m_badgeWord, TextTone::Primary);
        // Comes after the tone, so the live red is the colour that remains.
        setColour(m_badgeWord, kLiveRed);
        dot->setColor(kLiveRed);
    }
}

// With 3 ready of 12 the counter reads "3 / 12". A missing total counts as 0 here, where the
// results page would show a dash.
void ArifmetikaOlympiadMonitorScreen::fillLobby(const ArifmetikaMonitor &record)
{
    m_counter->setText(QString::number(record.readyCount) + QStringLiteral(" / ") +
                       QString::number(record.totalStudents.value_or(0)));
    m_lobbyShare->setEnabled(record.setId.has_value());
    m_lobbyShare->setColor(record.setId ? AppAccent::violet : AppAccent::withOpacity(AppAccent::violet, 0.4));
    m_startButton->setBusy(m_starting);
    // Starting needs at least one ready pupil and no start already running; the hint below the
    // button appears exactly when the first is missing.
    m_startButton->setEnabled(!m_starting && record.readyCount != 0);
    m_needOne->setVisible(record.readyCount == 0);
}

// Writes one record into the results page. The finish button is hidden once the olympiad is over,
// and during the request it is disabled and shows its ring in place of the caption.
void ArifmetikaOlympiadMonitorScreen::fillResults(const ArifmetikaMonitor &record)
{
    m_totalValue->setText(arifmetikaOlympiadMonitorCountText(record.totalStudents));
    m_finishedValue->setText(arifmetikaOlympiadMonitorCountText(record.finishedCount));
    m_chainsValue->setText(arifmetikaOlympiadMonitorCountText(record.totalChains));
    m_maxLine->setText(QStringLiteral("Maksimal ") + QString::number(record.maxParticipants) +
                       QStringLiteral(" ta o'quvchi qatnashadi"));
    m_finishButton->setVisible(!record.finished);
    m_finishButton->setEnabled(!m_finishing);
    m_finishButton->setText(m_finishing ? QString() : QStringLiteral("Yakunlash"));
    m_finishRing->setVisible(m_finishing);

    // The lines stay and show the new figures; only a longer ranking adds lines.
    while (m_rows.size() < record.students.size()) {
        auto *row = new OlympiadStudentRow(m_results->widget());
        // New rows go to the end of both the layout and m_rows, so an index in the list is also
        // the place on the screen.
        m_rowsColumn->addWidget(row);
        m_rows << row;
    }
    // The rows take the pupils in the record's order, numbered from 1. Rows beyond the ranking are
    // hidden and kept: after a drop from 12 pupils to 10 the last two wait for the next longer
    // list.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        OlympiadStudentRow *row = m_rows[i];
        if (i < record.students.size()) {
            row->setStudent(int(i) + 1, record.students[i]);
            row->setVisible(true);
        } else {
            row->setVisible(false);
        }
    }
}
