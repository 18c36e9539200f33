#pragma once

#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AnimatedValue;
class QLabel;
class QVariantAnimation;

// A spinning arc; turns only while it is shown.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(int size, const QColor &color, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    // What a screen reader hears for every ring; the texts above the kit install the loading text.
    static void setLoadingText(std::function<QString()> text);

    bool event(QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    double m_phase = 0;
    QPointer<QVariantAnimation> m_clock;
};

// The text input of the forms: a rounded field in the soft accent with a leading icon, a label
// above the text and a brand border while focused.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 14;
    static constexpr int kIconSize = 20;
    static constexpr double kLabelSize = 13;
    static constexpr double kTextSize = 14;
    static constexpr int kMinHeight = 58;

    explicit AppTextField(AppIcon icon, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    void setLabel(const QString &label);
    void setHint(const QString &hint);
    // Sits at the right end of the field, e.g. the eye button of a password.
    void setTrailing(QWidget *widget);
    // Runs after a mouse press on the text, once the cursor has been placed.
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Edit;
    QLineEdit *m_edit = nullptr;
    QLabel *m_label = nullptr;
    IconView *m_icon = nullptr;
};

// A round, flat button that shows one icon.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(AppIcon icon, int size, QWidget *parent = nullptr);
    void setIcon(AppIcon icon)
    {
        m_icon = icon;
        update();
    }
    AppIcon icon() const { return m_icon; }
    // The icon's tone; the hint tone unless set.
    void setTone(TextTone tone)
    {
        m_tone = tone;
        update();
    }
    QSize sizeHint() const override { return QSize(m_size + 16, m_size + 16); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    int m_size;
    TextTone m_tone = TextTone::Hint;
};

// The main action: full width, 52 high, corners 14, on the brand gradient; while busy it shows a
// white progress ring instead of its label and takes no presses.
class GradientButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    static constexpr int kRadius = 14;
    static constexpr int kRingSize = 22;

    explicit GradientButton(QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // A flat colour in place of the gradient, e.g. Telegram's blue.
    void setFill(const QColor &color);
    // The fill while the button cannot be pressed; without one it is drawn paler.
    void setIdleFill(const QColor &color);
    // The label's colour in place of white, e.g. on a white fill.
    void setLabelColor(const QColor &color);
    void setIcon(AppIcon icon);
    void setRadius(int radius);
    // What the button shows now: its idle fill while disabled and not busy.
    bool showsIdleFill() const { return !isEnabled() && !m_busy && m_idleFill.isValid(); }
    QSize sizeHint() const override { return QSize(200, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    ProgressRing *m_ring = nullptr;
    bool m_busy = false;
    QColor m_fill;
    QColor m_idleFill;
    QColor m_labelColor;
    std::optional<AppIcon> m_icon;
    int m_radius = kRadius;
};

// The second action: full width, 52 high, corners 14, outlined in a colour (the brand by
// default) with its label in the same colour.
class OutlineButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OutlineButton(QWidget *parent = nullptr);
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    void setIcon(AppIcon icon) { m_icon = icon; }
    QSize sizeHint() const override { return QSize(200, GradientButton::kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    std::optional<AppIcon> m_icon;
};

// A text-only button in the brand colour.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A translucent white pill on a gradient band: an icon and a short label.
class ChipButton : public QAbstractButton {
    Q_OBJECT
public:
    ChipButton(AppIcon icon, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
};

// The current error of a form: a red icon and text on a faint red ground, corners 10.
class ErrorBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 10;
    static constexpr int kIconSize = 20;
    static constexpr double kTextSize = 13;

    explicit ErrorBox(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text = nullptr;
};

// An on/off switch: the brand track when on, the divider colour when off.
class AppSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(48, 28); }
    // Shows a value without reporting a toggle.
    void showValue(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AnimatedValue *m_position = nullptr;
};

// The save of an edit page: the gradient button "O'zgarishlarni saqlash" with a save icon, of the
// given height; while busy it shows its ring and takes no presses.
GradientButton *saveChangesButton(int height, QWidget *parent);
