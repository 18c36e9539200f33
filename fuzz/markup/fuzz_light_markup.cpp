// Any stored text read as light markup: no crash, one mask per character, and what the reader
// gives is written and read back unchanged. The same bytes are also tried as a delta.
#include "utils/light_markup.h"
#include "utils/rich_delta.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const MarkedText read = readMarkedText(text);
    if (read.masks.size() != read.text.size())
        std::abort();
    qsizetype spanText = 0;
    for (const MarkupSpan &span : readLightMarkup(text))
        spanText += span.text.size();
    if (spanText != read.text.size())
        std::abort();
    // Without asterisks in the text the writer's form reads back exactly, underscores included.
    if (!read.text.contains(u'*')) {
        const MarkedText again = readMarkedText(writeLightMarkup(read.text, read.masks));
        if (again.text != read.text || again.masks != read.masks)
            std::abort();
    }
    if (isDeltaJson(text))
        deltaInsertText(text);
    return 0;
}
