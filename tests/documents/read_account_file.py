#!/usr/bin/env python3
"""Reads an account export file as another program would: Windows-1252 text, one merge variable
per line, every line ended by CR LF and no terminator line. Prints the number of lines, then
"lineN=value" for the lines asked for on the command line; exits 1 on a layout fault."""
import sys

data = open(sys.argv[1], "rb").read()
if not data.endswith(b"\r\n"):
    sys.exit("the last line has no CR LF")
text = data.decode("cp1252")
lines = text[:-2].split("\r\n")
if any("\n" in line or "\r" in line for line in lines):
    sys.exit("a line break that is not CR LF")
if "!" in text or "END-!" in text:
    sys.exit("a word-processor terminator")
out = ["%d" % len(lines)]
for n in sys.argv[2:]:
    out.append("line%s=%s" % (n, lines[int(n) - 1]))
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
