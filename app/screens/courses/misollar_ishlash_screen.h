#pragma once

#include "screens/courses/misollar_practice_screen.h"
#include "widgets/premium_scaffold.h"

#include <QPointer>

struct MisollarFormulaState;
class TextController;

// The practice setup: the exercise kind, rows, speed, count, display mode, panes, number size and
// when answers show; "Boshlash" opens the practice with a copy of them. Every value lives in the
// run's practice settings, so it is found again at the next opening.
class MisollarIshlashScreen : public PremiumScaffold {
    Q_OBJECT
public:
    static constexpr double kMinTezlik = 0.1;
    static constexpr double kMaxTezlik = 3.5;
    static constexpr double kTezlikStep = 0.1;
    static constexpr int kMinRows = 3;
    static constexpr int kMaxRows = 20;
    static constexpr double kMinSize = 30;
    static constexpr double kMaxSize = 900;
    static constexpr double kSizeStep = 30;
    static constexpr int kPreviewMs = 1400;
    static constexpr int kPreviewTopBand = 56;
    static constexpr double kPreviewColumnShare = 0.45;
    static constexpr double kPreviewErrorSize = 13;
    static const QString kTitle;

    explicit MisollarIshlashScreen(QWidget *parent = nullptr);
    ~MisollarIshlashScreen() override;

    // What "Boshlash" hands over, taken now.
    PracticeSettings handOver() const;
    void start();
    // Shows the number size over the whole window for a moment, in the chosen pane layout.
    void flashPreview();
    QWidget *preview() const { return m_preview; }

    // A widget of the current page by its object name; null when the page shows none.
    QWidget *part(const QString &objectName) const;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void change(const std::function<void()> &apply);
    void removePreview();
    QWidget *buildPreviewSplit() const;
    QWidget *previewPane() const;

    MisollarFormulaState &m_formula;
    TextController *m_chainCountCtrl = nullptr;
    QPointer<QWidget> m_preview;
};
