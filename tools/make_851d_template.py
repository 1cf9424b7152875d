#!/usr/bin/env python3
"""Writes resources/851D-S20.Doc, the multi-property lender disclosure that the loan window's
"Generate 851D-S20 Document" merges: an RTF document (Word and LibreOffice open RTF whatever its
extension) with five property blocks of four senior liens each and a MERGEFIELD for every record
the disclosure fills.

Word finds a merge field by the name the header file gives its record, so the names come from a
header file of the program ("WPFILE.HDR" or "WPFILE7.HDR" of a data folder that `qvdata new`
laid out):

    tools/make_851d_template.py DATA/WPFILE7.HDR resources/851D-S20.Doc
"""
import sys

# Records written once.
ONCE = [
    (1, "Disclosure kind"),
    (2, "Account"),
    (4, "Total equity of all properties"),
    (5, "Loan amount"),
    (6, "Broker's licence number"),
]

# Records of property i: record + 35 * i.
PROPERTY = [
    (11, "Property number"),
    (12, "Owner"),
    (13, "Property type"),
    (14, "Address"),
    (15, "Appraised value"),
    (16, "Appraiser"),
    (17, "Appraiser's city"),
    (18, "Date of appraisal"),
    (19, "Appraiser employed by"),
    (20, "Appraiser's telephone"),
    (21, "Appraiser's relation to the broker"),
    (22, "Appraiser's street"),
    (23, "Broker's estimate of value"),
    (24, "How title is held"),
    (25, "Income"),
    (26, "Gross annual income"),
    (27, "Net annual income"),
    (28, "Improvements"),
    (29, "Age of improvements"),
    (30, "Size of improvements"),
    (31, "Source of the improvement data"),
    (32, "Type of improvements"),
    (33, "Original total"),
    (34, "Occupancy"),
    (35, "County"),
    (36, "Annual property taxes"),
    (37, "Delinquent taxes"),
    (38, "Source of the tax information"),
    (39, "[  ] Single-family residence, owner occupied"),
    (40, "[  ] Single-family residence, zoned residential lot"),
    (41, "[  ] Commercial / income producing"),
    (42, "[  ] Land, zoned commercial or residential"),
    (43, "[  ] Other"),
    (44, "Remaining senior encumbrances"),
    (45, "Expected or anticipated senior encumbrances"),
]

# Records of property i: record + 22 * i.
FIGURES = [
    (591, "Total senior encumbrances"),
    (592, "This loan plus the senior encumbrances"),
    (593, "Value of the property"),
    (594, "Equity (value less senior encumbrances)"),
    (595, "Equity protecting this loan"),
    (596, "Loan-to-value ratio (%)"),
    (599, "[  ] Improvement data from the borrower's knowledge"),
    (600, "[  ] Improvement data from the broker"),
    (601, "[  ] Improvement data from another source"),
    (602, "[  ] There are further senior encumbrances"),
    (603, "[  ] There is at most one senior encumbrance"),
    (604, "[  ] Payments are delinquent"),
    (605, "[  ] No payment is delinquent"),
    (606, "Number of delinquent payments"),
    (607, "[  ] Proceeds are needed to cure the delinquency"),
    (608, "[  ] No proceeds are needed to cure a delinquency"),
    (609, "[  ] The delinquency will be cured"),
    (610, "[  ] The delinquency will not be cured"),
    (611, "Source of the delinquency information"),
]

# Records of property i: record + 2 * i.
MARKS = [
    (701, "[  ] More than two senior encumbrances: see the addendum"),
    (702, "[  ] At most two remaining and two expected senior encumbrances"),
]

# Records of lien slot c of property i: record + 20 * c + 80 * i.
LIEN = [
    (191, "Beneficiary"),
    (192, "Amount delinquent"),
    (193, "Months delinquent"),
    (194, "Kind"),
    (195, "Original amount"),
    (196, "Approximate principal balance"),
    (197, "Balloon date"),
    (198, "Balloon amount"),
    (199, "Current"),
    (200, "Maturity date"),
    (201, "Monthly payment"),
    (202, "Interest rate (%)"),
    (203, "Term (months)"),
    (204, "Type"),
    (205, "Priority"),
    (206, "[  ] Balloon payment of the amount above"),
    (207, "[  ] Balloon payment, amount unknown"),
    (208, "[  ] No balloon payment"),
]

PROPERTIES = 5
LIENS = 4


def written_records():
    """Every record the disclosure fills, in the order the document shows them."""
    records = [r for r, _ in ONCE]
    for i in range(PROPERTIES):
        records += [r + 35 * i for r, _ in PROPERTY]
        records += [r + 22 * i for r, _ in FIGURES]
        records += [r + 2 * i for r, _ in MARKS]
        for c in range(LIENS):
            records += [r + 20 * c + 80 * i for r, _ in LIEN]
    return records


def header_names(path):
    with open(path, "rb") as f:
        lines = f.read().decode("cp1252").replace("\r\n", "\n").split("\n")
    names = [l for l in lines if l and l != "END-!"]
    if names and names[-1].endswith("!"):
        names[-1] = names[-1][:-1]
    return names


def rtf_text(s):
    out = []
    for ch in s:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) > 127:
            out.append("\\'%02x" % ord(ch.encode("cp1252")))
        else:
            out.append(ch)
    return "".join(out)


def field(name):
    return "{\\field{\\*\\fldinst { MERGEFIELD %s }}{\\fldrslt {\\'ab%s\\'bb}}}" % (name, rtf_text(name))


def line(label, name):
    return "\\pard\\tx4800 %s:\\tab %s\\par\n" % (rtf_text(label), field(name))


def heading(text, size=24):
    return "\\pard\\sb240\\sa120\\b\\fs%d %s\\b0\\fs20\\par\n" % (size, rtf_text(text))


def document(names):
    def name(record):
        return names[record - 1]

    parts = ["{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\n"]
    parts.append(heading("Multi-Property Lender Disclosure (RE 851D)", 32))
    parts.append("\\pard This statement describes every property securing the loan and the encumbrances "
                 "senior to it.\\par\n")
    for record, label in ONCE:
        parts.append(line(label, name(record)))
    for i in range(PROPERTIES):
        parts.append("\\page\n" if i else "")
        parts.append(heading("Property %d" % (i + 1), 28))
        for record, label in PROPERTY:
            parts.append(line(label, name(record + 35 * i)))
        parts.append(heading("Loan-to-value and equity"))
        for record, label in FIGURES:
            parts.append(line(label, name(record + 22 * i)))
        for record, label in MARKS:
            parts.append(line(label, name(record + 2 * i)))
        for c in range(LIENS):
            parts.append(heading("Property %d, senior encumbrance %d" % (i + 1, c + 1)))
            for record, label in LIEN:
                parts.append(line(label, name(record + 20 * c + 80 * i)))
    parts.append("}\n")
    return "".join(parts)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    names = header_names(argv[1])
    if len(names) < max(written_records()):
        sys.stderr.write("%s names %d records; the disclosure needs %d\n" % (argv[1], len(names), max(written_records())))
        return 1
    with open(argv[2], "w", encoding="ascii", newline="\r\n") as f:
        f.write(document(names))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
