/*
 * Builds a two-tier Praat TextGrid from a results file: an interval tier of phon codes and a point
 * tier of F0 values. resultsTextGrid reads the portions in index order and turns each portion's
 * centre into a time in half samples. It merges neighbouring portions with the same code into Run
 * entries and keeps Point entries for usable F0 values. It then writes all of the text, using
 * number and codeText to format the values.
 */
#include "labels/textgrid_export.h"

#include "base/text_encoding.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace spectral {

namespace {

template <typename Real> std::string number(Real value) {
    char digits[32];
    // With no format given, to_chars writes the shortest text that reads back to the same value,
    // so 0.25 stays "0.25".
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

// A code as TextGrid text: its ISO-8859-1 character, \xNN for control codes; quotes doubled.
std::string codeText(std::uint8_t code) {
    // A control code becomes four visible characters, so code 0x1B is written as \x1B.
    if (code < 0x20 || code == 0x7F) {
        constexpr char hex[] = "0123456789ABCDEF";
        return std::string("\\x") + hex[code >> 4] + hex[code & 0xF];
    }
    if (code == '"') return "\"\"";
    return fromLatin1(std::string(1, static_cast<char>(code)));
}

struct Run {
    std::int64_t from, to; // half samples
    std::uint8_t code;
};

struct Point {
    std::int64_t time; // half samples
    float f0;
};

} // namespace

std::string resultsTextGrid(ResultsReader& reader, std::optional<std::uint32_t> jump,
                            std::optional<std::int64_t> sampleCount) {
    const ResultsHeader& h = reader.header();
    // An explicit jump wins. The header's jump is used only when its parameters are complete and
    // it holds a nonzero jump.
    if (!jump && h.parametersComplete && h.jumpPoints > 0) jump = h.jumpPoints;
    if (!jump)
        throw ResultsFormatError(reader.path().string() +
                                 ": the jump is not recorded in the header (it was above 255 "
                                 "samples); give it with --jump");
    if (h.samplingRate == 0)
        throw ResultsFormatError(reader.path().string() + ": the sampling rate is 0");
    // Times are counted in half samples, exactly, and divided by the rate once when written.
    const double halfSamplesPerSecond = 2.0 * h.samplingRate;
    const std::int64_t window = h.windowWidth;
    // With no known length, end starts at W half samples, which is the first portion's centre. The
    // loop below then raises it to each portion's window end.
    std::int64_t end = sampleCount ? 2 * *sampleCount : window;

    std::vector<Run> runs;
    std::vector<Point> points;
    ResultsRecord record;
    for (std::uint64_t i = 0; i < reader.portionCount(); ++i) {
        reader.read(i, record);
        // This is twice the centre (n-1)*jump + W/2, so an odd W stays exact. For example, slice 3
        // with jump 80 and W 256 gives 2*2*80+256 = 576 half samples, which is sample 288.
        const std::int64_t time = 2 * (std::int64_t(record.slice) - 1) * *jump + window;
        // Past the recording's end a portion only carries the last label on.
        if (sampleCount && time >= end) continue;
        if (!sampleCount) end = std::max(end, time + window);
        if (runs.empty() || runs.back().code != record.phon) {
            // On a code change the boundary goes midway between the previous run's last centre and
            // this one. All times share the parity of W, so the halving is exact: (256+416)/2 =
            // 336.
            if (!runs.empty()) runs.back().to = (runs.back().to + time) / 2;
            runs.push_back({runs.empty() ? 0 : runs.back().to, time, record.phon});
        } else {
            runs.back().to = time;
        }
        if (std::isfinite(record.f0) && record.f0 > 0) points.push_back({time, record.f0});
    }
    if (!runs.empty()) runs.back().to = end;
    auto seconds = [&](std::int64_t halfSamples) {
        return number(double(halfSamples) / halfSamplesPerSecond);
    };

    std::string phonName;
    // Category name 0 names the tier, and "phon" is used when it is empty.
    for (char c : h.categoryNames[0].empty() ? std::string("phon") : h.categoryNames[0])
        phonName += c == '"' ? std::string("\"\"") : std::string(1, c);
    std::string text = "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\nxmin = 0\n";
    text += "xmax = " + seconds(end) + "\ntiers? <exists>\nsize = 2\nitem []:\n";
    auto tierHead = [&](int item, const char* kind, const std::string& name, const char* listName,
                        std::size_t count) {
        text += "    item [" + std::to_string(item) + "]:\n        class = \"" + kind +
                "\"\n        name = \"" + name +
                "\"\n        xmin = 0\n        xmax = " + seconds(end) + "\n        " + listName +
                ": size = " + std::to_string(count) + "\n";
    };
    // The interval tier always has at least one interval. With no runs, for instance when every
    // portion lies past the recording's end, one empty interval covers 0 to end.
    tierHead(1, "IntervalTier", phonName, "intervals", std::max<std::size_t>(runs.size(), 1));
    if (runs.empty())
        text += "        intervals [1]:\n            xmin = 0\n            xmax = " + seconds(end) +
                "\n            text = \"\"\n";
    for (std::size_t k = 0; k < runs.size(); ++k)
        text += "        intervals [" + std::to_string(k + 1) +
                "]:\n            xmin = " + seconds(runs[k].from) +
                "\n            xmax = " + seconds(runs[k].to) + "\n            text = \"" +
                codeText(runs[k].code) + "\"\n";
    tierHead(2, "TextTier", "F0", "points", points.size());
    for (std::size_t k = 0; k < points.size(); ++k)
        text += "        points [" + std::to_string(k + 1) +
                "]:\n            number = " + seconds(points[k].time) + "\n            mark = \"" +
                number(points[k].f0) + "\"\n";
    return text;
}

} // namespace spectral
