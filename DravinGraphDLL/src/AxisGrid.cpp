/*
 * Chooses the level grid step and decides which axis labels are drawn. LevelStep and ZoomGap keep
 * the caller's gap while it divides the span into enough parts, else fall back to
 * ValueText::NiceStep for about ten divisions. ThinLabels first marks each label as covered by a
 * text or blocked by the canvas edge or a nearby text, then tries every k and phase in turn and
 * keeps the first set whose labels do not crowd one another.
 */
#include "AxisGrid.h"

#include <cmath>

#include "ValueText.h"

namespace dravin {

namespace {

// Bounds the doubling loop: with plotPixels 0 the pixel test never passes, so the step doubles
// until it reaches the span or 64 times.
constexpr int kMaxDoublings = 64;

// A gap is usable when it gives 2 to 60 divisions: span 100 with gap 10 gives 10 and passes, while
// gap 60 gives about 1.7 and fails.
bool Usable(double step, double span) {
    return std::isfinite(step) && step > 0.0 && span / step >= AxisGrid::kMinLevelDivisions &&
           span / step <= AxisGrid::kMaxLevelLines;
}

// The label's box grown by half the gap along its axis.
QRectF Grown(const QRectF& r, bool vertical, double half) {
    return vertical ? r.adjusted(0, -half, 0, half) : r.adjusted(-half, 0, half, 0);
}

double Centre(const QRectF& r, bool vertical) { return vertical ? r.center().y() : r.center().x(); }

}  // namespace

double AxisGrid::LevelStep(double span, double gap, double plotPixels) {
    // A span that is not positive or not finite has no grid to fit, so a valid gap is returned as
    // it is, else 1.
    if (!std::isfinite(span) || span <= 0.0) return std::isfinite(gap) && gap > 0.0 ? gap : 1.0;
    double step = Usable(gap, span) ? gap : ValueText::NiceStep(span, kLevelDivisions);
    // Example: span 100, step 10, plot 30 px gives 3 px per line, below 4, so the step becomes 20
    // and gives 6 px; doubling also stops once the step reaches the span.
    for (int i = 0; i < kMaxDoublings && step < span && step * plotPixels / span < kMinGridPixels; ++i) step *= 2.0;
    return step;
}

double AxisGrid::ZoomGap(double span, double gap) {
    if (!std::isfinite(span) || span <= 0.0) return gap;
    // A zoom keeps the gap only if it still gives at least 5 divisions, stricter than the 2 that
    // LevelStep accepts.
    if (std::isfinite(gap) && gap > 0.0 && span / gap >= kZoomMinDivisions && span / gap <= kMaxLevelLines) return gap;
    return ValueText::NiceStep(span, kLevelDivisions);
}

std::vector<bool> AxisGrid::ThinLabels(const std::vector<QRectF>& labels, const std::vector<long long>& numbers,
                                       bool vertical, double gap, const std::vector<QRectF>& texts,
                                       const QRectF& canvas) {
    const std::size_t n = labels.size();
    std::vector<bool> shown(n, false);
    // Mismatched label and number counts leave every label hidden.
    if (n == 0 || numbers.size() != n) return shown;
    const double half = gap / 2.0;
    std::vector<bool> covered(n, false);
    std::vector<bool> blocked(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const QRectF grown = Grown(labels[i], vertical, half);
        bool meets = false;
        for (const QRectF& t : texts) {
            // A text that overlaps the label with its centre within 2 px along the axis stands in
            // for it; any other text that meets the grown box blocks the label.
            if (t.intersects(labels[i]) && std::fabs(Centre(t, vertical) - Centre(labels[i], vertical)) <= kCoincide) {
                covered[i] = true;
            } else if (t.intersects(grown)) {
                meets = true;
            }
        }
        // Off-canvas labels are blocked too; a covered label is never blocked by a nearby text.
        blocked[i] = !canvas.contains(labels[i]) || (meets && !covered[i]);
    }
    std::vector<std::size_t> set;
    for (std::size_t k = 1; k <= n; ++k) {
        const auto kk = static_cast<long long>(k);
        for (long long phase = 0; phase < kk; ++phase) {
            set.clear();
            bool coversOthers = false;
            for (std::size_t i = 0; i < n; ++i) {
                // Adding k before the second modulo keeps negative line numbers in range: for k =
                // 2, line -3 falls in phase 1.
                if (((numbers[i] % kk) + kk) % kk == phase) set.push_back(i);
                // A text on a line is a label there: it must be one of the k-th lines.
                else if (covered[i]) coversOthers = true;
            }
            // A set is refused if any line stood in for by a text is not one of its lines.
            if (set.empty() || coversOthers) continue;
            const std::size_t last = set.size() - 1;
            // Only an end label may be left out; the ones between stay evenly spaced.
            const auto dropped = [&](std::size_t j) { return blocked[set[j]] && (j == 0 || j == last); };
            bool ok = true;
            for (std::size_t j = 0; j < set.size() && ok; ++j) {
                if (blocked[set[j]] && !dropped(j)) ok = false;
                // Neighbours are tested with both boxes grown by half the gap, which keeps the
                // whole gap between them; a pair with a dropped end is not tested.
                if (ok && j < last && !dropped(j) && !dropped(j + 1)) {
                    ok = !Grown(labels[set[j]], vertical, half).intersects(Grown(labels[set[j + 1]], vertical, half));
                }
            }
            if (!ok) continue;
            // Covered labels are not drawn because their text is already there, and dropped end
            // labels are not drawn either.
            for (std::size_t j = 0; j < set.size(); ++j) shown[set[j]] = !covered[set[j]] && !dropped(j);
            return shown;
        }
    }
    // If no k and phase pass, no label is shown.
    return shown;
}

}  // namespace dravin
