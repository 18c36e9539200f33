#include "widgets/snack_bar.h"

#include "widgets/palette_constants.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kMargin = 16;
constexpr int kRadius = 12;
constexpr int kMaxWidth = 560;

// Keeps the bar at the bottom of its window while the window is resized.
class SnackBar : public QLabel {
public:
    SnackBar(QWidget *window, const QString &text, SnackKind kind) : QLabel(window)
    {
        setObjectName(QStringLiteral("snackBar"));
        const QString prefix = kind == SnackKind::Success ? QStringLiteral("\u2713  ") : QString();
        setText(prefix + text);
        setWordWrap(true);
        const char *background = kind == SnackKind::Success ? accent::kGreen
                                 : kind == SnackKind::Error  ? accent::kRed
                                                             : "#323232";
        setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: white; border-radius: %2px;"
                                     " padding: 12px 16px; font-size: 14px; }")
                          .arg(QLatin1String(background))
                          .arg(kRadius));
        setAccessibleName(text);
        window->installEventFilter(this);
        place();
        show();
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            place();
        return QLabel::eventFilter(watched, event);
    }

private:
    void place()
    {
        QWidget *window = parentWidget();
        const int width = std::min(kMaxWidth, window->width() - 2 * kMargin);
        setFixedWidth(std::max(width, 120));
        adjustSize();
        move((window->width() - this->width()) / 2, window->height() - height() - kMargin);
    }
};

} // namespace

void showSnackBar(QWidget *anchor, const QString &text, SnackKind kind, int milliseconds)
{
    if (!anchor)
        return;
    QWidget *window = anchor->window();
    // One bar at a time, as the newest message replaces the last.
    for (QWidget *old : window->findChildren<QWidget *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    QPointer<SnackBar> bar = new SnackBar(window, text, kind);
    QTimer::singleShot(milliseconds, bar, [bar] {
        if (bar)
            bar->deleteLater();
    });
}
