#pragma once

#include <QLabel>

#include <memory>

class ShapedText;

// A label of plain text that keeps its text shaped. Qt's own label shapes its text again at every
// paint and every height-for-width query, and a colour emoji's bitmap is decoded again at each
// shaping, so long lists of cards held the window on every show and repaint. The shaped lines
// and the measured sizes are shared between labels of the same text, font and box.
//
// It draws exactly what QLabel draws; anything beyond plain text in one enabled, left-to-right
// box (rich text, pictures, mnemonics, frames, indents, tabs) goes to QLabel as before.
class TextLabel : public QLabel {
public:
    explicit TextLabel(QWidget *parent = nullptr);
    explicit TextLabel(const QString &text, QWidget *parent = nullptr);
    ~TextLabel() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum class Measure { SizeHint, MinimumSizeHint, HeightForWidth };

    bool drawsItself() const;
    QSize measured(Measure what, int width) const;

    // What this label drew last, so a repaint of the same box shapes nothing.
    std::shared_ptr<const ShapedText> m_shaped;
};
