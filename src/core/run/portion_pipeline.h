// A continuous pass's portions analysed ahead in worker threads, up to the averaging step: the
// weighting, PS, PC and the steps that read only the portion's own cepstrum (sPS, msPS, mPC).
// The pass's own thread takes them in portion order and does the rest itself (categories, T0
// bookkeeping, averaging, slides, writing), so its results are those of one thread.
#pragma once

#include "analysis/settings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace spectral {

class Host;

class PortionPipeline {
public:
    // The portions at first, first + jump, ... while <= last; `workers` threads.
    PortionPipeline(unsigned workers, std::int32_t last);
    ~PortionPipeline();
    PortionPipeline(const PortionPipeline&) = delete;
    PortionPipeline& operator=(const PortionPipeline&) = delete;

    // Puts the portion's stream cells, PS and PC into state; false (and nothing changed) when
    // the portion is not the next one ahead or its analysis failed. The first call starts the
    // workers on copies of the settings and the run state as they are then.
    bool take(const AnalysisSettings& settings, RunState& state, std::int32_t position);

private:
    struct Slot {
        std::atomic<std::int32_t> ready{-1}; // index of the portion held, once complete
        bool failed = false;
        std::vector<float> cells;
        std::vector<double> cepstrum, powerSpectrum;
    };

    void start(const AnalysisSettings& settings, RunState& state, std::int32_t first);
    void work(const AnalysisSettings& settings, RunState state);
    void stop();

    unsigned workers_;
    std::int32_t last_, first_ = 0, jump_ = 1;
    std::int32_t count_ = 0, expected_ = 0;
    bool started_ = false, broken_ = false;
    const std::int16_t* signal_ = nullptr;
    std::vector<std::unique_ptr<Slot>> ring_;
    std::atomic<std::int32_t> next_{0}, consumed_{0};
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> threads_;
};

} // namespace spectral
