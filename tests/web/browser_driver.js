// Drives one headless Chromium for a browser test: opens the page given on
// the command line and answers one command a line on stdin with one line on
// stdout ("ok", a value, or "error: ..."). Keys are puppeteer's real key
// events, named as KeyboardEvent.code names them.
//
//   down KEY | up KEY | press KEY | type TEXT  the keyboard
//   click SELECTOR         the mouse's click on the element
//   pixels                 "WIDTH HEIGHT BASE64" of the canvas's RGBA bytes
//   shown                  the same of the page's room above the notes as a
//                          screenshot shows it, in device pixels
//   viewport W H RATIO [touch]  the page W by H CSS pixels at that
//                          devicePixelRatio (Chromium's emulation), with
//                          "touch" a phone's touch screen; without numbers,
//                          the browser window's own size and ratio again
//   tap SELECTOR           a tap of the touch screen on the element
//   soft TEXT              TEXT typed on an on-screen keyboard, a character
//                          at a time: an "Unidentified" press (keyCode 229)
//                          and the character put in the focused field
//   soft-backspace         the on-screen keyboard's Backspace in a field
//                          with text: the field's last character deleted
//   visible SELECTOR       "true" when the element is shown (not left out
//                          by display: none)
//   soft-enter             the on-screen keyboard's Enter: a press of Enter
//                          that names no physical key
//   focused                the id of the element that has the focus
//   click SELECTOR         a real click on the element the CSS selector finds
//   fullscreen             "true" while the page is in full screen
//   attribute NAME         the root element's data-NAME ("" when unset)
//   query SELECTOR|NAME    attribute NAME of the first element the CSS
//                          selector finds ("" when none)
//   fetch PATH             base64 of the body the page's server sends for
//                          PATH (relative to the page's address)
//   noscript               the text a second page of the same address shows
//                          in #no-script with JavaScript turned off
//   header PATH NAME       the response header NAME that came with PATH, an
//                          address relative to the page's ("." the page
//                          itself); "" when unset
//   text ID                the text the element with that id shows, one space
//                          between its words and its elements'
//   words ID               the element's text as shown, hidden parts left
//                          out, one space between words
//   isolated               "true" when the page is cross-origin isolated
//   alt-down               Alt pressed behind puppeteer's back, so that its
//                          later keys say Alt is up, as after a release
//                          the page never saw
//   blur | focus           another tab takes the focus, or gives it back
//   leave                  "true" when closing the page asks first (the
//                          question is answered "stay"), "false" when the
//                          page closed without asking
//   frame-requests MS      how many times the game asked the page for a
//                          frame in the next MS milliseconds
//   hidden                 "true" while the page is hidden
//   pids                   the browser's process id
//   region                 the screen's text as the accessibility tree
//                          gives the page's live region, its lines (the
//                          paragraphs that have text) joined by tabs
//   region-changes MS      how many changes the region's text and elements
//                          take in the next MS milliseconds
'use strict';

const readline = require('readline');
const puppeteer = require('puppeteer-core');

// Runs in the page: the canvas's pixels ('canvas'), or those of a screenshot
// (a data: address) cut to the room on whole device pixels, decoded by the
// page itself untouched by colour management; as "WIDTH HEIGHT BASE64" of
// their RGBA bytes.
async function readImage(source) {
  let image;
  if (source === 'canvas') {
    const canvas = document.getElementById('screen');
    image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
  } else {
    const shot = await createImageBitmap(await (await fetch(source)).blob(),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = new OffscreenCanvas(shot.width, shot.height);
    const context = canvas.getContext('2d');
    context.drawImage(shot, 0, 0);
    const room = document.getElementById('room').getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    const left = Math.ceil(room.left * ratio), top = Math.ceil(room.top * ratio);
    image = context.getImageData(left, top,
      Math.floor(room.right * ratio) - left, Math.floor(room.bottom * ratio) - top);
  }
  let text = '';
  for (let i = 0; i < image.data.length; i += 0x8000)
    text += String.fromCharCode.apply(null, image.data.subarray(i, i + 0x8000));
  return `${image.width} ${image.height} ${btoa(text)}`;
}

async function main() {
  const args = [];
  // Chromium refuses to run as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // A screen larger than the window, so that full screen makes the page
  // larger.
  args.push('--screen-info={1600x1200}');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
  });
  const page = await browser.newPage();
  let other = null;
  let touchSession = null;
  page.on('pageerror', (error) => process.stderr.write(`page error: ${error.message}\n`));
  page.on('console', (message) => process.stderr.write(`page: ${message.text()}\n`));
  const responses = new Map();
  page.on('response', (response) => responses.set(response.url(), response.headers()));
  await page.goto(process.argv[2]);

  // An on-screen keyboard's key: its press and release name no key, and
  // `edit` changes the focused field in between.
  const softKey = async (edit) => {
    const session = await page.createCDPSession();
    const key = { key: 'Unidentified', code: '', windowsVirtualKeyCode: 229 };
    await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
    await edit();
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    await session.detach();
  };

  const commands = {
    down: (key) => page.keyboard.down(key),
    up: (key) => page.keyboard.up(key),
    press: (key) => page.keyboard.press(key),
    type: (text) => page.keyboard.type(text),
    click: (selector) => page.click(selector),
    pixels: () => page.evaluate(readImage, 'canvas'),
    shown: async () => {
      const png = await page.screenshot({ encoding: 'base64' });
      return page.evaluate(readImage, `data:image/png;base64,${png}`);
    },
    viewport: async (size) => {
      if (size === '') return page.setViewport(null);
      const [width, height, deviceScaleFactor] = size.split(' ').map(Number);
      await page.setViewport({ width, height, deviceScaleFactor });
      // Puppeteer's own touch emulation loads the page again, which would
      // start another game: a session of the driver's own keeps it.
      if (size.endsWith(' touch') && !touchSession) {
        touchSession = await page.createCDPSession();
        await touchSession.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
      }
    },
    tap: (selector) => page.tap(selector),
    soft: async (text) => {
      for (const character of text)
        await softKey(() => page.keyboard.sendCharacter(character));
    },
    'soft-backspace': () => softKey(() => page.evaluate(() => document.execCommand('delete'))),
    visible: (selector) =>
      page.evaluate((s) => String(document.querySelector(s)?.checkVisibility() ?? false), selector),
    'soft-enter': async () => {
      const session = await page.createCDPSession();
      const key = { key: 'Enter', code: '', windowsVirtualKeyCode: 13 };
      await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
      await session.detach();
    },
    focused: () => page.evaluate(() => document.activeElement?.id || ''),
    click: (selector) => page.click(selector),
    fullscreen: () => page.evaluate(() => String(document.fullscreenElement !== null)),
    header: (what) => {
      const [path, name] = what.split(' ');
      const headers = responses.get(new URL(path, process.argv[2]).href) || {};
      return headers[name.toLowerCase()] || '';
    },
    query: (what) => {
      const [selector, name] = what.split('|');
      return page.evaluate((s, n) => document.querySelector(s)?.getAttribute(n) || '', selector, name);
    },
    fetch: async (path) => {
      const response = await fetch(new URL(path, process.argv[2]));
      return Buffer.from(await response.arrayBuffer()).toString('base64');
    },
    noscript: async () => {
      const plain = await browser.newPage();
      await plain.setJavaScriptEnabled(false);
      await plain.goto(process.argv[2]);
      const text = await plain.evaluate(() => document.getElementById('no-script')?.innerText || '');
      await plain.close();
      await page.bringToFront();
      return text.replace(/\s+/g, ' ').trim();
    },
    attribute: (name) => page.evaluate((n) => document.documentElement.dataset[n] || '', name),
    text: (id) => page.evaluate((i) => {
      const element = document.getElementById(i);
      if (!element || element.hidden) return '';
      const leaves = [...element.querySelectorAll('*')].filter((e) => e.children.length === 0);
      const texts = (leaves.length ? leaves : [element]).map((e) => e.innerText);
      return texts.join(' ').replace(/\s+/g, ' ').trim();
    }, id),
    words: (id) => page.evaluate(
      (i) => (document.getElementById(i)?.innerText || '').replace(/\s+/g, ' ').trim(), id),
    isolated: () => page.evaluate(() => String(self.crossOriginIsolated)),
    'alt-down': async () => {
      const session = await page.createCDPSession();
      await session.send('Input.dispatchKeyEvent', {
        type: 'rawKeyDown', key: 'Alt', code: 'AltLeft', windowsVirtualKeyCode: 18, modifiers: 1,
      });
      await session.detach();
    },
    blur: async () => {
      other = await browser.newPage();
      await other.bringToFront();
    },
    focus: async () => {
      await page.bringToFront();
      await other.close();
      other = null;
    },
    leave: async () => {
      let asked = false;
      const answer = async (dialog) => {
        asked = dialog.type() === 'beforeunload';
        await dialog.dismiss();
      };
      page.on('dialog', answer);
      await page.close({ runBeforeUnload: true });
      // The question comes, or the page goes.
      for (let waited = 0; !asked && !page.isClosed() && waited < 5000; waited += 10)
        await new Promise((resolve) => setTimeout(resolve, 10));
      page.off('dialog', answer);
      return String(asked && !page.isClosed());
    },
    'frame-requests': (ms) => page.evaluate((wait) => new Promise((resolve) => {
      const page = Module.gamePage, asked = page.framePublished;
      let count = 0;
      page.framePublished = function () { count++; return asked.call(this); };
      setTimeout(() => { page.framePublished = asked; resolve(String(count)); }, wait);
    }), Number(ms)),
    hidden: () => page.evaluate(() => String(document.hidden)),
    pids: () => String(browser.process().pid),
    region: async () => {
      const tree = await page.accessibility.snapshot({ interestingOnly: false });
      const find = (node) => node.role === 'log' ? node : (node.children || []).map(find).find(Boolean);
      const texts = (node) => node.role === 'StaticText' ? node.name
        : (node.children || []).map(texts).join('');
      const lines = [];
      const paragraphs = (node) => {
        if (node.role === 'paragraph') lines.push(texts(node));
        else (node.children || []).forEach(paragraphs);
      };
      const log = find(tree);
      if (!log) return 'error: no log in the accessibility tree';
      paragraphs(log);
      return lines.filter((line) => line !== '').join('\t');
    },
    'region-changes': (ms) => page.evaluate((wait) => new Promise((resolve) => {
      let count = 0;
      const observer = new MutationObserver((records) => { count += records.length; });
      observer.observe(document.getElementById('screen-text'),
        { subtree: true, childList: true, characterData: true, attributes: true });
      setTimeout(() => { observer.disconnect(); resolve(String(count)); }, wait);
    }), Number(ms)),
  };

  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const space = line.indexOf(' ');
    const name = space < 0 ? line : line.slice(0, space);
    const argument = space < 0 ? '' : line.slice(space + 1);
    let reply;
    try {
      if (!(name in commands)) throw new Error(`unknown command ${name}`);
      const result = await commands[name](argument);
      reply = result === undefined ? 'ok' : String(result);
    } catch (error) {
      reply = `error: ${String(error.message).replace(/\n/g, ' ')}`;
    }
    process.stdout.write(reply + '\n');
  }
  await browser.close();
}

main().catch((error) => {
  process.stderr.write(`browser driver: ${error.stack}\n`);
  process.exit(1);
});
