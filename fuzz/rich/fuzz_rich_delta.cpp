// Stored rich texts come from other teachers' shared tests and from other clients: no value may
// crash or hang the readers, and what the field writes must read back as the same document.

#include "utils/light_markup.h"
#include "utils/rich_delta.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s\n%s\n", what, qPrintable(text));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const std::optional<Delta> ops = readDelta(text)) {
        const QString written = writeDelta(*ops);
        const std::optional<Delta> again = readDelta(written);
        if (!again)
            fail("a written delta does not read back", written);
        if (writeDelta(*again) != written)
            fail("a written delta changes when read and written again", written);
        if (deltaPlainText(*again) != deltaPlainText(*ops))
            fail("writing changed the document's text", written);
        if (!isDeltaJson(written))
            fail("a written delta is not taken for a delta by the display", written);
    }

    const bool delta = isDeltaJson(text);
    if (delta)
        (void)readDisplayDelta(text);

    QString joined;
    for (const MarkupSpan &span : readLightMarkup(text))
        joined += span.text;
    if (joined.size() > text.size())
        fail("reading markup made the text longer", text);
    return 0;
}
