#include "analysis/fft.h"
#include "analysis/weighting_windows.h"
#include "run/dispatcher.h"
#include "support/analysis_rig.h"
#include "vowel_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

void loadSignal(RunState& state, const std::vector<std::int16_t>& samples, std::uint16_t width) {
    state.signal.assign(samples.size() + 1 + width, 0);
    std::copy(samples.begin(), samples.end(), state.signal.begin() + 1);
    state.sampleCount = static_cast<std::uint32_t>(samples.size());
}

struct ChainResult {
    std::vector<float> streams;
    std::vector<std::uint16_t> t0;
};

// Every analysis and every stream, multi mean over vPS, run over the first portions of the demo.
// `streams` empty: every stream, sPS standardized; otherwise those streams, none standardized.
ChainResult runWholeChain(bool reference, std::uint16_t width, bool graphs = false,
                          std::uint8_t bundle = 0, std::vector<int> streams = {}) {
    AnalysisRig rig(width);
    auto& s = rig.settings;
    s.showGraphs = graphs;
    s.ccrBundle = bundle;
    if (streams.empty()) {
        s.streamChosen.fill(true);
        s.standardizeStream[3] = true; // one standardized stream, to cover that step too
    } else {
        s.streamChosen = {};
        for (int id : streams) s.streamChosen[std::size_t(id)] = true;
    }
    deriveAnalysisNeeds(s);
    assignStreamSlots(s, rig.state);
    allocateWidthBuffers(s, rig.state, rig.host);
    fftTables(s, rig.state); // the buffers' allocation cleared the reference transform's tables
    windowWeights(s, rig.state, rig.host);
    rig.state.resultsFileOpen = true;
    rig.state.referenceTransforms = reference;
    const auto demo = fixtures::demoRecording(16000, 2.0);
    loadSignal(rig.state, demo.samples, width);

    ChainResult result;
    for (int portion = 0; portion < 60; ++portion) {
        copyPortion(s, rig.state, portion * s.jumpPoints);
        analysePortionSpectra(s, rig.state, rig.host, portion * s.jumpPoints, portion == 0);
        result.streams.insert(result.streams.end(), rig.state.streamArray.begin(),
                              rig.state.streamArray.end());
        result.t0.push_back(rig.state.t0Index);
    }
    return result;
}

class WholeChain : public ::testing::TestWithParam<int> {};

// The fast transforms must leave every stream as the literal transform does.
TEST_P(WholeChain, FastPathsGiveTheReferenceResults) {
    const auto width = static_cast<std::uint16_t>(GetParam());
    const ChainResult fast = runWholeChain(false, width);
    const ChainResult reference = runWholeChain(true, width);
    ASSERT_EQ(fast.streams.size(), reference.streams.size());
    EXPECT_EQ(fast.t0, reference.t0);

    const std::size_t row = width / 2 + 1;
    for (std::size_t start = 0; start < fast.streams.size(); start += row) {
        float scale = 0;
        for (std::size_t k = start; k < start + row; ++k)
            scale = std::max({scale, std::fabs(reference.streams[k]), std::fabs(fast.streams[k])});
        for (std::size_t k = start; k < start + row; ++k) {
            const bool stream0 = (start / row) % 31 == 0; // packed samples: compare bits
            if (stream0)
                ASSERT_EQ(std::memcmp(&fast.streams[k], &reference.streams[k], 4), 0) << k;
            else
                ASSERT_LE(std::fabs(fast.streams[k] - reference.streams[k]), 1e-5f * scale)
                    << "row " << start / row << " entry " << k - start;
        }
    }
}

// A run that only writes sPS, cPS, vPS and the multi-mean spectra takes them from short cosine
// sums; one whose window draws them transforms in full. The records must be the same bits.
TEST_P(WholeChain, WrittenSpectraOfLifteredCepstraAreTheDrawnOnes) {
    const auto width = static_cast<std::uint16_t>(GetParam());
    struct Case {
        std::uint8_t bundle;
        std::vector<int> streams;
    };
    const Case cases[] = {
        {0, {}},         // multi mean over vPS (sPS standardized and read by the mel steps)
        {1, {}},         // multi mean over cPS
        {0, {1, 3, 7}}, // sPS without the mel steps
    };
    for (const Case& c : cases) {
        const ChainResult written = runWholeChain(false, width, false, c.bundle, c.streams);
        const ChainResult drawn = runWholeChain(false, width, true, c.bundle, c.streams);
        ASSERT_EQ(written.streams.size(), drawn.streams.size());
        const std::size_t row = width / 2 + 1;
        for (std::size_t k = 0; k < written.streams.size(); ++k)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(written.streams[k]),
                      std::bit_cast<std::uint32_t>(drawn.streams[k]))
                << "bundle " << int(c.bundle) << ", " << c.streams.size() << " streams, row "
                << k / row << ", entry " << k % row;
    }
}

INSTANTIATE_TEST_SUITE_P(Chain, WholeChain, ::testing::Values(256, 1024));

// How the fixture is made: each vowel is a Rosenberg glottal pulse train at an exact F0 (no
// drift) through five formant resonators, 0.4 s long with 10 ms fades, separated by 0.1 s of
// faint noise, at 16 kHz. Analysed with N = 512, Hamming, lifter 15, 10 ms hop; a portion counts
// when all its samples lie inside one vowel.
TEST(ChainF0, PeriodOfGeneratedVowelsIsFound) {
    std::vector<fixtures::VowelSegment> vowels;
    const char phons[] = {'a', 'e', 'i', 'o', 'u', 'y'};
    const double f0s[] = {100, 120, 140, 160, 180, 200, 220, 250, 280, 300};
    int i = 0;
    for (double f0 : f0s)
        for (char phon : phons) vowels.push_back({phon, f0, 0.4, (i++ % 2) ? 'A' : 'B', 'W', 30});
    const auto recording = fixtures::synthesize(vowels, 0.1, 16000, 7);

    AnalysisRig rig(512);
    auto& s = rig.settings;
    s.showGraphs = false;
    s.streamChosen = {};
    s.streamChosen[7] = true;
    deriveAnalysisNeeds(s);
    loadSignal(rig.state, recording.samples, 512);

    int inside = 0, found = 0;
    for (const auto& segment : recording.segments) {
        if (segment.phon == '#') continue;
        // Signal index = WAV sample index + 1.
        for (std::int32_t p = 0; p + 512 <= std::int32_t(recording.samples.size()) + 1;
             p += s.jumpPoints) {
            if (p < std::int32_t(segment.begin) + 1 || p + 512 > std::int32_t(segment.end) + 1)
                continue;
            copyPortion(s, rig.state, p);
            analysePortionSpectra(s, rig.state, rig.host, p, false);
            const double period = 16000.0 / segment.f0Hz;
            ++inside;
            if (std::fabs(rig.state.t0Index - period) <= 1.0) ++found;
        }
    }
    ASSERT_GT(inside, 500);
    EXPECT_GE(found, 0.95 * inside) << found << " of " << inside;
}

} // namespace
} // namespace spectral
