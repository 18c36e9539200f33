#include "widgets/app_icons.h"

#include "theme/app_theme.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kStroke = 1.8;

QPainterPath star(double cx, double cy, double r)
{
    QPainterPath path;
    path.moveTo(cx, cy - r);
    path.quadTo(cx, cy, cx + r, cy);
    path.quadTo(cx, cy, cx, cy + r);
    path.quadTo(cx, cy, cx - r, cy);
    path.quadTo(cx, cy, cx, cy - r);
    path.closeSubpath();
    return path;
}

QPainterPath circle(double cx, double cy, double r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// Draws on a 24×24 grid into a transparent image, so cut-outs can clear pixels.
void draw(QPainter &p, AppIcon icon, const QColor &color, bool filled)
{
    QPen pen(color, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const auto stroke = [&](const QPainterPath &path) { p.strokePath(path, pen); };
    const auto fill = [&](const QPainterPath &path) { p.fillPath(path, color); };
    const auto clear = [&](const QPainterPath &path, bool asStroke) {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        if (asStroke)
            p.strokePath(path, QPen(Qt::black, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.fillPath(path, Qt::black);
        p.restore();
    };

    switch (icon) {
    case AppIcon::Home: {
        QPainterPath house;
        house.moveTo(3.5, 10.5);
        house.lineTo(12, 3.5);
        house.lineTo(20.5, 10.5);
        house.lineTo(20.5, 20.5);
        house.lineTo(3.5, 20.5);
        house.closeSubpath();
        QPainterPath door;
        door.addRoundedRect(QRectF(9.5, 14, 5, 6.5), 1, 1);
        if (filled) {
            fill(house);
            clear(door, false);
        } else {
            stroke(house);
            QPainterPath doorLine;
            doorLine.moveTo(9.5, 20.5);
            doorLine.lineTo(9.5, 14.5);
            doorLine.lineTo(14.5, 14.5);
            doorLine.lineTo(14.5, 20.5);
            stroke(doorLine);
        }
        break;
    }
    case AppIcon::Book: {
        QPainterPath left;
        left.moveTo(11.2, 6.5);
        left.cubicTo(9, 4.8, 5.5, 4.5, 2.5, 5.2);
        left.lineTo(2.5, 19);
        left.cubicTo(5.5, 18.3, 9, 18.6, 11.2, 20.3);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(12.8, 6.5);
        right.cubicTo(15, 4.8, 18.5, 4.5, 21.5, 5.2);
        right.lineTo(21.5, 19);
        right.cubicTo(18.5, 18.3, 15, 18.6, 12.8, 20.3);
        right.closeSubpath();
        if (filled) {
            fill(left);
            fill(right);
        } else {
            stroke(left);
            stroke(right);
        }
        break;
    }
    case AppIcon::Coin: {
        QFont font = AppFonts::poppins(13, 700);
        font.setPixelSize(13);
        QPainterPath sign;
        sign.addText(0, 0, font, QStringLiteral("$"));
        const QRectF box = sign.boundingRect();
        sign.translate(12 - box.center().x(), 12 - box.center().y());
        if (filled) {
            fill(circle(12, 12, 9.5));
            clear(sign, false);
        } else {
            stroke(circle(12, 12, 9));
            fill(sign);
        }
        break;
    }
    case AppIcon::Bell: {
        QPainterPath bell;
        bell.moveTo(4.5, 17);
        bell.cubicTo(6, 15.5, 6.2, 14, 6.2, 11);
        bell.cubicTo(6.2, 7.2, 8.6, 4.5, 12, 4.5);
        bell.cubicTo(15.4, 4.5, 17.8, 7.2, 17.8, 11);
        bell.cubicTo(17.8, 14, 18, 15.5, 19.5, 17);
        bell.closeSubpath();
        QPainterPath clapper;
        clapper.moveTo(9.8, 19.3);
        clapper.cubicTo(10.3, 20.6, 13.7, 20.6, 14.2, 19.3);
        if (filled) {
            fill(bell);
            stroke(clapper);
        } else {
            stroke(bell);
            stroke(clapper);
        }
        break;
    }
    case AppIcon::Sparkles: {
        const QPainterPath big = star(10, 13.5, 7.5);
        const QPainterPath small = star(18.5, 5.5, 3.2);
        if (filled) {
            fill(big);
            fill(small);
        } else {
            stroke(big);
            stroke(small);
        }
        break;
    }
    case AppIcon::Person: {
        QPainterPath body;
        body.moveTo(4.5, 20.5);
        body.cubicTo(4.5, 16, 8, 13.8, 12, 13.8);
        body.cubicTo(16, 13.8, 19.5, 16, 19.5, 20.5);
        body.closeSubpath();
        if (filled) {
            fill(circle(12, 7.8, 4.3));
            fill(body);
        } else {
            stroke(circle(12, 7.8, 3.8));
            stroke(body);
        }
        break;
    }
    case AppIcon::Globe: {
        stroke(circle(12, 12, 9));
        QPainterPath lines;
        lines.addEllipse(QPointF(12, 12), 4, 9);
        lines.moveTo(3, 12);
        lines.lineTo(21, 12);
        stroke(lines);
        break;
    }
    case AppIcon::Phone: {
        QPainterPath body;
        body.addRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.5, 2.5);
        QPainterPath speaker;
        speaker.moveTo(10.5, 18.5);
        speaker.lineTo(13.5, 18.5);
        stroke(body);
        stroke(speaker);
        break;
    }
    case AppIcon::Lock: {
        QPainterPath body;
        body.addRoundedRect(QRectF(4.5, 10.5, 15, 10.5), 2.2, 2.2);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        stroke(body);
        stroke(shackle);
        fill(circle(12, 15.7, 1.4));
        break;
    }
    case AppIcon::Eye:
    case AppIcon::EyeOff: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        eye.quadTo(12, 2.5, 22, 12);
        eye.quadTo(12, 21.5, 2, 12);
        eye.closeSubpath();
        stroke(eye);
        stroke(circle(12, 12, 3));
        if (icon == AppIcon::EyeOff) {
            QPainterPath bar;
            bar.moveTo(4, 4);
            bar.lineTo(20, 20);
            QPainterPath gap;
            gap.moveTo(5.6, 2.4);
            gap.lineTo(21.6, 18.4);
            clear(gap, true);
            stroke(bar);
        }
        break;
    }
    case AppIcon::Error:
    case AppIcon::CheckCircle: {
        QPainterPath mark;
        if (icon == AppIcon::Error) {
            mark.moveTo(12, 7);
            mark.lineTo(12, 13);
            mark.moveTo(12, 16.6);
            mark.lineTo(12, 16.7);
        } else {
            mark.moveTo(7.5, 12.3);
            mark.lineTo(10.6, 15.4);
            mark.lineTo(16.5, 9.2);
        }
        if (filled) {
            fill(circle(12, 12, 10));
            clear(mark, true);
        } else {
            stroke(circle(12, 12, 9));
            stroke(mark);
        }
        break;
    }
    case AppIcon::Sun: {
        fill(circle(12, 12, 4.5));
        QPainterPath rays;
        for (int i = 0; i < 8; ++i) {
            const double angle = i * M_PI / 4;
            rays.moveTo(12 + 7.2 * std::cos(angle), 12 + 7.2 * std::sin(angle));
            rays.lineTo(12 + 9.6 * std::cos(angle), 12 + 9.6 * std::sin(angle));
        }
        stroke(rays);
        break;
    }
    case AppIcon::Moon: {
        fill(circle(11.5, 12.5, 8.5));
        clear(circle(16.5, 7.5, 7), false);
        break;
    }
    case AppIcon::Logout: {
        QPainterPath door;
        door.moveTo(10, 3.5);
        door.lineTo(5, 3.5);
        door.lineTo(5, 20.5);
        door.lineTo(10, 20.5);
        QPainterPath arrow;
        arrow.moveTo(10.5, 12);
        arrow.lineTo(20.5, 12);
        arrow.moveTo(16.5, 8);
        arrow.lineTo(20.5, 12);
        arrow.lineTo(16.5, 16);
        stroke(door);
        stroke(arrow);
        break;
    }
    case AppIcon::Send: {
        QPainterPath plane;
        plane.moveTo(3, 10.8);
        plane.lineTo(21, 3);
        plane.lineTo(13.5, 21);
        plane.lineTo(11, 13);
        plane.closeSubpath();
        fill(plane);
        break;
    }
    case AppIcon::ChevronRight: {
        QPainterPath chevron;
        chevron.moveTo(9, 6);
        chevron.lineTo(15, 12);
        chevron.lineTo(9, 18);
        stroke(chevron);
        break;
    }
    case AppIcon::Search: {
        stroke(circle(10.5, 10.5, 6.5));
        QPainterPath handle;
        handle.moveTo(15.5, 15.5);
        handle.lineTo(20.5, 20.5);
        stroke(handle);
        break;
    }
    }
}

} // namespace

QPixmap iconPixmap(AppIcon icon, int size, const QColor &color, bool filled, qreal ratio)
{
    const int pixels = std::max(1, static_cast<int>(std::ceil(size * ratio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixels / 24.0, pixels / 24.0);
        draw(painter, icon, color, filled);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void paintIcon(QPainter &painter, AppIcon icon, const QRectF &rect, const QColor &color, bool filled)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = iconPixmap(icon, static_cast<int>(std::ceil(rect.width())), color, filled, ratio);
    painter.drawPixmap(rect.topLeft(), pixmap);
}
