#pragma once

#include "widgets/page.h"

#include <QAbstractButton>
#include <QPointer>

class CountInputRow;
class StepperRow;
class TextController;

// The training games that run on the device. One game today: the hidden-steps game, whose card
// opens its settings.
class GamesListScreen : public Page {
    Q_OBJECT
public:
    static const QString kTitle;
    explicit GamesListScreen(QWidget *parent = nullptr);
};

// A game's card: an emoji on a tinted tile, the title, the subtitle and a chevron; a tap anywhere
// on it opens the game.
class GameCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    static constexpr int kTile = 52;
    static constexpr double kEmojiSize = 26;
    static constexpr double kTitleSize = 15;
    static constexpr double kSubtitleSize = 12.5;

    GameCard(const QString &emoji, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The five values of a hidden-steps game, at their defaults each time the screen opens; "Boshlash"
// starts a game with them and the same values wait here when it ends.
class KorinmasQadamlarSettingsScreen : public Page {
    Q_OBJECT
public:
    static const QString kTitle;
    static constexpr int kMinSteps = 3;
    static constexpr int kMaxSteps = 20;
    static constexpr int kMinGrid = 3;
    static constexpr int kMaxGrid = 9;
    static constexpr int kMinRounds = 1;
    static constexpr int kMaxRounds = 20;
    static constexpr double kMinSpeed = 0.5;
    static constexpr double kMaxSpeed = 1.0;
    static constexpr double kSpeedStep = 0.1;

    explicit KorinmasQadamlarSettingsScreen(QWidget *parent = nullptr);

    int steps() const { return m_steps; }
    int gridWidth() const { return m_width; }
    int gridHeight() const { return m_height; }
    double speed() const { return m_speed; }
    int rounds() const { return m_rounds; }

    CountInputRow *stepsRow() const { return m_stepsRow; }
    CountInputRow *widthRow() const { return m_widthRow; }
    CountInputRow *heightRow() const { return m_heightRow; }
    CountInputRow *roundsRow() const { return m_roundsRow; }
    StepperRow *speedRow() const { return m_speedRow; }

    // "Boshlash": a new game with the values as they are now.
    void start();

private:
    CountInputRow *countRow(TextController *controller, const QString &suffix, int &value, int minimum,
                            int maximum);
    void changeSpeed(double step);
    void showSpeed();

    int m_steps = 5;
    int m_width = 3;
    int m_height = 3;
    double m_speed = kMinSpeed;
    int m_rounds = 1;
    TextController *m_qadamlarCtrl = nullptr;
    TextController *m_enigaCtrl = nullptr;
    TextController *m_boyigaCtrl = nullptr;
    TextController *m_turlarCtrl = nullptr;
    CountInputRow *m_stepsRow = nullptr;
    CountInputRow *m_widthRow = nullptr;
    CountInputRow *m_heightRow = nullptr;
    CountInputRow *m_roundsRow = nullptr;
    StepperRow *m_speedRow = nullptr;
};
