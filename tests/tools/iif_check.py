#!/usr/bin/python3
"""Checks an IIF import file the way the accounting package reads one.

An IIF file is tab-separated text. A line whose first column starts with "!" is a header that
names the columns of the lines of that keyword (!TRNS for TRNS, !SPL for SPL, !ENDTRNS for
ENDTRNS); a header may come again later in the file and then holds from there. A transaction is
one TRNS line, its SPL lines, and a line ENDTRNS. The lines of one transaction share their
TRNSTYPE, which must be one of the package's transaction types, and their amounts sum to zero.

Usage: iif_check.py FILE   (exit 0 when the file passes, 1 with the faults)
"""
import re
import sys
from decimal import Decimal, InvalidOperation

TYPES = {
    "BEGINBALCHECK", "BILL", "BILL REFUND", "CASH REFUND", "CASH SALE", "CCARD REFUND", "CHECK",
    "CREDIT CARD", "CREDIT MEMO", "DEPOSIT", "ESTIMATES", "GENERAL JOURNAL", "INVOICE", "PAYMENT",
    "PURCHORD", "TRANSFER",
}
AMOUNT = re.compile(r"^-?\d+(\.\d{1,2})?$")
DATE = re.compile(r"^(\d{2})/(\d{2})/(\d{4})$")


def check(data):
    faults = []
    if not data:
        return ["the file is empty"]
    if not data.endswith(b"\r\n"):
        faults.append("the last line does not end with CR LF")
    raw_lines = data.split(b"\r\n")[:-1] if data.endswith(b"\r\n") else data.split(b"\r\n")
    headers = {}
    open_trns = None  # (line number, type, amounts)
    for number, raw in enumerate(raw_lines, 1):
        if b"\n" in raw or b"\r" in raw:
            faults.append("line %d: a bare line break (every line must end with CR LF)" % number)
            continue
        try:
            line = raw.decode("utf-8")
        except UnicodeDecodeError:
            line = raw.decode("latin-1")
        cols = line.split("\t")
        key = cols[0]
        if key.startswith("!"):
            if open_trns is not None:
                faults.append("line %d: a header inside a transaction" % number)
            headers[key[1:]] = cols
            continue
        if key not in ("TRNS", "SPL", "ENDTRNS"):
            faults.append("line %d: unknown line kind %r" % (number, key))
            continue
        header = headers.get(key)
        if header is None:
            faults.append("line %d: %s before its header !%s" % (number, key, key))
            continue
        if len(cols) != len(header) and not (key == "ENDTRNS" and len(cols) == 1):
            faults.append("line %d: %d columns, its header has %d" % (number, len(cols), len(header)))
            continue
        if key == "ENDTRNS":
            if open_trns is None:
                faults.append("line %d: ENDTRNS without a TRNS" % number)
            else:
                start, ttype, amounts, spls = open_trns
                if spls == 0:
                    faults.append("line %d: transaction of line %d has no SPL line" % (number, start))
                total = sum(amounts, Decimal(0))
                if total != 0:
                    faults.append("line %d: transaction of line %d sums to %s, not 0.00" % (number, start, total))
            open_trns = None
            continue
        row = dict(zip(header[1:], cols[1:]))
        if key == "TRNS":
            if open_trns is not None:
                faults.append("line %d: TRNS before the ENDTRNS of line %d's transaction" % (number, open_trns[0]))
            open_trns = [number, row.get("TRNSTYPE", ""), [], 0]
        elif open_trns is None:
            faults.append("line %d: SPL outside a transaction" % number)
            continue
        else:
            open_trns[3] += 1
        for field in ("TRNSTYPE", "ACCNT", "AMOUNT"):
            if not row.get(field, ""):
                faults.append("line %d: %s is empty" % (number, field))
        ttype = row.get("TRNSTYPE", "")
        if ttype and ttype not in TYPES:
            faults.append("line %d: %r is not a transaction type" % (number, ttype))
        if ttype != open_trns[1]:
            faults.append("line %d: type %r differs from its TRNS line's %r" % (number, ttype, open_trns[1]))
        amount = row.get("AMOUNT", "")
        if amount:
            if not AMOUNT.match(amount):
                faults.append("line %d: amount %r is not a plain decimal with at most two decimals" % (number, amount))
            else:
                try:
                    open_trns[2].append(Decimal(amount))
                except InvalidOperation:
                    faults.append("line %d: amount %r" % (number, amount))
        date = row.get("DATE", "")
        m = DATE.match(date)
        if not m or not (1 <= int(m.group(1)) <= 12 and 1 <= int(m.group(2)) <= 31):
            faults.append("line %d: date %r is not MM/DD/YYYY" % (number, date))
    if open_trns is not None:
        faults.append("the transaction of line %d has no ENDTRNS" % open_trns[0])
    for key in ("TRNS", "SPL", "ENDTRNS"):
        if key not in headers:
            faults.append("no header !%s" % key)
    return faults


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        faults = check(f.read())
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
