/*
 * Builds a group's settings page from three cards: the link to the parents' Telegram chat, one row
 * per pupil for that pupil's parent, and the subject named in the warning letter. Each part asks
 * the backend through the bound GuruhState, keeps the reply in members and then redraws its
 * widgets from those members, so a failed load leaves the earlier values on show. The requests are
 * coroutines, and the page or row may be destroyed while one waits, so each checks a QPointer to
 * itself before it touches a member again. Creating a parent's code leads on to a sheet with the
 * link and, once that closes, to a poll that reloads the row until the parent is linked or the
 * tries run out.
 */
#include "screens/jurnal/guruh_sozlamalari_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "models/parent_telegram.h"
#include "services/api_service.h"
#include "services/app_config.h"
#include "state/guruh_state.h"
#include "theme/app_colors.h"
#include "utils/platform_channel.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card_controls.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/snack_bar.h"

#include "async/awaiters.h"
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

namespace {

constexpr int kCardIconTile = 44;
constexpr int kHeadGap = 12; // between the icon tile and the texts
constexpr int kGuruhSozlamalariCardIcon = 24;
constexpr double kCardIconTint = 0.14;
constexpr double kGuruhSozlamalariTitleSize = 15;
constexpr double kGuruhSozlamalariSubtitleSize = 12;
constexpr double kBodySize = 13;
constexpr double kGuruhSozlamalariCodeSize = 20;
constexpr double kLinkSize = 13;
constexpr int kCodeBoxHeight = 52;
constexpr int kLinkBoxHeight = 56;
constexpr int kGuruhSozlamalariBoxRadius = 12;
constexpr int kGuruhSozlamalariCopyIcon = 20;
constexpr int kGuruhSozlamalariSmallRing = 18;
constexpr int kGuruhSozlamalariRing = 28;
constexpr int kTileButtonWidth = 110;
constexpr int kEditIcon = 20;

// Shared by all rows in the process. It is a variable so that setPollIntervalForTests can shorten
// the wait.
int g_pollMs = GuruhSozlamalariScreen::kPollMs;

// Stands in the preview while the subject is empty. It is not written to m_subjectText, so the
// edit sheet opens with an empty field and this text is not sent to the backend.
const QString kSubjectPlaceholder = QStringLiteral("(fan nomi)");

// The format is fixed to plain text because QLabel otherwise guesses, and a pupil's or parent's
// name holding tags would be rendered as markup. The parent owns the label.
QLabel *plainText(const QString &text, double size, int weight, QWidget *parent, const QString &name = {})
{
    auto *label = new TextLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(AppFonts::poppins(size, weight));
    label->setText(text);
    return label;
}

void copyText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QFont monospace(double size, int weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Pixels, not points, and a fraction is cut off. The weight below is on Qt's numeric scale,
    // where 400 is normal and 700 is bold.
    font.setPixelSize(int(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The icon in a square tinted with the accent, the title over the subtitle, the content below.
class SectionCard : public SurfaceCard {
public:
    // The heading starts empty and setTexts fills it. The icon is not a widget: the layout only
    // keeps 44 + 12 = 56 pixels free on the left, and paintEvent draws into them. Callers add
    // their content to column() under the heading.
    SectionCard(AppIcon icon, const QColor &accent, QWidget *parent)
        : SurfaceCard(parent), m_icon(icon), m_accent(accent)
    {
        column()->setSpacing(10);
        auto *head = new QHBoxLayout;
        // A spacer takes no layout spacing beside it, so the gap is part of the room.
        head->addSpacing(kCardIconTile + kHeadGap);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = plainText(QString(), kGuruhSozlamalariTitleSize, 700, this, QStringLiteral("sectionTitle"));
        m_subtitle =
            plainText(QString(), kGuruhSozlamalariSubtitleSize, 400, this, QStringLiteral("sectionSubtitle"));
        setTextTone(m_subtitle, TextTone::Secondary);
        texts->addWidget(m_title);
        texts->addWidget(m_subtitle);
        head->addLayout(texts, 1);
        column()->addLayout(head);
    }
    void setTexts(const QString &title, const QString &subtitle)
    {
        m_title->setText(title);
        m_subtitle->setText(subtitle);
        // The icon and texts form one section, so a screen reader gets the title as the name of
        // the whole card.
        setAccessibleName(title);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base draws the card's surface, so it has to run first or it would cover the tile.
        SurfaceCard::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tile starts at the card's padding, where the spacer in the constructor keeps room
        // for it. A change to one of the two places needs the other.
        const QRectF tile(kPadding.left(), kPadding.top(), kCardIconTile, kCardIconTile);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_accent, kCardIconTint));
        painter.drawRoundedRect(tile, 12, 12);
        // (44 - 24) / 2 = 10 pixels on each side, which centres the 24 pixel icon in the tile.
        const double inset = (kCardIconTile - kGuruhSozlamalariCardIcon) / 2.0;
        paintIcon(painter, m_icon, tile.adjusted(inset, inset, -inset, -inset), m_accent, true);
    }

private:
    AppIcon m_icon;
    QColor m_accent;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
};

// A box holding a code or a link in monospace with a copy icon; a press copies.
class CopyBox : public QAbstractButton {
public:
    // The box draws its text itself, and copying is left to whoever connects clicked(), since the
    // value to copy can differ from the text shown. The height is fixed, so `lines` must suit it.
    CopyBox(double textSize, int height, int lines, QWidget *parent)
        : QAbstractButton(parent), m_textSize(textSize), m_lines(lines)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // An invalid colour means the theme's primary text colour. It is looked up at paint time, so
    // the box follows a change of theme without another call.
    void setShown(const QString &text, const QColor &color, int weight)
    {
        setText(text);
        m_color = color;
        m_weight = weight;
        update();
    }

protected:
    // Breaks the text by characters instead of words, because a link has no spaces to break at.
    // The lines are worked out again at each paint, so they follow the current width.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(QPen(colors.divider, 1));
        painter.setBrush(isDown() ? colors.divider : colors.accentSoft);
        // A one pixel pen is centred on its path; moving the path in by half a pixel keeps the
        // border inside the widget and sharp.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kGuruhSozlamalariBoxRadius,
                                kGuruhSozlamalariBoxRadius);
        // The right side gives up 20 + 24 = 44 pixels: the icon, its 14 pixel margin and a 10
        // pixel gap before the text.
        const QRect textBox = rect().adjusted(14, 6, -(kGuruhSozlamalariCopyIcon + 24), -6);
        const QFont font = monospace(m_textSize, m_weight);
        painter.setFont(font);
        painter.setPen(m_color.isValid() ? m_color : colors.textPrimary);
        // At most `m_lines` lines; the last ends in an ellipsis when the text goes on.
        const QFontMetrics metrics(font);
        QStringList shown;
        QString rest = text();
        while (!rest.isEmpty() && shown.size() < m_lines) {
            int fit = int(rest.size());
            // Drops one character at a time until the piece fits. Stopping at 1 means each turn
            // takes at least one character even in a very narrow box, so the outer loop ends.
            while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > textBox.width())
                --fit;
            // With two lines and room for 40 characters, a text of 70 is shown as 40 and 30. A
            // text of 100 puts 40 on the first line and the other 60 go through elidedText. With
            // one line, the first turn is already the last.
            if (shown.size() == m_lines - 1 && fit < rest.size()) {
                shown << metrics.elidedText(rest, Qt::ElideRight, textBox.width());
                rest.clear();
            } else {
                shown << rest.left(fit);
                rest = rest.mid(fit);
            }
        }
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown.join(QLatin1Char('\n')));
        paintIcon(painter, AppIcon::ContentCopy,
                  QRectF(width() - kGuruhSozlamalariCopyIcon - 14,
                         (height() - kGuruhSozlamalariCopyIcon) / 2.0, kGuruhSozlamalariCopyIcon,
                         kGuruhSozlamalariCopyIcon),
                  colors.textSecondary);
    }

private:
    double m_textSize;
    int m_lines;
    QColor m_color;
    int m_weight = 400;
};

QString errorText(const QWidget *place)
{
    return tr2(place, QStringLiteral("Xatolik yuz berdi"), QStringLiteral("An error occurred"));
}

QString botOffText(const QWidget *place)
{
    return tr2(place, QStringLiteral("Telegram bot hozircha ishlamayapti"),
               QStringLiteral("The Telegram bot is currently unavailable"));
}

// A sheet of text fields confirmed by "Saqlash": the texts when confirmed, none otherwise.
Task<std::optional<QStringList>> askTexts(QPointer<QWidget> anchor, QString name, QString title,
                                          QList<std::tuple<QString, QString, Qt::InputMethodHints>> fields)
{
    // The caller gets the texts in the order of `fields` and untrimmed, so it reads them by index
    // and trims them itself.
    auto *sheet = new BottomSheet(anchor, title);
    sheet->setObjectName(name);
    QList<AppTextField *> edits;
    for (const auto &[label, value, hints] : fields) {
        auto *field = new AppTextField(AppIcon::Edit, sheet->card());
        field->setLabel(label);
        field->edit()->setAccessibleName(label);
        field->edit()->setText(value);
        field->edit()->setInputMethodHints(hints);
        sheet->addRow(field);
        edits.append(field);
    }
    auto *save = new GradientButton(sheet->card());
    save->setObjectName(QStringLiteral("sheetSave"));
    save->setText(tr2(anchor, QStringLiteral("Saqlash"), QStringLiteral("Save")));
    save->setAccessibleName(save->text());
    sheet->addRow(save);
    // Shared by the click handler, which lives with the sheet, and this coroutine, which reads it
    // after the sheet is done. Neither has to outlive the other.
    auto result = std::make_shared<std::optional<QStringList>>();
    QObject::connect(save, &QAbstractButton::clicked, sheet, [sheet, edits, result] {
        QStringList texts;
        for (AppTextField *field : edits)
            texts << field->edit()->text();
        *result = texts;
        sheet->close();
    });
    // Focus is asked for from the event loop, once the sheet has been started by exec() below. The
    // edit is the timer's context, so the call is dropped if the edit is gone by then.
    if (!edits.isEmpty())
        QTimer::singleShot(0, edits.first()->edit(), [edit = edits.first()->edit()] { edit->setFocus(); });
    co_await sheet->exec();
    co_return *result;
}

} // namespace

void GuruhSozlamalariScreen::setPollIntervalForTests(int milliseconds)
{
    // Zero or a negative value restores the normal interval. A running poll picks up the change at
    // its next turn, as it reads the interval each time.
    g_pollMs = milliseconds > 0 ? milliseconds : kPollMs;
}

int GuruhSozlamalariScreen::pollInterval()
{
    return g_pollMs;
}

// Creates every widget first and binds the store after that, since the loads and the show
// functions write to them without null checks. The page keeps its own copy of the group.
GuruhSozlamalariScreen::GuruhSozlamalariScreen(Guruh guruh, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_guruh(std::move(guruh))
{
    setObjectName(QStringLiteral("GuruhSozlamalariScreen"));
    column()->setSpacing(16);

    // Card 1: the parents' group chat.
    auto *groupCard = new SectionCard(AppIcon::PupilGroup, AppAccent::violet, columnWidget());
    groupCard->setObjectName(QStringLiteral("settingsGroupCard"));
    groupCard->setTexts(QStringLiteral("Telegram guruhni ulash"),
                        QStringLiteral("Ota-onalar guruhiga davomat hisoboti yuboriladi"));
    // The ring and m_statusBody share the card, and showGroupStatus shows one of them at a time.
    // New status widgets belong inside the body, or they would be visible during loading.
    m_statusRing = new ProgressRing(kGuruhSozlamalariRing, AppAccent::violet, groupCard);
    m_statusRing->setObjectName(QStringLiteral("groupStatusLoading"));
    groupCard->column()->addWidget(m_statusRing, 0, Qt::AlignHCenter);
    m_statusBody = new QWidget(groupCard);
    auto *status = new QVBoxLayout(m_statusBody);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(10);
    m_groupChip = new StatusChip(m_statusBody);
    m_groupChip->setObjectName(QStringLiteral("groupLinkChip"));
    status->addWidget(m_groupChip, 0, Qt::AlignLeft);
    auto *codeLabel = plainText(QStringLiteral("Guruh kodi"), kBodySize, 600, m_statusBody);
    setTextTone(codeLabel, TextTone::Secondary);
    status->addWidget(codeLabel);
    auto *codeBox = new CopyBox(kGuruhSozlamalariCodeSize, kCodeBoxHeight, 1, m_statusBody);
    codeBox->setObjectName(QStringLiteral("groupCodeBox"));
    // CopyBox is known only in this source, so the member holds it as a plain button and
    // showGroupStatus casts it back. Storing another kind of button here would break that cast.
    m_codeBox = codeBox;
    status->addWidget(m_codeBox);
    m_instruction = plainText(QString(), kBodySize, 400, m_statusBody, QStringLiteral("groupInstruction"));
    // Lets the teacher select the command line in the text with the mouse and copy it.
    m_instruction->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status->addWidget(m_instruction);
    m_botButton = new OutlineButton(m_statusBody);
    m_botButton->setObjectName(QStringLiteral("openParentsBot"));
    m_botButton->setIcon(AppIcon::Send);
    m_botButton->setText(QLatin1Char('@') + ParentsBotConfig::load().handle + QStringLiteral(" ni ochish"));
    m_botButton->setAccessibleName(m_botButton->text());
    status->addWidget(m_botButton);
    m_botOff = plainText(QString(), kBodySize, 500, m_statusBody, QStringLiteral("botOffLine"));
    setTextTone(m_botOff, TextTone::Red);
    status->addWidget(m_botOff);
    groupCard->column()->addWidget(m_statusBody);
    column()->addWidget(groupCard);
    connect(m_codeBox, &QAbstractButton::clicked, this, [this] { copyGroupCode(); });
    connect(m_botButton, &QAbstractButton::clicked, this, [this] { openParentsBot(); });

    // Card 2: each pupil's parent.
    auto *parentsCard = new SectionCard(AppIcon::ParentsLink, AppAccent::telegram, columnWidget());
    parentsCard->setObjectName(QStringLiteral("settingsParentsCard"));
    parentsCard->setTexts(QStringLiteral("Ota-onalarni Telegram botga ulash"),
                          QStringLiteral("Har bir o'quvchi ota-onasi shaxsiy davomat xabarini oladi"));
    if (m_guruh.students.isEmpty()) {
        auto *none = plainText(QStringLiteral("Bu guruhda o'quvchilar yo'q"), kBodySize, 400, parentsCard,
                               QStringLiteral("noPupils"));
        setTextTone(none, TextTone::Secondary);
        parentsCard->column()->addWidget(none);
    }
    // One row per pupil, made once. refresh() reloads the rows' link state but does not add or
    // remove rows. m_tiles holds plain pointers; the rows belong to the card.
    for (const Subscriber &student : m_guruh.students) {
        auto *tile = new ParentLinkTile(student.id, student.fullName(), student.userCode, parentsCard);
        parentsCard->column()->addWidget(tile);
        m_tiles.append(tile);
    }
    column()->addWidget(parentsCard);

    // Card 3: the subject part of the warning letter.
    auto *letterCard = new SectionCard(AppIcon::WarningLetter, AppAccent::amber, columnWidget());
    letterCard->setObjectName(QStringLiteral("settingsLetterCard"));
    letterCard->setTexts(QStringLiteral("Ogohlantirish xatini o'zgartirish"),
                         QStringLiteral("Faqat \"(fan nomi)\" qismini tahrirlash mumkin"));
    m_templateRing = new ProgressRing(kGuruhSozlamalariRing, AppAccent::violet, letterCard);
    m_templateRing->setObjectName(QStringLiteral("templateLoading"));
    letterCard->column()->addWidget(m_templateRing, 0, Qt::AlignHCenter);
    m_templateBody = new QWidget(letterCard);
    auto *letter = new QVBoxLayout(m_templateBody);
    letter->setContentsMargins(0, 0, 0, 0);
    letter->setSpacing(10);
    m_preview = new TextLabel(m_templateBody);
    m_preview->setObjectName(QStringLiteral("letterPreview"));
    // Rich text is needed for the coloured subject in the middle of the sentence, which is why
    // showTemplate has to escape what it inserts.
    m_preview->setTextFormat(Qt::RichText);
    m_preview->setWordWrap(true);
    m_preview->setFont(AppFonts::poppins(kBodySize));
    letter->addWidget(m_preview);
    m_editSubject = new OutlineButton(m_templateBody);
    m_editSubject->setObjectName(QStringLiteral("editSubject"));
    m_editSubject->setIcon(AppIcon::Edit);
    m_editSubject->setText(QStringLiteral("(fan nomi)ni o'zgartirish"));
    m_editSubject->setAccessibleName(m_editSubject->text());
    letter->addWidget(m_editSubject);
    letterCard->column()->addWidget(m_templateBody);
    column()->addWidget(letterCard);
    column()->addStretch();
    connect(m_editSubject, &QAbstractButton::clicked, this, [this] { editWarningSubject(); });

    // refresh() is the handler for the store, and its loads end in the show functions, so the
    // binding comes after the last card is built.
    bindStore<GuruhState>(&GuruhSozlamalariScreen::refresh);
    retranslate();
    showGroupStatus();
    showTemplate();
}

// Also called from the constructor, so that texts which depend on the language are set in one
// place.
void GuruhSozlamalariScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Guruh sozlamalari"), QStringLiteral("Group settings")));
    m_botOff->setText(botOffText(this));
    for (ParentLinkTile *tile : m_tiles)
        tile->retranslate();
}

// The loads are started and not awaited, so they run side by side and may answer in any order. A
// group of 20 pupils starts 22 requests: the chat, the letter and one for each row.
void GuruhSozlamalariScreen::refresh()
{
    loadGroupStatus();
    loadWarningTemplate();
    for (ParentLinkTile *tile : m_tiles)
        tile->load();
}

// Without a bound store it returns early and the ring stays. Otherwise the ring goes after the
// first answer, good or bad, and nothing here sets m_statusLoading again, so later refreshes
// update the card in place.
Task<> GuruhSozlamalariScreen::loadGroupStatus()
{
    QPointer<GuruhSozlamalariScreen> self(this);
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    std::optional<parent_telegram::GroupStatus> reply;
    // The fromJson call is inside the try, so a reply it throws on counts as a failed request:
    // `reply` stays empty and the members keep their values.
    try {
        reply =
            parent_telegram::GroupStatus::fromJson(co_await store->api.getGroupTelegramStatus(m_guruh.id));
    } catch (...) {
    }
    // The members belong to a page that may have been closed during the wait, so this check must
    // stay ahead of the first use of them.
    if (!self)
        co_return;
    if (reply) {
        m_groupCode = reply->groupCode;
        m_groupLinked = reply->telegramGroupLinked;
        m_botEnabled = reply->botEnabled;
    }
    m_statusLoading = false;
    showGroupStatus();
}

Task<> GuruhSozlamalariScreen::loadWarningTemplate()
{
    QPointer<GuruhSozlamalariScreen> self(this);
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    std::optional<QString> subject;
    try {
        subject = co_await store->api.getWarningTemplate(m_guruh.id);
    } catch (...) {
    }
    if (!self)
        co_return;
    // An empty subject is a valid reply and brings the placeholder back, while a failed request
    // leaves the text as it was.
    if (subject)
        m_subjectText = *subject;
    m_subjectLoading = false;
    showTemplate();
}

// Redraws the whole card from the members and changes none of them, so it can be called at any
// moment, before the first reply too.
void GuruhSozlamalariScreen::showGroupStatus()
{
    m_statusRing->setVisible(m_statusLoading);
    m_statusBody->setVisible(!m_statusLoading);
    m_groupChip->setStatus(m_groupLinked ? QStringLiteral("Ulangan") : QStringLiteral("Ulanmagan"),
                           m_groupLinked ? std::optional<QColor>(AppAccent::green) : std::nullopt);
    // The dash is for display. m_groupCode itself stays empty, and copyGroupCode relies on that to
    // know there is nothing to copy.
    const QString code = m_groupCode.value_or(QStringLiteral("—"));
    static_cast<CopyBox *>(m_codeBox)->setShown(code, AppAccent::violet, 700);
    m_codeBox->setAccessibleName(QStringLiteral("Guruh kodi: ") + code);
    m_instruction->setText(QStringLiteral("1. Botni ota-onalar guruhingizga qo'shing va admin qiling.\n"
                                          "2. Guruhda shu buyruqni yozing:\n   /connect_group ") +
                           code);
    m_botOff->setVisible(!m_botEnabled);
}

void GuruhSozlamalariScreen::showTemplate()
{
    m_templateRing->setVisible(m_subjectLoading);
    m_templateBody->setVisible(!m_subjectLoading);
    // The subject comes from the backend: escaped, so it is shown and never read as markup.
    const QString subject = m_subjectText.isEmpty() ? kSubjectPlaceholder : m_subjectText;
    // Both values go into one arg() call, which fills the places in a single pass. With two
    // chained calls, a "%2" inside the first value would be replaced as well.
    m_preview->setText(
        QStringLiteral("Assalomu alaykum farzandingiz (ism va familiyasi) <b style=\"color:%1\">%2</b> "
                       "uchun qarzdorlik borligini ma'lum qilamiz. Iltimos! To'lovni o'z vaqtida "
                       "amalga oshirishni unutmang.")
            .arg(AppAccent::css(AppAccent::violet), subject.toHtmlEscaped()));
}

void GuruhSozlamalariScreen::copyGroupCode()
{
    // The box can be pressed before a code has arrived; the dash it shows then must not reach the
    // clipboard.
    if (!m_groupCode)
        return;
    copyText(*m_groupCode);
    showSnackBar(this, QStringLiteral("Kod nusxalandi"), SnackKind::Info, kLongSnackMs);
}

// An empty link, an exception and a launch reported as failed all leave `opened` false and end in
// the same message.
Task<> GuruhSozlamalariScreen::openParentsBot()
{
    QPointer<GuruhSozlamalariScreen> self(this);
    const QString link = ParentsBotConfig::load().link();
    bool opened = false;
    if (!link.isEmpty()) {
        try {
            opened = co_await platform::launchUrl(link);
        } catch (...) {
        }
    }
    if (self && !opened)
        showSnackBar(this, QStringLiteral("Telegram ochilmadi"), SnackKind::Info, kLongSnackMs);
}

Task<> GuruhSozlamalariScreen::editWarningSubject()
{
    QPointer<GuruhSozlamalariScreen> self(this);
    // Built before the wait: GCC cannot keep a literal's array across a suspension.
    const QString sheetName = QStringLiteral("SubjectSheet");
    const QString title = QStringLiteral("\"(fan nomi)\" qismini o'zgartirish");
    const QString label = QStringLiteral("Masalan: faningiz yoki maktabingiz nomi");
    const QList<std::tuple<QString, QString, Qt::InputMethodHints>> fields{
        {label, m_subjectText, Qt::ImhNone}};
    const std::optional<QStringList> texts = co_await askTexts(this, sheetName, title, fields);
    if (!self || !texts)
        co_return;
    // A subject of spaces counts as empty, and an empty one is dropped without a request, the same
    // as closing the sheet.
    const QString subject = texts->value(0).trimmed();
    GuruhState *store = bound<GuruhState>();
    if (subject.isEmpty() || !store)
        co_return;
    // The flag carries the failure out of the catch block, so that the check for a closed page
    // comes before the message is shown on it.
    bool failed = false;
    try {
        co_await store->api.setWarningTemplate(m_guruh.id, subject);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        showSnackBar(this, errorText(this), AppAccent::red, kLongSnackMs);
        co_return;
    }
    // Changed only after the backend has accepted it, so the preview does not show a subject that
    // was not saved.
    m_subjectText = subject;
    showTemplate();
}

// ---- ParentLinkTile

ParentLinkTile::ParentLinkTile(QString studentId, QString fullName, QString userCode, QWidget *parent)
    : QWidget(parent), m_studentId(std::move(studentId)), m_fullName(std::move(fullName)),
      m_userCode(std::move(userCode))
{
    // The pupil's id makes the name differ from row to row, so a single row can be looked up by
    // it.
    setObjectName(QStringLiteral("parentTile_") + m_studentId);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(plainText(m_fullName, 14, 600, this, QStringLiteral("tileName")));
    m_parentLine = plainText(QString(), 12, 400, this, QStringLiteral("tileParent"));
    setTextTone(m_parentLine, TextTone::Secondary);
    texts->addWidget(m_parentLine);
    m_ring = new ProgressRing(kGuruhSozlamalariSmallRing, AppAccent::violet, this);
    m_ring->setObjectName(QStringLiteral("tileLoading"));
    texts->addWidget(m_ring);
    m_chip = new StatusChip(this);
    m_chip->setObjectName(QStringLiteral("tileChip"));
    texts->addWidget(m_chip, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    auto *edit = new IconButton(AppIcon::Edit, kEditIcon, this);
    edit->setObjectName(QStringLiteral("tileEdit"));
    edit->setTone(TextTone::Accent);
    edit->setToolTip(QStringLiteral("Ma'lumot"));
    edit->setAccessibleName(QStringLiteral("Ma'lumot"));
    m_edit = edit;
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    auto *copyId = new LinkButton(this);
    copyId->setObjectName(QStringLiteral("tileCopyId"));
    copyId->setText(QStringLiteral("ID olish"));
    copyId->setAccessibleName(copyId->text());
    copyId->setFixedWidth(kTileButtonWidth);
    m_copyId = copyId;
    buttons->addWidget(m_copyId);
    auto *generate = new LinkButton(this);
    generate->setObjectName(QStringLiteral("tileGenerate"));
    generate->setFixedWidth(kTileButtonWidth);
    m_generate = generate;
    buttons->addWidget(m_generate);
    m_generateRing = new ProgressRing(kGuruhSozlamalariSmallRing, AppAccent::violet, this);
    m_generateRing->setObjectName(QStringLiteral("tileGenerating"));
    buttons->addWidget(m_generateRing, 0, Qt::AlignHCenter);
    row->addLayout(buttons);

    // The pupil's own code is known from the start, so this button needs no request and works
    // while the row is still loading.
    connect(m_copyId, &QAbstractButton::clicked, this, [this] {
        copyText(m_userCode);
        showSnackBar(page(), QStringLiteral("ID nusxalandi: ") + m_userCode, SnackKind::Info, kLongSnackMs);
    });
    connect(m_generate, &QAbstractButton::clicked, this, [this] { generateCode(); });
    connect(m_edit, &QAbstractButton::clicked, this, [this] { editParentInfo(); });
    // Sets the look before the first reply. The row does not load by itself; the page's refresh()
    // calls load().
    showState();
}

// Climbs to the enclosing Page, which carries the store and anchors sheets and messages. Without
// one it returns the row itself, so the result is not null; the casts to Page in the callers then
// fail and they stop for want of a store.
QWidget *ParentLinkTile::page() const
{
    QWidget *widget = parentWidget();
    while (widget && !qobject_cast<Page *>(widget))
        widget = widget->parentWidget();
    return widget ? widget : const_cast<ParentLinkTile *>(this);
}

void ParentLinkTile::retranslate()
{
    showState();
}

// Two pairs take turns here: the loading ring with the chip, and the code button with its own
// ring. The state lives in the members, so code that changes one calls this afterwards.
void ParentLinkTile::showState()
{
    m_parentLine->setText(m_parentName.value_or(QString()).trimmed());
    // A parent's name that is absent or only spaces hides the line, so it leaves no blank row.
    m_parentLine->setVisible(m_parentName && !m_parentName->trimmed().isEmpty());
    m_ring->setVisible(m_loading);
    m_chip->setVisible(!m_loading);
    m_chip->setStatus(m_linked ? QStringLiteral("Ulangan") : QStringLiteral("Ulanmagan"),
                      m_linked ? std::optional<QColor>(AppAccent::green) : std::nullopt);
    // A linked parent can be linked again, so the button stays and only its wording changes.
    m_generate->setText(m_linked ? QStringLiteral("Qayta ulash") : QStringLiteral("Kod yaratish"));
    m_generate->setAccessibleName(m_generate->text());
    m_generate->setVisible(!m_generating);
    m_generateRing->setVisible(m_generating);
}

// Used both by the page's refresh and by each turn of poll(), which reads m_linked after it.
// m_loading is cleared here and not set again, so polling does not bring the ring back.
Task<> ParentLinkTile::load()
{
    QPointer<ParentLinkTile> self(this);
    auto *screen = qobject_cast<Page *>(page());
    GuruhState *store = screen ? screen->bound<GuruhState>() : nullptr;
    if (!store)
        co_return;
    std::optional<parent_telegram::ParentStatus> reply;
    try {
        reply =
            parent_telegram::ParentStatus::fromJson(co_await store->api.getParentTelegramStatus(m_studentId));
    } catch (...) {
    }
    if (!self)
        co_return;
    // A failed request keeps the last known state, so a linked row does not turn unlinked because
    // the network dropped.
    if (reply) {
        m_linked = reply->parentTelegramLinked;
        m_parentName = reply->parentFullName;
        m_parentPhone = reply->parentPhone;
    }
    m_loading = false;
    showState();
}

Task<> ParentLinkTile::generateCode()
{
    // A second request while one is running is ignored. The flag is raised before the first wait,
    // so no other click can slip in between.
    if (m_generating)
        co_return;
    QPointer<ParentLinkTile> self(this);
    auto *screen = qobject_cast<Page *>(page());
    GuruhState *store = screen ? screen->bound<GuruhState>() : nullptr;
    if (!store)
        co_return;
    m_generating = true;
    showState();
    std::optional<parent_telegram::ParentLinkCode> reply;
    try {
        reply =
            parent_telegram::ParentLinkCode::fromJson(co_await store->api.createParentLinkCode(m_studentId));
    } catch (...) {
    }
    if (!self)
        co_return;
    // Lowered before the reply is judged, so each of the exits below leaves the button visible
    // again.
    m_generating = false;
    showState();
    if (!reply) {
        showSnackBar(page(), errorText(this), SnackKind::Info, kLongSnackMs);
        co_return;
    }
    const QString link = reply->deepLink;
    // The request itself succeeded here, but a link that is empty or leads to a bot that is off is
    // of no use to a parent, so no sheet is opened.
    if (!reply->botEnabled || link.isEmpty()) {
        showSnackBar(page(), botOffText(this), SnackKind::Info, kLongSnackMs);
        co_return;
    }
    // Waits until the sheet is closed; polling begins only after that.
    co_await showLinkSheet(link);
    if (!self)
        co_return;
    // One poll per pupil: a link handed out while one runs gives it its full count again.
    m_polls = 0;
    // A poll already running reads m_polls at each turn, so the reset above is enough for it.
    // poll() raises m_polling before its first wait, which keeps a second one from starting.
    if (!m_polling)
        poll();
}

// Reloads the row until load() finds the parent linked or kPollTries is reached. The next pause
// starts after the previous answer, so the whole poll lasts the tries times the interval plus the
// time of the requests.
Task<> ParentLinkTile::poll()
{
    QPointer<ParentLinkTile> self(this);
    m_polling = true;
    auto *timer = new QTimer(this);
    // Single shot and restarted on each turn, so a slow request does not let timeouts pile up.
    timer->setSingleShot(true);
    while (m_polls < GuruhSozlamalariScreen::kPollTries) {
        timer->start(GuruhSozlamalariScreen::pollInterval());
        try {
            // Throws when the tile, and with it the timer, goes away: the poll ends with the page.
            co_await async::signal(timer, &QTimer::timeout);
        } catch (...) {
            co_return;
        }
        if (!self)
            co_return;
        // Counted before the request, so a failed one uses up a try too and the poll ends even
        // without a network.
        ++m_polls;
        co_await load();
        if (!self)
            co_return;
        if (m_linked)
            break;
    }
    // Reached only while the row is alive. Until it is lowered, generateCode leaves the work to
    // this poll.
    m_polling = false;
    timer->deleteLater();
}

// Finishes when the sheet closes, whichever way, and reports no result: whether the parent
// followed the link is learned by polling.
Task<> ParentLinkTile::showLinkSheet(QString link)
{
    QPointer<ParentLinkTile> self(this);
    auto *sheet = new BottomSheet(page(), QStringLiteral("Ota-onaga yuboring"));
    sheet->setObjectName(QStringLiteral("ParentLinkSheet"));
    auto *text =
        plainText(QStringLiteral("Bu havolani ") + m_fullName +
                      QStringLiteral("ning ota-onasiga yuboring. Ular o'z telefonida ochib, \"Start\" "
                                     "tugmasini bosishi bilan ulanadi."),
                  kBodySize, 400, sheet->card(), QStringLiteral("linkText"));
    setTextTone(text, TextTone::Secondary);
    sheet->addRow(text);
    auto *box = new CopyBox(kLinkSize, kLinkBoxHeight, 2, sheet->card());
    box->setObjectName(QStringLiteral("linkBox"));
    // The invalid colour picks the theme's normal text colour. The box may cut a long link short,
    // so the click handler copies `link` and not what is drawn.
    box->setShown(link, QColor(), 400);
    box->setAccessibleName(link);
    sheet->addRow(box);
    auto *buttons = new QWidget(sheet->card());
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *share = new OutlineButton(buttons);
    share->setObjectName(QStringLiteral("linkShare"));
    share->setIcon(AppIcon::Share);
    share->setText(tr2(this, QStringLiteral("Ulashish"), QStringLiteral("Share")));
    share->setAccessibleName(share->text());
    auto *close = new GradientButton(buttons);
    close->setObjectName(QStringLiteral("linkClose"));
    close->setText(tr2(this, QStringLiteral("Yopish"), QStringLiteral("Close")));
    close->setAccessibleName(close->text());
    row->addWidget(share);
    row->addWidget(close);
    sheet->addRow(buttons);
    // The page may go away before the click is handled. The copy needs no page and still happens;
    // only the message is left out.
    QPointer<QWidget> anchor(page());
    QObject::connect(box, &QAbstractButton::clicked, sheet, [anchor, link] {
        copyText(link);
        if (anchor)
            showSnackBar(anchor, QStringLiteral("Havola nusxalandi"), SnackKind::Info, kLongSnackMs);
    });
    const QString shared =
        m_fullName + QStringLiteral("ning ota-onasi uchun Telegram ulash havolasi:\n") + link;
    QObject::connect(share, &QAbstractButton::clicked, sheet, [shared] {
        // The text is a parameter and not a capture because the coroutine keeps its parameters in
        // its frame, while captures live in the lambda object, which is destroyed at the end of
        // this statement while sharing may still wait.
        [](QString text) -> Task<> {
            try {
                co_await platform::share(text, QString());
            } catch (...) {
                // The share sheet reports nothing of its own.
            }
        }(shared);
    });
    QObject::connect(close, &QAbstractButton::clicked, sheet, [sheet] { sheet->close(); });
    co_await sheet->exec();
}

Task<> ParentLinkTile::editParentInfo()
{
    QPointer<ParentLinkTile> self(this);
    const QString sheetName = QStringLiteral("ParentInfoSheet");
    const QString title = QStringLiteral("Ota-ona ma'lumotlari");
    // The order matters: the name is read back below as index 0 and the phone as index 1. A value
    // not known yet opens as an empty field.
    const QList<std::tuple<QString, QString, Qt::InputMethodHints>> fields{
        {QStringLiteral("F.I.Sh."), m_parentName.value_or(QString()), Qt::ImhNone},
        {tr2(this, QStringLiteral("Telefon"), QStringLiteral("Phone")), m_parentPhone.value_or(QString()),
         Qt::ImhDialableCharactersOnly}};
    const std::optional<QStringList> texts = co_await askTexts(page(), sheetName, title, fields);
    if (!self || !texts)
        co_return;
    // Looked up after the sheet has closed, so no plain pointer to the page or the store is held
    // across that wait.
    auto *screen = qobject_cast<Page *>(page());
    GuruhState *store = screen ? screen->bound<GuruhState>() : nullptr;
    if (!store)
        co_return;
    // Unlike the letter's subject, empty values are sent: clearing a field is how a name or phone
    // is removed, and showState then hides the empty name.
    const QString name = texts->value(0).trimmed();
    const QString phone = texts->value(1).trimmed();
    bool failed = false;
    try {
        co_await store->api.setParentInfo(m_studentId, name, phone);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        // The sheet is gone by now: without a word the teacher would take the data as kept.
        showSnackBar(page(), errorText(this), AppAccent::red, kLongSnackMs);
        co_return;
    }
    // The trimmed values are kept only after the backend took them, so a failed save leaves the
    // row and the next sheet with the old data.
    m_parentName = name;
    m_parentPhone = phone;
    showState();
}
