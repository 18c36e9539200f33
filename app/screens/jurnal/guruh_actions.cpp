/*
 * Offers rename, recolour and delete for a group: a bottom sheet lists the three actions, and each
 * one opens a centred dialog. The sheet closes before its action starts, and the action runs as a
 * detached coroutine that waits for the dialog, reads the answer from its own locals and hands the
 * change to the GuruhState bound to the tab. The tab is held in a QPointer and tested again after
 * the wait, because it may be destroyed while a dialog is open. Store calls give back tasks that
 * resolve to an optional error text, which reportFailure awaits and shows.
 */
#include "screens/jurnal/guruh_actions.h"
#include "screens/jurnal/accent_action_row.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/guruh_card.h"
#include "screens/jurnal/guruh_look.h"
#include "screens/jurnal/jurnal_screen.h"
#include "state/guruh_state.h"
#include "theme/animation.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kGuruhActionsSwatch = 40;
constexpr int kSwatchGap = 12;
// Ten palette colours in five columns give two full rows; a palette of another size changes the
// number of rows, not the width.
constexpr int kSwatchColumns = 5;
// Inset of the disc from the edge of the swatch: 40 - 2 * 3 leaves a disc 34 pixels wide, with the
// margin free for the selection ring.
constexpr double kSwatchRing = 3;
constexpr int kGuruhActionsButtonHeight = 48;
constexpr int kGuruhActionsButtonRadius = 14;
constexpr int kGuruhActionsHeaderTile = 44;
constexpr int kTrashIcon = 48;
constexpr AccentActionRow::Look kGuruhActionsActionLook{.height = 56,
                                                        .tile = 36,
                                                        .tint = 0.08,
                                                        .tintHover = 0.16,
                                                        .border = 0.25,
                                                        .borderHover = 0.5,
                                                        .tileTint = 0.15,
                                                        .lively = false};
const QColor kPaletteAccent{0x8B, 0x5C, 0xF6};

QString saveText(const QWidget *place)
{
    return tr2(place, QStringLiteral("Saqlash"), QStringLiteral("Save"));
}

// Gives the name, colour and delete dialogs the same frame. The card comes back empty: the caller
// fills cardLayout() from top to bottom and then awaits exec(). The object name tells the dialogs
// apart.
ModalLayer *guruhActionsDialogLayer(QWidget *anchor, const QString &name)
{
    auto *layer = new ModalLayer(anchor, ModalLayer::Placement::Centre);
    layer->setObjectName(name);
    layer->setCardRadius(DialogMetrics::kRadius);
    layer->setCardMaxWidth(DialogMetrics::kWidth);
    layer->setCardMargin(DialogMetrics::kMargin);
    layer->cardLayout()->setContentsMargins(DialogMetrics::kPadding);
    layer->cardLayout()->setSpacing(DialogMetrics::kSpacing);
    return layer;
}

// Adds the title at the current end of the card's layout, so it has to be called at the point
// where the title belongs. The label is returned for callers that adjust it further, as the delete
// dialog does to centre it.
QLabel *dialogTitle(ModalLayer *layer, const QString &text)
{
    auto *title = new TextLabel(text, layer->card());
    title->setObjectName(QStringLiteral("dialogTitle"));
    // Plain text keeps Qt from reading markup in a title and rendering it as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    AppTextStyles::apply(title, TextStyleName::Heading3);
    layer->cardLayout()->addWidget(title);
    return title;
}

// A filled button of one colour with a white label.
class SolidButton : public QAbstractButton {
public:
    SolidButton(const QString &label, const QColor &color, QWidget *parent)
        : QAbstractButton(parent), m_color(color)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        // A starting height only; a caller may fix another one afterwards, as the delete dialog
        // does for its "yes" button.
        setFixedHeight(kGuruhActionsButtonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The colour is read at paint time, so a repaint has to be requested. The colour dialog uses
    // this to preview the chosen swatch on its Save button.
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return QSize(120, kGuruhActionsButtonHeight); }

protected:
    // QAbstractButton has no look of its own, so background and label are both drawn here. While
    // pressed, darker(115) divides the brightness by 1.15: a value of 230 drops to 200.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? m_color.darker(115) : m_color);
        painter.drawRoundedRect(QRectF(rect()), kGuruhActionsButtonRadius, kGuruhActionsButtonRadius);
        painter.setPen(AppAccent::white);
        painter.setFont(AppFonts::poppins(14, 600));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_color;
};

// One round colour of the colour dialog; marked with a ring and a check while selected.
class Swatch : public QAbstractButton {
public:
    // Takes the selection as a predicate rather than a flag, so the swatches can share one
    // selected value and ask about it when they paint. The colour text also becomes the accessible
    // name, which the colour dialog compares against to find the chosen swatch.
    Swatch(const QString &text, std::function<bool()> selected, QWidget *parent)
        : QAbstractButton(parent), m_color(parseGuruhColor(text)), m_selected(std::move(selected))
    {
        setObjectName(QStringLiteral("swatch_") + text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kGuruhActionsSwatch, kGuruhActionsSwatch);
    }
    bool isMarked() const { return m_selected(); }

protected:
    // The ring's pen is 3 / 1.5 = 2 pixels wide and centred 1 pixel inside the edge, so it covers
    // pixels 0 to 2. The disc starts at 3, which leaves a 1 pixel gap between them. The check gets
    // the 34 pixel disc less 8 on each side, a box of 18.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(kSwatchRing, kSwatchRing, -kSwatchRing, -kSwatchRing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(box);
        if (!isMarked())
            return;
        painter.setPen(QPen(m_color, kSwatchRing / 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        paintIcon(painter, AppIcon::Check, box.adjusted(8, 8, -8, -8), AppAccent::white, true);
    }

private:
    QColor m_color;
    std::function<bool()> m_selected;
};

// A one-pixel line in the theme's divider colour.
class GuruhActionsDivider : public QWidget {
public:
    GuruhActionsDivider() { setFixedHeight(1); }

protected:
    // The colour is looked up at each paint, so a repaint after a theme change picks up the new
    // divider colour.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), appColors(this).divider); }
};

// Waits for a save the store started and shows its failure on the tab, if the tab is still there.
void reportFailure(QPointer<JurnalScreen> tab, Task<std::optional<QString>> save)
{
    // The lambda captures nothing and takes its data as by-value parameters, which are kept in the
    // coroutine frame. Captures would live in the temporary closure, which is gone once this
    // statement ends, while the coroutine may still be suspended. The other dialog functions here
    // follow the same rule.
    [](QPointer<JurnalScreen> tab, Task<std::optional<QString>> save) -> Task<> {
        // An empty optional means the save succeeded; a value is the error text. The wait can
        // outlast the tab, hence the test of the pointer after it and not before.
        const std::optional<QString> error = co_await std::move(save);
        if (error && tab)
            showSnackBar(tab, QStringLiteral("Xato: ") + *error, AppAccent::red, kErrorSnackMs);
    }(std::move(tab), std::move(save));
}

void showRenameDialog(QPointer<JurnalScreen> tab, Guruh guruh)
{
    // Asks for the name first and looks up the store afterwards, so no store pointer is held
    // across the wait.
    [](QPointer<JurnalScreen> tab, Guruh guruh) -> Task<> {
        const std::optional<QString> name =
            co_await showGuruhNameDialog(tab, QStringLiteral("Guruh nomini o'zgartirish"), guruh.name);
        // No name means the dialog was cancelled or dismissed, and nothing is sent to the store.
        if (!name || !tab)
            co_return;
        GuruhState *store = tab->bound<GuruhState>();
        if (!store)
            co_return;
        // The task is kept, not awaited, so the confirmation below appears without waiting for the
        // outcome. If the save fails, reportFailure shows the red snack later.
        Task<std::optional<QString>> save = store->renameGuruh(guruh.id, *name);
        showSnackBar(tab, QStringLiteral("Guruh nomi yangilandi"), AppAccent::violet, kSnackMs);
        reportFailure(tab, std::move(save));
    }(std::move(tab), std::move(guruh));
}

void showColorPicker(QPointer<JurnalScreen> tab, Guruh guruh)
{
    // Builds the dialog, waits for it to close, and stores the colour only if Save closed it.
    // Picking a swatch changes just the shared selection and the preview on the Save button.
    [](QPointer<JurnalScreen> tab, Guruh guruh) -> Task<> {
        ModalLayer *layer = guruhActionsDialogLayer(tab, QStringLiteral("GuruhColorDialog"));
        dialogTitle(layer, tr2(tab, QStringLiteral("Rang tanlang"), QStringLiteral("Select color")));
        // Shared ownership, because the swatches' predicates and click handlers hold the selection
        // as well as this coroutine and may outlive its locals. A group without a colour starts at
        // the first palette entry, "#6C63FF".
        auto selected = std::make_shared<QString>(guruh.color.value_or(guruhPalette().first()));
        auto *swatches = new QWidget(layer->card());
        auto *grid = new QGridLayout(swatches);
        grid->setContentsMargins(0, 4, 0, 4);
        grid->setSpacing(kSwatchGap);
        // Created ahead of the swatches because their click handlers capture it; it joins the
        // layout further down, after Cancel.
        auto *save = new SolidButton(saveText(tab), parseGuruhColor(*selected), layer->card());
        save->setObjectName(QStringLiteral("colorSave"));
        for (int i = 0; i < guruhPalette().size(); ++i) {
            const QString text = guruhPalette()[i];
            // Colours are compared as text, so the match is case-sensitive: a stored "#6c63ff"
            // marks no swatch until one is clicked.
            auto *swatch = new Swatch(
                text, [selected, text] { return *selected == text; }, swatches);
            // Mirrors the selection as a property of the widget; painting relies on the predicate
            // instead. The click handler has to keep the two in step.
            swatch->setProperty("marked", *selected == text);
            // Fills row by row: index 7 gives 7 / 5 = row 1 and 7 % 5 = column 2.
            grid->addWidget(swatch, i / kSwatchColumns, i % kSwatchColumns);
            QObject::connect(swatch, &QAbstractButton::clicked, swatches, [selected, text, swatches, save] {
                *selected = text;
                save->setColor(parseGuruhColor(text));
                // Visits all swatches, not just the clicked one, since the previously selected one
                // must repaint to lose its ring. The search covers children of the swatch panel,
                // so Save and Cancel, which belong to the card, are left out.
                for (QAbstractButton *other : swatches->findChildren<QAbstractButton *>()) {
                    other->setProperty("marked", other->accessibleName() == text);
                    other->update();
                }
            });
        }
        layer->cardLayout()->addWidget(swatches, 0, Qt::AlignHCenter);
        auto *actions = new QHBoxLayout;
        actions->setSpacing(8);
        auto *cancel = new DialogAction(cancelText(tab), false, layer->card());
        cancel->setObjectName(QStringLiteral("dialogCancel"));
        actions->addWidget(cancel);
        actions->addWidget(save, 1);
        layer->cardLayout()->addLayout(actions);
        // Lives in the coroutine frame, which stays in place while exec() is awaited, so the Save
        // handler can hold it by reference. Closing the dialog in another way leaves it false.
        bool saved = false;
        QObject::connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
        QObject::connect(save, &QAbstractButton::clicked, layer, [layer, &saved] {
            saved = true;
            layer->close();
        });
        co_await layer->exec();
        if (!saved || !tab)
            co_return;
        // There is no success message here, unlike rename and delete; only a failure produces a
        // snack.
        if (GuruhState *store = tab->bound<GuruhState>())
            reportFailure(tab, store->setGuruhColor(guruh.id, *selected));
    }(std::move(tab), std::move(guruh));
}

void showDeleteConfirm(QPointer<JurnalScreen> tab, Guruh guruh)
{
    // Deletes after an explicit "yes"; "no" and a dismissal both leave the flag false and end the
    // coroutine without touching the store.
    [](QPointer<JurnalScreen> tab, Guruh guruh) -> Task<> {
        ModalLayer *layer = guruhActionsDialogLayer(tab, QStringLiteral("GuruhDeleteDialog"));
        auto *icon = new IconView(AppIcon::Delete, kTrashIcon, TextTone::Red, layer->card());
        icon->setFilled(true);
        layer->cardLayout()->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel *title = dialogTitle(layer, QStringLiteral("Guruh o'chirilsinmi?"));
        title->setAlignment(Qt::AlignHCenter);
        auto *text = new TextLabel(layer->card());
        text->setObjectName(QStringLiteral("dialogText"));
        // The text below contains the group's name, which is typed by a user; as plain text, a
        // name such as "<b>A</b>" appears letter for letter.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        AppTextStyles::apply(text, TextStyleName::Body1);
        setTextTone(text, TextTone::Secondary);
        text->setText(QLatin1Char('"') + guruh.name + QLatin1Char('"') +
                      QStringLiteral(" guruhi va undagi barcha ma'lumotlar o'chiriladi."));
        layer->cardLayout()->addWidget(text);
        auto *actions = new QHBoxLayout;
        actions->setSpacing(12);
        auto *no = new OutlineButton(layer->card());
        no->setObjectName(QStringLiteral("deleteNo"));
        no->setText(QStringLiteral("Yo'q"));
        no->setColor(appColors(tab).textSecondary);
        auto *yes = new SolidButton(QStringLiteral("Ha, o'chir"), AppAccent::red, layer->card());
        yes->setObjectName(QStringLiteral("deleteYes"));
        // Replaces the height of 48 set by the SolidButton constructor, so it must come after
        // construction.
        yes->setFixedHeight(GradientButton::kHeight);
        actions->addWidget(no, 1);
        actions->addWidget(yes, 1);
        layer->cardLayout()->addLayout(actions);
        bool confirmed = false;
        QObject::connect(no, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
        QObject::connect(yes, &QAbstractButton::clicked, layer, [layer, &confirmed] {
            confirmed = true;
            layer->close();
        });
        co_await layer->exec();
        if (!confirmed || !tab)
            co_return;
        GuruhState *store = tab->bound<GuruhState>();
        if (!store)
            co_return;
        // Starts the deletion and announces it straight away; an error arrives later through
        // reportFailure as a second snack.
        Task<std::optional<QString>> deletion = store->deleteGuruh(guruh.id);
        showSnackBar(tab, QStringLiteral("Guruh o'chirildi"), AppAccent::red, kSnackMs);
        reportFailure(tab, std::move(deletion));
    }(std::move(tab), std::move(guruh));
}

} // namespace

const QStringList &guruhPalette()
{
    // Built on the first call and shared from then on, so the returned reference stays valid. The
    // order matters: the first entry is the colour dialog's fallback, and the position decides the
    // place in its grid.
    static const QStringList palette{"#6C63FF", "#3B82F6", "#10B981", "#F59E0B", "#EF4444",
                                     "#EC4899", "#8B5CF6", "#06B6D4", "#F97316", "#64748B"};
    return palette;
}

// The strings are taken by value because the coroutine keeps them across its suspension. The
// anchor is a raw pointer and is used only before the wait, so a caller has to check its own
// pointer once the result arrives.
Task<std::optional<QString>> showGuruhNameDialog(QWidget *anchor, QString title, QString initialName)
{
    ModalLayer *layer = guruhActionsDialogLayer(anchor, QStringLiteral("GuruhNameDialog"));
    dialogTitle(layer, title);
    auto *field = new AppTextField(AppIcon::Edit, layer->card());
    field->setObjectName(QStringLiteral("guruhNameField"));
    field->setLabel(tr2(anchor, QStringLiteral("Guruh nomi"), QStringLiteral("Group name")));
    field->edit()->setText(initialName);
    layer->cardLayout()->addWidget(field);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(cancelText(anchor), false, layer->card());
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    auto *save = new DialogAction(saveText(anchor), false, layer->card());
    save->setObjectName(QStringLiteral("dialogSave"));
    actions->addWidget(cancel);
    actions->addWidget(save);
    layer->cardLayout()->addLayout(actions);
    // Stays empty unless Save accepts a name, so cancelling and dismissing look the same to the
    // caller. The handler's reference to it holds because the frame is suspended until the layer
    // closes.
    std::optional<QString> result;
    QObject::connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    QObject::connect(save, &QAbstractButton::clicked, layer, [layer, field, &result] {
        // Outer spaces are dropped: "  7-A " is returned as "7-A", while "   " becomes empty and
        // the handler returns with the dialog still open.
        const QString name = field->edit()->text().trimmed();
        if (name.isEmpty())
            return;
        result = name;
        layer->close();
    });
    // Focus is requested on the next turn of the event loop, after exec() below has been called.
    // With the edit as context object, the call is dropped if the edit is destroyed first.
    QTimer::singleShot(0, field->edit(), [edit = field->edit()] { edit->setFocus(); });
    co_await layer->exec();
    co_return result;
}

void showGuruhActions(JurnalScreen *tab, const Guruh &guruh)
{
    auto *sheet = new BottomSheet(tab, QString());
    sheet->setObjectName(QStringLiteral("GuruhActions"));
    // The sheet is created with an empty title; the header row with the group's tile and name
    // takes its place.
    sheet->title()->hide();
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 8);
    row->setSpacing(12);
    auto *tile = new TintLabel(header);
    tile->setFixedSize(kGuruhActionsHeaderTile, kGuruhActionsHeaderTile);
    tile->setFont(AppFonts::poppins(18, 700));
    tile->setFill(parseGuruhColor(guruh.color), 12);
    tile->setTextColor(AppAccent::white);
    tile->setText(nameInitial(guruh.name, QStringLiteral("G")));
    auto *name = new TextLabel(header);
    name->setObjectName(QStringLiteral("sheetGuruhName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(AppFonts::poppins(16, 700));
    name->setText(guruh.name);
    row->addWidget(tile);
    row->addWidget(name, 1);
    sheet->addRow(header);
    auto *divider = new GuruhActionsDivider;
    sheet->addRow(divider);

    QPointer<JurnalScreen> self(tab);
    // One row of the sheet. The key ends up in the row's object name, and the shared signature of
    // the three dialog functions lets a plain function pointer select the action.
    struct Entry {
        const char *key;
        AppIcon icon;
        QString label;
        QColor accent;
        void (*open)(QPointer<JurnalScreen>, Guruh);
    };
    const Entry entries[] = {
        {"rename", AppIcon::Edit, QStringLiteral("Guruh nomini o'zgartirish"), AppAccent::violet,
         &showRenameDialog},
        {"color", AppIcon::Palette, QStringLiteral("Rang palitrasini tanlash"), kPaletteAccent,
         &showColorPicker},
        {"delete", AppIcon::Delete, QStringLiteral("Guruhni o'chirish"), AppAccent::red, &showDeleteConfirm},
    };
    for (const Entry &entry : entries) {
        auto *action = new AccentActionRow(entry.icon, entry.label, entry.accent, kGuruhActionsActionLook);
        action->setObjectName(QStringLiteral("guruhAction_") + QLatin1String(entry.key));
        sheet->addRow(action);
        // Captures copies, since the handler runs after the loop variable is gone and possibly
        // after the caller's group is too. The sheet is closed before the dialog opens, and the
        // tab is tested because it may have disappeared meanwhile.
        QObject::connect(action, &QAbstractButton::clicked, sheet, [sheet, self, guruh, open = entry.open] {
            sheet->close();
            if (self)
                open(self, guruh);
        });
    }
    sheet->exec();
}
