#!/usr/bin/env python3
"""Writes reference vectors for the gestalt sequence ratio.

difflib.SequenceMatcher (no junk function, autojunk on) implements the same
Ratcliff/Obershelp matching, including the popular-character rule for a second
sequence of 200 or more items, so its results serve as an independent reference.
Every pair is stored with M (matched characters), T (both lengths) and the ratio.

    python3 scripts/gen_ratio_vectors.py > tests/contrast/data/ratio_vectors.json
"""

import difflib
import json
import random
import sys

SEED = 20260605

WORDS = [
    "build", "release", "prüfen", "Änderung", "Sicherung", "größe", "straße", "codex",
    "anweisung", "regel", "e:\\codex\\projekt", "%localappdata%", "--dry-run", "config.json",
    "https://example.org/a", "1.7.3", "nicht", "immer", "vor", "dem", "die", "der", "und",
    "öffnen", "über", "weiß", "tests", "logs", "😀", "𝔘nicode", "ſ", "K",
]


def matches(a, b):
    sm = difflib.SequenceMatcher(None, a, b, autojunk=True)
    return sum(block.size for block in sm.get_matching_blocks())


def entry(name, a, b):
    m = matches(a, b)
    t = len(a) + len(b)
    ratio = difflib.SequenceMatcher(None, a, b).ratio()
    assert ratio == (2.0 * m / t if t else 1.0)
    return {"name": name, "left": a, "right": b, "matches": m, "total": t, "ratio": ratio}


def random_text(rng, alphabet, lo, hi):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(lo, hi)))


def sentence(rng, lo, hi):
    out = []
    while len(" ".join(out)) < lo:
        out.append(rng.choice(WORDS))
    return " ".join(out)[:hi]


def mutate(rng, text, edits):
    chars = list(text)
    for _ in range(edits):
        op = rng.randrange(3)
        pos = rng.randint(0, len(chars))
        if op == 0 and chars and pos < len(chars):
            del chars[pos]
        elif op == 1:
            chars.insert(pos, rng.choice("aeiou äöü.-😀"))
        elif chars and pos < len(chars):
            chars[pos] = rng.choice("xyzß:/")
    return "".join(chars)


def popular_text(rng, n, popular, count):
    """n characters in which each popular character occurs exactly `count` times."""
    chars = []
    for p in popular:
        chars.extend(p * count)
    rest = n - len(chars)
    pool = "bcdfghjklmnpqrstvwxyz0123456789äöüß😀𝔘"
    chars.extend(rng.choice(pool) for _ in range(rest))
    rng.shuffle(chars)
    return "".join(chars)


def main():
    rng = random.Random(SEED)
    vectors = [
        entry("both empty", "", ""),
        entry("left empty", "", "abc"),
        entry("right empty", "abc", ""),
        entry("identical", "regel prüfen", "regel prüfen"),
        entry("disjoint", "abc", "xyz"),
        entry("classic example", "abxcd", "abcd"),
        entry("earliest block wins", "abcxabc", "abc"),
        entry("tie prefers earliest right", "ab", "abab"),
        entry("umlaut is one character", "größe", "grösse"),
        entry("outside the plane counts once", "a😀b", "a😀c"),
        entry("long s is its own character", "ſtraße", "straße"),
    ]
    # The popular-character rule around its length threshold and its count threshold.
    for n in (199, 200, 201, 299, 300, 450):
        limit = n // 100 + 1
        for count in (limit, limit + 1):
            right = popular_text(rng, n, " e", count)
            left = mutate(rng, right, 15)
            vectors.append(entry(f"popular n={n} count={count}", left, right))
            vectors.append(entry(f"popular swapped n={n} count={count}", right, left))
    # A long right key made mostly of one popular character: blocks only grow by extension.
    for n in (200, 260, 400):
        right = "-" * (n - 10) + "abcdefghij"
        vectors.append(entry(f"all popular n={n}", "-" * 30 + "abc" + "-" * 5, right))
        vectors.append(entry(f"popular only left n={n}", "-" * 40, right))
        vectors.append(entry(f"popular run seeds nothing n={n}", "x" + "-" * 50 + "y", "-" * n))
    # Repeats.
    for k in range(12):
        unit = random_text(rng, "ab😀", 1, 4)
        a = unit * rng.randint(5, 80)
        b = mutate(rng, unit * rng.randint(5, 90), rng.randint(0, 8))
        vectors.append(entry(f"repeat {k}", a, b))
    # Small alphabets give many equally long blocks.
    for k in range(120):
        a = random_text(rng, "abc", 0, 25)
        b = random_text(rng, "abc", 0, 25)
        vectors.append(entry(f"small alphabet {k}", a, b))
    # Realistic keys, near copies and unrelated lines, short and long.
    for k in range(80):
        a = sentence(rng, 20, 190)
        b = mutate(rng, a, rng.randint(0, 12)) if k % 3 else sentence(rng, 20, 190)
        vectors.append(entry(f"sentence {k}", a, b))
    for k in range(60):
        a = sentence(rng, 200, 520)
        b = mutate(rng, a, rng.randint(0, 30)) if k % 3 else sentence(rng, 150, 520)
        if k % 4 == 0:
            a, b = b, a
        vectors.append(entry(f"long sentence {k}", a, b))
    for k in range(40):
        a = random_text(rng, "aeiou nrst.-äöüß😀𝔘", 150, 320)
        b = random_text(rng, "aeiou nrst.-äöüß😀𝔘", 150, 320)
        vectors.append(entry(f"long random {k}", a, b))
    json.dump(vectors, sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
