#pragma once

#include "models/misollar_formula_state.h"

#include <QString>

// The last choices of each arithmetic screen, kept for the whole run and never stored: a screen
// opened again shows what was chosen before.

struct VazifaSettings {
    MisollarFormulaState formula;
    double tezlik = 1.0;
    int chainCount = 10;
};

struct MisollarGeneratsiyaSettings {
    MisollarFormulaState formula;
    int chainCount = 10;
    int pdfColumns = 10;
    int pdfFontSize = 12;
    bool addAnswers = true;
    bool combinedPdf = false;
    bool showNumbersInAnswerSheet = false;
};

struct MisollarIshlashSettings {
    MisollarIshlashSettings() { formula.clearFormulas(); }

    MisollarFormulaState formula;
    double tezlik = 1.0;
    int chainCount = 1;
    double numberFontSize = 72.0;
    bool showAnswerAtEnd = true;
    QString outputType = QStringLiteral("single_number");
    int windowCount = 1;
};

struct OlimpiadaSettings {
    MisollarFormulaState formula;
    double tezlik = 1.0;
    int chainCount = 10;
    bool showAnswerAtEnd = true;
};

// Made at first use, kept until the process ends.
VazifaSettings &vazifaSettings();
MisollarGeneratsiyaSettings &generatsiyaSettings();
MisollarIshlashSettings &ishlashSettings();
OlimpiadaSettings &olimpiadaSettings();
