#pragma once

#include "async/task.h"
#include "models/question.h"
#include "models/test_item.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the settings step chose for shuffling, points and time, in the test record's own terms.
struct TestSettingsChoice {
    bool shuffleQuestions = false;
    qint64 shuffleQMode = 1;
    QList<QuestionRange> shuffleQRanges;
    bool shuffleVariants = false;
    qint64 shuffleVMode = 1;
    QList<QuestionRange> shuffleVRanges;
    qint64 ballMode = 0;
    double singleBall = 1.0;
    QList<BallRange> ballRanges;
    std::optional<qint64> timeLimitMinutes;

    static TestSettingsChoice of(const TestItem &test);
    // `test` with these settings in place of its own.
    TestItem applyTo(const TestItem &test) const;
    bool operator==(const TestSettingsChoice &) const = default;
};

// One save of a composed test, as the opener of the composer receives it.
struct TestSaveRequest {
    QString status;
    std::optional<QDate> day;
    int questionCount = 0;
    QList<Question> questions;
    TestSettingsChoice settings;
};

// The opener's save: the store's error text, or none once the test is stored.
using TestSaveHandler = std::function<Task<std::optional<QString>>(TestSaveRequest)>;
