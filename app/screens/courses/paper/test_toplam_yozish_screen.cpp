/*
 * Holds a paper test while it is being put together and shows it as pages that can be scrolled,
 * zoomed and edited with the mouse. The screen owns the questions, the text blocks and the
 * settings; an edit to them ends in rebuild(), which lays out new pages and brings the scroll
 * offset and the tool bar in line. The preview keeps only hover and drag state: it reads the pages
 * and the view from the screen and sends changes back through the screen's methods. Importing and
 * printing are coroutines that look again, after a wait, whether the screen is still shown.
 */
#include "screens/courses/paper/test_toplam_yozish_screen.h"

#include "async/awaiters.h"
#include "screens/courses/paper/print_options.h"
#include "screens/courses/paper/variant_print.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/test_import_screen.h"
#include "services/api_service.h"
#include "state/profil_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/premium_controls.h"
#include "widgets/snack_bar.h"
#include "widgets/web_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace papercomposer;

namespace {

// Handed to the decoder as the limit for one picture: 16 MiB.
constexpr qint64 kTestToplamYozishMaxImageBytes = 16 * 1024 * 1024;
constexpr int kBandWidth = 850;
constexpr int kToolSpacing = 8;
constexpr int kToolButton = 44;
constexpr int kToolRadius = 12;
constexpr int kToolIcon = 20;
constexpr int kFontChooserWidth = 128;
constexpr int kZoomButton = 44;
constexpr int kZoomMargin = 16;
constexpr int kTestToplamYozishBadgeHeight = 40;
constexpr double kHoverFrame = 1.6;
constexpr double kSelectionFrame = 1.2;
constexpr double kTestToplamYozishItemRadius = 6;
constexpr int kDeleteReach = 8;
// What one notch of the wheel scrolls the page list.
constexpr double kWheelNotch = 100;
const QColor kTestToplamYozishPurple = AppAccent::violet;

const QString kNoQuestions = QStringLiteral("Avval savol import qiling — saqlash uchun savol yo'q");

// A square tool of the tool bar: its icon in purple, or in green while what it switches is on.
class ToolIconButton : public QAbstractButton {
public:
    // The label, the icon and the on state are set from outside: rebuildToolBar() copies them from
    // the settings, so a click doesn't switch the button's look by itself.
    ToolIconButton(AppIcon icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
    {
        setFixedSize(kToolButton, kToolButton);
        setCursor(Qt::PointingHandCursor);
    }
    void setLabel(const QString &label)
    {
        setToolTip(label);
        setAccessibleName(label);
    }
    void setIconKind(AppIcon icon)
    {
        m_icon = icon;
        update();
    }
    void setActive(bool active)
    {
        m_active = active;
        // The on state is otherwise told by colour alone, so it is also given as a description for
        // screen readers.
        setAccessibleDescription(active ? QStringLiteral("yoqilgan") : QString());
        update();
    }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme colors = appColors(this);
        const QColor tint = m_active ? AppAccent::green : kTestToplamYozishPurple;
        painter.setPen(QPen(m_active ? tint : colors.divider, 1));
        painter.setBrush(m_active ? AppAccent::withOpacity(tint, 0.12) : colors.card);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kToolRadius, kToolRadius);
        const double inset = (kToolButton - kToolIcon) / 2.0;
        paintIcon(painter, m_icon, QRectF(inset, inset, kToolIcon, kToolIcon), tint);
    }

private:
    AppIcon m_icon;
    bool m_active = false;
};

// A white round zoom button with a purple plus or minus.
class ZoomButton : public QAbstractButton {
public:
    ZoomButton(bool plus, QWidget *parent) : QAbstractButton(parent), m_plus(plus)
    {
        // The widget is 8 larger than the circle to leave room for the shadow. The circle covers
        // 4..48 across and 2..46 down; the widest shadow ring is 3 larger and 2 lower, which gives
        // 1..51 both ways, inside the 52.
        setFixedSize(kZoomButton + 8, kZoomButton + 8);
        setCursor(Qt::PointingHandCursor);
        const QString name = plus ? QStringLiteral("Kattalashtirish") : QStringLiteral("Kichiklashtirish");
        setAccessibleName(name);
        setToolTip(name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(4, 2, kZoomButton, kZoomButton);
        painter.setPen(Qt::NoPen);
        // Three nearly transparent discs, the largest first, lie on top of each other, so the
        // shadow is darkest near the button and thins out towards its edge.
        for (int i = 3; i >= 1; --i) {
            painter.setBrush(QColor(0, 0, 0, 12));
            painter.drawEllipse(circle.translated(0, 2).adjusted(-i, -i, i, i));
        }
        painter.setBrush(underMouse() ? QColor(0xF5, 0xF3, 0xFF) : QColor(Qt::white));
        painter.drawEllipse(circle);
        painter.setPen(QPen(kTestToplamYozishPurple, 2.4, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = circle.center();
        const double half = 7;
        painter.drawLine(c - QPointF(half, 0), c + QPointF(half, 0));
        if (m_plus)
            painter.drawLine(c - QPointF(0, half), c + QPointF(0, half));
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    bool m_plus;
};

// The red round delete button over a hovered item.
class DeleteDot : public QAbstractButton {
public:
    explicit DeleteDot(QWidget *parent) : QAbstractButton(parent)
    {
        // The size is that of the circle grown by a quarter under the mouse, plus one pixel on
        // either side, so the hover effect stays inside the widget. The centre is the same in both
        // states, and placeDeleteButton() relies on that.
        setFixedSize(kDeleteButton * 5 / 4 + 2, kDeleteButton * 5 / 4 + 2);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("O'chirish"));
        setToolTip(QStringLiteral("O'chirish"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double size = underMouse() ? kDeleteButton * 1.25 : kDeleteButton;
        const QPointF c = QRectF(rect()).center();
        const QRectF circle(c.x() - size / 2, c.y() - size / 2, size, size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::red);
        painter.drawEllipse(circle);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        const double arm = size * 0.2;
        painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

// The zoom percentage: white bold text on black, fading in and out; the mouse goes through it.
class ZoomBadge : public QWidget {
public:
    explicit ZoomBadge(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(kTestToplamYozishBadgeHeight);
    }
    void setText(const QString &text)
    {
        m_text = text;
        const QFontMetrics metrics(AppFonts::poppins(15, 700));
        setFixedWidth(metrics.horizontalAdvance(text) + 36);
        update();
    }
    QString text() const { return m_text; }
    // At 0 the badge is hidden outright and not just painted clear. The fade calls this with its
    // running value, so the first step above 0 brings the widget back.
    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        setVisible(opacity > 0);
        update();
    }
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 191));
        painter.drawRoundedRect(QRectF(rect()), 20, 20);
        painter.setPen(Qt::white);
        painter.setFont(AppFonts::poppins(15, 700));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    double m_opacity = 0;
};

// The tool bar's controls flow from the left of a band at most 850 wide, centred, into rows.
class ToolFlow : public QWidget {
public:
    explicit ToolFlow(QWidget *parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void add(QWidget *control)
    {
        control->setParent(this);
        m_controls.append(control);
    }
    // The height depends on how many rows the width allows, so the layout has to ask through
    // heightForWidth(). That runs place() without moving anything, and resizeEvent() runs the same
    // arithmetic to set the controls, so the height asked for and the rows drawn agree.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return QSize(kBandWidth, heightForWidth(kBandWidth)); }
    QSize minimumSizeHint() const override { return QSize(kToolButton, kToolButton); }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // Walks the controls once, left to right, and returns the height of the rows. The band is the
    // width less 32, but at most 850 and at least 44: a width of 1000 gives a band of 850 starting
    // at 75, a width of 600 gives 568 starting at 16.
    int place(int width, bool move) const
    {
        const int band = std::min(kBandWidth, std::max(kToolButton, width - 32));
        const int left = (width - band) / 2;
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        for (QWidget *control : m_controls) {
            // A plain widget such as the divider has no size hint of its own (-1 by -1), so its
            // fixed size has to come from the minimum size, here 1 by 44.
            const QSize size = control->sizeHint().expandedTo(control->minimumSize());
            // The test for x > 0 keeps a control wider than the band in the row it starts, so no
            // empty row comes before it. Two rows of 44 with the gap of 8 add up to 96.
            if (x > 0 && x + size.width() > band) {
                x = 0;
                y += rowHeight + kToolSpacing;
                rowHeight = 0;
            }
            if (move)
                control->setGeometry(left + x, y, size.width(), size.height());
            x += size.width() + kToolSpacing;
            rowHeight = std::max(rowHeight, size.height());
        }
        return y + rowHeight;
    }

    QList<QWidget *> m_controls;
};

// A thin upright line in the theme's divider colour.
class ToolDivider : public QWidget {
public:
    explicit ToolDivider(QWidget *parent) : QWidget(parent) { setFixedSize(1, kToolButton); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), appColors(this).divider);
    }
};

QWidget *testToplamYozishDivider(QWidget *parent)
{
    return new ToolDivider(parent);
}

} // namespace

// ---- Pure parts

std::pair<double, std::optional<QByteArray>> papercomposer::decodeImage(const QString &base64)
{
    const QString text = base64.trimmed();
    if (text.isEmpty())
        return {1.0, std::nullopt};
    const std::optional<QByteArray> bytes = webimage::decodeBase64(text);
    if (!bytes)
        return {1.0, std::nullopt};
    QImage image = webimage::decodeLimited(*bytes, kTestToplamYozishMaxImageBytes);
    if (image.isNull())
        return {1.0, std::nullopt};
    const double ratio = image.height() == 0 ? 1.0 : double(image.width()) / image.height();
    // The pages find the picture decoded instead of decoding it on the window's thread.
    paperlayout::rememberPicture(*bytes, image);
    return {ratio, *bytes};
}

// `images` is ordered by position: entry 0 belongs to the question and entry i + 1 to option i. A
// missing entry counts as no picture, so a short list is allowed. The three per-option lists are
// filled in step with `variants`.
QuestionData papercomposer::fromImported(const ImportedQuestion &imported, const QString &id, int number,
                                         const QList<std::pair<double, std::optional<QByteArray>>> &images)
{
    const std::pair<double, std::optional<QByteArray>> none{1.0, std::nullopt};
    QuestionData q;
    q.id = id;
    q.number = number;
    q.text = imported.questionText;
    // Clamped while still 64-bit, so the narrowing to int can't wrap a huge value round into 1..5.
    // Values outside 1..5 survive as -1..100 and count as unrated.
    q.difficulty = int(std::clamp<qint64>(imported.difficulty, -1, 100));
    const auto picture = images.value(0, none);
    q.imageAspect = picture.first;
    q.imageBytes = picture.second;
    // A question said to have options but carrying none becomes a written-answer question, so a
    // choice question made here has at least one option.
    if (imported.hasVariants && !imported.variants.isEmpty()) {
        q.isChoice = true;
        q.variants = imported.variants;
        q.correctIndex = int(imported.correctIndex);
        q.multiChoice = imported.multiChoice;
        if (imported.multiChoice)
            for (qint64 index : imported.correctIndexes)
                q.correctIndexes.insert(int(index));
        for (int i = 0; i < q.variants.size(); ++i) {
            const auto option = images.value(i + 1, none);
            q.variantImages.append(option.second);
            q.variantImageAspects.append(option.first);
            q.variantImageWidthsMm.append(std::nullopt);
        }
    } else {
        q.isChoice = false;
        q.correctIndex = -1;
        q.multiChoice = false;
        q.writtenAnswer = imported.writtenAnswer;
    }
    return q;
}

namespace {
// One row ties a setting's key to its field and its upper limit in millimetres; the lower limit is
// 0 for all of them. Reading, writing and the dialogs' limits go through this table, so a new
// distance needs a row here before a dialog can offer it.
struct SettingRange {
    const char *key;
    double PaperLayoutSettings::*field;
    double top;
};
const SettingRange kRanges[] = {
    {"question", &PaperLayoutSettings::questionGapMm, 40},
    {"column", &PaperLayoutSettings::columnGapMm, 40},
    {"pageNumber", &PaperLayoutSettings::pageNumberOffsetMm, 40},
    {"top", &PaperLayoutSettings::marginTopMm, 60},
    {"bottom", &PaperLayoutSettings::marginBottomMm, 60},
    {"left", &PaperLayoutSettings::marginLeftMm, 60},
    {"right", &PaperLayoutSettings::marginRightMm, 60},
};
const SettingRange *rangeOf(const QString &key)
{
    for (const SettingRange &range : kRanges)
        if (key == QLatin1String(range.key))
            return &range;
    return nullptr;
}
} // namespace

// Returns whether the setting was written, which the screen takes as its cue to lay the pages out
// again. NaN and infinity are refused before the clamp, because std::clamp() lets NaN through. For
// "column" a value of 55 is stored as 40 and -3 as 0.
bool papercomposer::applySetting(PaperLayoutSettings &settings, const QString &key, double value)
{
    const SettingRange *range = rangeOf(key);
    if (!range || !std::isfinite(value))
        return false;
    settings.*(range->field) = std::clamp(value, 0.0, range->top);
    return true;
}

double papercomposer::settingValue(const PaperLayoutSettings &settings, const QString &key)
{
    const SettingRange *range = rangeOf(key);
    return range ? settings.*(range->field) : 0;
}

double papercomposer::settingTop(const QString &key)
{
    const SettingRange *range = rangeOf(key);
    return range ? range->top : 0;
}

// ---- ComboBox

ComboBox::ComboBox(int value, QString prefix, QList<int> items, int width, QWidget *parent)
    : QAbstractButton(parent), m_value(value), m_prefix(std::move(prefix)), m_items(std::move(items)),
      m_width(width)
{
    setFixedSize(width, 44);
    setCursor(Qt::PointingHandCursor);
    setValue(value);
    connect(this, &QAbstractButton::clicked, this, &ComboBox::openMenu);
}

// Changes what is shown and doesn't call onChoose. That lets rebuildToolBar() bring the box in
// line with the settings without setting off another rebuild.
void ComboBox::setValue(int value)
{
    m_value = value;
    setText(m_prefix + QString::number(value));
    setAccessibleName(text());
    update();
}

// The box already shows the new value when onChoose runs, so a callback that reads or sets the box
// again finds it settled.
void ComboBox::choose(int value)
{
    if (m_menu)
        m_menu->close();
    setValue(value);
    if (onChoose)
        onChoose(value);
}

QSize ComboBox::sizeHint() const
{
    return QSize(m_width, 44);
}

void ComboBox::openMenu()
{
    if (m_menu)
        return;
    auto *menu = new QMenu(this);
    // A new menu is built for each opening, which is why the check mark and the bold entry can be
    // taken from m_value here; the closed one deletes itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(text());
    menu->setMaximumHeight(320);
    for (int item : m_items) {
        QAction *action = menu->addAction(QString::number(item));
        QFont font = AppFonts::poppins(14, item == m_value ? 700 : 500);
        action->setFont(font);
        action->setCheckable(true);
        action->setChecked(item == m_value);
        connect(action, &QAction::triggered, this, [this, item] { choose(item); });
    }
    m_menu = menu;
    // The box is 44 high, so the menu opens 2 below its lower edge.
    menu->popup(mapToGlobal(QPoint(0, 46)));
}

void ComboBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme colors = appColors(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_hovered ? kTestToplamYozishPurple : colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(box, 12, 12);
    painter.setFont(AppFonts::poppins(13, 600));
    painter.setPen(colors.textPrimary);
    const QRectF textBox = box.adjusted(12, 0, -30, 0);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
    paintIcon(painter, AppIcon::ExpandMore, QRectF(width() - 28, (height() - 18) / 2.0, 18, 18),
              colors.textSecondary);
}

void ComboBox::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void ComboBox::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// ---- Screen

namespace {
ToolIconButton *toolButton(QWidget *screen, const char *name, AppIcon icon, const QString &label)
{
    auto *button = new ToolIconButton(icon, screen);
    button->setObjectName(QString::fromLatin1(name));
    button->setLabel(label);
    return button;
}
} // namespace

TestToplamYozishScreen::TestToplamYozishScreen(QWidget *parent)
    : Page(Options{.body = Body::Fill,
                   .maxWidth = 100000,
                   .padding = QMargins(0, 0, 0, 0),
                   .appBar = true,
                   .backArrow = true},
           parent)
{
    setObjectName(QStringLiteral("TestToplamYozishScreen"));
    bindStore<ProfilState>();
    bindStore<ApiService>();

    auto *saveFace = new QWidget;
    auto *faceRow = new QHBoxLayout(saveFace);
    faceRow->setContentsMargins(14, 8, 16, 8);
    faceRow->setSpacing(6);
    auto *saveIcon = new IconView(AppIcon::Save, 18, TextTone::White, saveFace);
    faceRow->addWidget(saveIcon);
    faceRow->addWidget(makeLabel(QStringLiteral("Saqlash"), 14, 600, TextTone::White, saveFace));
    auto *saveButton = new ShimmerButton(saveFace, this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setAccessibleName(QStringLiteral("Saqlash"));
    saveButton->onTap = [this] { save(); };
    appBar()->addAction(saveButton);

    auto *flow = new ToolFlow(columnWidget());
    m_toolBar = flow;
    auto *font = new ComboBox(int(std::lround(m_settings.fontSizePt)), QStringLiteral("Shrift: "),
                              {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, kFontChooserWidth, flow);
    font->setObjectName(QStringLiteral("fontChooser"));
    font->onChoose = [this](int points) { setFontSize(points); };
    flow->add(font);
    flow->add(testToplamYozishDivider(flow));
    struct Tool {
        const char *name;
        AppIcon icon;
        QString label;
        std::function<void()> action;
    };
    // The two tools with an empty label get their text from rebuildToolBar(), because it depends
    // on whether answers or page numbers are on. The object names are also how rebuildToolBar()
    // finds the buttons again.
    const QList<Tool> tools{
        {"marginsTool", AppIcon::GridView, QStringLiteral("Sahifa maydonlari"),
         [this] { openMarginDialog(); }},
        {"spacingTool", AppIcon::SwapVert, QStringLiteral("Oraliqlar (savol/ustun)"),
         [this] { openSpacingDialog(); }},
        {"importTool", AppIcon::Download, QStringLiteral("Test import qilish"),
         [this] { openImportScreen(); }},
        {"textTool", AppIcon::Title, QStringLiteral("Matn qo'shish"), [this] { openAddTextDialog(); }},
        {"answersTool", AppIcon::Eye, QString(), [this] { toggleAnswers(); }},
        {"pageNumbersTool", AppIcon::ListNumbered, QString(), [this] { togglePageNumbers(); }},
        {"watermarkTool", AppIcon::Drafts, QStringLiteral("Suv belgisi"), [this] { openWatermarkDialog(); }},
    };
    for (const Tool &tool : tools) {
        ToolIconButton *button = toolButton(flow, tool.name, tool.icon, tool.label);
        connect(button, &QAbstractButton::clicked, this, tool.action);
        auto *hover = new HoverScaleTap(button, 1.08, flow);
        // The button under it is what a press reaches; the frame only grows.
        hover->unsetCursor();
        flow->add(hover);
    }
    auto *toolHost = new QWidget(columnWidget());
    auto *toolLayout = new QVBoxLayout(toolHost);
    toolLayout->setContentsMargins(0, 12, 0, 8);
    toolLayout->addWidget(flow);
    column()->addWidget(toolHost);

    m_preview = new PaperPreview(this, columnWidget());
    m_preview->setObjectName(QStringLiteral("paperPreview"));
    column()->addWidget(m_preview, 1);

    auto *zoomIn = new ZoomButton(true, m_preview);
    zoomIn->setObjectName(QStringLiteral("zoomIn"));
    connect(zoomIn, &QAbstractButton::clicked, this, [this] { zoomBy(kZoomStep); });
    auto *zoomOut = new ZoomButton(false, m_preview);
    zoomOut->setObjectName(QStringLiteral("zoomOut"));
    // Zooming out is the inverse factor, so one step in and one step out return to the same zoom
    // as long as neither hits a limit.
    connect(zoomOut, &QAbstractButton::clicked, this, [this] { zoomBy(1 / kZoomStep); });
    m_zoomIn = zoomIn;
    m_zoomOut = zoomOut;

    auto *badge = new ZoomBadge(m_preview);
    badge->setObjectName(QStringLiteral("zoomBadge"));
    badge->hide();
    m_badge = badge;
    m_badgeTimer = new QPauseAnimation(kBadgeMs, this);
    QPointer<TestToplamYozishScreen> self(this);
    connect(m_badgeTimer, &QAbstractAnimation::finished, this, [self] {
        if (isStillShown(self))
            self->showBadge(false);
    });
    m_badgeFade = new QVariantAnimation(this);
    m_badgeFade->setDuration(kBadgeFadeMs);
    connect(m_badgeFade, &QVariantAnimation::valueChanged, this,
            [badge](const QVariant &value) { badge->setOpacity(value.toDouble()); });

    // Comes last because rebuild() reaches into the tool bar and the preview made above. It also
    // creates the first m_pages, which the preview reads when it paints and when it works out how
    // far it can scroll.
    rebuild();
    retranslate();
}

TestToplamYozishScreen::~TestToplamYozishScreen() = default;

void TestToplamYozishScreen::retranslate()
{
    appBar()->setTitle(QStringLiteral("Test to'plam yozish"));
}

QString TestToplamYozishScreen::teacherName() const
{
    if (auto *profil = bound<ProfilState>())
        return profil->fullName();
    return QString();
}

double TestToplamYozishScreen::unitsPerMm() const
{
    return m_pageWidth / paperlayout::kPageWidthMm;
}

QString TestToplamYozishScreen::zoomBadgeText() const
{
    return QString::number(std::lround(m_zoom * 100)) + QStringLiteral("%");
}

// The one place where the pages are made; changes to the questions, the blocks, the settings or
// the preview's width end here. The order counts: maxScroll() and placeDeleteButton() read the new
// pages, so both come after m_pages is replaced. A paper that got shorter pulls the scroll offset
// back to its new end, and the delete button goes away if its item no longer exists.
void TestToplamYozishScreen::rebuild()
{
    m_settings.teacherName = teacherName();
    // The floor of 100 keeps the page from shrinking to nothing while the preview has little or no
    // width, as it may before it is first laid out.
    m_pageWidth = std::max(100.0, paperlayout::screenPageWidth(m_preview->width()));
    PaperPages::Options options;
    // The preview draws the sheet in the light look whatever the app's theme; only the divider
    // colour is taken from the theme.
    ScreenLook look = ScreenLook::light();
    look.divider = appColors(this).divider;
    options.look = look;
    m_pages = std::make_unique<PaperPages>(m_questions, m_blocks, m_settings, m_pageWidth, options);
    syncPanEnabled();
    m_scroll = std::clamp(m_scroll, 0.0, m_preview->maxScroll());
    rebuildToolBar();
    m_preview->placeDeleteButton();
    m_preview->update();
}

void TestToplamYozishScreen::rebuildToolBar()
{
    if (auto *font = m_toolBar->findChild<ComboBox *>(QStringLiteral("fontChooser")))
        font->setValue(int(std::lround(m_settings.fontSizePt)));
    // The buttons are looked up as QAbstractButton because ToolIconButton declares no Q_OBJECT for
    // findChild() to go by. The cast is unchecked, so these object names must stay on
    // ToolIconButtons inside the tool bar.
    auto *answers =
        static_cast<ToolIconButton *>(m_toolBar->findChild<QAbstractButton *>(QStringLiteral("answersTool")));
    answers->setLabel(m_settings.showAnswers ? QStringLiteral("Javoblarni yashirish")
                                             : QStringLiteral("Javoblarni ko'rsatish"));
    answers->setIconKind(m_settings.showAnswers ? AppIcon::EyeOff : AppIcon::Eye);
    answers->setActive(m_settings.showAnswers);
    auto *numbers = static_cast<ToolIconButton *>(
        m_toolBar->findChild<QAbstractButton *>(QStringLiteral("pageNumbersTool")));
    numbers->setLabel(m_settings.pageNumbers ? QStringLiteral("Betlashni o'chirish")
                                             : QStringLiteral("Betlash"));
    numbers->setActive(m_settings.pageNumbers);
    static_cast<ToolIconButton *>(m_toolBar->findChild<QAbstractButton *>(QStringLiteral("watermarkTool")))
        ->setActive(m_settings.watermarkEnabled);
}

// Nothing is added when the import screen is left without a result or returns an empty list. The
// guarded pointer is tested after the wait, since this screen may have been closed in the
// meantime.
Task<> TestToplamYozishScreen::openImportScreen()
{
    QPointer<TestToplamYozishScreen> self(this);
    Task<std::optional<QList<ImportedQuestion>>> opening =
        TestImportScreen::open(this, {ImportSourceType::kurslar, ImportSourceType::darslar,
                                      ImportSourceType::testlar, ImportSourceType::ulashilgan});
    const std::optional<QList<ImportedQuestion>> imported = co_await std::move(opening);
    if (!isStillShown(self) || !imported || imported->isEmpty())
        co_return;
    Task<> adding = self->importQuestions(*imported);
    co_await std::move(adding);
}

// The list is taken by value so that the coroutine owns it: `question` below refers into it across
// the waits. The finished questions gather in `made` and join the paper in one step at the end, so
// a screen that closes midway gains none of them and the pages are laid out once.
Task<> TestToplamYozishScreen::importQuestions(QList<ImportedQuestion> imported)
{
    QPointer<TestToplamYozishScreen> self(this);
    QList<QuestionData> made;
    for (int j = 0; j < imported.size(); ++j) {
        const ImportedQuestion &question = imported[j];
        const int count = int(self->m_questions.size());
        // The order set here is the one fromImported() reads: the question's own picture first,
        // then one entry for each option. An option without a picture still adds its empty text,
        // or the pictures after it would slide to the wrong options.
        QStringList texts{question.imageBase64};
        if (question.hasVariants)
            for (int i = 0; i < question.variants.size(); ++i)
                texts.append(question.variantImages.value(i));
        QList<std::pair<double, std::optional<QByteArray>>> images;
        for (const QString &text : texts) {
            // An empty text needs no trip to the worker, but its place in the list has to be
            // filled.
            if (text.trimmed().isEmpty()) {
                images.append({1.0, std::nullopt});
                continue;
            }
            Task<std::pair<double, std::optional<QByteArray>>> decoding =
                async::onWorker([text] { return decodeImage(text); });
            auto decoded = co_await std::move(decoding);
            if (!isStillShown(self))
                co_return;
            images.append(std::move(decoded));
        }
        // The counter only goes up, so the id of a deleted question isn't given out again. The
        // display number follows the questions already held: with three of them on the paper, the
        // first import gets 3 + 0 + 1 = 4.
        const QString id = QStringLiteral("q_") + QString::number(self->m_questionCounter++);
        made.append(fromImported(question, id, count + j + 1, images));
    }
    if (!isStillShown(self))
        co_return;
    self->m_questions.append(made);
    self->rebuild();
}

// The question number is only a way to find the question: what the block keeps is the question's
// id, so it stays with that question when deletions renumber the list. Without a number, or with
// one that no question has, beforeQuestionId is left as it was created. The size is limited to
// 8..24 here as well, for callers other than the dialog.
void TestToplamYozishScreen::addTextBlock(const QString &text, std::optional<int> beforeNumber, double size)
{
    PaperTextBlock block;
    block.id = QStringLiteral("txt_") + QString::number(m_textCounter++);
    block.text = text;
    block.fontSize = std::clamp(size, 8.0, 24.0);
    if (beforeNumber)
        for (const QuestionData &q : m_questions)
            if (q.number == *beforeNumber) {
                block.beforeQuestionId = q.id;
                break;
            }
    m_blocks.append(block);
    rebuild();
}

// The remaining questions are numbered 1, 2, 3 and so on again: deleting the second of four turns
// numbers 3 and 4 into 2 and 3. The picture selection is dropped because its key may belong to the
// question that has just gone.
void TestToplamYozishScreen::deleteQuestion(const QString &id)
{
    m_questions.removeIf([&](const QuestionData &q) { return q.id == id; });
    for (int i = 0; i < m_questions.size(); ++i)
        m_questions[i].number = i + 1;
    m_selectedImageKey.reset();
    rebuild();
}

void TestToplamYozishScreen::deleteTextBlock(const QString &id)
{
    m_blocks.removeIf([&](const PaperTextBlock &b) { return b.id == id; });
    rebuild();
}

// The selection isn't part of the laid-out pages; the preview draws its frame on top. A repaint is
// therefore enough, and no rebuild is needed.
void TestToplamYozishScreen::selectImage(const QString &key)
{
    if (m_selectedImageKey == key)
        return;
    m_selectedImageKey = key;
    m_preview->update();
}

void TestToplamYozishScreen::clearImageSelection()
{
    if (!m_selectedImageKey)
        return;
    m_selectedImageKey.reset();
    m_preview->update();
}

void TestToplamYozishScreen::setResizing(bool resizing)
{
    m_resizing = resizing;
}

// Takes a key made of the question's id, "#" and a part: "q_3#q" is the question's own picture and
// "q_3#v1" the picture of its second option. A width is clamped to kImageMinMm..kImageMaxMm, and
// no width clears the stored one. A key that can't be matched, an option that doesn't exist or a
// width that isn't finite leaves the paper unchanged and skips the rebuild.
void TestToplamYozishScreen::setImageWidth(const QString &key, std::optional<double> widthMm)
{
    const qsizetype hash = key.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return;
    const QString id = key.left(hash);
    const QString part = key.mid(hash + 1);
    auto question = std::find_if(m_questions.begin(), m_questions.end(),
                                 [&](const QuestionData &q) { return q.id == id; });
    if (question == m_questions.end())
        return;
    if (widthMm && !std::isfinite(*widthMm))
        return;
    const std::optional<double> width =
        widthMm ? std::optional<double>(std::clamp(*widthMm, kImageMinMm, kImageMaxMm)) : std::nullopt;
    // At most six digits, so toInt() can't overflow on what was matched; the size check below then
    // refuses an index past the last option.
    static const QRegularExpression option(QStringLiteral("^v(\\d{1,6})$"));
    if (part == QLatin1String("q")) {
        question->imageWidthMm = width;
    } else if (const QRegularExpressionMatch match = option.match(part); match.hasMatch()) {
        const int index = match.captured(1).toInt();
        if (index >= question->variants.size())
            return;
        // The list of widths may be shorter than the options, so it is filled up with empty
        // entries before the index is used.
        while (question->variantImageWidthsMm.size() < question->variants.size())
            question->variantImageWidthsMm.append(std::nullopt);
        question->variantImageWidthsMm[index] = width;
    } else {
        return;
    }
    rebuild();
}

void TestToplamYozishScreen::zoomBy(double factor)
{
    const double next = std::clamp(m_zoom * factor, kZoomMin, kZoomMax);
    if (next == m_zoom)
        return;
    // The view is scaled by the change really made, not by `factor`: near a limit the clamp allows
    // only part of the step, and using `factor` would let m_view drift away from m_zoom. At the
    // limit itself the method has already returned, so the badge doesn't flash either.
    const double ratio = next / m_zoom;
    m_view = m_view * QTransform::fromScale(ratio, ratio);
    m_zoom = next;
    m_panEnabled = next > 1.01;
    flashZoomBadge();
    m_preview->update();
}

// The offset is kept in list units, before the view transform, so its range depends on the pages
// and the preview's height and not on the zoom.
void TestToplamYozishScreen::scrollBy(double amount)
{
    if (!m_preview->isVisible())
        return;
    m_scroll = std::clamp(m_scroll + amount, 0.0, m_preview->maxScroll());
    m_preview->placeDeleteButton();
    m_preview->update();
}

void TestToplamYozishScreen::panBy(QPointF delta)
{
    if (!m_panEnabled || m_resizing)
        return;
    // Multiplied on the right, the shift applies after the zoom: a move of 10 pixels shifts the
    // picture by 10 pixels at whatever scale.
    m_view = m_view * QTransform::fromTranslate(delta.x(), delta.y());
    m_preview->placeDeleteButton();
    m_preview->update();
}

void TestToplamYozishScreen::flashZoomBadge()
{
    // Stopping the pause doesn't emit finished, so a quick series of zoom steps keeps the badge up
    // and the countdown starts afresh from the last one.
    m_badgeTimer->stop();
    static_cast<ZoomBadge *>(m_badge)->setText(zoomBadgeText());
    showBadge(true);
    m_badgeTimer->start();
}

void TestToplamYozishScreen::showBadge(bool shown)
{
    m_badgeVisible = shown;
    auto *badge = static_cast<ZoomBadge *>(m_badge);
    m_badgeFade->stop();
    // The fade starts from the opacity reached so far, so a badge caught halfway through fading
    // out comes back from there without a jump.
    m_badgeFade->setStartValue(badge->opacity());
    m_badgeFade->setEndValue(shown ? 1.0 : 0.0);
    m_badgeFade->start();
}

// Reads the scale back from m_view and makes m_zoom agree with it. The length of a transformed
// unit axis gives the scale, and the larger of the two is used. A scale more than 0.001 outside
// the limits is corrected by c / s: with a limit of 4 and a view at 5, that is a factor of 0.8.
// Panning is allowed only above 1.01, so rounding around 1 doesn't switch it on.
void TestToplamYozishScreen::syncPanEnabled()
{
    const double s = std::max(std::hypot(m_view.m11(), m_view.m12()), std::hypot(m_view.m21(), m_view.m22()));
    const double c = std::clamp(s, kZoomMin, kZoomMax);
    if (std::abs(s - c) > 0.001)
        m_view = m_view * QTransform::fromScale(c / s, c / s);
    m_zoom = c;
    m_panEnabled = c > 1.01;
}

void TestToplamYozishScreen::setFontSize(int points)
{
    m_settings.fontSizePt = points;
    rebuild();
}

void TestToplamYozishScreen::toggleAnswers()
{
    m_settings.showAnswers = !m_settings.showAnswers;
    rebuild();
}

void TestToplamYozishScreen::togglePageNumbers()
{
    m_settings.pageNumbers = !m_settings.pageNumbers;
    rebuild();
}

// A refused key or value leaves the pages as they are; an accepted one lays them out again even if
// it equals the old setting.
void TestToplamYozishScreen::applySetting(const QString &key, double value)
{
    if (papercomposer::applySetting(m_settings, key, value))
        rebuild();
}

void TestToplamYozishScreen::setWatermark(bool enabled, const QString &text, WatermarkMode mode)
{
    m_settings.watermarkEnabled = enabled;
    m_settings.watermarkText = text;
    m_settings.watermarkMode = mode;
    rebuild();
}

void TestToplamYozishScreen::save()
{
    if (m_generating)
        return;
    if (m_questions.isEmpty()) {
        showSnackBar(this, kNoQuestions, SnackKind::Error);
        return;
    }
    openSaveDialog();
}

// Repeats the checks of save(), so it can also be started on its own. The warning given to the
// dialog is worked out from the paper as it stands when the dialog opens.
Task<> TestToplamYozishScreen::openSaveDialog()
{
    if (m_generating)
        co_return;
    if (m_questions.isEmpty()) {
        showSnackBar(this, kNoQuestions, SnackKind::Error);
        co_return;
    }
    QPointer<TestToplamYozishScreen> self(this);
    auto *dialog = new StudentCountDialog(this, int(m_questions.size()),
                                          printoptions::printWarning(m_questions, m_blocks, m_settings));
    Task<std::optional<PdfSettings>> asking = dialog->exec();
    const std::optional<PdfSettings> settings = co_await std::move(asking);
    // m_generating is tested again because the wait for the dialog leaves time for another run to
    // begin; two runs must not overlap. A dialog left without settings ends here too, before the
    // flag is set.
    if (!settings || !isStillShown(self) || self->m_generating)
        co_return;
    self->m_generating = true;
    self->rebuild();
    // Named: a temporary of a co_await expression is not safe with this compiler.
    variantprint::PrintSource source{self->m_questions, self->m_blocks, self->m_settings};
    QPointer<Page> page(self.data());
    Task<> printing = generateVariantsPdf(page, std::move(source), *settings);
    co_await std::move(printing);
    if (!isStillShown(self))
        co_return;
    self->m_generating = false;
    self->rebuild();
}

// ---- Preview

PaperPreview::PaperPreview(TestToplamYozishScreen *screen, QWidget *parent)
    : QWidget(parent), m_screen(screen)
{
    setMouseTracking(true);
    setMinimumHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A pause animation serves as the timer. It belongs to the screen, while the connection below
    // belongs to the preview, so the handler isn't called for a preview that is gone.
    m_hoverDelay = new QPauseAnimation(kHoverDelayMs, screen);
    QPointer<TestToplamYozishScreen> guard(screen);
    connect(m_hoverDelay, &QAbstractAnimation::finished, this, [this, guard] {
        if (!isStillShown(guard) || m_hovered.isEmpty())
            return;
        m_deleteFor = m_hovered;
        placeDeleteButton();
        update();
    });
    auto *button = new DeleteDot(this);
    button->setObjectName(QStringLiteral("deleteItem"));
    button->hide();
    connect(button, &QAbstractButton::clicked, this, [this] {
        // The id is copied and the hover state cleared before anything is deleted, because the
        // deletion runs rebuild(), which calls placeDeleteButton() again. The "txt_" prefix given
        // in addTextBlock() tells a text block from a question.
        const QString id = m_deleteFor;
        m_deleteFor.clear();
        m_hovered.clear();
        m_delete->hide();
        if (id.startsWith(QLatin1String("txt_")))
            m_screen->deleteTextBlock(id);
        else
            m_screen->deleteQuestion(id);
    });
    m_delete = button;
}

// The page's top left corner in list units, before scrolling and the view transform. Pages stand
// below one another, so the heights of the earlier ones are added up. A page narrower than the
// preview is centred; a wider one starts at kListPadding and not at a negative x.
QPointF PaperPreview::pageOrigin(int page) const
{
    const PaperPages &pages = m_screen->pages();
    double y = kListPadding;
    for (int i = 0; i < page; ++i)
        y += pages.pageSize(i).height() + kPageGap;
    const double x = (width() - pages.geometry().width) / 2.0;
    return QPointF(std::max(double(kListPadding), x), y);
}

// Has to add up the same padding, heights and gaps as pageOrigin(), or the scroll range would miss
// the last page. The gap comes between pages and not after the last, where kListTail follows
// instead.
double PaperPreview::contentHeight() const
{
    const PaperPages &pages = m_screen->pages();
    double y = kListPadding;
    for (int i = 0; i < pages.pageCount(); ++i)
        y += pages.pageSize(i).height() + (i + 1 < pages.pageCount() ? kPageGap : 0);
    return y + kListTail;
}

double PaperPreview::maxScroll() const
{
    return std::max(0.0, contentHeight() - height());
}

// Turns a box in page units into preview coordinates: move to the page's place in the list,
// subtract the scroll offset, then apply the view. paintEvent() builds its transform in the same
// order, so what is hit with the mouse is what is drawn; change one and the other has to follow.
QRectF PaperPreview::onScreen(int page, const QRectF &box) const
{
    const QPointF origin = pageOrigin(page) - QPointF(0, m_screen->scrollOffset());
    return m_screen->viewTransform().mapRect(box.translated(origin));
}

std::optional<QRectF> PaperPreview::itemBox(const QString &id) const
{
    const PaperPages &pages = m_screen->pages();
    for (int page = 0; page < pages.pageCount(); ++page)
        for (const PaperPages::Placed &placed : pages.placed(page)) {
            const PaperItem &item = pages.items().at(placed.item);
            // The items are a variant of questions and text blocks; both have an `id`, so one
            // generic lambda reads either.
            const QString itemId = std::visit([](const auto &value) { return value.id; }, item);
            if (itemId == id)
                return onScreen(page, placed.box);
        }
    return std::nullopt;
}

std::optional<QRectF> PaperPreview::imageBox(const QString &key) const
{
    const PaperPages &pages = m_screen->pages();
    for (int page = 0; page < pages.pageCount(); ++page)
        for (const PaperPages::PlacedImage &image : pages.images(page))
            if (image.key == key)
                return onScreen(page, image.box);
    return std::nullopt;
}

// The box in page units, untouched by scroll and zoom, where imageBox() gives it on screen. A
// resize needs this one, since unitsPerMm() counts page units.
std::optional<QRectF> PaperPreview::imageUnits(const QString &key) const
{
    const PaperPages &pages = m_screen->pages();
    for (int page = 0; page < pages.pageCount(); ++page)
        for (const PaperPages::PlacedImage &image : pages.images(page))
            if (image.key == key)
                return image.box;
    return std::nullopt;
}

std::optional<PaperPreview::Hit> PaperPreview::imageAt(const QPointF &position) const
{
    const PaperPages &pages = m_screen->pages();
    for (int page = 0; page < pages.pageCount(); ++page)
        for (const PaperPages::PlacedImage &image : pages.images(page)) {
            const QRectF box = onScreen(page, image.box);
            if (box.contains(position))
                return Hit{image.key, box};
        }
    return std::nullopt;
}

std::optional<PaperPreview::Hit> PaperPreview::handleAt(const QPointF &position) const
{
    const std::optional<QString> &selected = m_screen->selectedImageKey();
    if (!selected)
        return std::nullopt;
    const std::optional<QRectF> box = imageBox(*selected);
    if (!box)
        return std::nullopt;
    // The handle is a square centred on the picture's lower right corner, as paintEvent() draws
    // it, and 2 pixels on each side are added to make it easier to catch. Only the selected
    // picture has one.
    const QRectF handle(box->right() - kHandle / 2.0, box->bottom() - kHandle / 2.0, kHandle, kHandle);
    if (handle.adjusted(-2, -2, 2, 2).contains(position))
        return Hit{*selected, *box};
    return std::nullopt;
}

QString PaperPreview::itemAt(const QPointF &position) const
{
    const PaperPages &pages = m_screen->pages();
    for (int page = 0; page < pages.pageCount(); ++page)
        for (const PaperPages::Placed &placed : pages.placed(page))
            if (onScreen(page, placed.box).contains(position))
                return std::visit([](const auto &value) { return value.id; }, pages.items().at(placed.item));
    return QString();
}

void PaperPreview::placeDeleteButton()
{
    const std::optional<QRectF> box = m_deleteFor.isEmpty() ? std::nullopt : itemBox(m_deleteFor);
    if (!box) {
        m_deleteFor.clear();
        m_delete->hide();
        return;
    }
    // The dot's circle reaches 8 beyond the item's top and right edges.
    const QPointF centre(box->right() + kDeleteReach - kDeleteButton / 2.0,
                         box->top() - kDeleteReach + kDeleteButton / 2.0);
    // The dot's widget is larger than the circle at rest, so it is placed by its centre. With the
    // centre there, the circle's right edge lies at the item's right + 8 and its top at the item's
    // top - 8.
    m_delete->move(int(std::lround(centre.x() - m_delete->width() / 2.0)),
                   int(std::lround(centre.y() - m_delete->height() / 2.0)));
    m_delete->show();
    m_delete->raise();
}

// Moving about within one item changes nothing, so the delay runs on from the moment the item was
// entered. Going to another item, or off all of them, takes the frame and the delete button away
// at once, and the delay starts again only over an item.
void PaperPreview::hoverAt(const QPointF &position)
{
    const QString id = itemAt(position);
    if (id == m_hovered)
        return;
    m_hovered = id;
    m_hoverDelay->stop();
    if (!m_deleteFor.isEmpty()) {
        m_deleteFor.clear();
        m_delete->hide();
        update();
    }
    if (!id.isEmpty())
        m_hoverDelay->start();
}

void PaperPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PaperPages &pages = m_screen->pages();
    const QTransform base =
        QTransform::fromTranslate(0, -m_screen->scrollOffset()) * m_screen->viewTransform();
    for (int page = 0; page < pages.pageCount(); ++page) {
        const QRectF box = onScreen(page, QRectF(QPointF(0, 0), pages.pageSize(page)));
        // Pages out of view are skipped. The 30 pixels added on each side keep a page in the loop
        // when only its surroundings would still be visible.
        if (!box.adjusted(-30, -30, 30, 30).intersects(QRectF(rect())))
            continue;
        painter.save();
        // Read from left to right: page units to the page's place in the list, then the scroll,
        // then the zoom and pan. save() and restore() confine this to the page, so the frames
        // drawn afterwards are in preview pixels and keep their line width at every zoom.
        painter.setTransform(QTransform::fromTranslate(pageOrigin(page).x(), pageOrigin(page).y()) * base);
        pages.paint(painter, page);
        painter.restore();
    }
    if (!m_deleteFor.isEmpty())
        if (const std::optional<QRectF> box = itemBox(m_deleteFor)) {
            painter.setPen(QPen(kTestToplamYozishPurple, kHoverFrame));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(*box, kTestToplamYozishItemRadius, kTestToplamYozishItemRadius);
        }
    if (const std::optional<QString> &selected = m_screen->selectedImageKey())
        if (const std::optional<QRectF> box = imageBox(*selected)) {
            painter.setPen(QPen(kTestToplamYozishPurple, kSelectionFrame));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(*box);
            const QRectF handle(box->right() - kHandle / 2.0, box->bottom() - kHandle / 2.0, kHandle,
                                kHandle);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 30));
            painter.drawRoundedRect(handle.translated(0, 1.5), 3, 3);
            painter.setPen(QPen(kTestToplamYozishPurple, 2));
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(handle.adjusted(1, 1, -1, -1), 3, 3);
            painter.setPen(QPen(kTestToplamYozishPurple, 1.4, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = handle.center();
            painter.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
            painter.drawLine(c + QPointF(4, -4), c + QPointF(1, -4));
            painter.drawLine(c + QPointF(4, -4), c + QPointF(4, -1));
            painter.drawLine(c + QPointF(-4, 4), c + QPointF(-1, 4));
            painter.drawLine(c + QPointF(-4, 4), c + QPointF(-4, 1));
        }
}

void PaperPreview::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF position = event->position();
    m_last = position;
    // The handle is tested before the pictures because it overlaps the selected picture's corner,
    // and half of it lies outside the picture. In the other order a press there would select a
    // picture or clear the selection and not start the resize.
    if (const std::optional<Hit> handle = handleAt(position)) {
        m_drag = Drag::Resize;
        m_dragKey = handle->key;
        m_screen->setResizing(true);
        m_screen->selectImage(handle->key);
        return;
    }
    if (const std::optional<Hit> image = imageAt(position)) {
        m_screen->selectImage(image->key);
        return;
    }
    // A press that hits no picture drops the selection. It starts a pan only when the view is
    // zoomed in; otherwise no drag begins and the moves that follow count as hovering.
    m_screen->clearImageSelection();
    if (m_screen->panEnabled() && !m_screen->isResizing())
        m_drag = Drag::Pan;
}

void PaperPreview::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    const QPointF delta = position - m_last;
    m_last = position;
    if (m_drag == Drag::Resize) {
        // The width is read from the current layout at each move, as setImageWidth() has laid the
        // pages out again since the last one. With 3 units to a millimetre, a picture 90 units
        // wide and a move of 6 ask for 96 / 3 = 32 mm.
        const double k = m_screen->unitsPerMm();
        const std::optional<QRectF> drawn = imageUnits(m_dragKey);
        if (k > 0 && drawn)
            m_screen->setImageWidth(m_dragKey, (drawn->width() + delta.x()) / k);
        return;
    }
    if (m_drag == Drag::Pan) {
        m_screen->panBy(delta);
        return;
    }
    hoverAt(position);
    setCursor(handleAt(position) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
}

// Undoes what the drag set up: a resize lifts the flag that blocks panning, and a pan has zoom and
// pan state checked against the view. It does no harm when no drag is running.
void PaperPreview::endDrag()
{
    if (m_drag == Drag::Resize)
        m_screen->setResizing(false);
    if (m_drag == Drag::Pan)
        m_screen->syncPanEnabled();
    m_drag = Drag::None;
    m_dragKey.clear();
}

void PaperPreview::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        endDrag();
}

// Double-clicking a picture takes back its set width, and the layout chooses the size again.
void PaperPreview::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<Hit> image = imageAt(event->position()))
        m_screen->setImageWidth(image->key, std::nullopt);
}

void PaperPreview::wheelEvent(QWheelEvent *event)
{
    // Positive is down, as the page list counts its offset.
    const double amount = -event->angleDelta().y() * kWheelNotch / 120.0;
    if (amount == 0)
        return;
    // With Ctrl held only the direction counts: each event zooms by one kWheelStep however large
    // the turn, towards the user to zoom out.
    if (event->modifiers() & Qt::ControlModifier)
        m_screen->zoomBy(amount > 0 ? 1 / kWheelStep : kWheelStep);
    else
        m_screen->scrollBy(amount);
    event->accept();
}

void PaperPreview::leaveEvent(QEvent *)
{
    // With the pointer on the delete button the hover state must stay, or the button would vanish
    // before it could be pressed.
    if (m_delete->underMouse())
        return;
    m_hoverDelay->stop();
    m_hovered.clear();
    if (!m_deleteFor.isEmpty()) {
        m_deleteFor.clear();
        m_delete->hide();
        update();
    }
}

void PaperPreview::resizeEvent(QResizeEvent *)
{
    // The page width is taken from the preview's width, so a new size means a new layout. The
    // guards below allow for a resize that comes before the constructor has made the zoom buttons
    // and the badge.
    m_screen->rebuild();
    const int right = width() - kZoomMargin;
    const int bottom = height() - kZoomMargin;
    // The corrections place the visible circles, not the widgets around them. The 52-wide widget
    // ends 12 from the right edge, so the circle inside it, ending at 48, is 16 away; the same
    // holds at the bottom. The upper button sits 52 higher, which leaves 8 between the two 44-wide
    // circles.
    if (QWidget *out = m_screen->m_zoomOut)
        out->move(right - out->width() + 4, bottom - out->height() + 6);
    if (QWidget *in = m_screen->m_zoomIn)
        in->move(right - in->width() + 4, bottom - 2 * kZoomButton - 8 - 2);
    if (QWidget *badge = m_screen->m_badge)
        badge->move((width() - badge->width()) / 2, kZoomMargin);
}
