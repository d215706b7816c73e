#!/usr/bin/env python3
"""sendump_to_mixw.py SENDUMP MIXTURE_WEIGHTS

Writes the mixture weights of a PocketSphinx model, which the packaged model
keeps only in the decoder's compressed form (sendump: each weight as an
8-bit -log, base 1.0001, shifted right by 10 bits), back out as the plain
table of floats that sphinxtrain's bw reads. The rounding of the 8 bits
stays: each row is normalised again to sum to one.
"""
import array
import math
import struct
import sys


def main(src, dst):
    b = open(src, "rb").read()
    pos = 0

    def i32():
        nonlocal pos
        v = struct.unpack_from("<i", b, pos)[0]
        pos += 4
        return v

    for _ in range(2):  # title, then header
        n = i32()
        pos += n
    feat, clusters, bits = 1, 0, 8
    while True:
        n = i32()
        if n == 0:
            break
        key, _, value = b[pos:pos + n].rstrip(b"\0").decode().partition(" ")
        pos += n
        if key == "feature_count":
            feat = int(value)
        elif key == "cluster_count":
            clusters = int(value)
        elif key == "cluster_bits":
            bits = int(value)
    if clusters != 0 or bits != 8:
        sys.exit("sendump_to_mixw.py: clustered or 4-bit weights are not handled")
    dens, sen = i32(), i32()
    data = b[pos:]
    if len(data) < feat * dens * sen:
        sys.exit("sendump_to_mixw.py: the file is shorter than its header says")
    step = 1024 * math.log(1.0001)
    table = [math.exp(-q * step) for q in range(256)]
    out = array.array("f", [0.0]) * (sen * feat * dens)
    for f in range(feat):
        for d in range(dens):
            row = data[(f * dens + d) * sen:(f * dens + d + 1) * sen]
            for s in range(sen):
                out[(s * feat + f) * dens + d] = table[row[s]]
    for o in range(0, len(out), dens):
        t = sum(out[o:o + dens])
        for d in range(dens):
            out[o + d] /= t
    if sys.byteorder != "little":
        out.byteswap()
    with open(dst, "wb") as w:
        w.write(b"s3\nversion 1.0\nendhdr\n")
        w.write(struct.pack("<I", 0x11223344))
        w.write(struct.pack("<4i", sen, feat, dens, sen * feat * dens))
        w.write(out.tobytes())


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
