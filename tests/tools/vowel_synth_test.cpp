/*
 * Tests the vowel synthesizer's outputs: the WAV writer's byte layout, the label file with four
 * bytes per sample, determinism by seed, and the amplitude of vowels and silences. It also checks
 * each vowel's pitch period by autocorrelation, the shape of the demo recording, and the rejection
 * of bad input. Tests that write files use a scratch directory named after the test and the
 * process id, removed afterwards. The helpers decode little-endian fields straight from the bytes
 * read back.
 */
#include "vowel_synth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace spectral::fixtures {
namespace {

namespace fs = std::filesystem;

class ScratchDir {
public:
    // Removes any directory left under the same name before creating it. The destructor uses the
    // error_code overload so a failed cleanup does not throw.
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                (std::string("vowel_synth_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // b[at] is the least significant byte. The top byte is cast to uint32 before the 24-bit shift,
    // because as a promoted int a byte of 0x80 or above would shift into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// Reads a four-byte chunk id without bounds checks. The WAV test asserts the file size before
// using it.
std::string tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

// Two speakers, two vowels, silences around them: small enough to check every label.
const std::vector<VowelSegment> twoVowels{{'a', 200.0, 0.100, 'A', 'W', 30},
                                          {'i', 150.0, 0.120, 'B', 'M', 45}};

TEST(VowelSynth, WavFileIsCanonicalPcm) {
    ScratchDir dir;
    // The samples cover zero, plus and minus one, and both int16 limits, checking two's-complement
    // little-endian output. For example, -1 becomes FF FF, 32767 becomes FF 7F, -32768 becomes 00
    // 80 and 0x1234 becomes 34 12.
    const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 0x1234};
    writeWav(dir.path() / "x.wav", samples, 22050);
    const auto b = readBytes(dir.path() / "x.wav");

    // The header is 44 bytes. Six mono 16-bit samples make 44 + 12 = 56 bytes, so the RIFF size at
    // offset 4 is 56 - 8 = 48.
    ASSERT_EQ(b.size(), 44u + 2 * samples.size());
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1u); // PCM
    EXPECT_EQ(le16(b, 22), 1u); // channels
    EXPECT_EQ(le32(b, 24), 22050u);
    // 22050 samples a second × 1 channel × 2 bytes = 44100.
    EXPECT_EQ(le32(b, 28), 44100u); // byte rate
    EXPECT_EQ(le16(b, 32), 2u);     // block align
    EXPECT_EQ(le16(b, 34), 16u);    // bits
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(le32(b, 40), 2 * samples.size());
    const std::vector<std::uint8_t> data(b.begin() + 44, b.end());
    const std::vector<std::uint8_t> expected{0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF,
                                             0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12};
    EXPECT_EQ(data, expected);
}

TEST(VowelSynth, CathLabelsEverySampleWithItsSegment) {
    ScratchDir dir;
    // Arguments are segments, silence in seconds, sample rate and seed. As the expected table
    // shows, silence is placed before, between and after the vowels.
    const Recording rec = synthesize(twoVowels, 0.050, 16000, 7);
    writeCath(dir.path() / "x.cath", rec.labels);
    const auto b = readBytes(dir.path() / "x.cath");

    struct Expected {
        char phon;
        double f0;
        std::size_t begin, end;
        CathRecord label;
    };
    // 50 ms = 800 samples, 100 ms = 1600, 120 ms = 1920; silences take the preceding speaker.
    const std::vector<Expected> expected{{'#', 0.0, 0, 800, {'#', 'A', 'W', 30}},
                                         {'a', 200.0, 800, 2400, {'a', 'A', 'W', 30}},
                                         {'#', 0.0, 2400, 3200, {'#', 'A', 'W', 30}},
                                         {'i', 150.0, 3200, 5120, {'i', 'B', 'M', 45}},
                                         {'#', 0.0, 5120, 5920, {'#', 'B', 'M', 45}}};

    // 800 + 1600 + 800 + 1920 + 800 = 5920 samples, three silences and two vowels.
    ASSERT_EQ(rec.samples.size(), 5920u);
    ASSERT_EQ(b.size(), 4 * rec.samples.size());
    ASSERT_EQ(rec.segments.size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        const Expected& e = expected[s];
        SCOPED_TRACE("segment " + std::to_string(s));
        EXPECT_EQ(rec.segments[s].phon, e.phon);
        EXPECT_EQ(rec.segments[s].f0Hz, e.f0);
        EXPECT_EQ(rec.segments[s].begin, e.begin);
        EXPECT_EQ(rec.segments[s].end, e.end);
        for (std::size_t k = e.begin; k < e.end; ++k) {
            const std::vector<std::uint8_t> got(b.begin() + 4 * k, b.begin() + 4 * k + 4);
            // Each record holds phon, person, gender and age in that order.
            const std::vector<std::uint8_t> want{
                static_cast<std::uint8_t>(e.label.phon), static_cast<std::uint8_t>(e.label.person),
                static_cast<std::uint8_t>(e.label.gender), e.label.age};
            // ASSERT stops at the first wrong record, so a shifted boundary reports once instead
            // of for every sample.
            ASSERT_EQ(got, want) << "record " << k;
        }
    }
}

TEST(VowelSynth, SeedDeterminesTheSamples) {
    const Recording first = synthesize(twoVowels, 0.050, 16000, 7);
    EXPECT_EQ(synthesize(twoVowels, 0.050, 16000, 7).samples, first.samples);
    // Changing only the seed must change the samples.
    EXPECT_NE(synthesize(twoVowels, 0.050, 16000, 8).samples, first.samples);
}

TEST(VowelSynth, VowelsPeakAtHalfScaleAndSilencesAreFaintNoise) {
    const Recording rec = synthesize(twoVowels, 0.050, 16000, 7);
    for (const SegmentSpan& s : rec.segments) {
        SCOPED_TRACE(std::string("segment '") + s.phon + "' at " + std::to_string(s.begin));
        int peak = 0;
        for (std::size_t k = s.begin; k < s.end; ++k)
            peak = std::max(peak, std::abs(rec.samples[k]));
        // Silence must be non-zero noise no larger than 8. Vowels must peak between 45% and 55% of
        // full scale, about 14745 to 18022.
        if (s.phon == '#') {
            EXPECT_GT(peak, 0);
            EXPECT_LE(peak, 8);
        } else {
            EXPECT_GE(peak, 0.45 * 32767);
            EXPECT_LE(peak, 0.55 * 32767);
        }
    }
}

// Biased autocorrelation of the middle 50 ms, maximised over lags for F0 from 80 to 400 Hz.
TEST(VowelSynth, AutocorrelationPeaksAtThePeriod) {
    struct Case {
        char phon;
        double f0;
        int rate;
    };
    const Case cases[] = {{'a', 100.0, 16000}, {'e', 137.5, 16000}, {'i', 300.0, 16000},
                          {'o', 123.4, 16000}, {'u', 250.0, 16000}, {'y', 210.0, 16000},
                          {'i', 100.0, 16000}, {'u', 300.0, 16000}, {'a', 177.7, 8000},
                          {'e', 233.3, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("vowel ") + c.phon + " at " + std::to_string(c.f0) + " Hz, rate " +
                     std::to_string(c.rate));
        // With zero silence the recording is the single 0.3 s vowel, 4800 samples at 16000 Hz.
        const Recording rec = synthesize({{c.phon, c.f0, 0.3, 'A', 'W', 30}}, 0.0, c.rate, 1);
        const std::size_t n = static_cast<std::size_t>(0.050 * c.rate);
        // Centres the window. At 16000 Hz, n = 800 and start = (4800 - 800) / 2 = 2000.
        const std::size_t start = (rec.samples.size() - n) / 2;
        std::vector<double> x(rec.samples.begin() + start, rec.samples.begin() + start + n);

        // At 16000 Hz the lags run from 40 to 200. At 22050 Hz, integer division gives 55 and 275.
        const std::size_t minLag = c.rate / 400, maxLag = c.rate / 80;
        std::size_t best = 0;
        double bestR = -1e300;
        for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
            double r = 0.0;
            // Sums only over the overlap and does not normalise, so longer lags get fewer terms.
            // This bias keeps multiples of the period from outscoring the period itself.
            for (std::size_t k = 0; k + lag < n; ++k) r += x[k] * x[k + lag];
            if (r > bestR) bestR = r, best = lag;
        }
        // One sample of tolerance. For 137.5 Hz at 16000 Hz the expected lag is 116.36, so 116 or
        // 117 passes.
        EXPECT_NEAR(static_cast<double>(best), c.rate / c.f0, 1.0);
    }
}

TEST(VowelSynth, DemoHasBothPersonsSayingEveryVowelRepeatedly) {
    const Recording rec = demoRecording();
    // 20 s at 16 kHz, with a tolerance of 0.01 s, which is 160 samples.
    EXPECT_NEAR(rec.samples.size() / 16000.0, 20.0, 0.01);
    ASSERT_EQ(rec.labels.size(), rec.samples.size());
    ASSERT_FALSE(rec.segments.empty());
    EXPECT_EQ(rec.segments.front().begin, 0u);
    EXPECT_EQ(rec.segments.back().end, rec.samples.size());

    std::map<std::pair<char, char>, int> said; // (person, phon) -> times
    for (std::size_t s = 0; s < rec.segments.size(); ++s) {
        const SegmentSpan& span = rec.segments[s];
        if (s > 0) {
            // Segments must tile the recording with no gap or overlap; together with the first and
            // last bounds they cover every sample.
            EXPECT_EQ(span.begin, rec.segments[s - 1].end);
        }
        // The label at each segment's midpoint must carry that segment's phon, which checks that
        // labels follow segment boundaries.
        const CathRecord& mid = rec.labels[(span.begin + span.end) / 2];
        EXPECT_EQ(mid.phon, span.phon);
        if (span.phon == '#') continue;
        ++said[{mid.person, span.phon}];
        // Person A must be W with F0 between 190 and 230 Hz. Any other voiced person must be B, M,
        // with F0 between 105 and 135 Hz.
        if (mid.person == 'A') {
            EXPECT_EQ(mid.gender, 'W');
            EXPECT_TRUE(span.f0Hz > 190 && span.f0Hz < 230) << span.f0Hz;
        } else {
            EXPECT_EQ(mid.person, 'B');
            EXPECT_EQ(mid.gender, 'M');
            EXPECT_TRUE(span.f0Hz > 105 && span.f0Hz < 135) << span.f0Hz;
        }
    }
    for (char person : {'A', 'B'})
        for (char phon : {'a', 'e', 'i', 'o', 'u', 'y'})
            EXPECT_GE((said[{person, phon}]), 3) << person << " says " << phon;
}

TEST(VowelSynth, RejectsWhatItCannotMakeOrWrite) {
    // In order: no segments, an unknown vowel, zero F0, an F0 of 4001 Hz, and zero duration. Each
    // must throw invalid_argument, as must negative silence and a zero rate below.
    const std::vector<std::vector<VowelSegment>> badVowels{
        {},
        {{'x', 200.0, 0.1, 'A', 'W', 30}},
        {{'a', 0.0, 0.1, 'A', 'W', 30}},
        {{'a', 4001.0, 0.1, 'A', 'W', 30}},
        {{'a', 200.0, 0.0, 'A', 'W', 30}},
    };
    for (const auto& v : badVowels)
        EXPECT_THROW(synthesize(v, 0.05, 16000, 1), std::invalid_argument);
    EXPECT_THROW(synthesize(twoVowels, -0.01, 16000, 1), std::invalid_argument);
    EXPECT_THROW(synthesize(twoVowels, 0.05, 0, 1), std::invalid_argument);

    ScratchDir dir;
    // The nested directories are never created, so both writers must report the failed open as
    // runtime_error.
    const fs::path missing = dir.path() / "no" / "such" / "dir";
    EXPECT_THROW(writeWav(missing / "x.wav", {1, 2}, 16000), std::runtime_error);
    EXPECT_THROW(writeCath(missing / "x.cath", {{'a', 'A', 'W', 30}}), std::runtime_error);
}

} // namespace
} // namespace spectral::fixtures
