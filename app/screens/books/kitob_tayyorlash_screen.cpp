/*
 * Runs the page where a workbook is put together: its name, its list of topics, the binding margin
 * and the placement of the answers. Topics are shared objects kept in a list that runs parallel to
 * a list of text controllers with their typed names, so an insertion, removal or move has to be
 * made in both. build() creates the fixed widgets once, rebuildRows() replaces the topic rows, and
 * refreshState() updates the parts that depend on flags; settingsChanged(), topicsChanged() and
 * countChanged() combine these with the unsaved mark and a new page estimate. From here the user
 * goes on to the topic settings, the template library or the preview, and leaving with unsaved
 * changes raises a question first.
 */
#include "screens/books/kitob_tayyorlash_screen.h"

#include "screens/books/kitob_kutubxona_screen.h"
#include "screens/books/kitob_mavzu_sozlash_screen.h"
#include "screens/books/kitob_preview_screen.h"
#include "screens/contents/reorder_list.h"
#include "screens/courses/misollar_shared.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"
#include "widgets/arith_controls.h"
#include "widgets/dialogs.h"
#include "widgets/field_look.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kKitobTayyorlashBadgeSize = 32;
constexpr double kKitobTayyorlashBadgeTextSize = 13;
constexpr int kKitobTayyorlashCardRadius = 14;
constexpr int kKitobTayyorlashCardPadding = 14;
constexpr double kSummarySize = 11.5;
constexpr double kKitobTayyorlashStatusSize = 13;
constexpr double kKitobTayyorlashNoteSize = 11.5;
constexpr double kPagesSize = 15;
constexpr int kKitobTayyorlashEmojiTile = 34;
constexpr int kSettingsWidth = 120;
const QColor kWarningColor(0xF9, 0x73, 0x16);

const QString kNotAllConfigured =
    QStringLiteral("Kitob yaratish uchun avval BARCHA mavzularni \"Sozlash\" orqali saqlang");
const QString kSaveNeedsConfigured =
    QStringLiteral("Saqlash uchun avval BARCHA mavzularni \"Sozlash\" orqali saqlang");
const QString kNeedName = QStringLiteral("Kitob nomini kiriting");

void kitobTayyorlashSnack(QWidget *anchor, const QString &text)
{
    showSnackBar(anchor, text, SnackKind::Info, kLongSnackMs);
}

// A rounded card in the card colour with a divider border, for a row or a settings block.
class KitobTintedCard : public QWidget {
public:
    explicit KitobTintedCard(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(QPen(colors.divider, 1));
        painter.setBrush(colors.card);
        // A pen one unit wide is centred on its path, so the half-unit inset keeps the border
        // inside the widget: at width 100 the path runs from 0.5 to 99.5 and the line covers 0 to
        // 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kKitobTayyorlashCardRadius,
                                kKitobTayyorlashCardRadius);
    }
};

// The topic's number in a violet circle.
class KitobTayyorlashNumberBadge : public QWidget {
public:
    // The number is fixed for the life of the badge. After a move or a deletion the rows are built
    // again, which is how the numbering stays correct.
    explicit KitobTayyorlashNumberBadge(int number, QWidget *parent = nullptr)
        : QWidget(parent), m_number(number)
    {
        setFixedSize(kKitobTayyorlashBadgeSize, kKitobTayyorlashBadgeSize);
        setAccessibleName(QString::number(number) + QStringLiteral("-mavzu"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::violet);
        painter.drawEllipse(rect());
        // The pen was off so that the circle has no outline; it has to be set again here or the
        // number would not be drawn.
        painter.setPen(Qt::white);
        painter.setFont(AppFonts::poppins(kKitobTayyorlashBadgeTextSize, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// A small square tile with an emoji that grows under the mouse.
HoverScale *emojiIconButton(const QString &emoji, const QString &tooltip, std::function<void()> onTap)
{
    auto *tile = new KitobTintedCard;
    tile->setFixedSize(kKitobTayyorlashEmojiTile, kKitobTayyorlashEmojiTile);
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel *face = makeLabel(emoji, 15, 400, TextTone::Primary);
    face->setAlignment(Qt::AlignCenter);
    line->addWidget(face);
    auto *button = new HoverScale(tile);
    button->setToolTip(tooltip);
    // The face holds nothing but an emoji, so the tooltip text doubles as the name given to
    // accessibility tools.
    button->setAccessibleName(tooltip);
    button->onTap = std::move(onTap);
    return button;
}

QWidget *kitobTayyorlashSwitchLine(QLabel *status, SwipeToggle *toggle)
{
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    status->setWordWrap(true);
    // The status text takes all the spare width and wraps, while the switch keeps its own size at
    // the right.
    line->addWidget(status, 1);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return holder;
}

// Pointers into a card that is already on the page. The widgets belong to their Qt parents, so the
// holder of this struct must not delete them.
struct SwitchCard {
    QVBoxLayout *inside;
    QLabel *status;
    SwipeToggle *toggle;
};

// A titled card that opens with a status line and its switch, named `<name>Status` and
// `<name>Toggle`; the caller adds the rest of the card to `inside`.
SwitchCard switchCard(QVBoxLayout *column, const QString &title, const QString &name,
                      std::function<void(bool)> onChanged)
{
    column->addWidget(sectionLabel(title));
    auto *box = new KitobTintedCard;
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(kKitobTayyorlashCardPadding, kKitobTayyorlashCardPadding,
                               kKitobTayyorlashCardPadding, kKitobTayyorlashCardPadding);
    inside->setSpacing(8);
    // The text is empty at first; refreshState() writes it, because it depends on the current
    // value of the flag.
    QLabel *status = makeLabel(QString(), kKitobTayyorlashStatusSize, 600, TextTone::Primary);
    status->setObjectName(name + QStringLiteral("Status"));
    auto *toggle = new SwipeToggle;
    toggle->setObjectName(name + QStringLiteral("Toggle"));
    toggle->setAccessibleName(title);
    toggle->onChanged = std::move(onChanged);
    inside->addWidget(kitobTayyorlashSwitchLine(status, toggle));
    column->addWidget(box);
    return {inside, status, toggle};
}

// One decimal is always printed, so 2 reads "2.0 sm" and the label keeps its form from step to
// step.
QString widthText(double cm)
{
    return QString::number(cm, 'f', 1) + QStringLiteral(" sm");
}

} // namespace

// The parts of the page that change in place, without rebuilding the page.
class KitobTayyorlashScreen::Parts {
public:
    // These pointers do not own their widgets. build() fills them, apart from widthRow, and
    // refreshState() uses them without checks, so build() has to come first.
    QLabel *pages = nullptr;
    CountInputRow *count = nullptr;
    QLineEdit *bookName = nullptr;
    QLabel *bindingStatus = nullptr;
    SwipeToggle *bindingToggle = nullptr;
    // Null while the binding margin is off. The row is created anew by refreshState() inside
    // widthHolder, which stays in place.
    QWidget *widthRow = nullptr;
    QVBoxLayout *widthHolder = nullptr;
    QLabel *answersStatus = nullptr;
    QLabel *answersNote = nullptr;
    SwipeToggle *answersToggle = nullptr;
    QLabel *warning = nullptr;
    // The outer widget receives the tap and the inner one draws the button; refreshState() enables
    // and disables both.
    HoverScale *create = nullptr;
    GradientButton *createFace = nullptr;
};

// The order matters: rebuildRows() needs a controller for every topic and the holder made by
// build(), and refreshState() needs the widgets from build(). The first page estimate waits until
// the API service is bound.
KitobTayyorlashScreen::KitobTayyorlashScreen(QWidget *parent)
    : PremiumScaffold(QStringLiteral("Kitob tayyorlash"), parent), m_parts(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("KitobTayyorlashScreen"));
    bindStore<ApiService>();
    m_bookName = new TextController(QString(), this);
    connect(m_bookName, &TextController::changed, this, [this] { markDirty(); });
    for (int i = 0; i < kStartTopics; ++i)
        m_topics.append(std::make_shared<KitobMavzuSettings>());
    syncNameControllers();
    build();
    rebuildRows();
    refreshState();
    QPointer<KitobTayyorlashScreen> self(this);
    whenBound<ApiService>([self](ApiService &) {
        if (self)
            self->refreshPageEstimate();
    });
}

// Defined here because Parts is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
KitobTayyorlashScreen::~KitobTayyorlashScreen() = default;

ApiService *KitobTayyorlashScreen::api() const
{
    return bound<ApiService>();
}

// Trimmed, so a name made of blanks counts as missing when the preview is opened.
QString KitobTayyorlashScreen::bookName() const
{
    return m_bookName->text().trimmed();
}

QString KitobTayyorlashScreen::topicRowName(int index) const
{
    // value() returns null for an index outside the list, so a wrong index gives an empty string.
    return m_nameControllers.value(index) ? m_nameControllers[index]->text() : QString();
}

bool KitobTayyorlashScreen::allConfigured() const
{
    // For an empty list all_of returns true; the minimum number of topics is what keeps that case
    // from arising in the list operations below.
    return std::all_of(m_topics.begin(), m_topics.end(), [](const auto &topic) { return topic->configured; });
}

QWidget *KitobTayyorlashScreen::part(const QString &objectName) const
{
    // Rows that were replaced may still be children of the card for a while, as may a hidden width
    // row. Skipping hidden and leaving widgets makes the search return the current one.
    for (QWidget *widget : card()->findChildren<QWidget *>(objectName)) {
        if (!widget->isHidden() && !widget->property("leaving").toBool())
            return widget;
    }
    return nullptr;
}

void KitobTayyorlashScreen::markDirty()
{
    m_changed = true;
}

// Brings the controllers to the length of the topic list by working at the end only: with 5 topics
// and 3 controllers it adds those for indexes 3 and 4. A change in the middle must therefore be
// made in both lists by the caller, or names would end up with the wrong topics.
void KitobTayyorlashScreen::syncNameControllers()
{
    while (m_nameControllers.size() < m_topics.size()) {
        auto *controller = new TextController(m_topics[m_nameControllers.size()]->name, this);
        // Connected after the initial text is in place, so creating a controller does not mark the
        // book as changed.
        connect(controller, &TextController::changed, this, [this] { markDirty(); });
        m_nameControllers.append(controller);
    }
    while (m_nameControllers.size() > m_topics.size())
        m_nameControllers.takeLast()->deleteLater();
}

// Typed names live in the controllers until this runs, so it has to come before the topics are
// copied or serialised. Both lists must have the same length.
void KitobTayyorlashScreen::copyNamesIntoTopics()
{
    for (int i = 0; i < m_topics.size(); ++i)
        m_topics[i]->name = m_nameControllers[i]->text().trimmed();
}

// Writes the names stored in the topics, not those in the text fields; callers that need the typed
// names run copyNamesIntoTopics() first.
json::Json KitobTayyorlashScreen::topicsJson() const
{
    json::Json list = json::Json::array();
    for (const auto &topic : m_topics)
        list.push_back(kitobMavzuToJson(*topic));
    return list;
}

// applyTemplate() reads these same keys back, so a key renamed or added here needs the same change
// there.
json::Json KitobTayyorlashScreen::templatePayload(const QString &title) const
{
    json::Json payload = json::Json::object();
    payload["title"] = json::utf8(title);
    payload["topics"] = topicsJson();
    payload["bindingEnabled"] = m_bindingOn;
    payload["bindingCm"] = m_bindingCm;
    payload["combinedAnswers"] = m_combined;
    return payload;
}

void KitobTayyorlashScreen::build()
{
    QVBoxLayout *column = body();
    column->setSpacing(misollar::kRowGap);
    QPointer<KitobTayyorlashScreen> self(this);

    auto *save = new HoverIconButton(AppIcon::Save, [self] {
        if (self)
            self->saveBook();
    });
    save->setObjectName(QStringLiteral("saveTemplate"));
    save->setAccessibleName(QStringLiteral("Kitobni saqlash"));
    save->setToolTip(QStringLiteral("Kitobni saqlash"));
    addAction(save);
    auto *library = new HoverIconButton(AppIcon::LibraryBooks, [self] {
        if (self)
            self->openLibrary();
    });
    library->setObjectName(QStringLiteral("openLibrary"));
    library->setAccessibleName(QStringLiteral("Kutubxona"));
    library->setToolTip(QStringLiteral("Kutubxona"));
    addAction(library);

    m_parts->pages = makeLabel(QString(), kPagesSize, 700, TextTone::Primary);
    m_parts->pages->setObjectName(QStringLiteral("pageBadge"));
    m_parts->pages->setAlignment(Qt::AlignCenter);
    column->addWidget(m_parts->pages);
    column->addSpacing(misollar::kSectionGap / 2);

    column->addWidget(sectionLabel(QStringLiteral("Kitob nomi")));
    m_parts->bookName = new QLineEdit;
    m_parts->bookName->setObjectName(QStringLiteral("bookName"));
    m_parts->bookName->setPlaceholderText(QStringLiteral("Masalan: 1-guruh mashqlar to'plami"));
    m_parts->bookName->setAccessibleName(QStringLiteral("Kitob nomi"));
    applyFieldLook(m_parts->bookName);
    // textEdited is emitted for typing but not for setText(), so text that arrives from the
    // controller is not sent back to it.
    connect(m_parts->bookName, &QLineEdit::textEdited, m_bookName, &TextController::setText);
    // The opposite direction, for names set by code such as a loaded template. The comparison
    // skips text that came from this field, since setting it again would move the cursor while the
    // user types.
    connect(m_bookName, &TextController::changed, m_parts->bookName, [this] {
        if (m_parts->bookName->text() != m_bookName->text())
            m_parts->bookName->setText(m_bookName->text());
    });
    column->addWidget(m_parts->bookName);
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("Mavzular soni")));
    m_topicCountCtrl = new TextController(QString::number(topicCount()), this);
    m_parts->count = countInputRow(
        m_topicCountCtrl, kMinTopics,
        [self](int count) {
            if (self)
                self->setTopicCount(count);
        },
        QStringLiteral("ta mavzu"), topicCount());
    m_parts->count->setObjectName(QStringLiteral("topicCountRow"));
    column->addWidget(m_parts->count);
    column->addSpacing(misollar::kSectionGap);

    column->addWidget(sectionLabel(QStringLiteral("Mavzular")));
    column->addWidget(hintLabel(QStringLiteral("Tartibni o'zgartirish uchun raqamni ushlab suring")));
    // A lasting holder for the rows, so that a rebuilt list appears in the same place in the
    // column.
    auto *rowsHolder = new QWidget;
    m_rowsHolder = new QVBoxLayout(rowsHolder);
    m_rowsHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rowsHolder);
    column->addSpacing(misollar::kSectionGap);

    // Each switch sets its flag and redraws what depends on it.
    const auto setsFlag = [self](bool KitobTayyorlashScreen::*flag) {
        // The member pointer selects the flag, which lets one handler serve both m_bindingOn and
        // m_combined.
        return [self, flag](bool on) {
            if (!self)
                return;
            (*self).*flag = on;
            self->settingsChanged();
        };
    };

    const SwitchCard binding =
        switchCard(column, QStringLiteral("Pereplyot uchun joy"), QStringLiteral("binding"),
                   setsFlag(&KitobTayyorlashScreen::m_bindingOn));
    m_parts->bindingStatus = binding.status;
    m_parts->bindingToggle = binding.toggle;
    QLabel *note = makeLabel(
        QStringLiteral("Yoqilsa, sahifaning chap tomonidan pereplyot (bog'lash) uchun bo'sh joy ajratiladi"),
        kKitobTayyorlashNoteSize, 400, TextTone::Secondary);
    note->setWordWrap(true);
    binding.inside->addWidget(note);
    // Left empty here; refreshState() puts the width stepper in while the margin is switched on.
    auto *widthHolder = new QWidget;
    m_parts->widthHolder = new QVBoxLayout(widthHolder);
    m_parts->widthHolder->setContentsMargins(0, 0, 0, 0);
    binding.inside->addWidget(widthHolder);
    column->addSpacing(misollar::kSectionGap);

    const SwitchCard answers =
        switchCard(column, QStringLiteral("Javoblarni joylashtirish"), QStringLiteral("answers"),
                   setsFlag(&KitobTayyorlashScreen::m_combined));
    m_parts->answersStatus = answers.status;
    m_parts->answersToggle = answers.toggle;
    m_parts->answersNote = makeLabel(QString(), kKitobTayyorlashNoteSize, 400, TextTone::Secondary);
    m_parts->answersNote->setObjectName(QStringLiteral("answersNote"));
    m_parts->answersNote->setWordWrap(true);
    answers.inside->addWidget(m_parts->answersNote);
    column->addSpacing(misollar::kSectionGap);

    // The text never changes after this; refreshState() only shows or hides the label.
    m_parts->warning = makeLabel(kNotAllConfigured, kKitobTayyorlashStatusSize, 600, TextTone::Primary);
    m_parts->warning->setObjectName(QStringLiteral("configureWarning"));
    m_parts->warning->setWordWrap(true);
    QPalette warningPalette = m_parts->warning->palette();
    warningPalette.setColor(QPalette::WindowText, kWarningColor);
    m_parts->warning->setPalette(warningPalette);
    m_parts->warning->setProperty("fixedColor", kWarningColor);
    column->addWidget(m_parts->warning);

    m_parts->createFace = new GradientButton;
    m_parts->createFace->setText(QStringLiteral("Kitob yaratish"));
    m_parts->createFace->setFill(AppAccent::violet);
    m_parts->create = new HoverScale(m_parts->createFace);
    m_parts->create->setObjectName(QStringLiteral("createBook"));
    m_parts->create->setAccessibleName(QStringLiteral("Kitob yaratish"));
    m_parts->create->onTap = [self] {
        if (self)
            self->openPreview();
    };
    column->addWidget(m_parts->create);
}

void KitobTayyorlashScreen::rebuildRows()
{
    // The old list is retired and not deleted on the spot, because this call can come from a
    // button inside it, as it does when a topic is duplicated.
    if (m_rows)
        retire(m_rows);
    auto *list = new library::ReorderList;
    list->setObjectName(QStringLiteral("topicRows"));
    QPointer<KitobTayyorlashScreen> self(this);
    list->onReorder = [self](int from, int to) {
        if (self)
            self->reorderTopics(from, to);
    };
    for (int i = 0; i < m_topics.size(); ++i) {
        const KitobMavzuSettings &topic = *m_topics[i];
        TextController *controller = m_nameControllers[i];
        auto *row = new KitobTintedCard;
        row->setObjectName(QStringLiteral("topicRow_") + QString::number(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(10);
        line->addWidget(new KitobTayyorlashNumberBadge(i + 1), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLineEdit;
        name->setObjectName(QStringLiteral("topicName"));
        name->setPlaceholderText(QStringLiteral("Mavzu nomi (ixtiyoriy)"));
        name->setAccessibleName(QString::number(i + 1) + QStringLiteral("-mavzu nomi"));
        // The text comes from the controller and not from the topic, so a name typed since the
        // last copy survives the rebuild.
        name->setText(controller->text());
        applyFieldLook(name);
        connect(name, &QLineEdit::textEdited, controller, &TextController::setText);
        texts->addWidget(name);
        // Worked out once for this row. Later changes to the topic show up because returning from
        // its settings rebuilds the rows.
        QLabel *summary = makeLabel(kitobMavzuSummary(topic), kSummarySize, 400, TextTone::Secondary);
        summary->setObjectName(QStringLiteral("topicSummary"));
        summary->setWordWrap(true);
        texts->addWidget(summary);
        line->addLayout(texts, 1);
        if (topic.configured) {
            auto *check = new IconView(AppIcon::CheckCircle, 22, TextTone::Primary);
            check->setObjectName(QStringLiteral("configuredMark"));
            check->setColor(AppAccent::green);
            check->setAccessibleName(QStringLiteral("Sozlangan"));
            line->addWidget(check, 0, Qt::AlignVCenter);
        }
        // Rows act on their topic object, found again by identity, never on the row's position.
        const std::weak_ptr<KitobMavzuSettings> which = m_topics[i];
        // Gives the current position of the topic, or -1 if the screen or the topic is gone or the
        // topic has left the list. A row built at index 2 whose topic now stands at 0 gets 0. The
        // weak pointer keeps a row from holding a deleted topic alive.
        const auto indexOf = [self, which]() -> int {
            const std::shared_ptr<KitobMavzuSettings> topic = which.lock();
            if (!self || !topic)
                return -1;
            // Shared pointers compare by address, so a topic and its duplicate are told apart even
            // when their settings are equal.
            return int(self->m_topics.indexOf(topic));
        };
        HoverScale *remove =
            emojiIconButton(QStringLiteral("🗑️"), QStringLiteral("O'chirish"), [self, indexOf] {
                if (const int at = indexOf(); at >= 0)
                    self->deleteTopic(at);
            });
        remove->setObjectName(QStringLiteral("deleteTopic"));
        line->addWidget(remove, 0, Qt::AlignVCenter);
        HoverScale *copy = emojiIconButton(QStringLiteral("📋"), QStringLiteral("Nusxalash"), [self, indexOf] {
            if (const int at = indexOf(); at >= 0)
                self->duplicateTopic(at);
        });
        copy->setObjectName(QStringLiteral("duplicateTopic"));
        line->addWidget(copy, 0, Qt::AlignVCenter);
        auto *settings = new OutlineButton;
        settings->setObjectName(QStringLiteral("topicSettings"));
        settings->setText(QStringLiteral("Sozlash"));
        settings->setIcon(AppIcon::Tune);
        settings->setAccessibleName(QString::number(i + 1) + QStringLiteral("-mavzuni sozlash"));
        settings->setFixedWidth(kSettingsWidth);
        connect(settings, &QAbstractButton::clicked, this, [self, indexOf] {
            if (const int at = indexOf(); at >= 0)
                self->openTopicSettings(at);
        });
        line->addWidget(settings, 0, Qt::AlignVCenter);
        list->addRow(row);
    }
    m_rows = list;
    m_rowsHolder->addWidget(list);
}

void KitobTayyorlashScreen::refreshState()
{
    // A running estimate takes priority over a number from an earlier one, and the dash stands for
    // no estimate yet.
    if (m_estimating)
        m_parts->pages->setText(QStringLiteral("Hisoblanmoqda..."));
    else if (!m_estimatedPages)
        m_parts->pages->setText(QStringLiteral("—"));
    else
        m_parts->pages->setText(QStringLiteral("Jami: ") + QString::number(*m_estimatedPages) +
                                QStringLiteral(" varoq"));

    m_parts->bindingToggle->setValue(m_bindingOn);
    m_parts->bindingStatus->setText(m_bindingOn ? QStringLiteral("Yoqilgan — suring, o'chirish uchun")
                                                : QStringLiteral("O'chirilgan — yoqish uchun suring"));
    // The text and limits of the stepper are handed over at creation, so a new row replaces the
    // old one on each refresh. The old one is hidden at once to avoid two rows showing together,
    // and deleted later because the press that led here may come from it.
    if (m_parts->widthRow) {
        m_parts->widthRow->hide();
        m_parts->widthRow->deleteLater();
        m_parts->widthRow = nullptr;
    }
    if (m_bindingOn) {
        QPointer<KitobTayyorlashScreen> self(this);
        const auto step = [self](double by) {
            if (!self)
                return;
            // Clamping at the time of the press, on the current value, keeps the width in range
            // even if the button was built for an earlier one.
            self->m_bindingCm = std::clamp(self->m_bindingCm + by, kMinBindingCm, kMaxBindingCm);
            self->settingsChanged();
        };
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(
            makeLabel(QStringLiteral("Joy kengligi"), kKitobTayyorlashStatusSize, 500, TextTone::Primary));
        StepperRow *stepper =
            stepperRow(m_bindingCm > kMinBindingCm ? std::function<void()>([step] { step(-kBindingStep); })
                                                   : std::function<void()>(),
                       m_bindingCm < kMaxBindingCm ? std::function<void()>([step] { step(kBindingStep); })
                                                   : std::function<void()>(),
                       widthText(m_bindingCm));
        stepper->setObjectName(QStringLiteral("widthStepper"));
        line->addWidget(stepper, 1);
        m_parts->widthRow = holder;
        m_parts->widthHolder->addWidget(holder);
    }

    m_parts->answersToggle->setValue(m_combined);
    m_parts->answersStatus->setText(m_combined
                                        ? QStringLiteral("Yoqilgan — javoblar kitob oxiriga qo'shiladi")
                                        : QStringLiteral("O'chirilgan — javoblar alohida PDF bo'ladi"));
    m_parts->answersNote->setText(
        m_combined
            ? QStringLiteral("Javoblar kitobning oxirgi betiga qo'shilib, bitta PDF sifatida yuklanadi")
            : QStringLiteral("Javoblar kitobga qo'shilmaydi — o'rniga alohida (ikkinchi) PDF fayl "
                             "sifatida yuklanadi"));

    // One unconfigured topic is enough to show the warning and block the creation of the book.
    // Tapping, the enabled state of the outer widget and that of the button face are set
    // separately so that they agree.
    const bool ready = allConfigured();
    m_parts->warning->setVisible(!ready);
    m_parts->create->setTapEnabled(ready);
    m_parts->create->setEnabled(ready);
    m_parts->createFace->setEnabled(ready);
}

// For changes outside the topic list. The rows are left alone, so a name field keeps its focus and
// cursor.
void KitobTayyorlashScreen::settingsChanged()
{
    markDirty();
    refreshState();
    refreshPageEstimate();
}

// For changes to the topics themselves. The rows are rebuilt as well, because their numbers,
// summaries and marks are fixed when they are created.
void KitobTayyorlashScreen::topicsChanged()
{
    markDirty();
    rebuildRows();
    refreshState();
    refreshPageEstimate();
}

// Follows a change in the number of topics from any source. The field needs its text and its value
// updated here, since a deletion or a duplicate does not go through it.
void KitobTayyorlashScreen::countChanged()
{
    m_topicCountCtrl->setText(QString::number(topicCount()));
    m_parts->count->setValue(topicCount());
    topicsChanged();
}

void KitobTayyorlashScreen::setTopicCount(int count)
{
    // An entry outside the range is pulled to the nearest limit, and countChanged() then writes
    // the corrected number back into the field.
    const int n = std::clamp(count, kMinTopics, kMaxTopics);
    // Growth adds default topics at the end, and shrinking drops them from the end: going from 5
    // to 3 removes the fifth and fourth together with their names. Because only the tail changes,
    // syncNameControllers() can bring the names into line.
    while (m_topics.size() < n)
        m_topics.append(std::make_shared<KitobMavzuSettings>());
    while (m_topics.size() > n)
        m_topics.removeLast();
    syncNameControllers();
    countChanged();
}

Task<> KitobTayyorlashScreen::openTopicSettings(int index)
{
    if (index < 0 || index >= m_topics.size())
        co_return;
    QPointer<KitobTayyorlashScreen> self(this);
    // The typed name is stored first, so the object passed to the settings screen carries it.
    m_topics[index]->name = m_nameControllers[index]->text().trimmed();
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The topic screen edits the shared topic; the list keeps it alive whatever happens here.
    const std::shared_ptr<KitobMavzuSettings> topic = m_topics[index];
    co_await navigator->pushForResult(new KitobMavzuSozlashScreen(topic, index + 1));
    if (!isStillShown(self))
        co_return;
    // Runs after Back as well as after saving, because the settings screen edits the shared topic
    // in place and Back does not undo that.
    topicsChanged();
}

void KitobTayyorlashScreen::duplicateTopic(int index)
{
    if (index < 0 || index >= m_topics.size())
        return;
    // The count field's own upper bound holds for copies too.
    if (m_topics.size() >= kMaxTopics)
        return;
    KitobMavzuSettings &source = *m_topics[index];
    source.name = m_nameControllers[index]->text().trimmed();
    // The trip through JSON builds a separate object, so later edits to the copy do not reach the
    // source. The configured mark is then copied explicitly.
    auto copy = std::make_shared<KitobMavzuSettings>(kitobMavzuFromJson(kitobMavzuToJson(source)));
    copy->configured = source.configured;
    m_topics.insert(index + 1, copy);
    auto *controller = new TextController(copy->name, this);
    connect(controller, &TextController::changed, this, [this] { markDirty(); });
    // Inserted at the same index as the topic. Duplicating index 1 puts the copy at 2 and moves
    // the old 2 to 3 in both lists; a controller added at the end would shift the names.
    m_nameControllers.insert(index + 1, controller);
    countChanged();
}

Task<> KitobTayyorlashScreen::deleteTopic(int index)
{
    if (index < 0 || index >= m_topics.size())
        co_return;
    if (m_topics.size() <= kMinTopics) {
        kitobTayyorlashSnack(this, QStringLiteral("Kamida 2 ta mavzu bo'lishi kerak"));
        co_return;
    }
    QPointer<KitobTayyorlashScreen> self(this);
    // Remembers the topic and not its index, since the index may be out of date once the dialog
    // closes, and does so without keeping the topic alive.
    const std::weak_ptr<KitobMavzuSettings> which = m_topics[index];
    const bool yes = co_await showConfirmDialog(
        this, QStringLiteral("Mavzuni o'chirish"),
        QStringLiteral("Bu mavzu va uning sozlamalari butunlay o'chiriladi. Davom etilsinmi?"),
        QStringLiteral("Bekor qilish"), QStringLiteral("O'chirish"), true);
    if (!yes || !isStillShown(self))
        co_return;
    // The list may have changed while the dialog was open: the topic is found again.
    const int at = int(m_topics.indexOf(which.lock()));
    // The minimum is checked again because the list may have become shorter during the wait. A
    // topic that no longer exists locks to null, is not found, and ends here too.
    if (at < 0 || m_topics.size() <= kMinTopics)
        co_return;
    m_topics.removeAt(at);
    m_nameControllers.takeAt(at)->deleteLater();
    countChanged();
}

void KitobTayyorlashScreen::reorderTopics(int oldIndex, int newIndex)
{
    // The target index is counted with the dragged row still in its old place, so moving down
    // needs one less: from 1 to 4 becomes 3, while from 3 to 1 stays as it is. A drop from 2 to 3
    // becomes 2 and changes nothing.
    if (oldIndex < newIndex)
        newIndex -= 1;
    if (oldIndex < 0 || oldIndex >= m_topics.size() || newIndex < 0 || newIndex >= m_topics.size() ||
        oldIndex == newIndex)
        return;
    // Names follow their topics only because both lists make the same move.
    m_topics.move(oldIndex, newIndex);
    m_nameControllers.move(oldIndex, newIndex);
    topicsChanged();
}

Task<> KitobTayyorlashScreen::refreshPageEstimate()
{
    ApiService *service = api();
    if (!service)
        co_return;
    QPointer<KitobTayyorlashScreen> self(this);
    // Every call takes a new number, and only the latest may publish its result. If call 2 starts
    // while call 1 is waiting, call 1 finds 1 against 2 and stops, so a late answer cannot
    // overwrite a newer one.
    const quint64 number = ++m_estimateCounter;
    m_estimating = true;
    refreshState();
    const QString name = bookName();
    // A title is sent even while the name field is still empty, so the estimate does not depend on
    // the name being filled in.
    const QString title = name.isEmpty() ? QStringLiteral("Kitob") : name;
    const std::optional<double> binding = m_bindingOn ? std::optional<double>(m_bindingCm) : std::nullopt;
    try {
        const qint64 pages =
            co_await service->estimateArifmetikaBookPages(binding, m_combined, title, topicsJson());
        if (!isStillShown(self) || number != m_estimateCounter)
            co_return;
        m_estimatedPages = pages;
    } catch (const AppError &) {
        // A superseded call also stops quietly on failure, leaving m_estimating to the newer call
        // that is still running.
        if (!isStillShown(self) || number != m_estimateCounter)
            co_return;
    }
    m_estimating = false;
    refreshState();
}

void KitobTayyorlashScreen::openPreview()
{
    if (!allConfigured())
        return;
    if (bookName().isEmpty()) {
        kitobTayyorlashSnack(this, kNeedName);
        return;
    }
    // Has to precede the copying below, or the preview would receive names from before the latest
    // typing.
    copyNamesIntoTopics();
    QList<KitobMavzuSettings> topics;
    // The topics are copied by value, so the preview works on a fixed state and shares nothing
    // with the objects edited here.
    for (const auto &topic : m_topics)
        topics.append(*topic);
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new KitobPreviewScreen(bookName(), topics, m_bindingOn, m_bindingCm, m_combined));
}

// Gives true only when the service call went through and the screen is still shown. askToLeave()
// depends on this: any other outcome, including a cancelled name dialog, keeps the user on the
// page.
Task<bool> KitobTayyorlashScreen::saveBook()
{
    if (!allConfigured()) {
        kitobTayyorlashSnack(this, kSaveNeedsConfigured);
        co_return false;
    }
    QPointer<KitobTayyorlashScreen> self(this);
    BusyHold hold = holdBusy();
    if (!hold)
        co_return false;
    copyNamesIntoTopics();
    const std::optional<QString> entered =
        co_await askTextDialog(this, QStringLiteral("Kitobni saqlash"), QStringLiteral("Kitob nomi"),
                               bookName(), QStringLiteral("Bekor qilish"), QStringLiteral("Saqlash"));
    if (!entered || !isStillShown(self))
        co_return false;
    if (entered->isEmpty()) {
        kitobTayyorlashSnack(this, kNeedName);
        co_return false;
    }
    // A name changed in the dialog becomes the name of the book. If it differs, this can mark the
    // book as changed, and the mark is cleared only after the save succeeds.
    m_bookName->setText(*entered);
    ApiService *service = api();
    if (!service)
        co_return false;
    try {
        co_await service->saveArifmetikaBookTemplate(*entered, templatePayload(*entered));
    } catch (const AppError &error) {
        if (isStillShown(self))
            kitobTayyorlashSnack(this, QStringLiteral("Saqlanmadi: ") + error.text());
        co_return false;
    }
    if (!isStillShown(self))
        co_return false;
    kitobTayyorlashSnack(this, QStringLiteral("Kitobingiz Kutubxonaga saqlandi"));
    m_changed = false;
    co_return true;
}

void KitobTayyorlashScreen::applyTemplate(const json::Json &payload)
{
    // The topics are read into a local list first, so an error thrown during conversion leaves the
    // current book as it was.
    QList<std::shared_ptr<KitobMavzuSettings>> topics;
    if (const json::Json *list = json::find(payload, "topics"); list && list->is_array()) {
        for (const json::Json &item : *list) {
            // Entries beyond the maximum are ignored, which keeps a long template within the limit
            // of the count field.
            if (topics.size() >= kMaxTopics)
                break;
            topics.append(std::make_shared<KitobMavzuSettings>(kitobMavzuFromJson(item)));
        }
    }
    for (const auto &topic : topics) {
        topic->chainCount = std::clamp(topic->chainCount, 1, kMaxTopics);
        // The literal bounds here and in the next two lines repeat the limits of
        // KitobMavzuSozlashScreen, so both places must change together. A stored value of 20
        // columns is brought down to 15, within reach of the steppers there.
        topic->pdfColumns = std::clamp(topic->pdfColumns, 6, 15);
        topic->pdfFontSize = std::clamp(topic->pdfFontSize, 8, 16);
        topic->formula.qator = std::clamp(topic->formula.qator, 3, 20);
    }
    // A template with too few topics is filled up with default ones, which still have to be
    // configured before the book can be created.
    while (topics.size() < kMinTopics)
        topics.append(std::make_shared<KitobMavzuSettings>());
    const json::Json *title = json::find(payload, "title");
    const json::Json *enabled = json::find(payload, "bindingEnabled");
    const json::Json *cm = json::find(payload, "bindingCm");
    const json::Json *combined = json::find(payload, "combinedAnswers");

    m_topics = topics;
    // All controllers are discarded because they hold the names of the old topics. With 5 topics
    // before and after, syncNameControllers() would see equal lengths and keep the old names.
    for (TextController *controller : std::as_const(m_nameControllers))
        controller->deleteLater();
    m_nameControllers.clear();
    syncNameControllers();
    // A missing title, or one that is not a string, empties the name field.
    m_bookName->setText(title && title->is_string() ? json::qstr(title->get<std::string>()) : QString());
    m_topicCountCtrl->setText(QString::number(topicCount()));
    m_parts->count->setValue(topicCount());
    m_bindingOn = enabled && enabled->is_boolean() && enabled->get<bool>();
    // A missing width, or one that is not a number, falls back to the starting width; a number
    // outside the range is clamped.
    m_bindingCm =
        std::clamp(cm && cm->is_number() ? cm->get<double>() : kStartBindingCm, kMinBindingCm, kMaxBindingCm);
    // Only an explicit false separates the answers. A missing or wrongly typed value gives true,
    // whereas the binding margin above falls back to off.
    m_combined = !(combined && combined->is_boolean()) || combined->get<bool>();
    // Must come after the name is set, because that signals a change and marks the book as
    // changed. A freshly opened template counts as unchanged, which is also why topicsChanged() is
    // not used here.
    m_changed = false;
    rebuildRows();
    refreshState();
}

Task<> KitobTayyorlashScreen::openLibrary()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<KitobTayyorlashScreen> self(this);
    const QVariant result = co_await navigator->pushForResult(new KitobKutubxonaScreen);
    // An invalid result means that the library was closed without a template being chosen.
    if (!isStillShown(self) || !result.isValid())
        co_return;
    // With exceptions switched off, text that cannot be parsed gives a discarded value. That is
    // not an object, so the check below ends the call and the book stays as it was.
    const json::Json payload = json::Json::parse(result.toString().toStdString(), nullptr, false);
    if (!payload.is_object())
        co_return;
    try {
        applyTemplate(payload);
    } catch (const AppError &error) {
        kitobTayyorlashSnack(this, QStringLiteral("Ochilmadi: ") + error.text());
        co_return;
    }
    // applyTemplate() redraws the page but does not ask for an estimate, so it is requested here,
    // once the new topics are in place.
    refreshPageEstimate();
}

// Has to answer at once, while the question to the user takes time. With unsaved changes it
// refuses, opens the dialog and lets askToLeave() go back again later; m_leaving then lets that
// second attempt through. m_asking prevents a second dialog when Back is pressed repeatedly.
bool KitobTayyorlashScreen::mayLeave()
{
    if (m_leaving || !m_changed)
        return true;
    if (!m_asking)
        askToLeave();
    return false;
}

Task<> KitobTayyorlashScreen::askToLeave()
{
    QPointer<KitobTayyorlashScreen> self(this);
    m_asking = true;
    // There are three outcomes: no value means the dialog was dismissed and the user stays, false
    // leaves without saving, and true saves first.
    const std::optional<bool> answer =
        co_await askChoiceDialog(this, QStringLiteral("Kitob saqlansinmi?"),
                                 QStringLiteral("Kiritilgan o'zgarishlar hali saqlanmagan."),
                                 QStringLiteral("Yo'q"), QStringLiteral("Saqlansin"), false);
    if (!self)
        co_return;
    // Cleared before the other checks, so a dismissed question can be asked again on the next
    // Back.
    m_asking = false;
    if (!answer || !isStillShown(self))
        co_return;
    if (*answer) {
        const bool saved = co_await saveBook();
        if (!saved || !isStillShown(self))
            co_return;
    }
    // Both flags are set before goBack(), so that mayLeave() answers true and the question does
    // not come up again.
    m_changed = false;
    m_leaving = true;
    goBack();
}
