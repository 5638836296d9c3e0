#!/usr/bin/env python3
"""Checks that the tests' inputs tell every documented order of operations from its alternatives.

For each function that documents an order, this works out the documented result and the results
of the orders a compiler or a rewrite could plausibly give instead (another grouping, a fused
multiply-add, a wider intermediate, a division for a reciprocal, ...) on the inputs the C++ tests
use. Every alternative must differ in at least one bit on at least one input; the script says
which alternatives no input tells apart and exits with status 1 if there is one. Add has no
alternative: each component is one addition, and a double sum rounded once is the same float.
"""
import math
import sys
from fractions import Fraction

from make_reference import bits, build_table, f32, mixed_table, normalize as viewer_normalize, paint_vertices


def round32(exact):
    """An exact rational rounded once to float32, ties to even, as a fused operation rounds."""
    exact = Fraction(exact)
    if exact == 0:
        return 0.0
    magnitude = abs(exact)
    exponent = magnitude.numerator.bit_length() - magnitude.denominator.bit_length()
    while Fraction(2) ** exponent > magnitude:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= magnitude:
        exponent += 1
    step = Fraction(2) ** (max(exponent, -126) - 23)
    units, rest = divmod(magnitude / step, 1)
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and units % 2 == 1):
        units += 1
    value = units * step
    result = math.inf if value >= Fraction(2) ** 128 else float(value)
    return -result if exact < 0 else result


def fma(a, b, c):
    if not all(math.isfinite(v) for v in (a, b, c)):
        return f32(a * b + c)  # infinities and NaNs come out as without fusing
    return round32(Fraction(a) * Fraction(b) + Fraction(c))


def key(values):
    """Bit patterns of a result, any NaN as one pattern."""
    if not isinstance(values, (tuple, list)):
        values = (values,)
    return tuple('NaN' if isinstance(v, float) and math.isnan(v) else
                 (v if isinstance(v, int) else '%08X' % bits(v)) for v in values)


def floats(*values):
    return tuple(f32(v) for v in values)


# ---- viewer: DotProduct, Length, Normalize ----------------------------------------------------

def dot_orders(a, b):
    (ax, ay, az), (bx, by, bz) = a, b
    p, q, s = f32(ax * bx), f32(ay * by), f32(az * bz)
    t = f32(p + q)
    return {
        'documented': f32(t + s),
        'p + (q + s)': f32(p + f32(q + s)),
        '(p + s) + q': f32(f32(p + s) + q),
        'x product fused into the first sum': f32(fma(ax, bx, q) + s),
        'y product fused into the first sum': f32(fma(ay, by, p) + s),
        'z product fused into the last sum': fma(az, bz, t),
        'fused chain x, y, z': fma(az, bz, fma(ay, by, p)),
        'fused chain y, x, z': fma(az, bz, fma(ax, bx, q)),
        'sums in double': f32((p + q) + s),
        'all in double': f32((ax * bx + ay * by) + az * bz),
    }


def length_orders(v):
    orders = {name: f32(math.sqrt(d)) if d >= 0 else math.nan for name, d in dot_orders(v, v).items()}
    orders['float root of a double dot product'] = f32(math.sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]))
    return orders


def normalize_orders(v):
    def by_reciprocal(length):
        if length == 0.0:
            return v
        r = f32(1.0 / length)
        return tuple(f32(c * r) for c in v)

    orders = {name: by_reciprocal(length) for name, length in length_orders(v).items()}
    length = length_orders(v)['documented']
    if length != 0.0:
        orders['divide each component'] = tuple(f32(c / length) for c in v)
        orders['multiply by the double reciprocal'] = tuple(f32(c * (1.0 / length)) for c in v)
        orders['double reciprocal of the double root'] = tuple(
            f32(c * (1.0 / math.sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]))) for c in v)
    return orders


# ---- viewer: the paint's points ---------------------------------------------------------------

def paint_orders(slot):
    n = viewer_normalize(slot)
    outer, inner = paint_vertices(n)
    result = {'documented': tuple(outer) + tuple(inner)}

    def variant(outer_of, inner_of):
        o = [f32(c * 100.0) for c in n]
        i = inner_of(o)
        return tuple(outer_of(o)) + tuple(i)

    plain_outer = lambda o: o[:2] + [f32(o[2] + 40.0)]
    offset = lambda i: i[:2] + [f32(i[2] + 40.0)]
    result['inner scaled in float'] = variant(plain_outer, lambda o: offset([f32(c * f32(0.8)) for c in o]))
    result['inner scaled from n by 80'] = variant(plain_outer, lambda o: offset([f32(c * 80.0) for c in n]))
    result['inner scaled after the offset'] = variant(
        plain_outer, lambda o: [f32(o[0] * 0.8), f32(o[1] * 0.8), f32(f32(o[2] + 40.0) * 0.8)])
    result['inner offset added in double'] = variant(
        plain_outer, lambda o: [f32(o[0] * 0.8), f32(o[1] * 0.8), f32(o[2] * 0.8 + 40.0)])
    result['outer offset fused'] = variant(lambda o: o[:2] + [fma(n[2], 100.0, 40.0)],
                                           lambda o: offset([f32(c * 0.8) for c in o]))
    result['outer offset added in double'] = variant(lambda o: o[:2] + [f32(n[2] * 100.0 + 40.0)],
                                                     lambda o: offset([f32(c * 0.8) for c in o]))
    return result


# ---- viewer: the noise functions --------------------------------------------------------------

WX, WY, WZ, C = f32(0.13), f32(0.23), f32(0.33), f32(0.43)


def noise_orders(x, y, z):
    p, q, t = f32(x * WX), f32(y * WY), f32(z * WZ)
    orders = {
        'documented': f32(f32(f32(p + q) + t) + C),
        '(x + (y + z)) + c': f32(f32(p + f32(q + t)) + C),
        '((x + z) + y) + c': f32(f32(f32(p + t) + q) + C),
        '(x + y) + (z + c)': f32(f32(p + q) + f32(t + C)),
        'x + (y + (z + c))': f32(p + f32(q + f32(t + C))),
        'y fused into the first sum': f32(f32(fma(y, WY, p) + t) + C),
        'z fused into its sum': f32(fma(z, WZ, f32(p + q)) + C),
        'fused chain': f32(fma(z, WZ, fma(y, WY, p)) + C),
        'all in double, float weights': f32(((x * WX + y * WY) + z * WZ) + C),
        'all in double, double weights': f32(((x * 0.13 + y * 0.23) + z * 0.33) + 0.43),
        'one rounding of the exact sum': round32(Fraction(x) * Fraction(WX) + Fraction(y) * Fraction(WY)
                                                 + Fraction(z) * Fraction(WZ) + Fraction(C)),
    }
    for name, (u, v, w) in {'weights on y, x, z': (y, x, z), 'weights on x, z, y': (x, z, y),
                            'weights on z, y, x': (z, y, x), 'weights on y, z, x': (y, z, x),
                            'weights on z, x, y': (z, x, y)}.items():
        orders[name] = f32(f32(f32(f32(u * WX) + f32(v * WY)) + f32(w * WZ)) + C)
    return orders


DIVISORS = (f32(0.213), f32(0.123), f32(0.133))


def noise3_orders(x, y, z):
    n = noise_orders(x, y, z)
    documented = n['documented']
    orders = {name: tuple(f32(value / d) for d in DIVISORS) for name, value in n.items()}
    orders['multiply by float reciprocals'] = tuple(f32(documented * f32(1.0 / d)) for d in DIVISORS)
    orders['divide by double constants'] = tuple(f32(documented / d) for d in (0.213, 0.123, 0.133))
    return orders


# ---- sketch: vec3::normalize and the end of a normal ------------------------------------------

def sketch_normalize_orders(v):
    x, y, z = v
    xx, yy, zz = f32(x * x), f32(y * y), f32(z * z)
    sums = {
        'documented': f32(f32(xx + yy) + zz),
        'x + (y + z)': f32(xx + f32(yy + zz)),
        '(x + z) + y': f32(f32(xx + zz) + yy),
        'y square fused into the first sum': f32(fma(y, y, xx) + zz),
        'z square fused into the last sum': fma(z, z, f32(xx + yy)),
        'fused chain': fma(z, z, fma(y, y, xx)),
        'sum of squares in double': (x * x + y * y) + z * z,
    }

    def scaled(s, reciprocal):
        return tuple(f32(c * reciprocal(s)) for c in v)

    def float_reciprocal(s):
        root = math.sqrt(s) if s >= 0 else math.nan
        return f32(1.0 / root) if root != 0 else math.inf

    orders = {name: scaled(s, float_reciprocal) for name, s in sums.items()}
    s = sums['documented']
    if s > 0 and math.isfinite(s):
        orders['float root, float reciprocal'] = scaled(s, lambda t: f32(1.0 / f32(math.sqrt(t))))
        orders['divide each component by the float length'] = tuple(f32(c / f32(math.sqrt(s))) for c in v)
        orders['multiply by the double reciprocal'] = scaled(s, lambda t: 1.0 / math.sqrt(t))
    return orders


def end_orders(start, component):
    product = f32(50.0 * component)
    return {
        'documented': int(f32(start + product)),
        'all in double': int(start + 50.0 * component),
        'fused': int(fma(50.0, component, start)),
        'product in double, sum rounded to float': int(f32(start + 50.0 * component)),
        'rounded, not truncated': round(f32(start + product)),
        'each term truncated': int(start) + int(product),
    }


# ---- the inputs of the C++ tests --------------------------------------------------------------

def table_slots():
    return [table[slot] for table in (build_table(), mixed_table()) for slot in sorted(table)]


CHECKS = [
    ('DotProduct', lambda case: dot_orders(*case), [
        (floats(1, 2, 3), floats(4, 5, 6)),
        (floats(10000, 10000, 1), floats(10000, -10000, 1)),
        (floats(3.3, -0.9, -0.9), floats(3.3, -0.9, -0.9)),
        (floats(0.1, 0.2, 0.3), floats(0.1, 0.2, 0.3)),
    ]),
    ('Length', lambda case: length_orders(case), [
        floats(3, 4, 0), floats(1, 1, 1), floats(5, 5, 0), floats(0.1, 0.2, 0.3), floats(3.3, -0.9, -0.9),
    ]),
    ('Normalize', lambda case: normalize_orders(case), [
        floats(3, 4, 0), floats(5, 5, 0), floats(1, 1, 1), floats(0.1, 0.2, 0.3), floats(0, -1, 0),
        floats(0, 0.70710677, 0.70710677), floats(-9.6, -5.1, -4.8),
    ]),
    ('perlinNoise', lambda case: noise_orders(*case), [
        floats(0, 0, 0), floats(1, 0, 0), floats(0, 1, 0), floats(0, 0, 1), floats(1, 1, 1), floats(-5, -5, -1),
        floats(3.3, -5, 3.3), floats(1, 2, 3),
    ]),
    ('perlinNoise3', lambda case: noise3_orders(*case), [
        floats(0, 0, 0), floats(-5, 2, 2), floats(1, 2, 3), floats(-0.36, -0.55, -0.82),
    ]),
    ('vec3::normalize', lambda case: sketch_normalize_orders(case), [
        floats(-0.5, -0.5, 0), floats(0, 1, 0), floats(0.5, -0.5, 0), floats(3, 4, 0), floats(0, 0, -1),
        floats(5, 5, 0), floats(3.3, -0.9, -0.9), floats(0.12, -0.2, 0.25), floats(-0.75, 0.95, -2.1),
    ]),
    ('end of a normal', lambda case: end_orders(*case), [
        (100.0, f32(-0.70710677)), (220.0, 1.0), (250.0, f32(0.70710677)), (100.0, f32(-0.70000011)),
        (10.0, f32(-0.51)),
    ]),
]


def check(name, orders_of, cases):
    caught = {}
    for case in cases:
        orders = orders_of(case)
        documented = key(orders['documented'])
        for alternative, result in orders.items():
            if alternative == 'documented':
                continue
            caught.setdefault(alternative, [])
            if key(result) != documented:
                caught[alternative].append(case)
    missed = [alternative for alternative, by in caught.items() if not by]
    print('%s: %d alternatives, %s' % (name, len(caught), 'all told apart' if not missed else 'missed:'))
    for alternative in missed:
        print('    ' + alternative)
    return not missed


def main():
    results = [check(*entry) for entry in CHECKS]
    results.append(check('the paint\'s points', paint_orders, table_slots()))
    sys.exit(0 if all(results) else 1)


if __name__ == '__main__':
    main()
