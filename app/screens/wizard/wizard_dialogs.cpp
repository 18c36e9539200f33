/*
 * Runs the dialogs of the wizards as coroutines: each builds a modal layer or sheet, awaits its
 * exec and returns what the person chose. The answer lives in a local of the coroutine; the button
 * handlers write to it by reference and then close the layer, so it must be set before the close.
 * runExitDialog chains the steps: a yes or no question, the sheet that asks where to save, the
 * caller's save, then a snack bar and the way back to the first page. After each wait it checks
 * that the screen is still shown. SaveTypeSheet puts its counts and buttons into the shared
 * picker, and CongratsDialog closes by its button or a timer.
 */
#include "screens/wizard/wizard_dialogs.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/test_save.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/date_pickers.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/pressable.h"
#include "widgets/snack_bar.h"
#include "widgets/transform_effect.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kWizardDialogsTileRadius = 14;
constexpr int kWizardDialogsTileBox = 38;
constexpr int kWizardDialogsTileIcon = 20;
constexpr int kWizardDialogsTilePadding = 12;
constexpr double kWizardDialogsTileFill = 0.07;
constexpr double kWizardDialogsTileBorder = 0.25;
constexpr double kWizardDialogsTileBoxFill = 0.15;
constexpr double kTileChevron = 0.45;
constexpr double kTileLabelSize = 14;
constexpr int kExitSheetRadius = 24;
constexpr int kWarningIcon = 44;
constexpr int kStatIcon = 24;
constexpr int kStatsRadius = 16;
constexpr double kStatsFill = 0.08;
constexpr double kStatsBorder = 0.25;
constexpr int kWizardDialogsCongratsRadius = 28;
constexpr int kWizardDialogsCongratsButton = 48;
constexpr int kTrophySize = 64;
constexpr double kTrophyRise = 8;
constexpr double kMessageFill = 0.18;
constexpr double kWizardDialogsTitleSize = 22;
constexpr double kWizardDialogsMessageSize = 13;

QLabel *wizardDialogsPlainLabel(const QString &text, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    // The format is set ahead of the text, so titles and messages that contain markup are shown as
    // written.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

// A small square tinted with its colour, behind an icon.
class TintSquare : public QWidget {
public:
    TintSquare(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(kWizardDialogsTileBox, kWizardDialogsTileBox);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, kWizardDialogsTileBoxFill));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor m_color;
};

// One choice of the exit sheet: a tinted tile with an icon box, the label (and a subtitle), and a
// chevron at its end.
class SaveTile : public QAbstractButton {
public:
    SaveTile(AppIcon icon, const QString &label, const QString &subtitle, const QColor &color,
             QWidget *parent)
        : QAbstractButton(parent), m_color(color)
    {
        // The overridden paintEvent does not draw this text; the visible label is a child widget,
        // and the button merely carries the same words.
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kWizardDialogsTilePadding, kWizardDialogsTilePadding,
                                kWizardDialogsTilePadding, kWizardDialogsTilePadding);
        row->setSpacing(kWizardDialogsTilePadding);
        auto *box = new QWidget(this);
        box->setFixedSize(kWizardDialogsTileBox, kWizardDialogsTileBox);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        auto *glyph = new IconView(icon, kWizardDialogsTileIcon, TextTone::Primary, box);
        glyph->setColor(color);
        boxRow->addWidget(glyph, 0, Qt::AlignCenter);
        // Kept because paintEvent draws the tinted square behind the icon from this widget's
        // geometry.
        m_box = box;
        row->addWidget(box);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = wizardDialogsPlainLabel(label, this);
        title->setFont(AppFonts::poppins(kTileLabelSize, 600));
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, color);
        title->setPalette(palette);
        texts->addWidget(title);
        // Without a subtitle no second label is made, so the title does not share the tile's
        // height with an empty line.
        if (!subtitle.isEmpty()) {
            auto *sub = wizardDialogsPlainLabel(subtitle, this);
            AppTextStyles::apply(sub, TextStyleName::Caption);
            setTextTone(sub, TextTone::Secondary);
            texts->addWidget(sub);
        }
        // The texts take all the spare width, which keeps the chevron at the far end.
        row->addLayout(texts, 1);
        auto *chevron = new IconView(AppIcon::ForwardChevron, 14, TextTone::Primary, this);
        chevron->setColor(AppAccent::withOpacity(color, kTileChevron));
        row->addWidget(chevron);
        // Lets a press on the icon or a label reach the tile itself. findChildren goes down into
        // the box too, but finds just what exists by now, so this has to follow the last child.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(m_color, kWizardDialogsTileBorder), 1));
        painter.setBrush(AppAccent::withOpacity(m_color, kWizardDialogsTileFill));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kWizardDialogsTileRadius,
                                kWizardDialogsTileRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, kWizardDialogsTileBoxFill));
        // The box is a direct child, so its geometry is already in the tile's own coordinates.
        painter.drawRoundedRect(QRectF(m_box->geometry()), 10, 10);
    }
    // The height follows the layout, so a tile with a subtitle is taller than one without.
    QSize sizeHint() const override { return layout()->sizeHint(); }

private:
    QColor m_color;
    QWidget *m_box = nullptr;
};

// Asks where to keep the content; the save type, or none when the sheet was dismissed.
Task<std::optional<QString>> askWhereToSave(QPointer<QWidget> anchor, const ExitDialogTexts &texts)
{
    auto *sheet = new BottomSheet(anchor, QStringLiteral("Qayerga saqlansin?"));
    sheet->setObjectName(QStringLiteral("exitSaveSheet"));
    sheet->setCardRadius(kExitSheetRadius);
    // Stays empty when the sheet closes with neither tile clicked, and the caller reads that as
    // dismissed.
    std::optional<QString> choice;
    auto *draft = new SaveTile(AppIcon::EventNote, QStringLiteral("Qoralamaga"), texts.draftSubtitle,
                               AppAccent::slate, sheet->card());
    draft->setObjectName(QStringLiteral("saveToDraft"));
    auto *archive = new SaveTile(AppIcon::Archive, QStringLiteral("Arxivga"), texts.archiveSubtitle,
                                 AppAccent::amberDeep, sheet->card());
    archive->setObjectName(QStringLiteral("saveToArchive"));
    sheet->addRow(draft);
    sheet->addRow(archive);
    // The choice is captured by reference, which holds because this coroutine waits in exec below
    // while the sheet is open. The value to store is copied into the handler.
    QObject::connect(draft, &QAbstractButton::clicked, sheet, [sheet, &choice, value = texts.draftValue] {
        choice = value;
        sheet->close();
    });
    QObject::connect(archive, &QAbstractButton::clicked, sheet, [sheet, &choice, value = texts.archiveValue] {
        choice = value;
        sheet->close();
    });
    // The coroutine is suspended here until the sheet closes; choice is final afterwards.
    co_await sheet->exec();
    co_return choice;
}

} // namespace

// Gives the trimmed new name, or none when the dialog closed without saving. The texts come by
// value, so they live in the coroutine for as long as the dialog is open.
Task<std::optional<QString>> showRenameDialog(QPointer<QWidget> anchor, QString title, QString hint,
                                              QString current)
{
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(QStringLiteral("renameDialog"));
    auto *heading = wizardDialogsPlainLabel(title, layer->card());
    AppTextStyles::apply(heading, TextStyleName::Heading3);
    layer->cardLayout()->addWidget(heading);
    auto *field = new AppTextField(AppIcon::Edit, layer->card());
    field->setHint(hint);
    field->edit()->setObjectName(QStringLiteral("renameField"));
    field->edit()->setAccessibleName(hint);
    field->edit()->setText(current);
    layer->cardLayout()->addWidget(field);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(tr2(layer, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
                                    false, layer->card());
    cancel->setObjectName(QStringLiteral("renameCancel"));
    auto *save =
        new DialogAction(tr2(layer, QStringLiteral("Saqlash"), QStringLiteral("Save")), false, layer->card());
    save->setObjectName(QStringLiteral("renameSave"));
    actions->addWidget(cancel);
    actions->addWidget(save);
    layer->cardLayout()->addLayout(actions);
    // Has to outlive the dialog, as the save handler writes to it through a reference.
    std::optional<QString> result;
    QLineEdit *edit = field->edit();
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    QObject::connect(save, &QPushButton::clicked, layer, [layer, edit, &result] {
        // "  Lesson 2 " is returned as "Lesson 2". A field with nothing but spaces gives an empty
        // text, which is not the same as none; the caller has to tell the two apart.
        result = edit->text().trimmed();
        layer->close();
    });
    // Enter clicks the save button instead of storing the text itself, so both ways share one
    // handler.
    QObject::connect(edit, &QLineEdit::returnPressed, save, &QPushButton::click);
    // Focus is asked for on the next turn of the event loop, after exec has begun; a field that is
    // not yet on display could not take it properly. The timer is dropped if the field goes first.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    co_await layer->exec();
    co_return result;
}

// True comes from the confirm button alone; a layer closed in another way leaves the answer at
// false.
Task<bool> showUnlistedWarning(QPointer<QWidget> anchor, QString title, QString body)
{
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(QStringLiteral("unlistedWarning"));
    auto *icon = new IconView(AppIcon::WarningAmber, kWarningIcon, TextTone::Primary, layer->card());
    icon->setColor(AppAccent::amber);
    layer->cardLayout()->addWidget(icon, 0, Qt::AlignHCenter);
    auto *heading = wizardDialogsPlainLabel(title, layer->card());
    heading->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(heading, TextStyleName::Heading3);
    layer->cardLayout()->addWidget(heading);
    // An empty body selects the standard warning; a caller with its own text replaces it whole.
    if (body.isEmpty())
        body = QStringLiteral("Faqat Unlisted qilib saqlangan YouTube video havolasini "
                              "joylashtirishingiz mumkin.\n\nAks holda platforma shartlari "
                              "buzilgan deb topiladi va profilingiz bloklanishi mumkin.");
    auto *text = wizardDialogsPlainLabel(body, layer->card());
    text->setObjectName(QStringLiteral("unlistedText"));
    AppTextStyles::apply(text, TextStyleName::Body2);
    layer->cardLayout()->addWidget(text);
    auto *ok = new GradientButton(layer->card());
    ok->setObjectName(QStringLiteral("unlistedOk"));
    ok->setText(tr2(layer, QStringLiteral("Tushundim"), QStringLiteral("Got it")));
    ok->setAccessibleName(ok->text());
    layer->cardLayout()->addWidget(ok);
    bool understood = false;
    QObject::connect(ok, &QAbstractButton::clicked, layer, [layer, &understood] {
        understood = true;
        layer->close();
    });
    co_await layer->exec();
    co_return understood;
}

// Ends in one of three ways: the screen stays as it is, it is left without saving, or it is left
// after a save that succeeded. A failed save keeps the person on the screen with the error text.
Task<> runExitDialog(QPointer<QWidget> screen, ExitDialogTexts texts, ExitSave save)
{
    if (!screen)
        co_return;
    ModalLayer *layer = newDialogLayer(screen);
    layer->setObjectName(QStringLiteral("exitDialog"));
    layer->setDismissible(false);
    // Where Escape may close the dialog, it can end with no button pressed. The answer then stays
    // empty, and leaveUnlessYes decides what that means.
    layer->setEscapeCloses(texts.escapeCloses);
    auto *heading = wizardDialogsPlainLabel(texts.title, layer->card());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    AppTextStyles::apply(heading, TextStyleName::Heading2);
    auto *body = wizardDialogsPlainLabel(texts.text, layer->card());
    AppTextStyles::apply(body, TextStyleName::Body1);
    setTextTone(body, TextTone::Secondary);
    // The heading goes into exactly one layout: beside the icon box in a row of its own, or
    // straight into the card.
    if (texts.titleIcon) {
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(kWizardDialogsTilePadding);
        auto *box = new TintSquare(AppAccent::violet, layer->card());
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        auto *glyph = new IconView(AppIcon::Save, kWizardDialogsTileIcon, TextTone::Accent, box);
        glyph->setColor(AppAccent::violet);
        boxRow->addWidget(glyph, 0, Qt::AlignCenter);
        titleRow->addWidget(box);
        titleRow->addWidget(heading, 1);
        layer->cardLayout()->addLayout(titleRow);
    } else {
        layer->cardLayout()->addWidget(heading);
    }
    layer->cardLayout()->addWidget(body);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *no = new DialogAction(QStringLiteral("Yo'q"), true, layer->card());
    no->setObjectName(QStringLiteral("exitNo"));
    auto *yes = new GradientButton(layer->card());
    yes->setObjectName(QStringLiteral("exitYes"));
    yes->setText(QStringLiteral("Ha"));
    yes->setAccessibleName(yes->text());
    yes->setFixedWidth(96);
    actions->addWidget(no);
    actions->addWidget(yes);
    layer->cardLayout()->addLayout(actions);
    // Three states: true for yes, false for no, and empty when the dialog closed without either
    // button.
    std::optional<bool> answer;
    QObject::connect(no, &QPushButton::clicked, layer, [layer, &answer] {
        answer = false;
        layer->close();
    });
    QObject::connect(yes, &QAbstractButton::clicked, layer, [layer, &answer] {
        answer = true;
        layer->close();
    });
    co_await layer->exec();
    // The screen may have been closed or covered during the wait, and then it must not pop pages
    // or open a sheet.
    if (!isStillShown(screen))
        co_return;
    // No means leave without saving and yes means go on to the save. With no answer,
    // leaveUnlessYes set to true leaves as well, and false falls through to the return below.
    const bool leave = answer ? !*answer : texts.leaveUnlessYes;
    if (leave) {
        if (Navigator *navigator = Navigator::of(screen))
            navigator->popToFirst();
        co_return;
    }
    if (!answer)
        co_return;

    // The sheet takes the texts by reference; they are this coroutine's own copy, which stays
    // alive while it waits.
    const std::optional<QString> choice = co_await askWhereToSave(screen, texts);
    // Dismissing the sheet cancels the exit as a whole: nothing is saved and the screen stays
    // open.
    if (!choice || !isStillShown(screen))
        co_return;
    // The save reports success by returning no text at all, so a value here, even an empty one,
    // means it was not done.
    const std::optional<QString> error = co_await save(*choice);
    if (!isStillShown(screen))
        co_return;
    // An empty text: the screen was busy with another save and started none.
    if (error && error->isEmpty())
        co_return;
    if (error) {
        showSnackBar(screen, texts.errorPrefix + *error, SnackKind::Error);
        co_return;
    }
    // Shown before the pop, while the screen is still there to carry it. The sheet offers two
    // values, so one that is not the draft's is the archive's.
    showCheckedSnackBar(screen, *choice == texts.draftValue ? texts.savedDraft : texts.savedArchive,
                        AppAccent::green);
    if (Navigator *navigator = Navigator::of(screen))
        navigator->popToFirst();
}

namespace {

// One count of the save-type sheet: an icon, the count with its label and "qo'shdingiz".
QWidget *statChip(AppIcon icon, int count, const QString &label, const QString &name, QWidget *parent)
{
    auto *chip = new QWidget(parent);
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *glyph = new IconView(icon, kStatIcon, TextTone::Accent, chip);
    glyph->setColor(AppAccent::violet);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    // The count is filled in first and the label second: 3 and "ta video" give "3 ta video".
    auto *value = wizardDialogsPlainLabel(QStringLiteral("%1 %2").arg(count).arg(label), chip);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignCenter);
    value->setFont(AppFonts::poppins(15, 700));
    column->addWidget(value);
    auto *added = wizardDialogsPlainLabel(QStringLiteral("qo'shdingiz"), chip);
    added->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(added, TextStyleName::Caption);
    setTextTone(added, TextTone::Secondary);
    column->addWidget(added);
    return chip;
}

// The box that holds the counts, on a faint violet ground, a line between two.
class StatsBox : public QWidget {
public:
    // The column count must equal the number of chips in the row, or the lines would not fall
    // between them.
    StatsBox(int columns, QWidget *parent) : QWidget(parent), m_columns(columns) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, kStatsBorder), 1));
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kStatsFill));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kStatsRadius, kStatsRadius);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, kStatsBorder), 1));
        // Starting at 1 draws one line fewer than there are columns: two columns in a box of 300
        // pixels get a single line at 150, and one column gets none.
        for (int i = 1; i < m_columns; ++i) {
            const double x = width() * i / double(m_columns);
            // The 14 pixels at each end match the vertical margins of the row of chips, so a line
            // is as tall as the chips.
            painter.drawLine(QPointF(x, 14), QPointF(x, height() - 14));
        }
    }

private:
    int m_columns;
};

// The counts of the course and lesson wizards.
QList<SaveTypeCount> videoAndTestCounts(int videoCount, int testCount)
{
    return {{AppIcon::PlayCircle, videoCount, QStringLiteral("ta video"), QStringLiteral("videoCount")},
            {AppIcon::Quiz, testCount, QStringLiteral("ta test"), QStringLiteral("testCount")}};
}

} // namespace

Task<std::optional<SaveChoice>> SaveTypeSheet::ask(QPointer<QWidget> anchor, int videoCount, int testCount)
{
    // Passes the task of the other overload straight on. The list is handed over by value, so it
    // does not depend on this call's locals.
    return ask(anchor, videoAndTestCounts(videoCount, testCount));
}

Task<std::optional<SaveChoice>> SaveTypeSheet::ask(QPointer<QWidget> anchor, QList<SaveTypeCount> counts)
{
    if (!anchor)
        co_return std::nullopt;
    // Runs on the sheet before the choice and adds the counts to it. The list is copied into the
    // callback, which therefore does not rely on the parameter.
    auto prepare = [counts](BottomSheet &sheet) {
        sheet.setCardRadius(kRadius);
        auto *stats = new StatsBox(int(counts.size()), sheet.card());
        auto *statsRow = new QHBoxLayout(stats);
        statsRow->setContentsMargins(12, 14, 12, 14);
        // Equal stretch gives the chips equal widths, which is what StatsBox assumes when it
        // divides its width for the lines.
        for (const SaveTypeCount &count : counts)
            statsRow->addWidget(statChip(count.icon, count.count, count.label, count.name, stats), 1);
        sheet.addRow(stats);
    };
    // Builds one button per save type: a gradient face for the looks, wrapped in a tap card that
    // handles the press and runs the given action.
    auto make = [](AppIcon icon, const QString &label, const QColor &color, const QString &status,
                   std::function<void()> tap) -> QWidget * {
        auto *face = new GradientButton;
        face->setText(label);
        // The wizards' publish button keeps its plain rocket.
        face->setIcon(status == QLatin1String("published") ? AppIcon::Rocket : icon);
        face->setFill(color);
        face->setFixedHeight(kButtonHeight);
        // The face is a button too and would swallow the press; this lets it through to the card
        // around it.
        face->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *button = new AnimatedTapCard(face);
        // The status is part of the object name, so "published" gives "save_published".
        button->setObjectName(QStringLiteral("save_") + status);
        button->setAccessibleName(label);
        button->setCursor(Qt::PointingHandCursor);
        button->onTap = std::move(tap);
        return button;
    };
    const std::optional<SaveTypePick> pick = co_await pickSaveType(
        anchor, tr2(anchor, QStringLiteral("Saqlash turi"), QStringLiteral("Save type")), make, prepare);
    // No pick means the sheet was dismissed, and the caller gets none instead of a default save
    // type.
    if (!pick)
        co_return std::nullopt;
    co_return SaveChoice{pick->status, pick->day};
}

namespace {

const QStringList &orbitList()
{
    // Built on the first call and shared from then on. The position in the list matters: orbiter
    // derives size, place and phase from it, so a new order moves the emoji about.
    static const QStringList list{
        QStringLiteral("🎉"), QStringLiteral("🎊"),    QStringLiteral("⭐"), QStringLiteral("✨"),
        QStringLiteral("🏆"), QStringLiteral("🎈"),    QStringLiteral("💫"), QStringLiteral("🌟"),
        QStringLiteral("🎓"), QStringLiteral("🥳"), QStringLiteral("🎁"), QStringLiteral("💎"),
    };
    return list;
}

// The stage of the congratulation: the trophy rising and sinking among its twelve emoji.
class WizardDialogsCongratsStage : public QWidget {
public:
    WizardDialogsCongratsStage(CongratsOrbit orbit, QWidget *parent) : QWidget(parent), m_orbit(orbit)
    {
        setFixedHeight(CongratsDialog::kStageHeight);
        // A tick just asks for a repaint; the positions are worked out in paintEvent from the
        // clock's current value.
        m_float = new AnimationClock(CongratsDialog::kFloatMs, this, [this] { update(); });
        m_float->repeat(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // One eased value drives both the fading of the emoji and the lift of the trophy, which
        // keeps them in step.
        const double v = Curves::easeInOut().valueForProgress(m_float->value());
        // The orbit is laid out for a stage of about 240 px; it is centred in a wider one.
        const double shift = (width() - 2 * 60.0) / 2;
        for (int i = 0; i < orbitList().size(); ++i) {
            const CongratsDialog::Orbiter o = CongratsDialog::orbiter(m_orbit, i, v);
            painter.setOpacity(o.opacity);
            painter.setFont(AppFonts::poppins(o.size));
            // drawText takes the baseline, not the top edge, so the font size is added to y to
            // make the orbit's point the upper left corner.
            painter.drawText(QPointF(o.at.x() + shift, o.at.y() + o.size), orbitList().at(i));
        }
        // Back to full opacity; the trophy would otherwise be drawn as faint as the last emoji.
        painter.setOpacity(1);
        painter.setFont(AppFonts::poppins(kTrophySize));
        // Moving the rectangle up moves the centred trophy with it: at v = 0.5 it stands 4 pixels
        // higher, at v = 1 the full 8.
        const QRectF trophy(0, -kTrophyRise * v, width(), height());
        painter.drawText(trophy, Qt::AlignCenter, QStringLiteral("🏆"));
    }

private:
    CongratsOrbit m_orbit;
    AnimationClock *m_float = nullptr;
};

// A label on a translucent white rounded ground. It paints the ground itself and leaves the text,
// with its wrapping and alignment, to TextLabel.
class MessagePanel : public TextLabel {
public:
    using TextLabel::TextLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, kMessageFill));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        // Two painters must not be active on one widget, and the base class opens its own, so this
        // one has to end first.
        painter.end();
        TextLabel::paintEvent(event);
    }
};

} // namespace

const QStringList &CongratsDialog::orbitEmoji()
{
    return orbitList();
}

// Gives the size, opacity and place of emoji i at phase v. It depends on its arguments alone, so
// the stage can call it afresh at each repaint and keep nothing in between.
CongratsDialog::Orbiter CongratsDialog::orbiter(CongratsOrbit orbit, int i, double v)
{
    Orbiter o;
    // The sizes repeat in threes: 14, 18, 22.
    o.size = 14 + 4 * (i % 3);
    // Even and odd emoji fade against each other: at v = 0 the even ones are at 0.7 and the odd
    // ones at 1, at v = 1 the other way round.
    o.opacity = i % 2 == 0 ? 0.7 + 0.3 * v : 0.7 + 0.3 * (1 - v);
    if (orbit == CongratsOrbit::Course) {
        // The first six go to the right of x = 60 and the rest to the left, further out as i
        // grows. For i = 0 that is x = 60 + 52 × 0.5 = 86 and y = 30 - 40 × 0.3 = 18; for i = 6 it
        // is x = 21 and y = 4.
        const double w = i % 2 == 0 ? 52 : 44.2;
        const double s = i <= 5 ? 1 : -1;
        const double t = i % 3 == 0 ? -40 : 40;
        o.at = QPointF(60 + s * w * (0.5 + i / 24.0), 30 + t * (0.3 + 0.7 * (i % 4) / 4.0));
    } else {
        // Here the sides alternate instead: i = 1 goes left and down, to x = 60 - 52 × 0.6 = 28.8
        // and y = 30 + 40 × 0.475 = 49.
        const double s = i % 2 == 0 ? 1 : -1;
        const double t = i % 3 == 0 ? -1 : 1;
        o.at = QPointF(60 + s * 52 * (0.4 + 0.6 * (i % 3) / 3.0), 30 + t * 40 * (0.3 + 0.7 * (i % 4) / 4.0));
    }
    return o;
}

CongratsDialog::CongratsDialog(QWidget *anchor, const QString &message, CongratsOrbit orbit)
    : ModalLayer(anchor, Placement::Centre)
{
    setObjectName(QStringLiteral("congratsDialog"));
    // The dialog is meant to end through continueNow, called by the button or by the timer set at
    // the end of the constructor.
    setDismissible(false);
    setScrimOpacity(kScrim);
    setCardRadius(kWizardDialogsCongratsRadius);
    setCardMaxWidth(DialogMetrics::kWidth);
    setCardMargin(DialogMetrics::kMargin);
    // The gradient is made from the rectangle passed in, so it runs from corner to corner whatever
    // size the card has.
    setCardFill([](const QRectF &r) {
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, AppAccent::indigo);
        gradient.setColorAt(0.5, AppAccent::purple);
        gradient.setColorAt(1, AppAccent::pink);
        return QBrush(gradient);
    });
    QVBoxLayout *column = cardLayout();
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addWidget(new WizardDialogsCongratsStage(orbit, card()));
    auto *title = wizardDialogsPlainLabel(QStringLiteral("Tabriklayman! 🎉"), card());
    title->setObjectName(QStringLiteral("congratsTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppFonts::poppins(kWizardDialogsTitleSize, 800));
    setTextTone(title, TextTone::White);
    column->addWidget(title);
    auto *box = new MessagePanel(card());
    // The message comes from the caller and is shown as plain text, without reading markup in it.
    box->setTextFormat(Qt::PlainText);
    box->setText(message);
    box->setObjectName(QStringLiteral("congratsMessage"));
    box->setWordWrap(true);
    box->setAlignment(Qt::AlignCenter);
    box->setMargin(14);
    box->setFont(AppFonts::poppins(kWizardDialogsMessageSize, 500));
    setTextTone(box, TextTone::White);
    column->addWidget(box);
    auto *go = new GradientButton(card());
    go->setObjectName(QStringLiteral("congratsContinue"));
    go->setText(tr2(anchor, QStringLiteral("Davom etish"), QStringLiteral("Continue")));
    go->setAccessibleName(go->text());
    // White fill with an indigo label, since the button's usual gradient would be hard to tell
    // from the card's own.
    go->setFill(AppAccent::white);
    go->setLabelColor(AppAccent::indigo);
    go->setFixedHeight(kWizardDialogsCongratsButton);
    column->addWidget(go);
    connect(go, &QAbstractButton::clicked, this, &CongratsDialog::continueNow);

    // The card grows into view on an elastic curve.
    auto *effect = new TransformEffect(card());
    // The card takes ownership of the effect, so no other code here may delete it.
    card()->setGraphicsEffect(effect);
    animate(
        effect, 0.0, 1.0, kScaleMs, Curves::elasticOut(),
        [effect](const QVariant &value) { effect->setScale(std::max(0.0, value.toDouble())); },
        [this] { QTimer::singleShot(0, this, [this] { card()->setGraphicsEffect(nullptr); }); });
    // The dialog is the timer's context, so a dialog destroyed before the time is up gets no call.
    QTimer::singleShot(kAutoContinueMs, this, &CongratsDialog::continueNow);
}

void CongratsDialog::continueNow()
{
    // The button and the timer can both arrive. The first call sees 0 and goes on, a later one
    // sees 1 or more and returns; isClosed covers a dialog that was closed by another path.
    if (m_continued++ > 0 || isClosed())
        return;
    close();
}

Task<> CongratsDialog::show(QPointer<QWidget> anchor, QString message, CongratsOrbit orbit)
{
    // The anchor may be gone by the time this runs; then there is nothing to show the dialog on,
    // and the caller simply goes on.
    if (!anchor)
        co_return;
    auto *dialog = new CongratsDialog(anchor, message, orbit);
    // Finishes when the dialog has closed, so a caller that awaits show can move to the next page
    // right after it.
    co_await dialog->exec();
}
