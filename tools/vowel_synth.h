// Synthetic vowel recordings with known F0 and per-sample category labels: fixtures for the
// analysis tests and the demo recording.
//
// Conventions:
// - Sample k of `Recording::samples` is WAV sample k (0-based, the first sample after the 44-byte
//   header); `Recording::labels[k]` is its category record, so record k of the written .cath file
//   labels sample k.
// - `SegmentSpan` indices are sample indices, `end` exclusive; the spans tile [0, samples.size())
//   in time order. Silences are spans with phon '#' and f0Hz 0.
// - Each vowel is a Rosenberg glottal pulse train through cascaded formant resonators with lip
//   radiation, scaled so its peak is half of full scale. Its period is exactly sampleRate / f0Hz
//   on average (fractional phase accumulation), so the F0 is unambiguous in autocorrelation and
//   cepstrum.
// - Low-level noise (a few LSB, seeded xorshift) lies under the whole recording, so no silence is
//   digital zero. The same arguments and seed give the same samples on every run and platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace spectral::fixtures {

// One 4-byte record of a .cath file.
struct CathRecord {
    char phon;
    char person;
    char gender;
    std::uint8_t age;
};

struct VowelSegment {
    char phon; // 'a', 'e', 'i', 'o', 'u' or 'y'
    double f0Hz;
    double seconds;
    char person;
    char gender;
    std::uint8_t age;
    // Peak relative deviation of F0 along one slow sine cycle over the vowel (0.03 = ±3 %); the
    // cycle averages out, so the mean F0 stays f0Hz. 0 keeps the period exact.
    double f0Drift = 0.0;
};

struct SegmentSpan {
    char phon;
    double f0Hz; // nominal F0 of the vowel; 0 for silence
    std::size_t begin;
    std::size_t end;
};

struct Recording {
    int sampleRate = 16000;
    std::vector<std::int16_t> samples;
    std::vector<CathRecord> labels;    // one per sample
    std::vector<SegmentSpan> segments; // in time order
};

// Vowels in order, with `silenceSeconds` of near-silence before, between and after them (none when
// 0). A silence is labelled '#' with the person, gender and age of the vowel before it (the
// leading silence: of the first vowel). Durations are rounded to whole samples.
// Throws std::invalid_argument for an empty list, a phon other than a e i o u y, an F0 outside
// (0, sampleRate/4], a non-positive vowel length, a negative silence, or a rate outside
// 4000..192000 Hz.
Recording synthesize(const std::vector<VowelSegment>& vowels, double silenceSeconds, int sampleRate,
                     std::uint32_t seed);

// The two-person demo: person 'A' (gender 'W', about 210 Hz) and person 'B' (gender 'M', about
// 120 Hz) take turns, each saying all six vowels in a rotating order, with F0 drifting by a few
// percent inside each vowel. The number of vowels grows with `seconds` (at least 1 s), so the
// default 20 s has every vowel at least three times from each person.
Recording demoRecording(int sampleRate = 16000, double seconds = 20.0);

// Canonical 16-bit mono PCM WAV: the 44-byte RIFF header, then the samples little-endian.
std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& samples, int sampleRate);
// .cath contents: 4 bytes per record, no header.
std::vector<std::uint8_t> encodeCath(const std::vector<CathRecord>& labels);

// Both throw std::runtime_error when the file cannot be created or written.
void writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
              int sampleRate);
void writeCath(const std::filesystem::path& path, const std::vector<CathRecord>& labels);

} // namespace spectral::fixtures
