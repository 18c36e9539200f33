// Formulas come from other teachers' shared tests: no text, and no key sequence on top of it,
// may crash, hang or break the tree. The input is LaTeX, optionally followed by a zero byte and
// key bytes. Without LaTeX the keys build a formula from nothing, which must then survive being
// written and read back unchanged.

#include "formula_ops.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void fail(const QString &what, const QString &latex)
{
    std::fprintf(stderr, "%s\n%s\n", qPrintable(what), qPrintable(latex));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const void *zero = std::memchr(data, 0, size);
    const size_t textSize = zero ? size_t(static_cast<const uint8_t *>(zero) - data) : size;
    const QString text = QString::fromUtf8(bytes, qsizetype(textSize));
    // Without a separator the text's own bytes drive the keys as well.
    const uint8_t *keys = zero ? data + textSize + 1 : data;
    const size_t keyCount = zero ? size - textSize - 1 : size;

    MathController c(text);
    if (const QString broken = formula_ops::checkController(c); !broken.isEmpty())
        fail(broken, text);
    const bool fromNothing = text.trimmed().isEmpty();
    for (size_t i = 0; i + 1 < keyCount && i < 400; i += 2) {
        formula_ops::applyStep(c, keys[i], keys[i + 1] * 7u + unsigned(i));
        if (const QString broken = formula_ops::checkController(c); !broken.isEmpty())
            fail(broken, c.latex());
    }
    (void)c.latexWithCaret();
    if (fromNothing) {
        if (const QString changed = formula_ops::checkRoundTrip(c); !changed.isEmpty())
            fail(changed, c.latex());
    } else {
        // A formula read leniently may write differently once, but reading it again is safe.
        MathController again(c.latex());
        if (const QString broken = formula_ops::checkController(again); !broken.isEmpty())
            fail(broken, c.latex());
        (void)again.latex();
    }
    return 0;
}
