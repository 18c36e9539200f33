/*
 * Lists the answer keys as cards, opens one on a click and, in select mode, deletes the chosen
 * ones. The state is m_keys (without a value until a load succeeds), m_error, m_selectMode and
 * m_selected; refresh() derives what is visible and enabled from it, and rebuildCards() makes the
 * cards anew. Code that changes the state calls rebuildCards() when the cards are affected, then
 * refresh(). load() and deleteSelected() are coroutines that wait for the ApiService of the bound
 * TestToplamState, and they check after each wait that the screen is still shown before touching
 * it.
 */
#include "screens/courses/test_tekshirish_screen.h"

#include "async/awaiters.h"
#include "screens/courses/test_tekshirish_guruh_screen.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "state/test_toplam_state.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kTestTekshirishTile = 48;
constexpr int kTestTekshirishTileRadius = 14;
constexpr double kTestTekshirishTileTint = 0.12;
constexpr int kTestTekshirishTileIcon = 26;
constexpr int kTestTekshirishCameraIcon = 22;
constexpr int kTestTekshirishCheckIcon = 24;
constexpr int kTestTekshirishCardRadius = 16;
constexpr int kTestTekshirishCardGap = 12;
constexpr QMargins kTestTekshirishCardPadding{14, 14, 14, 14};
constexpr double kTestTekshirishSelectedBorder = 1.5;
constexpr double kTestTekshirishNameSize = 16;
constexpr double kCountsSize = 13;
constexpr double kTestTekshirishDateSize = 12;
constexpr int kDeleteHeight = 48;
constexpr int kTestTekshirishBarIcon = 22;
constexpr int kTestTekshirishSpinner = 32;

// The scanner icon on a square of faint accent.
class ScannerTile : public QWidget {
public:
    explicit ScannerTile(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kTestTekshirishTile, kTestTekshirishTile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kTestTekshirishTileTint));
        painter.drawRoundedRect(QRectF(rect()), kTestTekshirishTileRadius, kTestTekshirishTileRadius);
        // (48 − 26) / 2 = 11 px on each side centres the icon on the tile.
        const double inset = (kTestTekshirishTile - kTestTekshirishTileIcon) / 2.0;
        paintIcon(painter, AppIcon::QrScanner,
                  QRectF(inset, inset, kTestTekshirishTileIcon, kTestTekshirishTileIcon), AppAccent::violet,
                  true);
    }
};

// One key: the tile, its name, its counts and date, and a camera; in select mode a check box in
// front and a red border while selected.
class KeyCard : public QAbstractButton {
public:
    // The mode and the selection are fixed when the card is built. To show a change of either, the
    // screen replaces the card through rebuildCards().
    KeyCard(const AnswerKeySummary &key, bool selectMode, bool selected, QWidget *parent)
        : QAbstractButton(parent), m_selectMode(selectMode), m_selected(selected)
    {
        setObjectName(QStringLiteral("answerKeyCard"));
        setProperty("keyId", key.id);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kTestTekshirishCardPadding);
        row->setSpacing(12);
        if (selectMode) {
            auto *check =
                new IconView(selected ? AppIcon::CheckBox : AppIcon::CheckBoxBlank, kTestTekshirishCheckIcon,
                             selected ? TextTone::Red : TextTone::Secondary, this);
            check->setObjectName(QStringLiteral("keyCheck"));
            row->addWidget(check);
            // Makes the selection part of the button's own state as well, not just of the icon and
            // the border. Outside select mode the card is a plain button.
            setCheckable(true);
            setChecked(selected);
        }
        row->addWidget(new ScannerTile(this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QString name = key.name.value_or(QStringLiteral("Nomsiz"));
        m_name = makeLabel(name, kTestTekshirishNameSize, 700, TextTone::Primary, this);
        m_name->setObjectName(QStringLiteral("keyName"));
        // With no minimum width and an Ignored policy, the label takes whatever width the row
        // leaves. Otherwise a long name would push the card wider instead of being cut.
        m_name->setMinimumWidth(0);
        m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // resizeEvent() overwrites the label's text with the cut one, so the whole name is kept
        // here. Cutting the label's own text again would lose letters for good when the card gets
        // wider.
        m_fullName = name;
        texts->addWidget(m_name);
        QLabel *counts =
            makeLabel(QString::number(key.questionCount.value_or(0)) + QStringLiteral(" ta savol · ") +
                          key.studentCount + QStringLiteral(" ta o'quvchi"),
                      kCountsSize, 400, TextTone::Secondary, this);
        counts->setObjectName(QStringLiteral("keyCounts"));
        texts->addWidget(counts);
        QLabel *date = makeLabel(AnswerKeySummary::fmtDate(key.createdAt), kTestTekshirishDateSize, 400,
                                 TextTone::Secondary, this);
        date->setObjectName(QStringLiteral("keyDate"));
        texts->addWidget(date);
        row->addLayout(texts, 1);
        if (!selectMode)
            row->addWidget(
                new IconView(AppIcon::PhotoCamera, kTestTekshirishCameraIcon, TextTone::Accent, this));
        // Uses the whole name, so a screen reader does not get the one cut with an ellipsis.
        setAccessibleName(name + QStringLiteral(", ") + counts->text());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        const bool marked = m_selectMode && m_selected;
        painter.setPen(marked ? QPen(AppAccent::red, kTestTekshirishSelectedBorder) : QPen(Qt::NoPen));
        painter.setBrush(colors.card);
        // The pen is centred on its path, so half its width, 0.75 px, keeps the red border inside
        // the card. Without a border the fill reaches the edge.
        const double inset = marked ? kTestTekshirishSelectedBorder / 2 : 0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                kTestTekshirishCardRadius, kTestTekshirishCardRadius);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        // One line, cut with an ellipsis.
        m_name->setText(m_name->fontMetrics().elidedText(m_fullName, Qt::ElideRight, m_name->width()));
    }

private:
    bool m_selectMode;
    bool m_selected;
    QLabel *m_name = nullptr;
    QString m_fullName;
};

} // namespace

TestTekshirishScreen::TestTekshirishScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent)
{
    setObjectName(QStringLiteral("TestTekshirishScreen"));
    appBar()->setTitle(QStringLiteral("Test tekshirish"));
    column()->setSpacing(kTestTekshirishCardGap);

    m_refresh = new IconButton(AppIcon::Refresh, kTestTekshirishBarIcon, this);
    m_refresh->setObjectName(QStringLiteral("keysRefresh"));
    m_refresh->setAccessibleName(QStringLiteral("Yangilash"));
    m_refresh->setToolTip(QStringLiteral("Yangilash (F5)"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { load(); });
    appBar()->addAction(m_refresh);
    m_selectButton = new IconButton(AppIcon::Delete, kTestTekshirishBarIcon, this);
    m_selectButton->setObjectName(QStringLiteral("keysSelectMode"));
    // One button both enters and leaves select mode; refresh() changes its icon, tooltip and
    // accessible name to match.
    connect(m_selectButton, &QAbstractButton::clicked, this, [this] { setSelectMode(!m_selectMode); });
    appBar()->addAction(m_selectButton);

    m_errorLabel = makeLabel(QString(), TextStyleName::Body1, this);
    m_errorLabel->setObjectName(QStringLiteral("keysError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    column()->addSpacing(24);
    column()->addWidget(m_errorLabel);
    m_progress = new ProgressRing(kTestTekshirishSpinner, AppAccent::violet, this);
    column()->addWidget(m_progress, 0, Qt::AlignHCenter);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("keysEmpty"));
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 48, 0, 0);
    empty->setSpacing(6);
    for (const QString &line : {QStringLiteral("Hali test tarqatilmagan."),
                                QStringLiteral("\"Test to'plam yozish\"da Saqlash bosing.")}) {
        QLabel *label = makeLabel(line, TextStyleName::Body1, m_empty);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        empty->addWidget(label);
    }
    column()->addWidget(m_empty);

    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("keysList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(kTestTekshirishCardGap);
    column()->addWidget(m_list);
    column()->addStretch();

    m_deleteSelected = new GradientButton;
    m_deleteSelected->setObjectName(QStringLiteral("keysDeleteSelected"));
    m_deleteSelected->setFill(AppAccent::red);
    m_deleteSelected->setIcon(AppIcon::Delete);
    m_deleteSelected->setFixedHeight(kDeleteHeight);
    connect(m_deleteSelected, &QAbstractButton::clicked, this, [this] { deleteSelected(); });
    setFooter(m_deleteSelected, QMargins(20, 8, 20, 16));
    // Has to follow setFooter(), which puts the button into its parent. Hiding that parent in
    // refresh() takes the button and its margins away together.
    m_footer = m_deleteSelected->parentWidget();

    bindStore<TestToplamState>();
    // The first load waits for the store, because api() has nothing to return before it is bound.
    whenBound<TestToplamState>([this](TestToplamState &) { load(); });
    // With neither keys nor an error yet, this shows the progress ring.
    refresh();
}

// Null while no store is bound; load() and deleteSelected() then end without doing anything.
ApiService *TestTekshirishScreen::api() const
{
    TestToplamState *store = bound<TestToplamState>();
    return store ? &store->api() : nullptr;
}

// Fetches the keys, parses and sorts them on a worker, then replaces m_keys or sets m_error. A
// later call overrides an earlier one that is still running.
Task<> TestTekshirishScreen::load()
{
    ApiService *client = api();
    if (!client)
        co_return;
    QPointer<TestTekshirishScreen> self(this);
    // Marks this call as the newest. If load 1 is still waiting when load 2 starts, m_loadSerial
    // becomes 2, and load 1 later finds 1 != 2 and drops its reply, so an old answer cannot
    // replace a newer one. A dropped load does not emit loaded().
    const quint64 serial = ++m_loadSerial;
    // Clearing the error first lets refresh() show the ring, or the earlier list if one was loaded
    // before.
    m_error.reset();
    refresh();
    // Gets a value only if both the request and the parsing succeed, so an empty list from the
    // server is not mistaken for a failure.
    std::optional<QList<AnswerKeySummary>> keys;
    QString failure;
    try {
        json::Json reply = co_await client->fetchAnswerKeys();
        if (!isStillShown(self))
            co_return;
        // Named first: g++ 12 destroys a lambda temporary inside a co_await expression twice.
        auto job = [reply = std::move(reply)] {
            // Works on the reply that was moved into the job and touches nothing of the screen, as
            // it runs on a worker.
            QList<AnswerKeySummary> list = AnswerKeySummary::listFromJson(reply);
            sortNewestFirst(list);
            return list;
        };
        Task<QList<AnswerKeySummary>> reading = async::onWorker(this, std::move(job));
        keys = co_await reading;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Checked again because the second wait, or an exception from either one, leads here without
    // passing the check above.
    if (!isStillShown(self) || serial != m_loadSerial)
        co_return;
    if (keys) {
        m_keys = std::move(*keys);
        // A key deleted elsewhere leaves the selection with it.
        QSet<QString> present;
        for (const AnswerKeySummary &key : std::as_const(*m_keys))
            present.insert(key.id);
        // A load started before select mode may finish while cards are being picked. Without this
        // the count on the delete button would include keys that are no longer listed.
        m_selected.intersect(present);
    } else {
        // The earlier m_keys are kept, but refresh() hides the list as long as an error is set.
        m_error = failure;
    }
    rebuildCards();
    refresh();
    // Sent after a failed load as well, so a receiver cannot take it as a sign of success.
    emit loaded();
}

// Sets every visibility from the state, so it can be called at any time and repeatedly. Exactly
// one of four things shows: the error, the ring while there are no keys yet, the empty note, or
// the list.
void TestTekshirishScreen::refresh()
{
    const bool listed = !m_error && m_keys && !m_keys->isEmpty();
    m_errorLabel->setVisible(m_error.has_value());
    if (m_error)
        m_errorLabel->setText(*m_error);
    m_progress->setVisible(!m_error && !m_keys);
    m_empty->setVisible(!m_error && m_keys && m_keys->isEmpty());
    m_list->setVisible(listed);
    // Hidden in select mode, which turns F5 off too, since keyPressEvent() asks whether this
    // button is visible. No reload can thus be started by hand while cards are being picked or
    // deleted.
    m_refresh->setVisible(listed && !m_selectMode);
    m_selectButton->setVisible(listed);
    m_selectButton->setIcon(m_selectMode ? AppIcon::Close : AppIcon::Delete);
    const QString tip =
        m_selectMode ? QStringLiteral("Bekor qilish") : QStringLiteral("Kartochkalarni o'chirish");
    m_selectButton->setToolTip(tip);
    m_selectButton->setAccessibleName(tip);
    m_footer->setVisible(m_selectMode && listed);
    m_deleteSelected->setText(QStringLiteral("O'chirish (") + QString::number(m_selected.size()) +
                              QLatin1Char(')'));
    m_deleteSelected->setAccessibleName(m_deleteSelected->text());
    // Depends on isBusy(), so refresh() must be called after the busy hold is taken and again
    // after it is released.
    m_deleteSelected->setEnabled(!m_selected.isEmpty() && !isBusy());
}

void TestTekshirishScreen::rebuildCards()
{
    for (QAbstractButton *card : std::as_const(m_cards)) {
        // deleteLater() acts only once control is back in the event loop, so the old cards are
        // hidden first or they would stand beside the new ones. They cannot be deleted on the
        // spot: a click on a card leads here through toggleSelected() while that card is still
        // sending its signal.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    if (!m_keys)
        return;
    for (const AnswerKeySummary &key : std::as_const(*m_keys)) {
        auto *card = new KeyCard(key, m_selectMode, m_selected.contains(key.id), m_list);
        // Captures a copy of the id rather than a reference to the key, because a load or a
        // deletion can change m_keys while the card exists. The key is looked up at the click, and
        // nothing happens if it is gone.
        connect(card, &QAbstractButton::clicked, this, [this, id = key.id] {
            if (m_selectMode) {
                toggleSelected(id);
                return;
            }
            if (!m_keys)
                return;
            for (const AnswerKeySummary &shown : std::as_const(*m_keys))
                if (shown.id == id) {
                    openKey(shown);
                    return;
                }
        });
        m_listLayout->addWidget(card);
        m_cards.append(card);
    }
}

void TestTekshirishScreen::openKey(const AnswerKeySummary &key)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new TestTekshirishGuruhScreen(key));
}

// Leaving select mode forgets the selection. A change is refused while busy, so a running deletion
// keeps its mode until it ends it itself.
void TestTekshirishScreen::setSelectMode(bool on)
{
    if (isBusy() || on == m_selectMode)
        return;
    m_selectMode = on;
    if (!on)
        m_selected.clear();
    rebuildCards();
    refresh();
}

void TestTekshirishScreen::toggleSelected(const QString &keyId)
{
    if (!m_selectMode || isBusy())
        return;
    // remove() returns false when the id was not in the set, so this one test switches the
    // selection either way.
    if (!m_selected.remove(keyId))
        m_selected.insert(keyId);
    rebuildCards();
    refresh();
}

// Asks for confirmation, then deletes the selected keys one after another, taking each card away
// as its request succeeds. A failed request does not stop the rest.
Task<> TestTekshirishScreen::deleteSelected()
{
    ApiService *client = api();
    if (!client || !m_selectMode || m_selected.isEmpty() || isBusy() || !m_keys)
        co_return;
    QPointer<TestTekshirishScreen> self(this);
    const qsizetype count = m_selected.size();
    const bool confirmed = co_await showConfirmDialog(
        this, QStringLiteral("Kartochkalarni o'chirish"),
        QStringLiteral("Belgilangan ") + QString::number(count) +
            QStringLiteral(" ta kartochka o'chirilsinmi? Bu bilan javoblar kalitlari ham serverdan butunlay "
                           "o'chib ketadi."),
        QStringLiteral("Bekor qilish"), QStringLiteral("O'chirish"), true);
    if (!confirmed || !isStillShown(self))
        co_return;
    // Taken only after the dialog, so the screen is not held busy while the question is open. The
    // hold may be refused, and then nothing is deleted.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    // Disables the delete button now that the screen is busy.
    refresh();
    // In the list's order, so that the requests go out as the teacher sees the cards.
    QStringList ids;
    for (const AnswerKeySummary &key : std::as_const(*m_keys))
        if (m_selected.contains(key.id) && !ids.contains(key.id))
            ids << key.id;
    // Selected ids that the list does not contain go last, so none is left out.
    for (const QString &id : std::as_const(m_selected))
        if (!ids.contains(id))
            ids << id;
    int failures = 0;
    // Goes through its own list of ids, so m_keys can shrink during the loop without disturbing
    // it.
    for (const QString &id : std::as_const(ids)) {
        bool deleted = false;
        try {
            co_await client->deleteAnswerKey(id);
            deleted = true;
        } catch (...) {
        }
        // Placed after the try block so that it runs after a success and a failure alike. If the
        // screen is gone, the remaining ids are not sent.
        if (!isStillShown(self))
            co_return;
        if (!deleted) {
            ++failures;
            continue;
        }
        // When the last key goes, refresh() shows the empty note and hides the footer while the
        // loop finishes.
        if (m_keys)
            m_keys->removeIf([&id](const AnswerKeySummary &key) { return key.id == id; });
        rebuildCards();
        refresh();
    }
    // Released before the last refresh(), which would otherwise still see the screen as busy.
    hold.release();
    // Keys that could not be deleted lose their selection too; their cards stay and must be chosen
    // again.
    m_selected.clear();
    m_selectMode = false;
    rebuildCards();
    refresh();
    // If one of three requests fails, two cards disappear and the message begins with 1.
    if (failures > 0)
        showSnackBar(this, QString::number(failures) + QStringLiteral(" ta kartochkani o'chirib bo'lmadi"),
                     SnackKind::Error);
    // Sent once the loop has run to its end, failures included, but not after a refused
    // confirmation or when the screen is gone.
    emit deletionFinished();
}

void TestTekshirishScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 && m_refresh->isVisible()) {
        load();
        return;
    }
    Page::keyPressEvent(event);
}
