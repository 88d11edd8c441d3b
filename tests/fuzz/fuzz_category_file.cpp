// The category reader: record counts, single and block reads, and the per-portion reading with
// its met sets and panel lines, at positions taken from the input itself.
#include "files/category_file.h"
#include "fuzz_input_file.h"
#include "view/silent_host.h"

#include <array>

namespace spectral {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& path = fuzz::inputFile(".cath");
    if (!fuzz::writeInput(path, data, size)) return 0;
    CategoryFile file;
    if (!file.open(path)) return 0;
    const std::int32_t records = file.categoryRecordCount();
    if (records != static_cast<std::int32_t>(size / 4)) __builtin_trap();

    SilentHost host;
    AnalysisSettings settings;
    RunState state;
    // Positions from the first bytes: inside, at and past the end, and negative.
    const std::int32_t step = size > 0 ? 1 + data[0] % 64 : 1;
    for (std::int32_t position = -step; position <= records + step; position += step) {
        settings.categoriesFromCenter = static_cast<std::uint8_t>(position & 1);
        readPortionCategories(settings, state, file, host, position);
        TCath one{};
        file.read(position, one);
    }
    std::array<TCath, 17> block{};
    for (std::int64_t first = -3; first <= records + 3; first += 7)
        if (file.readBlock(first, block) > block.size()) __builtin_trap();
    return 0;
}

} // namespace spectral
