/*
 * Lets a teacher set up a live test's times, shuffling, retakes, points, price and audience, then
 * stores it as a new test or as changes to an existing one. The settings live in plain members;
 * the constructor fills them from the given test or from a default time window. Controls alter a
 * member through changed(), and refresh() then rebuilds the whole content from the members, except
 * for the price and comment fields, which are moved from the old content to the new. Saving goes
 * from showSaveTuri(), which checks the input, to saveJonliTest(), which sends the result of
 * buildRecord() to JonliTestState and leaves the screen. The pickers and the save steps are
 * coroutines, so they check that the screen still exists after a wait before they touch it.
 */
#include "screens/courses/jonli_test_sozlamalari_screen.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/courses/jonli_test_controls.h"
#include "screens/rich/quill_rich_field.h"
#include "state/jonli_test_state.h"
#include "state/subject_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/date_pickers.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

using AppAccent::withOpacity;

namespace {

constexpr int kJonliTestSozlamalariHeaderTile = 40;
constexpr int kChipSpacing = 8;
const QDate kFirstPickerDay(2020, 1, 1);
const QDate kLastPickerDay(2030, 1, 1);
// The values offered as chips in buildRetakes(). A single attempt is not among them, because that
// is what switching retakes off means; the constructor and buildRecord() rely on this.
const int kAttemptChoices[] = {2, 3, 5, 10, 0};

QLabel *jonliTestSozlamalariText(const QString &value, double size, int weight, TextTone tone,
                                 QWidget *parent)
{
    return composerLabel(value, size, weight, tone, parent);
}

// A one-line caption over a group.
QLabel *sLabel(const QString &value, QWidget *parent)
{
    QLabel *label = jonliTestSozlamalariText(value, 12, 600, TextTone::Secondary, parent);
    // With wrapping off the caption stays on one line instead of breaking in a narrow column.
    label->setWordWrap(false);
    return label;
}

// A filled box in one colour: the error box, the duration pill and the header's badge.
class JonliTestSozlamalariTinted : public QWidget {
public:
    JonliTestSozlamalariTinted(const QColor &fill, const QColor &border, double radius, QWidget *parent)
        : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An invalid colour, such as a plain QColor(), means no outline. The pill and the badge
        // are made that way.
        painter.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        // The half-pixel inset centres the 1-pixel outline on whole pixels, so it is drawn sharp
        // and is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QColor m_fill;
    QColor m_border;
    double m_radius;
};

QWidget *jonliTestSozlamalariIconLine(AppIcon icon, const QColor &colour_, const QString &words,
                                      QWidget *parent, int size = 18)
{
    auto *box = new QWidget(parent);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *view = new IconView(icon, size, TextTone::Primary, box);
    // The explicit colour replaces the tone given to the constructor, so that icon and words share
    // one colour.
    view->setColor(colour_);
    line->addWidget(view);
    QLabel *label = jonliTestSozlamalariText(words, 12, 600, TextTone::Primary, box);
    setTextColor(label, colour_);
    label->setObjectName(QStringLiteral("lineText"));
    // The stretch gives the words all the width the icon leaves.
    line->addWidget(label, 1);
    return box;
}

// The emoji on the brand gradient.
class JonliTestSozlamalariEmojiTile : public QWidget {
public:
    JonliTestSozlamalariEmojiTile(const QString &emoji, QWidget *parent) : QWidget(parent), m_emoji(emoji)
    {
        setFixedSize(kJonliTestSozlamalariHeaderTile, kJonliTestSozlamalariHeaderTile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        QFont font = painter.font();
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(AppAccent::white);
        painter.drawText(rect(), Qt::AlignCenter, m_emoji);
    }

private:
    QString m_emoji;
};

QString dateAndTime(QDate date, QTime time)
{
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ") +
           jonli::TimeCard::timeText(time);
}

} // namespace

// ---- the clock rules

QTime JonliTestSozlamalarScreen::roundUp(QTime time)
{
    // Goes up to the next full or half hour and leaves a time already on one alone: 14:00 stays,
    // 14:10 becomes 14:30, 14:30 stays and 14:31 becomes 15:00. Seconds are dropped.
    const int m = time.minute();
    if (m == 0)
        return QTime(time.hour(), 0);
    if (m <= 30)
        return QTime(time.hour(), 30);
    // The remainder wraps the last half hour of the day: 23:45 becomes 00:00. The date is not
    // known here, so initialWindow() has to notice the wrap.
    return QTime((time.hour() + 1) % 24, 0);
}

QTime JonliTestSozlamalarScreen::addHour(QTime time)
{
    // Wraps at midnight as well: 23:30 becomes 00:30. The caller has to move the date.
    return QTime((time.hour() + 1) % 24, time.minute());
}

JonliTestSozlamalarScreen::Window JonliTestSozlamalarScreen::initialWindow(const DateTime &now)
{
    const DateTime local = now.toLocal();
    const QDate today(local.year(), local.month(), local.day());
    // Built without seconds so that the comparison below is fair: at 14:00:45 both the clock and
    // the rounded start are 14:00, and the window stays on today.
    const QTime clock(local.hour(), local.minute());
    Window window;
    window.startTime = roundUp(clock);
    // Rounding past midnight starts the window tomorrow, never earlier today.
    window.startDate = window.startTime < clock ? today.addDays(1) : today;
    window.endTime = addHour(window.startTime);
    // An end earlier in the day than the start means that adding the hour crossed midnight. At
    // 22:50 the window is 23:00 to 00:00 of the next day; at 23:40 it is 00:00 to 01:00, both
    // tomorrow.
    window.endDate = window.endTime < window.startTime ? window.startDate.addDays(1) : window.startDate;
    return window;
}

DateTime JonliTestSozlamalarScreen::toDateTime(QDate date, QTime time)
{
    // Joins the separately held date and time into one local moment in whole minutes. The validity
    // check, the duration and the saved record all go through here, so they agree with one
    // another.
    return DateTime::local(date.year(), date.month(), date.day(), time.hour(), time.minute());
}

QString JonliTestSozlamalarScreen::durationText(const DateTime &start, const DateTime &end)
{
    const auto span = end - start;
    // The cast cuts off any part of a minute. A span under one minute, zero or negative gives an
    // empty string, which refresh() takes as a sign to show no pill.
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(span).count();
    if (minutes < 1)
        return QString();
    const qint64 hours = minutes / 60;
    // What is left after the full hours: 90 minutes give 1 hour and 30 minutes, 120 give 2 hours
    // with no minutes part, and 45 give minutes alone. Days are not split off, so 1500 minutes
    // read as 25 hours.
    const qint64 rest = minutes - 60 * hours;
    if (hours == 0)
        return QString::number(minutes) + QStringLiteral(" daqiqa");
    if (rest == 0)
        return QString::number(hours) + QStringLiteral(" soat");
    return QString::number(hours) + QStringLiteral(" soat ") + QString::number(rest) +
           QStringLiteral(" daqiqa");
}

std::pair<QDate, QDate> JonliTestSozlamalarScreen::pickerSpan(QDate shown, QDate today)
{
    // The fixed span is widened where needed, so that today and the date being shown both lie
    // inside the range handed to the picker. A shown date of 5 March 2031 moves the last day to
    // that date.
    QDate first = std::min(kFirstPickerDay, today);
    QDate last = std::max(kLastPickerDay, today);
    // An invalid QDate sorts before valid ones and would become the first day, so it is left out.
    if (shown.isValid()) {
        first = std::min(first, shown);
        last = std::max(last, shown);
    }
    return {first, last};
}

QString JonliTestSozlamalarScreen::statusLabel(const QString &status)
{
    if (status == QLatin1String("published"))
        return QStringLiteral("Nashr etilganlar");
    if (status == QLatin1String("scheduled"))
        return QStringLiteral("Rejalashtirilganlar");
    if (status == QLatin1String("archived"))
        return QStringLiteral("Arxiv");
    // Any status not matched above falls through to this label.
    return QStringLiteral("Qoralamalar");
}

// ---- the screen

JonliTestSozlamalarScreen::JonliTestSozlamalarScreen(QString id, int count, std::optional<JonliTest> test,
                                                     std::optional<QString> name, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      testId(std::move(id)), questionCount(count), jonliTest(std::move(test)), title(std::move(name))
{
    setObjectName(QStringLiteral("JonliTestSozlamalarScreen"));
    // buildRecord() and saveJonliTest() fetch these stores again through bound(), and both handle
    // the case where none comes back.
    bindStore<JonliTestState>();
    bindStore<SubjectState>();
    // Created before the branch below, which may fill it, and before the rich field that is built
    // on it.
    m_comment = new TextController(QString(), this);
    QString priceText;
    if (jonliTest) {
        const JonliTest &t = *jonliTest;
        startDate = QDate(t.startAt.year(), t.startAt.month(), t.startAt.day());
        startTime = QTime(t.startAt.hour(), t.startAt.minute());
        endDate = QDate(t.endAt.year(), t.endAt.month(), t.endAt.day());
        endTime = QTime(t.endAt.hour(), t.endAt.minute());
        shuffleQuestions = t.shuffleQuestions;
        shuffleVariants = t.shuffleVariants;
        retakeEnabled = t.retakeEnabled;
        // Above 1 the stored number is kept, and 0 stays 0. Anything else, such as the 1 saved
        // while retakes are off, becomes 2, so that switching retakes on starts from a value that
        // has a chip. A stored 4 is kept too, though no chip is then marked.
        attempts = t.maxAttempts > 1 ? int(t.maxAttempts) : t.maxAttempts == 0 ? 0 : 2;
        allowQuestionNavigation = t.allowQuestionNavigation;
        ballMode = int(t.ballMode);
        startMode = t.startMode;
        isFree = t.isFree;
        oneTimePromo = t.oneTimeReferralEnabled;
        subscribersOnly = t.forSubscribersOnly;
        m_comment->setText(t.comment);
        // The field starts empty for a free test or one without a price. The cast drops any
        // fraction before formatting: 19000.5 is shown as 19000 would be.
        if (!t.isFree && t.price > 0)
            priceText = formatPrice(QString::number(qint64(t.price)));
        // What the teacher stored comes back as it was saved.
        shuffleQMode = int(t.shuffleQMode.value_or(1));
        // A missing mode reads as 1. buildRecord() stores no mode while shuffling is off, so a
        // test saved that way opens with mode 1.
        shuffleVMode = int(t.shuffleVMode.value_or(1));
        // An absent or empty list leaves the rows at their initial value instead of replacing them
        // with nothing.
        if (t.shuffleQRanges && !t.shuffleQRanges->isEmpty())
            shuffleQRanges = questionRangeRows(*t.shuffleQRanges, jonli::kMostRanges);
        if (t.shuffleVRanges && !t.shuffleVRanges->isEmpty())
            shuffleVRanges = questionRangeRows(*t.shuffleVRanges, jonli::kMostRanges);
        if (t.singleBall)
            singleBall = pointsText(*t.singleBall);
        if (t.ballRanges && !t.ballRanges->isEmpty())
            ballRanges = ballRangeRows(*t.ballRanges, jonli::kMostRanges);
    } else {
        // A new test gets a window that begins at the next half or full hour and lasts one hour.
        const Window window = initialWindow(DateTime::now());
        startDate = window.startDate;
        startTime = window.startTime;
        endDate = window.endDate;
        endTime = window.endTime;
    }

    // The price and comment fields live across rebuilds, so typing in them is never cut off.
    m_priceBox = new QWidget(this);
    auto *priceLine = new QVBoxLayout(m_priceBox);
    priceLine->setContentsMargins(0, 0, 0, 0);
    auto *priceField = new AppTextField(AppIcon::Money, m_priceBox);
    m_price = priceField->edit();
    m_price->setObjectName(QStringLiteral("priceField"));
    m_price->setAccessibleName(QStringLiteral("Narx"));
    priceField->setHint(QStringLiteral("19 000"));
    m_price->setInputMethodHints(Qt::ImhDigitsOnly);
    // The line edit owns its validator as a child, so the two are destroyed together.
    m_price->setValidator(new PriceFormatter(m_price));
    m_price->setText(priceText);
    priceField->setTrailing(
        jonliTestSozlamalariText(QStringLiteral("so'm"), 12, 600, TextTone::Secondary, priceField));
    priceLine->addWidget(priceField);
    m_commentField = new QuillRichField(m_comment, QStringLiteral("Jonli test haqida qo'shimcha ma'lumot..."),
                                        kCommentHeight, this);
    m_commentField->setObjectName(QStringLiteral("commentField"));
    m_commentField->editor()->setAccessibleName(QStringLiteral("Izoh"));

    // Both calls come last because they read the settings and the kept fields: refresh() uses
    // m_priceBox and m_commentField without a null check.
    retranslate();
    refresh();
}

JonliTestSozlamalarScreen::~JonliTestSozlamalarScreen() = default;

void JonliTestSozlamalarScreen::retranslate()
{
    appBar()->setTitle(isEdit() ? QStringLiteral("Jonli testni tahrirlash")
                                : QStringLiteral("Jonli test sozlamalari"));
}

bool JonliTestSozlamalarScreen::isValid() const
{
    // The end must be strictly later than the start; equal times are refused. The save button, the
    // duration pill and the save steps all depend on this one test.
    return toDateTime(endDate, endTime).isAfter(toDateTime(startDate, startTime));
}

QString JonliTestSozlamalarScreen::duration() const
{
    return durationText(toDateTime(startDate, startTime), toDateTime(endDate, endTime));
}

void JonliTestSozlamalarScreen::validate()
{
    // Only the message is set or cleared here. The error box appears or goes at the next
    // refresh(), so callers run that afterwards.
    if (isValid())
        errorText.reset();
    else
        errorText = QStringLiteral("Tugash vaqti boshlanish vaqtidan keyin bo'lishi kerak");
}

double JonliTestSozlamalarScreen::price() const
{
    // A free test costs 0 whatever the field holds. The typed text is kept, so switching back to
    // paid brings the old price back.
    return isFree ? 0 : parsePrice(m_price->text());
}

void JonliTestSozlamalarScreen::changed(const std::function<void()> &change)
{
    // The member has to change before the rebuild, because refresh() reads the new widgets' state
    // from the members. A control set without refresh() would leave texts and panels that depend
    // on it out of date.
    change();
    refresh();
}

void JonliTestSozlamalarScreen::snackError(const QString &message)
{
    showSnackBar(this, message, SnackKind::Error);
}

void JonliTestSozlamalarScreen::refresh()
{
    // The kept fields leave the old content before it goes.
    m_priceBox->setParent(this);
    // The box stays hidden under the screen unless buildPrice() places it again, which happens
    // only while the test is paid.
    m_priceBox->hide();
    m_commentField->setParent(this);
    m_commentField->hide();
    if (m_content) {
        // Hidden at once so that the old and new content are not seen together. Deletion waits for
        // the event loop because refresh() is often called from a tap handler owned by a widget
        // inside this very content; deleting it now would destroy the handler while it runs.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(columnWidget());
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    column->addWidget(buildHeader(m_content));

    column->addWidget(
        jonli::sectionTitle(AppIcon::Tune, QStringLiteral("Test sozlamalari"), AppAccent::violet, m_content));
    const QString off = QStringLiteral("O'chirilgan — tartib saqlanadi");
    const QString all = QStringLiteral("Hammasi aralashib tushsin");
    const QString listed = QStringLiteral("Belgilangan oraliqlar aralashib tushsin");
    auto shuffleCard = [&](bool questions) {
        // These pointers lead to members of the screen, so they stay valid after this lambda has
        // returned. The handlers below copy the pointers and do not refer to these locals, which
        // are gone by the time a tap comes.
        bool *on = questions ? &shuffleQuestions : &shuffleVariants;
        int *mode = questions ? &shuffleQMode : &shuffleVMode;
        QList<RangeText> *ranges = questions ? &shuffleQRanges : &shuffleVRanges;
        const jonli::ShuffleTexts texts{questions ? AppIcon::Shuffle : AppIcon::SwapVert,
                                        questions ? QStringLiteral("Test savollari aralashib tushsinmi?")
                                                  : QStringLiteral("Variantlar aralashib tushsinmi?"),
                                        questions ? QStringLiteral("Yoqilgan — savollar aralashadi")
                                                  : QStringLiteral("Yoqilgan — A/B/C/D aralashadi"),
                                        off,
                                        all,
                                        listed};
        QWidget *card = jonli::shuffleMiniCard(
            texts, *on, [this, on](bool value) { changed([&] { *on = value; }); }, *mode,
            [this, mode](int value) { changed([&] { *mode = value; }); }, *ranges,
            {[this, ranges] { changed([&] { ranges->append(RangeText{}); }); },
             [this, ranges](int index) {
                 // The last remaining row cannot be removed, so the list does not become empty
                 // this way. The index is checked as well, so one past the end of the list is
                 // ignored.
                 if (ranges->size() > 1 && index < ranges->size())
                     changed([&] { ranges->removeAt(index); });
             }},
            m_content);
        card->setObjectName(questions ? QStringLiteral("questionShuffle") : QStringLiteral("variantShuffle"));
        return card;
    };
    column->addWidget(shuffleCard(true));
    column->addWidget(shuffleCard(false));

    column->addWidget(jonli::sectionTitle(AppIcon::PlayCircle, QStringLiteral("Boshlash rejimi"),
                                          AppAccent::purple, m_content));
    column->addWidget(jonli::startModeCard(
        startMode, [this](QString mode) { changed([&] { startMode = mode; }); }, m_content));

    column->addWidget(jonli::sectionTitle(AppIcon::Replay, QStringLiteral("Testni qayta ishlash"),
                                          AppAccent::sky, m_content));
    column->addWidget(buildRetakes(m_content));
    column->addWidget(jonli::sectionTitle(AppIcon::GridView, QStringLiteral("Savollarni tanlab ishlash"),
                                          AppAccent::violetDeep, m_content));
    column->addWidget(buildNavigation(m_content));

    column->addWidget(jonli::sectionTitle(AppIcon::PlayCircle, QStringLiteral("Test boshlanish vaqti"),
                                          AppAccent::violet, m_content));
    column->addWidget(buildTimeRow(true, m_content));
    column->addWidget(jonli::sectionTitle(AppIcon::StopCircle, QStringLiteral("Test tugash vaqti"),
                                          AppAccent::red, m_content));
    column->addWidget(buildTimeRow(false, m_content));

    // This follows the message left by the last validate(), not the times themselves, so the box
    // shows up after a pick or a save attempt and not merely because the screen was opened.
    if (errorText) {
        auto *box = new JonliTestSozlamalariTinted(withOpacity(AppAccent::red, 0.08),
                                                   withOpacity(AppAccent::red, 0.4), 12, m_content);
        box->setObjectName(QStringLiteral("errorBox"));
        auto *line = new QVBoxLayout(box);
        line->setContentsMargins(12, 10, 12, 10);
        line->addWidget(jonliTestSozlamalariIconLine(AppIcon::Error, AppAccent::red, *errorText, box));
        column->addWidget(box);
    }
    const bool valid = isValid();
    // The pill needs both a valid window and a duration text. From 14:00 to 15:30 on one day it
    // shows 1 hour and 30 minutes.
    if (valid && !duration().isEmpty()) {
        auto *pill =
            new JonliTestSozlamalariTinted(withOpacity(AppAccent::green, 0.12), QColor(), 16, m_content);
        pill->setObjectName(QStringLiteral("durationPill"));
        auto *line = new QHBoxLayout(pill);
        line->setContentsMargins(14, 6, 14, 6);
        line->addWidget(jonliTestSozlamalariIconLine(AppIcon::Timer, AppAccent::green,
                                                     QStringLiteral("Davomiyligi: ") + duration(), pill, 16));
        // The stretches on either side keep the pill at its own width in the middle; added
        // directly, it could be stretched across the column.
        auto *centre = new QHBoxLayout;
        centre->addStretch();
        centre->addWidget(pill);
        centre->addStretch();
        column->addLayout(centre);
    }
    auto *summary = new ComposerCard({16, 14, 16, 14}, 10, m_content);
    summary->setObjectName(QStringLiteral("summaryCard"));
    summary->column->addWidget(jonli::summaryRow(AppIcon::Login, QStringLiteral("Boshlanadi"),
                                                 dateAndTime(startDate, startTime), AppAccent::violet,
                                                 summary));
    auto *rule = new QFrame(summary);
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    auto *indent = new QHBoxLayout;
    // The left margin starts the line further in, so that it does not run under the icons of the
    // two rows.
    indent->setContentsMargins(40, 0, 0, 0);
    indent->addWidget(rule);
    summary->column->addLayout(indent);
    summary->column->addWidget(jonli::summaryRow(AppIcon::Logout, QStringLiteral("Tugaydi"),
                                                 dateAndTime(endDate, endTime), AppAccent::red, summary));
    column->addWidget(summary);

    column->addWidget(jonli::sectionTitle(AppIcon::Settings, QStringLiteral("Qo'shimcha sozlamalar"),
                                          AppAccent::violet, m_content));
    column->addWidget(sLabel(QStringLiteral("Ball hisoblash turi"), m_content));
    column->addWidget(jonli::ballCard(
        ballMode, [this](int mode) { changed([&] { ballMode = mode; }); }, &singleBall, ballRanges,
        {[this] { changed([&] { ballRanges.append(RangeText{}); }); },
         [this](int index) {
             // As with the shuffle ranges, at least one row is kept and an index past the end is
             // ignored.
             if (ballRanges.size() > 1 && index < ballRanges.size())
                 changed([&] { ballRanges.removeAt(index); });
         }},
        m_content));

    column->addWidget(sLabel(QStringLiteral("Narx"), m_content));
    column->addWidget(buildPrice(m_content));
    // The promo card is shown for paid tests alone. Its value stays in oneTimePromo while the test
    // is free, so it is back when the teacher returns to paid.
    if (!isFree) {
        auto *promo = new PromoCard(m_content);
        promo->setObjectName(QStringLiteral("promoCard"));
        promo->setIsPaid(true);
        promo->setPromoEnabled(oneTimePromo);
        promo->onChanged = [this](bool on) { changed([&] { oneTimePromo = on; }); };
        column->addWidget(promo);
    }
    column->addWidget(sLabel(QStringLiteral("Auditoriya"), m_content));
    column->addWidget(buildAudience(m_content));
    column->addWidget(sLabel(QStringLiteral("Izoh"), m_content));
    m_commentField->setParent(m_content);
    column->addWidget(m_commentField);
    // The field was hidden explicitly at the top of refresh(), and a layout does not undo that, so
    // it has to be shown by hand.
    m_commentField->show();
    column->addWidget(buildSave(m_content));

    // The local variable column hides the method of that name, so `this->` is needed to reach the
    // page's own column.
    this->column()->addWidget(m_content);
    m_content->show();
}

QWidget *JonliTestSozlamalarScreen::buildHeader(QWidget *parent)
{
    auto *card = new ComposerCard({16, 14, 16, 14}, 8, parent);
    card->setObjectName(QStringLiteral("headerCard"));
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(new JonliTestSozlamalariEmojiTile(QStringLiteral("🎯"), card));
    auto *words = new QVBoxLayout;
    words->setSpacing(0);
    words->addWidget(
        jonliTestSozlamalariText(QStringLiteral("Jonli test"), 15, 700, TextTone::Primary, card));
    QLabel *count =
        jonliTestSozlamalariText(QString::number(questionCount) + QStringLiteral(" ta savol tayyor"), 12, 500,
                                 TextTone::Secondary, card);
    count->setObjectName(QStringLiteral("questionCount"));
    words->addWidget(count);
    line->addLayout(words, 1);
    auto *badge = new JonliTestSozlamalariTinted(withOpacity(AppAccent::green, 0.12), QColor(), 10, card);
    auto *badgeLine = new QHBoxLayout(badge);
    badgeLine->setContentsMargins(10, 4, 10, 4);
    badgeLine->addWidget(jonliTestSozlamalariIconLine(AppIcon::Check, AppAccent::green,
                                                      QStringLiteral("Test tayyor"), badge, 14));
    // Centred vertically, the badge keeps its own height and does not stretch to that of the two
    // text lines.
    line->addWidget(badge, 0, Qt::AlignVCenter);
    card->column->addLayout(line);
    return card;
}

QWidget *JonliTestSozlamalarScreen::buildRetakes(QWidget *parent)
{
    auto *panel = new ComposerCard({16, 12, 16, 12}, 10, parent);
    panel->setObjectName(QStringLiteral("retakePanel"));
    auto *line = new QHBoxLayout;
    line->addWidget(
        jonliTestSozlamalariIconLine(AppIcon::Replay, AppAccent::sky,
                                     retakeEnabled ? QStringLiteral("Yoqilgan — o'quvchi qayta ishlay oladi")
                                                   : QStringLiteral("O'chirilgan — faqat 1 marta"),
                                     panel),
        1);
    auto *toggle = new PremiumSwitch(panel);
    toggle->setObjectName(QStringLiteral("retakeSwitch"));
    toggle->setAccessibleName(QStringLiteral("Testni qayta ishlash"));
    toggle->setActiveColor(AppAccent::sky);
    toggle->setValue(retakeEnabled);
    toggle->onChanged = [this](bool on) { changed([&] { retakeEnabled = on; }); };
    line->addWidget(toggle);
    panel->column->addLayout(line);
    // The choices exist only while retakes are on. Switching them off leaves attempts unchanged,
    // so the earlier choice is marked again later; buildRecord() writes 1 in the meantime.
    if (retakeEnabled) {
        panel->column->addWidget(sLabel(QStringLiteral("Urinishlar soni"), panel));
        auto *chips = new QHBoxLayout;
        chips->setSpacing(kChipSpacing);
        for (const int value : kAttemptChoices) {
            auto *chip =
                new jonli::HoverChip(jonli::attemptsLabel(value), attempts == value, AppAccent::sky, panel);
            chip->setObjectName(QStringLiteral("attempts_") + QString::number(value));
            // The value is captured by copy, since the loop variable is gone when the chip is
            // tapped.
            chip->onTap = [this, value] { changed([&] { attempts = value; }); };
            chips->addWidget(chip);
        }
        chips->addStretch();
        panel->column->addLayout(chips);
    }
    return panel;
}

QWidget *JonliTestSozlamalarScreen::buildNavigation(QWidget *parent)
{
    auto *panel = new ComposerCard({16, 12, 16, 12}, 10, parent);
    panel->setObjectName(QStringLiteral("navigationPanel"));
    auto *line = new QHBoxLayout;
    line->addWidget(
        jonliTestSozlamalariIconLine(AppIcon::GridView, AppAccent::violetDeep,
                                     allowQuestionNavigation
                                         ? QStringLiteral("Yoqilgan — o'quvchi istalgan savolga o'ta oladi")
                                         : QStringLiteral("O'chirilgan — faqat ketma-ket (Keyingi savol)"),
                                     panel),
        1);
    auto *toggle = new PremiumSwitch(panel);
    toggle->setObjectName(QStringLiteral("navigationSwitch"));
    toggle->setAccessibleName(QStringLiteral("Savollarni tanlab ishlash"));
    toggle->setActiveColor(AppAccent::violetDeep);
    toggle->setValue(allowQuestionNavigation);
    toggle->onChanged = [this](bool on) { changed([&] { allowQuestionNavigation = on; }); };
    line->addWidget(toggle);
    panel->column->addLayout(line);
    return panel;
}

QWidget *JonliTestSozlamalarScreen::buildTimeRow(bool start, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto *date = new jonli::DateCard(start ? startDate : endDate, QStringLiteral("Sana"), row);
    date->setObjectName(start ? QStringLiteral("startDate") : QStringLiteral("endDate"));
    // The task that comes back is not awaited here. The outcome reaches the screen through the
    // member the picker sets and the refresh() it makes.
    date->onTap = [this, start] { start ? pickStartDate() : pickEndDate(); };
    auto *time = new jonli::TimeCard(start ? startTime : endTime, QStringLiteral("Soat"),
                                     start ? AppAccent::violet : AppAccent::red, row);
    time->setObjectName(start ? QStringLiteral("startTime") : QStringLiteral("endTime"));
    time->onTap = [this, start] { start ? pickStartTime() : pickEndTime(); };
    line->addWidget(date, 1);
    line->addWidget(time, 1);
    return row;
}

QWidget *JonliTestSozlamalarScreen::buildPrice(QWidget *parent)
{
    auto *panel = new ComposerCard({12, 12, 12, 12}, 10, parent);
    panel->setObjectName(QStringLiteral("pricePanel"));
    auto *modes = new QHBoxLayout;
    modes->setSpacing(10);
    auto *paid =
        new PriceModeCard(AppIcon::Payments, tr2(this, QStringLiteral("Pullik"), QStringLiteral("Paid")),
                          AppAccent::violet, panel);
    paid->setObjectName(QStringLiteral("paidCard"));
    // Both cards reflect the one flag, so exactly one of them is selected after each rebuild.
    paid->setSelected(!isFree);
    paid->onTap = [this] { changed([&] { isFree = false; }); };
    auto *free =
        new PriceModeCard(AppIcon::GiftCard, tr2(this, QStringLiteral("Bepul"), QStringLiteral("Free")),
                          AppAccent::green, panel);
    free->setObjectName(QStringLiteral("freeCard"));
    free->setSelected(isFree);
    free->onTap = [this] { changed([&] { isFree = true; }); };
    modes->addWidget(paid, 1);
    modes->addWidget(free, 1);
    panel->column->addLayout(modes);
    if (!isFree) {
        // Moves the kept field into this panel. It must be shown again, because refresh() has
        // hidden it, and it must be moved out before the panel is deleted, or it would be deleted
        // along with it; refresh() does that first.
        m_priceBox->setParent(panel);
        panel->column->addWidget(m_priceBox);
        m_priceBox->show();
    }
    return panel;
}

QWidget *JonliTestSozlamalarScreen::buildAudience(QWidget *parent)
{
    auto *panel = new ComposerCard({12, 12, 12, 12}, 10, parent);
    panel->setObjectName(QStringLiteral("audiencePanel"));
    auto *everyone = new jonli::ChoiceOption(
        jonli::ChoiceOption::Style::audience, AppIcon::People, QStringLiteral("Barcha foydalanuvchilar"),
        QStringLiteral("Hamma ko'rishi mumkin"), AppAccent::violet, !subscribersOnly, panel);
    everyone->setObjectName(QStringLiteral("audienceAll"));
    everyone->onTap = [this] { changed([&] { subscribersOnly = false; }); };
    auto *subscribers = new jonli::ChoiceOption(
        jonli::ChoiceOption::Style::audience, AppIcon::Star, QStringLiteral("Faqat obunachilar uchun"),
        QStringLiteral("Faqat obuna bo'lganlar ko'radi"), AppAccent::amber, subscribersOnly, panel);
    subscribers->setObjectName(QStringLiteral("audienceSubscribers"));
    subscribers->onTap = [this] { changed([&] { subscribersOnly = true; }); };
    panel->column->addWidget(everyone);
    panel->column->addWidget(subscribers);
    return panel;
}

QWidget *JonliTestSozlamalarScreen::buildSave(QWidget *parent)
{
    const QString label =
        isEdit() ? QStringLiteral("O'zgarishlarni saqlash") : QStringLiteral("Saqlash turi");
    // Only the times decide whether the button is active. A missing name or price leaves it
    // active, and showSaveTuri() reports those after the tap.
    const bool active = isValid();
    auto *face = new QWidget;
    auto *line = new QHBoxLayout(face);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addStretch();
    auto *icon = new IconView(AppIcon::RocketLaunch, 20, active ? TextTone::White : TextTone::Hint, face);
    line->addWidget(icon);
    QLabel *words = jonliTestSozlamalariText(label, 15, 700, active ? TextTone::White : TextTone::Hint, face);
    words->setWordWrap(false);
    line->addWidget(words);
    line->addStretch();
    QWidget *button = nullptr;
    if (active) {
        auto *shimmer = new ShimmerButton(face, parent);
        shimmer->setBorderRadius(16);
        shimmer->onTap = [this] { showSaveTuri(); };
        button = shimmer;
    } else {
        // With invalid times a plain box takes the button's place. It has no tap handler, so
        // saving cannot be started from it.
        auto *flat = new JonliTestSozlamalariTinted(appColors(parent).divider, QColor(), 16, parent);
        auto *holder = new QHBoxLayout(flat);
        holder->setContentsMargins(0, 0, 0, 0);
        face->setParent(flat);
        holder->addWidget(face);
        button = flat;
    }
    button->setObjectName(QStringLiteral("saveButton"));
    button->setAccessibleName(label);
    // Puts the state on the widget as a property, so it can be read without knowing which of the
    // two classes was built.
    button->setProperty("active", active);
    button->setFixedHeight(kSaveHeight);
    return button;
}

// ---- pickers

Task<> JonliTestSozlamalarScreen::pickStartDate()
{
    // The screen may be closed while the picker is open. A QPointer turns null when its object is
    // destroyed, which makes the check after the wait possible; a bare `this` would tell nothing.
    QPointer<JonliTestSozlamalarScreen> self(this);
    const auto [first, last] = pickerSpan(startDate, QDate::currentDate());
    Task<std::optional<QDate>> picking =
        showDatePicker(this, QStringLiteral("Boshlanish sanasi"), startDate, first, last);
    const std::optional<QDate> day = co_await std::move(picking);
    // self has to be tested before any member is touched. No day means nothing was picked, and the
    // old date stays.
    if (!self || !day)
        co_return;
    startDate = *day;
    // The end date is left as it is, even if the new start lies after it. validate() then sets the
    // message, and refresh() shows it and turns the save button off.
    validate();
    refresh();
}

Task<> JonliTestSozlamalarScreen::pickEndDate()
{
    QPointer<JonliTestSozlamalarScreen> self(this);
    // The range is computed from the end date itself and not from the start, so the picker accepts
    // a day before the start and validate() judges it afterwards.
    const auto [first, last] = pickerSpan(endDate, QDate::currentDate());
    Task<std::optional<QDate>> picking =
        showDatePicker(this, QStringLiteral("Tugash sanasi"), endDate, first, last);
    const std::optional<QDate> day = co_await std::move(picking);
    if (!self || !day)
        co_return;
    endDate = *day;
    validate();
    refresh();
}

Task<> JonliTestSozlamalarScreen::pickStartTime()
{
    QPointer<JonliTestSozlamalarScreen> self(this);
    Task<std::optional<QTime>> picking = showTimePicker(this, QStringLiteral("Boshlanish vaqti"), startTime);
    const std::optional<QTime> time = co_await std::move(picking);
    if (!self || !time)
        co_return;
    // Rebuilt from hour and minute alone, so that no seconds enter the comparison or the saved
    // record.
    startTime = QTime(time->hour(), time->minute());
    // A new start time replaces the end time with one hour later, even if the end was picked by
    // hand before: a start of 15:00 gives an end of 16:00. Teachers who want another length pick
    // the end after the start.
    endTime = addHour(startTime);
    validate();
    refresh();
}

Task<> JonliTestSozlamalarScreen::pickEndTime()
{
    QPointer<JonliTestSozlamalarScreen> self(this);
    Task<std::optional<QTime>> picking = showTimePicker(this, QStringLiteral("Tugash vaqti"), endTime);
    const std::optional<QTime> time = co_await std::move(picking);
    if (!self || !time)
        co_return;
    // Unlike the start, a new end time changes nothing else, so the start the teacher chose is
    // preserved.
    endTime = QTime(time->hour(), time->minute());
    validate();
    refresh();
}

// ---- save

JonliTest JonliTestSozlamalarScreen::buildRecord(const QString &status, std::optional<QDate> day) const
{
    const DateTime start = toDateTime(startDate, startTime);
    const DateTime end = toDateTime(endDate, endTime);
    const double value = price();
    // With retakes off the record allows one attempt, whatever chip was chosen before. With
    // attempts at 5, it stores 5 while retakes are on and 1 while they are off.
    const qint64 maxAttempts = retakeEnabled ? attempts : 1;
    JonliTest test;
    if (jonliTest) {
        // Editing starts from the stored test and replaces the settings named here. The status and
        // day arguments are not used in this branch; they matter for a new test.
        test = jonliTest->copyWith({.startAt = start,
                                    .endAt = end,
                                    .isFree = isFree,
                                    .price = value,
                                    .oneTimePromoEnabled = oneTimePromo,
                                    .comment = m_comment->text().trimmed(),
                                    .forSubscribersOnly = subscribersOnly,
                                    .ballMode = ballMode,
                                    .startMode = startMode,
                                    .shuffleQuestions = shuffleQuestions,
                                    .shuffleVariants = shuffleVariants,
                                    .retakeEnabled = retakeEnabled,
                                    .maxAttempts = maxAttempts,
                                    .allowQuestionNavigation = allowQuestionNavigation});
    } else {
        test.id = testId;
        // showSaveTuri() has already turned away a new test whose trimmed name is empty, so the
        // fallback is not reached on that path.
        test.title = title.value_or(QString()).trimmed();
        test.emoji = QStringLiteral("🎯");
        test.status = status;
        test.startAt = start;
        test.endAt = end;
        test.createdAt = DateTime::now();
        // A schedule date is set only when the status asks for one and a day was picked. It is
        // stored as midnight local time of that day.
        if (status == QLatin1String("scheduled") && day)
            test.scheduledAt = DateTime::local(day->year(), day->month(), day->day());
        test.isFree = isFree;
        test.price = value;
        test.oneTimeReferralEnabled = oneTimePromo;
        test.comment = m_comment->text().trimmed();
        test.forSubscribersOnly = subscribersOnly;
        test.questionCount = questionCount;
        test.ballMode = ballMode;
        // Without a subject store the record keeps the subject it was created with.
        if (auto *subjects = bound<SubjectState>())
            test.subject = subjects->selected();
        // The questions are looked up under this test's id, so they must have been put in the
        // store under the same id before saving.
        test.questions = ContentDataStore::testQuestions().value(testId);
        test.startMode = startMode;
        test.shuffleQuestions = shuffleQuestions;
        test.shuffleVariants = shuffleVariants;
        test.retakeEnabled = retakeEnabled;
        test.maxAttempts = maxAttempts;
        test.allowQuestionNavigation = allowQuestionNavigation;
    }
    // The shuffling and points as set, in the test record's forms: modes while shuffling is on,
    // ranges while marked ranges are chosen, the points of the chosen points mode.
    test.shuffleQMode = shuffleQuestions ? std::optional<qint64>(shuffleQMode) : std::nullopt;
    // Set directly for new and edited tests alike, so nullopt also clears what an edited test held
    // before. With shuffling on in mode 2 both mode and ranges are stored; in mode 1 the mode
    // alone; with shuffling off neither.
    test.shuffleQRanges = shuffleQuestions && shuffleQMode == 2
                              ? std::optional<QList<QuestionRange>>(readQuestionRanges(shuffleQRanges))
                              : std::nullopt;
    test.shuffleVMode = shuffleVariants ? std::optional<qint64>(shuffleVMode) : std::nullopt;
    test.shuffleVRanges = shuffleVariants && shuffleVMode == 2
                              ? std::optional<QList<QuestionRange>>(readQuestionRanges(shuffleVRanges))
                              : std::nullopt;
    // The two points forms exclude each other: mode 1 stores the single value, mode 2 the ranges,
    // and any other mode clears both.
    test.singleBall = ballMode == 1 ? std::optional<double>(readSingleBall(singleBall)) : std::nullopt;
    test.ballRanges =
        ballMode == 2 ? std::optional<QList<BallRange>>(readBallRanges(ballRanges)) : std::nullopt;
    return test;
}

Task<> JonliTestSozlamalarScreen::showSaveTuri()
{
    // An edited test skips this check, because buildRecord() does not write the title in that
    // case.
    if (!isEdit() && title.value_or(QString()).trimmed().isEmpty()) {
        snackError(QStringLiteral("Jonli test nomi topilmadi"));
        co_return;
    }
    validate();
    if (!isValid()) {
        // validate() has only set the message, so a rebuild is needed to bring up the error box.
        refresh();
        co_return;
    }
    // This comes after the time check, so with both wrong the teacher sees the time error first. A
    // free test passes with its price of 0.
    if (!isFree && price() <= 0) {
        snackError(QStringLiteral("Narxni belgilang"));
        co_return;
    }
    if (isEdit()) {
        // An edited test keeps its status, so the choice of save type is skipped. jonliTest is
        // read without a check, which requires that isEdit() holds only when it is set.
        Task<> saving = saveJonliTest(jonliTest->status, std::nullopt);
        co_await std::move(saving);
        co_return;
    }
    QPointer<JonliTestSozlamalarScreen> self(this);
    Task<std::optional<SaveTypePick>> picking =
        pickSaveType(this, tr2(this, QStringLiteral("Saqlash turi"), QStringLiteral("Save type")),
                     [](AppIcon icon, const QString &label, const QColor &color, const QString &status,
                        std::function<void()> tap) -> QWidget * {
                         auto *button = new jonli::JonliTestSaveBtn(icon, label, color);
                         // The button's object name is the status it stands for, which lets it be
                         // found by status.
                         button->setObjectName(status);
                         button->onTap = std::move(tap);
                         return button;
                     });
    const std::optional<SaveTypePick> picked = co_await std::move(picking);
    // If the choice was dismissed or the screen has gone, nothing is stored.
    if (!self || !picked)
        co_return;
    Task<> saving = saveJonliTest(picked->status, picked->day);
    co_await std::move(saving);
}

Task<> JonliTestSozlamalarScreen::saveJonliTest(QString status, std::optional<QDate> day)
{
    // The times are tested again at the point of saving, since on the way here the coroutine may
    // have waited for the save type.
    validate();
    if (!isValid()) {
        refresh();
        co_return;
    }
    JonliTestState *store = bound<JonliTestState>();
    if (!store)
        co_return;
    // Needed for the same reason as in the pickers: storing can take a while, and the screen may
    // be closed before it ends.
    QPointer<JonliTestSozlamalarScreen> self(this);
    // The record is a local of the coroutine, so it stays alive across the wait below. It is also
    // a snapshot: settings changed while saving is under way do not reach it.
    const JonliTest record = buildRecord(status, day);
    Task<std::optional<QString>> saving =
        isEdit() ? store->updateJonliTest(record) : store->addJonliTest(record);
    const std::optional<QString> failure = co_await std::move(saving);
    // When the screen has gone, neither a message nor navigation follows, though the store has
    // already finished its work by then.
    if (!self)
        co_return;
    // A returned string is an error text. The screen stays open with all settings in place, so the
    // teacher can try again.
    if (failure) {
        snackError(QStringLiteral("Xato: ") + *failure);
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (isEdit()) {
        // The anchor is chosen before the pop, because popping may destroy this screen. The
        // message then hangs on the navigator, which remains, or on the window when there is no
        // navigator.
        QWidget *anchor = navigator ? static_cast<QWidget *>(navigator) : window();
        if (navigator)
            navigator->popScreen(this);
        showCheckedSnackBar(anchor, QStringLiteral("Jonli test tahrirlandi"), AppAccent::green,
                            kEditedSnackMs);
        co_return;
    }
    // The same precaution as for editing: after the pops below no member of this screen is read.
    // The status used in the message is the coroutine's own copy.
    QWidget *anchor = navigator ? static_cast<QWidget *>(navigator) : window();
    if (navigator)
        while (navigator->depth() > 1)
            navigator->pop();
    showCheckedSnackBar(anchor, QStringLiteral("Jonli test saqlandi: ") + statusLabel(status),
                        AppAccent::green, kSavedSnackMs);
}
