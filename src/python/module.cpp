// The analysis in process for Python: spectral_analysis._core. Options go through the table of
// spectral-batch's options, runs through the batch's own per-file run with the outputs kept in
// memory; the package's __init__.py turns what this returns into reader objects.
#include "batch/batch_host.h"
#include "batch/batch_options.h"
#include "batch/batch_run.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace spectral;

namespace {

// Bad input, with the batch's message; SpectralError in Python.
struct SpectralFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the command line would hold for this value: True/False for a switch, items joined by
// commas, numbers in plain decimals (the batch takes no exponent).
std::string optionText(const BatchOption& option, py::handle value) {
    const std::string flag = "--" + std::string(option.name);
    if (option.value == OptionValue::Switch) {
        if (!py::isinstance<py::bool_>(value))
            throw SpectralFailure(flag + ": True or False, not " +
                                  py::repr(value).cast<std::string>());
        return value.cast<bool>() ? "yes" : "no";
    }
    auto scalar = [](py::handle item) -> std::string {
        if (py::isinstance<py::float_>(item)) {
            char text[400];
            const double x = item.cast<double>();
            const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed);
            return end.ec == std::errc{} ? std::string(text, end.ptr)
                                         : py::str(item).cast<std::string>();
        }
        if (py::hasattr(item, "__fspath__"))
            return py::module_::import("os").attr("fspath")(item).cast<std::string>();
        return py::str(item).cast<std::string>();
    };
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
        std::string text;
        bool first = true;
        for (py::handle item : value) {
            text += (first ? "" : ",") + scalar(item);
            first = false;
        }
        return text;
    }
    return scalar(value);
}

// The options of one call: every keyword not None applied through the batch's table, then the
// batch's rules between options for these WAVs.
BatchOptions optionsOf(const std::vector<std::string>& waves, const py::dict& given, unsigned use) {
    BatchOptions o;
    for (auto [key, value] : given) {
        std::string name = key.cast<std::string>();
        for (char& c : name)
            if (c == '_') c = '-';
        const BatchOption* option = findBatchOption(name);
        if (!option || !(option->use & use))
            throw py::type_error("unexpected keyword argument '" + key.cast<std::string>() + "'");
        if (value.is_none()) continue;
        const std::string text = optionText(*option, value);
        try {
            option->apply(o, text);
        } catch (const std::invalid_argument& e) {
            throw SpectralFailure(e.what());
        }
    }
    o.waves.assign(waves.begin(), waves.end());
    o.windowsSearch = (use & Search) != 0;
    o.inMemory = true;
    try {
        completeBatchOptions(o);
    } catch (const std::invalid_argument& e) {
        throw SpectralFailure(e.what());
    }
    return o;
}

struct Mapping {
    void* address;
    std::size_t size;
};

// The whole of an open file as a writable uint8 array that owns its mapping; closes `fd`. A
// file on disk is mapped privately, so writes into the array never reach it.
py::array_t<std::uint8_t> mapped(int fd, bool shared) {
    struct stat st {};
    void* address = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        address = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ | PROT_WRITE,
                         shared ? MAP_SHARED : MAP_PRIVATE, fd, 0);
    const int error = errno;
    ::close(fd);
    if (address == MAP_FAILED)
        throw SpectralFailure(std::string("cannot map the results: ") + std::strerror(error));
    auto* mapping = new Mapping{address, std::size_t(st.st_size)};
    py::capsule owner(mapping, [](void* p) {
        auto* m = static_cast<Mapping*>(p);
        ::munmap(m->address, m->size);
        delete m;
    });
    return py::array_t<std::uint8_t>({mapping->size}, {1}, static_cast<std::uint8_t*>(address),
                                     owner);
}

// The text of an anonymous file, or None when there is none; closes `fd`.
py::object textOf(int fd) {
    if (fd < 0) return py::none();
    std::string text;
    char buffer[1 << 16];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(fd);
    return py::bytes(text);
}

// One file's run with the GIL released. Returns (results bytes, the path they were written to
// or None, notices); raises SpectralFailure with the batch's line when the run failed.
py::tuple analyseOne(const std::string& wave, const py::dict& given, py::object all) {
    std::vector<std::string> waves{wave};
    if (!all.is_none()) waves = all.cast<std::vector<std::string>>();
    const BatchOptions options = optionsOf(waves, given, Pass);
    BatchFileResult result;
    {
        py::gil_scoped_release unlocked;
        result = runBatchFile(options, wave);
    }
    if (!result.ok) throw SpectralFailure(result.error);
    py::object written = py::none();
    int fd = result.resultsMemory;
    if (options.output) {
        written = py::str(options.output->string());
        fd = ::open(options.output->c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) throw SpectralFailure(wave + ": no results were written");
    return py::make_tuple(mapped(fd, fd == result.resultsMemory), written, result.notices);
}

// The windows search: (report text, Gauss search results text, notices), the texts None where
// they went to the files named.
py::tuple searchOne(const std::string& wave, const py::dict& given) {
    const BatchOptions options = optionsOf({wave}, given, Pass | Search);
    BatchFileResult result;
    {
        py::gil_scoped_release unlocked;
        result = runBatchSearch(options, wave);
    }
    if (!result.ok) throw SpectralFailure(result.error);
    // The results file of a search holds its header only.
    if (result.resultsMemory >= 0) ::close(result.resultsMemory);
    return py::make_tuple(textOf(result.reportMemory), textOf(result.gaussMemory), result.notices);
}

// Every keyword of a use: (name, kind, default as text, help lines).
py::list keywords(unsigned use) {
    static const char* kinds[] = {"switch", "integer", "real", "name",
                                  "ids",    "pair",    "path", "path"};
    py::list out;
    const BatchOptions defaults;
    for (const BatchOption& option : batchOptionTable()) {
        if (!(option.use & use)) continue;
        std::string name(option.name);
        for (char& c : name)
            if (c == '-') c = '_';
        out.append(py::make_tuple(name, kinds[int(option.value)], option.shown(defaults),
                                  std::string(option.help)));
    }
    return out;
}

} // namespace

PYBIND11_MODULE(_core, m) {
    py::register_exception<SpectralFailure>(m, "SpectralError");
    m.attr("PASS") = unsigned(Pass);
    m.attr("SEARCH") = unsigned(Search);
    m.def("keywords", &keywords, py::arg("use"));
    // Ends every run in progress at its next portion (all of the process's, as SIGINT ends the
    // batch's), until it is set back.
    m.def(
        "interrupt", [](bool on) { batchInterrupted = on; }, py::arg("on"));
    m.def(
        "check",
        [](const std::vector<std::string>& waves, const py::dict& options) {
            optionsOf(waves, options, Pass);
        },
        py::arg("waves"), py::arg("options"));
    m.def("analyse", &analyseOne, py::arg("wave"), py::arg("options"),
          py::arg("all_waves") = py::none());
    m.def("windows_search", &searchOne, py::arg("wave"), py::arg("options"));
}
