#!/usr/bin/env python3
"""Each stage's share of a callgrind profile's instructions, for bench/count-instructions.sh --stages.

    stage-shares.py TABLE PROFILE.cg AUDIO_SECONDS

The profile must hold per-instruction costs with absolute positions (callgrind's
--dump-instr=yes --compress-pos=no --compress-strings=no). Every instruction's inline chain
comes from the binary's DWARF (addr2line -i); the innermost frame that matches a row of the
table charges the instruction to that row's stage. An instruction no row claims belongs to
whoever calls its function: a call's cost is split like the callee's own total, the part the
callee's rows claim staying with them and the rest charged by the call site's chain.
"""

import fnmatch
import os
import re
import subprocess
import sys
from collections import defaultdict

LOCATION_ROW = re.compile(r"^(\S+\.(?:cpp|h|hpp|cc))(?::(\d+)-(\d+))?$")
UNMATCHED = None


def read_table(path):
    """Rows in order: (label, ("function", pattern) or ("lines", path, first, last))."""
    rows = []
    with open(path) as table:
        for number, text in enumerate(table, 1):
            text = text.split("#", 1)[0].strip()
            if not text:
                continue
            if "|" not in text:
                sys.exit(f"{path}:{number}: a row is 'stage | function pattern' or 'stage | file[:first-last]'")
            label, pattern = (part.strip() for part in text.split("|", 1))
            location = LOCATION_ROW.match(pattern)
            if location:
                first, last = (int(location.group(2)), int(location.group(3))) if location.group(2) else (0, sys.maxsize)
                rows.append((label, ("lines", "/" + location.group(1).lstrip("/"), first, last)))
            else:
                rows.append((label, ("function", pattern)))
    return rows


def bare_name(function):
    """A demangled name without its parameter list, so patterns need not spell it."""
    name = re.sub(r"(\s*(const|volatile|&&|&))+$", "", function)
    if not name.endswith(")"):
        return name
    depth = 0
    for i in range(len(name) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(name[i], 0)
        if depth == 0:
            return name[:i]
    return name


class Function:
    def __init__(self):
        self.self_cost = defaultdict(int)  # address -> instructions
        self.calls = []  # (address, callee key, inclusive instructions)


def read_profile(path):
    functions = defaultdict(Function)
    positions = 1
    total = None
    ob = fn = cob = cfn = None
    pending_call = False
    with open(path) as profile:
        for line in profile:
            if line.startswith("positions:"):
                positions = len(line.split()) - 1
            elif line.startswith(("summary:", "totals:")):
                total = int(line.split()[1])
            elif line.startswith("ob="):
                ob = line[3:].strip()
            elif line.startswith("fn="):
                fn = line[3:].strip()
            elif line.startswith("cob="):
                cob = line[4:].strip()
            elif line.startswith("cfn="):
                cfn = line[4:].strip()
            elif line.startswith("calls="):
                pending_call = True
            elif line[:2] == "0x":
                fields = line.split()
                address = int(fields[0], 16)
                cost = int(fields[positions]) if len(fields) > positions else 0
                if pending_call:
                    functions[(ob, fn)].calls.append((address, (cob or ob, cfn), cost))
                    pending_call = False
                    cob = None
                else:
                    functions[(ob, fn)].self_cost[address] += cost
            elif line[:1] in ("+", "-", "*"):
                sys.exit(f"{path}: relative positions; profile with --compress-pos=no")
    if total is None:
        sys.exit(f"{path}: no totals")
    return functions, total


def inline_chains(functions):
    """(object, address) -> frames from innermost out, each (bare function name, file, line)."""
    wanted = defaultdict(set)
    for (ob, _), function in functions.items():
        wanted[ob].update(function.self_cost)
        wanted[ob].update(address for address, _, _ in function.calls)
    chains = {}
    for ob, addresses in wanted.items():
        if not os.path.isfile(ob):
            continue
        ordered = sorted(addresses)
        result = subprocess.run(["addr2line", "-e", ob, "-a", "-i", "-f", "-C"],
                                input="\n".join(f"{a:#x}" for a in ordered) + "\n",
                                capture_output=True, text=True, check=True)
        lines = result.stdout.splitlines()
        i = 0
        while i < len(lines):
            address = int(lines[i], 16)
            i += 1
            frames = []
            while i + 1 < len(lines) and not re.match(r"^0x[0-9a-f]{16}$", lines[i]):
                name, place = lines[i], lines[i + 1]
                i += 2
                place = place.split(" (discriminator", 1)[0]
                file, _, number = place.rpartition(":")
                frames.append((bare_name(name), file, int(number) if number.isdigit() else 0))
            chains[(ob, address)] = frames
    return chains


def stage_of(frames, fallback_name, rows):
    """The label of the innermost frame some row claims, or UNMATCHED."""
    if not frames or frames[-1][0] == "??":
        frames = [(bare_name(fallback_name), "", 0)]
    for name, file, line in frames:
        for label, row in rows:
            if row[0] == "function":
                if fnmatch.fnmatchcase(name, row[1]):
                    return label
            elif file.endswith(row[1]) and row[2] <= line <= row[3]:
                return label
    return UNMATCHED


def attribute(functions, chains, rows):
    """Instructions per stage label (UNMATCHED for what no row claims at the outermost callers)."""
    inclusive = {}
    for key, function in functions.items():
        inclusive[key] = sum(function.self_cost.values()) + sum(cost for _, _, cost in function.calls)

    shares = {}
    visiting = set()

    def shares_of(key):
        if key in shares:
            return shares[key]
        visiting.add(key)
        ob, name = key
        function = functions[key]
        result = defaultdict(float)
        for address, cost in function.self_cost.items():
            result[stage_of(chains.get((ob, address)), name, rows)] += cost
        for address, callee, cost in function.calls:
            site = stage_of(chains.get((ob, address)), name, rows)
            if callee in visiting or callee not in functions or inclusive[callee] == 0:
                # Recursion (or a callee with no recorded cost): the call site takes it all.
                result[site] += cost
                continue
            scale = cost / inclusive[callee]
            for label, part in shares_of(callee).items():
                result[site if label is UNMATCHED else label] += part * scale
        visiting.discard(key)
        shares[key] = result
        return result

    called = {callee for function in functions.values() for _, callee, _ in function.calls}
    totals = defaultdict(float)
    for key in functions:
        if key not in called:
            for label, part in shares_of(key).items():
                totals[label] += part
    return totals


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    rows = read_table(sys.argv[1])
    functions, total = read_profile(sys.argv[2])
    seconds = float(sys.argv[3])
    totals = attribute(functions, inline_chains(functions), rows)

    per_second = 1e-6 / seconds
    print(f"{'stage':<28} {'M instructions/s':>17} {'share':>8}")
    labels = list(dict.fromkeys(label for label, _ in rows))
    for label in labels:
        print(f"{label:<28} {totals.get(label, 0.0) * per_second:17.1f} {100.0 * totals.get(label, 0.0) / total:7.1f}%")
    claimed = sum(totals.get(label, 0.0) for label in labels)
    print(f"{'total':<28} {total * per_second:17.1f} {100.0:7.1f}%")
    print(f"{'unattributed':<28} {(total - claimed) * per_second:17.1f} {100.0 * (total - claimed) / total:7.1f}%")


if __name__ == "__main__":
    main()
