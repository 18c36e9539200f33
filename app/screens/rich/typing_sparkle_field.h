#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class RangeRichController;

// Wraps a text input: each visible character typed rises out of the text as an enlarged copy in
// the accent colour and fades out over half a second. It only reads the input's text and lets
// every pointer event through.
class TypingSparkleField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGhostMs = 500;
    static constexpr int kRemoveMs = 520;
    static constexpr double kPopScale = 1.8;
    static constexpr double kRise = 16;
    static constexpr double kPopShare = 0.35;
    static constexpr double kLeftShift = 2;
    static constexpr int kGhostWeight = 800;

    struct Ghost {
        int number = 0;
        QString character;
        QPointF offset; // where it was typed, from the inset's top-left corner
    };

    // `font` is the one the input draws its text in; `inset` is where the text begins in `child`.
    TypingSparkleField(QWidget *child, const QFont &font, const QMargins &inset, const QColor &colour,
                       QWidget *parent = nullptr);

    // The text to follow: read now (what is there already does not sparkle) and after every
    // `signal` of `source`.
    template <typename Source, typename Signal>
    void follow(Source *source, Signal signal, std::function<QString()> read)
    {
        m_read = std::move(read);
        m_last = m_read();
        m_connection = connect(source, signal, this, [this] { onChange(m_read()); });
    }
    void follow(QLineEdit *edit);
    void follow(QPlainTextEdit *edit);
    void follow(RangeRichController *controller);

    const QList<Ghost> &ghosts() const { return m_ghosts; }
    // A ghost's look at time t of its run (0 to 1): scale about its bottom-left corner, rise in px,
    // opacity.
    struct Look {
        double scale;
        double rise;
        double opacity;
    };
    static Look lookAt(double t);
    double ghostClock(int number) const;
    // Where a ghost is drawn now, before its scale: left edge 2 px left of where it was typed, top
    // raised by the rise, in the sparkle's coordinates.
    QRectF ghostBox(const Ghost &ghost) const;
    QWidget *child() const { return m_child; }

    ~TypingSparkleField() override;

    // How far a ghost may reach outside the input: it rises above the first line.
    static constexpr int kRoom = 40;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onChange(const QString &text);
    double availableWidth() const;
    // The layer hangs on the window, over this widget and a margin around it, so a rising ghost is
    // not cut at the input's edge.
    void placeLayer();

    QWidget *m_child;
    QPointer<QWidget> m_layer;
    QList<QPointer<QWidget>> m_watched;
    QFont m_font;
    QMargins m_inset;
    QColor m_colour;
    std::function<QString()> m_read;
    QMetaObject::Connection m_connection;
    QString m_last;
    int m_nextNumber = 0;
    QList<Ghost> m_ghosts;
    class GhostLayer;
    friend class GhostLayer;
    QHash<int, QPointer<QVariantAnimation>> m_clocks;
};
