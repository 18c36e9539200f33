/*
 * Carries the steps between a teacher leaving an unfinished test and the screen closing.
 * handleTestBackPress() waits in turn for a yes/no card, a sheet of two places and the caller's
 * save coroutine, and pops the screen from its navigator at the end. Each dialog passes its answer
 * through a shared value that a button handler writes before it closes the layer, so the waiting
 * coroutine reads it once exec() resumes. The screen can go away during any wait, so after each
 * one it is checked again before it is touched.
 */
#include "screens/tests/test_exit_dialog.h"
#include "widgets/text_label.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

using AppAccent::withOpacity;

namespace {

constexpr int kTestExitDialogSheetRadius = 28;
constexpr int kTestExitDialogTileHeight = 70;
constexpr int kTestExitDialogTileRadius = 14;
constexpr int kTestExitDialogTilePadding = 14;
constexpr int kSquare = 42;
constexpr int kSquareRadius = 11;
constexpr int kSquareIcon = 22;
constexpr double kTestExitDialogTitleSize = 14;
constexpr double kTestExitDialogSubtitleSize = 11;
constexpr int kTestExitDialogChevron = 20;

// One place of the location sheet: a tinted row with the icon in its square, two lines and a chevron.
class LocationTile : public QAbstractButton {
public:
    // The title is kept as the button's own text and read back with text() while painting. The
    // tile paints its words itself instead of using child labels, so the accessible name and
    // description are what a screen reader gets.
    LocationTile(AppIcon icon, const QString &title, const QString &subtitle, const QColor &color,
                 QWidget *parent = nullptr)
        : QAbstractButton(parent), m_icon(icon), m_subtitle(subtitle), m_color(color)
    {
        setText(title);
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kTestExitDialogTileHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the centre of the 1 px outline on pixel centres, so the stroke
        // stays inside the widget and is not clipped at the edges.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(withOpacity(m_color, 0.25), 1));
        painter.setBrush(withOpacity(m_color, 0.07));
        painter.drawRoundedRect(box, kTestExitDialogTileRadius, kTestExitDialogTileRadius);
        // The square is centred vertically: in a tile 70 high its top is (70 - 42) / 2 = 14, equal
        // to the left padding.
        const QRectF square(kTestExitDialogTilePadding, (height() - kSquare) / 2.0, kSquare, kSquare);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(m_color, 0.15));
        painter.drawRoundedRect(square, kSquareRadius, kSquareRadius);
        // Centres the icon in its square: (42 - 22) / 2 leaves 10 px on each side.
        const double inset = (kSquare - kSquareIcon) / 2.0;
        paintIcon(painter, m_icon, square.adjusted(inset, inset, -inset, -inset), m_color, true);
        const double left = square.right() + 12;
        // Both text lines end 42 px before the right edge: 14 of padding, 20 for the chevron and 8
        // of gap. A longer line is clipped there instead of running under the chevron.
        const double right = width() - kTestExitDialogTilePadding - kTestExitDialogChevron - 8;
        const QFont titleFont = AppFonts::poppins(kTestExitDialogTitleSize, 700);
        const QFont subtitleFont = AppFonts::poppins(kTestExitDialogSubtitleSize, 400);
        const double titleHeight = QFontMetricsF(titleFont).height();
        const double subtitleHeight = QFontMetricsF(subtitleFont).height();
        // The two lines and the 2 px between them are centred as one block, using the measured
        // font heights, so the pair stays in the middle when the font metrics change.
        const double top = (height() - titleHeight - subtitleHeight - 2) / 2.0;
        painter.setFont(titleFont);
        painter.setPen(m_color);
        painter.drawText(QRectF(left, top, right - left, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
        painter.setFont(subtitleFont);
        painter.setPen(toneColor(TextTone::Secondary, appColors(this)));
        painter.drawText(QRectF(left, top + titleHeight + 2, right - left, subtitleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
        paintIcon(painter, AppIcon::ChevronRight,
                  QRectF(width() - kTestExitDialogTilePadding - kTestExitDialogChevron,
                         (height() - kTestExitDialogChevron) / 2.0, kTestExitDialogChevron,
                         kTestExitDialogChevron),
                  withOpacity(m_color, 0.5));
    }

private:
    AppIcon m_icon;
    QString m_subtitle;
    QColor m_color;
};

// The question itself: only its two buttons answer it.
Task<bool> askToKeep(QWidget *anchor)
{
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(QStringLiteral("testExitDialog"));
    layer->setDismissible(false);
    QVBoxLayout *column = layer->cardLayout();
    auto *title = new TextLabel(QStringLiteral("Test saqlansinmi?"), layer->card());
    title->setTextFormat(Qt::PlainText);
    AppTextStyles::apply(title, TextStyleName::Heading2);
    auto *text = new TextLabel(
        QStringLiteral("Kiritilgan ma'lumotlar yo'qolmasligi uchun testni saqlashingiz mumkin."),
        layer->card());
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    AppTextStyles::apply(text, TextStyleName::Body1);
    setTextTone(text, TextTone::Secondary);
    column->addWidget(title);
    column->addWidget(text);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *no = new OutlineButton(layer->card());
    no->setObjectName(QStringLiteral("exitNo"));
    no->setText(QStringLiteral("Yo'q"));
    no->setAccessibleName(no->text());
    auto *yes = new GradientButton(layer->card());
    yes->setObjectName(QStringLiteral("exitYes"));
    yes->setText(QStringLiteral("Ha"));
    yes->setAccessibleName(yes->text());
    row->addWidget(no, 1);
    row->addWidget(yes, 1);
    column->addSpacing(4);
    column->addLayout(row);
    // Starts as false, so a layer closed without the yes button reads as "no". The handler and
    // this coroutine share ownership, so the value lives until the last of them lets go.
    auto answer = std::make_shared<bool>(false);
    QObject::connect(no, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    QObject::connect(yes, &QAbstractButton::clicked, layer, [layer, answer] {
        *answer = true;
        layer->close();
    });
    co_await layer->exec();
    co_return *answer;
}

// Gives the value of the tapped place, "draft" or "archive". The optional stays empty when the
// sheet closes without a tap on a tile, and the caller takes that as staying on the screen.
Task<std::optional<QString>> askWhere(QWidget *anchor)
{
    auto *sheet = new BottomSheet(anchor, QStringLiteral("Qayerga saqlansin?"));
    sheet->setObjectName(QStringLiteral("testExitPlaces"));
    sheet->setCardRadius(kTestExitDialogSheetRadius);
    auto choice = std::make_shared<std::optional<QString>>();
    // Capturing by reference is fine for this helper, since it runs only before the wait below.
    // The click handler inside it runs later, so it copies the sheet, the shared choice and the
    // value.
    const auto addPlace = [&](const char *name, AppIcon icon, const QString &title, const QString &subtitle,
                              const QColor &color, const QString &value) {
        auto *tile = new LocationTile(icon, title, subtitle, color);
        tile->setObjectName(QLatin1String(name));
        sheet->addRow(tile);
        QObject::connect(tile, &QAbstractButton::clicked, sheet, [sheet, choice, value] {
            *choice = value;
            // The choice is written before the sheet closes, because closing is what lets
            // askWhere() go on and read it.
            sheet->close();
        });
    };
    addPlace("placeDraft", AppIcon::EditNote, QStringLiteral("Qoralamaga"),
             QStringLiteral("Keyinroq tahrirlash uchun"), AppAccent::slate, QStringLiteral("draft"));
    addPlace("placeArchive", AppIcon::Archive, QStringLiteral("Arxivga"), QStringLiteral("Arxivga saqlanadi"),
             AppAccent::amber, QStringLiteral("archive"));
    co_await sheet->exec();
    co_return *choice;
}

} // namespace

// Each early co_return leaves the entered data as it is. The screen is popped in two cases: after
// a "no", without calling onSave, and after a save that came back without an error text.
Task<> handleTestBackPress(QWidget *screen, TestDraftSave onSave)
{
    // Becomes null when the screen is deleted during a wait, where the raw pointer would dangle. A
    // screen can also be alive but no longer held by its navigator, so the checks below ask for
    // both.
    QPointer<QWidget> self(screen);
    Task<bool> asking = askToKeep(screen);
    const bool keep = co_await std::move(asking);
    if (!self || !Navigator::holds(self))
        co_return;
    Navigator *navigator = Navigator::of(self);
    if (!keep) {
        if (navigator)
            navigator->popScreen(self);
        co_return;
    }
    Task<std::optional<QString>> placing = askWhere(self);
    const std::optional<QString> choice = co_await std::move(placing);
    if (!choice || !self || !Navigator::holds(self))
        co_return;
    // The confirmation waits for the store: a failed save must not read as kept.
    Task<std::optional<QString>> saving = onSave(*choice);
    // Three outcomes arrive here: no value means stored, an empty text means no save was started,
    // and any other text is the error to show. The empty text has to be sorted out first, or it
    // would appear as an error without words.
    const std::optional<QString> failure = co_await std::move(saving);
    if (!self || !Navigator::holds(self))
        co_return;
    // An empty text: the screen was busy with another save and started none.
    if (failure && failure->isEmpty())
        co_return;
    if (failure) {
        showSnackBar(self, QStringLiteral("Xato: ") + *failure, SnackKind::Error);
        co_return;
    }
    // Shown before the pop, while the screen is still in place to anchor the message.
    showSnackBar(self,
                 *choice == QLatin1String("archive") ? QStringLiteral("Test arxivga saqlandi")
                                                     : QStringLiteral("Test qoralamaga saqlandi"),
                 SnackKind::Success);
    // The navigator is looked up again, since the pointer fetched earlier dates from before two
    // more waits.
    if (Navigator *current = Navigator::of(self))
        current->popScreen(self);
}
