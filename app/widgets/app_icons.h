#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

// The application's icons, drawn on a 24-unit grid. Most have an outline and a filled form.
enum class AppIcon {
    Home,
    Book,
    Coin,
    Bell,
    Sparkles,
    Person,
    Globe,
    Phone,
    Lock,
    Eye,
    EyeOff,
    Error,
    CheckCircle,
    Sun,
    Moon,
    Logout,
    Send,
    ChevronRight,
    Search,
};

// A picture of the icon `size` logical pixels square for a device pixel ratio.
QPixmap iconPixmap(AppIcon icon, int size, const QColor &color, bool filled = false, qreal ratio = 1.0);
// Paints the icon into `rect`.
void paintIcon(QPainter &painter, AppIcon icon, const QRectF &rect, const QColor &color, bool filled = false);
