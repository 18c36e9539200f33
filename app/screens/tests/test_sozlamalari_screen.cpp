/*
 * Shows and saves a test's settings: total time, shuffling of questions and variants, and points.
 * The screen's fields hold the state; refresh() rebuilds the whole content from them after a
 * switch, mode or row changes, while typed text goes straight into the fields without a rebuild.
 * On the way in, fill() turns stored settings into field texts; on the way out, validate() must
 * pass before choice() reads them back for the save handler. A new test goes from showSaveTuri()
 * through saveTest() to showCongrats(), which ends in returnToFirst(). The edit page shares the
 * cards but has its own wording, decimal format and save.
 */
#include "screens/tests/test_sozlamalari_screen.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/tests/composer_controls.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_pickers.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/gradient_band.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/snack_bar.h"
#include "widgets/transform_effect.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <memory>

using AppAccent::withOpacity;

namespace {

constexpr int kTestSozlamalariSaveHeight = 54;
constexpr int kSheetButtonHeight = 52;

// With a decimal comma and at least one digit after it: 1 as "1,0", 0.25 as "0,25".
QString decimalText(double value)
{
    QString text = pointsText(value);
    // An exponent form such as "1e-05" is left alone, because a ",0" after it would no longer read
    // as a number.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(",0");
    return text;
}

// The edit page's decimal fields: ASCII digits, "," and "." only, as typed.
QValidator *asTypedDecimal(QObject *parent)
{
    // The pattern limits the characters, not their arrangement: "1,,5" can be typed, and
    // readPoints() then gives none for it.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), parent);
}

class TestSozlamalariCard : public ComposerCard {
public:
    explicit TestSozlamalariCard(QWidget *parent = nullptr) : ComposerCard({16, 16, 16, 16}, 10, parent) {}
};

QLabel *testSozlamalariText(const QString &value, double size, int weight, TextTone tone, QWidget *parent)
{
    return composerLabel(value, size, weight, tone, parent);
}

// A selectable choice: icon, title, subtitle and a round check.
class ModeCard : public QAbstractButton {
public:
    static constexpr int kChangeMs = 180;

    // `from` is how selected the card was drawn before the screen was rebuilt, so the change shows.
    ModeCard(AppIcon icon, const QString &title, const QString &subtitle, bool selected, double from,
             const QColor &color, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_subtitle(subtitle), m_selected(selected), m_color(color),
          m_shown(new AnimatedValue(from, kChangeMs, Curves::easeInOut(), this, [this] { update(); }))
    {
        // The drawn value starts at `from` and runs to the target, so a card that was drawn
        // unselected and is now chosen goes from 0 to 1 over 180 ms. With `from` already at the
        // target the look does not change.
        m_shown->animateTo(selected ? 1 : 0);
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        // Every colour mix, opacity and line width below follows this one value, so the parts of
        // the card change together; the clamp keeps it a valid opacity.
        const double t = std::clamp(m_shown->value(), 0.0, 1.0);
        painter.setPen(QPen(mixColors(colors.divider, m_color, t), 1 + 0.5 * t));
        painter.setBrush(mixColors(colors.accentSoft, withOpacity(m_color, 0.06), t));
        // The 1 px inset leaves room for the border, which grows from 1 to 1.5 px and would
        // otherwise be cut at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const QRectF square(12, (height() - 36) / 2.0, 36, 36);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(m_color, 0.10 + 0.08 * t));
        painter.drawRoundedRect(square, 10, 10);
        paintIcon(painter, m_icon, square.adjusted(8, 8, -8, -8), m_color);
        const QRectF check(width() - 34, (height() - 22) / 2.0, 22, 22);
        painter.setPen(QPen(mixColors(colors.divider, m_color, t), 2));
        painter.setBrush(withOpacity(m_color, t));
        painter.drawEllipse(check.adjusted(1, 1, -1, -1));
        if (t > 0)
            paintIcon(painter, AppIcon::Check, check.adjusted(4, 4, -4, -4),
                      withOpacity(AppAccent::white, t));
        // The words start 12 px after the icon square and end 8 px before the check. At a width of
        // 360 the square ends at 48 and the check starts at 326, so the words run from 60 to 318.
        const QRectF words(square.right() + 12, 8, check.left() - square.right() - 20, height() - 16);
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(13, 600));
        // The title sits on the bottom of the upper half and the subtitle starts 2 px under the
        // middle, so the pair stays centred. At a height of 64 the title has 8 to 32 and the
        // subtitle 34 to 56.
        painter.drawText(words.adjusted(0, 0, 0, -words.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                         text());
        painter.setPen(colors.textSecondary);
        painter.setFont(AppFonts::poppins(11));
        const QRectF sub = words.adjusted(0, words.height() / 2 + 2, 0, 0);
        // The subtitle may wrap, so it is elided at twice the line width, about two lines of text,
        // rather than at one.
        painter.drawText(
            sub, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            QFontMetricsF(painter.font()).elidedText(m_subtitle, Qt::ElideRight, sub.width() * 2));
    }

private:
    AppIcon m_icon;
    QString m_subtitle;
    bool m_selected;
    QColor m_color;
    // How selected the card looks at the moment, from 0 to 1; m_selected already holds the final
    // state while this one is still moving.
    AnimatedValue *m_shown;
};

constexpr int kHeaderIconMs = 200;
// Applied to the switches of the two shuffle cards; the time card's switch is left at its own
// scale.
constexpr double kHeaderSwitchScale = 0.85;

// The card header's icon on a 40 px square: grey while off, an accent tint and icon while on.
class HeaderIcon : public QWidget {
public:
    static constexpr int kSquare = 40;
    static constexpr int kIcon = 22;
    static constexpr int kRadius = 12;

    HeaderIcon(AppIcon icon, double from, bool on, QWidget *parent)
        : QWidget(parent), m_icon(icon),
          m_on(new AnimatedValue(from, kHeaderIconMs, Curves::easeInOut(), this, [this] { update(); }))
    {
        setFixedSize(kSquare, kSquare);
        // As with the mode cards, the animation starts from the state drawn before the rebuild;
        // without that the new icon would jump to its end colour.
        m_on->animateTo(on ? 1 : 0);
    }
    double onness() const { return std::clamp(m_on->value(), 0.0, 1.0); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        const double t = onness();
        painter.setPen(Qt::NoPen);
        // Both ends opaque over the card, so the change runs one way.
        const QColor tinted = mixColors(colors.card, AppAccent::violet, 0.16);
        painter.setBrush(mixColors(colors.accentSoft, tinted, t));
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
        // Centres the icon in the square: (40 - 22) / 2 leaves 9 px on each side.
        const double inset = (kSquare - kIcon) / 2.0;
        paintIcon(painter, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                  mixColors(colors.textSecondary, AppAccent::violet, t));
    }

private:
    AppIcon m_icon;
    AnimatedValue *m_on;
};

// `from` is how "on" the icon was drawn before the screen was rebuilt.
QWidget *headerRow(AppIcon icon, bool on, double from, const QString &title, const QString &status,
                   bool statusAccent, QWidget *trailing, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto *square = new HeaderIcon(icon, from, on, row);
    square->setObjectName(QStringLiteral("headerIcon"));
    line->addWidget(square, 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(testSozlamalariText(title, 14, 700, TextTone::Primary, row));
    // An empty status adds no label, so the time card's header has just its title beside the icon.
    if (!status.isEmpty()) {
        QLabel *line2 = testSozlamalariText(status, 11, 500, TextTone::Secondary, row);
        line2->setObjectName(QStringLiteral("status"));
        if (statusAccent)
            setTextColor(line2, AppAccent::violet);
        words->addWidget(line2);
    }
    line->addLayout(words, 1);
    // The points card passes null here, since its mode cards do the work of a switch.
    if (trailing)
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

// The trophy floating over a ring of twelve emoji that fade in turn, both on one eased clock that
// runs there and back.
class TestSozlamalariCongratsStage : public QWidget {
public:
    static constexpr int kHeight = 190;
    static constexpr double kTrophySize = 72;
    static constexpr double kFloat = 8;
    static constexpr double kFaintest = 0.7;

    explicit TestSozlamalariCongratsStage(QWidget *parent)
        : QWidget(parent),
          m_float(new AnimationClock(TestSozlamalariScreen::kCongratsFloatMs, this, [this] { update(); }))
    {
        setObjectName(QStringLiteral("congratsStage"));
        setFixedHeight(kHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_float->repeat(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const QStringList emoji = {QStringLiteral("🎉"),    QStringLiteral("🎊"), QStringLiteral("⭐"),
                                          QStringLiteral("✨"),    QStringLiteral("🏆"), QStringLiteral("🎈"),
                                          QStringLiteral("💫"),    QStringLiteral("🌟"), QStringLiteral("🎓"),
                                          QStringLiteral("🥳"), QStringLiteral("🎁"), QStringLiteral("💎")};
        static constexpr std::array<double, 3> sizes = {14, 18, 22};
        // The clock's linear progress is eased once here, and both the ring and the trophy use the
        // result, which keeps them in step.
        const double phase = Curves::easeInOut().valueForProgress(m_float->value());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(AppAccent::white);
        const QPointF centre(width() / 2.0, height() / 2.0);
        // The ring follows the width up to a horizontal radius of 130 px, so it does not spread
        // out on a wide card. A stage 200 px wide gives 80, and one 400 px wide would give 180 but
        // stays at 130.
        const double rx = std::min(width() / 2.0 - 20, 130.0);
        const double ry = height() / 2.0 - 16;
        for (int i = 0; i < emoji.size(); ++i) {
            // Subtracting a quarter turn puts the first emoji at the top. As y grows downwards the
            // rest follow clockwise: the emoji at index 3 has angle 0 and stands at the right.
            const double angle = 2 * M_PI * i / emoji.size() - M_PI / 2;
            const QPointF at = centre + QPointF(rx * std::cos(angle), ry * std::sin(angle));
            QFont font = painter.font();
            font.setPixelSize(int(sizes[size_t(i) % sizes.size()]));
            painter.setFont(font);
            // Neighbours fade against each other, so the ring twinkles.
            const double t = i % 2 ? phase : 1 - phase;
            // Opacity runs between 0.7 and 1. At phase 0 the even emoji are at 1 and the odd ones
            // at 0.7, and at phase 1 it is the other way round.
            painter.setOpacity(kFaintest + (1 - kFaintest) * t);
            painter.drawText(QRectF(at - QPointF(20, 20), QSizeF(40, 40)), Qt::AlignCenter, emoji.at(i));
        }
        painter.setOpacity(1);
        QFont big = painter.font();
        big.setPixelSize(int(kTrophySize));
        painter.setFont(big);
        // Negative y is upwards, so the trophy rises by up to 8 px and comes back as the clock
        // reverses.
        const QPointF lift(0, -kFloat * phase);
        // The box is 144 by 96 px around the lifted centre, larger than the 72 px glyph, so the
        // trophy has room on all sides.
        painter.drawText(QRectF(centre + lift - QPointF(kTrophySize, kTrophySize / 1.5),
                                QSizeF(2 * kTrophySize, 4 * kTrophySize / 3)),
                         Qt::AlignCenter, QStringLiteral("🏆"));
    }

private:
    AnimationClock *m_float;
};

// The box of lines on the gradient: translucent white.
class CongratsNote : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, BandWhite::kFill));
        painter.drawRoundedRect(rect(), 16, 16);
    }
};

} // namespace

// Sets up the settings step. Values kept under the test id are read first and `initial` is laid
// over them, so the order of the two blocks decides which wins. The fields must be complete before
// refresh(), because the widgets copy their values when they are built.
TestSozlamalariScreen::TestSozlamalariScreen(int questionCount, bool showBall, SaveHandler onSave,
                                             bool isEdit, bool returnBool, QString testId,
                                             std::optional<TestSettingsChoice> initial, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = 720, .appBar = true, .backArrow = true}, parent),
      m_questionCount(questionCount), m_showBall(showBall), m_onSave(std::move(onSave)), m_isEdit(isEdit),
      m_returnBool(returnBool), m_testId(std::move(testId))
{
    setObjectName(QStringLiteral("TestSozlamalariScreen"));
    // An empty id means there is nothing kept to read, and the fields stay at their defaults.
    if (!m_testId.isEmpty()) {
        shuffleQ = ContentDataStore::testShuffleQ(m_testId);
        shuffleV = ContentDataStore::testShuffleV(m_testId);
        timeEnabled = ContentDataStore::testGlobalTimeEnabled(m_testId);
        timeText = ContentDataStore::testGlobalTimeText(m_testId);
    }
    // An edited test shows what it has stored, not what an earlier step left behind.
    if (initial)
        fill(*initial);
    retranslate();
    refresh();
}

// Sets up the edit page, which has no save handler, test id or starting settings. m_editPage is
// set in the initialiser list because refresh() already depends on it for the cards, the texts and
// the save button.
TestSozlamalariScreen::TestSozlamalariScreen(EditPage, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = 720, .appBar = true, .backArrow = true}, parent),
      m_questionCount(0), m_showBall(true), m_isEdit(false), m_returnBool(false), m_editPage(true)
{
    retranslate();
    refresh();
}

// Copies stored settings into the fields in the form in which they are typed. It does not touch
// the widgets, so a refresh() has to follow before the screen shows the new values.
void TestSozlamalariScreen::fill(const TestSettingsChoice &stored)
{
    shuffleQ = stored.shuffleQuestions;
    shuffleQMode = int(stored.shuffleQMode);
    shuffleV = stored.shuffleVariants;
    shuffleVMode = int(stored.shuffleVMode);
    ballMode = int(stored.ballMode);
    // The switch follows from the stored limit: 45 minutes gives on and "45", no limit gives off
    // and an empty text.
    timeEnabled = stored.timeLimitMinutes.has_value();
    timeText = stored.timeLimitMinutes ? QString::number(*stored.timeLimitMinutes) : QString();
    // The edit page writes whole points with a decimal place ("1,0"), the step without.
    auto points = [this](double value) { return m_editPage ? decimalText(value) : pointsText(value); };
    // On the edit page a stored value of 0 or less leaves the points field's text as it is; the
    // step shows the stored value whatever it is.
    if (!m_editPage || stored.singleBall > 0)
        singleBall = points(stored.singleBall);
    // Kept as a number so that choice() can hand back the stored points when the mode in use has
    // no points field to read.
    m_storedBall = stored.singleBall;
    // An empty stored list leaves the existing rows in place instead of clearing them, so the
    // range section does not lose its rows to input.
    auto fillRanges = [](QList<Range> &list, const QList<QuestionRange> &ranges) {
        if (ranges.isEmpty())
            return;
        list.clear();
        list = questionRangeRows(ranges, kMostRanges);
    };
    fillRanges(qRanges, stored.shuffleQRanges);
    fillRanges(vRanges, stored.shuffleVRanges);
    // The rows are built here rather than with ballRangeRows() because the points format depends
    // on the page: 2 is "2,0" on the edit page and "2" on the step.
    if (!stored.ballRanges.isEmpty()) {
        ballRanges.clear();
        for (const BallRange &r : stored.ballRanges.mid(0, kMostRanges))
            ballRanges.append(
                {QString::number(qint64(r.from)), QString::number(qint64(r.to)), points(r.ball)});
    }
}

// Updates the button already on screen, so the typed fields are not rebuilt. The flag is stored as
// well, because a refresh() during a save makes a new button that must start out busy on the edit
// page.
void TestSozlamalariScreen::setSaving(bool saving)
{
    m_saving = saving;
    if (auto *save =
            m_content ? m_content->findChild<GradientButton *>(QStringLiteral("saveButton")) : nullptr)
        save->setBusy(saving);
}

void TestSozlamalariScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Test sozlamalari"), QStringLiteral("Test settings")));
}

// Checks one edit of a decimal field and returns the text to show, or none to refuse it. Dots
// become commas first, then digits with at most one comma pass: "1.5" gives "1,5" and "1,5," gives
// none. An empty text and a lone comma are accepted, since they occur while typing.
std::optional<QString> TestSozlamalariScreen::decimalEdit(const QString &next)
{
    QString value = next;
    value.replace(QLatin1Char('.'), QLatin1Char(','));
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*,?[0-9]*$"));
    if (!pattern.match(value).hasMatch())
        return std::nullopt;
    return value;
}

// Returns the message for the first problem, or none when saving may go on. Ranges are checked
// just where they are in use, so half-typed rows behind a switched-off card or another mode do not
// block the save.
std::optional<QString> TestSozlamalariScreen::validate() const
{
    auto check = [](const QList<Range> &list, const QString &prefix) -> std::optional<QString> {
        for (int i = 0; i < list.size(); ++i) {
            const auto from = readWholeNumber(list.at(i).from);
            const auto to = readWholeNumber(list.at(i).to);
            // Rows are counted from 1 to match the number badge in front of each row: the second
            // question range is reported as "Savol oraliq 2".
            const QString head = prefix + QString::number(i + 1);
            if (!from || !to)
                return head + QStringLiteral(": raqamlar to'ldirilmagan");
            // Equal bounds are refused too: 5 to 5 fails, 5 to 6 passes.
            if (*from >= *to)
                return head + QStringLiteral(": 'dan' qiymati 'gacha'dan kichik bo'lsin");
        }
        return std::nullopt;
    };
    if (shuffleQ && shuffleQMode == 2)
        if (auto error = check(qRanges, QStringLiteral("Savol oraliq ")))
            return error;
    if (shuffleV && shuffleVMode == 2)
        if (auto error = check(vRanges, QStringLiteral("Variant oraliq ")))
            return error;
    // The edit page refuses a points row that does not read. On the step such a row raises no
    // message, and readBallRanges() leaves it out in choice().
    if (m_editPage && ballMode == 2)
        for (int i = 0; i < ballRanges.size(); ++i) {
            const Range &r = ballRanges.at(i);
            const auto from = readWholeNumber(r.from);
            const auto to = readWholeNumber(r.to);
            const QString head = QStringLiteral("Ball oraliq ") + QString::number(i + 1);
            if (!from || !to || !readPoints(r.ball))
                return head + QStringLiteral(": barcha maydonlar to'ldirilmagan");
            if (*from >= *to)
                return head + QStringLiteral(": 'dan' qiymati 'gacha'dan kichik bo'lsin");
        }
    return std::nullopt;
}

// Reads the fields back into a settings value, the reverse of fill(). Range lists stay empty
// unless their mode is in use, so rows that are hidden at the moment are not handed to the save.
TestSettingsChoice TestSozlamalariScreen::choice() const
{
    TestSettingsChoice c;
    c.shuffleQuestions = shuffleQ;
    c.shuffleQMode = shuffleQMode;
    if (shuffleQ && shuffleQMode == 2)
        c.shuffleQRanges = readQuestionRanges(qRanges);
    c.shuffleVariants = shuffleV;
    c.shuffleVMode = shuffleVMode;
    if (shuffleV && shuffleVMode == 2)
        c.shuffleVRanges = readQuestionRanges(vRanges);
    // Without the points card the mode is 0, whatever the field holds.
    c.ballMode = m_showBall ? ballMode : 0;
    // The typed text counts just in mode 1. In the other modes the value that came with the test
    // is passed on, so saving with ranges does not reset it to 1; a test without a stored value
    // gets the default.
    if (c.ballMode == 1)
        c.singleBall = readSingleBall(singleBall);
    else if (m_storedBall)
        c.singleBall = *m_storedBall;
    if (c.ballMode == 2)
        c.ballRanges = readBallRanges(ballRanges);
    // An empty, unreadable or zero time means no limit even with the switch on: "45" gives 45
    // minutes and "0" gives none.
    if (timeEnabled)
        if (const auto minutes = readWholeNumber(timeText); minutes && *minutes > 0)
            c.timeLimitMinutes = *minutes;
    return c;
}

// Returns how an element was drawn last time, as 1 or 0, and records its state for the next
// rebuild. An unknown key returns the present state, so the first build does not animate. After a
// change from mode 0 to mode 1, "ballMode0" gives 1 and "ballMode1" gives 0, and both cards
// animate. Ask once per key in each rebuild, since a second call would already get the new state.
double TestSozlamalariScreen::shownBefore(const QString &key, bool now)
{
    const double before = m_shown.value(key, now ? 1 : 0);
    m_shown.insert(key, now ? 1 : 0);
    return before;
}

// Replaces the whole content with one built from the fields. Handlers that change which widgets
// exist call it; the text handlers do not, because a rebuild would take away the field being typed
// in.
void TestSozlamalariScreen::refresh()
{
    // The call often comes from a widget inside the old content, which must survive until its
    // handler returns, hence deleteLater(). Hiding it at once keeps the old and new content from
    // showing together.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(columnWidget());
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *info = new TestSozlamalariCard(m_content);
    auto *infoLine = new QHBoxLayout;
    auto *quiz = new IconView(AppIcon::Assignment, 28, TextTone::Primary, info);
    quiz->setColor(AppAccent::violet);
    infoLine->addWidget(quiz);
    auto *words = new QVBoxLayout;
    words->addWidget(
        testSozlamalariText(QStringLiteral("Jami savollar"), 12, 500, TextTone::Secondary, info));
    QLabel *count = testSozlamalariText(QString::number(m_questionCount) + QStringLiteral(" ta savol"), 18,
                                        700, TextTone::Primary, info);
    count->setObjectName(QStringLiteral("questionCount"));
    words->addWidget(count);
    infoLine->addLayout(words, 1);
    info->column->addLayout(infoLine);
    column->addWidget(info);

    if (!m_editPage)
        column->addWidget(buildTimeCard());
    column->addWidget(buildShuffleCard(true));
    column->addWidget(buildShuffleCard(false));
    if (m_showBall)
        column->addWidget(buildBallCard());

    auto *save = new GradientButton(m_content);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setFixedHeight(kTestSozlamalariSaveHeight);
    // The order of the branches matters: the edit page comes first, then returnBool, so a screen
    // opened with both returnBool and isEdit gets the button that returns a bool.
    if (m_editPage) {
        save->setText(QStringLiteral("O'zgarishlarni saqlash"));
        save->setIcon(AppIcon::Save);
        save->setBusy(m_saving);
        connect(save, &QAbstractButton::clicked, this, [this] {
            if (!m_saving)
                savePage();
        });
    } else if (m_returnBool) {
        save->setText(QStringLiteral("Testni saqlash"));
        save->setIcon(AppIcon::CheckCircle);
        connect(save, &QAbstractButton::clicked, this, [this] {
            // This form does not go through m_onSave. It keeps the two shuffle switches under the
            // test id, if there is one, and pops the screen with true as its result.
            if (!m_testId.isEmpty())
                ContentDataStore::saveTestShuffle(m_testId, shuffleQ, shuffleV);
            if (Navigator *navigator = Navigator::of(this))
                navigator->popScreen(this, true);
        });
    } else if (m_isEdit) {
        save->setText(QStringLiteral("O'zgarishlarni saqlash"));
        save->setIcon(AppIcon::Refresh);
        // An existing test needs no save-type sheet, so "update" goes straight to saveTest()
        // without a day.
        connect(save, &QAbstractButton::clicked, this,
                [this] { saveTest(QStringLiteral("update"), std::nullopt); });
    } else {
        save->setText(QStringLiteral("Saqlash turi"));
        save->setIcon(AppIcon::Document);
        connect(save, &QAbstractButton::clicked, this, [this] { showSaveTuri(); });
    }
    // Set after the branches, because each of them gives the button its own text.
    save->setAccessibleName(save->text());
    column->addWidget(save);
    this->column()->addWidget(m_content);
    // A widget given to a parent that is already on screen starts hidden, so a rebuild has to show
    // it.
    m_content->show();
}

QWidget *TestSozlamalariScreen::buildTimeCard()
{
    auto *card = new TestSozlamalariCard(m_content);
    card->setObjectName(QStringLiteral("timeCard"));
    auto *toggle = new PremiumSwitch(card);
    toggle->setObjectName(QStringLiteral("timeSwitch"));
    toggle->setAccessibleName(QStringLiteral("Umumiy test vaqtini belgilash"));
    toggle->setValue(timeEnabled);
    // Turning the switch adds or removes the minutes field, which takes a rebuild. timeText is
    // left alone, so a time typed earlier comes back when the switch is turned on again.
    toggle->onChanged = [this](bool on) {
        timeEnabled = on;
        refresh();
    };
    card->column->addWidget(
        headerRow(AppIcon::Timer, timeEnabled, shownBefore(QStringLiteral("timeIcon"), timeEnabled),
                  QStringLiteral("Umumiy test vaqtini belgilash"), {}, false, toggle, card));
    if (timeEnabled) {
        auto *field = new AppTextField(AppIcon::Clock, card);
        field->setObjectName(QStringLiteral("timeField"));
        field->setHint(QStringLiteral("Umumiy vaqt (daqiqa)"));
        field->edit()->setAccessibleName(QStringLiteral("Umumiy vaqt (daqiqa)"));
        // This is a hint for on-screen keyboards and does not restrict the text; choice() decides
        // whether what was typed counts as a time.
        field->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        field->edit()->setText(timeText);
        connect(field->edit(), &QLineEdit::textChanged, this,
                [this](const QString &value) { timeText = value; });
        card->column->addWidget(field);
    }
    return card;
}

// Builds the button that adds a row to `list`. The click handler keeps the reference after this
// method has returned, so `list` must be a member of the screen and not a local copy.
QWidget *TestSozlamalariScreen::addTile(QList<Range> &list, bool counter, const QColor &color)
{
    auto *tile = new QWidget(m_content);
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(0, 0, 0, 0);
    auto *add = new QPushButton(QStringLiteral("+ Oraliq qo'shish"), tile);
    add->setObjectName(QStringLiteral("addRange"));
    add->setFlat(true);
    add->setCursor(Qt::PointingHandCursor);
    add->setFont(AppFonts::poppins(13, 600));
    QPalette palette = add->palette();
    palette.setColor(QPalette::ButtonText, color);
    add->setPalette(palette);
    connect(add, &QPushButton::clicked, this, [this, &list] {
        // The limit is checked again on the click, as the tile reflects the length the list had
        // when it was built.
        if (list.size() < kMostRanges) {
            list.append(Range{});
            refresh();
        }
    });
    line->addWidget(add);
    line->addStretch();
    if (counter) {
        // The "/20" is fixed text and does not follow kMostRanges, so a change of the limit has to
        // be made in both places.
        QLabel *n = testSozlamalariText(QString::number(list.size()) + QStringLiteral("/20"), 12, 600,
                                        TextTone::Hint, tile);
        n->setObjectName(QStringLiteral("rangeCounter"));
        line->addWidget(n);
    }
    return tile;
}

// Ties a decimal field to the string it edits, in one of two ways. The edit page stores the text
// as typed, with a validator for the characters; the step passes each edit through decimalEdit()
// and puts the field back when it is refused. `value` has to outlive the field's input, as the
// handlers write through the pointer.
void TestSozlamalariScreen::bindDecimal(QLineEdit *edit, QString *value)
{
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (m_editPage) {
        edit->setValidator(asTypedDecimal(edit));
        connect(edit, &QLineEdit::textChanged, this, [value](const QString &next) { *value = next; });
        return;
    }
    // textEdited reports the user's edits and not setText(), so the correction below does not call
    // this handler again.
    connect(edit, &QLineEdit::textEdited, this, [edit, value](const QString &next) {
        const std::optional<QString> accepted = decimalEdit(next);
        // A refused edit shows the last accepted text: with "1,5" stored, typing "." gives "1,5.",
        // which is refused, and the field returns to "1,5". With "1" stored, typing "." is
        // accepted and shown as "1,".
        const QString shown = accepted.value_or(*value);
        if (accepted)
            *value = shown;
        if (edit->text() != shown) {
            // setText() moves the cursor to the end, so its position is taken first and limited to
            // the new length. A cursor at 4 goes to 3 when "1,5." returns to "1,5".
            const int cursor = std::clamp(edit->cursorPosition(), 0, int(shown.size()));
            edit->setText(shown);
            edit->setCursorPosition(cursor);
        }
    });
}

// Builds one row of a range list: number, from, to, then points if `ball` is set, and a remove
// button. The fields write straight into the list's element at `index`.
QWidget *TestSozlamalariScreen::buildRangeRow(QList<Range> &list, int index, bool ball)
{
    auto *row = new QWidget(m_content);
    row->setObjectName(QStringLiteral("range_") + QString::number(index + 1));
    auto *outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel *badge = testSozlamalariText(QString::number(index + 1), 12, 700, TextTone::Primary, row);
    badge->setObjectName(QStringLiteral("rangeNumber"));
    setTextColor(badge, ball ? AppAccent::amberDeep : AppAccent::violet);
    line->addWidget(badge);
    auto input = [this, row](QString *value, const QString &hint, bool decimal) {
        auto *edit = new QLineEdit(*value, row);
        edit->setPlaceholderText(hint);
        edit->setAccessibleName(hint);
        edit->setAlignment(Qt::AlignCenter);
        edit->setObjectName(hint);
        if (decimal) {
            bindDecimal(edit, value);
        } else {
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
            // Digits only, so a minus sign cannot be typed. The pattern also allows an empty
            // field, which validate() reports if the range is in use.
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            connect(edit, &QLineEdit::textChanged, this, [value](const QString &next) { *value = next; });
        }
        return edit;
    };
    // The fields below hold pointers into this element, and adding or removing a row can move the
    // elements. Each change to the list must therefore be followed by refresh(), which replaces
    // the fields, as the add and remove handlers do.
    Range &range = list[index];
    line->addWidget(input(&range.from, QStringLiteral("dan"), false), 1);
    line->addWidget(testSozlamalariText(QStringLiteral("—"), 13, 500, TextTone::Secondary, row));
    line->addWidget(input(&range.to, QStringLiteral("gacha"), false), 1);
    if (ball) {
        line->addWidget(testSozlamalariText(QStringLiteral("="), 13, 500, TextTone::Secondary, row));
        line->addWidget(input(&range.ball, QStringLiteral("ball"), true), 1);
    }
    // A sole row has no remove button, so the user cannot empty the list and a range mode keeps at
    // least that row to type in.
    if (list.size() > 1) {
        auto *remove = new IconButton(AppIcon::Close, 16, row);
        remove->setObjectName(QStringLiteral("removeRange"));
        remove->setAccessibleName(QStringLiteral("Oraliqni o'chirish"));
        remove->setTone(TextTone::Secondary);
        connect(remove, &QAbstractButton::clicked, this, [this, &list, index] {
            // `index` is the row's position when it was built, so it is checked against the
            // present list. The refresh() afterwards gives the remaining rows new numbers and
            // handlers.
            if (list.size() > 1 && index < list.size()) {
                list.removeAt(index);
                refresh();
            }
        });
        line->addWidget(remove);
    }
    outer->addLayout(line);
    return row;
}

// Builds the shuffle card for the questions or for the variants; the two differ in their texts,
// icon and the fields they work on.
QWidget *TestSozlamalariScreen::buildShuffleCard(bool questions)
{
    // The handlers below capture these references and run after this method has returned. That
    // works because they refer to members of the screen; a local copy here would leave them
    // dangling.
    bool &on = questions ? shuffleQ : shuffleV;
    int &mode = questions ? shuffleQMode : shuffleVMode;
    QList<Range> &ranges = questions ? qRanges : vRanges;
    auto *card = new TestSozlamalariCard(m_content);
    card->setObjectName(questions ? QStringLiteral("questionShuffle") : QStringLiteral("variantShuffle"));
    auto *toggle = new PremiumSwitch(card);
    toggle->setObjectName(QStringLiteral("shuffleSwitch"));
    toggle->setFaceScale(kHeaderSwitchScale);
    toggle->setValue(on);
    toggle->onChanged = [this, &on](bool value) {
        on = value;
        refresh();
    };
    const QString title = !questions   ? QStringLiteral("Variantlar aralashib tushsinmi?")
                          : m_editPage ? QStringLiteral("Test savollarini aralashib tushsinmi?")
                                       : QStringLiteral("Test savollari aralashib tushsinmi?");
    toggle->setAccessibleName(title);
    const QString status = on ? (questions ? QStringLiteral("Yoqilgan — savollar aralashadi")
                                           : QStringLiteral("Yoqilgan — A/B/C/D aralashadi"))
                              : QStringLiteral("O'chirilgan — tartib saqlanadi");
    // The prefix keeps the two cards apart in shownBefore(): "qMode2" and "vMode2" are separate
    // entries, so a change in one card does not animate the other.
    const QString key = questions ? QStringLiteral("q") : QStringLiteral("v");
    card->column->addWidget(headerRow(questions ? AppIcon::SwapHoriz : AppIcon::ArrowDownward, on,
                                      shownBefore(key + QStringLiteral("Icon"), on), title, status, on,
                                      toggle, card));
    // A switched-off card ends after its header. The mode and the ranges keep their values and
    // return when the card is switched on.
    if (!on)
        return card;
    card->column->addWidget(
        testSozlamalariText(QStringLiteral("Aralashtirish turi"), 12, 600, TextTone::Secondary, card));
    const QString line1 = !questions   ? QStringLiteral("Barcha savollarda A/B/C/D variantlari tasodifiy")
                          : m_editPage ? QStringLiteral("Barcha savollar tasodifiy tartibda")
                                       : QStringLiteral("Barcha ") + QString::number(m_questionCount) +
                                             QStringLiteral(" ta savol tasodifiy tartibda");
    const QString line2 = questions ? QStringLiteral("Faqat tanlangan oraliqlar ichida aralashtiriladi")
                                    : QStringLiteral("Faqat tanlangan oraliq savollarda aralashtiriladi");
    auto *all = new ModeCard(AppIcon::DoneAll, QStringLiteral("Hammasi aralashib tushsin"), line1, mode == 1,
                             shownBefore(key + QStringLiteral("Mode1"), mode == 1), AppAccent::violet, card);
    all->setObjectName(QStringLiteral("mode1"));
    auto *listed = new ModeCard(AppIcon::Checklist, QStringLiteral("Belgilangan oraliqlar aralashib tushsin"),
                                line2, mode == 2, shownBefore(key + QStringLiteral("Mode2"), mode == 2),
                                AppAccent::violet, card);
    listed->setObjectName(QStringLiteral("mode2"));
    connect(all, &QAbstractButton::clicked, this, [this, &mode] {
        mode = 1;
        refresh();
    });
    connect(listed, &QAbstractButton::clicked, this, [this, &mode] {
        mode = 2;
        refresh();
    });
    card->column->addWidget(all);
    card->column->addWidget(listed);
    if (mode == 2) {
        card->column->addWidget(
            testSozlamalariText(QStringLiteral("Oraliqlar"), 12, 600, TextTone::Secondary, card));
        for (int i = 0; i < ranges.size(); ++i)
            card->column->addWidget(buildRangeRow(ranges, i, false));
        // At the limit the add tile is left out, and the counter goes with it.
        if (ranges.size() < kMostRanges)
            card->column->addWidget(addTile(ranges, true, AppAccent::violet));
    }
    return card;
}

// Builds the points card: three mode cards, then the single points field for mode 1 or the range
// rows for mode 2. Mode 0 needs no input and shows nothing more.
QWidget *TestSozlamalariScreen::buildBallCard()
{
    auto *card = new TestSozlamalariCard(m_content);
    card->setObjectName(QStringLiteral("ballCard"));
    const QString status = ballMode == 0   ? QStringLiteral("Faqat to'g'ri javoblar soni ko'rsatiladi")
                           : ballMode == 1 ? QStringLiteral("Yoqilgan — barcha savollar uchun")
                                           : QStringLiteral("Yoqilgan — oraliqlar bo'yicha");
    card->column->addWidget(headerRow(AppIcon::Star, ballMode != 0,
                                      shownBefore(QStringLiteral("ballIcon"), ballMode != 0),
                                      QStringLiteral("Javob uchun ballar"), status, false, nullptr, card));
    card->column->addWidget(
        testSozlamalariText(QStringLiteral("Ball hisoblash turi"), 12, 600, TextTone::Secondary, card));
    struct Mode {
        AppIcon icon;
        const char *title;
        const char *subtitle;
        QColor color;
    };
    const Mode modes[] = {
        {AppIcon::Cancel, "Ball hisoblanmasin",
         "Faqat to'g'ri javoblar soni hisoblanadi. Masalan: 20 tadan 17 ta to'g'ri. Ball hisoblanmaydi.",
         AppAccent::slate},
        {AppIcon::Star, "Hammasi uchun ball", "Har to'g'ri javob uchun bir xil ball (0.1 – 25)",
         AppAccent::violet},
        {AppIcon::Checklist, "Oraliqlar bo'yicha ball", "Har bir oraliq savollari uchun alohida ball",
         AppAccent::amberDeep},
    };
    // The position in the array is the stored mode number, so the entries must keep their order: 0
    // counts no points, 1 gives the same points for each answer, 2 gives points by range.
    for (int m = 0; m < 3; ++m) {
        auto *button = new ModeCard(
            modes[m].icon, QString::fromUtf8(modes[m].title), QString::fromUtf8(modes[m].subtitle),
            ballMode == m, shownBefore(QStringLiteral("ballMode") + QString::number(m), ballMode == m),
            modes[m].color, card);
        button->setObjectName(QStringLiteral("ballMode") + QString::number(m));
        connect(button, &QAbstractButton::clicked, this, [this, m] {
            ballMode = m;
            refresh();
        });
        card->column->addWidget(button);
    }
    if (ballMode == 1) {
        card->column->addWidget(
            testSozlamalariText(QStringLiteral("Ball miqdori"), 12, 600, TextTone::Secondary, card));
        auto *field = new AppTextField(AppIcon::Star, card);
        field->setObjectName(QStringLiteral("singleBall"));
        field->setLabel(QStringLiteral("Har to'g'ri javob uchun ball"));
        field->setHint(QStringLiteral("Masalan: 1,5"));
        field->setTrailing(testSozlamalariText(QStringLiteral("ball"), 12, 600, TextTone::Secondary, field));
        QLineEdit *edit = field->edit();
        edit->setAccessibleName(QStringLiteral("Har to'g'ri javob uchun ball"));
        // The text is set before the field is bound, so filling it does not count as an edit.
        edit->setText(singleBall);
        bindDecimal(edit, &singleBall);
        card->column->addWidget(field);
    } else if (ballMode == 2) {
        card->column->addWidget(
            testSozlamalariText(QStringLiteral("Oraliqlar"), 12, 600, TextTone::Secondary, card));
        for (int i = 0; i < ballRanges.size(); ++i) {
            QWidget *row = buildRangeRow(ballRanges, i, true);
            card->column->addWidget(row);
        }
        if (ballRanges.size() < kMostRanges)
            card->column->addWidget(addTile(ballRanges, m_editPage, AppAccent::amberDeep));
    }
    return card;
}

void TestSozlamalariScreen::snack(const QString &error)
{
    showSnackBar(this, error, SnackKind::Error);
}

// Checks, keeps and stores the settings, and returns whether the save went through. The parameters
// are taken by value because the coroutine suspends, and references to the caller's variables
// might not last that long. Without a handler the save counts as done once the local values are
// kept.
Task<bool> TestSozlamalariScreen::saveTest(QString status, std::optional<QDate> day)
{
    if (const std::optional<QString> error = validate()) {
        snack(*error);
        co_return false;
    }
    // If no hold is given, the save ends here with false and without a message.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return false;
    // Kept before the handler is asked, so these values remain under the test id even when the
    // store reports an error. The time is kept as its raw text, which is what the constructor
    // reads back.
    if (!m_testId.isEmpty()) {
        ContentDataStore::saveTestShuffle(m_testId, shuffleQ, shuffleV);
        ContentDataStore::saveTestGlobalTime(m_testId, timeEnabled, timeText);
    }
    if (m_onSave) {
        QPointer<TestSozlamalariScreen> self(this);
        // choice() is taken before the wait, so the handler gets the settings as they stood when
        // the save began.
        Task<std::optional<QString>> saving = m_onSave(status, day, choice());
        const std::optional<QString> failure = co_await std::move(saving);
        // The screen can be destroyed while the store works; from here on its members may be used
        // only if it still exists.
        if (!self)
            co_return false;
        // The store has answered, so the hold ends before the error is shown or the screens are
        // popped.
        hold.release();
        if (failure) {
            snack(QStringLiteral("Xato: ") + *failure);
            co_return false;
        }
    }
    // An edited test goes straight back to the first screen; for a new one the caller shows the
    // congratulations first.
    if (m_isEdit)
        returnToFirst();
    co_return true;
}

// Saves a new test: asks for the save type, stores the test and then congratulates. The settings
// are checked before the sheet opens, so the teacher does not choose a save type only to be sent
// back to a wrong range.
Task<> TestSozlamalariScreen::showSaveTuri()
{
    if (const std::optional<QString> error = validate()) {
        snack(*error);
        co_return;
    }
    QPointer<TestSozlamalariScreen> self(this);
    Task<std::optional<SaveTypePick>> picking =
        pickSaveType(this, tr2(this, QStringLiteral("Saqlash turi"), QStringLiteral("Save type")),
                     [](AppIcon icon, const QString &label, const QColor &color, const QString &status,
                        std::function<void()> tap) -> QWidget * {
                         auto *button = new GradientButton;
                         button->setText(label);
                         button->setAccessibleName(label);
                         // The status doubles as the object name, which lets a button be found
                         // without its label.
                         button->setObjectName(status);
                         button->setIcon(icon);
                         button->setFill(color);
                         button->setFixedHeight(kSheetButtonHeight);
                         // With the button itself as context, the connection ends when the button
                         // is destroyed.
                         QObject::connect(button, &QAbstractButton::clicked, button, std::move(tap));
                         return button;
                     });
    const std::optional<SaveTypePick> picked = co_await std::move(picking);
    // Either the screen went away during the wait or the sheet was left without a pick; in both
    // cases nothing is saved and the settings stay as typed.
    if (!self || !picked)
        co_return;
    const QString status = picked->status;
    const std::optional<QDate> day = picked->day;
    Task<bool> saving = saveTest(status, day);
    const bool saved = co_await std::move(saving);
    // saveTest() has already shown its error when it returns false, so nothing more is said here.
    if (self && saved)
        showCongrats();
}

// Pops screens until one is left. Unless it is the first, this screen is among those popped, so
// the callers do nothing with its members afterwards.
void TestSozlamalariScreen::returnToFirst()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    while (navigator->depth() > 1)
        navigator->pop();
}

// Shows the closing dialog over the screen. It cannot be dismissed from outside, so the button and
// the timer are its two ways on, and both lead to returnToFirst().
void TestSozlamalariScreen::showCongrats()
{
    auto *layer = new ModalLayer(this, ModalLayer::Placement::Centre);
    layer->setObjectName(QStringLiteral("congratsDialog"));
    layer->setScrimOpacity(kCongratsScrim);
    layer->setDismissible(false);
    layer->setCardMaxWidth(380);
    layer->setCardMargin(24);
    layer->setCardRadius(28);
    layer->setCardFill([](const QRectF &box) {
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, AppAccent::violet);
        fill.setColorAt(1, AppAccent::pink);
        return QBrush(fill);
    });
    QVBoxLayout *column = layer->cardLayout();
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(14);
    auto *stage = new TestSozlamalariCongratsStage(layer->card());
    column->addWidget(stage);
    QLabel *title =
        testSozlamalariText(QStringLiteral("Tabriklayman! 🎉"), 26, 800, TextTone::Primary, layer->card());
    setTextColor(title, AppAccent::white);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *note = new CongratsNote(layer->card());
    auto *noteColumn = new QVBoxLayout(note);
    noteColumn->setContentsMargins(16, 14, 16, 14);
    noteColumn->setSpacing(4);
    for (const QString &line : {QStringLiteral("Saqlangan testingizni Home sahifasidagi"),
                                QStringLiteral("Jami kontentlar bo'limida ko'rishingiz mumkin!")}) {
        QLabel *label = testSozlamalariText(line, 13, 600, TextTone::Primary, note);
        setTextColor(label, AppAccent::white);
        label->setAlignment(Qt::AlignCenter);
        noteColumn->addWidget(label);
    }
    column->addWidget(note);
    auto *proceed = new GradientButton(layer->card());
    proceed->setObjectName(QStringLiteral("continueButton"));
    proceed->setFill(AppAccent::white);
    proceed->setLabelColor(AppAccent::violet);
    proceed->setRadius(16);
    proceed->setText(tr2(this, QStringLiteral("Davom etish"), QStringLiteral("Continue")));
    proceed->setAccessibleName(proceed->text());
    column->addWidget(proceed);

    // The card springs in, elastic; the stage floats on its own clock until the dialog goes.
    TransformEffect *effect = transformOf(layer->card());
    // The scale starts at 0 so that the card is not seen at full size before the first tick. The
    // elastic curve overshoots 1 and settles there, which gives the spring.
    effect->setScale(0);
    // The callback needs the clock's value, but the clock does not exist until its constructor
    // returns. The shared pointer is filled afterwards and checked on each tick; it holds a
    // QPointer, so the callback does not own the clock that owns it.
    auto spring = std::make_shared<QPointer<AnimationClock>>();
    *spring = new AnimationClock(kCongratsScaleMs, layer, [effect, spring] {
        if (*spring)
            effect->setScale(Curves::elasticOut().valueForProgress((*spring)->value()));
    });
    (*spring)->forward();
    QPointer<TestSozlamalariScreen> self(this);
    auto finish = [self, layer = QPointer<ModalLayer>(layer)] {
        // The button and the timer share this handler; whichever comes second finds the layer
        // closed or gone, and the screens are popped once.
        if (!layer || layer->isClosed())
            return;
        layer->close();
        if (self)
            self->returnToFirst();
    };
    connect(proceed, &QAbstractButton::clicked, layer, finish);
    // The layer is the timer's context, so the call is dropped if the dialog is destroyed before
    // the time is up.
    QTimer::singleShot(kCongratsMs, layer, finish);
    // The result is not awaited, because `finish` already does what follows the dialog.
    layer->exec();
}
