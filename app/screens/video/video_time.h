#pragma once

#include "models/video_lesson.h"

#include <QString>

#include <array>
#include <optional>
#include <variant>

class QLineEdit;

// The time texts of the video editor: mm:ss chapter and preview times, the hh:mm:ss of a cover
// frame, and the four free preview windows.
namespace videotime {

// Minutes with at least two digits, ":" and two digits of seconds: 330 gives "05:30".
QString formatMmSs(qint64 seconds);
// "m:s" as minutes × 60 + seconds; anything but two parts gives 0, a part that is no number 0.
qint64 parseMmSs(const QString &text);
// The mm:ss input rule: digits only, the last two are the seconds, at most two minute digits.
QString timestampInput(const QString &text);

// Hours, minutes and seconds of two digits each at least.
QString formatHhMmSs(qint64 seconds);
// Three whole numbers joined by ":", or nothing.
std::optional<qint64> parseHhMmSs(const QString &text);
// The hh:mm:ss input rule: digits enter from the right into six places.
QString hhMmSsInput(const QString &text);

// Puts an input rule on a field: each edit of the person's is rewritten and the caret goes to the
// end. Texts set by the program are left as they are.
void applyInputRule(QLineEdit *edit, QString (*rule)(const QString &));

// Preview windows take the whole duration's free part: 20 to 50 seconds together.
inline constexpr qint64 kMinPreviewTotal = 20;
inline constexpr qint64 kMaxPreviewTotal = 50;
inline constexpr qint64 kDefaultWindow = 10;
// Only a video longer than this has preview windows.
inline constexpr qint64 kPreviewFromSeconds = 40;

// Start and end of the four windows, in window order.
using PreviewTexts = std::array<QString, 8>;

bool previewFieldsEmpty(const PreviewTexts &texts);
// Four windows of ten seconds at the start, the quarter, the half and the end, within 0..duration.
PreviewTexts defaultPreview(qint64 duration);
// The sum of the windows' lengths; a window that ends before it starts counts as none.
qint64 previewTotal(const PreviewSegments &segments);
// The windows read from the texts, or the message that refuses their total.
std::variant<PreviewSegments, QString> buildPreview(const PreviewTexts &texts);

} // namespace videotime
