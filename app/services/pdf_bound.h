#pragma once

#include <QtGlobal>

#include <optional>

// A smaller bound than ApiService::kMaxPdfBytes for downloaded PDFs, so a test shows an oversized
// body without a 200 MiB reply; none restores the real one.
namespace pdfbound {
void setForTests(std::optional<qsizetype> bytes);
std::optional<qsizetype> forTests();
} // namespace pdfbound
