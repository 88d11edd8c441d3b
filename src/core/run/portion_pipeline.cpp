#include "run/portion_pipeline.h"

#include "analysis/cepstrum.h"
#include "analysis/mel.h"
#include "analysis/power_and_phase.h"
#include "analysis/weighting_windows.h"
#include "files/streams.h"
#include "run/dispatcher.h"
#include "view/silent_host.h"

#include <algorithm>

namespace spectral {

namespace {

// Enough portions ahead to keep every worker busy while the pass's thread catches up. A worker
// that finds the ring full sleeps until half of it is free again, and the pass's thread wakes
// the workers every quarter of the ring, so the threads hand over portions without a wake-up each.
constexpr unsigned slotsPerWorker = 16;

class WorkerHost : public SilentHost {
public:
    WorkerHost() { view_.setShowsReadouts(false); }
};

} // namespace

struct PortionPipeline::Analyser {
    AnalysisSettings settings;
    RunState state;
    WorkerHost host;
    bool weighted = false; // whether the weights are those of the portions analysed
};

PortionPipeline::PortionPipeline(unsigned threads, std::int32_t last)
    : workers_(std::max(2u, threads) - 1), last_(last) {}

PortionPipeline::PortionPipeline(unsigned threads, std::vector<AheadFrame> plan,
                                 WindowWeightsCache* weights)
    : workers_(std::max(2u, threads) - 1), last_(0), plan_(std::move(plan)), weights_(weights) {}

PortionPipeline::~PortionPipeline() {
    stop();
}

void PortionPipeline::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    roomFreed_.notify_all(); // wakes workers waiting for room
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void PortionPipeline::start(const AnalysisSettings& s, RunState& state, std::int32_t first) {
    started_ = true;
    first_ = first;
    jump_ = std::max<std::int32_t>(1, s.jumpPoints);
    if (!plan_.empty())
        count_ = static_cast<std::int32_t>(plan_.size());
    else
        count_ = last_ >= first
                     ? static_cast<std::int32_t>((std::int64_t(last_) - first) / jump_ + 1)
                     : 0;
    signal_ = state.signal.data();
    // A search's frames are small and quick: a longer ring lets the threads meet less often.
    ring_.resize(std::size_t(workers_ + 1) * slotsPerWorker * (plan_.empty() ? 1 : 4));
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
    // T0 follows the run's state (the fixed index of an example), so the pass's thread finds it
    // in each cepstrum it is handed; an analyser's own would go unread.
    copy.frameResultsUnread = true;
    // A plan's windows are an analyser's own from its first frame; a pass weights with the
    // pass's. An analyser needs the weights alone, not the spectrum of the weights shown beside
    // them.
    Analyser analyser{s, std::move(copy), {}, plan_.empty()};
    analyser.settings.curves.switchOffSpectrumGraph = true;
    for (unsigned w = 0; w < workers_; ++w)
        threads_.emplace_back(&PortionPipeline::work, this, analyser);
    own_ = std::make_unique<Analyser>(std::move(analyser));
}

std::int32_t PortionPipeline::positionOf(std::int32_t index) const {
    return plan_.empty() ? first_ + index * jump_ : plan_[std::size_t(index)].position;
}

namespace {

bool weightsFit(const AnalysisSettings& s, const AheadFrame& frame) {
    return s.windowShape == frame.shape && (frame.shape != WindowShape::Gauss ||
                                            s.gaussDeviationPoints == frame.gaussDeviationPoints);
}

} // namespace

void PortionPipeline::work(Analyser analyser) {
    const std::int32_t capacity = static_cast<std::int32_t>(ring_.size());
    for (;;) {
        const std::int32_t index = next_.fetch_add(1);
        if (index >= count_) return;
        if (index >= consumed_ + capacity) {
            std::unique_lock lock(mutex_);
            roomFreed_.wait(lock, [&] { return stopping_ || index < consumed_ + capacity / 2; });
        }
        if (stopping_) return;
        analyse(analyser, index);
    }
}

bool PortionPipeline::helpOut() {
    // The slot of a portion claimed here must be free now: the taker cannot wait for room.
    const std::int32_t room =
        std::min<std::int32_t>(count_, expected_ + std::int32_t(ring_.size()));
    std::int32_t index = next_.load();
    do {
        if (index >= room) return false;
    } while (!next_.compare_exchange_weak(index, index + 1));
    analyse(*own_, index);
    return true;
}

void PortionPipeline::analyse(Analyser& a, std::int32_t index) {
    AnalysisSettings& s = a.settings;
    RunState& state = a.state;
    const std::uint32_t n = s.windowWidth;
    Slot& slot = *ring_[std::size_t(index) % ring_.size()];
    const std::int32_t position = positionOf(index);
    try {
        if (!plan_.empty() && (!a.weighted || !weightsFit(s, plan_[std::size_t(index)]))) {
            s.windowShape = plan_[std::size_t(index)].shape;
            s.gaussDeviationPoints = plan_[std::size_t(index)].gaussDeviationPoints;
            if (weights_) {
                refreshWeights(s, state, a.host, true);
                const WindowWeightsCache::Weights& w = weights_->of(s, [&] {
                    windowWeights(s, state, a.host);
                    return WindowWeightsCache::Weights{
                        {state.weights.begin(), state.weights.begin() + n}, state.weightsMean};
                });
                std::copy(w.values.begin(), w.values.end(), state.weights.begin());
                state.weightsMean = w.mean;
                state.weightsStale = false;
            } else {
                refreshWeights(s, state, a.host);
            }
            a.weighted = true;
        }
        std::copy_n(signal_ + position, n, state.frameRe.data());
        if (plan_.empty()) packOriginalWindow(s, state);
        weightPortion(s, state, a.host, false, position);
        if (s.doPS) powerSpectrumProc(s, state, a.host);
        if (s.doPC) PowerCepstrum(s, state, a.host, position);
        slot.cepstrum.assign(state.cepstrumRe.begin(), state.cepstrumRe.begin() + n);
        slot.powerSpectrum.assign(state.powerSpectrum.begin(), state.powerSpectrum.begin() + n);
        std::copy_n(state.cepstrumRe.data(), n, state.pcCopy.data());
        if (s.doSPS) smoothedSpectrum(s, state, a.host);
        if (s.doMsPS) melSmoothedSpectrum(s, state, a.host);
        if (s.doMPC) melCepstrum(s, state, a.host);
        if (plan_.empty()) slot.cells = state.streamArray;
        slot.failed = false;
    } catch (...) {
        slot.failed = true;
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        slot.ready = index;
        wake = takerWaiting_ && batchReady();
    }
    if (wake) slotFilled_.notify_one();
}

std::int32_t PortionPipeline::quarterRing() const {
    return std::max<std::int32_t>(1, std::int32_t(ring_.size()) / 4);
}

bool PortionPipeline::batchReady() const {
    auto held = [&](std::int32_t index) {
        return ring_[std::size_t(index) % ring_.size()]->ready == index;
    };
    return held(batchFirst_) && held(batchLast_);
}

bool PortionPipeline::take(const AnalysisSettings& s, RunState& state, std::int32_t position) {
    if (broken_) return false;
    if (!started_) start(s, state, position);
    const std::int32_t index = expected_;
    if (index >= count_ || position != positionOf(index) ||
        (!plan_.empty() && !weightsFit(s, plan_[std::size_t(index)]))) {
        // Not the next portion ahead: the pass went elsewhere, so it goes on alone.
        broken_ = true;
        stop();
        return false;
    }
    Slot& slot = *ring_[std::size_t(index) % ring_.size()];
    while (slot.ready != index && helpOut()) {
    }
    if (slot.ready != index) {
        std::unique_lock lock(mutex_);
        if (slot.ready != index) {
            // Waits for a quarter of the ring rather than one portion, so the taking thread is not
            // woken for every portion when it is the quicker one.
            batchFirst_ = index;
            batchLast_ = std::min<std::int32_t>(count_ - 1, index + quarterRing());
            takerWaiting_ = true;
            roomFreed_.notify_all(); // no worker may sleep while this one waits
            slotFilled_.wait(lock, [&] { return batchReady(); });
            takerWaiting_ = false;
        }
    }
    const bool ok = !slot.failed;
    if (ok) {
        ++taken_;
        // Swapped rather than copied: the slot's next portion is written over whatever it holds.
        auto hand = [](auto& from, auto& to) {
            if (from.size() == to.size())
                from.swap(to);
            else
                std::copy(from.begin(), from.end(), to.begin());
        };
        hand(slot.cells, state.streamArray);
        hand(slot.cepstrum, state.cepstrumRe);
        hand(slot.powerSpectrum, state.powerSpectrum);
    }
    ++expected_;
    consumed_ = expected_;
    if (expected_ % quarterRing() == 0) {
        { // a worker between its check for room and its wait holds the mutex: no wake-up is lost
            std::lock_guard lock(mutex_);
        }
        roomFreed_.notify_all();
    }
    return ok;
}

} // namespace spectral
