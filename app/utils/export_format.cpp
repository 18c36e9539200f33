/*
 * Shows a bottom sheet with two painted rows, Excel and PDF, and gives back the one clicked. Each
 * row's click handler stores its format in a shared value and closes the sheet; the coroutine,
 * waiting on exec(), then returns that value.
 */
#include "utils/export_format.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kRowHeight = 60;
constexpr int kTile = 40;
constexpr int kExportFormatTileRadius = 10;
constexpr int kTileIcon = 22;
constexpr int kRowRadius = 14;
constexpr int kExportFormatGap = 14;
constexpr double kLabelSize = 15;
constexpr double kHoverTint = 0.08;

// One format: an icon on a coloured tile and its label.
class FormatRow : public QAbstractButton {
public:
    FormatRow(AppIcon icon, const QColor &tile, const QString &label, QWidget *parent)
        : QAbstractButton(parent), m_icon(icon), m_tile(tile)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kRowHeight);
        // Hover tracking makes Qt repaint the row when the pointer enters or leaves, which keeps
        // the underMouse() tint in paintEvent() current.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(colors.textPrimary, kHoverTint));
            painter.drawRoundedRect(rect(), kRowRadius, kRowRadius);
        }
        // The tile is centred in the row's height: (60 - 40) / 2 leaves 10 pixels above and below.
        const QRectF tile(8, (height() - kTile) / 2.0, kTile, kTile);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tile);
        painter.drawRoundedRect(tile, kExportFormatTileRadius, kExportFormatTileRadius);
        // (40 - 22) / 2 gives an inset of 9 on each side, leaving a 22-pixel square for the icon.
        const double inset = (kTile - kTileIcon) / 2.0;
        paintIcon(painter, m_icon, tile.adjusted(inset, inset, -inset, -inset), AppAccent::white, true);
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(kLabelSize, 500));
        // The tile ends at 8 + 40 = 48, so the label starts at 62 after the gap of 14 and takes
        // the rest of the width.
        painter.drawText(
            QRectF(tile.right() + kExportFormatGap, 0, width() - tile.right() - kExportFormatGap, height()),
            Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    AppIcon m_icon;
    QColor m_tile;
};

} // namespace

Task<std::optional<ExportFileFormat>> pickExportFormat(QPointer<QWidget> anchor)
{
    if (!anchor)
        co_return std::nullopt;
    auto *sheet = new BottomSheet(anchor, QStringLiteral("Formatni tanlang"));
    sheet->setObjectName(QStringLiteral("ExportFormatSheet"));
    // Shared between both click handlers and this coroutine, so it stays valid whatever becomes of
    // the sheet. It starts without a value, and dismissing the sheet leaves it so.
    auto choice = std::make_shared<std::optional<ExportFileFormat>>();
    auto *excel =
        new FormatRow(AppIcon::ExportGridOn, AppAccent::green, QStringLiteral("Excel (.xlsx)"), nullptr);
    excel->setObjectName(QStringLiteral("exportExcel"));
    auto *pdf = new FormatRow(AppIcon::ExportPdfFile, AppAccent::red, QStringLiteral("PDF"), nullptr);
    pdf->setObjectName(QStringLiteral("exportPdf"));
    sheet->addRow(excel);
    sheet->addRow(pdf);
    // The sheet is the connection's context object, so the handler cannot run once the sheet is
    // destroyed. The choice is stored before close(), since the coroutine reads it after exec()
    // ends.
    QObject::connect(excel, &QAbstractButton::clicked, sheet, [sheet, choice] {
        *choice = ExportFileFormat::excel;
        sheet->close();
    });
    QObject::connect(pdf, &QAbstractButton::clicked, sheet, [sheet, choice] {
        *choice = ExportFileFormat::pdf;
        sheet->close();
    });
    co_await sheet->exec();
    co_return *choice;
}
