"""spectral_analysis against spectral-batch: the same results, files, messages and search tables.

Run by CTest with the built package on PYTHONPATH:
module_test.py --bin DIR (spectral-batch's directory) --demo PATH (make-demo).
"""

import argparse
import dataclasses
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings
from wave import open as open_wave

import numpy as np
import spectral_analysis as sa
from spcfile import read_spc

ARGS = None


def batch(*args):
    """spectral-batch's exit status and stderr lines."""
    done = subprocess.run([os.path.join(ARGS.bin, "spectral-batch"), "--quiet", *args],
                          capture_output=True, text=True)
    return done.returncode, done.stderr.splitlines()


def demo(directory, seconds, name="demo"):
    subprocess.run([ARGS.demo, "--out", directory, "--seconds", str(seconds)], check=True,
                   capture_output=True)
    wave = os.path.join(directory, name + ".wav")
    if name != "demo":
        for ext in (".wav", ".cath"):
            os.replace(os.path.join(directory, "demo" + ext), os.path.join(directory, name + ext))
    return wave


def command_line(options):
    """The batch's arguments for module keywords."""
    args = []
    for key, value in options.items():
        flag = "--" + key.replace("_", "-")
        if isinstance(value, bool):
            args.append(flag if value else "--no-" + flag[2:])
        elif isinstance(value, (list, tuple)):
            args += [flag, ",".join(str(v) for v in value)]
        else:
            args += [flag, str(value)]
    return args


def assert_same_results(test, got, expected):
    for f in dataclasses.fields(expected):
        if f.name in ("path", "streams"):
            continue
        a, b = getattr(got, f.name), getattr(expected, f.name)
        if isinstance(b, np.ndarray):
            test.assertEqual(a.dtype, b.dtype, f.name)
            np.testing.assert_array_equal(a, b, err_msg=f.name)
        else:
            test.assertEqual(a, b, f.name)
    test.assertEqual(list(got.streams), list(expected.streams))
    for tag, values in expected.streams.items():
        test.assertEqual(got.streams[tag].dtype, values.dtype, tag)
        # Bit for bit, NaNs included.
        np.testing.assert_array_equal(got.streams[tag].view(np.uint8), values.view(np.uint8),
                                      err_msg=tag)


class AnalyseAgreesWithTheBatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="module-test-")
        cls.wave = demo(cls.dir, 2)
        # A category file of another name, given as cath=.
        cls.labels = os.path.join(cls.dir, "labels.cath")
        shutil.copy(os.path.join(cls.dir, "demo.cath"), cls.labels)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def batch_results(self, options, cath=None):
        out = os.path.join(self.dir, "batch.spc")
        extra = ["--cath", cath] if cath else []
        status, errors = batch("--force", "--output", out, *extra, *command_line(options),
                               self.wave)
        self.assertEqual(status, 0, errors)
        return out

    def test_results_equal_the_batch_for_a_table_of_settings(self):
        cases = [
            ("default streams", {}, True),
            ("every stream, multi mean, standardized",
             {"streams": list(range(12)), "standardize": [1, 3, 5, 7, 9], "bundle": "cPC",
              "averaging": 9}, True),
            ("width 1024 with a band filter", {"width": 1024, "filter": "1000"}, True),
            ("no category file given", {"streams": [7, 10], "nepers": True}, False),
        ]
        for name, options, given in cases:
            with self.subTest(name):
                cath = self.labels if given else None
                expected = read_spc(self.batch_results(options, cath))
                got = sa.analyse(self.wave, cath, **options)
                self.assertIsNone(got.path)
                self.assertGreater(len(got.slices), 150)
                assert_same_results(self, got, expected)
                if 11 in options.get("streams", []):
                    self.assertEqual(got.streams["mm30"].shape, (len(got.slices), 129))

    def test_output_writes_the_batch_bytes(self):
        options = {"streams": [0, 2, 8, 11], "window": "gauss", "jump_ms": 7.5}
        with open(self.batch_results(options), "rb") as f:
            expected = f.read()
        out = os.path.join(self.dir, "module.spc")
        got = sa.analyse(self.wave, output=out, **options)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), expected)
        self.assertEqual(got.path, out)
        self.assertEqual(got.streams["signal"].dtype, np.int16)
        # Arrays are the caller's to change; the file written stays as it is.
        got.streams["aPS"][:] = 0
        with open(out, "rb") as f:
            self.assertEqual(f.read(), expected)
        with self.assertRaises(sa.SpectralError) as caught:
            sa.analyse(self.wave, output=out)
        self.assertEqual(str(caught.exception),
                         f"{self.wave}: {out} exists (use --force to overwrite)")
        sa.analyse(self.wave, output=out, force=True, streams=[7])
        self.assertEqual(read_spc(out).stream_ids, [7])

    def test_the_defaults_shown_are_the_defaults_applied(self):
        import inspect
        defaults = {name: p.default for name, p in inspect.signature(sa.analyse).parameters.items()
                    if p.default not in (None, inspect.Parameter.empty)}
        self.assertGreater(len(defaults), 12)
        assert_same_results(self, sa.analyse(self.wave, **defaults), sa.analyse(self.wave))

    def test_signature_shows_the_batch_defaults(self):
        import inspect
        parameters = inspect.signature(sa.analyse).parameters
        self.assertEqual(list(parameters)[:2], ["wav", "cath"])
        expected = {"width": 256, "jump_ms": 10.0, "window": "hamming", "nepers": False,
                    "zero_first_bin": True, "categories_from": "center",
                    "streams": [0, 1, 4, 5, 6, 7, 9, 10], "standardize": [], "averaging": None}
        self.assertEqual({k: parameters[k].default for k in expected}, expected)
        self.assertIn("--mel-basis HZ", sa.analyse.__doc__)


class AnalyseManyAgreesWithSingleCalls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="module-many-")
        cls.waves = [demo(cls.dir, 1 + k % 3, f"rec{k}") for k in range(7)]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def test_seven_files_on_two_threads(self):
        options = {"streams": [1, 7, 11], "width": 128}
        many = sa.analyse_many(self.waves, jobs=2, **options)
        self.assertEqual(len(many), 7)
        for wave, got in zip(self.waves, many):
            with self.subTest(wave):
                self.assertEqual(got.wave_path, wave)
                assert_same_results(self, got, sa.analyse(wave, **options))

    def test_a_failing_file_stops_no_other(self):
        missing = os.path.join(self.dir, "missing.wav")
        paths = [self.waves[0], missing, self.waves[1]]
        collected = sa.analyse_many(paths, jobs=2, errors="collect")
        self.assertIsInstance(collected[1], sa.SpectralError)
        self.assertEqual(str(collected[1]), f"{missing}: no such WAV file")
        self.assertEqual([r.wave_path for r in (collected[0], collected[2])],
                         [self.waves[0], self.waves[1]])
        with self.assertRaises(sa.SpectralError) as caught:
            sa.analyse_many(paths, jobs=2)
        self.assertEqual(str(caught.exception), f"{missing}: no such WAV file")
        # Options the batch refuses for several files are refused before any file runs.
        with self.assertRaises(sa.SpectralError) as caught:
            sa.analyse_many(paths, output=os.path.join(self.dir, "one.spc"))
        self.assertEqual(str(caught.exception),
                         "--cath and --output take one WAV file only; use --output-dir")


class BadInputRaisesTheBatchMessage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="module-bad-")
        cls.wave = demo(cls.dir, 1)
        cath = os.path.join(cls.dir, "demo.cath")
        cls.short = os.path.join(cls.dir, "short.cath")
        with open(cath, "rb") as f, open(cls.short, "wb") as g:
            g.write(f.read()[:4 * 6000])
        cls.text = os.path.join(cls.dir, "text.wav")
        with open(cls.text, "w") as f:
            f.write("not a recording")
        shutil.copy(cath, os.path.join(cls.dir, "text.cath"))
        # 8-bit samples: the batch reads them as 16-bit and says so.
        cls.eight_bit = os.path.join(cls.dir, "eight.wav")
        with open_wave(cls.eight_bit, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(1)
            w.setframerate(16000)
            w.writeframes(bytes(range(256)) * 125)
        shutil.copy(cath, os.path.join(cls.dir, "eight.cath"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def test_errors(self):
        out = os.path.join(self.dir, "x.spc")
        cases = [
            ("missing WAV", os.path.join(self.dir, "none.wav"), {}),
            ("missing category file", self.wave, {"cath": os.path.join(self.dir, "none.cath")}),
            ("not a WAV", self.text, {}),
            ("width too large", self.wave, {"width": 50000}),
            ("averaging 0", self.wave, {"averaging": 0}),
            ("jump not a plain number", self.wave, {"jump_ms": "1e3"}),
            ("unknown window", self.wave, {"window": "triangle"}),
            ("stream id 12", self.wave, {"streams": [1, 12]}),
            ("lifter not an integer", self.wave, {"lifter": 2.5}),
        ]
        for name, wave, options in cases:
            with self.subTest(name):
                status, errors = batch("--output", out, *command_line(options), wave)
                self.assertIn(status, (1, 2), errors)
                expected = errors[-1].removeprefix("spectral-batch: ")
                with self.assertRaises(sa.SpectralError) as caught:
                    sa.analyse(wave, output=out, **options)
                self.assertEqual(str(caught.exception), expected)
                self.assertFalse(os.path.exists(out))

    def test_what_the_batch_warns_about_warns_with_its_line(self):
        out = os.path.join(self.dir, "warned.spc")
        for name, wave_path, cath in [("short category file", self.wave, self.short),
                                      ("8-bit WAV", self.eight_bit, None)]:
            with self.subTest(name):
                status, errors = batch("--force", "--output", out,
                                       *(["--cath", cath] if cath else []), wave_path)
                self.assertEqual(status, 0)
                self.assertEqual(len(errors), 1)
                with warnings.catch_warnings(record=True) as caught:
                    warnings.simplefilter("always")
                    spc = sa.analyse(wave_path, cath)
                self.assertEqual([str(w.message) for w in caught], errors)
                self.assertEqual({w.category for w in caught}, {sa.SpectralWarning})
                self.assertEqual(len(spc.slices), len(read_spc(out).slices))

    def test_a_value_of_the_wrong_kind(self):
        with self.assertRaises(sa.SpectralError):
            sa.analyse(self.wave, nepers="yes")
        with self.assertRaises(TypeError):
            sa.analyse(self.wave, examples=3)  # a search option


class CtrlCEndsARun(unittest.TestCase):
    def test_an_interrupted_run_leaves_nothing_and_the_next_one_runs(self):
        directory = tempfile.mkdtemp(prefix="module-interrupt-")
        self.addCleanup(shutil.rmtree, directory)
        # Every stream of two minutes: over a second of analysis, interrupted after 50 ms.
        wave = demo(directory, 120)
        out = os.path.join(directory, "out.spc")
        script = """if True:
            import os, signal, sys, threading
            import spectral_analysis as sa
            wave, out = sys.argv[1:]
            threading.Timer(0.05, os.kill, (os.getpid(), signal.SIGINT)).start()
            try:
                sa.analyse(wave, output=out, streams=list(range(12)), jobs=1)
                print("finished")
            except KeyboardInterrupt:
                print("interrupted")
            print(len(sa.analyse(wave, streams=[7], width=64).slices))
            """
        done = subprocess.run([sys.executable, "-c", script, wave, out], capture_output=True,
                              text=True, timeout=120)
        self.assertEqual(done.stdout.split(), ["interrupted", "12001"], done.stderr)
        self.assertEqual(sorted(os.listdir(directory)), ["demo.cath", "demo.wav"])


def without_times(text):
    return re.sub(r"\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d", "<time>", text)


class WindowsSearchAgreesWithTheBatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="module-search-")
        cls.wave = demo(cls.dir, 3)
        cls.options = {"examples": 2, "gauss_range": (1, 12), "best_part_range": (-4, 4),
                       "search_averaging": 5}
        status, errors = batch("--windows-search", *command_line(cls.options), cls.wave)
        assert status == 0, errors

        def text(name):
            with open(os.path.join(cls.dir, name), encoding="latin-1", newline="") as f:
                return f.read()
        cls.report, cls.gauss = text("demoReport.txt"), text("demoGaussSearch.txt")
        os.remove(os.path.join(cls.dir, "demo.spc"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def test_texts_and_table(self):
        found = sa.windows_search(self.wave, **self.options)
        self.assertEqual(without_times(found.report), without_times(self.report))
        self.assertEqual(without_times(found.gauss), without_times(self.gauss))
        table = found.table
        self.assertEqual(len(table), 6 * 12)  # six vowels of one speaker, 12 Gauss indices
        np.testing.assert_array_equal(table["GaussStDevIndex"], np.tile(np.arange(1, 13), 6))
        self.assertEqual(list(np.unique(table["phon"])), list("aeiouy"))
        self.assertEqual(table["vPSstDevValue"].dtype, np.float64)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "demo.spc")))

    def test_named_files_are_written(self):
        report = os.path.join(self.dir, "r.txt")
        gauss = os.path.join(self.dir, "g.txt")
        found = sa.windows_search(self.wave, report=report, gauss_file=gauss, **self.options)
        self.assertIsNone(found.report)
        self.assertIsNone(found.gauss)
        with open(gauss, encoding="latin-1", newline="") as f:
            self.assertEqual(without_times(f.read()), without_times(self.gauss))
        self.assertEqual(len(found.table), 72)
        self.assertTrue(os.path.exists(report))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--demo", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
