// Any LaTeX turned into readable math text: no crash, and every fraction start is followed by one
// bar and one end, with no marker inside either part.
#include "formula/readable_math.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString latex = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString readable = latexToReadable(latex);
    int expect = 0; // 0: outside, 1: in a numerator, 2: in a denominator
    for (QChar c : readable) {
        const int step = c == ReadableMath::kFractionStart ? 0
                         : c == ReadableMath::kFractionBar ? 1
                         : c == ReadableMath::kFractionEnd ? 2
                                                           : -1;
        if (step < 0)
            continue;
        if (step != expect)
            std::abort();
        expect = (expect + 1) % 3;
    }
    if (expect != 0)
        std::abort();
    stripFractionsForMeasure(readable);
    return 0;
}
