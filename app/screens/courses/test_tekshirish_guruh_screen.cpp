/*
 * Shows the stored scan results of one answer key and lets the teacher scan, rescan, delete or
 * send them. load() fetches the results into m_results, or sets m_error, and refresh() turns those
 * two into what is visible and has rebuildRows() make the rows anew. Whether guruh() finds the
 * key's group decides between the two pupil tabs and the plain sheet list, and it is asked again
 * at each refresh. Clicks start coroutines that hold a QPointer to the screen and check it after a
 * co_await before they touch members. A stored change reaches the rows through another load(), not
 * by editing m_results in place.
 */
#include "screens/courses/test_tekshirish_guruh_screen.h"

#include "async/awaiters.h"
#include "screens/courses/live_scan_screen.h"
#include "screens/shared/screen_presence.h"
#include "screens/subscribers/subscriber_look.h"
#include "services/api_service.h"
#include "state/guruh_state.h"
#include "state/test_toplam_state.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/underline_tab_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kSuccess{0x22, 0xC5, 0x5E};
constexpr double kTestTekshirishGuruhTabLabelSize = 13;
constexpr double kTestTekshirishGuruhEmojiSize = 20;
constexpr int kTestTekshirishGuruhBadge = 40;
constexpr double kBadgeLetterSize = 16;
constexpr int kTestTekshirishGuruhCheckIcon = 22;
constexpr int kTestTekshirishGuruhCameraIcon = 22;
constexpr int kTestTekshirishGuruhRowRadius = 14;
constexpr QMargins kRowPadding{14, 14, 14, 14};
constexpr int kTestTekshirishGuruhRowGap = 8;
constexpr double kTestTekshirishGuruhNameSize = 13;
constexpr double kTestTekshirishGuruhLineSize = 11;
constexpr int kQrIcon = 40;
constexpr int kTestTekshirishGuruhSpinner = 32;
constexpr int kDetailRadius = 20;
constexpr double kDetailTitleSize = 16;
constexpr int kFloatingWidth = 170;
constexpr int kFloatingHeight = 48;
constexpr int kFloatingMargin = 20;
// The height of the floating button with its margin above and below: 48 + 2 * 20 = 88. The sheet
// list keeps this much free at its bottom.
constexpr int kFloatingRoom = kFloatingHeight + 2 * kFloatingMargin;
constexpr int kEmptyScanWidth = 200;

// An emoji as an app-bar action.
class EmojiButton : public QAbstractButton {
public:
    EmojiButton(const QString &emoji, QWidget *parent) : QAbstractButton(parent)
    {
        setText(emoji);
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::poppins(kTestTekshirishGuruhEmojiSize));
    }
    // A fixed square that does not measure the glyph: 20 + 20 gives 40 by 40.
    QSize sizeHint() const override
    {
        return QSize(int(kTestTekshirishGuruhEmojiSize) + 20, int(kTestTekshirishGuruhEmojiSize) + 20);
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so the emoji has to be drawn here; no frame
    // or background is painted.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(appColors(this).textPrimary);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The circle in front of a row: the first letter of the first name on the accent gradient, or a
// white check mark on green.
class RowBadge : public QWidget {
public:
    // A missing letter is what selects the green check mark, so a caller passes std::nullopt for a
    // result that exists and a letter for a pupil still to check.
    RowBadge(std::optional<QString> letter, QWidget *parent) : QWidget(parent), m_letter(std::move(letter))
    {
        setFixedSize(kTestTekshirishGuruhBadge, kTestTekshirishGuruhBadge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF box(rect());
        if (!m_letter) {
            painter.setBrush(kSuccess);
            painter.drawEllipse(box);
            // Centres the icon in the circle: (40 - 22) / 2.0 = 9 pixels on each side.
            const double inset = (kTestTekshirishGuruhBadge - kTestTekshirishGuruhCheckIcon) / 2.0;
            paintIcon(painter, AppIcon::Check,
                      QRectF(inset, inset, kTestTekshirishGuruhCheckIcon, kTestTekshirishGuruhCheckIcon),
                      AppAccent::white, true);
            // Without this return the gradient circle would be painted over the check mark, and
            // the empty optional would be dereferenced below.
            return;
        }
        painter.setBrush(AppAccent::brandGradient(box));
        painter.drawEllipse(box);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(kBadgeLetterSize, 700));
        painter.drawText(box, Qt::AlignCenter, *m_letter);
    }

private:
    std::optional<QString> m_letter;
};

// One row of a list: the badge, a name or sheet line over an optional second line, and a camera
// for a pupil still to check.
class ResultRow : public QAbstractButton {
public:
    // The row builds its content from child widgets and leaves the button's own text unset. The
    // letter is passed on to RowBadge, where its absence means a checked result; the camera icon
    // is only a sign, since the whole row is the button.
    ResultRow(std::optional<QString> letter, const QString &title, const std::optional<QString> &line,
              bool camera, QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kRowPadding);
        row->setSpacing(12);
        row->addWidget(new RowBadge(std::move(letter), this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *name = makeLabel(title, kTestTekshirishGuruhNameSize, 600, TextTone::Primary, this);
        name->setObjectName(QStringLiteral("rowTitle"));
        name->setWordWrap(true);
        texts->addWidget(name);
        // The button has no text of its own, so the accessible name is put together from both
        // lines, for example a pupil's name, a comma and the score line.
        QString accessible = title;
        if (line) {
            QLabel *second = makeLabel(*line, kTestTekshirishGuruhLineSize, 400, TextTone::Secondary, this);
            second->setObjectName(QStringLiteral("rowLine"));
            texts->addWidget(second);
            accessible += QStringLiteral(", ") + *line;
        }
        // The stretch of 1 gives the texts all the spare width, which pushes the camera icon to
        // the right edge.
        row->addLayout(texts, 1);
        if (camera)
            row->addWidget(
                new IconView(AppIcon::PhotoCamera, kTestTekshirishGuruhCameraIcon, TextTone::Accent, this));
        setAccessibleName(accessible);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).card);
        painter.drawRoundedRect(QRectF(rect()), kTestTekshirishGuruhRowRadius, kTestTekshirishGuruhRowRadius);
    }
};

// A pupil without a first name gets "?", so the badge is not blank; "ali" gives "A".
QString firstLetter(const Subscriber &student)
{
    return student.firstName.isEmpty() ? QStringLiteral("?") : student.firstName.left(1).toUpper();
}

QVBoxLayout *listLayout(QWidget *holder)
{
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTestTekshirishGuruhRowGap);
    return layout;
}

// Empties a row list before a rebuild. deleteLater() keeps a row alive until control is back in
// the event loop, so a rebuild reached from a row's own signal does not destroy the sender. Until
// then the row is still in its layout, which is why it is hidden at once.
void clearRows(QList<QAbstractButton *> &rows)
{
    for (QAbstractButton *row : std::as_const(rows)) {
        row->hide();
        row->deleteLater();
    }
    rows.clear();
}

GradientButton *scanButton(const QString &name, QWidget *parent)
{
    auto *button = new GradientButton(parent);
    button->setObjectName(name);
    button->setFill(AppAccent::violet);
    button->setIcon(AppIcon::PhotoCamera);
    button->setText(QStringLiteral("Skanerlash"));
    button->setAccessibleName(button->text());
    button->setFixedHeight(kFloatingHeight);
    return button;
}

// None stands for a dialog closed without either action, and the callers then do nothing.
enum class DetailChoice { None, Delete, Rescan };

// The texts are made ready by the caller, so the same dialog serves a pupil's result and a
// sheet's. The count is used twice: on its own line and as the second half of the score.
struct DetailLines {
    QString title;
    std::optional<QString> titul; // group mode only
    QString count;
    QString correct;
    QString rescanLabel;
    bool canDelete = true;
};

// The detail of one result; completes with what the teacher chose.
Task<DetailChoice> showResultDetail(QWidget *anchor, DetailLines lines)
{
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(QStringLiteral("resultDetail"));
    layer->setCardRadius(kDetailRadius);
    QVBoxLayout *column = layer->cardLayout();
    QLabel *title = makeLabel(lines.title, kDetailTitleSize, 700, TextTone::Primary, layer->card());
    title->setObjectName(QStringLiteral("detailTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    if (lines.titul) {
        QLabel *titul =
            makeLabel(QStringLiteral("Titul raqami: ") + *lines.titul, TextStyleName::Body1, layer->card());
        titul->setObjectName(QStringLiteral("detailTitul"));
        column->addWidget(titul);
    }
    QLabel *count =
        makeLabel(QStringLiteral("Javoblar soni: ") + lines.count, TextStyleName::Body1, layer->card());
    count->setObjectName(QStringLiteral("detailCount"));
    column->addWidget(count);
    // With correct "12" and count "20" the label ends in "12 / 20".
    QLabel *correct =
        makeLabel(QStringLiteral("To'g'ri javoblar: ") + lines.correct + QStringLiteral(" / ") + lines.count,
                  14, 700, TextTone::Accent, layer->card());
    correct->setObjectName(QStringLiteral("detailCorrect"));
    column->addWidget(correct);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    // The click handlers write to this local by reference. It lives in the coroutine frame, so it
    // survives the suspension at exec() and holds the choice when the coroutine resumes.
    DetailChoice choice = DetailChoice::None;
    if (lines.canDelete) {
        auto *remove = new DialogAction(QStringLiteral(u"\U0001F5D1\uFE0F O'chirish"), true, layer->card());
        remove->setObjectName(QStringLiteral("detailDelete"));
        QObject::connect(remove, &QPushButton::clicked, layer, [layer, &choice] {
            choice = DetailChoice::Delete;
            // Closing the layer is what lets exec() finish, so the choice has to be set before it.
            layer->close();
        });
        actions->addWidget(remove);
    }
    auto *rescan = new DialogAction(QStringLiteral(u"\U0001F504 ") + lines.rescanLabel, false, layer->card());
    rescan->setObjectName(QStringLiteral("detailRescan"));
    QObject::connect(rescan, &QPushButton::clicked, layer, [layer, &choice] {
        choice = DetailChoice::Rescan;
        layer->close();
    });
    actions->addWidget(rescan);
    column->addLayout(actions);
    co_await layer->exec();
    co_return choice;
}

} // namespace

// Builds the widgets of both modes once; refresh() later shows the ones that fit. The key is moved
// into m_key first, so the body has to read m_key and not the parameter.
TestTekshirishGuruhScreen::TestTekshirishGuruhScreen(AnswerKeySummary key, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_key(std::move(key))
{
    setObjectName(QStringLiteral("TestTekshirishGuruhScreen"));
    // The title is the key's name, which is data, so plain text keeps characters that look like
    // markup as they are.
    appBar()->title()->setTextFormat(Qt::PlainText);
    appBar()->setTitle(m_key.name.value_or(QStringLiteral("Test tekshirish")));
    auto *send = new EmojiButton(QStringLiteral(u"\U0001F4E4"), this);
    send->setObjectName(QStringLiteral("checkingSend"));
    send->setToolTip(QStringLiteral("Test natijalarini yuborish"));
    // The button's text is just an emoji, so the accessible name repeats the words of the tooltip.
    send->setAccessibleName(send->toolTip());
    m_send = send;
    connect(m_send, &QAbstractButton::clicked, this, &TestTekshirishGuruhScreen::sendResults);
    appBar()->addAction(m_send);

    m_tabs = new UnderlineTabBar(this);
    m_tabs->setObjectName(QStringLiteral("checkingTabs"));
    m_tabs->setFont(AppFonts::poppins(kTestTekshirishGuruhTabLabelSize, 700));
    m_tabs->addTab(QStringLiteral("Tekshirilmagan"));
    m_tabs->addTab(QStringLiteral("Tekshirilgan"));
    m_tabs->setAccessibleName(QStringLiteral("Tekshirish holati"));
    // Connected after the tabs are added, because QTabBar emits currentChanged for the first tab
    // it gets, and refresh() uses widgets that do not exist yet at that point.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { refresh(); });
    setHeader(m_tabs);

    column()->setSpacing(12);
    m_errorLabel = makeLabel(QString(), TextStyleName::Body1, this);
    m_errorLabel->setObjectName(QStringLiteral("checkingError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    column()->addWidget(m_errorLabel);
    m_progress = new ProgressRing(kTestTekshirishGuruhSpinner, AppAccent::violet, this);
    column()->addWidget(m_progress, 0, Qt::AlignHCenter);

    m_groupBody = new QWidget(this);
    m_groupBody->setObjectName(QStringLiteral("checkingGroupBody"));
    auto *group = new QVBoxLayout(m_groupBody);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(12);
    m_search = new AppTextField(AppIcon::Search, m_groupBody);
    m_search->setObjectName(QStringLiteral("checkingSearch"));
    m_search->setHint(QStringLiteral("O'quvchi ism-familiyasini qidirish..."));
    m_search->edit()->setAccessibleName(QStringLiteral("O'quvchi ism-familiyasini qidirish..."));
    connect(m_search->edit(), &QLineEdit::textChanged, this, &TestTekshirishGuruhScreen::setQuery);
    group->addWidget(m_search);
    m_uncheckedPage = new QWidget(m_groupBody);
    m_uncheckedPage->setObjectName(QStringLiteral("checkingUncheckedPage"));
    m_uncheckedLayout = listLayout(m_uncheckedPage);
    m_uncheckedEmpty =
        makeLabel(QStringLiteral("Barcha o'quvchilar tekshirildi"), TextStyleName::Body2, m_uncheckedPage);
    m_uncheckedEmpty->setObjectName(QStringLiteral("checkingUncheckedEmpty"));
    m_uncheckedEmpty->setAlignment(Qt::AlignHCenter);
    // The spacing and the empty label stay behind the rows: rebuildRows() inserts rows by index
    // from 0, ahead of these two items. The checked page is built the same way.
    m_uncheckedLayout->addSpacing(24);
    m_uncheckedLayout->addWidget(m_uncheckedEmpty);
    group->addWidget(m_uncheckedPage);
    m_checkedPage = new QWidget(m_groupBody);
    m_checkedPage->setObjectName(QStringLiteral("checkingCheckedPage"));
    m_checkedLayout = listLayout(m_checkedPage);
    m_checkedEmpty =
        makeLabel(QStringLiteral("Hali hech kim tekshirilmagan"), TextStyleName::Body2, m_checkedPage);
    m_checkedEmpty->setObjectName(QStringLiteral("checkingCheckedEmpty"));
    m_checkedEmpty->setAlignment(Qt::AlignHCenter);
    m_checkedLayout->addSpacing(24);
    m_checkedLayout->addWidget(m_checkedEmpty);
    group->addWidget(m_checkedPage);
    column()->addWidget(m_groupBody);

    m_sheetBody = new QWidget(this);
    m_sheetBody->setObjectName(QStringLiteral("checkingSheetBody"));
    auto *sheets = new QVBoxLayout(m_sheetBody);
    // The bottom margin lets the last sheet scroll clear of the floating button. The group body
    // needs none, as the button is hidden in that mode.
    sheets->setContentsMargins(0, 0, 0, kFloatingRoom);
    sheets->setSpacing(kTestTekshirishGuruhRowGap);
    m_sheetEmpty = new QWidget(m_sheetBody);
    m_sheetEmpty->setObjectName(QStringLiteral("checkingSheetEmpty"));
    auto *empty = new QVBoxLayout(m_sheetEmpty);
    empty->setContentsMargins(0, 48, 0, 0);
    empty->setSpacing(10);
    empty->addWidget(new IconView(AppIcon::QrScanner, kQrIcon, TextTone::Hint, m_sheetEmpty), 0,
                     Qt::AlignHCenter);
    QLabel *none = makeLabel(QStringLiteral("Hali hech qanday varaq skaner qilinmagan."),
                             TextStyleName::Body1, m_sheetEmpty);
    none->setAlignment(Qt::AlignHCenter);
    none->setWordWrap(true);
    empty->addWidget(none);
    QLabel *hint =
        makeLabel(QStringLiteral("Har bir skaner varaqdagi titul raqami bilan avtomatik saqlanadi."),
                  TextStyleName::Caption, m_sheetEmpty);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    empty->addWidget(hint);
    m_emptyScan = scanButton(QStringLiteral("checkingEmptyScan"), m_sheetEmpty);
    m_emptyScan->setFixedWidth(kEmptyScanWidth);
    connect(m_emptyScan, &QAbstractButton::clicked, this, [this] { scanSheets(); });
    empty->addSpacing(8);
    empty->addWidget(m_emptyScan, 0, Qt::AlignHCenter);
    sheets->addWidget(m_sheetEmpty);
    m_sheetList = new QWidget(m_sheetBody);
    m_sheetList->setObjectName(QStringLiteral("checkingSheetList"));
    m_sheetLayout = listLayout(m_sheetList);
    sheets->addWidget(m_sheetList);
    column()->addWidget(m_sheetBody);
    column()->addStretch();

    // A child of the screen itself and in no layout, so it does not scroll with the column;
    // placeFloatingScan() has to position it.
    m_floatingScan = scanButton(QStringLiteral("checkingFloatingScan"), this);
    m_floatingScan->setFixedWidth(kFloatingWidth);
    connect(m_floatingScan, &QAbstractButton::clicked, this, [this] { scanSheets(); });

    bindStore<TestToplamState>();
    // The mode hangs on whether this store has the key's group, so it is bound together with
    // refresh(), which picks the mode again.
    bindStore<GuruhState>(&TestTekshirishGuruhScreen::refresh);
    // Loading needs the API that this store holds, so it waits for the binding. The refresh()
    // below sets the look for the time before results arrive: with neither results nor an error,
    // the progress ring shows.
    whenBound<TestToplamState>([this](TestToplamState &) { load(); });
    refresh();
}

// Null while the store is not bound; load() and deleteResult() check for that and give up quietly.
ApiService *TestTekshirishGuruhScreen::api() const
{
    TestToplamState *store = bound<TestToplamState>();
    return store ? &store->api() : nullptr;
}

// Empty when the key names no group, the group store is not bound or the store does not find the
// id. Each of these puts the screen in sheet mode. The group is looked up at each call, so two
// calls can differ if the store has changed between them.
std::optional<Guruh> TestTekshirishGuruhScreen::guruh() const
{
    GuruhState *store = bound<GuruhState>();
    if (!store || !m_key.guruhId)
        return std::nullopt;
    return store->find(*m_key.guruhId);
}

// Filters by id, sorts, then applies the query. No id list lets all pupils through, while an empty
// list lets none through. The query must already be lower-cased, as setQuery() makes it, since it
// is compared with lower-cased names: "ali" keeps "vali karimov".
QList<Subscriber> TestTekshirishGuruhScreen::pupilsInScope(const Guruh &guruh,
                                                           const std::optional<QStringList> &studentIds,
                                                           const QString &query)
{
    QList<Subscriber> pupils;
    for (const Subscriber &student : guruh.students)
        if (!studentIds || studentIds->contains(student.id))
            pupils.append(student);
    // The stable sort leaves pupils with equal names in the group's order, so their rows do not
    // swap places between rebuilds.
    std::stable_sort(pupils.begin(), pupils.end(), [](const Subscriber &a, const Subscriber &b) {
        return subscribers::lowerFullName(a) < subscribers::lowerFullName(b);
    });
    if (!query.isEmpty())
        pupils.removeIf(
            [&query](const Subscriber &s) { return !subscribers::lowerFullName(s).contains(query); });
    return pupils;
}

// Sheets 7, none, 3 come out as none, 3, 7. The sort is stable, so two scans of the same sheet
// stay in the order the results came in.
QList<StoredScanResult> TestTekshirishGuruhScreen::sortedBySheet(QList<StoredScanResult> results)
{
    std::stable_sort(results.begin(), results.end(),
                     [](const StoredScanResult &a, const StoredScanResult &b) {
                         return a.titleNumber.value_or(0) < b.titleNumber.value_or(0);
                     });
    return results;
}

// Fetches the results and parses them on a worker. Earlier results stay in m_results meanwhile, so
// a reload keeps the rows on screen instead of the ring. loaded() is emitted after a success and
// after a failure, but not when there is no API or a newer load has taken over.
Task<> TestTekshirishGuruhScreen::load()
{
    ApiService *client = api();
    if (!client)
        co_return;
    QPointer<TestTekshirishGuruhScreen> self(this);
    // Marks this call as the newest. If load 1 is still waiting when load 2 starts, load 1 later
    // finds 1 != 2 and drops its answer, so a late reply cannot overwrite a newer one.
    const quint64 serial = ++m_loadSerial;
    m_error.reset();
    refresh();
    std::optional<QList<StoredScanResult>> results;
    QString failure;
    try {
        json::Json reply = co_await client->getScanResults(m_key.id);
        // The screen may have gone during the request, and the worker call below uses this.
        if (!isStillShown(self))
            co_return;
        // Named first: g++ 12 destroys a lambda temporary inside a co_await expression twice.
        auto job = [reply = std::move(reply)] { return StoredScanResult::listFromJson(reply); };
        Task<QList<StoredScanResult>> reading = async::onWorker(this, std::move(job));
        results = co_await reading;
    } catch (...) {
        // The handler only keeps the text; it goes into m_error below, once the screen is known to
        // be there and this load to be the newest.
        failure = errorText(std::current_exception());
    }
    // The order matters: m_loadSerial is a member and may be read only after the screen is known
    // to be there.
    if (!isStillShown(self) || serial != m_loadSerial)
        co_return;
    if (results)
        m_results = std::move(*results);
    else
        m_error = failure;
    refresh();
    emit loaded();
}

// Brings visibility in line with the state. An error wins and hides both bodies even if older
// results are kept; with neither error nor results the ring shows; otherwise exactly one body
// does. Call it after changing m_error or m_results.
void TestTekshirishGuruhScreen::refresh()
{
    const bool group = isGroupMode();
    m_tabs->setVisible(group);
    m_floatingScan->setVisible(!group);
    m_errorLabel->setVisible(m_error.has_value());
    if (m_error)
        m_errorLabel->setText(*m_error);
    m_progress->setVisible(!m_error && !m_results);
    const bool body = !m_error && m_results;
    m_groupBody->setVisible(group && body);
    m_sheetBody->setVisible(!group && body);
    rebuildRows();
    placeFloatingScan();
}

// Makes all rows anew from m_results, the group, the query and the current tab. Both tabs are
// filled whichever is shown, so their empty labels are right too. In group mode only pupils in
// scope get a row, so a result of someone else does not appear.
void TestTekshirishGuruhScreen::rebuildRows()
{
    clearRows(m_uncheckedRows);
    clearRows(m_checkedRows);
    clearRows(m_sheetRows);
    if (!m_results)
        return;
    const std::optional<Guruh> group = guruh();
    if (group) {
        const QHash<QString, StoredScanResult> byPupil = resultsByPupil(*m_results);
        for (const Subscriber &pupil : pupilsInScope(*group, m_key.studentIds, m_query)) {
            const auto found = byPupil.constFind(pupil.id);
            if (found == byPupil.cend()) {
                auto *row =
                    new ResultRow(firstLetter(pupil), pupil.fullName(), std::nullopt, true, m_uncheckedPage);
                row->setObjectName(QStringLiteral("uncheckedRow"));
                row->setProperty("studentId", pupil.id);
                // The id is copied into the handler because pupil refers into a temporary list
                // that is gone after the loop.
                connect(row, &QAbstractButton::clicked, this, [this, id = pupil.id] { scanPupil(id); });
                // The number of rows added so far is the next index: the first goes to 0, the
                // second to 1. Old rows awaiting deletion, the spacing and the empty label are
                // pushed behind them.
                m_uncheckedLayout->insertWidget(int(m_uncheckedRows.size()), row);
                m_uncheckedRows.append(row);
            } else {
                // A missing number counts as 0, so a result with neither value reads 0/0.
                const QString line = QStringLiteral("Titul: ") + found->titleText() +
                                     QStringLiteral("  ·  ") + QString::number(found->correct.value_or(0)) +
                                     QLatin1Char('/') + QString::number(found->gradable.value_or(0)) +
                                     QStringLiteral(" to'g'ri");
                auto *row = new ResultRow(std::nullopt, pupil.fullName(), line, false, m_checkedPage);
                row->setObjectName(QStringLiteral("checkedRow"));
                row->setProperty("studentId", pupil.id);
                connect(row, &QAbstractButton::clicked, this, [this, id = pupil.id] { showPupilResult(id); });
                m_checkedLayout->insertWidget(int(m_checkedRows.size()), row);
                m_checkedRows.append(row);
            }
        }
        const bool checkedTab = m_tabs->currentIndex() == Checked;
        m_uncheckedPage->setVisible(!checkedTab);
        m_checkedPage->setVisible(checkedTab);
        m_uncheckedEmpty->setVisible(m_uncheckedRows.isEmpty());
        m_checkedEmpty->setVisible(m_checkedRows.isEmpty());
        return;
    }
    const QList<StoredScanResult> sorted = sortedBySheet(*m_results);
    for (const StoredScanResult &result : sorted) {
        auto *row = new ResultRow(std::nullopt, QStringLiteral("Titul: ") + result.titleText(),
                                  result.scoreText() + QStringLiteral(" to'g'ri"), false, m_sheetList);
        row->setObjectName(QStringLiteral("sheetRow"));
        // The handler holds its own copy of the result, so the click does not depend on m_results,
        // which a reload replaces.
        connect(row, &QAbstractButton::clicked, this, [this, result] { showSheetResult(result); });
        m_sheetLayout->addWidget(row);
        m_sheetRows.append(row);
    }
    m_sheetEmpty->setVisible(sorted.isEmpty());
    m_sheetList->setVisible(!sorted.isEmpty());
}

// "  Ali " becomes "ali", the form pupilsInScope() compares with. A change of outer spaces or case
// alone leaves the query equal and skips the rebuild. The query does not affect which body is
// visible, so rebuildRows() is enough.
void TestTekshirishGuruhScreen::setQuery(const QString &text)
{
    const QString query = text.trimmed().toLower();
    if (query == m_query)
        return;
    m_query = query;
    rebuildRows();
}

void TestTekshirishGuruhScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeFloatingScan();
}

// Puts the button 20 pixels from the right and bottom edges: in a screen of 900 by 600 its corner
// is at 710, 532. raise() keeps it above its sibling widgets.
void TestTekshirishGuruhScreen::placeFloatingScan()
{
    m_floatingScan->move(width() - kFloatingWidth - kFloatingMargin,
                         height() - kFloatingHeight - kFloatingMargin);
    m_floatingScan->raise();
}

// Takes the id by value because the coroutine outlives the click, and the row whose handler held
// the id may be deleted while the scanner is open.
Task<> TestTekshirishGuruhScreen::scanPupil(QString studentId)
{
    const std::optional<Guruh> group = guruh();
    Navigator *navigator = Navigator::of(this);
    // m_scanning is shared with scanSheets(), so a second click cannot open another scanner on top
    // of the first.
    if (!group || !navigator || m_scanning)
        co_return;
    // The iterator points into the local group, which lives in the coroutine frame and so stays
    // valid while the scanner is built.
    const auto pupil = std::find_if(group->students.cbegin(), group->students.cend(),
                                    [&studentId](const Subscriber &s) { return s.id == studentId; });
    if (pupil == group->students.cend())
        co_return;
    QPointer<TestTekshirishGuruhScreen> self(this);
    m_scanning = true;
    const QVariant outcome = co_await navigator->pushForResult(
        new LiveScanScreen(m_key.raw, pupil->id, pupil->fullName(), m_key.guruhId));
    if (!isStillShown(self))
        co_return;
    m_scanning = false;
    // The back arrow changes nothing; a sheet that reached the result screen is stored by now.
    if (!outcome.toBool())
        co_return;
    // Moves to the tab where the pupil should now be; load() then brings in the result itself.
    m_tabs->setCurrentIndex(Checked);
    load();
}

// Unlike scanPupil(), this ignores the outcome and reloads however the scanner was left, so sheets
// stored in the meantime show up.
Task<> TestTekshirishGuruhScreen::scanSheets()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || m_scanning)
        co_return;
    QPointer<TestTekshirishGuruhScreen> self(this);
    m_scanning = true;
    co_await navigator->pushForResult(new LiveScanScreen(m_key.raw));
    if (!isStillShown(self))
        co_return;
    m_scanning = false;
    load();
}

// Looks the result up by pupil at the time of the click and does nothing if the group or the
// result is gone. The same id then serves for the rescan and as the key for deletion.
Task<> TestTekshirishGuruhScreen::showPupilResult(QString studentId)
{
    const std::optional<Guruh> group = guruh();
    if (!group || !m_results)
        co_return;
    const QHash<QString, StoredScanResult> byPupil = resultsByPupil(*m_results);
    const auto found = byPupil.constFind(studentId);
    if (found == byPupil.cend())
        co_return;
    const StoredScanResult result = *found;
    QString fullName;
    for (const Subscriber &student : group->students)
        if (student.id == studentId)
            fullName = student.fullName();
    QPointer<TestTekshirishGuruhScreen> self(this);
    DetailLines lines;
    // The name stored with the result comes first; the group's name fills in when it is missing or
    // empty. The question before deleting uses the group's name in both cases.
    lines.title = result.studentName && !result.studentName->isEmpty() ? *result.studentName : fullName;
    lines.titul = result.titleText();
    lines.count = QString::number(result.gradable.value_or(0));
    lines.correct = QString::number(result.correct.value_or(0));
    lines.rescanLabel = QStringLiteral("Qayta tekshirish");
    const DetailChoice choice = co_await showResultDetail(this, lines);
    if (!isStillShown(self))
        co_return;
    if (choice == DetailChoice::Rescan)
        scanPupil(studentId);
    else if (choice == DetailChoice::Delete)
        deleteResult(studentId,
                     fullName +
                         QStringLiteral(" natijasi o'chiriladi va u qayta \"Tekshirilmagan\" ro'yxatiga "
                                        "qaytadi. Davom etilsinmi?"));
}

// The title already holds the sheet number, so titul is left unset and its line is not shown.
Task<> TestTekshirishGuruhScreen::showSheetResult(StoredScanResult result)
{
    QPointer<TestTekshirishGuruhScreen> self(this);
    DetailLines lines;
    lines.title = QStringLiteral("Titul: ") + result.titleText();
    lines.count = QString::number(result.gradable.value_or(0));
    lines.correct = QString::number(result.correct.value_or(0));
    lines.rescanLabel = QStringLiteral("Qayta skaner qilish");
    // A result without a sheet number has nothing to name it by on the backend.
    lines.canDelete = result.titleNumber.has_value();
    const DetailChoice choice = co_await showResultDetail(this, lines);
    if (!isStillShown(self))
        co_return;
    if (choice == DetailChoice::Rescan)
        scanSheets();
    else if (choice == DetailChoice::Delete && result.titleNumber)
        deleteResult(QString::number(*result.titleNumber),
                     QStringLiteral("Titul ") + result.titleText() +
                         QStringLiteral(" natijasi o'chiriladi. Davom etilsinmi?"));
}

// Asks, deletes on the backend, then reloads. The key is a pupil's id in group mode and the sheet
// number as text otherwise. On a failure the rows stay as they are and a snack bar tells why.
Task<> TestTekshirishGuruhScreen::deleteResult(QString resultKey, QString confirmText)
{
    ApiService *client = api();
    if (!client || isBusy())
        co_return;
    QPointer<TestTekshirishGuruhScreen> self(this);
    const bool confirmed =
        co_await showConfirmDialog(this, QStringLiteral("Natijani o'chirish"), confirmText,
                                   QStringLiteral("Bekor qilish"), QStringLiteral("O'chirish"), true);
    if (!confirmed || !isStillShown(self))
        co_return;
    // Taken only after the answer, so the screen is not held busy while the question is open.
    // Something else may have become busy by then, hence the second check.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    std::optional<QString> failure;
    try {
        co_await client->deleteScanResult(m_key.id, resultKey);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    // Released before the snack bar or the reload, because the request it covered is over.
    hold.release();
    if (failure) {
        showSnackBar(this, QStringLiteral("O'chirishda xatolik: ") + *failure, SnackKind::Error);
        co_return;
    }
    load();
}

// Collects the counts from m_results for the screen to open; before the first successful load they
// are simply empty. In group mode counts go by pupil id, and a result lacking the id or the count
// adds nothing. Otherwise they go by sheet number as text.
TestNatijasiScreen::Args TestTekshirishGuruhScreen::natijaArgs() const
{
    TestNatijasiScreen::Args args;
    args.subjectName = m_key.name.value_or(QString());
    args.questionCount = int(m_key.questionCount.value_or(0));
    const QList<StoredScanResult> results = m_results.value_or(QList<StoredScanResult>());
    if (const std::optional<Guruh> group = guruh()) {
        args.guruh = *group;
        for (const StoredScanResult &result : results)
            if (result.studentId && result.correct)
                args.correctCounts.insert(*result.studentId, int(*result.correct));
        return args;
    }
    for (const StoredScanResult &result : results) {
        // A result without a number has no key to be listed under, so it is left out.
        if (!result.titleNumber)
            continue;
        const int number = int(*result.titleNumber);
        // One row per sheet: a sheet scanned twice is still one pupil's.
        if (!args.titulNumbers.contains(number))
            args.titulNumbers.append(number);
        // A sheet without a count is still listed above; it only gets no entry here. Sheet 5 with
        // 12 correct gives the number 5 and the pair "5", 12.
        if (result.correct)
            args.correctCounts.insert(QString::number(number), int(*result.correct));
    }
    return args;
}

// The arguments are built at the click, so the opened screen gets the results as they stand then.
// Without a navigator nothing happens.
void TestTekshirishGuruhScreen::sendResults()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new TestNatijasiScreen(natijaArgs()));
}
