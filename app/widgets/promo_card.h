#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class SwitchFace;
class TapTracker;

// The one-time promo code switch of a paid content's price step. Controlled: the switch shows the
// flag the screen passes, and a flip only reports the new position.
class PromoCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    static constexpr int kTileSize = 38;
    static constexpr int kIconSize = 20;
    static constexpr double kTitleSize = 13;
    static constexpr double kTextSize = 10;
    static constexpr double kSwitchScale = 0.85;

    explicit PromoCard(QWidget *parent = nullptr);

    std::function<void(bool)> onChanged;
    // A free content shows no card at all.
    void setIsPaid(bool paid);
    bool isPaid() const { return m_paid; }
    void setPromoEnabled(bool enabled);
    bool promoEnabled() const { return m_enabled; }
    bool shownSwitchValue() const;
    QWidget *switchWidget() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SwitchFace *m_switch = nullptr;
    QWidget *m_switchArea = nullptr;
    bool m_paid = false;
    bool m_enabled = false;
};
