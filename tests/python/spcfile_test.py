"""python/spcfile.py against spc-dump on results files spectral-batch writes.

Run by CTest: spcfile_test.py --bin DIR (the directory of spectral-batch and spc-dump)
--demo PATH (make-demo).
"""

import argparse
import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "python"))
from spcfile import SpcFormatError, read_spc  # noqa: E402

ARGS = None


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def csv_code(text):
    """spc-dump writes a code as its character or as \\xNN."""
    return chr(int(text[2:], 16)) if text.startswith("\\x") else text


class SpcFileAgreesWithSpcDump(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="spcfile-test-")
        run(ARGS.demo, "--out", cls.dir, "--seconds", "1")
        cls.wave = os.path.join(cls.dir, "demo.wav")
        cls.spc = os.path.join(cls.dir, "demo.spc")
        # Every stream and the multi mean, standardized streams among them, on a small width
        # so the CSV stays small.
        run(os.path.join(ARGS.bin, "spectral-batch"), "--quiet", "--width", "64",
            "--streams", "0,1,2,3,4,5,6,7,8,9,10,11", "--standardize", "1,9",
            "--bundle", "cPC", "--averaging", "5", cls.wave)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def dump(self, *options):
        return run(os.path.join(ARGS.bin, "spc-dump"), *options, self.spc)

    def test_every_value_agrees_with_the_csv(self):
        spc = read_spc(self.spc)
        rows = list(csv.reader(self.dump("--csv").splitlines()))
        heading, rows = rows[0], rows[1:]
        self.assertEqual(len(rows), len(spc.slices))
        self.assertGreater(len(rows), 50)
        self.assertEqual(len(spc.streams), 31)
        self.assertEqual(spc.streams["signal"].dtype, np.int16)
        self.assertEqual(spc.streams["signal"].shape, (len(rows), 64))
        self.assertEqual(spc.streams["mm30"].shape, (len(rows), 33))

        # Columns named tag[index] are gathered back into one matrix per stream.
        table = np.array(rows, dtype=object)
        np.testing.assert_array_equal(spc.slices, table[:, 0].astype(np.int64))
        for k, field in enumerate(["phon", "person", "gender"]):
            self.assertEqual(list(getattr(spc, field)), [csv_code(t) for t in table[:, 1 + k]])
        np.testing.assert_array_equal(spc.age, table[:, 4].astype(np.int64))
        np.testing.assert_array_equal(spc.f0, table[:, 5].astype(np.float32))
        checked = 0
        for tag, values in spc.streams.items():
            columns = [i for i, name in enumerate(heading) if name.startswith(tag + "[")]
            self.assertEqual(len(columns), values.shape[1], tag)
            expected = table[:, columns]
            if tag == "signal":
                np.testing.assert_array_equal(values, expected.astype(np.int64))
            else:
                # The CSV holds the shortest text that reads back as the same float32.
                np.testing.assert_array_equal(values, expected.astype(np.float32), err_msg=tag)
            checked += values.size
        self.assertEqual(checked + 6 * len(rows), table.size)

    def test_header_agrees_with_the_summary(self):
        spc = read_spc(self.spc)
        summary = dict(line.split(": ", 1) for line in self.dump().splitlines()
                       if ": " in line and not line.startswith("  "))
        self.assertEqual(f"{spc.width}", summary["window width (W)"])
        self.assertEqual(f"{spc.rate} Hz", summary["sampling rate"])
        self.assertEqual(f"{spc.jump} samples", summary["jump"])
        self.assertEqual(spc.jump, 160)
        self.assertEqual(", ".join(f'"{n}"' for n in spc.category_names),
                         summary["category names"])
        self.assertEqual(" ".join(str(c) for c in spc.averaging_counts),
                         summary["averaging counts of slots 0..19"].strip())
        self.assertEqual(spc.averaging_counts[0], 5)
        self.assertEqual(spc.wave_path, summary["wave file"])
        self.assertEqual(spc.stream_ids[:12], [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11])
        self.assertIn("$", spc.stream_names[1])  # standardized
        listed = [line.strip().split(", ")[0:2] for line in self.dump().splitlines()
                  if line.startswith("  ") and ": " in line]
        self.assertEqual([[f"{s.slot}: {s.id}", s.tag] for s in spc.stream_info], listed)

    def wave_bytes(self):
        with open(self.wave, "rb") as f:
            return f.read()

    def test_a_header_alone_holds_no_portions(self):
        spc = read_spc(self.spc)
        header_only = os.path.join(self.dir, "header.spc")
        with open(self.spc, "rb") as f, open(header_only, "wb") as g:
            g.write(f.read(8 * spc.record_size))
        empty = read_spc(header_only)
        self.assertEqual(len(empty.slices), 0)
        self.assertEqual(empty.stream_names, spc.stream_names)
        self.assertEqual({t: v.shape for t, v in empty.streams.items()},
                         {t: (0,) + v.shape[1:] for t, v in spc.streams.items()})

    def test_truncated_and_foreign_files_raise(self):
        with open(self.spc, "rb") as f:
            data = f.read()
        broken = os.path.join(self.dir, "broken.spc")
        for name, content in [("cut inside a record", data[:-100]),
                              ("cut inside the header", data[:5000]),
                              ("empty", b""),
                              ("a WAV file", self.wave_bytes())]:
            with open(broken, "wb") as f:
                f.write(content)
            with self.assertRaises(SpcFormatError, msg=name):
                read_spc(broken)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--demo", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
