// The results reader: the header records and every data record of whatever the input holds.
#include "files/results_reader.h"
#include "fuzz_input_file.h"

namespace spectral {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& path = fuzz::inputFile(".spc");
    if (!fuzz::writeInput(path, data, size)) return 0;
    try {
        ResultsReader reader(path);
        ResultsRecord record;
        for (std::uint64_t i = 0; i < reader.portionCount(); ++i) reader.read(i, record);
    } catch (const ResultsFormatError&) {
    }
    return 0;
}

} // namespace spectral
