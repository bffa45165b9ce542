#!/usr/bin/python3
# Packs the game's sounds for the web page into one file that compresses well: each WAV's 16-bit samples as differences, low bytes apart from high bytes; the page (platform/web/page/pre.js) turns them back into the same WAV files, byte for byte.
"""Usage:
  pack_web_sounds.py OUT.data SOUND...

OUT.data is a 4-byte little-endian length, that many bytes of JSON (a list
of {"name", "size", "head", "samples", "order"}), then each sound in turn:
its first "head" bytes as they are, then, when "samples" > 0, that many
16-bit samples after "order" rounds of differences (each sample minus the
one before, wrapping at 16 bits), their low bytes then their high bytes,
then the rest of the file as it is. A file that is not 16-bit PCM is kept
whole ("samples" 0). Of the orders 0 to 4, each sound takes the one that
deflate packs smallest.
"""
import json
import os
import struct
import sys
import zlib


def pcm16_data(wav):
    """(start, count) of a 16-bit PCM WAV's samples, or None."""
    if len(wav) < 12 or wav[:4] != b"RIFF" or wav[8:12] != b"WAVE":
        return None
    at, pcm16 = 12, False
    while at + 8 <= len(wav):
        kind, size = wav[at:at + 4], struct.unpack("<I", wav[at + 4:at + 8])[0]
        body = at + 8
        if kind == b"fmt " and size >= 16:
            tag, _, _, _, _, bits = struct.unpack("<HHIIHH", wav[body:body + 16])
            pcm16 = tag == 1 and bits == 16
        elif kind == b"data":
            if not pcm16 or body + size > len(wav):
                return None
            return body, size // 2
        at = body + size + (size & 1)
    return None


def differences(samples, order):
    for _ in range(order):
        samples = [samples[0]] + [(samples[k] - samples[k - 1]) & 0xFFFF for k in range(1, len(samples))]
    return samples


def planes(samples):
    return bytes(s & 0xFF for s in samples) + bytes(s >> 8 for s in samples)


def pack(paths):
    index, blobs = [], []
    for path in sorted(paths):
        with open(path, "rb") as f:
            wav = f.read()
        entry = {"name": os.path.basename(path), "size": len(wav), "head": len(wav), "samples": 0, "order": 0}
        found = pcm16_data(wav)
        if found is None:
            blobs.append(wav)
        else:
            start, count = found
            samples = list(struct.unpack(f"<{count}H", wav[start:start + 2 * count]))
            best = min(range(5), key=lambda order: len(zlib.compress(planes(differences(samples, order)), 9)))
            entry.update(head=start, samples=count, order=best)
            blobs.append(wav[:start] + planes(differences(samples, best)) + wav[start + 2 * count:])
        index.append(entry)
    header = json.dumps(index, separators=(",", ":")).encode()
    return struct.pack("<I", len(header)) + header + b"".join(blobs)


def main(args):
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    data = pack(args[1:])
    with open(args[0] + ".new", "wb") as f:
        f.write(data)
    os.replace(args[0] + ".new", args[0])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
