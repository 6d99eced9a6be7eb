// Serves the example crate's generated docs on localhost, opens them in
// headless Chromium, types C names into rustdoc's search box and checks that
// the wrapper standing for each comes up. Screenshots of the results go to
// target/browser/.
//
// Settings: QUILLAX_DOC_DIR (the doc root that holds quillax_example/,
// default example/target/doc), CHROMIUM (the browser, default the chromium
// found on PATH), QUILLAX_MANUAL_HOST (the host the links should point to).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const docRoot = path.resolve(process.env.QUILLAX_DOC_DIR || path.join(root, 'example/target/doc'));
const shots = path.join(root, 'target/browser');
const host = process.env.QUILLAX_MANUAL_HOST || 'www.quillax.org';

// query typed, the wrapper's path as the results show it, its page and
// anchor, the screenshot's file name
const searches = [
  ['fopen', 'quillax_example::File::open', 'struct.File.html#method.open', 'search.png'],
  ['memchr', 'quillax_example::Bytes::find', 'struct.Bytes.html#method.find', 'search-memchr.png'],
  ['strerror', 'quillax_example::error_message', 'fn.error_message.html', 'search-strerror.png'],
  ['r#type', 'quillax_example::type', 'fn.type.html', 'search-raw-type.png'],
  ['r#yield', 'quillax_example::yield', 'fn.yield.html', 'search-raw-yield.png'],
  ['größe', 'quillax_example::File::size', 'struct.File.html#method.size', 'search-non-ascii.png'],
];

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
};

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir || '.', name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch {}
    }
  }
  return null;
}

let server;
let base;
let browser;

before(async () => {
  assert.ok(
    fs.existsSync(path.join(docRoot, 'quillax_example/index.html')),
    `no generated docs under ${docRoot}; build them first (tests/browser/run does)`,
  );
  const exe = findChromium();
  assert.ok(exe, 'chromium not found on PATH; install Debian\'s chromium or set CHROMIUM');

  server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    const file = path.join(docRoot, rel);
    if (!file.startsWith(docRoot + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      const type = types[path.extname(file)] || 'application/octet-stream';
      res.writeHead(200, { 'content-type': type }).end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;

  // The machine's network is closed: no background connections. Root
  // can only run Chromium without its sandbox.
  const isRoot = process.getuid?.() === 0;
  browser = await chromium.launch({
    executablePath: exe,
    chromiumSandbox: !isRoot,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  fs.mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
});

for (const [query, itemPath, href, shot] of searches) {
  test(`searching ${query} finds ${itemPath}`, async () => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    try {
      await page.goto(`${base}/quillax_example/index.html`);
      const input = page.locator('input.search-input');
      if (!(await input.isVisible())) await page.locator('#search-button').click();
      await input.pressSequentially(query);
      // The first tab ("In Names"), where a name or alias match lands.
      const hit = page.locator(`#search .search-results.active a[href$="/quillax_example/${href}"]`);
      await hit.first().waitFor({ timeout: 20000 });
      const text = (await hit.first().innerText()).replace(/\s+/g, ' ');
      // An alias hit reads "fopen - see quillax_example::File::open".
      assert.ok(text.includes(`${query} - see ${itemPath}`), `result reads: ${text}`);
      await page.screenshot({ path: path.join(shots, shot) });
    } finally {
      await page.close();
    }
  });
}

test('the manual links resolve to the manual host', async () => {
  const page = await browser.newPage();
  try {
    for (const [name, file] of [
      ['fopen', 'struct.File.html'],
      ['r#type', 'fn.type.html'],
      ['größe', 'struct.File.html'],
    ]) {
      await page.goto(`${base}/quillax_example/${file}`);
      const a = page.locator('.docblock p', { hasText: 'This corresponds to' })
        .locator('a', { has: page.locator('code', { hasText: name }) });
      const url = new URL(await a.first().evaluate((el) => el.href));
      const want = new URL(`https://${host}/docs/manmaster/man3/${name}.html`);
      assert.equal(url.href, want.href);
      // rustdoc percent-encodes non-ASCII names and leaves a raw name's `#`
      // as written, which the browser then reads as the start of a fragment.
      console.log(`${name}: ${url.origin}${url.pathname} fragment ${url.hash || '(none)'}`);
    }
  } finally {
    await page.close();
  }
});
