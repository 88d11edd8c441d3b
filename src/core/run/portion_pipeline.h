// A continuous pass's portions analysed ahead in worker threads, up to the averaging step: the
// weighting, PS, PC and the steps that read only the portion's own cepstrum (sPS, msPS, mPC).
// The pass's own thread takes them in portion order and does the rest itself (categories, T0
// bookkeeping, averaging, slides, writing), so its results are those of one thread. That thread
// is one of the pipeline's threads: when the portion it needs is not ready, it analyses the next
// unclaimed one itself instead of sleeping, so `threads` threads keep as many cores busy with no
// thread more than the cores (a sleeping worker woken on the taker's core would take it over,
// and the taker is the one the others wait for). The windows search hands it a plan instead:
// the frames of its averaging runs, each with its window; the search writes no records, so a
// plan's frames carry no stream cells.
#pragma once

#include "analysis/settings.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace spectral {

class Host;

// A frame of a plan: its first sample and the window it is weighted with (the Gauss deviation
// counts for the Gauss shape only).
struct AheadFrame {
    std::int32_t position = 0;
    WindowShape shape = WindowShape::Hamming;
    std::int32_t gaussDeviationPoints = 0;
};

// The weights of the windows a search's plans use, computed once for all its examples: a Gauss
// pass weights every example with the same few hundred windows.
class WindowWeightsCache {
public:
    struct Weights {
        std::vector<double> values;
        long double mean = 0;
    };
    // The weights of the settings' window (shape, Gauss deviation, width, filling), computed
    // with `compute` the first time.
    template <class Compute> const Weights& of(const AnalysisSettings& s, Compute&& compute) {
        const Key key{s.windowShape, s.gaussDeviationPoints, s.windowWidth, s.rectangleFilling,
                      s.gaussRatioDivisor};
        {
            std::lock_guard lock(mutex_);
            for (const auto& [k, w] : entries_)
                if (k == key) return *w;
        }
        auto made = std::make_unique<Weights>(compute());
        std::lock_guard lock(mutex_);
        for (const auto& [k, w] : entries_)
            if (k == key) return *w; // another thread was quicker: the same values
        entries_.emplace_back(key, std::move(made));
        return *entries_.back().second;
    }

private:
    struct Key {
        WindowShape shape;
        std::int32_t gaussDeviationPoints;
        std::uint32_t width;
        std::uint16_t rectangleFilling, gaussRatioDivisor;
        bool operator==(const Key&) const = default;
    };
    std::mutex mutex_;
    std::vector<std::pair<Key, std::unique_ptr<Weights>>> entries_;
};

class PortionPipeline {
public:
    // The portions at first, first + jump, ... while <= last; `threads` threads in all, the
    // taking one included (at least one worker).
    PortionPipeline(unsigned threads, std::int32_t last);
    // The frames of the plan in its order; take() also checks that the settings weight with the
    // frame's window.
    PortionPipeline(unsigned threads, std::vector<AheadFrame> plan,
                    WindowWeightsCache* weights = nullptr);
    ~PortionPipeline();
    PortionPipeline(const PortionPipeline&) = delete;
    PortionPipeline& operator=(const PortionPipeline&) = delete;

    // Whether the workers weight each portion with its own window (a plan's).
    bool weightsItsFrames() const { return !plan_.empty() && !broken_; }

    // Portions handed over by take() so far.
    std::int32_t taken() const { return taken_; }

    // Puts the portion's stream cells, PS and PC into state; false (and nothing changed) when
    // the portion is not the next one ahead or its analysis failed. The first call starts the
    // workers on copies of the settings and the run state as they are then.
    bool take(const AnalysisSettings& settings, RunState& state, std::int32_t position);

private:
    struct Slot {
        // Index of the portion held, once complete: written under mutex_, read without it by
        // the taker when it need not wait.
        std::atomic<std::int32_t> ready{-1};
        bool failed = false;
        std::vector<float> cells;
        std::vector<double> cepstrum, powerSpectrum;
    };

    // What one thread analyses portions with: its copies of the settings and the run state.
    struct Analyser;

    void start(const AnalysisSettings& settings, RunState& state, std::int32_t first);
    void work(Analyser analyser);
    // Analyses portion `index` into its slot and marks it ready.
    void analyse(Analyser& analyser, std::int32_t index);
    // The taker's share: claims and analyses the next portion if one is left and its slot is
    // free of portions not yet taken. False when there was none.
    bool helpOut();
    std::int32_t positionOf(std::int32_t index) const;
    std::int32_t quarterRing() const;
    bool batchReady() const; // under mutex_
    void stop();

    unsigned workers_;
    std::int32_t last_, first_ = 0, jump_ = 1;
    std::vector<AheadFrame> plan_;
    WindowWeightsCache* weights_ = nullptr;
    std::int32_t count_ = 0, expected_ = 0, taken_ = 0;
    bool started_ = false, broken_ = false;
    const std::int16_t* signal_ = nullptr;
    std::vector<std::unique_ptr<Slot>> ring_;
    std::unique_ptr<Analyser> own_; // the taker's
    std::atomic<std::int32_t> next_{0};
    // A mutex and condition variables rather than std::atomic::wait: with GCC 12's library a
    // search's thread slept in it for good once, its notification missed.
    std::mutex mutex_;
    std::condition_variable roomFreed_, slotFilled_;
    // Portions taken: written by the taker alone, read by workers checking for room (under
    // mutex_ when they wait for it).
    std::atomic<std::int32_t> consumed_{0};
    std::atomic<bool> stopping_{false};           // set under mutex_
    bool takerWaiting_ = false;                   // under mutex_
    std::int32_t batchFirst_ = 0, batchLast_ = 0; // what the waiting taker waits for (mutex_)
    std::vector<std::thread> threads_;
};

} // namespace spectral
