// spectral-batch: headless analysis of WAV recordings into results files.
#include "batch/batch_host.h"
#include "batch/batch_run.h"

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace {

void interrupt(int) {
    spectral::batchInterrupted = true;
}

} // namespace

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
    struct sigaction action {};
    action.sa_handler = interrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // A file grown past the size limit is a failed write, reported and cleaned up like any other.
    std::signal(SIGXFSZ, SIG_IGN);
    return spectral::runBatch(options, std::cerr, isatty(STDERR_FILENO) != 0);
}
