// The month the page saves at each clock reading given, one page for each,
// in one headless Chromium, one after the other: prints each reading and the SHA-256 of its
// DAILY.DAT, as the page's link offers it ("missing" when there is none).
//   node months.js SITE_DIR HH:MM:SS.hh ...
'use strict';

const crypto = require('crypto');
const {Chromium} = require('./cdp');
const {frozenClock} = require('./clock');

const [siteDir, ...readings] = process.argv.slice(2);

const monthAt = async (browser, reading) => {
    const page = await browser.newPage();
    await page.send('Page.bringToFront');
    await page.open(`file://${siteDir}/index.html`, frozenClock(reading));
    await page.waitFor('document.body.dataset.runs === "1"');
    const bytes = await page.evaluate(`(async () => {
        const link = document.getElementById('save');
        if (document.body.dataset.exitCode !== '0' || link.hidden) return null;
        return Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer()));
    })()`);
    await page.close();
    return bytes === null ? 'missing' : crypto.createHash('sha256').update(Buffer.from(bytes)).digest('hex');
};

const main = async () => {
    const browser = await Chromium.launch();
    try {
        // One page at a time, in front: a page behind others may get no
        // frames.
        const digests = [];
        for (const reading of readings) {
            digests.push(await monthAt(browser, reading).catch((e) => {
                console.error(`months.js: ${reading}: ${e.message}`);
                return 'missing';
            }));
        }
        readings.forEach((reading, i) => console.log(`${reading}\t${digests[i]}`));
    } finally {
        await browser.close();
    }
};

const watchdog = setTimeout(() => {
    console.error('months.js: no end within 300 s');
    process.exit(1);
}, 300000);
main().then(() => clearTimeout(watchdog), (e) => {
    console.error(`months.js: ${e.stack || e}`);
    process.exit(1);
});
