#pragma once

#include "services/json.h"

#include <QString>

#include <optional>

// The grader's answer for one photographed answer sheet.
struct ScanResult {
    // The backend found the sheet and a variant of the key for its sheet number.
    bool found = false;
    // The numbers as the reply wrote them.
    QString titleNumber;
    QString correct;
    QString gradable;
    // The photo with the grader's marks, Base64.
    std::optional<QString> annotatedImageBase64;
    // Why nothing was found.
    std::optional<QString> message;

    static ScanResult fromJson(const json::Json &reply);
};

// What the scanner reads of an answer key: the key to grade against and its name.
struct ScanKey {
    QString id;
    QString name;

    static ScanKey fromJson(const json::Json &key);
};
