#!/usr/bin/env python3
"""Reads a table as another program would (Debian's dbfread): prints one JSON object per row that
is not deleted, every field as text: numbers with the field's decimals, dates as YYYY-MM-DD, an
empty number or date as the empty text."""
import datetime
import json
import sys

import dbfread

table = dbfread.DBF(sys.argv[1], char_decode_errors="strict")
decimals = {f.name: f.decimal_count for f in table.fields}
rows = []
for record in table:
    row = {}
    for name, value in record.items():
        if value is None:
            value = ""
        elif isinstance(value, float) or (isinstance(value, int) and decimals.get(name)):
            value = "%.*f" % (decimals.get(name, 2), value)
        elif isinstance(value, datetime.date):
            value = value.isoformat()
        row[name] = str(value)
    rows.append(row)
print(json.dumps(rows))
