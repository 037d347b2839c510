#!/usr/bin/env python3
"""Separate model of the punctured-code detectors, the source of the expected results in
punctured_arrangements_test.cpp.

Textbook K=7 encoder (171 and 133 octal), a plain 64-state Viterbi pass with erasures (state = the last
six inputs, the latest in bit 0), the layouts, thresholds, phases and trial lists as written. For every
case (detector, modulation, arrangement that carries a clean code, phase) it prints the result and the
trial that took the code with its least metric. Pure Python; about half a minute on eight cores.
"""
import random
from multiprocessing import Pool

N = 12000  # symbols of the streams


def encode(u):
    """171 output u0+u1+u2+u3+u6 and 133 output u0+u2+u3+u5+u6 (delays), zero start."""
    h = [0] * 7
    o171, o133 = [], []
    for b in u:
        h = [b] + h[:6]
        o171.append((h[0] + h[1] + h[2] + h[3] + h[6]) & 1)
        o133.append((h[0] + h[2] + h[3] + h[5] + h[6]) & 1)
    return o171, o133


TRANS = []  # per state: (next state, 133 output, 171 output) for input 0 and 1
for st in range(64):
    d = [(st >> i) & 1 for i in range(6)]  # d[0] = u[t-1] .. d[5] = u[t-6]
    TRANS.append([(((st << 1) | u) & 63, (u + d[1] + d[2] + d[4] + d[5]) & 1,
                   (u + d[0] + d[1] + d[2] + d[5]) & 1) for u in (0, 1)])


def viterbi(steps):
    """Least final metric over (x, mx, y, my) steps; x against the 133 output, y against 171."""
    m = [0] * 64
    for x, mx, y, my in steps:
        nm = [1 << 30] * 64
        for st in range(64):
            for ns, o133, o171 in TRANS[st]:
                c = m[st] + (mx and (x ^ o133)) + (my and (y ^ o171))
                if c < nm[ns]:
                    nm[ns] = c
        m = nm
    return min(m)


def layout(symbols, text):
    bit = lambda t: None if t[0] == '-' else (t[0], int(t[1]))
    return symbols, [(bit(w[:2]), bit(w[2:])) for w in text.split()]


LAYOUTS = {
    'Nsc34': layout(2, "P0Q0 P1-- --Q1"), 'Nsc56': layout(3, "P0Q0 --Q1 P1-- --Q2 P2--"),
    'Nsc78': layout(4, "P0Q0 P1-- Q1-- P2-- --Q2 P3-- --Q3"), 'Nsc23': layout(3, "P0Q0 --Q1 P1Q2 --P2"),
    'Nsc34Dvb': layout(2, "P0Q0 Q1-- --P1"), 'Nsc23Dvb': layout(3, "P0Q0 Q1-- Q2P1 P2--"),
    'Nsc56Dvb': layout(3, "P0Q0 Q1-- --P1 Q2-- --P2"), 'Nsc78Dvb': layout(4, "P0Q0 Q1-- P1-- Q2-- --P2 Q3-- --P3"),
}
THRESHOLD_PHASES = {'Nsc34': (400, 2), 'Nsc56': (290, 3), 'Nsc78': (145, 4), 'Nsc23': (400, 3),
                    'Nsc34Dvb': (400, 2), 'Nsc23Dvb': (500, 3), 'Nsc56Dvb': (290, 3), 'Nsc78Dvb': (145, 4)}
TRIALS = {  # (detector, OQPSK): rounds of (P, Q, result)
    ('Nsc34', 0): [[("A", "B", 1), ("!B", "A", 1)]],
    ('Nsc34', 1): [[("A", "B", 5), ("!B'", "A", 5), ("B'", "A", 1), ("!A", "B", 1), ("A", "B'", 1),
                    ("!B", "A", 1), ("!B", "!A", 5), ("!A", "B'", 5)]],
    ('Nsc78', 0): [[("A", "B", 3), ("!B", "A", 3), ("B", "A", 1), ("!A", "B", 1)]],
    ('Nsc78', 1): [[("A", "B", 7), ("!B'", "A", 7), ("B'", "A", 5), ("!A", "B", 5), ("A", "B'", 3),
                    ("!B", "A", 3), ("!B", "!A", 1), ("!A", "B'", 1)]],
}
for _d in ('Nsc56', 'Nsc23'):
    TRIALS[(_d, 0)] = TRIALS[(_d, 1)] = [[("A", "B", 3), ("!B", "A", 3)], [("B", "A", 3), ("!A", "B", 3)]]
for _d in ('Nsc34Dvb', 'Nsc23Dvb', 'Nsc56Dvb', 'Nsc78Dvb'):
    TRIALS[(_d, 0)] = TRIALS[(_d, 1)] = [[("A", "B", 3), ("!B", "A", 3)], [("B", "A", 1), ("!A", "B", 1)]]


def reader(name, A, B):
    inv = name.startswith('!')
    n = name.lstrip('!')
    src = A if n[0] == 'A' else B
    late = n.endswith("'")
    return (lambda k: (src[k - 1] if late else src[k]) ^ inv), late


def metric(det, p, q, s, A, B):
    per, lay = LAYOUTS[det]
    P, lp = reader(p, A, B)
    Q, lq = reader(q, A, B)
    j = s + (1 if lp or lq else 0)
    steps = []
    while len(steps) < 8192:
        for xs, ys in lay:
            get = lambda b: (0, 0) if b is None else ((P if b[0] == 'P' else Q)(j + b[1]), 1)
            (x, mx), (y, my) = get(xs), get(ys)
            steps.append((x, mx, y, my))
        j += per
    return viterbi(steps[:8192])


def detect(det, A, B, oqpsk):
    threshold, phases = THRESHOLD_PHASES[det]
    for rnd in TRIALS[(det, oqpsk)]:
        for s in range(phases):
            for p, q, r in rnd:
                m = metric(det, p, q, s, A, B)
                if m < threshold:
                    return r, (p, q, s, m)
    return 0, None


def streams(det, p, q, s, seed=99):
    """A and B on which (p, q) reads the clean code from phase s on (one later with a delayed stream)."""
    per, lay = LAYOUTS[det]
    first = s + (1 if p.endswith("'") or q.endswith("'") else 0)
    rnd = random.Random(seed)
    groups = N // per + 2
    o171, o133 = encode([rnd.getrandbits(1) for _ in range(groups * len(lay))])
    arm = {'P': [rnd.getrandbits(1) for _ in range(N + 2)], 'Q': [rnd.getrandbits(1) for _ in range(N + 2)]}
    for g in range(groups):
        for t, (xs, ys) in enumerate(lay):
            for b, v in ((xs, o133[g * len(lay) + t]), (ys, o171[g * len(lay) + t])):
                if b is not None and first + g * per + b[1] < N + 2:
                    arm[b[0]][first + g * per + b[1]] = v
    out = {'A': [0] * (N + 2), 'B': [0] * (N + 2)}
    for name, bits in ((p, arm['P']), (q, arm['Q'])):
        n = name.lstrip('!')
        late = 1 if n.endswith("'") else 0
        for k in range(late, N + 1):
            out[n[0]][k - late] = bits[k] ^ name.startswith('!')
    return out['A'][:N], out['B'][:N]


CASES = [  # detector, OQPSK, P, Q, phase
    ('Nsc34', 0, "A", "B", 0), ('Nsc34', 0, "!B", "A", 1), ('Nsc34', 0, "B", "A", 1), ('Nsc34', 0, "!A", "B", 1),
    ('Nsc34', 0, "A", "B'", 1), ('Nsc34', 0, "!B'", "A", 1),
    ('Nsc34', 1, "A", "B", 0), ('Nsc34', 1, "!B'", "A", 1), ('Nsc34', 1, "B'", "A", 0), ('Nsc34', 1, "!A", "B", 1),
    ('Nsc34', 1, "A", "B'", 0), ('Nsc34', 1, "!B", "A", 1), ('Nsc34', 1, "!B", "!A", 0),
    ('Nsc34', 1, "!A", "B'", 1), ('Nsc34', 1, "B", "A", 1),
    ('Nsc78', 0, "A", "B", 0), ('Nsc78', 0, "!B", "A", 1), ('Nsc78', 0, "B", "A", 2), ('Nsc78', 0, "!A", "B", 3),
    ('Nsc78', 0, "A", "B'", 3), ('Nsc78', 0, "!B'", "A", 3),
    ('Nsc78', 1, "A", "B", 0), ('Nsc78', 1, "!B'", "A", 1), ('Nsc78', 1, "B'", "A", 2), ('Nsc78', 1, "!A", "B", 3),
    ('Nsc78', 1, "A", "B'", 0), ('Nsc78', 1, "!B", "A", 1), ('Nsc78', 1, "!B", "!A", 2),
    ('Nsc78', 1, "!A", "B'", 3), ('Nsc78', 1, "B", "A", 3),
    ('Nsc56', 0, "A", "B", 0), ('Nsc56', 0, "!B", "A", 1), ('Nsc56', 0, "B", "A", 2), ('Nsc56', 0, "!A", "B", 0),
    ('Nsc56', 1, "A", "B", 2),
    ('Nsc23', 0, "A", "B", 0), ('Nsc23', 0, "!B", "A", 1), ('Nsc23', 0, "B", "A", 2), ('Nsc23', 0, "!A", "B", 0),
    ('Nsc23', 0, "A", "B'", 2), ('Nsc23', 0, "B'", "A", 2),
    ('Nsc34Dvb', 0, "A", "B", 0), ('Nsc34Dvb', 0, "!B", "A", 1), ('Nsc34Dvb', 0, "B", "A", 0),
    ('Nsc34Dvb', 0, "!A", "B", 1), ('Nsc34Dvb', 1, "!A", "B", 1), ('Nsc34Dvb', 0, "A", "B'", 1),
    ('Nsc34Dvb', 0, "!B'", "A", 1),
    ('Nsc23Dvb', 0, "A", "B", 0), ('Nsc23Dvb', 0, "!B", "A", 1), ('Nsc23Dvb', 0, "B", "A", 2),
    ('Nsc23Dvb', 0, "!A", "B", 0), ('Nsc23Dvb', 0, "A", "B'", 2), ('Nsc23Dvb', 0, "!B'", "A", 2),
    ('Nsc56Dvb', 0, "A", "B", 0), ('Nsc56Dvb', 0, "!B", "A", 1), ('Nsc56Dvb', 0, "B", "A", 2),
    ('Nsc56Dvb', 0, "!A", "B", 0),
    ('Nsc78Dvb', 0, "A", "B", 0), ('Nsc78Dvb', 0, "!B", "A", 1), ('Nsc78Dvb', 0, "B", "A", 2),
    ('Nsc78Dvb', 0, "!A", "B", 3), ('Nsc78Dvb', 1, "B", "A", 3), ('Nsc78Dvb', 0, "A", "B'", 3),
    ('Nsc78Dvb', 0, "!B'", "A", 3),
]


def run(case):
    det, oqpsk, p, q, s = case
    A, B = streams(det, p, q, s)
    return case, detect(det, A, B, oqpsk)


if __name__ == '__main__':
    with Pool() as pool:
        for (det, oqpsk, p, q, s), (r, how) in pool.imap(run, CASES):
            print(f"{det:9} {'OQPSK' if oqpsk else 'QPSK '} ({p}, {q}) phase {s}: {r}  taken by {how}")
