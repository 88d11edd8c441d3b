/*
 * Synthesises labelled vowel recordings and encodes them as 16-bit mono WAV bytes and as label
 * files with 4 bytes per sample. synthesize first validates the segment list. It renders each
 * vowel by passing a Rosenberg pulse train through a cascade of formant resonators, then
 * differences, peak-normalises and fades the result. It lays the vowels between equal silences,
 * scales them to half of full scale, adds seeded triangular noise and rounds to int16, keeping one
 * label per sample and a range per part. demoRecording builds the alternating two-speaker vowel
 * list for a requested length and calls synthesize with a fixed seed. encodeWav and encodeCath
 * build byte images, which writeWav and writeCath hand to writeBytes.
 */
#include "vowel_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace spectral::fixtures {

namespace {

// Label phon of the silences, which also carry a neighbouring vowel's person, gender and age.
constexpr char silencePhon = '#';
// Vowels peak at half of full scale before noise: 0.5 * 32767 = 16383.5.
constexpr double peakFraction = 0.5;
// Gives a half-cosine fade at each end of a vowel, 160 samples long at 16 kHz.
constexpr double fadeSeconds = 0.010;
constexpr double noiseLsb = 3.0; // peak of the triangular noise, in LSB

// Rosenberg pulse: opening over 40 % of the period, closing over 16 %, closed for the rest.
constexpr double openingFraction = 0.40;
// The remaining 44 % of each period is closed, with zero flow.
constexpr double closingFraction = 0.16;

struct Formant {
    double hz;
    double bandwidthHz;
};

struct VowelFormants {
    char phon;
    std::array<Formant, 5> formants;
};

// F1-F3 of adult speech; F4 and F5 are generic and only shape the upper spectrum.
constexpr std::array<VowelFormants, 6> formantTable{{
    {'a', {{{730, 90}, {1090, 110}, {2440, 120}, {3400, 120}, {4200, 120}}}},
    {'e', {{{530, 60}, {1840, 100}, {2480, 120}, {3400, 120}, {4200, 120}}}},
    {'i', {{{270, 60}, {2290, 100}, {3010, 120}, {3600, 120}, {4400, 120}}}},
    {'o', {{{570, 70}, {840, 80}, {2410, 110}, {3300, 120}, {4200, 120}}}},
    {'u', {{{300, 60}, {870, 80}, {2240, 100}, {3300, 120}, {4200, 120}}}},
    {'y', {{{360, 70}, {1500, 100}, {2300, 110}, {3400, 120}, {4300, 120}}}},
}};

// Linear search that returns nullptr for an unknown phon; validate rejects such a phon before
// vowelWaveform dereferences the result.
const VowelFormants* findFormants(char phon) {
    for (const auto& v : formantTable)
        if (v.phon == phon) return &v;
    return nullptr;
}

// xorshift32: small, seedable and identical on every platform.
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) {
        // Spread nearby seeds apart; xorshift must not start at 0.
        std::uint32_t z = seed + 0x9E3779B9u;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        z ^= z >> 16;
        state_ = z != 0 ? z : 0x6D2B79F5u;
    }
    double uniform() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Divides by 2^32, so values lie in [0, 1); the state never becomes 0, so 0 itself is
        // never returned.
        return static_cast<double>(state_) / 4294967296.0;
    }
    // The sum of two uniforms minus 1 is triangular on (-1, 1) with its peak at 0, so with
    // noiseLsb 3 the noise stays within ±3 LSB.
    double triangular(double peak) { return (uniform() + uniform() - 1.0) * peak; }

private:
    std::uint32_t state_;
};

double rosenbergFlow(double phase) {
    if (phase < openingFraction)
        return 0.5 * (1.0 - std::cos(std::numbers::pi * phase / openingFraction));
    const double closing = phase - openingFraction;
    if (closing < closingFraction)
        return std::cos(0.5 * std::numbers::pi * closing / closingFraction);
    return 0.0;
}

// Two-pole resonator with unit gain at DC.
class Resonator {
public:
    // At DC, y = a_ x / (1 - b_ - c_), so setting a_ = 1 - b_ - c_ gives that unit gain; c_ sets
    // the pole radius from the bandwidth and b_ adds the angle from the centre frequency.
    Resonator(Formant f, int sampleRate) {
        const double t = 1.0 / sampleRate;
        c_ = -std::exp(-2.0 * std::numbers::pi * f.bandwidthHz * t);
        b_ = 2.0 * std::exp(-std::numbers::pi * f.bandwidthHz * t) *
             std::cos(2.0 * std::numbers::pi * f.hz * t);
        a_ = 1.0 - b_ - c_;
    }
    // Each resonator keeps its own two past outputs, so one instance serves one continuous signal
    // fed in order.
    double step(double x) {
        const double y = a_ * x + b_ * y1_ + c_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double a_, b_, c_;
    double y1_ = 0.0, y2_ = 0.0;
};

// One vowel, peak-normalised to 1, faded in and out.
std::vector<double> vowelWaveform(const VowelSegment& v, std::size_t length, int sampleRate) {
    std::vector<Resonator> tract;
    // Formants at or above 0.45 of the rate are left out. At 8000 Hz the limit is 3600 Hz, so 'a'
    // keeps 730 to 3400 Hz and drops 4200 Hz.
    for (const Formant& f : findFormants(v.phon)->formants)
        if (f.hz < 0.45 * sampleRate) tract.emplace_back(f, sampleRate);

    std::vector<double> out(length);
    double phase = 0.0;
    double previous = 0.0;
    for (std::size_t n = 0; n < length; ++n) {
        double s = rosenbergFlow(phase);
        for (Resonator& r : tract) s = r.step(s);
        // The first difference of the tract output stands for radiation at the lips and removes
        // its DC level.
        out[n] = s - previous; // lip radiation
        previous = s;

        // Applies one sine period of drift over the whole vowel: with f0Drift 0.03 at 210 Hz, the
        // pitch swings between 203.7 and 216.3 Hz.
        const double f0 =
            v.f0Hz * (1.0 + v.f0Drift * std::sin(2.0 * std::numbers::pi * static_cast<double>(n) /
                                                 static_cast<double>(length)));
        phase += f0 / sampleRate;
        // Wraps phase back into [0, 1), as rosenbergFlow expects.
        phase -= std::floor(phase);
    }

    double peak = 0.0;
    for (double s : out) peak = std::max(peak, std::abs(s));
    // An all-zero waveform is left unscaled.
    if (peak > 0.0)
        for (double& s : out) s /= peak;

    // Capped at half the length so the two fades never overlap; a one-sample vowel gets no fade.
    const std::size_t fade =
        std::min<std::size_t>(std::lround(fadeSeconds * sampleRate), length / 2);
    for (std::size_t n = 0; n < fade; ++n) {
        // The n + 0.5 offset keeps the first gain above 0 and the matching last gain below 1.
        const double g = 0.5 * (1.0 - std::cos(std::numbers::pi * (n + 0.5) / fade));
        out[n] *= g;
        out[length - 1 - n] *= g;
    }
    return out;
}

// Rounds to the nearest sample, so 0.005 s at 8000 Hz is 40 samples.
std::size_t samplesFor(double seconds, int sampleRate) {
    return static_cast<std::size_t>(std::llround(seconds * sampleRate));
}

// Each check is written as !(x >= ...) or with isfinite so that NaN fails it too.
void validate(const std::vector<VowelSegment>& vowels, double silenceSeconds, int sampleRate) {
    if (sampleRate < 4000 || sampleRate > 192000)
        throw std::invalid_argument("sample rate " + std::to_string(sampleRate) +
                                    " Hz is outside 4000..192000 Hz");
    if (vowels.empty()) throw std::invalid_argument("no vowels to synthesise");
    if (!(silenceSeconds >= 0.0) || !std::isfinite(silenceSeconds))
        throw std::invalid_argument("silence length must be a finite number >= 0");
    for (const VowelSegment& v : vowels) {
        if (findFormants(v.phon) == nullptr)
            throw std::invalid_argument(std::string("no formants for phon '") + v.phon + "'");
        // F0 may reach a quarter of the rate, e.g. 4000 Hz at 16 kHz.
        if (!(v.f0Hz > 0.0) || v.f0Hz > sampleRate / 4.0)
            throw std::invalid_argument("F0 " + std::to_string(v.f0Hz) + " Hz is outside (0, " +
                                        std::to_string(sampleRate / 4) + "] Hz");
        if (!(v.seconds > 0.0) || !std::isfinite(v.seconds) ||
            samplesFor(v.seconds, sampleRate) == 0)
            throw std::invalid_argument("vowel length must be at least one sample");
        // Keeps the drifting F0 above half of f0Hz, so the phase always advances.
        if (!(std::abs(v.f0Drift) < 0.5))
            throw std::invalid_argument("F0 drift must lie within (-0.5, 0.5)");
    }
}

void putLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Copies the four characters without the literal's terminating NUL.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot create \"" + path.string() + "\"");
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    // Checked after close, so a failure while flushing is also reported.
    if (!file) throw std::runtime_error("cannot write \"" + path.string() + "\"");
}

} // namespace

// The layout is a silence, then each vowel followed by a silence, so N vowels need N + 1 silences.
// labels gets one record per sample, and segments gets one [begin, end) range per part, with f0 0
// for silences.
Recording synthesize(const std::vector<VowelSegment>& vowels, double silenceSeconds, int sampleRate,
                     std::uint32_t seed) {
    validate(vowels, silenceSeconds, sampleRate);

    Recording rec;
    rec.sampleRate = sampleRate;
    const std::size_t silence = samplesFor(silenceSeconds, sampleRate);
    std::size_t total = silence;
    for (const VowelSegment& v : vowels) total += samplesFor(v.seconds, sampleRate) + silence;

    std::vector<double> signal(total, 0.0);
    rec.labels.reserve(total);
    // A silence takes the speaker of the vowel before it; the leading silence takes the first
    // vowel's speaker.
    auto addSilence = [&](const VowelSegment& speaker) {
        if (silence == 0) return;
        const std::size_t begin = rec.labels.size();
        rec.labels.insert(rec.labels.end(), silence,
                          CathRecord{silencePhon, speaker.person, speaker.gender, speaker.age});
        rec.segments.push_back({silencePhon, 0.0, begin, rec.labels.size()});
    };

    const double scale = peakFraction * std::numeric_limits<std::int16_t>::max();
    addSilence(vowels.front());
    for (const VowelSegment& v : vowels) {
        const std::size_t begin = rec.labels.size();
        const std::vector<double> wave =
            vowelWaveform(v, samplesFor(v.seconds, sampleRate), sampleRate);
        // Silences stay 0 in signal, so only the noise below reaches them.
        for (std::size_t n = 0; n < wave.size(); ++n) signal[begin + n] = scale * wave[n];
        rec.labels.insert(rec.labels.end(), wave.size(),
                          CathRecord{v.phon, v.person, v.gender, v.age});
        rec.segments.push_back({v.phon, v.f0Hz, begin, rec.labels.size()});
        addSilence(v);
    }

    NoiseSource noise(seed);
    rec.samples.resize(total);
    for (std::size_t n = 0; n < total; ++n) {
        // Clamped before rounding so that noise on a full-scale peak cannot overflow int16.
        const double s = std::clamp(signal[n] + noise.triangular(noiseLsb), -32768.0, 32767.0);
        rec.samples[n] = static_cast<std::int16_t>(std::lrint(s));
    }
    return rec;
}

// Example for 20 s: lround(19.85 / 0.5) = 40 vowels, each (20 - 41 * 0.15) / 40 = 0.34625 s long,
// which is 5540 samples at 16 kHz.
Recording demoRecording(int sampleRate, double seconds) {
    if (!(seconds >= 1.0) || !std::isfinite(seconds))
        throw std::invalid_argument("the demo needs at least 1 second");

    struct Speaker {
        char person;
        char gender;
        std::uint8_t age;
        double f0Hz;
    };
    constexpr std::array<Speaker, 2> speakers{{{'A', 'W', 34, 210.0}, {'B', 'M', 41, 120.0}}};
    constexpr std::array<char, 6> phons{'a', 'e', 'i', 'o', 'u', 'y'};
    // Close vowels are spoken with a slightly higher F0 than open ones.
    constexpr std::array<double, 6> intrinsicF0{0.96, 1.00, 1.05, 0.98, 1.04, 1.03};
    constexpr double silenceSeconds = 0.15;
    constexpr double typicalVowelSeconds = 0.35;

    // Fit a whole number of vowels so that the recording lasts `seconds`.
    const long count = std::max(
        1L, std::lround((seconds - silenceSeconds) / (typicalVowelSeconds + silenceSeconds)));
    const double vowelSeconds = (seconds - (count + 1) * silenceSeconds) / count;

    std::vector<VowelSegment> vowels;
    vowels.reserve(static_cast<std::size_t>(count));
    for (long k = 0; k < count; ++k) {
        // Turns of six vowels, speakers alternating; each speaker's turns rotate the vowel order.
        const long turn = k / 6;
        const Speaker& sp = speakers[turn % 2];
        const std::size_t p = static_cast<std::size_t>((k % 6 + turn / 2) % 6);
        // F0 is rounded to 0.1 Hz: A saying 'i' gets 210 * 1.05 = 220.5 Hz, and B saying 'a' gets
        // 120 * 0.96 = 115.2 Hz.
        vowels.push_back({phons[p], std::round(sp.f0Hz * intrinsicF0[p] * 10.0) / 10.0,
                          vowelSeconds, sp.person, sp.gender, sp.age, 0.03});
    }
    // The fixed seed gives the same noise sequence on every call.
    return synthesize(vowels, silenceSeconds, sampleRate, 20240917u);
}

std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    if (sampleRate <= 0) throw std::invalid_argument("sample rate must be positive");
    // Keeps the RIFF size, 36 + data bytes, within 32 bits.
    constexpr std::uint64_t maxData = std::numeric_limits<std::uint32_t>::max() - 36;
    const std::uint64_t dataBytes = 2 * static_cast<std::uint64_t>(samples.size());
    if (dataBytes > maxData) throw std::invalid_argument("too many samples for one WAV file");

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    putLe32(out, static_cast<std::uint32_t>(36 + dataBytes));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLe32(out, 16);
    putLe16(out, 1); // PCM
    putLe16(out, 1); // mono
    putLe32(out, static_cast<std::uint32_t>(sampleRate));
    // Byte rate for mono 16-bit audio is 2 bytes per sample, i.e. 32000 bytes per second at 16
    // kHz, and the block align below is 2.
    putLe32(out, static_cast<std::uint32_t>(sampleRate) * 2);
    putLe16(out, 2);
    putLe16(out, 16);
    putTag(out, "data");
    putLe32(out, static_cast<std::uint32_t>(dataBytes));
    // The cast keeps the two's-complement bits, which are written low byte first.
    for (std::int16_t s : samples) putLe16(out, static_cast<std::uint16_t>(s));
    return out;
}

// Four bytes per sample in the order phon, person, gender, age, with no header.
std::vector<std::uint8_t> encodeCath(const std::vector<CathRecord>& labels) {
    std::vector<std::uint8_t> out;
    out.reserve(4 * labels.size());
    for (const CathRecord& r : labels) {
        out.push_back(static_cast<std::uint8_t>(r.phon));
        out.push_back(static_cast<std::uint8_t>(r.person));
        out.push_back(static_cast<std::uint8_t>(r.gender));
        out.push_back(r.age);
    }
    return out;
}

void writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
              int sampleRate) {
    writeBytes(path, encodeWav(samples, sampleRate));
}

void writeCath(const std::filesystem::path& path, const std::vector<CathRecord>& labels) {
    writeBytes(path, encodeCath(labels));
}

} // namespace spectral::fixtures
