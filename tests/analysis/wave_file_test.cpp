/*
 * Tests the WAV header reader, the signal allocation and the sample loader through a scripted host
 * that records messages, control texts and event-pump calls. WAV files are assembled byte by byte
 * from little-endian helpers and written into a directory private to each test. `load` calls
 * `readWaveHead`, `allocateSignal` and `loadSignalSamples` in the order a run uses them. A table
 * of odd and broken inputs checks what each one is accepted or refused with. Further tests cover
 * the header display, mean and deviation, progress steps, a user break and a refused allocation.
 */
#include "analysis/wave_file.h"

#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace spectral {
namespace {

using testing::ScriptedHost;

// --- WAV bytes built field by field -------------------------------------------------------

std::string le16(std::uint16_t v) {
    // Low byte first: 0x1234 becomes the bytes 0x34, 0x12.
    return {char(v & 0xFF), char(v >> 8)};
}
std::string le32(std::uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// Casting to uint16 keeps the two's-complement bits, so -32768 is written as 0x00, 0x80.
std::string samplesBytes(const std::vector<std::int16_t>& samples) {
    std::string bytes;
    for (auto s : samples) bytes += le16(static_cast<std::uint16_t>(s));
    return bytes;
}

// A chunk with its size field (the payload's length unless overridden) and the pad byte of an
// odd payload.
std::string chunk(std::string_view id, const std::string& payload,
                  std::optional<std::uint32_t> size = std::nullopt, bool pad = true) {
    // An overridden size lets a header claim more bytes than follow, as the Truncated,
    // DataSizePastEnd and HeaderOnly cases need. Passing pad = false leaves an odd payload without
    // its pad byte, as OddLengthAtEnd needs.
    std::string bytes = std::string(id) + le32(size.value_or(std::uint32_t(payload.size())));
    bytes += payload;
    if (pad && payload.size() % 2) bytes += '\0';
    return bytes;
}

std::string fmtPayload(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                       std::uint16_t bits) {
    // For mono 16-bit data, align is 1 * 16 / 8 = 2, and the byte rate is rate * 2; at 22050 Hz
    // that gives the 44100 the display test expects.
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

std::string pcmFmt(std::uint32_t rate = 16000) {
    return chunk("fmt ", fmtPayload(1, 1, rate, 16));
}

// The RIFF size counts "WAVE" plus the body. Three samples give 4 + (8 + 16) + (8 + 6) = 42, the
// "file length" the display test shows.
std::string riff(const std::string& body) {
    return "RIFF" + le32(4 + body.size()) + "WAVE" + body;
}

// There are 12 bytes of RIFF header, 24 of fmt chunk and 8 of data chunk header, so the samples
// always start at offset 44.
std::string canonical(const std::vector<std::int16_t>& samples, std::uint32_t rate = 16000) {
    return riff(pcmFmt(rate) + chunk("data", samplesBytes(samples)));
}

// Each test gets its own directory named after its suite and test. Any leftover copy is removed
// before the directory is created, and removed again on teardown.
class WaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("wave_file_") + info->test_suite_name() + "_" + info->name();
        // Parameterized suite and test names contain '/', which would otherwise split the name
        // into nested directories.
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path write(const std::string& bytes, const std::string& name = "in.wav") {
        const auto path = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is returned.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    std::filesystem::path dir_;
};

using WaveFileHead = WaveFileTest;
using WaveFileSamples = WaveFileTest;
using WaveFileProgress = WaveFileTest;

// Reads a file the way the run driver does: header, signal, samples.
struct Loaded {
    bool accepted = false;
    WaveHeader header;
    std::vector<std::string> headMessages, loadMessages;
};

// Runs the three steps in the driver's order and stops after the header when it is refused.
// `headMessages` is a snapshot of everything shown so far. `loadMessages` is only what allocation
// and loading added after it.
Loaded load(ScriptedHost& host, RunState& state, const std::filesystem::path& wave,
            std::uint16_t width) {
    Loaded result;
    // A refusal must leave the header untouched, so this preset value is checked afterwards.
    result.header.sampleRate = 12345; // must survive a refusal
    result.accepted = readWaveHead(host, wave, result.header);
    result.headMessages = host.shown;
    if (!result.accepted) return result;
    EXPECT_TRUE(allocateSignal(host, state, result.header, width));
    loadSignalSamples(host, state, wave, result.header);
    result.loadMessages.assign(host.shown.begin() + std::ptrdiff_t(result.headMessages.size()),
                               host.shown.end());
    return result;
}

// --- odd and broken inputs --------------------------------------------------------------------

const std::string endReached = "End of file encountered!";
const std::string endNotReached = "End of the file was not reached!";

// `dataLength` is the length the data chunk header claims. `dataAvailable` is the number of bytes
// actually present after `dataOffset`, and it decides the signal's size.
struct InputCase {
    const char* name;
    std::string bytes;
    // Message of readWaveHead after "The wave file \"<path>"; empty: none.
    std::string headMessage;
    bool accepted;
    std::uint64_t dataOffset = 0;
    std::uint32_t dataLength = 0;
    std::uint64_t dataAvailable = 0;
    std::vector<std::int16_t> samples{}; // what lands in signal[1..]
    std::string endMessage{};
};

// Offsets in the table: a LIST chunk takes 8 + 5 + 1 pad = 14 bytes, so data starts at 12 + 24 +
// 14 + 8 = 58. An 18-byte fmt chunk (26 bytes) plus a fact chunk (12 bytes) also gives 12 + 26 +
// 12 + 8 = 58. The extensible fmt payload is 40 bytes, so data starts at 12 + 48 + 8 = 68.
std::vector<InputCase> inputCases() {
    const std::vector<std::int16_t> four = {100, -200, 300, -32768};
    const std::string data4 = chunk("data", samplesBytes(four));
    const std::string list = chunk("LIST", "INFOx"); // odd payload: one pad byte follows
    // Format tag 0xFFFE with a 22-byte extension whose sub-format field begins with 1. The case
    // expects it to be read as plain PCM, with no message.
    std::string extensible = fmtPayload(0xFFFE, 1, 16000, 16) + le16(22) + le16(16) + le32(4) +
                             le16(1) + std::string(14, '\x10');
    // Shared prefix of the two "too short" refusals; each case appends its own byte count.
    const std::string tooShort = "\" cannot be analysed: it is only ";
    return {
        {"Canonical", canonical(four), "", true, 44, 8, 8, four, endReached},
        {"ListChunkBeforeData", riff(pcmFmt() + list + data4), "", true, 58, 8, 8, four,
         endReached},
        {"LongFmtAndFactChunk",
         riff(chunk("fmt ", fmtPayload(1, 1, 16000, 16) + le16(0)) + chunk("fact", le32(4)) +
              data4),
         "", true, 58, 8, 8, four, endReached},
        {"ExtensiblePcmIsPcm", riff(chunk("fmt ", extensible) + data4), "", true, 68, 8, 8, four,
         endReached},
        {"Stereo", riff(chunk("fmt ", fmtPayload(1, 2, 16000, 16)) + data4),
         "\" is not 16-bit mono PCM: it holds 2 channels of 16-bit PCM data. It will be read as "
         "16-bit mono samples all the same, so the analysis may not mean much.",
         true, 44, 8, 8, four, endReached},
        {"EightBit", riff(chunk("fmt ", fmtPayload(1, 1, 8000, 8)) + data4),
         "\" is not 16-bit mono PCM: it holds 1 channel of 8-bit PCM data. It will be read as "
         "16-bit mono samples all the same, so the analysis may not mean much.",
         true, 44, 8, 8, four, endReached},
        {"Float", riff(chunk("fmt ", fmtPayload(3, 1, 16000, 32)) + data4),
         "\" is not 16-bit mono PCM: it holds 1 channel of 32-bit IEEE float data. It will be "
         "read as 16-bit mono samples all the same, so the analysis may not mean much.",
         true, 44, 8, 8, four, endReached},
        // The file ends before the data length: only what is there is read and allocated.
        {"Truncated",
         riff(pcmFmt() + chunk("data", samplesBytes({7, 8, 9}), 20)),
         "",
         true,
         44,
         20,
         6,
         {7, 8, 9},
         endReached},
        {"DataSizePastEnd",
         riff(pcmFmt() + chunk("data", samplesBytes({7, 8}), 0xFFFFFFFFu)),
         "",
         true,
         44,
         0xFFFFFFFFu,
         4,
         {7, 8},
         endReached},
        {"HeaderOnly",
         riff(pcmFmt() + chunk("data", "", 100)),
         "",
         true,
         44,
         100,
         0,
         {},
         endReached},
        {"EmptyData", canonical({}), "", true, 44, 0, 0, {}, endReached},
        // Trailing bytes past the data chunk are left alone.
        {"LongerThanData", riff(pcmFmt() + data4 + list), "", true, 44, 8, 8, four, endNotReached},
        // An odd last byte at the end of the file is not read.
        {"OddLengthAtEnd",
         riff(pcmFmt() + chunk("data", samplesBytes({5, 6}) + "\x07", 5, false)),
         "",
         true,
         44,
         5,
         5,
         {5, 6},
         endReached},
        // An odd length followed by its pad byte takes the pad as the last sample's high byte.
        {"OddLengthPadded",
         riff(pcmFmt() + chunk("data", samplesBytes({5, 6}) + "\x07") + list),
         "",
         true,
         44,
         5,
         5,
         {5, 6, 7},
         endNotReached},
        {"Empty", "", tooShort + "0 bytes long, shorter than the 44 bytes of a WAV header.", false},
        {"ShorterThanHeader", canonical({}).substr(0, 43),
         tooShort + "43 bytes long, shorter than the 44 bytes of a WAV header.", false},
        {"NotRiff", "RIFX" + canonical(four).substr(4),
         "\" cannot be analysed: it is not a WAV file (it does not begin with \"RIFF\" and "
         "\"WAVE\").",
         false},
        {"RateZero", canonical(four, 0),
         "\" cannot be analysed: its header gives a sampling rate of 0 Hz.", false},
        {"NoFmt", riff(list + list + data4),
         "\" cannot be analysed: it has no format (\"fmt \") chunk, so its sampling rate and "
         "sample layout are unknown.",
         false},
        {"NoData", riff(pcmFmt() + list + list),
         "\" cannot be analysed: it has no \"data\" chunk, so it holds no samples.", false},
        {"FmtSizeZero", riff(chunk("fmt ", "") + pcmFmt() + data4),
         "\" cannot be analysed: its format (\"fmt \") chunk holds only 0 bytes, fewer than the "
         "16 a WAV format description needs.",
         false},
        {"FmtCutByEndOfFile",
         riff(chunk("JUNK", std::string(12, '\0')) + "fmt " + le32(16) +
              fmtPayload(1, 1, 16000, 16).substr(0, 12)),
         "\" cannot be analysed: its format (\"fmt \") chunk holds only 12 bytes, fewer than the "
         "16 a WAV format description needs.",
         false},
        // A size pointing past the end hides everything after it.
        {"FmtSizePastEnd", riff(chunk("fmt ", fmtPayload(1, 1, 16000, 16), 0xFFFFFFF0u) + data4),
         "\" cannot be analysed: it has no \"data\" chunk, so it holds no samples.", false},
        {"JunkSizePastEnd", riff(chunk("JUNK", "ab", 0x7FFFFFFFu) + pcmFmt() + data4),
         "\" cannot be analysed: it has no format (\"fmt \") chunk, so its sampling rate and "
         "sample layout are unknown.",
         false},
        {"ChunkHeaderCut", riff(pcmFmt() + chunk("LIST", "ab") + "da"),
         "\" cannot be analysed: it has no \"data\" chunk, so it holds no samples.", false},
    };
}

// Combines the per-test directory with one InputCase per instance.
class WaveFileInputs : public WaveFileTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(WaveFileInputs, ReadsWhatIsThereOrRefusesWithOneMessage) {
    const InputCase& c = GetParam();
    const auto wave = write(c.bytes);
    ScriptedHost host;
    RunState state;
    // A preset count that a refusal must leave as it was. The width of 4 is the number of entries
    // added past the samples.
    state.sampleCount = 4242;
    constexpr std::uint16_t width = 4;

    const Loaded got = load(host, state, wave, width);

    ASSERT_EQ(got.accepted, c.accepted);
    if (c.headMessage.empty()) {
        EXPECT_TRUE(got.headMessages.empty()) << got.headMessages.front();
    } else {
        ASSERT_EQ(got.headMessages.size(), 1u);
        EXPECT_EQ(got.headMessages[0], "The wave file \"" + wave.string() + c.headMessage);
    }
    if (!c.accepted) {
        // Nothing is read or shown when a file is refused.
        EXPECT_EQ(got.header.sampleRate, 12345u);
        EXPECT_EQ(state.sampleCount, 4242u);
        EXPECT_TRUE(state.signal.empty());
        // A refused file shows nothing in the header fields and never pumps events.
        EXPECT_EQ(host.view().text(Control::StartWaveChunkIdValue), "");
        EXPECT_EQ(host.processEventsCalls, 0);
        return;
    }

    EXPECT_EQ(got.header.dataOffset, c.dataOffset);
    EXPECT_EQ(got.header.dataLength, c.dataLength);
    EXPECT_EQ(got.header.dataAvailable, c.dataAvailable);
    EXPECT_EQ(host.view().text(Control::StartWaveDataLengthValue), std::to_string(c.dataLength));

    const std::size_t n = c.samples.size();
    // The size is (dataAvailable + 1) / 2 + width. Truncated has 6 bytes, giving 3 + 4 = 7
    // entries: the leading zero, 3 samples and 3 zeros. OddLengthAtEnd has 5 bytes, so 3 slots are
    // reserved but only 2 samples are read. OddLengthPadded reads 3 samples, because the pad byte
    // 0 becomes the high byte above 7.
    ASSERT_EQ(state.signal.size(), (c.dataAvailable + 1) / 2 + width);
    EXPECT_EQ(state.sampleCount, n);
    EXPECT_EQ(state.signal[0], 0);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(state.signal[i + 1], c.samples[i]) << i;
    // Every entry after the last sample must be zero.
    for (std::size_t i = n + 1; i < state.signal.size(); ++i) EXPECT_EQ(state.signal[i], 0) << i;
    // An empty signal must still show 0 for both the mean and the deviation.
    if (n == 0) {
        EXPECT_EQ(host.view().text(Control::StartTotalMeanLabel), "0");
        EXPECT_EQ(host.view().text(Control::StartTotalDeviationLabel), "0");
    }
    // Loading ends with two messages: whether the end of the file was reached, then how many
    // numbers were read.
    EXPECT_EQ(got.loadMessages,
              (std::vector<std::string>{c.endMessage, "End of the file reading! It was read " +
                                                          std::to_string(n) + " numbers."}));
}

// Instances are named after their case, such as the Canonical case, so a failure names the input.
INSTANTIATE_TEST_SUITE_P(WaveFile, WaveFileInputs, ::testing::ValuesIn(inputCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- header display -------------------------------------------------------------------------

TEST_F(WaveFileHead, ShowsCanonicalFieldsAsRead) {
    const auto wave = write(canonical({1, 2, 3}, 22050));
    ScriptedHost host;
    WaveHeader header;
    ASSERT_TRUE(readWaveHead(host, wave, header));
    EXPECT_TRUE(host.shown.empty());

    // Captions and values must match the displayed text exactly. The file length is 42, and the
    // data length is 3 samples * 2 = 6 bytes.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"RIFF  4", "RIFF"},
        {"file length  4", "42"},
        {"WAWE  4", "WAVE"},
        {"fmt  4", "fmt "},
        {"0x00000010 lengt of fmt data  4", "16"},
        {"0x0001 Format tag: 1=PCM  2", "1"},
        {"channels Channels: 1=mono, 2=stereo  2", "1"},
        {"sample rate Samples per s  4", "22050"},
        {"bytes/s sample rate*block align  4", "44100"},
        {"block align channels*bits/sample/8  2", "2"},
        {"bits/sample 8 or 16  2", "16"},
        {"data  4", "data"},
        {"length of the data block  4", "6"},
    };
    const RunView& view = host.view();
    // Thirteen rows, one per header field in file order, with a caption control and a value
    // control each.
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(view.text(waveHeaderCaption(i)), expected[i].first) << i;
        EXPECT_EQ(view.text(waveHeaderValue(i)), expected[i].second) << i;
    }
    EXPECT_EQ(view.text(Control::StartWaveParametersLabel),
              "Wave file parameters: " + wave.string());
    EXPECT_EQ(view.text(Control::StartSamplingRateEdit), "22050");
    EXPECT_EQ(header.sampleRate, 22050u);
    EXPECT_EQ(header.dataOffset, 44u);
}

TEST_F(WaveFileHead, MissingFileIsNamed) {
    const auto wave = dir_ / "absent.wav";
    ScriptedHost host;
    WaveHeader header;
    // A missing file is refused with a single message that names its path.
    EXPECT_FALSE(readWaveHead(host, wave, header));
    EXPECT_EQ(host.shown,
              std::vector<std::string>{"Can not show Wave Head because file \"" + wave.string() +
                                       "\" does not exist; turn to the author..."});
}

// --- samples, statistics, progress ------------------------------------------------------------

TEST_F(WaveFileSamples, MeanAndPopulationDeviation) {
    const std::vector<std::int16_t> samples = {3, -1, 4, 1, -5, 9, 2, -6};
    const auto wave = write(canonical(samples));
    ScriptedHost host;
    RunState state;
    std::string statusWhileReading;
    // The status text is captured at the first event pump, while reading; the checks below require
    // it to be empty once loading ends.
    host.onProcessEvents = [&] {
        if (host.processEventsCalls == 1)
            statusWhileReading = host.view().text(Control::StartStatusBar);
    };
    const Loaded got = load(host, state, wave, 4);
    ASSERT_TRUE(got.accepted);

    EXPECT_EQ(state.signal, (std::vector<std::int16_t>{0, 3, -1, 4, 1, -5, 9, 2, -6, 0, 0, 0}));
    EXPECT_EQ(state.sampleCount, 8u);
    // sum 7, sum of squares 173: mean 0.875, variance 173/8 - 0.875^2 = 20.859375.
    EXPECT_EQ(state.signalMean, 0.875L);
    EXPECT_NEAR(double(state.signalStdDev), std::sqrt(20.859375), 1e-15);
    EXPECT_EQ(host.view().text(Control::StartTotalMeanLabel), "0.875");
    EXPECT_EQ(host.view().text(Control::StartTotalDeviationLabel), "4.56720647661128");

    EXPECT_EQ(statusWhileReading, "Data loading from file \"" + wave.string() + "\" to memory");
    EXPECT_EQ(host.view().text(Control::StartStatusBar), "");
    // After loading, the run button is disabled and the host has beeped once.
    EXPECT_FALSE(host.view().enabled(Control::StartRunButton));
    EXPECT_EQ(host.beeps, 1);
}

// Every expected step is a power of two and at least 1, even for a negative or zero last index.
// 141 and 142 sit on either side of 100 * sqrt(2) ≈ 141.42, where the step moves from 1 to 2; 999
// gives 8 and 959999 gives 8192.
TEST(WaveFileProgressStep, AboutOnePercentAndAtLeastOneSample) {
    const std::vector<std::pair<std::int64_t, std::uint32_t>> cases = {
        {-1, 1},
        {0, 1},
        {9, 1},
        {70, 1},
        {141, 1},
        {142, 2},
        {999, 8},
        {1000, 8},
        {1999, 16},
        {959999, 8192},
        {4294967294, 33554432},
    };
    for (auto [last, step] : cases) EXPECT_EQ(progressStep(last), step) << "last " << last;
}

TEST_F(WaveFileProgress, ShortSignalMovesEverySample) {
    // last = 8: the percents are 100 * count / 8, rounded half to even.
    const auto wave = write(canonical(std::vector<std::int16_t>(9, 1)));
    ScriptedHost host;
    RunState state;
    std::vector<std::string> percents;
    host.onProcessEvents = [&] {
        percents.push_back(host.view().text(Control::StartReadingPercentLabel));
    };
    ASSERT_TRUE(load(host, state, wave, 4).accepted);

    EXPECT_EQ(percents, (std::vector<std::string>{"", "12%", "25%", "38%", "50%", "62%", "75%",
                                                  "88%", "100%", "112%", "112%", "112%", "112%"}));
    // The progress bar stops at 100 while the label reads 112%.
    EXPECT_EQ(host.view().position(Control::StartReadingProgress), 100);
}

// With 1000 samples the step is 8, so the label reads "2%" after 16 samples. The break is set
// there and reading stops, keeping samples 1..16 with mean (1 + ... + 16) / 16 = 8.5.
TEST_F(WaveFileProgress, BreakStopsAtUpdateAndKeepsWhatWasRead) {
    std::vector<std::int16_t> samples(1000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t(i + 1);
    const auto wave = write(canonical(samples));
    ScriptedHost host;
    RunState state;
    WaveHeader header;
    ASSERT_TRUE(readWaveHead(host, wave, header));
    ASSERT_TRUE(allocateSignal(host, state, header, 16));
    // Stale values past the break point must be replaced by zeros, not left in place.
    std::fill(state.signal.begin() + 1, state.signal.end(), std::int16_t(-7)); // stale data
    // Loading must clear the flag when it starts, or it would stop at the first update.
    state.readingBreak = true; // left over from an earlier run: must not stop this one
    // Step 8: updates at 8 ("1%"), 16 ("2%"), ...
    host.onProcessEvents = [&] {
        if (host.view().text(Control::StartReadingPercentLabel) == "2%") state.readingBreak = true;
    };
    loadSignalSamples(host, state, wave, header);

    EXPECT_EQ(state.sampleCount, 16u);
    for (std::size_t i = 1; i <= 16; ++i) EXPECT_EQ(state.signal[i], std::int16_t(i));
    for (std::size_t i = 17; i < state.signal.size(); ++i) ASSERT_EQ(state.signal[i], 0) << i;
    EXPECT_EQ(state.signalMean, 8.5L);
    // The head is read directly here and shows nothing, so `host.shown` holds only the two
    // messages from loading.
    EXPECT_EQ(host.shown,
              (std::vector<std::string>{endNotReached, "End of the file reading! It was read 16 "
                                                       "numbers."}));
}

// The last index is 9499999, and its hundredth is about 95000. The step 2^17 = 131072 is the power
// of two nearest that on a log scale.
TEST_F(WaveFileSamples, LongSignalReadWholeWithOneUpdatePerStep) {
    // 9.5 million samples: the progress step (2^17) is larger than one read block.
    const std::size_t n = 9'500'000;
    std::vector<std::int16_t> samples(n);
    long double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Multiplying by 7919 and wrapping to 16 bits spreads the values over the whole int16
        // range, negatives included.
        samples[i] = std::int16_t(std::uint16_t(i * 7919u));
        sum += samples[i];
    }
    const auto wave = write(canonical(samples));
    ScriptedHost host;
    RunState state;
    int updates = 0;
    host.onProcessEvents = [&] { ++updates; };
    ASSERT_TRUE(load(host, state, wave, 256).accepted);

    EXPECT_EQ(state.sampleCount, n);
    EXPECT_EQ(state.signal[1], samples[0]);
    // Checks a sample past index 2^16, besides the first and the last.
    EXPECT_EQ(state.signal[65537], samples[65536]);
    EXPECT_EQ(state.signal[n], samples[n - 1]);
    EXPECT_EQ(state.signal[n + 1], 0);
    EXPECT_EQ(state.signalMean, sum / n);
    // one before reading, n / 2^17 while reading, three at the end
    EXPECT_EQ(updates, 1 + int(n / 131072) + 3);
}

TEST(WaveFileSignal, MemoryRefusalIsReportedAndLeavesNoSignal) {
    ScriptedHost host;
    RunState state;
    state.signal.assign(10, 1);
    WaveHeader header;
    // A request of 2^62 samples cannot be met. The previous ten entries must be gone, and exactly
    // one message shown.
    header.dataAvailable = std::uint64_t(1) << 63;
    EXPECT_FALSE(allocateSignal(host, state, header, 256));
    EXPECT_TRUE(state.signal.empty());
    EXPECT_EQ(host.shown, std::vector<std::string>{"Could not assign memory to signal container. "
                                                   "Probaly the signal is too long"});
}

} // namespace
} // namespace spectral
