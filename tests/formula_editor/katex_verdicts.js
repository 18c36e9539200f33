// Reads a JSON array of LaTeX texts and prints, for each, whether KaTeX accepts it: a JSON array
// of {"ok": bool, "error": text}. Run by the renderer's oracle test.
'use strict';
const fs = require('fs');
const katex = require('katex');

const inputs = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const verdicts = inputs.map((latex) => {
  try {
    katex.renderToString(latex, { throwOnError: true, displayMode: true, strict: 'ignore' });
    return { ok: true, error: '' };
  } catch (e) {
    return { ok: false, error: String(e.message || e) };
  }
});
process.stdout.write(JSON.stringify(verdicts));
