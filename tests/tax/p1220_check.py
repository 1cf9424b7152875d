#!/usr/bin/env python3
"""Reads IRS information-return files (FIRE, Publication 1220, tax year 2025) and reports every
fault: record length, CR LF, ASCII, each field's kind, sequence, counts, C and K totals against the
B amounts, amount codes, the vendor block. Written from the published record tables; it knows
nothing of the program that wrote the file.

Usage: p1220_check.py [--form 1098|1099-INT|1099-NEC] FILE...   exit 0 when every file is sound.
"""
import sys

# (start, length, kind, name). Kinds: L literal, B blank, A text left-justified, N digits,
# D digits left-justified or blank, C code (checked by the rules below).
T = [(1, 1, "L", "record type"), (2, 4, "N", "payment year"), (6, 1, "C", "prior year"),
     (7, 9, "D", "transmitter TIN"), (16, 5, "A", "TCC"), (21, 7, "B", ""), (28, 1, "C", "test file"),
     (29, 1, "B", "foreign entity"), (30, 40, "A", "transmitter name"), (70, 40, "B", "continuation"),
     (110, 40, "A", "company name"), (150, 40, "B", "continuation"), (190, 40, "A", "company address"),
     (230, 40, "A", "company city"), (270, 2, "A", "company state"), (272, 9, "D", "company ZIP"),
     (281, 15, "B", ""), (296, 8, "N", "total payees"), (304, 40, "A", "contact name"),
     (344, 15, "D", "contact telephone"), (359, 50, "A", "contact e-mail"), (409, 91, "B", ""),
     (500, 8, "N", "sequence"), (508, 10, "B", ""), (518, 1, "C", "vendor indicator"),
     (519, 40, "A", "vendor name"), (559, 40, "A", "vendor address"), (599, 40, "A", "vendor city"),
     (639, 2, "A", "vendor state"), (641, 9, "D", "vendor ZIP"), (650, 40, "A", "vendor contact"),
     (690, 15, "D", "vendor telephone"), (705, 35, "B", ""), (740, 1, "B", "vendor foreign"),
     (741, 8, "B", "")]
A = [(1, 1, "L", "record type"), (2, 4, "N", "payment year"), (6, 1, "C", "combined filer"),
     (7, 5, "B", ""), (12, 9, "D", "payer TIN"), (21, 4, "B", "name control"), (25, 1, "B", "last filing"),
     (26, 2, "C", "type of return"), (28, 18, "A", "amount codes"), (46, 6, "B", ""), (52, 1, "B", "foreign"),
     (53, 40, "A", "payer name"), (93, 40, "B", "second payer name"), (133, 1, "L", "transfer agent"),
     (134, 40, "A", "payer address"), (174, 40, "A", "payer city"), (214, 2, "A", "payer state"),
     (216, 9, "D", "payer ZIP"), (225, 15, "D", "payer telephone"), (240, 260, "B", ""),
     (500, 8, "N", "sequence"), (508, 241, "B", "")]
B_HEAD = ([(1, 1, "L", "record type"), (2, 4, "N", "payment year"), (6, 1, "B", "corrected"),
           (7, 4, "A", "name control"), (11, 1, "C", "type of TIN"), (12, 9, "D", "payee TIN"),
           (21, 20, "A", "account number"), (41, 4, "B", "office code"), (45, 10, "B", "")]
          + [(55 + 12 * k, 12, "N", "amount %d" % (k + 1)) for k in range(18)]
          + [(271, 16, "B", ""), (287, 1, "C", "foreign country"), (288, 40, "A", "first payee name"),
             (328, 40, "A", "second payee name"), (368, 40, "A", "payee address"), (408, 40, "B", "")])
# 448-543: a US address has city, state and ZIP; with 287 "1" city, province or state, postal code
# and country stand in free form in 448-498.
B_US = [(448, 40, "A", "payee city"), (488, 2, "A", "payee state"), (490, 9, "D", "payee ZIP"),
        (499, 1, "B", ""), (500, 8, "N", "sequence"), (508, 36, "B", "")]
B_FOREIGN = [(448, 51, "A", "payee foreign city line"), (499, 1, "B", ""), (500, 8, "N", "sequence"),
             (508, 36, "B", "")]
B_TAIL = {
    "1099-INT": [(544, 179, "B", ""), (723, 12, "B", "state tax"), (735, 12, "B", "local tax"),
                 (747, 2, "C", "combined code")],
    "1099-NEC": [(544, 179, "B", ""), (723, 24, "B", ""), (747, 2, "C", "combined code")],
    "1098": [(544, 8, "Y", "origination date"), (552, 1, "C", "property is mailing"),
             (553, 39, "A", "property address"), (592, 39, "B", ""), (631, 39, "B", ""),
             (670, 4, "D", "properties"), (674, 49, "B", ""), (723, 8, "Y", "acquisition date"),
             (731, 18, "B", "")],
}
TOTALS = ([(1, 1, "L", "record type"), (2, 8, "N", "payees"), (10, 6, "B", "")]
          + [(16 + 18 * k, 18, "N", "total %d" % (k + 1)) for k in range(18)]
          + [(340, 160, "B", ""), (500, 8, "N", "sequence")])
C = TOTALS + [(508, 241, "B", "")]
K = TOTALS + [(508, 199, "B", ""), (707, 18, "B", "state tax"), (725, 18, "B", "local tax"),
              (743, 4, "B", ""), (747, 2, "C", "combined code")]
F = [(1, 1, "L", "record type"), (2, 8, "N", "A records"), (10, 21, "N", "zeros"), (31, 19, "B", ""),
     (50, 8, "B", "total payees"), (58, 442, "B", ""), (500, 8, "N", "sequence"), (508, 241, "B", "")]

RETURN_TYPE = {"1098": "3 ", "1099-INT": "6 ", "1099-NEC": "NE"}
AMOUNT_CODES = {"1098": "1236", "1099-INT": "123456", "1099-NEC": "1"}
CODE_INDEX = "123456789ABCDEFGHJ"


def field(rec, start, length):
    return rec[start - 1:start - 1 + length]


def check_layout(rec, layout, errors, where):
    pos = 1
    for start, length, kind, name in layout:
        if start != pos:
            errors.append("%s: checker layout gap at %d" % (where, pos))
        pos = start + length
        v = field(rec, start, length)
        what = "%s %s (%d-%d) %r" % (where, name, start, start + length - 1, v)
        if kind == "B" and v.strip(" "):
            errors.append(what + " must be blank")
        elif kind == "N" and not v.isdigit():
            errors.append(what + " must be digits")
        elif kind == "D":
            s = v.rstrip(" ")
            if s and (not s.isdigit() or v[0] == " "):
                errors.append(what + " must be left-justified digits")
        elif kind == "A" and v[0] == " " and v.strip(" "):
            errors.append(what + " must be left-justified")
        elif kind == "Y" and v.strip(" ") and not (v.isdigit() and len(v) == 8):
            errors.append(what + " must be a date")
    if pos != 749:
        errors.append("%s: checker layout ends at %d" % (where, pos))


def check_file(path, form):
    errors = []
    data = open(path, "rb").read()
    if len(data) % 750:
        errors.append("length %d is not a multiple of 750" % len(data))
    recs = []
    for i in range(0, len(data) - len(data) % 750, 750):
        raw = data[i:i + 750]
        n = i // 750 + 1
        if raw[748:750] != b"\r\n":
            errors.append("record %d does not end in CR LF" % n)
        body = raw[:748]
        if any(b < 0x20 or b > 0x7E for b in body):
            errors.append("record %d holds a byte outside printable ASCII" % n)
        recs.append(body.decode("latin-1"))
    if not recs:
        return ["empty file"]
    types = "".join(r[0] for r in recs)
    import re
    if not re.fullmatch(r"TAB*CK*F", types):
        errors.append("record order %s is not T A B... C K... F" % types)
    layouts = {"T": T, "A": A, "C": C, "K": K, "F": F}
    for n, r in enumerate(recs, 1):
        where = "record %d (%s)" % (n, r[0])
        if r[0] == "B":
            layout = B_HEAD + (B_FOREIGN if field(r, 287, 1) == "1" else B_US) + B_TAIL[form]
        elif r[0] in layouts:
            layout = layouts[r[0]]
        else:
            errors.append(where + ": unknown type")
            continue
        check_layout(r, layout, errors, where)
        if field(r, 500, 8) != "%08d" % n:
            errors.append(where + ": sequence %r, expected %08d" % (field(r, 500, 8), n))
    t = recs[0]
    a = next((r for r in recs if r[0] == "A"), None)
    bs = [r for r in recs if r[0] == "B"]
    cs = [r for r in recs if r[0] == "C"]
    ks = [r for r in recs if r[0] == "K"]
    fs = [r for r in recs if r[0] == "F"]
    year = field(t, 2, 4)
    for r in [a] + bs:
        if r is not None and field(r, 2, 4) != year:
            errors.append("payment year %r differs from T %r" % (field(r, 2, 4), year))
    if field(t, 6, 1) not in ("P", " "):
        errors.append("T prior year indicator %r" % field(t, 6, 1))
    if field(t, 28, 1) not in ("T", " "):
        errors.append("T test file indicator %r" % field(t, 28, 1))
    if field(t, 296, 8) != "%08d" % len(bs):
        errors.append("T payees %s but %d B records" % (field(t, 296, 8), len(bs)))
    for name, pos in (("transmitter name", 30), ("company name", 110), ("contact name", 304)):
        if not field(t, pos, 40).strip():
            errors.append("T %s is required" % name)
    if not field(t, 344, 15).strip():
        errors.append("T contact telephone is required")
    if len(field(t, 272, 9).strip()) not in (5, 9):
        errors.append("T company ZIP is not 5 or 9 digits")
    vend = field(t, 518, 1)
    if vend not in ("V", "I"):
        errors.append("T vendor indicator %r" % vend)
    block = [(519, 40), (559, 40), (599, 40), (639, 2), (641, 9), (650, 40), (690, 15)]
    if vend == "V" and any(not field(t, p, l).strip() for p, l in block):
        errors.append("T vendor indicator V with a blank vendor field")
    if vend == "I" and any(field(t, p, l).strip() for p, l in block):
        errors.append("T vendor indicator I with vendor fields filled")
    if a is not None:
        if field(a, 26, 2) != RETURN_TYPE[form]:
            errors.append("A type of return %r" % field(a, 26, 2))
        codes = field(a, 28, 18).strip()
        if codes != AMOUNT_CODES[form]:
            errors.append("A amount codes %r" % codes)
        if len(field(a, 216, 9).strip()) not in (5, 9):
            errors.append("A payer ZIP is not 5 or 9 digits")
        if field(a, 6, 1) != ("1" if ks else " "):
            errors.append("A combined filer %r with %d K records" % (field(a, 6, 1), len(ks)))
    else:
        codes = ""
    for n, b in enumerate(bs, 1):
        if field(b, 11, 1) not in ("1", "2", " "):
            errors.append("B %d type of TIN %r" % (n, field(b, 11, 1)))
        tin = field(b, 12, 9)
        if tin.strip() and not (tin.isdigit() and len(tin) == 9):
            errors.append("B %d TIN %r" % (n, tin))
        if not tin.strip() and field(b, 11, 1) != " ":
            errors.append("B %d type of TIN %r without a TIN" % (n, field(b, 11, 1)))
        foreign = field(b, 287, 1)
        if foreign not in ("1", " "):
            errors.append("B %d foreign country indicator %r" % (n, foreign))
        if not field(b, 288, 40).strip():
            errors.append("B %d first payee name is required" % n)
        if not field(b, 368, 40).strip():
            errors.append("B %d payee mailing address is required" % n)
        if foreign == "1":
            if not field(b, 448, 51).strip():
                errors.append("B %d foreign payee without city, province, postal code and country" % n)
        else:
            for name, pos, length in (("city", 448, 40), ("state", 488, 2), ("ZIP", 490, 9)):
                if not field(b, pos, length).strip():
                    errors.append("B %d payee %s is required for a US address" % (n, name))
            if field(b, 490, 9).strip() and len(field(b, 490, 9).strip()) not in (5, 9):
                errors.append("B %d payee ZIP is not 5 or 9 digits" % n)
        for k in range(18):
            if int(field(b, 55 + 12 * k, 12)) and CODE_INDEX[k] not in codes:
                errors.append("B %d amount %s is not under an amount code" % (n, CODE_INDEX[k]))
        if form in ("1099-INT", "1099-NEC"):
            code = field(b, 747, 2)
            if code not in ("06", "  "):
                errors.append("B %d combined code %r" % (n, code))
            if code == "06" and (foreign == "1" or field(b, 488, 2) != "CA"):
                errors.append("B %d code 06 for a payee not in CA" % n)
    if form == "1098" and ks:
        errors.append("a 1098 file has no K record")
    for c in cs:
        if field(c, 2, 8) != "%08d" % len(bs):
            errors.append("C payees %s but %d B records" % (field(c, 2, 8), len(bs)))
        for k in range(18):
            want = sum(int(field(b, 55 + 12 * k, 12)) for b in bs)
            if int(field(c, 16 + 18 * k, 18)) != want:
                errors.append("C total %d is %s, the B amounts sum to %d" % (k + 1, field(c, 16 + 18 * k, 18), want))
    codes_used = sorted({field(b, 747, 2) for b in bs if form != "1098" and field(b, 747, 2).strip()})
    if [field(k, 747, 2) for k in ks] != codes_used:
        errors.append("K records %s for codes %s" % ([field(k, 747, 2) for k in ks], codes_used))
    for kr in ks:
        code = field(kr, 747, 2)
        mine = [b for b in bs if field(b, 747, 2) == code]
        if field(kr, 2, 8) != "%08d" % len(mine):
            errors.append("K %s count %s but %d B records" % (code, field(kr, 2, 8), len(mine)))
        for k in range(18):
            want = sum(int(field(b, 55 + 12 * k, 12)) for b in mine)
            if int(field(kr, 16 + 18 * k, 18)) != want:
                errors.append("K %s total %d is %s, expected %d" % (code, k + 1, field(kr, 16 + 18 * k, 18), want))
    for f in fs:
        if field(f, 2, 8) != "00000001":
            errors.append("F number of A records %r" % field(f, 2, 8))
        if field(f, 10, 21) != "0" * 21:
            errors.append("F zeros")
    return errors


def main(argv):
    form = "1099-INT"
    files = []
    it = iter(argv)
    for a in it:
        if a == "--form":
            form = next(it)
        else:
            files.append(a)
    if form not in B_TAIL or not files:
        print(__doc__)
        return 2
    bad = 0
    for path in files:
        for e in check_file(path, form):
            print("%s: %s" % (path, e))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
