// spectral-batch: headless analysis of WAV recordings into results files.
#include "batch/batch_host.h"
#include "batch/batch_run.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    spectral::BatchOptions options;
    try {
        options = spectral::parseBatchOptions({argv + 1, argv + argc});
    } catch (const std::exception& e) {
        std::cerr << "spectral-batch: " << e.what() << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << spectral::batchUsage();
        return 0;
    }
    std::signal(SIGINT, [](int) { spectral::batchInterrupted = true; });
    std::signal(SIGTERM, [](int) { spectral::batchInterrupted = true; });
    const int status = spectral::runBatch(options, std::cerr, isatty(STDERR_FILENO) != 0);
    return spectral::batchInterrupted ? 130 : status;
}
