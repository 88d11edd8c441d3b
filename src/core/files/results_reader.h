// Reading a results file (.spc) back: the eight header records that describe the analysis and
// the data records, one per portion. For dependent programs and the spc-dump tool.
//
// Layout: every record is R = 12 + 4*N*(W/2+1) bytes of little-endian 32-bit words: the portion
// number, N slots of W/2+1 cells (32-bit floats; stream 0's slot holds pairs of 16-bit samples and
// the end marker 0x83007D00), the four category bytes and F0 (a float, Hz). The header records
// reuse these positions; record 0's first word holds W (low half) and N (high half).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace spectral {

// A file that is not a well-formed results file; the message names the file and the problem.
class ResultsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};


// "Hamming", "Gauss", "Hann", "Flat Top", "Keiser-Bessel", "Blackman-Harris", "Blackman-Nutall",
// "Rectangle" for shape 0..7; "unknown" otherwise.
std::string_view windowShapeName(std::uint8_t shape);

struct StreamDescriptor {
    std::uint8_t domain = 0;    // 2 time signal, 3 spectrum, 4 cepstrum, 5 phase
    std::uint8_t rangeCode = 0; // display range code
    std::uint16_t lastIndex = 0;
    std::uint16_t scale = 0;          // display divisor
    std::uint32_t colour = 0;         // 0x00BBGGRR
    std::uint16_t rigidInfluence = 0; // 0 when the run had not finished when it was written
    std::uint16_t weakInfluence = 0;
};

struct StreamInfo {
    std::size_t slot = 0;
    std::string name; // as stored ("$" after the first "." marks a standardized stream)
    int id = -1;      // the number before the first "."; -1 when there is none
    // 0..10 the stream id, 11..30 the multi-mean sub-stream (the number after the last "_");
    // -1 when the name tells neither.
    int entry = -1;
    std::string tag; // column tag: signal, PS, ... mm11..mm30, or "slot<n>" for an unknown name
    StreamDescriptor descriptor;
};

struct ResultsHeader {
    std::uint16_t windowWidth = 0; // W
    std::uint16_t streamCount = 0; // N
    std::uint32_t recordSize = 0;  // R, bytes

    // Record 0. The shape, jump and codes are missing (parametersComplete false) when the
    // writer could not store them, e.g. for a jump above 255 samples.
    bool parametersComplete = false;
    std::uint8_t windowShape = 0;
    std::uint8_t f0WindowShape = 0;
    bool zeroFirstBin = false;
    std::uint8_t jumpPoints = 0;
    std::uint16_t standardizeCode = 0;
    std::uint16_t outputCode = 0;
    std::array<std::uint8_t, 4> metCounts{}; // phon, person, gender, age
    std::uint16_t samplingRate = 0;
    std::uint8_t streamSlotCount = 0;
    std::uint8_t averagingFrames = 0;

    std::array<std::string, 4> categoryNames; // record 1, UTF-8

    // Record 2.
    std::uint32_t lastPortion = 0;
    std::uint8_t ccrBundle = 0;
    std::vector<StreamInfo> streams; // slot order; descriptors from record 3

    // Record 3's last word.
    std::uint16_t stripSlices = 0; // T0 strip width / dash length
    std::uint16_t lifterThreshold = 0;

    std::array<std::bitset<256>, 4> metSets;        // record 4: phon, person, gender, age
    std::array<std::uint8_t, 20> averagingCounts{}; // record 5: multi-mean slots 0..19
    std::string wavePath;                           // record 6, UTF-8
    std::string categoryPath;                       // record 7, UTF-8
};

struct ResultsRecord {
    std::uint32_t slice = 0;
    std::uint8_t phon = 0;
    std::uint8_t person = 0;
    std::uint8_t gender = 0;
    std::uint8_t age = 0;
    float f0 = 0;
    std::vector<float> cells;         // N*(W/2+1) values, slot by slot
    std::vector<std::int16_t> signal; // stream 0 unpacked to W samples; empty without stream 0
    bool signalMarkerOk = false;      // stream 0's last cell held the end marker

    // The W/2+1 values of one slot (stream 0's slot as raw bit patterns reinterpreted).
    std::span<const float> slot(std::size_t slot, std::size_t cellsPerSlot) const {
        return std::span<const float>(cells).subspan(slot * cellsPerSlot, cellsPerSlot);
    }
};

class ResultsReader {
public:
    // Opens and validates the file and parses its header. Throws ResultsFormatError.
    explicit ResultsReader(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    const ResultsHeader& header() const { return header_; }
    std::size_t cellsPerSlot() const { return std::size_t(header_.windowWidth) / 2 + 1; }
    // Data records after the header.
    std::uint64_t portionCount() const { return portionCount_; }
    // Reads data record `index` (0 is the first after the header) into `out`, reusing its
    // storage. Throws std::out_of_range for an index past the end and ResultsFormatError when
    // the record can no longer be read.
    void read(std::uint64_t index, ResultsRecord& out);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    [[noreturn]] void fail(const std::string& problem) const;
    void readAt(std::uint64_t offset, std::span<unsigned char> bytes);
    void parseHeader(std::span<const unsigned char> bytes);

    std::filesystem::path path_;
    std::unique_ptr<std::FILE, Closer> file_;
    ResultsHeader header_;
    std::uint64_t portionCount_ = 0;
    std::ptrdiff_t signalSlot_ = -1;
    std::vector<unsigned char> buffer_;
};

} // namespace spectral
