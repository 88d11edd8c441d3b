"""Reader of the results files (.spc) of spectral-batch, with numpy only.

Copy this one file into your project:

    from spcfile import read_spc
    spc = read_spc("corpus/out/s1.spc")
    spc.rate, spc.width, spc.jump           # Hz, window width W, hop in samples
    spc.phon                                # the portions' phon codes as one-character strings
    spc.f0                                  # F0 per portion (float32, Hz)
    spc.streams["PC"]                       # power cepstrum: float32 array (portions, W/2+1)
    spc.streams["signal"]                   # stream 0: int16 array (portions, W)

The stream arrays are views into the file's bytes read whole (one row per record), not copies.

A results file is a sequence of records of R = 12 + 4*N*(W/2+1) bytes (little-endian): eight
header records, then one record per portion holding the portion number, N slots of W/2+1 32-bit
floats, the four category bytes (phon, person, gender, age) and F0 as a float. Stream 0's slot
packs two 16-bit samples into each cell and ends with the marker 0x83007D00.
"""

import os
from dataclasses import dataclass, field

import numpy as np

__all__ = ["read_spc", "parse_spc", "SpcFile", "SpcFormatError", "STREAM_TAGS"]

HEADER_RECORDS = 8
MAX_RECORD_BYTES = 65532
MAX_STREAMS = 31
FILL_BITS = 0x7F7FFFFF
SIGNAL_END_MARKER = 0x83007D00
STREAM_TAGS = ["signal", "PS", "aPS", "sPS", "cPS", "vPS", "msPS", "PC", "cPC", "vPC", "mPC"]


class SpcFormatError(ValueError):
    """The file is not a well-formed results file (truncated, foreign or damaged)."""


@dataclass
class StreamInfo:
    slot: int
    name: str  # as stored; a "$" after the first "." marks a standardized stream
    id: int  # 0..11, the number before the first "."; -1 when there is none
    entry: int  # 0..10 the stream id, 11..30 the multi-mean sub-stream; -1 when unknown
    tag: str  # signal, PS, ... mm11..mm30, or "slot<n>"
    domain: int  # 2 time signal, 3 spectrum, 4 cepstrum, 5 phase


@dataclass
class SpcFile:
    path: str | None  # None for results analysed in memory and not written
    width: int  # window width W
    record_size: int  # R, bytes
    rate: int  # sampling rate, Hz
    jump: int | None  # hop in samples; None when the header could not record it (above 255)
    window_shape: int | None  # 0 Hamming .. 7 Rectangle; None when not recorded
    averaging_frames: int
    averaging_counts: list  # frames averaged by multi-mean slots 0..19
    category_names: list  # four names: phon, person, gender, age by default
    stream_info: list  # StreamInfo per slot, in slot order
    wave_path: str
    category_path: str
    slices: np.ndarray = field(repr=False)  # uint32, portion numbers (from 1)
    phon: np.ndarray = field(repr=False)  # one-character strings (ISO-8859-1)
    person: np.ndarray = field(repr=False)
    gender: np.ndarray = field(repr=False)
    age: np.ndarray = field(repr=False)  # uint8
    f0: np.ndarray = field(repr=False)  # float32, Hz
    streams: dict = field(default_factory=dict, repr=False)  # tag -> 2-D array, one row per portion

    @property
    def stream_names(self):
        return [s.name for s in self.stream_info]

    @property
    def stream_ids(self):
        return [s.id for s in self.stream_info]

    def centre_times(self):
        """Each portion's centre, ((slice-1)*jump + W/2) / rate, in seconds."""
        if self.jump is None:
            raise SpcFormatError(f"{self.path}: the jump is not recorded in the header")
        return ((self.slices.astype(np.float64) - 1) * self.jump + self.width // 2) / self.rate


def _text(raw):
    """Bytes up to the first zero, ISO-8859-1."""
    end = raw.find(b"\0")
    return (raw if end < 0 else raw[:end]).decode("latin-1")


def _leading_number(name):
    digits = name.split(".", 1)
    if len(digits) < 2 or not digits[0].isdigit():
        return -1
    return int(digits[0])


def _entry(stream_id, name):
    if 0 <= stream_id <= 10:
        return stream_id
    if stream_id == 11 and "_" in name:
        tail = name.rsplit("_", 1)[1]
        if tail.isdigit() and 11 <= int(tail) <= 30:
            return int(tail)
    return -1


def read_spc(path):
    """Reads a whole results file. Raises SpcFormatError for a truncated or foreign file."""
    path = os.fspath(path)
    return parse_spc(np.fromfile(path, dtype=np.uint8), path)


def parse_spc(data, path=None):
    """The results held in `data`, a 1-D uint8 array (a file read or mapped whole). The streams
    are views into it, one row per record, so they share its memory and its writability.
    `path` names the results in messages and in SpcFile.path."""
    name = path if path is not None else "results"
    size = len(data)
    if size < 4:
        raise SpcFormatError(f"{name}: too short to hold a header ({size} bytes)")
    first = int(data[:4].view("<u4")[0])
    width, count = first & 0xFFFF, first >> 16
    if width < 2 or width & (width - 1):
        raise SpcFormatError(f"{name}: the window width {width} is not a power of two")
    if not 1 <= count <= MAX_STREAMS:
        raise SpcFormatError(f"{name}: the stream count {count} is not in 1..{MAX_STREAMS}")
    cells = width // 2 + 1
    r = 12 + 4 * count * cells
    if r > MAX_RECORD_BYTES:
        raise SpcFormatError(f"{name}: records of {r} bytes are more than a header can hold")
    if size % r or size // r < HEADER_RECORDS:
        raise SpcFormatError(
            f"{name}: {size} bytes are not a header of 8 records of {r} bytes followed by "
            "whole records (truncated or not a results file)")
    rows = size // r
    header = data[:HEADER_RECORDS * r].view("<u4").reshape(HEADER_RECORDS, r // 4)
    if int(header[0, 1]) != (r | width << 16):
        raise SpcFormatError(f"{name}: record 0 does not describe {r}-byte records of width "
                             f"{width} (not a results file)")

    def record(k):
        return data[k * r:(k + 1) * r].tobytes()

    # Record 0, slot 0: value 1 holds shape and jump, value 2 the codes (when the slot has them).
    shape_word = int(header[0, 2]) if cells > 1 else FILL_BITS
    codes_word = int(header[0, 3]) if cells > 2 else FILL_BITS
    complete = shape_word != FILL_BITS and codes_word != FILL_BITS
    rate_word = int(header[0, -1])

    rec1 = record(1)
    names = []
    for _ in range(4):
        end = rec1.find(b"\0")
        names.append(rec1[: len(rec1) if end < 0 else end].decode("latin-1"))
        rec1 = rec1[len(rec1) if end < 0 else end + 1:]

    streams_record = record(2)
    info = []
    for slot in range(count):
        first_cell = 1 + slot * cells
        name_of = _text(streams_record[4 * first_cell: 4 * (first_cell + cells)])
        stream_id = _leading_number(name_of)
        entry = _entry(stream_id, name_of)
        tag = (STREAM_TAGS[entry] if 0 <= entry <= 10 else f"mm{entry}") if entry >= 0 \
            else f"slot{slot}"
        info.append(StreamInfo(slot, name_of, stream_id, entry, tag,
                               int(header[3, first_cell]) & 0xFF))

    counts = header[5, :5].astype("<u4").tobytes()[:20]

    n = rows - HEADER_RECORDS
    body = data[HEADER_RECORDS * r:].reshape(n, r)
    words = body.view("<u4")

    def view(dtype, offset, columns, step):
        if n == 0:  # a header alone, as the windows search writes
            return np.empty((0, columns), dtype=dtype)
        return np.ndarray((n, columns), dtype=dtype, buffer=data,
                          offset=HEADER_RECORDS * r + offset, strides=(r, step))

    latin = np.array([chr(c) for c in range(256)])
    spc = SpcFile(
        path=path, width=width, record_size=r, rate=rate_word & 0xFFFF,
        jump=(shape_word >> 24) if complete else None,
        window_shape=(shape_word & 0xFF) if complete else None,
        averaging_frames=rate_word >> 24,
        averaging_counts=list(counts),
        category_names=names, stream_info=info,
        wave_path=_text(record(6)), category_path=_text(record(7)),
        slices=words[:, 0].copy(),
        phon=latin[body[:, r - 8]], person=latin[body[:, r - 7]], gender=latin[body[:, r - 6]],
        age=body[:, r - 5].copy(),
        f0=words[:, -1].view("<f4").astype(np.float32))
    for s in info:
        start = 4 + 4 * s.slot * cells
        if s.entry == 0:
            spc.streams[s.tag] = view("<i2", start, width, 2)
        else:
            spc.streams[s.tag] = view("<f4", start, cells, 4)
    return spc
