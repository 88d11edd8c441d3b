// A scratch directory holding one short recording s.wav with its category file s.cath, for the
// batch tool's tests.
#pragma once

#include "vowel_synth.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace spectral::testing {

struct BatchDir {
    std::filesystem::path dir;
    fixtures::Recording data;
    explicit BatchDir(const std::string& name) {
        dir = std::filesystem::temp_directory_path() / ("spectral-batch-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        data = fixtures::synthesize({{'e', 200.0, 0.4, 'A', 'W', 30}}, 0.05, 16000, 5);
        fixtures::writeWav(dir / "s.wav", data.samples, 16000);
        fixtures::writeCath(dir / "s.cath", data.labels);
    }
    ~BatchDir() { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The names in the directory, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace spectral::testing
