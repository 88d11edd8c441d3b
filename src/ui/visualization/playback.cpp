/*
 * Plays the run's loaded samples through the system's default audio output with Qt Multimedia.
 * Player copies the samples into bytes_, reads them through a QBuffer and streams that into a
 * QAudioSink. toggle starts it when nothing is active and stops it otherwise, then sets the
 * button's icon from the result. Player counts as active while it holds a sink, so a sink that has
 * played to its end still counts until the next toggle stops it.
 */
#include "visualization/playback.h"

#include "base/host.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QPushButton>
#include <QStyle>

namespace spectral {

class Playback::Player {
public:
    ~Player() { stop(); }
    // Empty when playing started; otherwise the reason it could not.
    std::string start(const std::vector<std::int16_t>& signal, std::uint32_t count, double rate) {
        // Stopping first drops the old sink and buffer before bytes_, which the buffer reads, is
        // overwritten.
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return "No audio output device was found: the signal can not be played.";
        QAudioFormat format;
        // The rate is truncated to whole hertz.
        format.setSampleRate(int(rate));
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return "The audio output does not play 16-bit samples at " + std::to_string(int(rate)) +
                   " Hz.";
        // signal[0] is the leading zero of the buffer; the samples follow it.
        bytes_ = QByteArray(reinterpret_cast<const char*>(signal.data() + 1), qsizetype(count) * 2);
        buffer_ = std::make_unique<QBuffer>(&bytes_);
        buffer_->open(QIODevice::ReadOnly);
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->start(buffer_.get());
        // On failure the sink is released, so active() reports false.
        if (sink_->error() != QAudio::NoError) {
            stop();
            return "The audio output could not be opened.";
        }
        return {};
    }
    void stop() {
        // The sink stops before the buffer it reads from is destroyed.
        if (sink_) sink_->stop();
        sink_.reset();
        buffer_.reset();
    }
    bool active() const { return sink_ != nullptr; }

private:
    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

Playback::Playback(ViewerControls& controls, const AnalysisSettings& settings,
                   const RunState& state)
    : controls_(controls), settings_(settings), state_(state), player_(std::make_unique<Player>()) {
    auto* play = controls_.as<QPushButton>(Control::ViewerPlayButton);
    play->setIcon(play->style()->standardIcon(QStyle::SP_MediaPlay));
    controls_.onClick(Control::ViewerPlayButton, [this] { toggle(); });
}

Playback::~Playback() = default;

void Playback::toggle() {
    Host* host = controls_.host;
    if (!player_->active()) {
        if (state_.sampleCount == 0) {
            if (host) host->message("No wave signal is loaded: there is nothing to play.");
            return;
        }
        const std::string problem =
            player_->start(state_.signal, state_.sampleCount, settings_.samplingRate);
        if (!problem.empty()) {
            if (host) host->message(problem);
            return;
        }
    } else {
        player_->stop();
    }
    // After either branch the icon shows Stop only while a sink is held.
    auto* play = controls_.as<QPushButton>(Control::ViewerPlayButton);
    play->setIcon(play->style()->standardIcon(player_->active() ? QStyle::SP_MediaStop
                                                                : QStyle::SP_MediaPlay));
}

bool Playback::playing() const {
    return player_->active();
}

} // namespace spectral
