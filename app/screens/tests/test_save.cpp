#include "screens/tests/test_save.h"

TestSettingsChoice TestSettingsChoice::of(const TestItem &test)
{
    TestSettingsChoice c;
    c.shuffleQuestions = test.shuffleQuestions;
    c.shuffleQMode = test.shuffleQMode;
    c.shuffleQRanges = test.shuffleQRanges;
    c.shuffleVariants = test.shuffleVariants;
    c.shuffleVMode = test.shuffleVMode;
    c.shuffleVRanges = test.shuffleVRanges;
    c.ballMode = test.ballMode;
    c.singleBall = test.singleBall;
    c.ballRanges = test.ballRanges;
    c.timeLimitMinutes = test.timeLimitMinutes;
    return c;
}

TestItem TestSettingsChoice::applyTo(const TestItem &test) const
{
    TestItem out = test.copyWith({.shuffleQuestions = shuffleQuestions,
                                  .shuffleQMode = shuffleQMode,
                                  .shuffleQRanges = shuffleQRanges,
                                  .shuffleVariants = shuffleVariants,
                                  .shuffleVMode = shuffleVMode,
                                  .shuffleVRanges = shuffleVRanges,
                                  .ballMode = ballMode,
                                  .singleBall = singleBall,
                                  .ballRanges = ballRanges});
    // copyWith keeps the time limit; it is the one field it cannot set.
    out.timeLimitMinutes = timeLimitMinutes;
    return out;
}
