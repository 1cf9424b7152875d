// Reads an ACH file with an outside NACHA parser and prints its fields as "path=value" lines,
// then checks what the parser does not: hash, counts, totals by transaction code, blocks,
// filler, CR LF and one batch with entries. Each fault prints a "fault=" line.
//   node read_ach.js FILE        node read_ach.js --aba ROUTING...
const fs = require('fs');

if (process.argv[2] === '--aba') {
    const aba = require('abavalidator');
    for (const r of process.argv.slice(3))
        console.log(r + '=' + (aba.validate(r) ? 'valid' : 'invalid'));
    process.exit(0);
}

const parsers = require('@ach/ach/lib/transforms/line-parsers');
const text = fs.readFileSync(process.argv[2], 'latin1');
const faults = [];
if (!text.endsWith('\r\n'))
    faults.push('file does not end in CR LF');
const lines = text.split('\r\n');
lines.pop();
const parsed = {};
let filler = 0;
lines.forEach((line, i) => {
    if (line.includes('\n') || line.includes('\r'))
        faults.push('record ' + i + ' has a bare line break');
    if (line.length !== 94)
        faults.push('record ' + i + ' is ' + line.length + ' characters');
    if (/[^\x20-\x7e]/.test(line))
        faults.push('record ' + i + ' is not printable ASCII');
    if (line === '9'.repeat(94)) {
        ++filler;
        return;
    }
    if (filler)
        faults.push('record ' + i + ' follows filler');
    const parse = parsers[line[0]];
    if (!parse)
        faults.push('record ' + i + ' has type ' + line[0]);
    else
        parse(line, parsed);
});

const out = [];
const flat = (prefix, v) => {
    if (v !== null && typeof v === 'object') {
        for (const k of Object.keys(v))
            flat(prefix ? prefix + '.' + k : k, v[k]);
    } else {
        out.push(prefix + '=' + v);
    }
};
flat('', parsed);

const batches = parsed.batches || [];
if (batches.length !== 1 || !batches[0].entries || batches[0].entries.length === 0)
    faults.push('not one batch with entries');
if (batches.length === 1 && parsed.file && parsed.file.footer) {
    const b = batches[0], f = parsed.file.footer;
    let hash = 0, count = 0, debit = 0, credit = 0;
    for (const e of b.entries || []) {
        hash += e.receivingDFIIdentification;
        count += 1 + (e.addenda ? 1 : 0);
        const code = e.transactionCode;
        if (['27', '37', '28', '38'].includes(code))
            debit += e.amount;
        else if (['22', '32', '23', '33'].includes(code))
            credit += e.amount;
        else
            faults.push('transaction code ' + code);
        if ((e.addendaIndicator === '1') !== !!e.addenda)
            faults.push('addenda indicator of trace ' + e.traceNumber);
    }
    hash %= 10000000000;
    for (const [name, ctl] of [['batch', b.footer], ['file', f]]) {
        if (!ctl) {
            faults.push(name + ' control missing');
            continue;
        }
        if (ctl.entryHash !== hash) faults.push(name + ' hash ' + ctl.entryHash + ' != ' + hash);
        if (ctl.entryAndAddendaCount !== count) faults.push(name + ' count ' + ctl.entryAndAddendaCount + ' != ' + count);
        if (ctl.totalDebit !== debit) faults.push(name + ' debit ' + ctl.totalDebit + ' != ' + debit);
        if (ctl.totalCredit !== credit) faults.push(name + ' credit ' + ctl.totalCredit + ' != ' + credit);
    }
    const records = lines.length - filler;
    if (f.blockCount !== Math.ceil(records / 10)) faults.push('block count ' + f.blockCount);
    if (f.batchCount !== 1) faults.push('batch count ' + f.batchCount);
    out.push('records=' + records);
    out.push('filler=' + filler);
}
for (const fault of faults)
    out.push('fault=' + fault);
console.log(out.join('\n'));
