"""Spectral and cepstral analysis of speech recordings, in process.

    import spectral_analysis as sa
    spc = sa.analyse("demo/demo.wav")           # category file demo/demo.cath beside it
    spc.streams["PC"]                            # power cepstrum, float32 (portions, W/2+1)
    runs = sa.analyse_many(paths, jobs=4, streams=[7, 10])

The keyword options are those of spectral-batch (`spectral-batch --help`), named without the
leading "--" and with "_" for "-": the same defaults, ranges and messages. Lists take Python
lists (streams=[7, 10]), ranges tuples (gauss_range=(1, 50)), switches True or False
(nepers=True, zero_first_bin=False). Results come as spcfile.SpcFile, the object
spcfile.read_spc() returns for a results file.
"""

import inspect
import os
import re
import warnings
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor, wait
from functools import partial

import numpy as np
from spcfile import SpcFile, parse_spc, read_spc

from . import _core
from ._core import SpectralError

__all__ = ["analyse", "analyse_many", "windows_search", "gauss_table", "SearchResult", "SpcFile",
           "SpectralError", "SpectralWarning", "read_spc"]


class SpectralWarning(UserWarning):
    """What a run noted without failing: a short category file, a WAV that is not 16-bit mono."""


def _warn(notices, wave):
    for notice in notices:
        warnings.warn(f"{wave}: {notice}", SpectralWarning, stacklevel=3)


def _interruptible(calls, jobs=1):
    """The calls' results in order, `jobs` calls at a time on threads. The runs release the GIL
    and never see a signal, so the waiting thread takes Ctrl-C: it cancels the calls not
    started, ends the runs in progress (they leave nothing written) and raises."""
    pool = ThreadPoolExecutor(max_workers=jobs)
    futures = [pool.submit(call) for call in calls]
    try:
        return [future.result() for future in futures]
    except KeyboardInterrupt:
        pool.shutdown(wait=False, cancel_futures=True)
        _core.interrupt(True)
        try:
            wait(futures)
        finally:
            _core.interrupt(False)
        raise
    finally:
        pool.shutdown()


def _analyse(wav, options, all_waves=None):
    raw, written, notices = _core.analyse(os.fspath(wav), options, all_waves)
    return parse_spc(raw, written), notices


def analyse(wav, cath=None, **options):
    spc, notices = _interruptible([lambda: _analyse(wav, dict(options, cath=cath))])[0]
    _warn(notices, os.fspath(wav))
    return spc


def analyse_many(paths, jobs=None, errors="raise", **options):
    """Analyses each WAV of `paths` (one pass each, as spectral-batch does with several files),
    `jobs` at a time [number of cores], on threads that run without the GIL. Returns the results
    in the order of `paths`. A file that fails does not stop the others: once all ran, the
    failures raise one SpectralError (a line per file), or with errors="collect" each takes its
    place in the list as a SpectralError carrying the batch's line."""
    if errors not in ("raise", "collect"):
        raise ValueError(f'errors must be "raise" or "collect", not {errors!r}')
    paths = [os.fspath(p) for p in paths]
    if not paths:
        return []
    _core.check(paths, options)  # bad options fail once, before any file runs

    def one(path):
        try:
            return _analyse(path, options, paths)
        except SpectralError as failure:
            return failure

    jobs = jobs or os.cpu_count() or 1
    outcomes = _interruptible([partial(one, p) for p in paths], max(1, min(jobs, len(paths))))
    results = []
    for path, outcome in zip(paths, outcomes):
        if isinstance(outcome, SpectralError):
            results.append(outcome)
        else:
            _warn(outcome[1], path)
            results.append(outcome[0])
    failed = [str(r) for r in results if isinstance(r, SpectralError)]
    if failed and errors == "raise":
        raise SpectralError("\n".join(failed))
    return results


SearchResult = namedtuple("SearchResult", "table report gauss")
SearchResult.__doc__ = """What windows_search gives: `table` the Gauss search results, one row per
example and Gauss deviation index (a numpy structured array named as the file's "Full header
names"); `report` and `gauss` the texts of the report and of the Gauss search results file, or
None for the ones written to the files named by report= and gauss_file=."""

_DASHES = re.compile(r"^-{20,}$")


def gauss_table(text):
    """The table of a Gauss search results text as a numpy structured array."""
    lines = text.splitlines()
    heading = next(i for i, line in enumerate(lines) if line.startswith("Full header names"))
    names = lines[heading + 1].split()
    rows = []
    dashes = 0
    for line in lines[heading + 2:]:
        if _DASHES.match(line):
            dashes += 1
            if dashes == 3:  # the rule under the table
                break
        elif dashes == 2 and line.strip():
            rows.append(tuple(line.split()))
    kinds = []
    for k, name in enumerate(names):
        column = [row[k] for row in rows]
        if all(re.fullmatch(r"-?\d+", v) for v in column):
            kinds.append((name, np.int64))
        elif all(re.fullmatch(r"-?[\d.]+(e[-+]?\d+)?|-?nan|-?inf", v, re.I) for v in column):
            kinds.append((name, np.float64))
        else:
            kinds.append((name, f"U{max([len(v) for v in column] + [1])}"))
    return np.array(rows, dtype=kinds) if rows else np.zeros(0, dtype=kinds)


def windows_search(wav, cath=None, **options):
    """The search for the best weighting window on the examples of the vowels a e i o u y, as
    spectral-batch --windows-search runs it. The report and the Gauss search results go to the
    files report= and gauss_file= name, when named, and a results file header to output= (else
    it is dropped). Returns a SearchResult."""
    wave = os.fspath(wav)
    report, gauss, notices = _interruptible(
        [lambda: _core.windows_search(wave, dict(options, cath=cath))])[0]
    _warn(notices, wave)
    report = None if report is None else report.decode("latin-1")
    if gauss is None:
        with open(options["gauss_file"], encoding="latin-1", newline="") as f:
            table = gauss_table(f.read())
    else:
        gauss = gauss.decode("latin-1")
        table = gauss_table(gauss)
    return SearchResult(table, report, gauss)


def _default(kind, text):
    if text == "" and kind != "ids":
        return None
    return {"switch": lambda t: t == "yes", "integer": int, "real": float, "name": str,
            "ids": lambda t: [int(v) for v in t.split(",")] if t else [],
            "pair": lambda t: tuple(int(v) for v in t.split(",")), "path": lambda t: t}[kind](text)


def _document(function, use, leading):
    """Gives `function` the signature of its keywords with spectral-batch's defaults, and their
    --help lines, from the one table of options."""
    keywords = _core.keywords(use)
    kw = inspect.Parameter.KEYWORD_ONLY
    parameters = [inspect.Parameter(name, inspect.Parameter.POSITIONAL_OR_KEYWORD, default=d)
                  for name, d in leading]
    parameters += [inspect.Parameter(name, kw, default=_default(kind, shown))
                   for name, kind, shown, _ in keywords
                   if name not in dict(leading)]
    function.__signature__ = inspect.Signature(parameters)
    help_lines = "".join(text for *_, text in keywords)
    function.__doc__ = (function.__doc__ or "") + (
        "\n\nKeyword options, as spectral-batch's (None: the default in brackets):\n\n"
        + help_lines)


analyse.__doc__ = """Analyses one WAV recording with its category file (`cath`, by default the
WAV's name with .cath) in one continuous pass, as spectral-batch does, and returns the results
as an SpcFile built from the records in memory. With output=PATH the results file is written
too, byte for byte as spectral-batch writes it (an existing file only with force=True).
Problems raise SpectralError with spectral-batch's message; notices come as SpectralWarning."""
_document(analyse, _core.PASS, [("wav", inspect.Parameter.empty), ("cath", None)])
_document(windows_search, _core.PASS | _core.SEARCH,
          [("wav", inspect.Parameter.empty), ("cath", None)])
