/*
 * Builds and runs the page on which a formula is edited; one MathController holds the formula.
 * Input arrives by three paths: the caret and editing buttons call a controller method, the
 * on-screen keys run their KeyAction through applyKey and runKey, and the physical keyboard goes
 * through handleKey. Each path changes the controller and then calls refresh, which redraws the
 * preview from it. A tab change replaces the FormulaKeyboard but leaves the controller alone, so
 * the formula survives it. The page ends through the navigator, and edit awaits that result and
 * turns it into a string.
 */
#include "screens/formula/formula_editor_screen.h"
#include "widgets/text_label.h"

#include "formula/render/math_view.h"
#include "l10n/app_localizations.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kNavWidth = 46;
constexpr int kNavHeight = 34;
constexpr int kNavRadius = 9;
constexpr int kNavIcon = 22;
constexpr int kDangerIcon = 19;
constexpr double kNavPressedScale = 0.88;
constexpr double kPillPressedScale = 0.92;
constexpr int kFormulaEditorPressMs = 100;
constexpr double kFormulaEditorLift = 2;
constexpr int kPillSpacing = 8;
constexpr int kPillPadding = 16;
constexpr int kPillRadius = 19;
constexpr double kPillTextPx = 13;
constexpr double kTitlePx = 16;
constexpr double kDoneTextPx = 15;
constexpr double kFallbackPx = 16;
constexpr int kFormulaEditorCloseSize = 40;
constexpr int kFormulaEditorSpacing = 10;

const QColor kFormulaEditorAccent = AppAccent::violet;

// Characters the formula LaTeX cannot take as a typed atom.
bool refused(const QString &text)
{
    // In LaTeX these start a command, group, align, comment or mark a parameter, so a raw one
    // could change how the rest of the formula is read. The characters ^ and _ are missing from
    // the list because handleKey turns them into templates before it asks here.
    static const QString refusedChars = QStringLiteral("\\{}%&#$~");
    if (text.trimmed().isEmpty())
        return true;
    for (const QChar c : text) {
        // Escape and similar keys carry a control character as their text; without this test they
        // would be inserted as atoms.
        if (refusedChars.contains(c) || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// A small pressable tile: hover tint and lift, press shrink; the paint is the caller's.
class FormulaEditorTile : public QWidget {
public:
    // NoFocus matters here: a click on a tile leaves the keyboard focus on the page, so physical
    // typing goes on working after it.
    FormulaEditorTile(double pressedScale, QWidget *parent) : QWidget(parent), m_pressedScale(pressedScale)
    {
        accessible::markPressable(this);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        m_press = new AnimationClock(kFormulaEditorPressMs, this, [this] { update(); });
    }
    std::function<void()> onTap;
    bool isHovered() const { return m_hovered; }

protected:
    // The shape, already scaled and lifted.
    virtual void paintTile(QPainter &p, const QRectF &r) = 0;

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The top edge is inset by 3 px (1 plus the lift of 2) and the other edges by 1, so a
        // hovered tile can move up by 2 without being clipped by its widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1 + kFormulaEditorLift, -1, -1);
        // Maps the clock's progress to a scale: with a pressed scale of 0.88, progress 0 draws at
        // 1.0, 0.5 at 0.94 and 1 at 0.88.
        const double s = 1.0 - (1.0 - m_pressedScale) * m_press->value();
        // Scaling happens around the tile's centre: move the centre to the origin, scale, move
        // back. Without the two moves the tile would shrink towards its top left corner.
        p.translate(r.center());
        p.scale(s, s);
        p.translate(-r.center());
        if (m_hovered)
            p.translate(0, -kFormulaEditorLift);
        paintTile(p, r);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_press->forward();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The animation is reversed before the tap is reported, and no member is touched after
        // onTap, because the tap may close the page this tile belongs to.
        m_press->reverse();
        // A release outside the tile drops the tap, so a press can be taken back by dragging away.
        if (rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        update();
    }

private:
    AnimationClock *m_press = nullptr;
    double m_pressedScale;
    bool m_hovered = false;
};

// A caret or editing button.
class NavBtn : public FormulaEditorTile {
public:
    NavBtn(AppIcon icon, QString uz, QString en, bool danger, QWidget *parent)
        : FormulaEditorTile(kNavPressedScale, parent), m_icon(icon), m_uz(std::move(uz)), m_en(std::move(en)),
          m_danger(danger)
    {
        // This is the size for the button row; the close button is given its own square size after
        // construction.
        setFixedSize(kNavWidth, kNavHeight);
        retranslate();
    }
    // Both texts are kept in the button, so a language change only picks again and sets the name
    // and tooltip; the button need not be rebuilt.
    void retranslate()
    {
        const QString name = AppLocalizations::of(this).pick(m_uz, m_en);
        setAccessibleName(name);
        setToolTip(name);
    }

protected:
    void paintTile(QPainter &p, const QRectF &r) override
    {
        const AppColorScheme &colors = appColors(this);
        const QColor color = m_danger ? AppAccent::red : kFormulaEditorAccent;
        QPainterPath shape;
        shape.addRoundedRect(r, kNavRadius, kNavRadius);
        p.fillPath(shape, isHovered() ? AppAccent::withOpacity(color, 0.14) : colors.card);
        const int size = m_danger ? kDangerIcon : kNavIcon;
        // Centres the icon in the inset shape, not in the widget. For a 46 x 34 button the shape's
        // centre is (23, 18), so a 22 px icon starts at (12, 7).
        const QRectF box(r.center().x() - size / 2.0, r.center().y() - size / 2.0, size, size);
        paintIcon(p, m_icon, box, m_danger ? AppAccent::red : colors.textSecondary, true);
    }

private:
    AppIcon m_icon;
    QString m_uz;
    QString m_en;
    bool m_danger;
};

// A tab pill.
class FormulaEditorPill : public FormulaEditorTile {
public:
    FormulaEditorPill(const QString &label, QWidget *parent)
        : FormulaEditorTile(kPillPressedScale, parent), m_label(label)
    {
        setAccessibleName(label);
        // Measured with the same font that paintTile draws with, so the label fits; a text 30 px
        // wide gives a pill of 30 + 2 * 16 = 62 px. A change of font has to go through labelFont
        // to keep the two in step.
        setFixedSize(QFontMetrics(labelFont()).horizontalAdvance(label) + 2 * kPillPadding,
                     FormulaEditorScreen::kPillsHeight);
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintTile(QPainter &p, const QRectF &r) override
    {
        const AppColorScheme &colors = appColors(this);
        QPainterPath shape;
        shape.addRoundedRect(r, kPillRadius, kPillRadius);
        // Selection wins over hover: the fill starts as the soft accent, a selected pill takes the
        // full accent, and the hover tint applies to unselected pills alone.
        QColor fill = colors.accentSoft;
        if (m_selected)
            fill = kFormulaEditorAccent;
        else if (isHovered())
            fill = AppAccent::withOpacity(kFormulaEditorAccent, 0.22);
        p.fillPath(shape, fill);
        p.setFont(labelFont());
        p.setPen(m_selected ? AppAccent::white : colors.textPrimary);
        p.drawText(r, Qt::AlignCenter, m_label);
    }

private:
    static QFont labelFont() { return AppFonts::poppins(kPillTextPx, 700); }
    QString m_label;
    bool m_selected = false;
};

// The preview's frame: a rounded box with a thin accent border.
class PreviewFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const qreal r = FormulaEditorScreen::kPreviewRadius;
        // The half pixel inset puts the centre of the 1 px pen in the middle of a pixel, which
        // keeps the border sharp and inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        p.fillPath(shape, appColors(this).card);
        p.setPen(QPen(kFormulaEditorAccent, 1));
        p.drawPath(shape);
    }
};

} // namespace

FormulaEditorScreen::FormulaEditorScreen(const QString &initialLatex, QWidget *parent)
    : Page(Options{Body::Fill, kMaxWidth, QMargins(16, 12, 16, 16), false, false, true, ThemeRole::Page},
           parent),
      m_c(std::make_unique<MathController>(initialLatex))
{
    setObjectName(QStringLiteral("formula-editor"));
    // The page itself has to be able to hold the focus, since keyPressEvent is where physical keys
    // enter the formula.
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout *col = column();
    col->setSpacing(kFormulaEditorSpacing);

    // Top bar.
    auto *top = new QHBoxLayout;
    auto *close = new NavBtn(AppIcon::Close, QStringLiteral("Yopish"), QStringLiteral("Close"), false, this);
    close->setFixedSize(kFormulaEditorCloseSize, kFormulaEditorCloseSize);
    // m_navButtons is the list retranslate walks, so the close button joins it although it sits in
    // the top bar.
    m_navButtons.push_back(close);
    close->onTap = [this] { closeWithoutResult(); };
    auto *title = new TextLabel(QStringLiteral("Formula editor"), this);
    title->setFont(AppFonts::poppins(kTitlePx, 700));
    setTextTone(title, TextTone::Primary);
    top->addWidget(close);
    top->addWidget(title);
    top->addStretch();
    col->addLayout(top);

    // Preview.
    auto *frame = new PreviewFrame(this);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    m_previewScroll = new QScrollArea(frame);
    m_previewScroll->setFrameShape(QFrame::NoFrame);
    // Lets the view fill the viewport while the formula is small, where it is centred, and scroll
    // once it needs more room.
    m_previewScroll->setWidgetResizable(true);
    m_previewScroll->setAlignment(Qt::AlignCenter);
    m_previewScroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    m_preview = new mathrender::MathView(QString(), mathrender::MathStyle::Display);
    m_preview->setObjectName(QStringLiteral("formulaPreview"));
    m_preview->setFontSize(kPreviewPx);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_previewScroll->setWidget(m_preview);
    frameLayout->addWidget(m_previewScroll);
    // The stretch of 1 gives the preview the height left over by the other rows.
    col->addWidget(frame, 1);

    // Buttons.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // Makes one button bound to a controller method. The outer lambda captures by reference and is
    // used only inside this constructor, whereas onTap outlives it and therefore copies this and
    // op.
    const auto nav = [&](AppIcon icon, const QString &uz, const QString &en, bool danger,
                         void (MathController::*op)()) {
        auto *b = new NavBtn(icon, uz, en, danger, this);
        m_navButtons.push_back(b);
        b->onTap = [this, op] {
            selectionClick();
            ((*m_c).*op)();
            refresh();
        };
        return b;
    };
    buttons->addWidget(nav(AppIcon::ChevronLeft, QStringLiteral("Chapga"), QStringLiteral("Left"), false,
                           &MathController::moveLeft));
    buttons->addWidget(nav(AppIcon::ChevronRight, QStringLiteral("O'ngga"), QStringLiteral("Right"), false,
                           &MathController::moveRight));
    buttons->addWidget(nav(AppIcon::KeyboardReturn, QStringLiteral("Yangi qator"), QStringLiteral("New line"),
                           false, &MathController::newLine));
    buttons->addStretch();
    buttons->addWidget(nav(AppIcon::LayersClear, QStringLiteral("Tozalash"), QStringLiteral("Clear"), true,
                           &MathController::del));
    buttons->addWidget(nav(AppIcon::Backspace, QStringLiteral("O'chirish"), QStringLiteral("Backspace"), true,
                           &MathController::backspace));
    col->addLayout(buttons);

    // Tab pills.
    auto *pillScroll = new QScrollArea(this);
    pillScroll->setFrameShape(QFrame::NoFrame);
    // The bars are hidden because the row is exactly one pill high and a bar would cover the
    // pills; the area still scrolls when the pills are wider than the page.
    pillScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pillScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pillScroll->setFixedHeight(kPillsHeight);
    pillScroll->viewport()->setAutoFillBackground(false);
    auto *pillRow = new QWidget;
    pillRow->setAutoFillBackground(false);
    auto *pills = new QHBoxLayout(pillRow);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(kPillSpacing);
    const QStringList labels = FormulaKeyboard::tabLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto *pill = new FormulaEditorPill(labels[i], pillRow);
        // The index is captured by value, so each pill keeps its own tab number after the loop has
        // moved on.
        pill->onTap = [this, i] { selectTab(i); };
        pills->addWidget(pill);
        // Kept as plain widgets because the pill class is local to this source; selectTab casts
        // them back, so nothing but a FormulaEditorPill may go into this list.
        m_pills.push_back(pill);
    }
    pills->addStretch();
    pillScroll->setWidget(pillRow);
    pillScroll->setWidgetResizable(true);
    col->addWidget(pillScroll);

    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    divider->setForegroundRole(QPalette::Mid);
    divider->setBackgroundRole(QPalette::Mid);
    col->addWidget(divider);

    m_keyboardHost = new QWidget(this);
    // A fixed height keeps the rows around the keyboard in place when a tab with more or fewer
    // keys is chosen.
    m_keyboardHost->setFixedHeight(kKeyboardHeight);
    auto *hostLayout = new QVBoxLayout(m_keyboardHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_keyboardHost);

    auto *doneLabel = new TextLabel(QStringLiteral("Tayyor"));
    doneLabel->setFont(AppFonts::poppins(kDoneTextPx, 700));
    doneLabel->setAlignment(Qt::AlignCenter);
    setTextTone(doneLabel, TextTone::White);
    m_done = new ShimmerButton(doneLabel, this);
    m_done->setAccessibleName(QStringLiteral("Tayyor"));
    m_done->setBorderRadius(12);
    m_done->setFixedHeight(kDoneHeight);
    m_done->setFocusPolicy(Qt::NoFocus);
    m_done->onTap = [this] { done(); };
    col->addWidget(m_done);

    // Has to come after the pills and the keyboard host exist: selectTab clamps against the number
    // of pills and puts the keyboard into the host's layout.
    selectTab(0);
    refresh();
}

// Waits until the pushed page is popped. A page that is closed or finished with an empty formula
// gives an invalid QVariant, whose toString is empty, so callers see one and the same "no result";
// a missing navigator ends that way too.
Task<QString> FormulaEditorScreen::edit(QWidget *from, const QString &initialLatex)
{
    Navigator *navigator = Navigator::of(from);
    if (!navigator)
        co_return QString();
    const QVariant result = co_await navigator->pushForResult(new FormulaEditorScreen(initialLatex));
    co_return result.toString();
}

// Builds a fresh keyboard even when the tab is already selected, so a scroll position in the keys
// is not kept.
void FormulaEditorScreen::selectTab(int index)
{
    // With five pills an index of 7 becomes 4 and -1 becomes 0. The clamp needs at least one pill,
    // or its upper bound would lie below its lower one.
    m_tab = std::clamp(index, 0, int(m_pills.size()) - 1);
    for (int i = 0; i < int(m_pills.size()); ++i)
        static_cast<FormulaEditorPill *>(m_pills[size_t(i)])->setSelected(i == m_tab);
    if (m_keyboard) {
        // Gone from the page at once; deleted once the event that chose the tab is over.
        m_keyboardHost->layout()->removeWidget(m_keyboard);
        m_keyboard->hide();
        m_keyboard->deleteLater();
    }
    m_keyboard = new FormulaKeyboard(
        m_tab, [this](const KeyAction &key) { applyKey(key); }, m_keyboardHost);
    m_keyboardHost->layout()->addWidget(m_keyboard);
}

QString FormulaEditorScreen::result() const
{
    // The trim means that a formula of nothing but white space also counts as no result in done.
    return m_c->isEmpty() ? QString() : m_c->latex().trimmed();
}

// The Task is dropped, so the caller gets no sign of when a key that opens a dialog has finished.
void FormulaEditorScreen::applyKey(const KeyAction &key)
{
    runKey(key);
}

// The key is taken by value so that the coroutine holds its own copy while it is suspended; the
// button that sent it may be deleted by then.
Task<> FormulaEditorScreen::runKey(KeyAction key)
{
    // A key can wait on a dialog, and the page may be destroyed meanwhile. After the wait the
    // guard is tested before refresh touches a member.
    QPointer<FormulaEditorScreen> self(this);
    if (key.apply)
        co_await key.apply(this, *m_c);
    if (!self)
        co_return;
    refresh();
    selectionClick();
}

// Nothing here listens to the controller for changes, so code that edits it must call this
// afterwards or the preview goes stale. The text and the colours are set together, which lets a
// theme change reuse it.
void FormulaEditorScreen::refresh()
{
    // The caret is part of this LaTeX; result uses latex() instead, so the caret mark stays out of
    // what the page returns.
    m_preview->setLatex(m_c->latexWithCaret());
    const AppColorScheme &colors = appColors(this);
    m_preview->setColor(colors.textPrimary);
    m_preview->setFallback(AppFonts::poppins(kFallbackPx), colors.textHint, QStringLiteral("..."));
}

void FormulaEditorScreen::done()
{
    const QString text = result();
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this, text.isEmpty() ? QVariant() : QVariant(text));
}

void FormulaEditorScreen::closeWithoutResult()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
}

void FormulaEditorScreen::retranslate()
{
    // The cast holds because the constructor puts nothing but NavBtn objects into this list.
    for (QWidget *b : m_navButtons)
        static_cast<NavBtn *>(b)->retranslate();
}

// The test for m_preview covers a palette event that arrives while the constructor is still
// running and the preview does not exist yet.
void FormulaEditorScreen::changeEvent(QEvent *event)
{
    Page::changeEvent(event);
    // The preview's colours follow a theme change.
    if (event->type() == QEvent::PaletteChange && m_preview)
        refresh();
}

void FormulaEditorScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Takes the focus each time the page is shown, so typing works without a click first.
    setFocus(Qt::OtherFocusReason);
}

void FormulaEditorScreen::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    // A key handleKey leaves alone is marked as ignored and then passed to the base class, so it
    // can still act as a shortcut or reach a parent.
    event->ignore();
    Page::keyPressEvent(event);
}

// The order of the tests counts: chords are let through first, then the editing keys, then ^ and
// _, and what remains is judged by its text. A true result means that the formula was edited and
// the preview redrawn.
bool FormulaEditorScreen::handleKey(QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // Alt and Ctrl chords belong to the platform (Alt+Left goes back).
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
        m_c->backspace();
        refresh();
        return true;
    case Qt::Key_Delete:
        m_c->del();
        refresh();
        return true;
    case Qt::Key_Left:
        m_c->moveLeft();
        refresh();
        return true;
    case Qt::Key_Right:
        m_c->moveRight();
        refresh();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_c->newLine();
        refresh();
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Shift with the minus key counts as a subscript even when the event's text is not "_", as the
    // key code may be reported without the shift applied.
    const bool shiftMinus = event->key() == Qt::Key_Minus && (event->modifiers() & Qt::ShiftModifier);
    if (text == QLatin1String("^") || text == QLatin1String("_") || shiftMinus) {
        // So "^" gives "sup", while "_" and Shift with minus give "sub". Either template has one
        // slot, and the final 0 is that slot's index.
        const bool sup = text == QLatin1String("^") && !shiftMinus;
        m_c->insertTemplate(makeTemplate(sup ? QStringLiteral("sup") : QStringLiteral("sub"), 1), 0);
        refresh();
        selectionClick();
        return true;
    }
    // Keys without text, such as a function key, and refused characters go back to the platform
    // and leave the formula unchanged.
    if (text.isEmpty() || refused(text))
        return false;
    m_c->insertAtom(text);
    refresh();
    selectionClick();
    return true;
}
