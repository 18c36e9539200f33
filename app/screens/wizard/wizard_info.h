#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class AnimationClock;
class AppIcon;
class QHBoxLayout;
class EmojiPickerTile;
class PriceModeCard;
class QLabel;
class QLineEdit;
class TransformEffect;

// The blocks of a wizard's information step that the course and lesson steps share.

// The title line above a block.
QLabel *wizardSectionLabel(const QString &text, QWidget *parent);

// Runs the step's entrance once: block i fades in and rises 26 px over its own window of the
// 900 ms run, starting at i × 0.09 (at most 0.6) and lasting 0.4.
void revealSections(QWidget *owner, const QList<QWidget *> &sections);
// Block i's eased progress at the entrance's value t.
double revealProgress(int index, double t);

// The picture of a content: a large preview that spins in each new choice, over a wrap of tiles.
class EmojiChooser : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreview = 80;
    static constexpr double kPreviewEmoji = 40;
    static constexpr int kGap = 8;
    static constexpr int kSpinMs = 380;

    // The sizes of the preview, its emoji and the tiles.
    struct Look {
        int preview = kPreview;
        double previewEmoji = kPreviewEmoji;
        int tile = 46;
    };

    EmojiChooser(QStringList choices, QWidget *parent = nullptr);
    EmojiChooser(QStringList choices, Look look, QWidget *parent = nullptr);
    std::function<void(const QString &)> onChanged;
    const QString &selected() const { return m_selected; }
    void select(const QString &emoji);
    // Shows a stored choice at once, without a spin or a report; one outside the tiles marks none.
    void show(const QString &emoji);
    const QList<EmojiPickerTile *> &tiles() const { return m_tiles; }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTiles();

    QStringList m_choices;
    Look m_look;
    QString m_selected;
    QWidget *m_preview = nullptr;
    QLabel *m_previewEmoji = nullptr;
    TransformEffect *m_spin = nullptr;
    AnimationClock *m_spinClock = nullptr;
    QList<EmojiPickerTile *> m_tiles;
};

// Paid or free, and the price of a paid content: digits grouped by three, in so'm.
class PriceChoice : public QWidget {
    Q_OBJECT
public:
    PriceChoice(const QString &priceHint, QWidget *parent = nullptr);
    std::function<void()> onChanged;
    bool isFree() const { return m_free; }
    void setFree(bool free);
    QLineEdit *priceEdit() const { return m_price; }

private:
    void refresh();

    bool m_free = false;
    PriceModeCard *m_paidCard = nullptr;
    PriceModeCard *m_freeCard = nullptr;
    QWidget *m_priceField = nullptr;
    QLineEdit *m_price = nullptr;
};

// A pass percentage: its title with a badge of the value, a caption, a slider in steps and the
// two end labels. The track and thumb grow under the pointer.
class PercentSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTrack = 4;
    static constexpr double kTrackHovered = 5.5;
    static constexpr double kThumb = 7;
    static constexpr double kThumbHovered = 9;
    static constexpr double kStep = 5;

    PercentSlider(const QString &title, const QString &caption, double minimum, double maximum, double value,
                  const QColor &badgeColor, QWidget *parent = nullptr);
    std::function<void(double)> onChanged;
    double value() const { return m_value; }
    void setValue(double value);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    QWidget *track() const { return m_track; }
    QLabel *badge() const { return m_badge; }
    QString title() const;
    bool isHovered() const { return m_hovered; }
    void setTexts(const QString &title, const QString &caption);
    // An icon before the title.
    void setLeadingIcon(const AppIcon &icon);
    // Steps of `step` and values written with `unit` (the badge and the two ends), e.g. whole
    // months in place of percentages in fives.
    void setScale(double step, const QString &unit);
    // The filled part of the track in `color` rather than the brand violet.
    void setTrackColor(const QColor &color);
    QColor trackColor() const { return m_trackColor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setFromX(double x);

    double m_min;
    double m_max;
    double m_value;
    double m_step = kStep;
    QString m_unit = QStringLiteral("%");
    QColor m_color;
    QColor m_trackColor;
    QLabel *m_minLabel = nullptr;
    QLabel *m_maxLabel = nullptr;
    bool m_hovered = false;
    QHBoxLayout *m_head = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_badge = nullptr;
    QWidget *m_track = nullptr;
};

class ShimmerButton;

// The main action of a wizard step: a shimmering button with a white label and an icon after it.
ShimmerButton *wizardShimmerButton(const QString &label, bool saveIcon, int height, QWidget *parent);
