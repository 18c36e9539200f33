#pragma once

#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class OutlineButton;
class GradientButton;
class IconButton;
class QLabel;
class QScrollArea;

// The platform's public offer agreement, Uzbek in every interface language.
const QString &offerAgreementText();

// The tick box of the sign-up form with its sentence. It shows the value it is given and reports
// a tap through `onChanged`; the screen holds the value.
class OfferAgreementCheckbox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoxSize = 24;

    explicit OfferAgreementCheckbox(QWidget *parent = nullptr);

    void setValue(bool value);
    bool value() const { return m_value; }
    std::function<void(bool)> onChanged;

    QAbstractButton *box() const;
    QLabel *sentence() const { return m_sentence; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Box;
    void retranslate();

    Box *m_box = nullptr;
    QLabel *m_sentence = nullptr;
    bool m_value = false;
};

// The agreement in a sheet that starts at 85 % of the window's height and can be dragged between
// 50 % and 95 %; dragged further down it closes.
class OfferAgreementSheet : public ModalLayer {
    Q_OBJECT
public:
    static constexpr double kStartFraction = 0.85;
    static constexpr double kMinFraction = 0.50;
    static constexpr double kMaxFraction = 0.95;
    static constexpr int kButtonHeight = 50;

    OfferAgreementSheet(QWidget *anchor, std::function<void()> onAccept);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    QLabel *title() const { return m_title; }
    QLabel *text() const { return m_text; }
    IconButton *closeIcon() const { return m_closeIcon; }
    // "Qabul qilaman" when an accept action was given, else the outlined "Yopish".
    QAbstractButton *button() const { return m_button; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Body;

    Body *m_body = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    IconButton *m_closeIcon = nullptr;
    QAbstractButton *m_button = nullptr;
    QWidget *m_dragArea = nullptr;
    std::function<void()> m_onAccept;
    double m_fraction = kStartFraction;
    double m_dragStartFraction = 0;
    int m_dragStartY = 0;
    bool m_dragging = false;
};

// Opens the agreement over the window of `context`; `onAccept` runs after "Qabul qilaman" closed it.
OfferAgreementSheet *showOfferAgreementSheet(QWidget *context, std::function<void()> onAccept = {});
