#!/usr/bin/env python3
"""Works out the viewer's normal table and the vertices of one paint, independently of the C++ code.

Python floats are doubles. A float32 sum or product, done in double and rounded once to float32, is
the correctly rounded float32 result, so each step below is exactly one IEEE single-precision step.
Run it from this folder to rewrite normal_table.txt and paint_vertices.txt.
"""
import math
import struct


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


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


def build_table():
    table = dict(enumerate(SEEDS))

    def split(code, a, b, c, shift):
        if shift > 11:
            return
        shift += 3
        ab, ac, bc = code + (1 << shift), code + (2 << shift), code + (3 << shift)
        table[ab] = normalize(add(table[a], table[b]))
        table[ac] = normalize(add(table[a], table[c]))
        table[bc] = normalize(add(table[b], table[c]))
        split(code, a, ab, ac, shift)
        split(ab, ab, bc, b, shift)
        split(ac, ac, c, bc, shift)
        split(bc, bc, ab, ac, shift)

    for face in FACES:
        split(*face, 0)
    return table


def paint_vertices(n):
    outer = [f32(c * 100.0) for c in n]
    inner = [f32(c * 0.8) for c in outer]  # the product stays in double until it is rounded
    outer[2] = f32(outer[2] + 40.0)
    inner[2] = f32(inner[2] + 40.0)
    return outer, inner


def hex3(v):
    return ' '.join('%08X' % bits(c) for c in v)


def main():
    table = build_table()
    with open('normal_table.txt', 'w') as out:
        out.write('# slot x y z, float32 bit patterns, every non-empty slot in ascending order\n')
        for slot in sorted(table):
            out.write('%d %s\n' % (slot, hex3(table[slot])))
    with open('paint_vertices.txt', 'w') as out:
        out.write('# slot, outer x y z, inner x y z: float32 bit patterns in the order a paint sends them\n')
        for slot in sorted(table):
            outer, inner = paint_vertices(normalize(table[slot]))
            out.write('%d %s %s\n' % (slot, hex3(outer), hex3(inner)))


if __name__ == '__main__':
    main()
