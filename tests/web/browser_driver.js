// Drives one headless Chromium for a browser test: opens the page given on
// the command line and answers one command a line on stdin with one line on
// stdout ("ok", a value, or "error: ..."). Keys are puppeteer's real key
// events, named as KeyboardEvent.code names them.
//
//   down KEY | up KEY | press KEY | type TEXT  the keyboard
//   pixels                 "WIDTH HEIGHT BASE64" of the canvas's RGBA bytes
//   attribute NAME         the root element's data-NAME ("" when unset)
//   text ID                the text the element with that id shows, one space
//                          between its words and its elements'
//   isolated               "true" when the page is cross-origin isolated
//   alt-down               Alt pressed behind puppeteer's back, so that its
//                          later keys say Alt is up, as after a release
//                          the page never saw
//   blur | focus           another tab takes the focus, or gives it back
//   pids                   the browser's process id
'use strict';

const readline = require('readline');
const puppeteer = require('puppeteer-core');

async function main() {
  const args = [];
  // Chromium refuses to run as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
  });
  const page = await browser.newPage();
  let other = null;
  page.on('pageerror', (error) => process.stderr.write(`page error: ${error.message}\n`));
  page.on('console', (message) => process.stderr.write(`page: ${message.text()}\n`));
  await page.goto(process.argv[2]);

  const commands = {
    down: (key) => page.keyboard.down(key),
    up: (key) => page.keyboard.up(key),
    press: (key) => page.keyboard.press(key),
    type: (text) => page.keyboard.type(text),
    pixels: () => page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return `${canvas.width} ${canvas.height} ${btoa(text)}`;
    }),
    attribute: (name) => page.evaluate((n) => document.documentElement.dataset[n] || '', name),
    text: (id) => page.evaluate((i) => {
      const element = document.getElementById(i);
      if (!element || element.hidden) return '';
      const leaves = [...element.querySelectorAll('*')].filter((e) => e.children.length === 0);
      const texts = (leaves.length ? leaves : [element]).map((e) => e.innerText);
      return texts.join(' ').replace(/\s+/g, ' ').trim();
    }, id),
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
    pids: () => String(browser.process().pid),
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
