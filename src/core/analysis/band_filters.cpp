/*
 * Fills state.filterGain with the power weights of the chosen band filter and plots them. Bin k
 * stands for the frequency k times freqResolution, so each bell is evaluated on the natural log of
 * that frequency. Choice 0 is flat, choices 1 to 3 are a single bell, and choice 4 is the
 * normalised sum of all three bells.
 */
#include "analysis/band_filters.h"

#include "base/host.h"
#include "view/run_view.h"

#include <cmath>

namespace spectral {

namespace {
// (log10(4000/300))^2: the variance of the bell.
const long double bellVariance = powl(logl(4000.0L / 300.0L) / logl(10.0L), 2);
constexpr long double sumNormaliser = 1.5651565L;
} // namespace

void filtersShape(const AnalysisSettings& s, RunState& state, Host& host) {
    host.view().setText(Control::ViewerSmallPanelTitleLabel, "Filters shape");
    const std::uint32_t h = s.halfWidth;
    auto& gain = state.filterGain;
    // The buffer only grows, and new entries start at 0.
    if (gain.size() < h + 1u) gain.resize(h + 1u, 0.0);
    const long double lnFr = logl(s.freqResolution);
    switch (s.filterChoice) {
    case 0:
        for (std::uint32_t k = 0; k <= h; ++k) gain[k] = 1.0;
        break;
    case 1:
    case 2:
    case 3: {
        const long double centre = s.filterChoice == 1 ? 300 : s.filterChoice == 2 ? 1000 : 4000;
        // Starts at bin 1 because logl(0) is minus infinity, so bin 0 keeps its earlier gain (0
        // when the buffer was just created). Example: a bin at exactly 1000 Hz with choice 2 gives
        // r = 0 and a gain of 1.
        for (std::uint32_t k = 1; k <= h; ++k) {
            const long double r = logl(k) + lnFr - logl(centre);
            const long double g = expl(-r * r / bellVariance);
            gain[k] = static_cast<double>(g * g);
        }
        break;
    }
    case 4:
        for (std::uint32_t k = 1; k <= h; ++k) {
            const long double x = logl(k) + lnFr;
            long double sum = 0;
            for (long double centre : {300.0L, 1000.0L, 4000.0L}) {
                const long double r = x - logl(centre);
                sum += expl(-r * r / bellVariance);
            }
            const long double g = sum / sumNormaliser;
            gain[k] = static_cast<double>(g * g);
        }
        break;
    default:
        break;
    }
    host.view().plot(PlotPoint::FilterShape, {gain.data(), h + 1u});
}

} // namespace spectral
