#!/usr/bin/env python3
"""Writes FxRollReference.h: effect rolls for fixed generator states and seeds, worked out here on their own
(single-precision arithmetic emulated with struct), so that the C++ tests compare the rolls with values that
do not come from the code under test.

    python3 tests/processor/randomizer/make_fx_roll_reference.py > tests/processor/randomizer/FxRollReference.h
    clang-format -i tests/processor/randomizer/FxRollReference.h
"""

import math
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def fmt(x):
    # Nine significant digits name a single-precision value exactly.
    text = "%.9g" % f32(x)
    if "e" not in text and "." not in text:
        text += ".0"
    return text + "f"


class Rng:
    def __init__(self, state):
        self.state = state & 0xFFFFFFFF
        self.draws = 0

    def step(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        self.draws += 1
        return x

    def unit(self):
        return f32((self.step() >> 8) * 2.0 ** -24)


def powf(base, exponent):
    return f32(math.pow(f32(base), f32(exponent)))


def ranged(rng, lo, hi, curve=1.0):
    lo, hi = f32(lo), f32(hi)
    u = rng.unit()
    shaped = u if curve == 1.0 else powf(u, curve)
    return f32(lo + f32(f32(hi - lo) * shaped))


def exp_ranged(rng, lo, hi):
    lo, hi = f32(lo), f32(hi)
    ratio = f32(hi / lo)
    return f32(lo * powf(ratio, rng.unit()))


def pick(rng, n):
    return min(int(f32(n * rng.unit())), n - 1)


PATTERNS = [
    "x...x...x...x...", "..x...x...x...x.", "x..x..x.x..x..x.", "x.x.....x.x.....",
    "x.xxx.xxx.xxx.xx", "xxxx..xx..x.xx..", "x.x.x.x.x.x.x.x.", "x..x.x..x..x.x..",
    "xxx.xxx.xxx.xx.x", "x...x..x..x.x...", "xx.x.xx.x.xx.x.x", "x.....x...x.....",
    "x..xx..xx..xx..x", "xxxxxxxx........", "x.x..x.x..x.x..x", "xx..xx..x.x.x.x.",
]

NAMES = ["CAVERNOUS", "CORRODED", "PULSING", "SEASICK", "SHREDDED", "POSSESSED HALL", "UNDERWATER",
         "RADIO FROM HELL", "FROZEN", "GLITCH", "DYING MACHINE"]

FIELDS = ["wrell", "morvane", "ringMix", "ringFreq", "wobble", "distType", "distDrive", "distTone", "distMix",
          "gateDepth", "gateRate", "gatePattern", "delayMix", "delayFeedback", "delayTime", "reverbMix",
          "reverbSize", "cutoff", "resonance", "envAmount"]
WHOLE = {"distType", "gateRate", "delayTime"}

# Which branches a set of rows has taken, to check that the tables reach every draw.
seen = set()


def gate_pattern(rng):
    if rng.unit() < f32(0.75):
        seen.add("pattern from table")
        pattern = list(PATTERNS[pick(rng, 16)])
        if rng.unit() < f32(0.5):
            seen.add("pattern flips")
            for _ in range(pick(rng, 3) + 1):
                p = pick(rng, 16)
                pattern[p] = "." if pattern[p] == "x" else "x"
        if rng.unit() < f32(0.3):
            seen.add("pattern shift")
            shift = pick(rng, 16)
            pattern = pattern[shift:] + pattern[:shift]
        return "".join(pattern)
    seen.add("random pattern")
    density = rng.unit()
    threshold = f32(f32(density * f32(0.45)) + f32(0.3))
    return "".join("x" if threshold > rng.unit() else "." for _ in range(16))


def optional(rng, probability, name, lo, hi, curve=1.0):
    if rng.unit() < f32(probability):
        seen.add(name + " on")
        return ranged(rng, lo, hi, curve)
    seen.add(name + " off")
    return 0.0


def roll_character(rng, character):
    v = {}
    v["wrell"] = ranged(rng, 0, 0.75)
    v["morvane"] = optional(rng, 0.45, "morvane", 0.05, 0.4, 1.4)
    v["ringMix"] = optional(rng, 0.35, "ringMix", 0.05, 0.4)
    d1, d2 = rng.unit(), rng.unit()
    if d1 < f32(0.55):
        seen.add("ringFreq low")
        v["ringFreq"] = f32(f32(8) + f32(f32(62) * d2))
    else:
        seen.add("ringFreq high")
        v["ringFreq"] = f32(f32(90) * powf(f32(13.333333), d2))
    v["wobble"] = optional(rng, 0.5, "wobble", 0.05, 0.6, 1.3)
    v["distType"] = pick(rng, 6)
    v["distDrive"] = optional(rng, 0.5, "distDrive", 0.1, 0.65)
    v["distTone"] = ranged(rng, 0.3, 0.9)
    v["distMix"] = ranged(rng, 0.4, 1)
    v["gateDepth"] = optional(rng, 0.3, "gateDepth", 0.4, 1)
    v["gateRate"] = pick(rng, 4)
    v["gatePattern"] = gate_pattern(rng)
    v["delayMix"] = optional(rng, 0.55, "delayMix", 0.05, 0.4)
    v["delayFeedback"] = ranged(rng, 0.15, 0.75)
    v["delayTime"] = pick(rng, 4)
    v["reverbMix"] = ranged(rng, 0.1, 0.65)
    v["reverbSize"] = ranged(rng, 0.25, 1)
    v["cutoff"] = exp_ranged(rng, 1800, 16000)
    v["resonance"] = ranged(rng, 0, 0.55, 1.4)
    v["envAmount"] = ranged(rng, 0, 0.7, 1.3)

    if character == 0:
        v["reverbMix"] = ranged(rng, 0.45, 0.65)
        v["reverbSize"] = ranged(rng, 0.85, 1)
        v["delayMix"] = ranged(rng, 0.05, 0.3)
        v["distDrive"] = f32(v["distDrive"] * f32(0.4))
        v["morvane"] = f32(v["morvane"] * f32(0.5))
        v["gateDepth"] = 0.0
    elif character == 1:
        v["distType"] = (4, 5, 2)[pick(rng, 3)]
        v["distDrive"] = ranged(rng, 0.4, 0.75)
        v["distTone"] = ranged(rng, 0.3, 0.6)
        v["reverbMix"] = ranged(rng, 0.1, 0.35)
        v["cutoff"] = exp_ranged(rng, 3000, 9000)
    elif character == 2:
        v["gateDepth"] = ranged(rng, 0.7, 1)
        v["gateRate"] = (1, 3, 0, 2)[pick(rng, 4)]
        v["delayMix"] = ranged(rng, 0.1, 0.3)
        v["delayTime"] = 1 if rng.unit() < f32(0.5) else 3
    elif character == 3:
        v["wobble"] = ranged(rng, 0.45, 0.95)
        v["ringMix"] = ranged(rng, 0.15, 0.45)
        v["ringFreq"] = ranged(rng, 12, 45)
        v["wrell"] = ranged(rng, 0.4, 0.85)
        v["distDrive"] = f32(v["distDrive"] * f32(0.5))
    elif character == 4:
        v["distType"] = (2, 0, 3)[pick(rng, 3)]
        v["distDrive"] = ranged(rng, 0.5, 0.8)
        v["morvane"] = ranged(rng, 0.25, 0.5)
        v["cutoff"] = exp_ranged(rng, 4000, 14000)
        v["reverbMix"] = ranged(rng, 0.1, 0.3)
        v["delayMix"] = 0.0
    elif character == 5:
        v["delayMix"] = ranged(rng, 0.25, 0.45)
        v["delayFeedback"] = ranged(rng, 0.5, 0.8)
        v["delayTime"] = 1 if rng.unit() < f32(0.6) else 0
        v["reverbMix"] = ranged(rng, 0.35, 0.6)
        v["wobble"] = ranged(rng, 0.15, 0.4)
        v["ringMix"] = ranged(rng, 0.08, 0.25)
        v["ringFreq"] = exp_ranged(rng, 150, 800)
    elif character == 6:
        v["cutoff"] = exp_ranged(rng, 500, 1500)
        v["resonance"] = ranged(rng, 0.3, 0.6)
        v["envAmount"] = ranged(rng, 0, 0.3)
        v["wobble"] = ranged(rng, 0.3, 0.65)
        v["reverbMix"] = ranged(rng, 0.3, 0.55)
        v["distDrive"] = 0.0
        v["gateDepth"] = f32(v["gateDepth"] * f32(0.5))
    elif character == 7:
        v["distType"] = (4, 0, 5)[pick(rng, 3)]
        v["distDrive"] = ranged(rng, 0.35, 0.7)
        v["distTone"] = ranged(rng, 0.25, 0.5)
        v["cutoff"] = exp_ranged(rng, 2500, 5500)
        v["resonance"] = ranged(rng, 0.35, 0.6)
        v["ringMix"] = ranged(rng, 0.1, 0.3)
        v["ringFreq"] = exp_ranged(rng, 300, 1200)
        v["reverbMix"] = ranged(rng, 0.05, 0.25)
    elif character == 8:
        v["reverbMix"] = ranged(rng, 0.45, 0.62)
        v["reverbSize"] = 1.0
        v["delayMix"] = ranged(rng, 0.15, 0.3)
        v["delayFeedback"] = ranged(rng, 0.55, 0.75)
        v["delayTime"] = 0
        v["wobble"] = 0.0
        v["gateDepth"] = 0.0
        v["distDrive"] = 0.0
        v["morvane"] = 0.0
        v["cutoff"] = exp_ranged(rng, 7000, 16000)
        v["envAmount"] = 0.0
    elif character == 9:
        v["gateDepth"] = ranged(rng, 0.8, 1)
        v["gateRate"] = 2 if rng.unit() < f32(0.6) else 3
        v["gatePattern"] = gate_pattern(rng)
        v["distType"] = 4
        v["distDrive"] = ranged(rng, 0.3, 0.6)
        v["delayMix"] = ranged(rng, 0.1, 0.3)
        v["delayTime"] = 3
        v["delayFeedback"] = ranged(rng, 0.3, 0.6)
    else:
        v["wobble"] = ranged(rng, 0.6, 1)
        v["distType"] = 5
        v["distDrive"] = ranged(rng, 0.3, 0.6)
        v["ringMix"] = ranged(rng, 0.15, 0.35)
        v["ringFreq"] = ranged(rng, 5, 18)
        v["morvane"] = ranged(rng, 0.1, 0.35)
    return v


def blend(a, b, x, rng):
    r = {}
    for name in FIELDS:
        if name in WHOLE or name == "gatePattern":
            continue
        r[name] = f32(f32(f32(b[name] - a[name]) * x) + a[name])
    r["ringFreq"] = a["ringFreq"] if x < f32(0.5) else b["ringFreq"]
    la, lb = f32(math.log(a["cutoff"])), f32(math.log(b["cutoff"]))
    r["cutoff"] = f32(math.exp(f32(la + f32(f32(lb - la) * x))))
    for name in ("distType", "gateRate", "gatePattern", "delayTime"):
        r[name] = b[name] if x > rng.unit() else a[name]
    return r


# Every comparison of a computed value with a limit's threshold, so that rows sitting within rounding of
# one can be left out (the C++ and this replay may round such a value to either side).
close_calls = []


def above(value, threshold):
    threshold = f32(threshold)
    if value != 0.0 and abs(value - threshold) < 1e-5:
        close_calls.append((value, threshold))
    return value > threshold


def below(value, threshold):
    threshold = f32(threshold)
    if value != 0.0 and abs(value - threshold) < 1e-5:
        close_calls.append((value, threshold))
    return value < threshold


def limits(v):
    v["morvane"] = min(v["morvane"], f32(0.5))
    v["wrell"] = min(v["wrell"], f32(0.55))
    v["distDrive"] = min(v["distDrive"], f32(0.8))
    if above(v["distDrive"], 0.5):
        v["distTone"] = min(v["distTone"], f32(0.65))
    if above(v["morvane"], 0.3) and above(v["distDrive"], 0.45):
        seen.add("drive and crush eased")
        v["distDrive"] = f32(v["distDrive"] * f32(0.8))
        v["morvane"] = f32(v["morvane"] * f32(0.75))
    if above(v["reverbMix"], 0.55):
        v["delayFeedback"] = min(v["delayFeedback"], f32(0.6))
    if above(v["ringMix"], 0.3) and above(v["ringFreq"], 200):
        v["ringMix"] = f32(v["ringMix"] * f32(0.6))
    if above(v["resonance"], 0.35):
        v["cutoff"] = max(v["cutoff"], min(f32(2 * v["cutoff"]), f32(3000)))
    if above(v["distDrive"], 0.5):
        v["cutoff"] = max(v["cutoff"], f32(3500))
    if v["gateDepth"] > 0:
        v["wobble"] = min(v["wobble"], f32(0.6))
    load = f32(f32(f32(f32(v["reverbSize"] * f32(0.6)) + f32(0.6)) * v["reverbMix"])
               + f32(f32(v["delayFeedback"] + f32(1)) * v["delayMix"]))
    load = f32(load + f32(v["wrell"] * f32(0.7)))
    if above(load, 0.95):
        seen.add("tails scaled")
        s = f32(f32(0.95) / load)
        for name in ("reverbMix", "delayMix", "wrell"):
            v[name] = f32(v[name] * s)
    if below(v["distDrive"], 0.05):
        v["distDrive"] = 0.0
        v["distMix"] = 1.0
    if v["distType"] == 4:
        v["distMix"] = max(v["distMix"], f32(0.75))
        v["distTone"] = max(v["distTone"], f32(0.62))
    if below(v["ringMix"], 0.03):
        v["ringMix"] = 0.0
    if below(v["delayMix"], 0.03):
        v["delayMix"] = 0.0
        v["delayFeedback"] = max(v["delayFeedback"], f32(0.35))
    if below(v["gateDepth"], 0.05):
        v["gateDepth"] = 0.0
    if below(v["wobble"], 0.03):
        v["wobble"] = 0.0


def balance(pattern):
    p = list(pattern)
    count = p.count("x")
    i = 0
    while count < 3 and i < 16:
        if p[(5 * i) % 16] != "x":
            p[(5 * i) % 16] = "x"
            count += 1
        i += 1
    i = 0
    while count > 12 and i < 16:
        q = (7 * i) % 16
        if p[q] == "x" and q != 0:
            p[q] = "."
            count -= 1
        i += 1
    return "".join(p)


def build(seed, previous):
    start = (seed * 0x9E3779B1 + 0x5EED) & 0xFFFFFFFF
    rng = Rng(start if start != 0 else 1)
    for _ in range(3):
        rng.step()
    first = pick(rng, 11)
    if first == previous:
        first = (first + pick(rng, 10) + 1) % 11
    v = roll_character(rng, first)
    name = NAMES[first]
    blended = rng.unit() < f32(0.4)
    if blended:
        second = pick(rng, 11)
        if second == first:
            second = (second + pick(rng, 10) + 1) % 11
        x = ranged(rng, 0.3, 0.6)
        w = roll_character(rng, second)
        v = blend(v, w, x, rng)
        name += " / " + NAMES[second]
    accent = -1
    if rng.unit() < f32(0.25):
        accent = pick(rng, 6)
        if accent == 0:
            v["wobble"] = ranged(rng, 0.7, 1)
        elif accent == 1:
            v["ringMix"] = ranged(rng, 0.35, 0.55)
        elif accent == 2:
            v["delayMix"] = ranged(rng, 0.35, 0.5)
            v["delayFeedback"] = ranged(rng, 0.6, 0.8)
        elif accent == 3:
            v["gateDepth"] = 1.0
        elif accent == 4:
            v["resonance"] = ranged(rng, 0.55, 0.75)
            v["envAmount"] = ranged(rng, 0.5, 0.9)
        else:
            v["distDrive"] = ranged(rng, 0.6, 0.8)
    limits(v)
    v["gatePattern"] = balance(v["gatePattern"])
    v["ringFreq"] = min(max(v["ringFreq"], f32(5)), f32(2000))
    v["delayFeedback"] = min(v["delayFeedback"], f32(0.9))
    v["cutoff"] = min(max(v["cutoff"], f32(40)), f32(16000))
    return name, first, blended, accent, v


def character_row(state, character):
    rng = Rng(state)
    v = roll_character(rng, character)
    cells = []
    for name in FIELDS:
        if name == "gatePattern":
            cells.append('"%s"' % v[name])
        elif name in WHOLE:
            cells.append(str(v[name]))
        else:
            cells.append(fmt(v[name]))
    return "    {0x%08Xu, %d, %s, %d}," % (state, character, ", ".join(cells), rng.draws)


def roll_row(seed, previous, v, name, first):
    cells = []
    for name_ in FIELDS:
        if name_ == "gatePattern":
            continue
        cells.append(str(v[name_]) if name_ in WHOLE else fmt(v[name_]))
    return '    {%du, %d, "%s", %d, {%s}, "%s"},' % (seed, previous, name, first, ", ".join(cells), v["gatePattern"])


def main():
    out = []
    out.append("#pragma once")
    out.append("")
    out.append("// Written by make_fx_roll_reference.py, which replays the rolls on its own; do not edit by hand.")
    out.append("")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace morvane::test")
    out.append("{")
    out.append("// One character rolled from a generator state: every field, and the number of draws it took.")
    out.append("struct CharacterRoll")
    out.append("{")
    out.append("    uint32_t state;")
    out.append("    int character;")
    out.append("    float wrell, morvane, ringMix, ringFreq, wobble;")
    out.append("    int distType;")
    out.append("    float distDrive, distTone, distMix, gateDepth;")
    out.append("    int gateRate;")
    out.append("    const char* gatePattern;")
    out.append("    float delayMix, delayFeedback;")
    out.append("    int delayTime;")
    out.append("    float reverbMix, reverbSize, cutoff, resonance, envAmount;")
    out.append("    int draws;")
    out.append("};")
    out.append("")

    states = [0x00000001, 0x2545F491, 0x9E3779B9, 0xDEADBEEF, 0x13579BDF, 0x7FFFFFFF, 0xC0FFEE11, 0x0BADF00D]
    rows = []
    for character in range(11):
        for k in range(3):
            rows.append(character_row(states[(character + 2 * k) % len(states)], character))
    out.append("// clang-format off")
    out.append("inline constexpr CharacterRoll characterRolls[] = {")
    out.extend(rows)
    out.append("};")
    out.append("// clang-format on")
    character_branches = set(seen)

    # Whole rolls: blends and single characters, every accent, and a first pick moved off the previous one.
    seen.clear()
    wanted = {("single", a) for a in range(-1, 6)} | {("blend", a) for a in range(-1, 6)}
    chosen = []
    moved = None
    for seed in range(1, 200000):
        if not wanted and moved is not None:
            break
        before = len(close_calls)
        name, first, blended, accent, v = build(seed, -1)
        clean = len(close_calls) == before
        del close_calls[before:]
        key = ("blend" if blended else "single", accent)
        if clean and key in wanted:
            wanted.discard(key)
            chosen.append((seed, -1))
        if moved is None:
            # The same seed with its first pick as the previous character: the pick must move.
            build(seed, first)
            if len(close_calls) == before:
                moved = (seed, first)
            del close_calls[before:]
    chosen.append(moved)
    # A few seeds that drive the limits: drive and crush eased, and the tails scaled back.
    for needed in ("drive and crush eased", "tails scaled"):
        for seed in range(1, 200000):
            seen.clear()
            before = len(close_calls)
            build(seed, 3)
            if needed in seen and len(close_calls) == before:
                chosen.append((seed, 3))
                break
            del close_calls[before:]

    out.append("")
    out.append("// One whole roll: seed, previous character, name, first character, the 19 named values in the")
    out.append("// order they are sent, and the gate steps as 'x' (on) and '.' (off).")
    out.append("struct WholeRoll")
    out.append("{")
    out.append("    uint32_t seed;")
    out.append("    int previous;")
    out.append("    const char* name;")
    out.append("    int characterIndex;")
    out.append("    float values[19];")
    out.append("    const char* gateSteps;")
    out.append("};")
    out.append("")
    out.append("// clang-format off")
    out.append("inline constexpr WholeRoll wholeRolls[] = {")
    seen.clear()
    for seed, previous in dict.fromkeys(chosen):
        name, first, blended, accent, v = build(seed, previous)
        out.append(roll_row(seed, previous, v, name, first))
    out.append("};")
    out.append("// clang-format on")
    out.append("} // namespace morvane::test")
    print("\n".join(out))

    missing = []
    for step in ("morvane", "ringMix", "wobble", "distDrive", "gateDepth", "delayMix"):
        for side in ("on", "off"):
            if step + " " + side not in character_branches:
                missing.append(step + " " + side)
    for branch in ("ringFreq low", "ringFreq high", "pattern from table", "pattern flips", "pattern shift",
                   "random pattern"):
        if branch not in character_branches:
            missing.append(branch)
    if missing:
        print("not reached by the character rows: " + ", ".join(missing), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
