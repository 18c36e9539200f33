#pragma once

#include "async/task.h"
#include <QBrush>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// A modal layer over the whole application: a dimming scrim and one card. A click on the scrim
// or Escape closes it. It lives inside the themed tree, so it follows theme and language.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    enum class Placement { Bottom, Centre };

    ModalLayer(QWidget *anchor, Placement placement);
    ~ModalLayer() override;

    QWidget *card() const { return m_card; }
    QVBoxLayout *cardLayout() const { return m_cardLayout; }
    void setCardRadius(int radius)
    {
        m_radius = radius;
        update();
    }
    void setCardMaxWidth(int width)
    {
        m_maxWidth = width;
        place();
    }
    void setCardMargin(int margin)
    {
        m_margin = margin;
        place();
    }
    // The card's height as a share of the layer's instead of its content's; 0 for the content's.
    void setCardHeightShare(double share)
    {
        m_heightShare = share;
        place();
    }
    double cardHeightShare() const { return m_heightShare; }
    // How dark the scrim is, 0 to 1.
    void setScrimOpacity(double opacity)
    {
        m_scrimOpacity = opacity;
        update();
    }
    double scrimOpacity() const { return m_scrimOpacity; }
    // Off: neither a click on the scrim nor Escape closes the layer; only its own buttons do.
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // Escape still closes a layer that a click on the scrim does not: a stray click loses
    // nothing, a deliberate key steps back.
    void setEscapeCloses(bool closes) { m_escapeCloses = closes; }
    // The card's fill over its rectangle in place of the theme's surface.
    void setCardFill(std::function<QBrush(const QRectF &)> fill)
    {
        m_cardFill = std::move(fill);
        m_card->update();
    }

    // Shows the layer and completes when it closed.
    Task<> exec();
    void close();
    bool isClosed() const { return m_closed; }

    // The widget a layer over `anchor` goes into: the themed root when there is one.
    static QWidget *hostFor(QWidget *anchor);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    class Card;
    Placement m_placement;
    QWidget *m_card = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    int m_radius = 24;
    int m_maxWidth = 640;
    int m_margin = 0;
    double m_heightShare = 0;
    double m_scrimOpacity;
    bool m_dismissible = true;
    bool m_escapeCloses = false;
    std::function<QBrush(const QRectF &)> m_cardFill;
    bool m_closed = false;
};
