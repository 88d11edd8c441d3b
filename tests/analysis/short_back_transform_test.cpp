#include "analysis/short_back_transform.h"

#include "analysis/cepstrum.h"
#include "analysis/fft.h"
#include "analysis/power_and_phase.h"
#include "analysis/weighting_windows.h"
#include "support/analysis_rig.h"
#include "vowel_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

// A rig of one width (buffers, tables and weights as the width's setting leaves them) whose
// transforms are the ones a run uses.
struct Width {
    AnalysisRig rig;
    explicit Width(std::uint16_t n) : rig(n) { rig.settings.showGraphs = false; }
    std::uint32_t n() const { return rig.n(); }

    // float(back transform of the even x / N) for entries 0..N/2, by the full transform.
    std::vector<float> full(const std::vector<double>& half) {
        const std::uint32_t n = this->n();
        std::vector<double> v(n), im(n);
        for (std::uint32_t k = 0; k <= n / 2; ++k) v[k] = half[k];
        for (std::uint32_t k = n / 2 + 1; k < n; ++k) v[k] = v[n - k];
        realBackTransform(rig.settings, rig.state, v.data(), im.data());
        return {v.begin(), v.begin() + n / 2 + 1};
    }
    // The short path's cells, or nothing when it declines.
    std::optional<std::vector<float>> shortCells(const std::vector<double>& half) {
        std::vector<float> cells(n() / 2 + 1);
        if (!shortBackTransformCells(rig.state.shortCosines, half.data(), cells)) return {};
        return cells;
    }
};

struct Tally {
    std::size_t vectors = 0, taken = 0;
};

// Every cell the short path writes must have the full transform's bits.
void compare(Width& w, const std::vector<double>& half, Tally& tally, const std::string& what) {
    ++tally.vectors;
    const auto cells = w.shortCells(half);
    if (!cells) return;
    ++tally.taken;
    const auto full = w.full(half);
    for (std::size_t q = 0; q < full.size(); ++q)
        ASSERT_EQ(std::bit_cast<std::uint32_t>((*cells)[q]), std::bit_cast<std::uint32_t>(full[q]))
            << what << ", N = " << w.n() << ", q = " << q << ": " << (*cells)[q] << " against "
            << full[q];
}

// Liftered cepstra and their differences from one portion to the next (what cPS and vPS
// transform) of the demo recording, at every lifter the table serves, both zeroFirstBin settings.
TEST(ShortBackTransform, CellsOfTheDemosLifteredCepstraAreTheFullTransforms) {
    const auto demo = fixtures::demoRecording(16000, 3.0);
    for (std::uint16_t width : {8, 64, 256, 512, 1024, 4096}) {
        Width w(width);
        auto& s = w.rig.settings;
        auto& state = w.rig.state;
        const std::uint32_t n = w.n();
        Tally tally, uncounted;
        std::vector<double> previous(n, 0.0);
        for (std::uint32_t start = 0; start + n <= demo.samples.size(); start += 480) {
            std::copy_n(demo.samples.begin() + start, n, state.frameRe.begin());
            weightPortion(s, state, w.rig.host, false, std::int32_t(start));
            powerSpectrumProc(s, state, w.rig.host);
            std::vector<double> pc(state.powerSpectrum.begin(), state.powerSpectrum.begin() + n);
            std::vector<double> im(n);
            forwardTransformEven(s, state, pc.data(), im.data());
            const std::uint32_t lifters[] = {2, 8, 15, 24, state.shortCosines.rows + 1};
            for (std::uint32_t l : lifters) {
                if (l >= n / 2) continue;
                s.lifterThreshold = static_cast<std::uint16_t>(l);
                for (bool zeroFirst : {true, false}) {
                    s.zeroFirstBin = zeroFirst;
                    std::vector<double> constant = pc, varying(n);
                    for (std::uint32_t k = 0; k < n; ++k) varying[k] = pc[k] - previous[k];
                    lifter(s, constant.data());
                    lifter(s, varying.data());
                    // Lifter 2 with bin 0 zeroed leaves one cosine, whose zero falls on a cell
                    // where no sign can be shown: compared, but not counted.
                    Tally& counted = l > 2 ? tally : uncounted;
                    compare(w, constant, counted, "liftered PC at " + std::to_string(start));
                    compare(w, varying, counted, "liftered PC difference at " + std::to_string(start));
                }
            }
            previous = pc;
        }
        RecordProperty("takenAt" + std::to_string(width),
                       std::to_string(tally.taken) + " of " + std::to_string(tally.vectors));
        // The path must serve nearly every real vector, or it gains nothing.
        if (width >= 64) {
            EXPECT_GT(tally.taken, tally.vectors * 9 / 10) << "N = " << width;
        }
    }
}

// Coefficients far from the demo's: every scale, wide dynamic range inside one vector, x[0] and
// x[N/2] alone, and vectors whose sums sit next to a float's rounding boundary.
TEST(ShortBackTransform, CellsOfDrawnCoefficientsAreTheFullTransforms) {
    std::mt19937_64 g(20261213);
    std::normal_distribution<double> normal;
    for (std::uint16_t width : {8, 16, 128, 512, 2048}) {
        Width w(width);
        const std::uint32_t n = w.n(), m = n / 2, rows = w.rig.state.shortCosines.rows;
        const std::function<std::vector<double>(int)> families[] = {
            [&](int i) { // one scale a vector, 2^-60 .. 2^60
                std::vector<double> x(m + 1, 0.0);
                const int top = 1 + int(g() % rows);
                const double scale = std::ldexp(1.0, int(g() % 121) - 60);
                for (int k = 0; k <= top; ++k) x[k] = scale * normal(g);
                if (i % 3 == 0) x[0] = 0;
                return x;
            },
            [&](int) { // each coefficient its own scale, 2^-300 .. 2^300
                std::vector<double> x(m + 1, 0.0);
                const int top = 1 + int(g() % rows);
                for (int k = 0; k <= top; ++k) x[k] = std::ldexp(normal(g), int(g() % 601) - 300);
                return x;
            },
            [&](int i) { // the ends only: x[0] and, where it is below the table, x[N/2]
                std::vector<double> x(m + 1, 0.0);
                x[0] = normal(g);
                if (m - 1 <= rows && i % 2) x[m] = normal(g);
                return x;
            },
            [&](int) { // a float's midpoint times N plus a tiny ripple: sums next to the boundary
                std::vector<double> x(m + 1, 0.0);
                const float f = static_cast<float>(1 + normal(g));
                const double midpoint =
                    (double(f) + double(std::nextafter(f, 2.0f))) / 2;
                x[0] = midpoint * n;
                const int top = 1 + int(g() % rows);
                for (int k = 1; k <= top; ++k) x[k] = std::ldexp(normal(g), -30 - int(g() % 40));
                return x;
            },
        };
        for (std::size_t f = 0; f < std::size(families); ++f) {
            Tally tally;
            for (int i = 0; i < 3000; ++i)
                compare(w, families[f](i), tally, "family " + std::to_string(f));
            // Below 128 points a few cosines leave zeros on the cells (declined) too often; with
            // every coefficient of its own scale one of them dominates, and the zeros of its
            // cosine fall on cells whenever its quefrency divides N/4.
            if ((f == 0 || f == 2) && n >= 128) {
                EXPECT_GT(tally.taken, tally.vectors * 3 / 4) << "family " << f << ", N = " << n;
            }
        }
    }
}

// The full transform's error, measured against a long double direct sum, must stay well inside
// the bound the short path assumes for it (48 log2 N u T), on dense vectors too.
TEST(ShortBackTransform, FullTransformStaysWellInsideItsAssumedBound) {
    std::mt19937_64 g(7);
    std::normal_distribution<double> normal;
    constexpr long double pi = 3.141592653589793238462643383279502884L;
    for (std::uint16_t width : {8, 64, 512, 4096}) {
        Width w(width);
        const std::uint32_t n = w.n(), m = n / 2;
        std::vector<long double> circle(n);
        for (std::uint32_t j = 0; j < n; ++j) circle[j] = cosl(2 * pi * j / n);
        double worst = 0;
        for (int i = 0; i < (width > 512 ? 20 : 200); ++i) {
            std::vector<double> x(n, 0.0);
            const std::uint32_t top = i % 2 ? m : std::min<std::uint32_t>(m, 1 + g() % 32);
            for (std::uint32_t k = 0; k <= top; ++k) x[k] = std::ldexp(normal(g), int(g() % 20));
            for (std::uint32_t k = m + 1; k < n; ++k) x[k] = x[n - k];
            long double norm = 0;
            for (std::uint32_t k = 0; k < n; ++k) norm += std::fabs(x[k]);
            std::vector<double> out = x, im(n);
            forwardTransformEven(w.rig.settings, w.rig.state, out.data(), im.data());
            for (std::uint32_t q = 0; q <= m; ++q) {
                long double exact = 0;
                for (std::uint32_t k = 0; k < n; ++k)
                    exact += x[k] * circle[(std::uint64_t(k) * q) % n];
                const double bound = 48.0 * std::countr_zero(n) * 0x1p-53 * double(norm);
                worst = std::max(worst, double(std::fabs(out[q] - exact)) / bound);
            }
        }
        EXPECT_LT(worst, 0.25) << "N = " << n;
        RecordProperty("worstShareOfBoundAt" + std::to_string(n), std::to_string(worst));
    }
}

TEST(ShortBackTransform, LeavesWhatItCannotShowToTheFullTransform) {
    Width w(256);
    const std::uint32_t m = 128;
    std::vector<double> x(m + 1, 0.0);
    EXPECT_FALSE(w.shortCells(x)) << "all zero: the sign of each cell is unknown";
    x[0] = 3.0; // 3 + 2 cos t + cos 2t has no zero
    x[1] = 1.0;
    x[2] = 0.5;
    x[w.rig.state.shortCosines.rows + 1] = 1e-300;
    EXPECT_FALSE(w.shortCells(x)) << "a quefrency above the table";
    x[w.rig.state.shortCosines.rows + 1] = -0.0;
    EXPECT_TRUE(w.shortCells(x)) << "a negative zero is a zero";
    std::vector<double> one(m + 1, 0.0);
    one[1] = 1.0;
    EXPECT_FALSE(w.shortCells(one)) << "one cosine, whose zero falls on cell N/4";
    x[2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(w.shortCells(x));
    x[2] = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(w.shortCells(x));
    x[2] = 0x1p1000;
    EXPECT_FALSE(w.shortCells(x)) << "beyond the bounds' range";

    ShortCosineTable small;
    small.build(4);
    std::vector<float> cells(3);
    const double four[3] = {1.0, 2.0, 0.0};
    EXPECT_FALSE(shortBackTransformCells(small, four, cells)) << "no table below 8 points";
}

} // namespace
} // namespace spectral
