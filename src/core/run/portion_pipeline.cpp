#include "run/portion_pipeline.h"

#include "analysis/cepstrum.h"
#include "analysis/mel.h"
#include "analysis/power_and_phase.h"
#include "analysis/weighting_windows.h"
#include "files/streams.h"
#include "view/silent_host.h"

#include <algorithm>
#include <limits>

namespace spectral {

namespace {

// Enough portions ahead to keep every worker busy while the pass's thread catches up.
constexpr unsigned slotsPerWorker = 8;

class WorkerHost : public SilentHost {
public:
    WorkerHost() { view_.setShowsReadouts(false); }
};

} // namespace

PortionPipeline::PortionPipeline(unsigned workers, std::int32_t last)
    : workers_(std::max(1u, workers)), last_(last) {}

PortionPipeline::~PortionPipeline() {
    stop();
}

void PortionPipeline::stop() {
    stopping_.store(true);
    // Wakes workers waiting for room.
    consumed_.store(std::numeric_limits<std::int32_t>::max() / 2);
    consumed_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void PortionPipeline::start(const AnalysisSettings& s, RunState& state, std::int32_t first) {
    started_ = true;
    first_ = first;
    jump_ = std::max<std::int32_t>(1, s.jumpPoints);
    count_ = last_ >= first ? static_cast<std::int32_t>((std::int64_t(last_) - first) / jump_ + 1) : 0;
    signal_ = state.signal.data();
    ring_.resize(std::size_t(workers_) * slotsPerWorker);
    for (auto& slot : ring_) slot = std::make_unique<Slot>();

    // Workers copy the tables, weights and stream slots, not the samples (they read the pass's
    // own) nor the averaging histories (averaging stays with the pass's thread).
    std::vector<std::int16_t> signal = std::move(state.signal);
    std::vector<History> history = std::move(state.history);
    std::vector<std::vector<double>> meanSum = std::move(state.meanSum);
    state.signal.clear();
    state.history.clear();
    state.meanSum.clear();
    RunState copy = state;
    state.signal = std::move(signal);
    state.history = std::move(history);
    state.meanSum = std::move(meanSum);
    copy.saveRecordRequested = false;
    copy.requestedSlides.clear();
    for (unsigned w = 0; w < workers_; ++w) threads_.emplace_back(&PortionPipeline::work, this, s, copy);
}

void PortionPipeline::work(const AnalysisSettings& s, RunState state) {
    WorkerHost host;
    const std::uint32_t n = s.windowWidth;
    const std::int32_t capacity = static_cast<std::int32_t>(ring_.size());
    for (;;) {
        const std::int32_t index = next_.fetch_add(1);
        if (index >= count_) return;
        for (std::int32_t done = consumed_.load(); index >= done + capacity;
             done = consumed_.load())
            consumed_.wait(done);
        if (stopping_.load()) return;
        Slot& slot = *ring_[std::size_t(index % capacity)];
        const std::int32_t position = first_ + index * jump_;
        try {
            std::copy_n(signal_ + position, n, state.frameRe.data());
            packOriginalWindow(s, state);
            weightPortion(s, state, host, false, position);
            if (s.doPS) powerSpectrumProc(s, state, host);
            if (s.doPC) PowerCepstrum(s, state, host, position);
            slot.cepstrum.assign(state.cepstrumRe.begin(), state.cepstrumRe.begin() + n);
            slot.powerSpectrum.assign(state.powerSpectrum.begin(),
                                      state.powerSpectrum.begin() + n);
            std::copy_n(state.cepstrumRe.data(), n, state.pcCopy.data());
            if (s.doSPS) smoothedSpectrum(s, state, host);
            if (s.doMsPS) melSmoothedSpectrum(s, state, host);
            if (s.doMPC) melCepstrum(s, state, host);
            slot.cells = state.streamArray;
            slot.failed = false;
        } catch (...) {
            slot.failed = true;
        }
        slot.ready.store(index, std::memory_order_release);
        slot.ready.notify_all();
    }
}

bool PortionPipeline::take(const AnalysisSettings& s, RunState& state, std::int32_t position) {
    if (broken_) return false;
    if (!started_) start(s, state, position);
    const std::int32_t index = expected_;
    if (index >= count_ || std::int64_t(position) != first_ + std::int64_t(index) * jump_) {
        // Not the next portion ahead: the pass went elsewhere, so it goes on alone.
        broken_ = true;
        stop();
        return false;
    }
    Slot& slot = *ring_[std::size_t(index) % ring_.size()];
    for (std::int32_t held = slot.ready.load(std::memory_order_acquire); held != index;
         held = slot.ready.load(std::memory_order_acquire))
        slot.ready.wait(held);
    const bool ok = !slot.failed;
    if (ok) {
        std::copy(slot.cells.begin(), slot.cells.end(), state.streamArray.begin());
        std::copy(slot.cepstrum.begin(), slot.cepstrum.end(), state.cepstrumRe.begin());
        std::copy(slot.powerSpectrum.begin(), slot.powerSpectrum.end(),
                  state.powerSpectrum.begin());
    }
    ++expected_;
    consumed_.store(expected_, std::memory_order_release);
    consumed_.notify_all();
    return ok;
}

} // namespace spectral
