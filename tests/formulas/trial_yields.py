#!/usr/bin/env python3
"""Writes trial_yields.txt: the trial yields the published solving method takes for the yield
of three regular bonds (formula 7) at a target price, worked out here on its own.

The price is formula 7 term by term, a power per payment:
    P = sum_{K=1..N} cpn / (1 + y/M)^(K - 1 + DSC/E) + RV / (1 + y/M)^(N - 1 + DSC/E)
        - cpn A/E,           cpn = 100 R / M.
The yield is bracketed from 4 % and 7 %, widening by 1.6 at the end whose difference is
smaller in size, then refined by Brent's method to 1e-12 (relative part 2 * 3e-12 of the
yield, at most 100 iterations), starting from the differences the bracketing left at the two
ends. Run: python3 trial_yields.py > trial_yields.txt
"""


def price(b, y):
    cpn = 100.0 * b["R"] / b["M"]
    f = b["DSC"] / b["E"]
    g = 1.0 + y / b["M"]
    value = sum(cpn / g ** (k - 1 + f) for k in range(1, b["N"] + 1))
    value += b["RV"] / g ** (b["N"] - 1 + f)
    return value - cpn * b["A"] / b["E"]


def solve(b, target):
    trials = []

    def diff(y):
        trials.append(y)
        return price(b, y) - target

    x1, x2 = 0.04, 0.07
    f1, f2 = diff(x1), diff(x2)
    for _ in range(50):
        if f1 * f2 < 0.0:
            break
        if abs(f1) < abs(f2):
            x1 += 1.6 * (x1 - x2)
            f1 = diff(x1)
        else:
            x2 += 1.6 * (x2 - x1)
            f2 = diff(x2)
    else:
        raise SystemExit("not bracketed")
    bracketing = len(trials)

    tol, eps = 1e-12, 3e-12
    a, b_, c = x1, x2, x2
    fa, fb = f1, f2
    fc = fb
    d = e = 0.0
    for _ in range(100):
        if (fb > 0.0 and fc > 0.0) or (fb < 0.0 and fc < 0.0):
            c, fc = a, fa
            e = d = b_ - a
        if abs(fc) < abs(fb):
            a, b_, c = b_, c, b_
            fa, fb, fc = fb, fc, fb
        tol1 = 2.0 * eps * abs(b_) + 0.5 * tol
        xm = 0.5 * (c - b_)
        if abs(xm) <= tol1 or fb == 0.0:
            return trials, bracketing, b_
        if abs(e) >= tol1 and abs(fa) > abs(fb):
            s = fb / fa
            if a == c:
                p = 2.0 * xm * s
                q = 1.0 - s
            else:
                q = fa / fc
                r = fb / fc
                p = s * (2.0 * xm * q * (q - r) - (b_ - a) * (r - 1.0))
                q = (q - 1.0) * (r - 1.0) * (s - 1.0)
            if p > 0.0:
                q = -q
            p = abs(p)
            if 2.0 * p < min(3.0 * xm * q - abs(tol1 * q), abs(e * q)):
                e = d
                d = p / q
            else:
                d = xm
                e = d
        else:
            d = xm
            e = d
        a, fa = b_, fb
        b_ += d if abs(d) > tol1 else (abs(tol1) if xm > 0.0 else -abs(tol1))
        fb = price(b, b_) - target
        trials.append(b_)
    raise SystemExit("too many iterations")


BONDS = [
    ("ten-year, inside the first range", dict(M=2, R=0.055, RV=100.0, E=180, A=30, DSC=150, N=20), 0.055),
    ("ten-year, deep discount", dict(M=2, R=0.055, RV=100.0, E=180, A=30, DSC=150, N=20), 0.2),
    ("five-year monthly, premium", dict(M=12, R=0.03, RV=100.0, E=30, A=10, DSC=20, N=60), -0.01),
]

print("# label | M R RV E A DSC N | target price | trials of the bracketing | yield | trial yields")
for label, b, y in BONDS:
    target = price(b, y)
    trials, bracketing, found = solve(b, target)
    print(label)
    print(b["M"], repr(b["R"]), repr(b["RV"]), b["E"], b["A"], b["DSC"], b["N"])
    print(repr(target))
    print(bracketing)
    print(repr(found))
    print(" ".join(repr(t) for t in trials))
