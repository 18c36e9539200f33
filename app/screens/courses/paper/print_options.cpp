/*
 * Builds the modal dialog that gathers the settings of a paper-test run and checks them before
 * handing them on. exec() shows the layer and waits; signals from the widgets call setters that
 * change the members, and refresh() carries those members back into the widgets. Typed texts stay
 * in their fields until submit() reads them, stores the result and closes the layer, which lets
 * exec() return. The layer owns the dialog object, so code resuming after a wait must first check
 * that it still exists. printWarning() stands apart and only makes text that the dialog can show.
 */
#include "screens/courses/paper/print_options.h"

#include "screens/courses/paper/page_layout.h"
#include "screens/courses/paper/variant_plan.h"
#include "screens/shared/screen_presence.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/difficulty_label.h"
#include "widgets/animated_difficulty_stars.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace printoptions;

namespace {

const QColor kPrintOptionsPurple = AppAccent::violet;
const QColor kPrintOptionsRed(0xEF, 0x44, 0x44);
constexpr int kPrintOptionsDialogRadius = 20;
// Height kept back for the header row when the constructor works out how tall the scrolling part
// may grow.
constexpr int kHeaderRoom = 72;
constexpr double kChipHover = 1.04;
// Material's "remove": the stepper's minus.
constexpr AppIcon kPrintOptionsMinusIcon{char32_t(0xe15b)};

QString trimmedText(const QLineEdit *edit)
{
    return edit->text().trimmed();
}

// A whole number written with digits only; none for anything else.
std::optional<int> printOptionsWholeNumber(const QString &text)
{
    // At most nine digits are let through, so toInt() cannot overflow: 999999999 still fits an
    // int. Empty text, "-3" and "1.5" give none, while "007" gives 7. Callers check the range
    // themselves.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

// A scroll area as tall as its content, but no taller than the room it is given.
class FitScroll : public QScrollArea {
public:
    explicit FitScroll(QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // updateGeometry() is needed because the size hint depends on the room; without it the layout
    // would keep using the hint it already asked for.
    void setRoom(int room)
    {
        m_room = room;
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        // Content 450 high in a room of 608 gives 450 and no scrolling; content 900 high gives 608
        // and the rest scrolls.
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return QSize(content.width(), std::min(content.height(), m_room));
    }

private:
    int m_room = 600;
};

// One choice of sheets per page: its number large over its label.
class SheetsPerPageChip : public QAbstractButton {
public:
    // The number and label are painted by hand and never set as button text, so the accessible
    // name is what tells a screen reader which choice this is. The width is left to the layout, so
    // that the chips can share a row.
    SheetsPerPageChip(int number, const QString &label, QWidget *parent)
        : QAbstractButton(parent), m_number(number), m_label(label)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QString::number(number) + QStringLiteral(" — ") + label);
        setFixedHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    int number() const { return m_number; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme colors = appColors(this);
        const bool on = isChecked();
        const double border = on ? 1.4 : 1;
        painter.setPen(QPen(on ? kPrintOptionsPurple : colors.divider, border));
        painter.setBrush(on ? AppAccent::withOpacity(kPrintOptionsPurple, 0.1) : colors.card);
        // The frame is pulled in by the pen's width because the stroke is centred on the outline;
        // drawn on the widget's very edge, its outer half would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(border, border, -border, -border), 12, 12);
        const QRectF inner = QRectF(rect()).adjusted(4, 6, -4, -6);
        painter.setFont(AppFonts::poppins(20, 800));
        painter.setPen(on ? kPrintOptionsPurple : colors.textPrimary);
        painter.drawText(inner, Qt::AlignHCenter | Qt::AlignTop, QString::number(m_number));
        // The small font must be set before the label is elided, since fontMetrics() measures with
        // the painter's current font.
        painter.setFont(AppFonts::poppins(9.5, 400));
        painter.setPen(colors.textPrimary);
        painter.drawText(inner, Qt::AlignHCenter | Qt::AlignBottom,
                         painter.fontMetrics().elidedText(m_label, Qt::ElideRight, int(inner.width())));
    }

private:
    int m_number;
    QString m_label;
};

// A 36 × 36 rounded square with a purple icon.
class StepperButton : public QAbstractButton {
public:
    StepperButton(AppIcon icon, const QString &name, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
    {
        setFixedSize(kStepperSize, kStepperSize);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name);
        setToolTip(name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(kPrintOptionsPurple, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        // Centres the 18-pixel icon: (36 - 18) / 2 leaves 9 pixels on each side.
        const double inset = (kStepperSize - 18) / 2.0;
        paintIcon(painter, m_icon, QRectF(inset, inset, 18, 18), kPrintOptionsPurple);
    }

private:
    AppIcon m_icon;
};

// The tile that opens the group pupil picker; framed in purple once a group is chosen.
class GroupTile : public QAbstractButton {
public:
    // The icons and the text are child widgets laid out over the button, so paintEvent() draws
    // only the background and frame. The stretch on the text pushes the chevron to the right edge.
    explicit GroupTile(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(52);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 12, 0);
        row->setSpacing(10);
        auto *glyph = new IconView(AppIcon::PupilGroup, 20, TextTone::Accent, this);
        glyph->setColor(kPrintOptionsPurple);
        row->addWidget(glyph);
        m_text = makeLabel(QString(), 13, 600, TextTone::Primary, this);
        m_text->setObjectName(QStringLiteral("printGroupText"));
        row->addWidget(m_text, 1);
        row->addWidget(new IconView(AppIcon::ChevronRight, 20, TextTone::Secondary, this));
    }
    QLabel *text() const { return m_text; }
    // Only changes the look. The text is set separately by refresh(), through the label that
    // text() returns.
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme colors = appColors(this);
        painter.setPen(QPen(m_chosen ? kPrintOptionsPurple : colors.divider, m_chosen ? 1.4 : 1));
        painter.setBrush(m_chosen ? AppAccent::withOpacity(kPrintOptionsPurple, 0.06) : colors.accentSoft);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }

private:
    QLabel *m_text = nullptr;
    bool m_chosen = false;
};

// The word between the lines means "or": it parts the two ways of giving the pupils, a group or a
// typed number. Both lines have the same stretch, which keeps the word in the middle.
QWidget *orDivider(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    auto line = [row] {
        auto *frame = new QFrame(row);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Plain);
        frame->setForegroundRole(QPalette::Mid);
        return frame;
    };
    layout->addWidget(line(), 1);
    layout->addWidget(makeLabel(QStringLiteral("yoki"), 12, 500, TextTone::Secondary, row));
    layout->addWidget(line(), 1);
    return row;
}

QFrame *printOptionsDivider(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Plain);
    frame->setForegroundRole(QPalette::Mid);
    return frame;
}

QLabel *note(const QString &text, QWidget *parent)
{
    QLabel *label = makeLabel(text, 11.5, 400, TextTone::Secondary, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *printOptionsSectionLabel(const QString &text, QWidget *parent)
{
    return makeLabel(text, 13, 600, TextTone::Primary, parent);
}

// Sets up the field's inner line edit and returns it, so that the caller can read the text later.
// Two digits keep the number at 99 or below, which matches kMaxTypedCount. Empty text, "0" and
// "00" can still be entered and are turned down in submit(). The validator is a child of the edit
// and goes with it.
QLineEdit *digitsField(AppTextField *field, const QString &name, const QString &hint)
{
    QLineEdit *edit = field->edit();
    edit->setObjectName(name);
    edit->setAccessibleName(hint);
    edit->setMaxLength(2);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), edit));
    field->setHint(hint);
    return edit;
}

} // namespace

namespace printoptions {

QString smartCountError(int maxCount)
{
    return QStringLiteral("Savollar sonini 1 dan ") + QString::number(maxCount) +
           QStringLiteral(" gacha kiriting");
}

QString defaultName(int variantCount)
{
    return QStringLiteral("Test (") + QString::number(variantCount) + QStringLiteral(" ta o'quvchi)");
}

// Lays out the whole paper at print width to find the questions that do not fit a page, so the
// cost grows with the paper. The sheet limit comes first, then one line for each oversized
// question: with questions 4 and 9 too tall and the limit kept, the result is two lines. No
// findings give an empty string, for which the dialog adds no label.
QString printWarning(const QList<QuestionData> &questions, const QList<PaperTextBlock> &blocks,
                     const PaperLayoutSettings &settings)
{
    QStringList lines;
    if (!answerSheetFitOf(questions).fits())
        lines.append(kSheetLimitWarning);
    const PaperPages pages(questions, blocks, settings, paperlayout::kPrintWidth,
                           PaperPages::Options{PageFlavour::Print, nullptr, std::nullopt});
    for (int number : pages.oversizedQuestions())
        lines.append(QString::number(number) + QStringLiteral("-savol bir betga sig'maydi"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace printoptions

// The question count is raised to at least 1, so maxSmartCount() cannot go below 0. The widgets
// are built from top to bottom in the order they appear on the card.
StudentCountDialog::StudentCountDialog(QWidget *anchor, int questionCount, const QString &warning)
    : m_questionCount(std::max(1, questionCount))
{
    ModalLayer *layer = newDialogLayer(anchor, kDialogWidth);
    m_layer = layer;
    // Ties the dialog's life to the layer: when the layer is deleted, this object is deleted with
    // it, and the connections made to it below end too.
    setParent(layer);
    layer->setObjectName(QStringLiteral("printOptionsDialog"));
    layer->setCardRadius(kPrintOptionsDialogRadius);
    QWidget *card = layer->card();

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *glyph = new IconView(AppIcon::PupilGroup, 22, TextTone::Accent, card);
    glyph->setColor(kPrintOptionsPurple);
    header->addWidget(glyph);
    header->addWidget(makeLabel(QStringLiteral("O'quvchilar soni"), 17, 700, TextTone::Primary, card), 1);
    auto *close = new IconButton(AppIcon::Close, 20, card);
    close->setObjectName(QStringLiteral("printClose"));
    close->setAccessibleName(QStringLiteral("Yopish"));
    // Closing here leaves m_result empty, which exec() passes on as "no settings".
    connect(close, &QAbstractButton::clicked, layer, &ModalLayer::close);
    header->addWidget(close);
    layer->cardLayout()->addLayout(header);

    auto *scroll = new FitScroll(card);
    scroll->setObjectName(QStringLiteral("printScroll"));
    QWidget *host = ModalLayer::hostFor(anchor);
    // A host 800 high gives 800 * 0.85 - 72 = 608, and the same is used when there is no host. A
    // host 300 high would give 183, so the floor of 200 applies.
    scroll->setRoom(std::max(200, int((host ? host->height() : 800) * kHeightShare) - kHeaderRoom));
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(10);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    layer->cardLayout()->addWidget(scroll);

    auto *nameField = new AppTextField(AppIcon::Edit, content);
    m_name = nameField->edit();
    m_name->setObjectName(QStringLiteral("printName"));
    m_name->setAccessibleName(QStringLiteral("Test nomi"));
    nameField->setHint(QStringLiteral("Test nomi — masalan: 9-A, kimyo"));
    column->addWidget(nameField);
    column->addWidget(note(QStringLiteral("\"Test tekshirish\" bo'limida shu nom bilan chiqadi."), content));

    auto *tile = new GroupTile(content);
    tile->setObjectName(QStringLiteral("printGroupTile"));
    // Kept as a plain QAbstractButton because GroupTile is known only in this source file;
    // refresh() casts it back, so nothing but a GroupTile may be stored here.
    m_groupTile = tile;
    m_groupText = tile->text();
    column->addWidget(tile);
    column->addWidget(orDivider(content));

    auto *countField = new AppTextField(AppIcon::PupilGroup, content);
    countField->setObjectName(QStringLiteral("printCountField"));
    m_count = digitsField(countField, QStringLiteral("printCount"),
                          QStringLiteral("Qo'lda o'quvchilar soni, masalan: 30"));
    column->addWidget(countField);
    m_countError = makeLabel(QString(), 12, 500, TextTone::Red, content);
    m_countError->setObjectName(QStringLiteral("printCountError"));
    m_countError->setWordWrap(true);
    column->addWidget(m_countError);
    column->addWidget(
        note(QStringLiteral("Har bir o'quvchi uchun savollar va variantlar tartibi boshqacha bo'ladi. "
                            "Varaq tepasida takrorlanmaydigan 3 xonali titul raqami chiqadi."),
             content));

    column->addWidget(
        printOptionsSectionLabel(QStringLiteral("1 ta listga nechta javoblar varaqasi"), content));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    const QList<std::pair<int, QString>> choices{{1, QStringLiteral("To'liq list")},
                                                 {2, QStringLiteral("Albom, 2 ga")},
                                                 {4, QStringLiteral("4 ga bo'linadi")}};
    for (const auto &[number, label] : choices) {
        auto *chip = new SheetsPerPageChip(number, label, content);
        chip->setObjectName(QStringLiteral("sheets") + QString::number(number));
        // A plain copy for the lambda, as C++17 does not allow a structured binding to be
        // captured.
        const int chosen = number;
        connect(chip, &QAbstractButton::clicked, this, [this, chosen] { setSheetsPerPage(chosen); });
        // The chip itself is stored, not the hover wrapper that goes into the layout: refresh()
        // casts each entry to SheetsPerPageChip to read its number.
        m_chips.append(chip);
        chips->addWidget(new HoverScaleTap(chip, kChipHover, content), 1);
    }
    column->addLayout(chips);

    column->addWidget(printOptionsDivider(content));
    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(printOptionsSectionLabel(QStringLiteral("Qiyinlik darajasini belgilash"), content),
                         1);
    m_switch = new AppSwitch(content);
    m_switch->setObjectName(QStringLiteral("smartSwitch"));
    m_switch->setAccessibleName(QStringLiteral("Qiyinlik darajasini belgilash"));
    m_switch->setCheckable(true);
    // One question leaves no count to choose: the selection stays off.
    m_switch->setEnabled(m_questionCount >= 2);
    switchRow->addWidget(m_switch);
    column->addLayout(switchRow);
    // refresh() also sets the switch, which emits toggled again when the value differs. The loop
    // ends there, because the second pass finds the switch already at m_smartOn and setChecked()
    // then emits nothing.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) { setSmartOn(on); });

    m_smartBox = new QWidget(content);
    m_smartBox->setObjectName(QStringLiteral("smartBox"));
    auto *smart = new QVBoxLayout(m_smartBox);
    smart->setContentsMargins(0, 0, 0, 0);
    smart->setSpacing(8);
    smart->addWidget(
        note(QStringLiteral("Import qilingan ") + QString::number(m_questionCount) +
                 QStringLiteral(" ta savoldan nechtasi ishlatilishini va qaysi qiyinlik darajasi "
                                "ustunlik qilishini tanlang."),
             m_smartBox));
    smart->addWidget(printOptionsSectionLabel(QStringLiteral("Savollarni nechtasi olinadi"), m_smartBox));
    auto *stepper = new QHBoxLayout;
    stepper->setSpacing(8);
    auto *minus = new StepperButton(kPrintOptionsMinusIcon, QStringLiteral("Kamaytirish"), m_smartBox);
    minus->setObjectName(QStringLiteral("smartMinus"));
    auto *plus = new StepperButton(AppIcon::Add, QStringLiteral("Oshirish"), m_smartBox);
    plus->setObjectName(QStringLiteral("smartPlus"));
    // No maximum length is set, unlike in digitsField(): QLineEdit would cut a value such as 100
    // from the stepper down to two digits.
    m_smartCount = new QLineEdit(m_smartBox);
    m_smartCount->setObjectName(QStringLiteral("smartCount"));
    m_smartCount->setAccessibleName(QStringLiteral("Savollarni nechtasi olinadi"));
    m_smartCount->setPlaceholderText(QStringLiteral("masalan: 50"));
    m_smartCount->setAlignment(Qt::AlignCenter);
    m_smartCount->setFont(AppFonts::poppins(14, 600));
    m_smartCount->setFixedHeight(kStepperSize);
    // Typing takes two digits; the stepper writes its value as it is.
    m_smartCount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), m_smartCount));
    connect(minus, &QAbstractButton::clicked, this, [this] { adjustSmartCount(-1); });
    connect(plus, &QAbstractButton::clicked, this, [this] { adjustSmartCount(+1); });
    stepper->addWidget(minus);
    stepper->addWidget(m_smartCount, 1);
    stepper->addWidget(plus);
    smart->addLayout(stepper);
    smart->addWidget(note(QStringLiteral("Jami savollarning bittasi kam (maksimum ") +
                              QString::number(maxSmartCount()) + QStringLiteral(" ta) tanlanishi mumkin."),
                          m_smartBox));
    smart->addWidget(printOptionsSectionLabel(QStringLiteral("Qiyinlik darajasi"), m_smartBox));
    m_stars = new AnimatedDifficultyStars(kStarSize, m_smartBox);
    m_stars->setObjectName(QStringLiteral("printStars"));
    // A chosen star goes through the setter, so the range check, the clearing of the error and the
    // level's name are handled in one place.
    m_stars->onChanged = [this](int level) { setPreferredLevel(level); };
    smart->addWidget(m_stars, 0, Qt::AlignHCenter);
    m_levelName = makeLabel(QString(), 13, 600, TextTone::Accent, m_smartBox);
    m_levelName->setObjectName(QStringLiteral("printLevelName"));
    m_levelName->setAlignment(Qt::AlignCenter);
    smart->addWidget(m_levelName);
    column->addWidget(m_smartBox);

    // A second place for the same error, near the OK button. With the difficulty part open, the
    // label under the count field may be scrolled out of sight.
    m_errorAbove = makeLabel(QString(), 12, 500, TextTone::Red, content);
    m_errorAbove->setObjectName(QStringLiteral("printErrorAbove"));
    m_errorAbove->setWordWrap(true);
    m_errorAbove->setAlignment(Qt::AlignCenter);
    column->addWidget(m_errorAbove);

    if (!warning.isEmpty()) {
        QLabel *shown = makeLabel(warning, 12, 500, TextTone::Red, content);
        shown->setObjectName(QStringLiteral("printWarning"));
        shown->setWordWrap(true);
        column->addWidget(shown);
    }

    auto *ok = new GradientButton(content);
    ok->setObjectName(QStringLiteral("printOk"));
    ok->setText(QStringLiteral("OK"));
    ok->setAccessibleName(QStringLiteral("OK"));
    connect(ok, &QAbstractButton::clicked, this, &StudentCountDialog::submit);
    column->addWidget(ok);

    connect(tile, &QAbstractButton::clicked, this, [this] { pickGuruh(); });
    connect(m_count, &QLineEdit::returnPressed, this, &StudentCountDialog::submit);
    // Must come last, since refresh() uses nearly all the widgets made above. It brings them to
    // the starting state: one sheet per page chosen, difficulty part hidden, no error, and the
    // tile asking for a group.
    refresh();
}

// Null once the layer has been deleted, as m_layer is a QPointer.
ModalLayer *StudentCountDialog::layer() const
{
    return m_layer.data();
}

// Completes when the layer closes, by whatever way. m_result is filled only by a submit() that
// passed its checks, so any other way of closing yields none.
Task<std::optional<PdfSettings>> StudentCountDialog::exec()
{
    QPointer<ModalLayer> layer = m_layer;
    // Both guards live in the coroutine's own frame, so they can be read after the wait even when
    // the members are gone. m_result may be touched only after the check of self.
    QPointer<StudentCountDialog> self(this);
    if (!layer)
        co_return std::nullopt;
    m_name->setFocus();
    co_await layer->exec();
    // The layer and this dialog go together once it closed.
    if (!self)
        co_return std::nullopt;
    co_return m_result;
}

// Brings the widgets in line with the members. It does not touch the name, the count or the
// difficulty count, whose typed texts live only in their fields, so it can run at any moment
// without losing input.
void StudentCountDialog::refresh()
{
    const QString error = m_error.value_or(QString());
    m_countError->setText(error);
    m_countError->setVisible(!error.isEmpty());
    m_errorAbove->setText(error);
    // With the difficulty part closed, only the label under the count field shows the error; with
    // it open, both do.
    m_errorAbove->setVisible(m_smartOn && !error.isEmpty());
    // A chosen group decides the number of pupils, so the typed count is locked and submit() does
    // not read it.
    m_count->setEnabled(!m_group);
    if (auto *tile = static_cast<GroupTile *>(m_groupTile)) {
        tile->setChosen(bool(m_group));
        const QString text = m_group ? m_group->guruhName + QStringLiteral(" — ") +
                                           QString::number(m_group->students.size()) +
                                           QStringLiteral(" ta o'quvchi")
                                     : QStringLiteral("Guruh tanlash");
        m_groupText->setText(text);
        tile->setAccessibleName(text);
    }
    // The chips are checkable but not exclusive, so a click on the chosen chip first unchecks it.
    // Setting each one from m_sheetsPerPage checks it again and unchecks the others.
    for (QAbstractButton *chip : m_chips)
        chip->setChecked(static_cast<SheetsPerPageChip *>(chip)->number() == m_sheetsPerPage);
    m_switch->setChecked(m_smartOn);
    m_switch->showValue(m_smartOn);
    m_smartBox->setVisible(m_smartOn);
    // 0 stands for "no level chosen yet"; real levels run from 1 to 5.
    m_stars->setValue(m_level.value_or(0));
    m_levelName->setText(m_level ? difficultyLabel(*m_level) : QString());
    m_levelName->setVisible(bool(m_level));
}

// Checks the pupils first, then the difficulty selection, and stops at the first error, so only
// one message shows at a time. Nothing is stored until all checks have passed. For example, a
// typed 30 with the selection on, 10 questions and level 3 gives studentCount 30, smartCount 10
// and preferredDifficulty 3.
void StudentCountDialog::submit()
{
    // A second click or Return after the layer has closed must not write another result.
    if (!m_layer || m_layer->isClosed())
        return;
    const auto fail = [this](const QString &error) {
        m_error = error;
        refresh();
    };
    // The number of variants equals the number of pupils, either typed or counted from the group.
    int variants = 0;
    if (!m_group) {
        const std::optional<int> typed = printOptionsWholeNumber(trimmedText(m_count));
        if (!typed || *typed < 1 || *typed > kMaxTypedCount)
            return fail(kCountError);
        variants = *typed;
    } else {
        if (m_group->students.isEmpty())
            return fail(kNoPupilError);
        // Sheet numbers have three digits: no run can hold more variants.
        if (m_group->students.size() > variantplan::kMaxVariants)
            return fail(kTooManyError);
        variants = int(m_group->students.size());
    }
    std::optional<int> smartCount;
    // Read only while the selection is on: the field keeps its text when the part is hidden, and
    // that old text must not reach the settings.
    if (m_smartOn) {
        const std::optional<int> typed = printOptionsWholeNumber(trimmedText(m_smartCount));
        // At least one question has to be left out: 25 questions allow 1 to 24.
        if (!typed || *typed < 1 || *typed > maxSmartCount())
            return fail(smartCountError(maxSmartCount()));
        if (!m_level)
            return fail(kNoStarError);
        smartCount = *typed;
    }
    PdfSettings settings;
    settings.studentCount = variants;
    settings.sheetsPerPage = m_sheetsPerPage;
    settings.name = trimmedText(m_name);
    // A name of nothing but spaces counts as blank after trimming, so PdfSettings always carries a
    // name.
    if (settings.name.isEmpty())
        settings.name = defaultName(variants);
    // The group's id and the pupil ids are set together, in the order of the group's list, with
    // one id for each counted pupil. After a typed count both stay empty.
    if (m_group) {
        settings.guruhId = m_group->guruhId;
        QStringList ids;
        for (const Subscriber &student : m_group->students)
            ids.append(student.id);
        settings.studentIds = ids;
    }
    // The count and the level go out as a pair: the check above has made sure that a level exists
    // whenever a count does.
    if (smartCount) {
        settings.smartCount = smartCount;
        settings.preferredDifficulty = m_level;
    }
    // The result must be stored before the layer closes, because exec() reads it once the closing
    // wakes it.
    m_result = settings;
    m_layer->close();
}

void StudentCountDialog::adjustSmartCount(int step)
{
    // Held at 1 or more because std::clamp needs its lower bound not to exceed the upper one; with
    // one question maxSmartCount() is 0.
    const int top = std::max(1, maxSmartCount());
    // Empty text counts as 0, so the first press of either button gives 1. With 25 questions, a
    // typed 80 becomes 24 on the next press.
    const int now = printOptionsWholeNumber(trimmedText(m_smartCount)).value_or(0);
    // The validator takes two digits from the keyboard only; the stepper writes past it.
    const QSignalBlocker quiet(m_smartCount);
    // setValidator() does not take ownership and the validator is a child of the field, so taking
    // it off does not delete it and the same one can go back.
    const QValidator *validator = m_smartCount->validator();
    m_smartCount->setValidator(nullptr);
    m_smartCount->setText(QString::number(std::clamp(now + step, 1, top)));
    m_smartCount->setValidator(validator);
}

Task<> StudentCountDialog::pickGuruh()
{
    // The user may stay in the picker for long, and the dialog can be deleted meanwhile. After the
    // wait, members are reached only through self, and the layer through its own local guard.
    QPointer<StudentCountDialog> self(this);
    Navigator *navigator = Navigator::app();
    if (!navigator)
        co_return;
    // The picker is a screen of the navigator, under this layer: the layer steps aside meanwhile.
    QPointer<ModalLayer> layer = m_layer;
    if (layer)
        layer->hide();
    const QVariant picked = co_await navigator->pushForResult(new GuruhStudentPickerScreen);
    // The layer is brought back even when nothing was picked. One that closed during the wait
    // stays hidden.
    if (layer && !layer->isClosed()) {
        layer->show();
        layer->raise();
    }
    // Going back without a choice returns a value that does not convert to a selection; a group
    // chosen earlier is then kept.
    if (!self || !self->m_layer || self->m_layer->isClosed() || !picked.canConvert<GuruhStudentSelection>())
        co_return;
    self->chooseGroup(picked.value<GuruhStudentSelection>());
}

// Picking again replaces the earlier group. A name the teacher has typed is kept, and so is one
// filled in from an earlier group, since the field is no longer blank.
void StudentCountDialog::chooseGroup(const GuruhStudentSelection &selection)
{
    m_group = selection;
    m_error.reset();
    if (trimmedText(m_name).isEmpty())
        m_name->setText(selection.guruhName);
    refresh();
}

void StudentCountDialog::setSmartOn(bool on)
{
    // The switch is disabled in this case, but other callers can still ask for it. With one
    // question the allowed range would be 1 to 0, which no count could meet.
    if (on && m_questionCount < 2)
        on = false;
    m_smartOn = on;
    m_error.reset();
    refresh();
}

void StudentCountDialog::setPreferredLevel(int level)
{
    // Values outside 1 to 5 are ignored and leave the earlier level in place, so 0 cannot be used
    // to clear it.
    if (level < 1 || level > 5)
        return;
    m_level = level;
    m_error.reset();
    refresh();
}

void StudentCountDialog::setSheetsPerPage(int sheets)
{
    // Only 2 and 4 are taken as they are; any other value, such as 3, becomes 1, so one chip is
    // always checked.
    m_sheetsPerPage = sheets == 2 || sheets == 4 ? sheets : 1;
    refresh();
}
