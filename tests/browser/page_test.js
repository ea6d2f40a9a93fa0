// The page in a real headless Chromium, its clock frozen at readings of the
// reference table: the screen of the run, DAILY.DAT as the page saves it,
// the month as boards, a second run, and DAILY.DAT in a folder the user
// chose, refused or gone.
//   node page_test.js SITE_DIR SOURCE_DIR CASE
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const {Chromium} = require('./cdp');
const {frozenClock} = require('./clock');

const [siteDir, sourceDir, caseName] = process.argv.slice(2);
const ROWS = 25;
const COLUMNS = 80;
const MONTH_BYTES = 5487;
const LINE_BYTES = 177;

const table = new Map(fs.readFileSync(path.join(sourceDir, 'tests/reference/months.tsv'), 'utf8')
    .trim().split('\n').map((line) => line.split('\t')));
const digestOf = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
// A month worked out apart from the program, for the letters of its boards.
const referenceMonth = (reading) => execFileSync('python3',
    [path.join(sourceDir, 'tools/reference_month.py'), '--month', reading]);

// Put in before the page's own script, beside the frozen clock: the text of
// the progress row noted at every frame; frames held back from the page
// while gridgenTestHold (a promise) is pending, so that the run waits while
// the test looks; and a folder picker that hands out a folder of the
// origin's private file system, as the test asks: as it is, with its
// permission refused, or removed first.
const beforeLoad = (reading) => frozenClock(reading) + `(() => {
    const nextFrame = window.requestAnimationFrame.bind(window);
    window.gridgenTestHold = null;
    window.requestAnimationFrame = (callback) => nextFrame((time) => {
        if (window.gridgenTestHold) window.gridgenTestHold.then(() => nextFrame(callback));
        else callback(time);
    });

    window.gridgenTestRows = [];
    const watch = () => {
        const screen = document.getElementById('screen');
        if (screen) {
            const row = screen.textContent.split('\\n')[3];
            const seen = window.gridgenTestRows;
            if (row !== undefined && seen[seen.length - 1] !== row) seen.push(row);
        }
        nextFrame(watch);
    };
    nextFrame(watch);

    window.gridgenTestPicker = 'as it is';
    window.showDirectoryPicker = async () => {
        const root = await navigator.storage.getDirectory();
        const folder = await root.getDirectoryHandle('chosen', {create: true});
        if (window.gridgenTestPicker === 'refused') {
            folder.queryPermission = async () => 'denied';
            folder.requestPermission = async () => 'denied';
        }
        if (window.gridgenTestPicker === 'gone') await root.removeEntry('chosen', {recursive: true});
        // The permission withdrawn during a run, which headless Chromium
        // cannot do: each write after gridgenTestWithdrawn is set is refused
        // as the browser refuses it.
        if (window.gridgenTestPicker === 'withdrawn during the run') {
            const getFileHandle = folder.getFileHandle.bind(folder);
            folder.getFileHandle = async (...args) => {
                const file = await getFileHandle(...args);
                const createWritable = file.createWritable.bind(file);
                file.createWritable = async (...options) => {
                    const writable = await createWritable(...options);
                    return {
                        write: async (data) => {
                            if (window.gridgenTestWithdrawn) throw new DOMException('withdrawn', 'NotAllowedError');
                            return writable.write(data);
                        },
                        truncate: (size) => writable.truncate(size),
                        close: () => writable.close(),
                        abort: () => writable.abort(),
                    };
                };
                return file;
            };
        }
        window.gridgenTestChosen = folder;
        return folder;
    };
})();`;

let failures = 0;
const check = (condition, what) => {
    if (!condition) {
        ++failures;
        console.log(`FAILED: ${what}`);
    }
};

const blankRow = ' '.repeat(COLUMNS);
const row = (text) => text.padEnd(COLUMNS, ' ');

// The screen as it stands: 25 rows of 80 characters.
const screenRows = async (page) => (await page.evaluate('document.getElementById("screen").textContent')).split('\n');

const checkScreen = (rows, expected, what) => {
    check(rows.length === ROWS && rows.every((r) => r.length === COLUMNS),
        `${what}: the screen is ${ROWS} rows of ${COLUMNS} characters`);
    for (let r = 0; r < ROWS; ++r) {
        const want = expected[r] === undefined ? blankRow : row(expected[r]);
        check(rows[r] === want, `${what}: row ${r + 1} is ${JSON.stringify(want.trimEnd())}, not ${JSON.stringify((rows[r] || '').trimEnd())}`);
    }
};

const waitForRuns = (page, count, milliseconds = 60000) =>
    page.waitFor(`document.body.dataset.runs === "${count}"`, milliseconds);

// DAILY.DAT as the page's link saves it, in a folder of its own.
const download = async (browser, page) => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gridgen-download-'));
    try {
        await browser.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder, eventsEnabled: true});
        const text = await page.evaluate('document.getElementById("save").textContent');
        check(/DAILY\.DAT/.test(text), `the save link names DAILY.DAT: ${JSON.stringify(text)}`);
        // Both events can come in one read of the pipe: each is waited for
        // before the click.
        const begun = browser.waitForEvent('Browser.downloadWillBegin');
        const done = browser.waitForEvent('Browser.downloadProgress', (p) => p.state !== 'inProgress');
        await page.click('#save');
        const [{guid, suggestedFilename}, {guid: finished, state}] = await Promise.all([begun, done]);
        check(suggestedFilename === 'DAILY.DAT', `the download is named DAILY.DAT, not ${suggestedFilename}`);
        check(finished === guid && state === 'completed', `the download completed: ${state}`);
        const saved = path.join(folder, 'DAILY.DAT');
        return fs.existsSync(saved) ? fs.readFileSync(saved) : null;
    } finally {
        fs.rmSync(folder, {recursive: true, force: true});
    }
};

const checkMonth = (bytes, reading, what) => {
    check(bytes !== null && bytes.length === MONTH_BYTES, `${what}: DAILY.DAT has ${MONTH_BYTES} bytes, not ${bytes && bytes.length}`);
    check(bytes !== null && digestOf(bytes) === table.get(reading), `${what}: DAILY.DAT is the month of ${reading}`);
};

// The boards of a day against the day's line of a month: seven, each
// holding its 25 letters and nothing else, one letter to a cell.
const checkBoards = async (page, day, month, what) => {
    const boards = await page.evaluate(`[...document.querySelectorAll('#month [data-day="${day}"] table.board')]
        .map((board) => ({text: board.textContent, cells: [...board.querySelectorAll('tr')]
            .map((tr) => [...tr.children].map((cell) => cell.textContent))}))`);
    const line = month.subarray((day - 1) * LINE_BYTES, day * LINE_BYTES - 2).toString('ascii');
    check(boards.length === 7, `${what}: day ${day} has 7 boards, not ${boards.length}`);
    boards.forEach((board, g) => {
        const letters = line.slice(g * 25, g * 25 + 25);
        check(board.text === letters, `${what}: day ${day} board ${g + 1} holds ${letters}, not ${JSON.stringify(board.text)}`);
        const shape = board.cells.length === 5 && board.cells.every((r) => r.length === 5 && r.every((c) => c.length === 1));
        check(shape, `${what}: day ${day} board ${g + 1} is 5 rows of 5 cells of one letter`);
    });
};

const progressRow = (day) => `   Generating letters for Day ${day}`;
const completedScreen = {3: progressRow(31)};
const failedScreen = (message) => ({
    1: `${message} in module GRIDGEN  at address 0001:0020`,
    3: 'Hit any key to return to system',
});

// A static server of the site on the loopback interface.
const serve = () => new Promise((resolve) => {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        const file = path.join(siteDir, name === '/' ? 'index.html' : name);
        if (!file.startsWith(siteDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, {'Content-Type': file.endsWith('.html') ? 'text/html' : 'application/octet-stream'});
        response.end(fs.readFileSync(file));
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
});

const opfsFile = (name) => `(async () => {
    const root = await navigator.storage.getDirectory();
    try {
        const folder = await root.getDirectoryHandle('chosen');
        const file = await (await folder.getFileHandle(${JSON.stringify(name)})).getFile();
        return Array.from(new Uint8Array(await file.arrayBuffer()));
    } catch (e) {
        return null;
    }
})()`;

const OLD_CONTENT = 'an older DAILY.DAT, longer than a month\r\n'.repeat(200);
const putOldFile = (page) => page.evaluate(`(async () => {
    const root = await navigator.storage.getDirectory();
    const folder = await root.getDirectoryHandle('chosen', {create: true});
    const writable = await (await folder.getFileHandle('DAILY.DAT', {create: true})).createWritable();
    await writable.write(${JSON.stringify(OLD_CONTENT)});
    await writable.close();
})()`);
const folderContent = async (page) => {
    const bytes = await page.evaluate(opfsFile('DAILY.DAT'));
    return bytes === null ? null : Buffer.from(bytes);
};

const waitForKeyWait = (page) =>
    page.waitFor('document.getElementById("status").textContent.includes("press a key")');

// The run stopped on an error: the report and the prompt, no end until a
// key, then the end with exit code 255.
const checkFailedRun = async (page, runs, message, what) => {
    await page.waitFor('document.getElementById("screen").textContent.includes("Hit any key")');
    checkScreen(await screenRows(page), failedScreen(message), what);
    // A key counts only once the prompt waits for it, which the page says.
    await waitForKeyWait(page);
    await new Promise((resolve) => setTimeout(resolve, 300));
    check(await page.evaluate(`document.body.dataset.runs !== "${runs}"`), `${what}: the run waits for a key`);
    await page.pressKey();
    await waitForRuns(page, runs);
    check(await page.evaluate('document.body.dataset.exitCode') === '255', `${what}: exit code 255`);
    const status = await page.evaluate('document.getElementById("status").textContent');
    check(/ended/.test(status), `${what}: the page says the run has ended: ${JSON.stringify(status)}`);
    check(await page.evaluate('document.getElementById("save").hidden && !document.querySelector("#month table")'),
        `${what}: neither a month offered nor boards`);
};

const cases = {
    // The page from a folder and from a server: the run's screen, every day
    // shown for a frame, the month saved and drawn, nothing fetched.
    async month(browser, page, base, how) {
        // Its next hundredth gives another month: a clock rounded, not
        // floored, shows.
        const reading = '00:00:00.99';
        const url = how === 'file' ? `file://${siteDir}/index.html` : `${base}/index.html`;
        // From a folder as in a browser without the File System Access API:
        // no folder to choose, the month offered all the same.
        const withoutPicker = how === 'file' ? 'delete window.showDirectoryPicker;' : '';
        await page.open(url, beforeLoad(reading) + withoutPicker);
        await waitForRuns(page, 1);
        check(await page.evaluate('document.getElementById("folder").hidden') === (how === 'file'),
            `the folder button is there only where the browser can write into a folder`);
        check(await page.evaluate('document.body.dataset.exitCode') === '0', 'exit code 0');
        checkScreen(await screenRows(page), completedScreen, 'completed run');
        const seen = await page.evaluate('window.gridgenTestRows.map((r) => r.trimEnd()).filter((r) => r !== "")');
        const days = Array.from({length: 31}, (_, d) => progressRow(d + 1));
        check(JSON.stringify(seen) === JSON.stringify(days),
            `each day shown for a frame, in order: ${JSON.stringify(seen.map((r) => r.replace(/.*Day /, '')))}`);
        const status = await page.evaluate('document.getElementById("status").textContent');
        check(/ended/.test(status), `the page says the run has ended: ${JSON.stringify(status)}`);

        const saved = await download(browser, page);
        checkMonth(saved, reading, 'saved');
        const reference = referenceMonth(reading);
        check(saved !== null && saved.equals(reference), 'the saved DAILY.DAT equals the reference month byte for byte');
        check(await page.evaluate('document.querySelectorAll("#month table.board").length') === 217, '217 boards');
        await checkBoards(page, 1, reference, 'boards');
        await checkBoards(page, 31, reference, 'boards');

        const outside = page.requests.filter((u) => u !== url && !u.startsWith('data:') && !u.startsWith('blob:'));
        check(outside.length === 0, `nothing fetched but the page: ${JSON.stringify(outside)}`);
        check(page.errors.length === 0, `no error in the page: ${JSON.stringify(page.errors.map((e) => e.text))}`);
    },

    // Run again at another reading: a fresh instance, the month of that
    // reading, its boards.
    async 'second-run'(browser, page, base) {
        await page.open(`${base}/index.html`, beforeLoad('00:00:00.00'));
        await waitForRuns(page, 1);
        checkMonth(await download(browser, page), '00:00:00.00', 'first run');
        const second = '23:59:59.99';
        await page.evaluate(`window.gridgenTestSetReading(${JSON.stringify(second)}); window.gridgenTestRows = [];`);
        await page.click('#run');
        await waitForRuns(page, 2);
        check(await page.evaluate('document.body.dataset.exitCode') === '0', 'second run: exit code 0');
        checkScreen(await screenRows(page), completedScreen, 'second run');
        const seen = await page.evaluate('window.gridgenTestRows.map((r) => r.trimEnd())');
        check(seen.includes(progressRow(1)), 'second run: the screen showed day 1 again');
        const saved = await download(browser, page);
        checkMonth(saved, second, 'second run');
        const reference = referenceMonth(second);
        await checkBoards(page, 1, reference, 'second run');
        await checkBoards(page, 31, reference, 'second run');
    },

    // A chosen folder is the run's current directory: its old DAILY.DAT
    // stays as it was until the close commits the month. Then the
    // permission is withdrawn: the next run stops with "Permission denied"
    // and leaves the month there.
    async folder(browser, page, base) {
        const reading = '03:34:39.17';
        await page.open(`${base}/index.html`, beforeLoad(reading));
        await waitForRuns(page, 1);
        await putOldFile(page);
        // What the folder holds while day 16 is on the screen, the run held
        // meanwhile.
        await page.evaluate(`window.gridgenTestMidRun = new Promise((resolve) => {
            const look = () => {
                if (document.getElementById('screen').textContent.includes('Day 16')) {
                    window.gridgenTestHold = ${opfsFile('DAILY.DAT')}.then((content) => {
                        window.gridgenTestHold = null;
                        resolve(content);
                    });
                } else {
                    requestAnimationFrame(look);
                }
            };
            requestAnimationFrame(look);
        }); true`);
        await page.click('#folder');
        await waitForRuns(page, 2);
        check(await page.evaluate('document.body.dataset.exitCode') === '0', 'folder: exit code 0');
        const midRun = await page.evaluate('window.gridgenTestMidRun');
        check(midRun !== null && Buffer.from(midRun).toString('latin1') === OLD_CONTENT,
            'folder: during the run the old DAILY.DAT is as it was');
        const month = await folderContent(page);
        checkMonth(month, reading, 'folder');
        const saved = await download(browser, page);
        check(saved !== null && month !== null && saved.equals(month), 'folder: the link offers the folder\'s DAILY.DAT');
        await checkBoards(page, 1, month || Buffer.alloc(MONTH_BYTES), 'folder');

        await page.evaluate(`window.gridgenTestChosen.queryPermission = async () => 'prompt';
            window.gridgenTestChosen.requestPermission = async () => 'denied';`);
        await page.evaluate('window.gridgenTestSetReading("20:20:20.20")');
        await page.click('#run');
        await checkFailedRun(page, 3, 'Permission denied', 'withdrawn');
        const after = await folderContent(page);
        check(after !== null && month !== null && after.equals(month), 'withdrawn: DAILY.DAT keeps the month before');
    },

    // The permission withdrawn while day 10 is on the screen: "Permission
    // denied" at that day's line, and the old DAILY.DAT as it was, since
    // nothing of the run was put in its place.
    async 'withdrawn-during-run'(browser, page, base) {
        await page.open(`${base}/index.html`, beforeLoad('13:31:13.13'));
        await waitForRuns(page, 1);
        await putOldFile(page);
        await page.evaluate(`window.gridgenTestPicker = 'withdrawn during the run';
            const look = () => {
                if (document.getElementById('screen').textContent.includes('Day 10')) window.gridgenTestWithdrawn = true;
                else requestAnimationFrame(look);
            };
            requestAnimationFrame(look); true`);
        await page.click('#folder');
        await page.waitFor('document.getElementById("screen").textContent.includes("Hit any key")');
        const rows = await screenRows(page);
        checkScreen(rows, {
            3: progressRow(10),
            5: 'Permission denied in module GRIDGEN  at address 0001:0050',
            7: 'Hit any key to return to system',
        }, 'withdrawn during the run');
        await waitForKeyWait(page);
        await page.pressKey();
        await waitForRuns(page, 2);
        check(await page.evaluate('document.body.dataset.exitCode') === '255', 'withdrawn during the run: exit code 255');
        const after = await folderContent(page);
        check(after !== null && after.toString('latin1') === OLD_CONTENT,
            'withdrawn during the run: the old DAILY.DAT is as it was');
    },

    // The folder's permission refused: "Permission denied" at the open, the
    // old DAILY.DAT untouched.
    async refused(browser, page, base) {
        await page.open(`${base}/index.html`, beforeLoad('12:00:00.00'));
        await waitForRuns(page, 1);
        await putOldFile(page);
        await page.evaluate('window.gridgenTestPicker = "refused"');
        await page.click('#folder');
        await checkFailedRun(page, 2, 'Permission denied', 'refused');
        const after = await folderContent(page);
        check(after !== null && after.toString('latin1') === OLD_CONTENT, 'refused: the old DAILY.DAT is untouched');
    },

    // The folder gone before the run: "Device unavailable", as a removed
    // current directory is.
    async gone(browser, page, base) {
        await page.open(`${base}/index.html`, beforeLoad('12:00:00.00'));
        await waitForRuns(page, 1);
        await page.evaluate('window.gridgenTestPicker = "gone"');
        await page.click('#folder');
        await checkFailedRun(page, 2, 'Device unavailable', 'gone');
    },
};

const main = async () => {
    const [name, how] = (caseName || '').split(':');
    if (!cases[name]) throw new Error(`no case ${caseName}; the cases: ${Object.keys(cases).join(', ')}`);
    const server = await serve();
    const base = `http://127.0.0.1:${server.address().port}`;
    const browser = await Chromium.launch();
    try {
        const page = await browser.newPage();
        await page.send('Page.bringToFront');
        await cases[name](browser, page, base, how);
    } finally {
        await browser.close();
        server.close();
    }
};

// A test that hangs is a failed test.
const watchdog = setTimeout(() => {
    console.log(`FAILED: ${caseName} did not end within 200 s`);
    process.exit(1);
}, 200000);
main().then(() => {
    clearTimeout(watchdog);
    console.log(failures === 0 ? `${caseName}: passed` : `${caseName}: ${failures} checks failed`);
    process.exit(failures === 0 ? 0 : 1);
}, (e) => {
    clearTimeout(watchdog);
    console.log(`FAILED: ${caseName}: ${e.stack || e}`);
    process.exit(1);
});
