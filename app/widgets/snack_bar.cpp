/*
 * Shows one message bar per window and removes it after a delay. The public functions choose a
 * colour and prefix and pass them to showBar(), which clears earlier bars from the anchor's
 * window, creates the new one as a child of that window and starts its timer. The bar places and
 * shows itself in its constructor, then watches the window's resize events to stay centred at the
 * bottom.
 */
#include "widgets/snack_bar.h"
#include "widgets/text_label.h"

#include "theme/app_colors.h"
#include "widgets/accessible_controls.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kMargin = 16;
constexpr int kSnackBarRadius = 12;
constexpr int kMaxWidth = 560;
constexpr double kTextSize = 14;
// The neutral bar of plain notices; not a colour of either palette.
const QColor kInfoBackground{0x32, 0x32, 0x32};

// Keeps the bar at the bottom of its window while the window is resized.
class SnackBar : public TextLabel {
public:
    SnackBar(QWidget *window, const QString &text, const QString &prefix, const QColor &background)
        : TextLabel(window)
    {
        // The style sheet selector below and the search in showBar() both use this name, so the
        // three must change together.
        setObjectName(QStringLiteral("snackBar"));
        // The alert gets the text without the prefix, so the check mark stays out of it.
        accessible::markAlert(this, text);
        // Messages carry names and backend texts, never markup.
        setTextFormat(Qt::PlainText);
        setProperty("background", background);
        setText(prefix + text);
        setWordWrap(true);
        setStyleSheet(QStringLiteral("QLabel#snackBar { background: %1; color: %2; border-radius: %3px;"
                                     " padding: 12px 16px; font-size: %4px; }")
                          .arg(AppAccent::css(background), AppAccent::css(AppAccent::white))
                          .arg(kSnackBarRadius)
                          .arg(kTextSize));
        window->installEventFilter(this);
        // Needs the text, word wrap and style sheet set above, because the height it measures
        // depends on them.
        place();
        show();
        raise();
        accessible::announce(this);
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
        // A 1000 px window gives a 560 px bar and a 400 px window 368; below 152 px the floor of
        // 120 eats into the margins.
        setFixedWidth(std::max(width, 120));
        // The width must be fixed first, as the wrapped text's height follows from it, and move()
        // then needs that height.
        adjustSize();
        move((window->width() - this->width()) / 2, window->height() - height() - kMargin);
    }
};

void showBar(QWidget *anchor, const QString &text, const QString &prefix, const QColor &background,
             int milliseconds)
{
    if (!anchor)
        return;
    QWidget *window = anchor->window();
    // One bar at a time, as the newest message replaces the last.
    for (QWidget *old :
         window->findChildren<QWidget *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    // Created after the search above, which would otherwise find the new bar and delete it too.
    QPointer<SnackBar> bar = new SnackBar(window, text, prefix, background);
    // A newer message may delete this bar before its time is up; the bar as timer context and the
    // guarded pointer make the late timeout harmless.
    QTimer::singleShot(milliseconds, bar, [bar] {
        if (bar)
            bar->deleteLater();
    });
}

} // namespace

void showSnackBar(QWidget *anchor, const QString &text, SnackKind kind, int milliseconds)
{
    const QColor background = kind == SnackKind::Success  ? AppAccent::green
                              : kind == SnackKind::Error  ? AppAccent::red
                              : kind == SnackKind::Notice ? AppAccent::violet
                                                          : kInfoBackground;
    showBar(anchor, text, kind == SnackKind::Success ? QStringLiteral("\u2713  ") : QString(), background,
            milliseconds);
}

void showSnackBar(QWidget *anchor, const QString &text, const QColor &background, int milliseconds)
{
    showBar(anchor, text, QString(), background, milliseconds);
}

void showCheckedSnackBar(QWidget *anchor, const QString &text, const QColor &background, int milliseconds)
{
    showBar(anchor, text, QStringLiteral("\u2713  "), background, milliseconds);
}
