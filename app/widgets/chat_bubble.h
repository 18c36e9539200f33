#pragma once

#include "widgets/text_label.h"
#include <QLabel>

// One message of a chat. The teacher's own stand at the right on the brand colour.
class ChatBubble : public TextLabel {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    static constexpr int kMaxWidth = 520;
    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 10;
    static constexpr double kTextSize = 14;

    explicit ChatBubble(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
