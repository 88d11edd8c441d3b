/*
 * Tests run the whole analysis through spectrAnalyser on a synthesized two-vowel recording that
 * has a per-sample category file, with a ScriptedHost answering the file dialogs and questions in
 * a queued order. Recording writes the wave, category and results paths in a fresh temporary
 * directory. Engine holds the settings, run state, files and host. While a stepwise run waits,
 * Engine hands queued Commands to the run one at a time. After each run, the results file is read
 * back with ResultsReader. The tests check the record count, slice numbers, categories and F0
 * against the synthesized segments, and also the messages the host showed.
 */
#include "run/run_driver.h"
#include "files/results_reader.h"
#include "files/run_files.h"
#include "support/scripted_host.h"
#include "vowel_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>

namespace spectral {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedHost;

// A small recording on disk: two vowels with known F0, labelled per sample.
struct Recording {
    fs::path dir, wave, cath, results;
    fixtures::Recording data;

    // The default of SIZE_MAX keeps every category record. A smaller value truncates the file to
    // that many records, applied after the leading record is added, which gives a category file
    // shorter than the signal.
    explicit Recording(const std::string& name, std::size_t cathRecords = SIZE_MAX) {
        dir = fs::temp_directory_path() / ("spectral-engine-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        wave = dir / "rec.wav";
        cath = dir / "rec.cath";
        results = dir / "rec.spc";
        // Two voiced segments of 0.3 s with F0 160 and 200 Hz at 16 kHz. Their category fields
        // differ, so a record's phon and person show which segment labelled it.
        data = fixtures::synthesize(
            {{'a', 160.0, 0.3, 'A', 'W', 30}, {'o', 200.0, 0.3, 'B', 'M', 40}}, 0.05, 16000, 3);
        fixtures::writeWav(wave, data.samples, 16000);
        auto labels = data.labels;
        // Record k labels signal[k]: the first record belongs to the zero before the samples.
        labels.insert(labels.begin(), labels.front());
        // The category file has one record more than there are samples, unless cathRecords cuts it
        // shorter.
        if (labels.size() > cathRecords) labels.resize(cathRecords);
        fixtures::writeCath(cath, labels);
    }
    ~Recording() { fs::remove_all(dir); }
};

struct Engine {
    AnalysisSettings settings;
    RunState state;
    RunFiles files;
    ScriptedHost host;
    std::deque<Command> commands; // posted one at a time while the run waits

    // showGraphs is switched off so that no plots are drawn. deriveAnalysisNeeds runs after the
    // settings are filled in, so the derived needs follow them. The host is scripted with the
    // wave, category and results paths. It declines the report-file save and aborts both follow-up
    // questions about it.
    explicit Engine(const Recording& rec, bool stepwise) {
        settings.showGraphs = false;
        settings.stepwise = stepwise;
        settings.jumpMs = defaultJumpMs;
        deriveAnalysisNeeds(settings);
        state.wavePath = rec.wave;
        state.resultsPath = rec.results;
        // Commands are posted while the run waits stepwise, as an operator's clicks would be.
        host.onProcessEvents = [this] {
            // A command is set only while the run is stepwise and the state is back at Idle. Each
            // queued command is therefore taken once, after the previous one has been consumed.
            if (settings.stepwise && state.command == Command::Idle && !commands.empty()) {
                state.command = commands.front();
                commands.pop_front();
            }
        };
        host.expectOpen("Open wave file", rec.wave.string())
            .expectOpen("Open cath type file", rec.cath.string())
            .expectSave("Save spectrum analysis results", rec.results.string())
            .expectSave("Save to report file", std::nullopt)
            .expectAsk("[WhereSave] You have'nt pointed a file", Answer::Abort)
            .expectAsk("[openFiles], Report file", Answer::Abort);
    }
    // Answers the closing question. Yes starts another pass, which needs its own dialogs scripted;
    // No ends the run.
    void expectEnd(bool again = false) {
        host.expectAsk("start the analyses once more", again ? Answer::Yes : Answer::No);
    }
    void run() { spectrAnalyser(settings, state, files, host, ""); }
};

// Reads every portion record, in file order.
std::vector<ResultsRecord> readAll(const fs::path& path) {
    ResultsReader reader(path);
    std::vector<ResultsRecord> records(reader.portionCount());
    for (std::uint64_t i = 0; i < records.size(); ++i) reader.read(i, records[i]);
    return records;
}

TEST(RunEngine, ContinuousPassWritesOneLabelledRecordPerPortion) {
    Recording rec("continuous");
    Engine engine(rec, false);
    engine.expectEnd();
    engine.run();

    const auto records = readAll(rec.results);
    const std::uint32_t samples = std::uint32_t(rec.data.samples.size());
    // Portions start every 160 samples from 0. For example, 1000 samples would give 1000/160 + 1 =
    // 7 positions, from 0 to 960.
    ASSERT_EQ(records.size(), samples / 160 + 1); // positions 0, 160, ..., the last multiple
    int voiced = 0, matched = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        EXPECT_EQ(r.slice, i + 1);
        // Categories from the centre: the record of signal index position + 128.
        const std::size_t centre = std::min<std::size_t>(i * 160 + 128, samples);
        const auto& label = rec.data.labels[centre == 0 ? 0 : centre - 1];
        EXPECT_EQ(r.phon, static_cast<std::uint8_t>(label.phon)) << i;
        EXPECT_EQ(r.person, static_cast<std::uint8_t>(label.person)) << i;
        for (const auto& segment : rec.data.segments) {
            // A portion counts as voiced only if all 256 of its samples lie inside a non-silence
            // segment; the +1 shifts the segment bounds onto the one-based signal. It matches if
            // its F0 is within 5% of the segment's F0. At least 90% of the voiced portions must
            // match.
            if (segment.phon == '#' || i * 160 < segment.begin + 1 ||
                i * 160 + 256 > segment.end + 1)
                continue;
            ++voiced;
            if (std::fabs(r.f0 - segment.f0Hz) < 0.05 * segment.f0Hz) ++matched;
        }
    }
    EXPECT_GT(voiced, 40);
    EXPECT_GE(matched, 0.9 * voiced);
    EXPECT_EQ(engine.state.savedCount, records.size());
    EXPECT_TRUE(engine.state.runFinished);
    EXPECT_TRUE(engine.host.wasShown("End of file encountered!"));
}

// Breaking at the very first portion still leaves that portion's record in the file, and
// lastSavedPortion is 0.
TEST(RunEngine, BreakOnTheFirstPortionKeepsItsRecord) {
    Recording rec("break");
    Engine engine(rec, true);
    engine.commands = {Command::BreakPass};
    engine.expectEnd();
    engine.run();
    EXPECT_EQ(engine.state.lastSavedPortion, 0u);
    EXPECT_EQ(readAll(rec.results).size(), 1u);
}

TEST(RunEngine, NextAtTheLastPortionEndsThePass) {
    Recording rec("next");
    Engine engine(rec, true);
    const std::size_t portions = rec.data.samples.size() / 160 + 1;
    // With one Next per portion, the last Next steps past the final portion. The test expects
    // every command to be consumed and every portion written once.
    engine.commands.assign(portions, Command::Next); // the last one moves past the end
    engine.expectEnd();
    engine.run();
    EXPECT_EQ(readAll(rec.results).size(), portions);
    EXPECT_TRUE(engine.commands.empty());
}

TEST(RunEngine, GoToBeyondTheSignalIsClampedAndContinuesTheRecords) {
    Recording rec("goto");
    Engine engine(rec, true);
    // The highest start a jump is allowed: the sample count minus 256 minus 1.
    const std::int64_t bound = std::int64_t(rec.data.samples.size()) - 256 - 1;
    engine.commands = {Command::GoTo, Command::BreakPass};
    engine.host.expectInput("Jump to a sample with a number", "999999");
    engine.expectEnd();
    engine.run();
    EXPECT_TRUE(engine.host.wasShown("Command can not exceede number_of_data-windows_width, i.e. " +
                                     std::to_string(bound) +
                                     ". Jump to this number will be performed"));
    EXPECT_TRUE(engine.host.wasShown("You should repeat a signal analyses from scratch because "
                                     "of introduced here discontinuity"));
    const auto records = readAll(rec.results);
    ASSERT_EQ(records.size(), 2u);
    // Integer division gives the slice of the clamped position. Since it does not follow slice 1,
    // the run reports a discontinuity naming both numbers.
    EXPECT_EQ(records[1].slice, bound / 160 + 1);
    // The jump is a discontinuity in the written records.
    EXPECT_TRUE(
        engine.host.wasShown("There is something wrong with program. The analysed portion (nbr " +
                             std::to_string(bound / 160 + 1) +
                             ") does not follow immediately the previous one (nbr 1)."));
}

// After three Nexts the run is at portion index 3, position 480. A rewind of 35 portions would go
// below zero, so it restarts at 0. The refill then returns the run to stepwise mode with averaging
// off.
TEST(RunEngine, RewindNearTheStartRefillsFromZeroAndStopsAtTheCurrentPortion) {
    Recording rec("rewind");
    Engine engine(rec, true);
    // Three Nexts, then a parameter change (rewind by 35 portions: back to 0), then Break.
    engine.commands = {Command::Next, Command::Next, Command::Next, Command::ParameterChanged,
                       Command::BreakPass};
    engine.expectEnd();
    engine.run();
    // The refill ran continuously over portions 1..4 without writing them again.
    EXPECT_EQ(readAll(rec.results).size(), 4u);
    EXPECT_TRUE(engine.settings.stepwise);
    EXPECT_FALSE(engine.state.averagingRunActive);
    EXPECT_EQ(engine.state.finalPosition, 3 * 160);
    for (const auto& text : engine.host.shown)
        EXPECT_EQ(text.find("does not follow immediately"), std::string::npos) << text;
}

// Answering Yes starts a second pass. Because the results file already exists, the run asks
// whether to overwrite it. The new file must start again at slice 1 with the full count, not
// continue after the first pass.
TEST(RunEngine, SecondPassRewritesTheResultsFromTheStart) {
    Recording rec("second");
    Engine engine(rec, false);
    engine.expectEnd(true);
    engine.host.expectSave("Save spectrum analysis results", rec.results.string())
        .expectAsk("exists, overwrite it?", Answer::Yes)
        .expectSave("Save to report file", std::nullopt)
        .expectAsk("[WhereSave] You have'nt pointed a file", Answer::Abort)
        .expectAsk("[openFiles], Report file", Answer::Abort);
    engine.expectEnd();
    engine.run();
    const auto records = readAll(rec.results);
    EXPECT_EQ(records.size(), rec.data.samples.size() / 160 + 1);
    EXPECT_EQ(records.front().slice, 1u);
}

TEST(RunEngine, ShortCategoryFileEndsThePassAtItsLastRecord) {
    Recording rec("shortcath", 1000);
    Engine engine(rec, false);
    engine.expectEnd();
    engine.run();
    // Only 1000 category records exist. 1000/160 + 1 = 7 portions, at positions 0 to 960.
    EXPECT_EQ(readAll(rec.results).size(), 1000u / 160 + 1); // positions 0..960
}

struct RefusedJump {
    const char* name;
    double jumpMs;
    const char* message;
};

class RunRefusal : public ::testing::TestWithParam<RefusedJump> {};

// A jump with no usable hop at the WAV's rate is told as soon as the rate is known: no other
// dialog, no output file created or emptied, and the run can be started again.
TEST_P(RunRefusal, AJumpWithoutAUsableHopIsToldBeforeAnyOutputIsTouched) {
    Recording rec(std::string("refused-") + GetParam().name);
    std::ofstream(rec.results) << "previous results";
    AnalysisSettings settings;
    settings.jumpMs = GetParam().jumpMs;
    RunState state;
    RunFiles files;
    files.placeOutputsWhenClosed();
    ScriptedHost host;
    state.wavePath = rec.wave;
    state.resultsPath = rec.results;
    // Only the wave dialog is scripted, because the refusal must come as soon as the rate is
    // known.
    host.expectOpen("Open wave file", rec.wave.string());
    // spectrAnalyser returns false, and the refusal is the last message shown.
    EXPECT_FALSE(spectrAnalyser(settings, state, files, host, ""));
    EXPECT_FALSE(state.runFinished);
    ASSERT_FALSE(host.shown.empty());
    EXPECT_NE(host.shown.back().find(GetParam().message), std::string::npos) << host.shown.back();
    std::ifstream in(rec.results);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous results");
    // Three entries, rec.wav, rec.cath and rec.spc, mean that no file was added.
    EXPECT_EQ(std::distance(fs::directory_iterator(rec.dir), fs::directory_iterator()), 3);
}

INSTANTIATE_TEST_SUITE_P(
    RunEngine, RunRefusal,
    ::testing::Values(RefusedJump{"NoJump", 0.0,
                                  "The jump between portions is 0 samples (jump 0.0000 ms at "
                                  "16000.0 Hz). Set a jump of at least one sample"},
                      RefusedJump{"UnderHalfASample", 0.03, "The jump between portions is 0 samples"},
                      RefusedJump{"MoreThanSixteenBits", 5000.0,
                                  "The jump between portions would be 80000 samples"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunEngine, ResultsStayEmptyWhenStreamsAreNotSaved) {
    Recording rec("nosave");
    Engine engine(rec, false);
    engine.settings.saveChosenStreams = false;
    engine.expectEnd();
    engine.run();
    // With saveChosenStreams off, the results file still exists but has zero bytes.
    EXPECT_EQ(fs::file_size(rec.results), 0u);
}

TEST(RunEngine, RateAboveSixteenBitsHaltsTheProgram) {
    Recording rec("rate");
    // The wave is rewritten at 96000 Hz, above 65535, before the Engine opens it. The run ends by
    // throwing ProgramHalt after showing the message.
    fixtures::writeWav(rec.wave, rec.data.samples, 96000);
    Engine engine(rec, false);
    EXPECT_THROW(engine.run(), ProgramHalt);
    EXPECT_TRUE(engine.host.wasShown("Sample rate=96000.\r\nYou have probaly chosen improper wave "
                                     "file, program will be halted now"));
}

} // namespace
} // namespace spectral
