// The composer's dialogs: a text block, the page margins, the spacing and the watermark. The
// settings dialogs write every change through at once, so the pages behind them follow.
#include "screens/courses/paper/test_toplam_yozish_screen.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace papercomposer;

namespace {

const QColor kTestToplamDialogsPurple = AppAccent::violet;
constexpr int kTestToplamDialogsDialogRadius = 20;
constexpr int kMarginFieldWidth = 168;

// Rounds for display only. A field holding 12.4 reads "12" but keeps 12.4, so the up arrow then
// asks for 13.4 and the box reads "13".
QString whole(double value)
{
    return QString::number(value, 'f', 0);
}

// Builds the common frame of the dialogs and returns it before it is run: the caller adds its rows
// to cardLayout() below the header, connects them and then calls exec(). The heading takes the
// spare width of the header row, which holds the close button at the right end. `name` goes
// through fromLatin1() to become the layer's object name, so it has to stay within Latin-1.
ModalLayer *testToplamDialogsDialogLayer(QWidget *anchor, int width, AppIcon icon, const QString &title,
                                         const char *name)
{
    ModalLayer *layer = newDialogLayer(anchor, width);
    layer->setObjectName(QString::fromLatin1(name));
    layer->setCardRadius(kTestToplamDialogsDialogRadius);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *glyph = new IconView(icon, 22, TextTone::Accent, layer->card());
    glyph->setColor(kTestToplamDialogsPurple);
    header->addWidget(glyph);
    QLabel *heading = makeLabel(title, 17, 700, TextTone::Primary, layer->card());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    header->addWidget(heading, 1);
    auto *close = new IconButton(AppIcon::Close, 20, layer->card());
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setAccessibleName(QStringLiteral("Yopish"));
    QObject::connect(close, &QAbstractButton::clicked, layer, &ModalLayer::close);
    header->addWidget(close);
    layer->cardLayout()->addLayout(header);
    return layer;
}

QLabel *testToplamDialogsFieldLabel(const QString &text, QWidget *parent)
{
    return makeLabel(text, 13, 600, TextTone::Primary, parent);
}

// The label doubles as the accessible name. The button does nothing until the caller connects its
// clicked signal and puts it in a layout.
GradientButton *mainButton(const QString &label, const char *name, QWidget *parent)
{
    auto *button = new GradientButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(label);
    button->setAccessibleName(label);
    return button;
}

// Lets in at most four digits, so a sign, a decimal point or a letter can't be typed. The empty
// string matches too, which allows a box to be cleared before a new number goes in; whoever reads
// the text must therefore expect it not to parse. The real limits are applied later: 9999 passes
// here.
QValidator *testToplamDialogsDigitsOnly(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), parent);
}

// A small arrow of a numeric field.
class SpinButton : public QAbstractButton {
public:
    SpinButton(bool up, QWidget *parent) : QAbstractButton(parent), m_up(up)
    {
        setFixedSize(22, 16);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(up ? QStringLiteral("Oshirish") : QStringLiteral("Kamaytirish"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // underMouse() is read while painting, so the enter and leave handlers only have to ask
        // for a repaint. The 15-wide icon is centred in the 22 by 16 button, at (3.5, 0.5).
        paintIcon(painter, m_up ? AppIcon::ExpandLess : AppIcon::ExpandMore,
                  QRectF((width() - 15) / 2.0, (height() - 15) / 2.0, 15, 15),
                  underMouse() ? kTestToplamDialogsPurple : appColors(this).textSecondary);
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    bool m_up;
};

// One millimetre value: a label line and a box with the digits, "mm" and two arrows.
class MarginField : public QWidget {
public:
    // The field doesn't settle a new value by itself. Typing and the arrows hand the wished value
    // to `onValue`, and the owner answers by calling show() with the value that holds. `key` alone
    // names the line edit; with "Field", "Up" or "Down" added it names the whole widget and the
    // two arrows.
    MarginField(AppIcon icon, const QString &label, const QString &key, double value,
                std::function<void(double)> onValue, QWidget *parent)
        : QWidget(parent), m_onValue(std::move(onValue))
    {
        setObjectName(key + QStringLiteral("Field"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(5);
        auto *labelRow = new QHBoxLayout;
        labelRow->setSpacing(5);
        auto *glyph = new IconView(icon, 14, TextTone::Accent, this);
        glyph->setColor(kTestToplamDialogsPurple);
        labelRow->addWidget(glyph);
        labelRow->addWidget(makeLabel(label, 12, 600, TextTone::Primary, this), 1);
        column->addLayout(labelRow);
        m_box = new QWidget(this);
        m_box->setFixedHeight(36);
        auto *row = new QHBoxLayout(m_box);
        row->setContentsMargins(10, 0, 4, 0);
        row->setSpacing(4);
        m_edit = new QLineEdit(m_box);
        m_edit->setObjectName(key);
        m_edit->setAccessibleName(label);
        m_edit->setFrame(false);
        m_edit->setFont(AppFonts::poppins(14, 700));
        m_edit->setValidator(testToplamDialogsDigitsOnly(m_edit));
        // Only the ground is the field's own; the text colour follows the theme.
        QPalette palette = m_edit->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        m_edit->setPalette(palette);
        m_edit->setAutoFillBackground(false);
        m_edit->setText(whole(value));
        row->addWidget(m_edit, 1);
        row->addWidget(makeLabel(QStringLiteral("mm"), 11, 400, TextTone::Hint, m_box));
        auto *spins = new QVBoxLayout;
        spins->setSpacing(0);
        auto *up = new SpinButton(true, m_box);
        up->setObjectName(key + QStringLiteral("Up"));
        auto *down = new SpinButton(false, m_box);
        down->setObjectName(key + QStringLiteral("Down"));
        spins->addWidget(up);
        spins->addWidget(down);
        row->addLayout(spins);
        column->addWidget(m_box);
        // textEdited is emitted for the user's typing and not for setText(), so the show() that
        // answers a change doesn't come back in here. An emptied box fails to parse and is left
        // alone: the last value stays in force until a digit is typed.
        connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
            bool ok = false;
            const double typed = text.trimmed().toDouble(&ok);
            if (ok && m_onValue)
                m_onValue(typed);
        });
        connect(up, &QAbstractButton::clicked, this, [this] { step(+1); });
        connect(down, &QAbstractButton::clicked, this, [this] { step(-1); });
        m_value = value;
    }

    // The value the dialog holds now; the text follows unless it reads so already.
    void show(double value)
    {
        m_value = value;
        if (m_edit->text() != whole(value))
            m_edit->setText(whole(value));
    }
    // Counts from m_value and not from the text, so the arrows also work on an emptied box.
    // m_value moves only when the owner calls show(): at a top of 60 the up arrow asks for 61, the
    // owner answers with 60 and the field stays where it was.
    void step(int by)
    {
        if (m_onValue)
            m_onValue(m_value + by);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme colors = appColors(this);
        painter.setPen(QPen(colors.divider, 1));
        painter.setBrush(colors.accentSoft);
        // The frame is painted here, on the parent, and shows through because m_box is a plain
        // widget and the edit's ground is transparent. The half-pixel inset puts the 1-wide pen on
        // whole pixels.
        painter.drawRoundedRect(QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }

private:
    std::function<void(double)> m_onValue;
    QWidget *m_box = nullptr;
    QLineEdit *m_edit = nullptr;
    double m_value = 0;
};

// One field to build. The start value, the upper limit and the write all go by `key`, so it has to
// be a key of the composer's settings table. With an unknown key the field would show 0, be
// limited to 0 and change nothing in the settings.
struct FieldSpec {
    AppIcon icon;
    QString label;
    QString key;
};

// A settings dialog of numeric fields: each change is stored clamped in the dialog, shown, and
// handed to the composer as typed; the composer clamps it the same way.
void addSettingFields(ModalLayer *layer, QLayout *into, const QList<FieldSpec> &fields, int width,
                      const PaperLayoutSettings &current, std::function<void(QString, double)> action)
{
    // A callback is made before its own field exists, so it looks the field up in this map when it
    // is called. The callbacks outlive this function and keep the map alive through the shared
    // pointer. The map holds plain pointers, so it doesn't own the fields and no ownership ring
    // arises.
    auto shown = std::make_shared<QHash<QString, MarginField *>>();
    for (const FieldSpec &spec : fields) {
        const QString key = spec.key;
        auto *field = new MarginField(
            spec.icon, spec.label, key, settingValue(current, key),
            [shown, key, action](double value) {
                // The limit comes from the same table the composer clamps with, so the box and the
                // stored setting agree. For "top" it is 60: a typed 75 is shown as 60, and the
                // composer, which is handed the 75, also stores 60.
                const double clamped = std::clamp(value, 0.0, settingTop(key));
                if (MarginField *target = shown->value(key))
                    target->show(clamped);
                action(key, value);
            },
            layer->card());
        // A width of 0 leaves the fields without a fixed width, and the layout divides the row
        // between them.
        if (width > 0)
            field->setFixedWidth(width);
        shown->insert(key, field);
        into->addWidget(field);
    }
}

// The watermark's kind: a title over a subtitle, purple while chosen.
class TestToplamDialogsModeChip : public QAbstractButton {
public:
    TestToplamDialogsModeChip(const QString &title, const QString &subtitle, QWidget *parent)
        : QAbstractButton(parent), m_subtitle(subtitle)
    {
        setText(title);
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        setCheckable(true);
        // Qt applies this exclusion among siblings, so the chips of one choice need the same
        // parent. Clicking the checked chip again doesn't uncheck it, so one of them stays chosen.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(62);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme colors = appColors(this);
        const bool on = isChecked();
        painter.setPen(QPen(on ? kTestToplamDialogsPurple : colors.divider, on ? 1.4 : 1));
        painter.setBrush(on ? AppAccent::withOpacity(kTestToplamDialogsPurple, 0.1) : colors.accentSoft);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const QRectF inner = QRectF(rect()).adjusted(12, 8, -12, -8);
        painter.setFont(AppFonts::poppins(13, 700));
        painter.setPen(on ? kTestToplamDialogsPurple : colors.textPrimary);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, text());
        painter.setFont(AppFonts::poppins(10.5, 400));
        painter.setPen(colors.textSecondary);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignBottom,
                         painter.fontMetrics().elidedText(m_subtitle, Qt::ElideRight, int(inner.width())));
    }

private:
    QString m_subtitle;
};

} // namespace

// Unlike the settings dialogs, this one changes nothing until its button is pressed; closing it
// from the header drops what was typed. The button passes the trimmed text, an optional question
// number and the size to addTextBlock().
ModalLayer *TestToplamYozishScreen::openAddTextDialog()
{
    ModalLayer *layer = testToplamDialogsDialogLayer(this, 420, AppIcon::Title,
                                                     QStringLiteral("Matn qo'shish"), "addTextDialog");
    QWidget *card = layer->card();
    QVBoxLayout *column = layer->cardLayout();
    column->addWidget(testToplamDialogsFieldLabel(QStringLiteral("Matn yozish"), card));
    auto *text = new QTextEdit(card);
    text->setObjectName(QStringLiteral("blockText"));
    text->setAccessibleName(QStringLiteral("Matn yozish"));
    // Pasted formatting would be lost anyway, since only toPlainText() is handed on; refusing it
    // here keeps the box showing what will be used.
    text->setAcceptRichText(false);
    text->setPlaceholderText(QStringLiteral("Masalan: I BO'LIM"));
    text->setAlignment(Qt::AlignCenter);
    // setAlignment() acts on the current paragraph, while the document's default option also
    // centres the paragraphs typed later.
    text->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
    text->setFont(AppFonts::poppins(14, 500));
    text->setFixedHeight(QFontMetrics(text->font()).lineSpacing() * 3 + 16);
    column->addWidget(text);

    column->addWidget(testToplamDialogsFieldLabel(QStringLiteral("Shrift o'lchami"), card));
    QList<int> sizes;
    for (int size = 8; size <= 24; ++size)
        sizes.append(size);
    // The paper's font size is the starting choice, rounded and pulled into the 8..24 of the list:
    // a paper set in 6 starts the block at 8, one set in 11.5 starts it at 12.
    const int preset = std::clamp(int(std::lround(m_settings.fontSizePt)), 8, 24);
    auto *size = new ComboBox(preset, QString(), sizes, 100, card);
    size->setObjectName(QStringLiteral("blockFontSize"));
    column->addWidget(size);

    column->addWidget(testToplamDialogsFieldLabel(QStringLiteral("Qaysi savoldan oldin"), card));
    auto *before = new AppTextField(AppIcon::ListNumbered, card);
    before->setObjectName(QStringLiteral("blockBeforeField"));
    before->edit()->setObjectName(QStringLiteral("blockBefore"));
    before->edit()->setAccessibleName(QStringLiteral("Qaysi savoldan oldin"));
    before->edit()->setValidator(testToplamDialogsDigitsOnly(before->edit()));
    before->setHint(m_questions.isEmpty() ? QStringLiteral("Hozircha savol yo'q — oxiriga qo'shiladi")
                                          : QStringLiteral("Savol raqami (masalan 1..") +
                                                QString::number(m_questions.size()) + QStringLiteral(")"));
    column->addWidget(before);
    column->addWidget(makeLabel(QStringLiteral("Bo'sh qoldirilsa, matn barcha savollar oxiriga qo'shiladi."),
                                11, 400, TextTone::Hint, card));

    GradientButton *add = mainButton(QStringLiteral("Qo'shish"), "addBlock", card);
    column->addWidget(add);
    QPointer<TestToplamYozishScreen> self(this);
    QPointer<ModalLayer> guard(layer);
    // Text made of spaces alone adds nothing and leaves the dialog open for another try. The
    // screen is held by a guarded pointer, so a press after it has been destroyed does nothing
    // either.
    connect(add, &QAbstractButton::clicked, layer, [self, guard, text, size, before] {
        const QString typed = text->toPlainText().trimmed();
        if (typed.isEmpty() || !self)
            return;
        bool ok = false;
        // An empty box fails to parse and is passed on as no number. A number that no question
        // has, say 0, or 99 among twenty questions, is passed on as it is; addTextBlock() finds no
        // match for it, so the block ends up just like one with the box left empty.
        const int number = before->edit()->text().trimmed().toInt(&ok);
        self->addTextBlock(typed, ok ? std::optional<int>(number) : std::nullopt, size->value());
        // addTextBlock() lays the pages out again before it returns, so the layer is checked
        // afresh before it is closed.
        if (guard)
            guard->close();
    });
    layer->exec();
    text->setFocus();
    return layer;
}

// The pages follow while the margins are being changed, and OK only closes the dialog. Nothing
// keeps the old margins, so there is no way back to them except typing them again.
ModalLayer *TestToplamYozishScreen::openMarginDialog()
{
    ModalLayer *layer = testToplamDialogsDialogLayer(this, 420, AppIcon::GridView,
                                                     QStringLiteral("Sahifa maydonlari"), "marginDialog");
    QPointer<TestToplamYozishScreen> self(this);
    // The fields keep copies of this callback, and the guarded pointer turns a call into nothing
    // once the screen is gone.
    auto action = [self](const QString &key, double value) {
        if (self)
            self->applySetting(key, value);
    };
    auto *grid = new QWidget(layer->card());
    auto *rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    auto *first = new QHBoxLayout;
    first->setSpacing(14);
    auto *second = new QHBoxLayout;
    second->setSpacing(14);
    // Each call keeps its own map of fields, which is enough because a field's callback updates
    // that field alone. Two fields of 168 with 14 between them take 350 of the dialog's 420; the
    // stretch added to each row afterwards holds them at the left, so the two rows line up as a
    // grid.
    addSettingFields(layer, first,
                     {{AppIcon::ArrowUpward, QStringLiteral("Yuqoridan"), QStringLiteral("top")},
                      {AppIcon::ArrowDownward, QStringLiteral("Pastdan"), QStringLiteral("bottom")}},
                     kMarginFieldWidth, m_settings, action);
    addSettingFields(layer, second,
                     {{AppIcon::ChevronLeft, QStringLiteral("Chapdan"), QStringLiteral("left")},
                      {AppIcon::ChevronRight, QStringLiteral("O'ngdan"), QStringLiteral("right")}},
                     kMarginFieldWidth, m_settings, action);
    first->addStretch();
    second->addStretch();
    rows->addLayout(first);
    rows->addLayout(second);
    layer->cardLayout()->addWidget(grid);
    GradientButton *ok = mainButton(QStringLiteral("OK"), "dialogOk", layer->card());
    connect(ok, &QAbstractButton::clicked, layer, &ModalLayer::close);
    layer->cardLayout()->addWidget(ok);
    layer->exec();
    return layer;
}

// Works as the margin dialog does, but its three fields stand in one row of a 600-wide dialog and
// share the width between them. Each of these distances ends at 40, where the margins go up to 60.
ModalLayer *TestToplamYozishScreen::openSpacingDialog()
{
    ModalLayer *layer = testToplamDialogsDialogLayer(this, 600, AppIcon::SwapVert,
                                                     QStringLiteral("Oraliqlar"), "spacingDialog");
    QPointer<TestToplamYozishScreen> self(this);
    auto action = [self](const QString &key, double value) {
        if (self)
            self->applySetting(key, value);
    };
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    addSettingFields(
        layer, row,
        {{AppIcon::SwapVert, QStringLiteral("Savollar orasi"), QStringLiteral("question")},
         {AppIcon::SwapHoriz, QStringLiteral("Ustun oralig'i"), QStringLiteral("column")},
         {AppIcon::ListNumbered, QStringLiteral("Bet raqami — list qirrasi"), QStringLiteral("pageNumber")}},
        0, m_settings, action);
    layer->cardLayout()->addLayout(row);
    GradientButton *ok = mainButton(QStringLiteral("OK"), "dialogOk", layer->card());
    connect(ok, &QAbstractButton::clicked, layer, &ModalLayer::close);
    layer->cardLayout()->addWidget(ok);
    layer->exec();
    return layer;
}

// The switch, the text and the kind travel together: a change to one of them reads all three
// controls and sends the lot to setWatermark(), so the composer never holds half of a change.
ModalLayer *TestToplamYozishScreen::openWatermarkDialog()
{
    const QString name = teacherName().trimmed();
    ModalLayer *layer = testToplamDialogsDialogLayer(this, 420, AppIcon::Drafts,
                                                     QStringLiteral("Suv belgisi"), "watermarkDialog");
    QWidget *card = layer->card();
    QVBoxLayout *column = layer->cardLayout();

    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(testToplamDialogsFieldLabel(QStringLiteral("Yoqish"), card), 1);
    auto *toggle = new AppSwitch(card);
    toggle->setObjectName(QStringLiteral("watermarkSwitch"));
    toggle->setAccessibleName(QStringLiteral("Yoqish"));
    toggle->setCheckable(true);
    // The starting states of the switch, the text and the chips are set before the signals are
    // connected further down, so opening the dialog writes nothing back to the composer.
    toggle->setChecked(m_settings.watermarkEnabled);
    toggle->showValue(m_settings.watermarkEnabled);
    switchRow->addWidget(toggle);
    column->addLayout(switchRow);

    column->addWidget(testToplamDialogsFieldLabel(QStringLiteral("Yozuv matni"), card));
    auto *field = new AppTextField(AppIcon::Edit, card);
    field->setObjectName(QStringLiteral("watermarkTextField"));
    QLineEdit *edit = field->edit();
    edit->setObjectName(QStringLiteral("watermarkText"));
    edit->setAccessibleName(QStringLiteral("Yozuv matni"));
    edit->setText(m_settings.watermarkText);
    // The teacher's name is only a hint. The edit itself stays empty, and an empty text is what
    // the composer receives until something is typed.
    field->setHint(name.isEmpty() ? QStringLiteral("Masalan: KARIMOV Aziz") : name);
    column->addWidget(field);

    column->addWidget(testToplamDialogsFieldLabel(QStringLiteral("Turi"), card));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    auto *single = new TestToplamDialogsModeChip(QStringLiteral("Bittali"),
                                                 QStringLiteral("O'rtada, bitta katta"), card);
    single->setObjectName(QStringLiteral("modeSingle"));
    auto *multiple = new TestToplamDialogsModeChip(QStringLiteral("Ko'p"),
                                                   QStringLiteral("Butun sahifada, kichikroq"), card);
    multiple->setObjectName(QStringLiteral("modeMultiple"));
    (m_settings.watermarkMode == WatermarkMode::Single ? single : multiple)->setChecked(true);
    chips->addWidget(single);
    chips->addWidget(multiple);
    column->addLayout(chips);

    GradientButton *ok = mainButton(QStringLiteral("OK"), "dialogOk", card);
    column->addWidget(ok);

    QPointer<TestToplamYozishScreen> self(this);
    // One chip is enough to tell the kind, as exactly one of the two is checked: the line above
    // that checks the stored kind gives the start, and the exclusion keeps it so.
    auto emitValues = [self, toggle, edit, multiple] {
        if (self)
            self->setWatermark(toggle->isChecked(), edit->text(),
                               multiple->isChecked() ? WatermarkMode::Multiple : WatermarkMode::Single);
    };
    connect(toggle, &QAbstractButton::toggled, layer, [toggle, emitValues](bool on) {
        toggle->showValue(on);
        emitValues();
    });
    connect(edit, &QLineEdit::textChanged, layer, emitValues);
    // The chips report clicked and not toggled, because a switch toggles both of them and would
    // send the values twice. The checked states have already changed when clicked is emitted, so
    // emitValues reads the new kind.
    connect(single, &QAbstractButton::clicked, layer, emitValues);
    connect(multiple, &QAbstractButton::clicked, layer, emitValues);
    connect(ok, &QAbstractButton::clicked, layer, [layer, emitValues] {
        emitValues();
        layer->close();
    });
    layer->exec();
    return layer;
}
