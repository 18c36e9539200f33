#pragma once

#include "widgets/page.h"

#include <QString>

#include <functional>

class HoverIconButton;
class QHBoxLayout;
class QLabel;
class QLayout;
class QScrollArea;

// The page frame of the arithmetic and workbook screens: a translucent, blurred app bar over the
// content with the back arrow, the title and the premium badge, and the content in one rounded
// card, at most 780 wide with shadows on wide windows.
class PremiumScaffold : public Page {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kBarHeight = 64;
    static constexpr double kBlurSigma = 18;
    static constexpr double kBarOpacity = 0.82;
    static constexpr double kBarBorderOpacity = 0.6;
    static constexpr int kTitleGap = 10;
    static constexpr int kSidePadding = 20;
    static constexpr int kBottomPadding = 32;
    static constexpr int kCardRadius = 24;
    static constexpr int kCardMaxWidth = 780;
    static constexpr int kWideCardPadding = 32;
    static constexpr int kNarrowCardPadding = 20;
    static constexpr double kCardBorderOpacity = 0.5;
    static constexpr double kGlowOpacity = 0.05;

    explicit PremiumScaffold(const QString &title, QWidget *parent = nullptr);

    // The card's column, where the screen puts its body.
    QVBoxLayout *body() const;
    // A shown widget of the card by its object name that is not on its way out; null when none.
    QWidget *cardPart(const QString &objectName) const;
    void setTitle(const QString &title);
    // A trailing app-bar action.
    void addAction(QWidget *action);

    bool isWide() const;
    QWidget *card() const;
    QWidget *bar() const;
    QScrollArea *scroll() const;
    QLabel *titleLabel() const;
    HoverIconButton *backButton() const;
    int cardPadding() const;
    bool cardHasShadow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Takes the card's widgets out for a rebuild; they go once the click that asked for it is done.
    void clearBody();
    // The same for the widgets of one layout of the card.
    static void clearLayout(QLayout *layout);
    // The same for one widget: it and all it holds are marked as leaving and hidden.
    static void retire(QWidget *widget);
    // Runs `apply` and `rebuild`, and gives the focus back to the same control of the rebuilt
    // card, found by its own object name or its nearest named ancestor's below `within` (the card
    // when none is given); a focus outside `within` is left alone.
    void rebuildKeepingFocus(const std::function<void()> &apply, const std::function<void()> &rebuild,
                             const QWidget *within = nullptr);

private:
    class Stage;
    class Bar;
    class Card;
    class Holder;

    void relayout();

    Stage *m_stage = nullptr;
    Bar *m_bar = nullptr;
    Card *m_card = nullptr;
    Holder *m_holder = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_title = nullptr;
    HoverIconButton *m_back = nullptr;
    QHBoxLayout *m_actions = nullptr;
};
