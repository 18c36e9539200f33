#include "l10n/language_picker.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_controller.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSheetMargin = 12;
constexpr int kSheetRadius = 24;
constexpr int kRowRadius = 14;
constexpr int kRowPadding = 14;
constexpr int kFlagSize = 22;
constexpr int kCheckSize = 22;

class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget *parent) : QWidget(parent) { setFixedSize(40, 4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).divider);
        painter.drawRoundedRect(rect(), 2, 2);
    }
};

// One language; it reads the language in force when it paints, so it follows every change.
class LanguageRow : public QAbstractButton {
public:
    LanguageRow(const LocaleOption &option, QWidget *parent) : QAbstractButton(parent), m_option(option)
    {
        setObjectName(QStringLiteral("languageRow_") + option.locale);
        setText(option.label);
        setAccessibleName(option.label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kRowPadding * 2 + 24);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&LocaleController::instance(), &LocaleController::changed, this, [this] { update(); });
    }

    bool isCurrent() const { return LocaleController::instance().locale() == m_option.locale; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        const bool current = isCurrent();
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(current ? QPen(AppAccent::violet, 1.5) : Qt::NoPen);
        painter.setBrush(current ? AppAccent::withOpacity(AppAccent::violet, 0.10) : colors.accentSoft);
        painter.drawRoundedRect(box, kRowRadius, kRowRadius);

        QFont flag = AppFonts::poppins(kFlagSize);
        painter.setFont(flag);
        const QRect flagRect(kRowPadding, 0, kFlagSize + 10, height());
        painter.setPen(colors.textPrimary);
        painter.drawText(flagRect, Qt::AlignVCenter | Qt::AlignLeft, m_option.flag);
        const int flagWidth = QFontMetrics(flag).horizontalAdvance(m_option.flag);

        const int labelLeft = kRowPadding + flagWidth + 12;
        painter.setFont(AppFonts::poppins(15, current ? 700 : 500));
        painter.setPen(current ? AppAccent::violet : colors.textPrimary);
        painter.drawText(QRect(labelLeft, 0, width() - labelLeft - kRowPadding - kCheckSize - 8, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_option.label);
        if (current)
            paintIcon(painter, AppIcon::CheckCircle,
                      QRectF(width() - kRowPadding - kCheckSize, (height() - kCheckSize) / 2.0, kCheckSize,
                             kCheckSize),
                      AppAccent::violet, true);
    }

private:
    LocaleOption m_option;
};

} // namespace

Task<> showLanguagePicker(QWidget *context)
{
    auto *sheet = new ModalLayer(context, ModalLayer::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("LanguagePicker"));
    sheet->setCardMargin(kSheetMargin);
    sheet->setCardRadius(kSheetRadius);
    QVBoxLayout *column = sheet->cardLayout();
    column->setContentsMargins(16, 12, 16, 20);
    column->setSpacing(0);
    column->addWidget(new DragHandle(sheet->card()), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *title = new QLabel(AppLocalizations::of(context).chooseLanguage(), sheet->card());
    title->setObjectName(QStringLiteral("languagePickerTitle"));
    title->setFont(AppFonts::poppins(16, 800));
    title->setContentsMargins(4, 0, 0, 0);
    column->addWidget(title);
    column->addSpacing(8);
    for (const LocaleOption &option : LocaleController::options()) {
        column->addSpacing(8);
        auto *row = new LanguageRow(option, sheet->card());
        column->addWidget(row);
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, code = option.locale] {
            LocaleController::instance().setLocale(code);
            sheet->close();
        });
    }
    co_await sheet->exec();
}
