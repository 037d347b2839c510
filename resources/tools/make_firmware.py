#!/usr/bin/env python3
"""Generates the board's installation files below resources/Firmware/.

Receive filters (Firmware/Filter/*.dat): 32 real coefficients each, for 4 samples per symbol
(8 symbols long), as text: one number per line, "." as decimal point. The board takes
Round(x * 2048) of each as a 16-bit coefficient, so the largest coefficient is scaled to 1.0.
The taps sit at t = (i - 15.5) / 4 symbols (symmetric, even length) and are shaped by a Kaiser
window (beta 1) for the Nyquist filters and (beta 6) for the wide low-pass.

    ibsd_4   root raised cosine, roll-off 0.35 (IBS)
    n20d_4 .. n60d_4   root raised cosine, roll-off 0.20, 0.25, 0.30, 0.40, 0.50, 0.60
    nf40d_4, nf60d_4   raised cosine (full Nyquist, not root), roll-off 0.40, 0.60
    wded_4   wide low-pass, cut-off at the symbol rate (half the band of the 4x sampling)

Pack tables (Firmware/DMDPack/*.DAT): 256 little-endian 32-bit words each, one per cell of
the quantised soft symbol: index = ((I >> 4) & 15) << 4 | ((Q >> 4) & 15) for the signed
8-bit soft samples I and Q. Word = table << 24 | index << 16 | bits << 8 | label, where table
is the modulation (0 BPSK, 1 QPSK, 2 offset QPSK, 3 8PSK, 4 16QAM, 5 8QAM), bits its bits per
symbol and label the bit label of the constellation point nearest to the cell's centre.

Stand-in images: FPGA images (demodulator, decoder, Reed-Solomon) in the layout of a Xilinx bitstream file (header fields a..e, then
the configuration data) and the RAM image, with deterministic content. The simulated board only
checks that they exist and are not empty.

Run from anywhere: python3 resources/tools/make_firmware.py
"""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Firmware")

TAPS = 32
SPS = 4


def bessel_i0(x):
    s, term, k = 1.0, 1.0, 1
    while term > 1e-12 * s:
        term *= (x / (2 * k)) ** 2
        s += term
        k += 1
    return s


def kaiser(n, beta):
    m = n - 1
    return [bessel_i0(beta * math.sqrt(1 - (2 * i / m - 1) ** 2)) / bessel_i0(beta) for i in range(n)]


def rrc(t, b):
    if abs(t) < 1e-12:
        return 1 - b + 4 * b / math.pi
    if abs(abs(t) - 1 / (4 * b)) < 1e-9:
        return (b / math.sqrt(2)) * ((1 + 2 / math.pi) * math.sin(math.pi / (4 * b))
                                     + (1 - 2 / math.pi) * math.cos(math.pi / (4 * b)))
    num = math.sin(math.pi * t * (1 - b)) + 4 * b * t * math.cos(math.pi * t * (1 + b))
    return num / (math.pi * t * (1 - (4 * b * t) ** 2))


def sinc(x):
    return 1.0 if abs(x) < 1e-12 else math.sin(math.pi * x) / (math.pi * x)


def rc(t, b):
    if abs(abs(t) - 1 / (2 * b)) < 1e-9:
        return math.pi / 4 * sinc(1 / (2 * b))
    return sinc(t) * math.cos(math.pi * b * t) / (1 - (2 * b * t) ** 2)


def design(shape, window_beta):
    w = kaiser(TAPS, window_beta)
    h = [shape((i - (TAPS - 1) / 2) / SPS) * w[i] for i in range(TAPS)]
    peak = max(abs(x) for x in h)
    return [x / peak for x in h]


FILTERS = {
    "ibsd_4.dat": (lambda t: rrc(t, 0.35), 1.0),
    "n20d_4.dat": (lambda t: rrc(t, 0.20), 1.0),
    "n25d_4.dat": (lambda t: rrc(t, 0.25), 1.0),
    "n30d_4.dat": (lambda t: rrc(t, 0.30), 1.0),
    "n40d_4.dat": (lambda t: rrc(t, 0.40), 1.0),
    "n50d_4.dat": (lambda t: rrc(t, 0.50), 1.0),
    "n60d_4.dat": (lambda t: rrc(t, 0.60), 1.0),
    "nf40d_4.dat": (lambda t: rc(t, 0.40), 1.0),
    "nf60d_4.dat": (lambda t: rc(t, 0.60), 1.0),
    # cut-off at the symbol rate: 2 fc / fs = 0.5 with fs = 4 x the symbol rate
    "wded_4.dat": (lambda t: sinc(0.5 * t * SPS), 6.0),
}


def constellations():
    psk8 = [None] * 8
    for k in range(8):
        a = math.radians(22.5 + 45 * k)
        psk8[k ^ (k >> 1)] = (100 * math.cos(a), 100 * math.sin(a))
    level = {0b00: -3, 0b01: -1, 0b11: 1, 0b10: 3}
    qam16 = [(32 * level[l >> 2], 32 * level[l & 3]) for l in range(16)]
    qpsk = [(-71, -71), (-71, 71), (71, -71), (71, 71)]
    return [
        ("OPM_2.DAT", 1, [(-100, 0), (100, 0)]),
        ("OPM_4.DAT", 2, qpsk),
        ("OPM_4S.DAT", 2, qpsk),
        ("OPM_8.DAT", 3, psk8),
        ("OQAM_16.DAT", 4, qam16),
        ("OQAM_8.DAT", 3, [(-96, 0), (-32, 0), (96, 0), (32, 0), (-32, -64), (-32, 64), (32, -64), (32, 64)]),
    ]


def nibble(q):
    return q - 16 if q >= 8 else q


def pack_table(table, bits, points):
    words = []
    for index in range(256):
        ci = nibble(index >> 4) * 16 + 8
        cq = nibble(index & 15) * 16 + 8
        label = min(range(len(points)), key=lambda l: (points[l][0] - ci) ** 2 + (points[l][1] - cq) ** 2)
        words.append(table << 24 | index << 16 | bits << 8 | label)
    return struct.pack("<256I", *words)


def lcg_bytes(seed, n):
    out = bytearray()
    x = seed
    for _ in range(n):
        x = (x * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        out.append(x >> 56)
    return bytes(out)


def bitstream(design_name, part, seed, length=4096):
    def field(key, text):
        data = text.encode() + b"\0"
        return key + struct.pack(">H", len(data)) + data

    data = b"\xff" * 16 + b"\xaa\x99\x55\x66" + lcg_bytes(seed, length - 20)
    head = struct.pack(">H", 9) + b"\x0f\xf0\x0f\xf0\x0f\xf0\x0f\xf0\x00" + struct.pack(">H", 1)
    head += field(b"a", design_name + ";UserID=0xFFFFFFFF")
    head += field(b"b", part)
    head += field(b"c", "2009/03/16")
    head += field(b"d", "12:00:00")
    return head + b"e" + struct.pack(">I", len(data)) + data


IMAGES = {
    "FPGA/M/LOAD_RAM.BIT": ("load_ram.ncd", "2v1000fg456"),
    "FPGA/M/DEM_M.BIT": ("dem_m16.ncd", "2v3000bf957"),
    # decoder FPGA: the modulation-table loader and the decoders
    "DEC/dec_ram.BIT": ("dec_ram.ncd", "2v1000fg456"),
    "DEC/M/VK7P24M.BIT": ("vk7p24m.ncd", "2v1000fg456"),
    "DEC/M/VK8P24M.BIT": ("vk8p24m.ncd", "2v1000fg456"),
    "DEC/M/TR23_M.BIT": ("tr23_m.ncd", "2v1000fg456"),
    "DEC/M/TPCH_P2M.BIT": ("tpch_p2m.ncd", "2v1000fg456"),
    "DEC/M/TPCH_P4M.BIT": ("tpch_p4m.ncd", "2v1000fg456"),
    "DEC/M/TPCH_P8M.BIT": ("tpch_p8m.ncd", "2v1000fg456"),
    "DEC/M/TPCH_16M.BIT": ("tpch_16m.ncd", "2v1000fg456"),
    "DEC/M/H32B32P4M.BIT": ("h32b32p4m.ncd", "2v1000fg456"),
    # Reed-Solomon FPGA
    "RS/M/RS_OFF_M.BIT": ("rs_off_m.ncd", "2v500fg256"),
    "RS/M/rs_c_m.BIT": ("rs_c_m.ncd", "2v500fg256"),
    "RS/M/rs_i08_m.BIT": ("rs_i08_m.ncd", "2v500fg256"),
    "RS/M/rs_i10_m.BIT": ("rs_i10_m.ncd", "2v500fg256"),
    "RS/M/rs_i12_m.BIT": ("rs_i12_m.ncd", "2v500fg256"),
    "RS/M/rs_i14_m.BIT": ("rs_i14_m.ncd", "2v500fg256"),
    "RS/M/rs_i16_m.BIT": ("rs_i16_m.ncd", "2v500fg256"),
    "RS/M/rs_i18_m.BIT": ("rs_i18_m.ncd", "2v500fg256"),
    "RS/M/rs_i20_m.BIT": ("rs_i20_m.ncd", "2v500fg256"),
    "RS/S/RS_DVB_S.BIT": ("rs_dvb_s.ncd", "2v500fg256"),
    "RS/S/RS160D_S.BIT": ("rs160d_s.ncd", "2v500fg256"),
}

# Modulation tables of the product-code decoder (stand-ins in the pack-table layout: the
# label of the nearest point for each quantised soft-symbol cell; the simulated decoder does
# not read them).
MOD_TABLES = {"DEC/TPC_P8M.IQ": 3, "DEC/en300744.iq": 4, "DEC/en300429.iq": 4, "DEC/comt_aha.iq": 4}


def write(path, data, text=False):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w" if text else "wb", newline="\n" if text else None) as f:
        f.write(data)


def main():
    for name, (shape, beta) in FILTERS.items():
        write("Filter/" + name, "".join("%.8f\n" % x for x in design(shape, beta)), text=True)
    for table, (name, bits, points) in enumerate(constellations()):
        write("DMDPack/" + name, pack_table(table, bits, points))
    for seed, (path, (design_name, part)) in enumerate(sorted(IMAGES.items()), start=1):
        write(path, bitstream(design_name, part, seed))
    write("RAM/RAM.BIN", b"VIREL-M DEM RAM image\0" + lcg_bytes(77, 8192 - 22))
    tables = constellations()
    for path, table in MOD_TABLES.items():
        name, bits, points = tables[table]
        write(path, pack_table(table, bits, points))


if __name__ == "__main__":
    main()
