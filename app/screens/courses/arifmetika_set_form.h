#pragma once

#include "widgets/premium_scaffold.h"

#include "async/task.h"

#include <QString>

#include <functional>

struct MisollarFormulaState;
class HoverScale;
class GradientButton;
class QLineEdit;
class QVBoxLayout;
class TextController;

// The first step of an olympiad and of arithmetic homework: a name, the exercise rules, rows,
// speed and count (and, for an olympiad, when answers show). The main button stores them as an
// arithmetic set and opens the assign screen for it. Both screens are this one form; the values
// live in the run's settings object of each, so they are found again at the next opening.
class ArifmetikaSetFormScreen : public PremiumScaffold {
    Q_OBJECT
public:
    static constexpr double kMinTezlik = 0.1;
    static constexpr double kMaxTezlik = 2.0;
    static constexpr double kTezlikStep = 0.1;
    static constexpr int kMinRows = 3;
    static constexpr int kMaxRows = 20;
    static constexpr int kSnackMs = 4000;

    // What tells the two screens apart, and where each keeps its values.
    struct Form {
        QString objectName;
        QString title;
        QString nameCaption;
        QString nameHint;
        QString emptyName;
        QString buttonLabel;
        bool isOlympiad = false;
        MisollarFormulaState *formula = nullptr;
        double *tezlik = nullptr;
        int *chainCount = nullptr;
        // Only the olympiad asks; homework always shows answers at the end.
        bool *showAnswerAtEnd = nullptr;
    };

    explicit ArifmetikaSetFormScreen(Form form, QWidget *parent = nullptr);

    // Stores the set and opens the assign screen; refused without a name.
    Task<> submit();

    QLineEdit *nameField() const { return m_name; }
    // A widget of the current form by its object name; null when the form shows none.
    QWidget *part(const QString &objectName) const;

private:
    void rebuild();
    void change(const std::function<void()> &apply);

    Form m_form;
    QLineEdit *m_name = nullptr;
    QWidget *m_rules = nullptr;
    TextController *m_chainCountCtrl = nullptr;
    bool m_submitting = false;
};
