#!/usr/bin/env python3
"""Works out the viewer's normal table and the vertices of its paints, independently of the C++ code.

Python floats are doubles. A float32 sum, product, quotient or square root, done in double and
rounded once to float32, is the correctly rounded float32 result, so each step below is exactly
one IEEE single-precision step. Run it from this folder to rewrite the .txt files beside it.
check_orders.py, beside it, checks that the tests' inputs tell each documented order of
operations from the others.
"""
import math
import random
import struct


def f32(x):
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:  # rounds beyond the largest float
        return math.copysign(math.inf, x)


def from_bits(pattern):
    return struct.unpack('<f', struct.pack('<I', pattern))[0]


def bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def add(a, b):
    return tuple(f32(p + q) for p, q in zip(a, b))


def dot(a, b):
    p, q, s = (f32(u * v) for u, v in zip(a, b))
    return f32(f32(p + q) + s)


def length(v):
    return f32(math.sqrt(dot(v, v)))


def normalize(v):
    n = length(v)
    if n == 0.0:
        return v
    r = f32(1.0 / n)
    return tuple(f32(c * r) for c in v)


SEEDS = [(0.0, 1.0, 0.0), (0.0, -1.0, 0.0), (0.0, 0.0, 1.0),
         (0.0, 0.0, -1.0), (1.0, 0.0, 0.0), (-1.0, 0.0, 0.0)]
FACES = [(0, 0, 2, 4), (1, 2, 5, 0), (2, 3, 4, 0), (3, 5, 0, 3),
         (4, 1, 2, 4), (5, 1, 2, 5), (6, 4, 1, 3), (7, 1, 3, 5)]


def split(table, code, a, b, c, shift):
    """recursiveBuildNormalTable on a dict of slots, step for step."""
    if shift > 11:
        return
    shift += 3
    ab, ac, bc = code + (1 << shift), code + (2 << shift), code + (3 << shift)
    table[ab] = normalize(add(table[a], table[b]))
    table[ac] = normalize(add(table[a], table[c]))
    table[bc] = normalize(add(table[b], table[c]))
    split(table, code, a, ab, ac, shift)
    split(table, ab, ab, bc, b, shift)
    split(table, ac, ac, c, bc, shift)
    split(table, bc, bc, ab, ac, shift)


def build_table():
    table = dict(enumerate(SEEDS))
    for face in FACES:
        split(table, *face, 0)
    return table


# One triangle split by a direct call: its corners sit in the last three slots, which no call of
# these reaches, so no store lands on a corner before it is read.
SPLIT_CORNERS = {65533: (0.6, 0.8, 0.0), 65534: (0.0, 0.6, -0.8), 65535: (-0.8, 0.0, 0.6)}
SPLIT_CASES = [(shift, 0) for shift in (-3, -2, -1)] + [(shift, 5) for shift in range(8, 14)]


def split_once(shift, code):
    table = {slot: tuple(f32(c) for c in v) for slot, v in SPLIT_CORNERS.items()}
    split(table, code, 65533, 65534, 65535, shift)
    return table


def paint_vertices(n):
    outer = [f32(c * 100.0) for c in n]
    inner = [f32(c * 0.8) for c in outer]  # the product stays in double until it is rounded
    outer[2] = f32(outer[2] + 40.0)
    inner[2] = f32(inner[2] + 40.0)
    return outer, inner


def is_drawn(n):
    return not (n[0] == 0.0 and n[1] == 0.0 and n[2] == 0.0)  # a NaN compares unequal


# Slot contents for the paint over an arbitrary table, each kind with what it tests.
def plain(rng):  # any direction and length, so normalising rounds
    return tuple(rng.choice((-1, 1)) * 2.0 ** rng.uniform(-6, 6) for _ in range(3))


def signed_zeros(rng):  # compares equal to zero though its bits are not all clear
    v = [rng.choice((0.0, -0.0)) for _ in range(3)]
    v[rng.randrange(3)] = -0.0
    return tuple(v)


def with_nan(rng):  # a NaN compares non-zero, wherever it stands
    v = [rng.choice((0.0, -0.0, 1.5)) for _ in range(3)]
    v[rng.randrange(3)] = from_bits(rng.choice((0x7FC00000, 0xFFC00000, 0x7FC12345)))
    return tuple(v)


def tiny(rng):  # every square underflows: Normalize returns it unchanged, non-zero
    v = [rng.choice((0.0, -0.0)) for _ in range(3)]
    v[rng.randrange(3)] = rng.choice((-1, 1)) * rng.choice((1e-23, 3e-30, 1e-40, 1.4e-45))
    return tuple(v)


def huge(rng):  # the length is infinite, so the normalised value is zero: nothing is drawn
    v = [rng.choice((0.0, -0.0, 3.0, -0.25)) for _ in range(3)]
    v[rng.randrange(3)] = rng.choice((-1, 1)) * rng.choice((1e20, 3e25))
    return tuple(v)


def infinite(rng):  # infinity times a zero reciprocal is NaN: drawn
    v = [rng.choice((0.0, 1.0, -2.0)) for _ in range(3)]
    v[rng.randrange(3)] = rng.choice((math.inf, -math.inf))
    return tuple(v)


def one_axis(rng):  # only one word of the slot is non-zero
    v = [0.0, 0.0, 0.0]
    v[rng.randrange(3)] = rng.choice((-1, 1)) * 2.0 ** rng.uniform(-3, 3)
    return tuple(v)


def empty(rng):
    return (0.0, 0.0, 0.0)


def drawn_value(rng):
    """A component that makes a slot drawn on its own: ordinary, NaN, too small to normalise, or infinite."""
    return rng.choice((rng.choice((-1, 1)) * 2.0 ** rng.uniform(-6, 6), from_bits(0xFFC00000), -1e-23,
                       1.4e-45, math.inf))


def only_word(rng, word):  # the slot's one non-zero word is x (0) or z (2), the rest signed zeros
    v = [rng.choice((0.0, -0.0)) for _ in range(3)]
    v[word] = drawn_value(rng)
    return tuple(v)


def undrawn(rng):  # non-zero bits, nothing to draw
    return rng.choice((empty, signed_zeros, huge))(rng)


ANY_KIND = [(plain, 30), (empty, 25), (signed_zeros, 12), (with_nan, 8), (tiny, 7), (huge, 8),
            (infinite, 4), (one_axis, 6)]


def any_kind(rng):
    return rng.choices([kind for kind, _ in ANY_KIND], [weight for _, weight in ANY_KIND])[0](rng)


def mixed_table():
    """A table that a scan in blocks of any size must read whole.

    Every power of two p ends one block and starts the next for every block size up to p. The slot
    p - 1 has only its last word (z) set and p only its first (x), each an ordinary value, a NaN, a
    value too small to normalise or an infinity, and the slots beside them hold nothing to draw
    (signed zeros and values that normalise to zero among them); so for block sizes below p / 4,
    p - 1 is alone in its block and p nearly so. The same stands at the first and last slot of the
    table and at the ends of the first blocks of odd sizes. One stretch of mixed content longer
    than 4,096 slots puts a slot of every kind at every position within a block.
    """
    rng = random.Random(11)
    table = {}
    boundaries = {0, 65536} | {1 << k for k in range(1, 16)}
    for size in (3, 5, 7, 9, 15, 17, 31, 33, 63, 65, 127, 129, 255, 257, 511, 513, 1023, 1025,
                 2047, 2049, 4095, 4097):
        boundaries |= {size, 2 * size, 65536 - 65536 % size}
    ends = {p - 1 for p in boundaries if p > 0}
    starts = {p for p in boundaries if p < 65536}
    for slot in sorted(ends | starts):
        for neighbour in (slot - 1, slot + 1):
            if 0 <= neighbour < 65536 and neighbour not in ends | starts:
                table[neighbour] = undrawn(rng)
    for slot in sorted(ends):
        table[slot] = only_word(rng, 2)
    for slot in sorted(starts - ends):
        table[slot] = only_word(rng, 0)
    for slot in range(40960, 40960 + 4096 + 37):
        table[slot] = any_kind(rng)
    table = {slot: tuple(f32(c) for c in v) for slot, v in table.items()}
    return {slot: v for slot, v in table.items() if any(bits(c) for c in v)}


def hex3(v):
    return ' '.join('%08X' % bits(c) for c in v)


def hex3_any_nan(v):
    """As hex3, but every NaN as 7FC00000, which the tests read as any NaN."""
    return ' '.join('7FC00000' if math.isnan(c) else '%08X' % bits(c) for c in v)


def write_slots(out, table):
    for slot in sorted(table):
        out.write('%d %s\n' % (slot, hex3(table[slot])))


def write_vertices(out, table):
    for slot in sorted(table):
        n = normalize(table[slot])
        if is_drawn(n):
            outer, inner = paint_vertices(n)
            out.write('%d %s %s\n' % (slot, hex3_any_nan(outer), hex3_any_nan(inner)))


def main():
    table = build_table()
    with open('normal_table.txt', 'w') as out:
        out.write('# slot x y z, float32 bit patterns, every non-empty slot in ascending order\n')
        write_slots(out, table)
    with open('paint_vertices.txt', 'w') as out:
        out.write('# slot, outer x y z, inner x y z: float32 bit patterns in the order a paint sends them\n')
        write_vertices(out, table)
    with open('recursive_build.txt', 'w') as out:
        out.write('# One direct call of recursiveBuildNormalTable(code, 65533, 65534, 65535, shift) on a clear\n'
                  '# table holding only the three corners; per call, every slot left non-zero: slot x y z.\n')
        for shift, code in SPLIT_CASES:
            out.write('[shift %d code %d]\n' % (shift, code))
            write_slots(out, split_once(shift, code))
    mixed = mixed_table()
    with open('mixed_table.txt', 'w') as out:
        out.write('# slot x y z: every slot of a mixed table that is not (+0, +0, +0)\n')
        write_slots(out, mixed)
    with open('mixed_paint_vertices.txt', 'w') as out:
        out.write('# slot, outer x y z, inner x y z of every line a paint of mixed_table.txt draws, in order;\n'
                  '# 7FC00000 stands for any NaN\n')
        write_vertices(out, mixed)


if __name__ == '__main__':
    main()
