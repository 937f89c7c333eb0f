#!/usr/bin/env python3
"""A second, deliberately plain implementation of the perfect text and the semantic
contrast, written straight from the rules with Python's re, html and difflib, to check
the C++ engine against.

Python's \\s, \\w, \\d, str.strip, str.lower and str.splitlines use exactly the
character classes of the program. Case-insensitive classes are spelled out instead of
using re.IGNORECASE, because Python lets dotted capital I and dotless i match "i",
while the program's simple case folding does not.

    contrast_reference.py vectors            > tests/contrast/data/contrast_vectors.json
    contrast_reference.py check CLI ROOT [MAX_BYTES [EVERY]]
        compare `CLI perfect` and `CLI contrast` on every file (or every EVERY-th file and
        all files of MAX_BYTES bytes)
"""

import difflib
import html
import json
import random
import re
import subprocess
import sys

# ---------------------------------------------------------------- perfect text

def clean_instruction_text(text):
    s = text.strip()
    s = re.sub(r"^[-*]\s+", "", s, count=1)
    s = re.sub(r"^\d+[.)]\s+", "", s, count=1)
    s = re.sub(r"^#{1,6}\s+", "", s, count=1)
    s = re.sub(r"`([^`]+)`", r"\1", s)
    s = s.replace("**", "").replace("__", "")
    return re.sub(r"\s+", " ", s).strip()


def perfect_instruction_text(rec):
    title = rec.get("title") or "Anweisungsdatei"
    project = rec.get("project", "")
    scope = "leitkerne Root-Anweisung" if project == "Leitkerne" else f"projektlokale Anweisung fuer {project}"
    out = [
        f"PERFEKTE CODEX-FASSUNG FUER {title}", "", f"Quelle: {rec.get('path', '')}",
        f"Geltung: {scope}", f"Bereich: {rec.get('group', '')}",
        "Status: Nur GUI-/Web-Vorschau. Die Originaldatei wird dadurch nicht geaendert.", "",
        "## So soll Codex diese Datei anwenden", f"- Behandle diese Datei als {scope}.",
        "- Nutze diese umformulierte Fassung als klare Arbeitsanweisung, nicht als separate neue Quelldatei.",
        "- Wenn Originaltext und Vorschau voneinander abweichen, bleibt der Originaltext bis zu einer bestaetigten Aenderung massgeblich.",
        "", "## Ausfuehrbare Regeln aus der Datei",
    ]
    inside = False
    emitted = False
    for line in rec.get("text", "").splitlines():
        stripped = line.strip()
        if stripped.startswith("```"):
            if not inside and out[-1] != "":
                out.append("")
            out.append(line.rstrip())
            inside = not inside
            emitted = True
            continue
        if inside:
            out.append(line.rstrip())
            emitted = True
            continue
        if not stripped:
            continue
        cleaned = clean_instruction_text(stripped)
        if not cleaned:
            continue
        if stripped.startswith("#"):
            out.append("")
            out.append("### " + cleaned)
        else:
            out.append("- " + cleaned)
        emitted = True
    if not emitted:
        out.append("- Keine auswertbaren Regelzeilen gefunden; Originaldatei manuell pruefen.")
    out += ["", "## Umgang mit Unklarheiten",
            "- Bei Widerspruechen gegen leitkerne Regeln die Widerspruchsansicht nutzen.",
            "- Empfehlungen nur nach ausdruecklicher Bestaetigung ausfuehren.",
            "- Aenderungen an echten Dateien nur mit Sicherung und Rueckgaengig-Moeglichkeit speichern."]
    return "\n".join(out).strip() + "\n"

# ---------------------------------------------------------------- contrast

CODE_KEY = "code-format-block"
KEEP = r"0-9a-zA-ZäöüßÄÖÜẞſ\u212a:/\\.%@+-"
AZ = "A-Za-zſ\u212a"
CRITICAL = [
    re.compile(rf"[{AZ}]:\\[^\s`\"']+"),
    re.compile(rf"%[{AZ}0-9_]+%"),
    re.compile(rf"--?[{AZ}0-9][{AZ}0-9_-]*"),
    re.compile(r"\b[\w.-]+(?:\.md|\.txt|\.py|\.ps1|\.bat|\.cmd|\.exe|\.json|\.html|\.css|\.js|\.csv|\.xml"
               r"|\.ods|\.xls|\.xlsx|\.yaml|\.yml|\.iss|\.spec)\b",
               re.IGNORECASE),
    re.compile(r"\b\d+(?:[.,]\d+)?\b"),
    re.compile(r"[hH][tT][tT][pP][sSſ]?://[^\s)]+"),
]


def semantic_key(text):
    s = html.unescape(text).strip().lower()
    if "code" in s and "formatvorlage" in s and "original" in s:
        return CODE_KEY
    s = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r"\1 \2", s)
    s = re.sub(r"`([^`]+)`", r"\1", s)
    s = re.sub(r"^#{1,6}\s+", "", s, count=1)
    s = re.sub(r"^[-*]\s+", "", s, count=1)
    s = re.sub(r"^\d+[.)]\s+", "", s, count=1)
    s = s.replace("**", "").replace("__", "")
    s = re.sub(rf"[^{KEEP}]+", " ", s)
    return re.sub(r"\s+", " ", s).strip()


def semantic_tokens(text):
    key = semantic_key(text)
    return {part for part in key.split() if len(part) >= 3}


def critical_tokens(text):
    found = set()
    for pattern in CRITICAL:
        for match in pattern.findall(text):
            found.add(match.lower().strip(".,;:"))
    return found


def unit(text, key, tokens, line, line_end, kind):
    return {"text": text, "key": key, "tokens": tokens, "line": line, "line_end": line_end, "kind": kind}


def markdown_compare_units(text):
    units = []
    in_block = False
    block = []
    start = 0
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if stripped.startswith("```"):
            if not in_block:
                start = number
            block.append(line.rstrip())
            if in_block:
                joined = "\n".join(block).strip()
                if joined:
                    units.append(unit(joined, CODE_KEY, {"code", "format"}, start, number, "code"))
                block = []
            in_block = not in_block
            continue
        if in_block:
            block.append(line.rstrip())
            continue
        if not stripped:
            continue
        units.append(unit(line.rstrip(), semantic_key(stripped), semantic_tokens(stripped), number, number,
                          "heading" if stripped.startswith("#") else "rule"))
    if block:
        joined = "\n".join(block).strip()
        if joined:
            first = start or 1
            units.append(unit(joined, CODE_KEY, {"code", "format"}, first, first + len(block) - 1, "code"))
    return units


def semantic_similarity(left, right):
    a, b = str(left["key"]), str(right["key"])
    if not a or not b:
        return 0.0
    if a == b:
        return 1.0
    ta, tb = left["tokens"], right["tokens"]
    overlap = len(ta & tb) / len(ta | tb) if ta and tb else 0.0
    return max(overlap, difflib.SequenceMatcher(None, a, b).ratio())


def semantic_status(left_text, right_text):
    if not left_text:
        return "right-only"
    if not right_text:
        return "left-only"
    return "equal" if semantic_key(left_text) == semantic_key(right_text) else "reworded"


def line_span(u):
    if not u or not u.get("line"):
        return ""
    start, end = u["line"], u.get("line_end", u["line"])
    return str(start) if end <= start else f"{start}-{end}"


def row_check(status, kind, left_text="", right_text=""):
    if status == "left-only":
        return "möglicher Bedeutungsverlust"
    if status == "right-only":
        return "Zusatzregel"
    if kind == "code":
        return "Format erhalten"
    if critical_tokens(left_text) - critical_tokens(right_text):
        return "kritische Details prüfen"
    return "gleichwertig" if status == "equal" else "gleichwertig prüfen"


def contrast_row(left, right):
    lt = left["text"] if left else ""
    rt = right["text"] if right else ""
    status = semantic_status(lt, rt)
    kind = left["kind"] if left else right["kind"]
    if (left and left["key"] == CODE_KEY) or (right and right["key"] == CODE_KEY):
        kind = "code"
    return {"left": lt, "right": rt, "status": status, "kind": kind,
            "check": row_check(status, kind, lt, rt), "left_line": line_span(left), "right_line": line_span(right)}


def align(left_units, right_units):
    rows = []
    p = 0
    for left in left_units:
        best, best_score = None, 0.0
        for i in range(p, len(right_units)):
            score = semantic_similarity(left, right_units[i])
            if score > best_score:
                best, best_score = i, score
            if score >= 0.98:
                break
        if best is not None and best_score >= 0.72:
            rows += [contrast_row(None, r) for r in right_units[p:best]]
            rows.append(contrast_row(left, right_units[best]))
            p = best + 1
        else:
            rows.append(contrast_row(left, None))
    rows += [contrast_row(None, r) for r in right_units[p:]]
    return rows


def semantic_contrast_rows(rec):
    rows = align(markdown_compare_units(rec.get("text", "")),
                 markdown_compare_units(perfect_instruction_text(rec)))
    return rows or [{"left": "", "right": "Keine Gegenueberstellung erzeugt.", "status": "right-only",
                     "kind": "note", "check": "Zusatzregel", "left_line": "", "right_line": ""}]


def contrast_metrics(rows):
    original = sum(1 for r in rows if r.get("left"))
    covered = sum(1 for r in rows if r.get("left") and r.get("right"))
    right_only = sum(1 for r in rows if r.get("right") and not r.get("left"))
    critical = sum(1 for r in rows if r.get("check") in ("kritische Details prüfen", "möglicher Bedeutungsverlust"))
    return {
        "original": original, "covered": covered,
        "coverage": 100 if original == 0 else round(covered * 100 / original),
        "left_only": sum(1 for r in rows if r.get("left") and not r.get("right")),
        "right_only": right_only,
        "code_rows": sum(1 for r in rows if r.get("kind") == "code"),
        "critical": critical,
        "ampel": "rot" if critical else ("gelb" if right_only else "gruen"),
    }

# ---------------------------------------------------------------- modes

LINES = [
    "", "   ", "# Titel", "## - 1. Alles", "- ## Kopf", "1. - x", "1. 2. Schritt", "* 1. 100. Regel",
    "**1.** Schritt eins", "####### sieben", "#ohne", "***", "**", "---", "===", "- - doppelt",
    "[Link](https://example.org/a_b) und [mehr](x)", "[a [b](c)", "[](leer)", "[x]()", "`a` ``b`` `",
    "&amp; &lt;tag&gt; &nbsp;x&copy &uuml;ber &#35; Titel", "&#45; &#45; x", "Code, Formatvorlage und Original",
    "CODE formatvorlage ORIGINAL bleibt", "ſtraße Kelvin \u212a ẞ İstanbul ı", "Größe ÄÖÜ äöü ß",
    "E:\\codex\\projekt\\datei.md, C:\\Temp`x` d:\\a\"b", "ſ:\\pfad K:\\x", "%APPDATA% %Temp_1% %% %a%b%",
    "--release -v --log-level=debug ---x -- 2026-06-05 a-b", "config.json, README.MD app.JS x.jsonx .md a..md",
    "build.bat.txt foo.md-x setup.iss. ùber.py", "1.5 2,75 3.x 4. 12ab 1.5a v1.2.3 ٣٤ 1²",
    "https://example.org/a) http://x HTTPS://Y.Z httpſ://q http:// ftp://n",
    "Version 1.7.3 am 05.06.2026, 10:30 Uhr; Pfad E:\\codex\\x.",
    "\u2003Einrückung\u00a0mit\u3000Leerraum\u0085", "Tab\tgetrennt | Tabelle | 12 |", "😀 Emoji 𝔘 und 🚀-Start",
    "Σίσυφος ΟΔΟΣ", "a__b__c **d** ***e***", "__init__.py und test_export.py", "100% @user +1 a/b c\\d",
]


def vectors():
    rng = random.Random(7)
    pieces = LINES[1:] + ["x", "- ", "# ", "1. ", "`", "**", "[a](b)", "&amp;", "E:\\a", "%X%", "--o",
                          "f.md", "3.5", "http://h", "ä", "ſ", " ", "\t", "Ⅻ", "_"]
    lines = list(LINES)
    for _ in range(150):
        lines.append("".join(rng.choice(pieces) for _ in range(rng.randint(1, 6))))
    out = {"lines": [], "texts": []}
    for line in lines:
        out["lines"].append({"text": line, "key": semantic_key(line), "tokens": sorted(semantic_tokens(line)),
                             "critical": sorted(critical_tokens(line)), "clean": clean_instruction_text(line)})
    texts = [
        ("empty", ""),
        ("numbered items", "# Liste\n1. 2. Schritt eins\n1. 100. Regel mit Zahl\n**1.** Fett nummeriert\n"),
        ("rules and code", "# T\n- Regel `a`\n```\ncode\n```\nCode, Formatvorlage und Original\n```x\ny\n"),
        ("near copies", "- alpha beta gamma delta\n- alpha beta gamma delta epsilon\n- ganz anders\n"
                        "- E:\\codex\\a.md nutzen\n"),
        ("separators", "===\n***\n---\n- a\n---\n"),
    ]
    for k in range(40):
        texts.append((f"random {k}", "\n".join(rng.choice(lines) for _ in range(rng.randint(0, 25)))))
    for name, text in texts:
        rec = {"path": "E:\\codex\\demo\\AGENTS.md", "title": "AGENTS.md", "project": "demo",
               "group": "Projekt-AGENTS", "text": text}
        rows = semantic_contrast_rows(rec)
        out["texts"].append({"name": name, "text": text, "rows": rows, "metrics": contrast_metrics(rows)})
    json.dump(out, sys.stdout, ensure_ascii=False, indent=1)
    sys.stdout.write("\n")


def check(cli, root, max_bytes, every):
    records = json.loads(subprocess.run([cli, "list", "--root", root], check=True, capture_output=True).stdout)
    bad = 0
    checked = 0
    for index, rec in enumerate(records):
        with open(rec["path"], "rb") as f:
            data = f.read()
        if len(data) > max_bytes or (index % every and len(data) != max_bytes):
            continue
        checked += 1
        got = subprocess.run([cli, "contrast", rec["path"], "--root", root], capture_output=True)
        perfect = subprocess.run([cli, "perfect", rec["path"], "--root", root], capture_output=True)
        rec["text"] = decode(data)
        rows = semantic_contrast_rows(rec)
        want = {"rows": rows, "metrics": contrast_metrics(rows)}
        if got.returncode or json.loads(got.stdout) != want:
            bad += 1
            print("contrast differs:", rec["path"], file=sys.stderr)
        if perfect.stdout.decode("utf-8") != perfect_instruction_text(rec):
            bad += 1
            print("perfect text differs:", rec["path"], file=sys.stderr)
    print(f"{len(records)} records, {checked} checked, {bad} differences")
    return 1 if bad else 0


def decode(data):
    try:
        text = (data[3:] if data.startswith(b"\xef\xbb\xbf") else data).decode("utf-8")
    except UnicodeDecodeError:
        try:
            text = data.decode("cp1252")
        except UnicodeDecodeError:
            text = data.decode("utf-8", errors="replace")
    return text.replace("\r\n", "\n").replace("\r", "\n")


if __name__ == "__main__":
    if sys.argv[1:2] == ["vectors"]:
        vectors()
    elif sys.argv[1:2] == ["check"]:
        sys.exit(check(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 10**9,
                       int(sys.argv[5]) if len(sys.argv) > 5 else 1))
    else:
        print(__doc__)
        sys.exit(2)
