// gridgen's page: starts each run in a fresh instance of the module, as a
// process is started, and is the system the browser backend speaks to: the
// clock, the 80x25 screen, the keys and the folder that DAILY.DAT goes into.
// After a completed run it offers DAILY.DAT and draws the month as boards.
(() => {
    'use strict';

    const ROWS = 25;
    const COLUMNS = 80;
    const OUTPUT_NAME = 'DAILY.DAT';
    const DAY_COUNT = 31;
    const GRIDS_PER_DAY = 7;
    const BOARD_SIDE = 5;
    const LINE_BYTES = GRIDS_PER_DAY * BOARD_SIDE * BOARD_SIDE + 2;  // CR LF

    const screenElement = document.getElementById('screen');
    const statusElement = document.getElementById('status');
    const runButton = document.getElementById('run');
    const folderButton = document.getElementById('folder');
    const saveLink = document.getElementById('save');
    const monthElement = document.getElementById('month');

    const failure = (name, message) => new DOMException(message, name);

    // The 80x25 text screen. The program places the cursor and writes at it;
    // what goes to standard output is typed from the cursor on, as on a
    // console: CR to column 1, LF to the next row, the whole screen
    // scrolling up at the bottom.
    class Screen {
        constructor(element) {
            this.element = element;
            this.cells = Array.from({length: ROWS}, () => new Array(COLUMNS).fill(' '));
            this.row = 0;
            this.column = 0;
            this.show();
        }
        show() { this.element.textContent = this.cells.map((row) => row.join('')).join('\n'); }
        blank(row) { this.cells[row].fill(' '); }
        // Every row but the bottom one.
        clearWindow() {
            for (let row = 0; row < ROWS - 1; ++row) this.blank(row);
            this.row = 0;
            this.column = 0;
            this.show();
        }
        setCursor(row, column) {
            this.row = row;
            this.column = column;
        }
        put(character) {
            if (this.column >= COLUMNS) return;
            this.cells[this.row][this.column++] = character;
        }
        write(text) {
            for (const character of text) this.put(character);
            this.show();
        }
        scrollRows(last) {
            for (let row = 0; row < last; ++row) this.cells[row] = this.cells[row + 1];
            this.cells[last] = new Array(COLUMNS).fill(' ');
        }
        scrollWindow() {
            this.scrollRows(ROWS - 2);
            this.show();
        }
        type(text) {
            for (const character of text) {
                if (character === '\r') {
                    this.column = 0;
                } else if (character === '\n') {
                    if (this.row === ROWS - 1) this.scrollRows(ROWS - 1);
                    else ++this.row;
                } else {
                    if (this.column >= COLUMNS) this.type('\r\n');
                    this.put(character);
                }
            }
            this.show();
        }
    }

    // One writer of DAILY.DAT: the bytes written in order, and a zero-byte
    // write that cuts the file at the position reached.
    class PageWriter {
        constructor(folder, name) {
            this.folder = folder;
            this.name = name;
            this.content = folder.files.get(name).slice();
            this.position = 0;
        }
        async write(bytes) {
            if (bytes.length === 0) {
                this.content = this.content.slice(0, this.position);
                return;
            }
            const end = this.position + bytes.length;
            if (end > this.content.length) {
                const grown = new Uint8Array(end);
                grown.set(this.content);
                this.content = grown;
            }
            this.content.set(bytes, this.position);
            this.position = end;
        }
        async close() { this.folder.files.set(this.name, this.content); }
    }

    // The folder kept in the page, where there is no other: it lasts as long
    // as the page, and a run finds in it what the run before left.
    class PageFolder {
        constructor() { this.files = new Map(); }
        get description() { return 'DAILY.DAT is kept in this page: save it with the link below.'; }
        async present() { return true; }
        async open(name, create) {
            if (!this.files.has(name)) {
                if (!create) throw failure('NotFoundError', `${name} does not exist`);
                this.files.set(name, new Uint8Array(0));
            }
            return new PageWriter(this, name);
        }
        async read(name) { return this.files.get(name) || null; }
    }

    // A writer through the File System Access API. The browser writes to a
    // copy and puts it in the file's place only when it is closed: until the
    // run's close commits the month, the old DAILY.DAT stays as it was, and
    // after a failed write nothing of the run reaches it.
    class DeviceWriter {
        constructor(writable) {
            this.writable = writable;
            this.position = 0;
            this.failed = false;
        }
        async write(bytes) {
            try {
                if (bytes.length === 0) {
                    await this.writable.truncate(this.position);
                } else {
                    await this.writable.write({type: 'write', position: this.position, data: bytes});
                    this.position += bytes.length;
                }
            } catch (e) {
                this.failed = true;
                throw e;
            }
        }
        async close() {
            if (this.failed) {
                await this.writable.abort().catch(() => {});
                return;
            }
            await this.writable.close();
        }
    }

    // A folder the user chose.
    class DeviceFolder {
        constructor(handle) { this.handle = handle; }
        get description() { return `DAILY.DAT goes into the folder ${this.handle.name}.`; }
        // A folder that has gone answers NotFoundError to a look inside.
        async present() {
            try {
                for await (const entry of this.handle.keys()) break;
                return true;
            } catch (e) {
                return e.name !== 'NotFoundError';
            }
        }
        // A permission withdrawn since the folder was chosen is asked for
        // again, which the browser allows only after a click or a key.
        async allowed() {
            if (!this.handle.queryPermission) return;
            const mode = {mode: 'readwrite'};
            let state = await this.handle.queryPermission(mode);
            if (state === 'prompt') state = await this.handle.requestPermission(mode).catch(() => 'denied');
            if (state !== 'granted') throw failure('NotAllowedError', `the folder ${this.handle.name} may not be written`);
        }
        async open(name, create) {
            await this.allowed();
            const file = await this.handle.getFileHandle(name, {create});
            return new DeviceWriter(await file.createWritable({keepExistingData: true}));
        }
        async read(name) {
            const file = await (await this.handle.getFileHandle(name)).getFile();
            return new Uint8Array(await file.arrayBuffer());
        }
    }

    // Two frames: the text written before the first is painted before the
    // second. A hidden page paints nothing and waits for nothing, and one
    // whose frames stall (hidden meanwhile, or held back by the browser)
    // waits two seconds at most.
    const FRAME_WAIT_LIMIT_MS = 2000;
    const frame = () => new Promise((resolve) => {
        if (document.hidden) {
            resolve();
            return;
        }
        let done = false;
        const finish = () => {
            if (done) return;
            done = true;
            clearTimeout(timer);
            document.removeEventListener('visibilitychange', finish);
            resolve();
        };
        const timer = setTimeout(finish, FRAME_WAIT_LIMIT_MS);
        document.addEventListener('visibilitychange', finish);
        requestAnimationFrame(() => requestAnimationFrame(finish));
    });

    // Keys count only while the program waits for one: a key pressed before
    // is gone, as after a flush of the keyboard. A tap on the screen is a
    // key where there is no keyboard.
    let keyWaiter = null;
    const answerKey = (event) => {
        if (!keyWaiter) return;
        event.preventDefault();
        const waiter = keyWaiter;
        keyWaiter = null;
        waiter();
    };
    document.addEventListener('keydown', answerKey);
    screenElement.addEventListener('pointerdown', answerKey);

    let folder = new PageFolder();
    const screen = new Screen(screenElement);
    let runs = 0;
    let saveUrl = null;

    const setStatus = (text) => { statusElement.textContent = text; };

    // The month as boards: for each day its seven grids, each a table of
    // 5x5 cells that holds the grid's 25 letters and nothing else.
    const drawMonth = (content) => {
        monthElement.replaceChildren();
        if (content === null || content.length !== DAY_COUNT * LINE_BYTES) return;
        const text = new TextDecoder('ascii').decode(content);
        for (let day = 1; day <= DAY_COUNT; ++day) {
            const line = text.slice((day - 1) * LINE_BYTES, day * LINE_BYTES - 2);
            const section = document.createElement('section');
            section.className = 'day';
            section.dataset.day = String(day);
            const heading = document.createElement('h2');
            heading.textContent = `Day ${day}`;
            const boards = document.createElement('div');
            boards.className = 'boards';
            for (let grid = 1; grid <= GRIDS_PER_DAY; ++grid) {
                const letters = line.slice((grid - 1) * BOARD_SIDE * BOARD_SIDE, grid * BOARD_SIDE * BOARD_SIDE);
                const table = document.createElement('table');
                table.className = 'board';
                table.dataset.grid = String(grid);
                table.setAttribute('aria-label', `Day ${day}, grid ${grid}`);
                const body = table.createTBody();
                for (let row = 0; row < BOARD_SIDE; ++row) {
                    const tableRow = body.insertRow();
                    for (let column = 0; column < BOARD_SIDE; ++column) {
                        tableRow.insertCell().textContent = letters[row * BOARD_SIDE + column];
                    }
                }
                boards.append(table);
            }
            section.append(heading, boards);
            monthElement.append(section);
        }
    };

    const offerMonth = (content) => {
        if (saveUrl !== null) URL.revokeObjectURL(saveUrl);
        saveUrl = null;
        saveLink.hidden = content === null;
        if (content === null) {
            saveLink.removeAttribute('href');
            return;
        }
        saveUrl = URL.createObjectURL(new Blob([content], {type: 'application/octet-stream'}));
        saveLink.href = saveUrl;
    };

    const readMonth = async () => {
        try {
            return await folder.read(OUTPUT_NAME);
        } catch (e) {
            return null;
        }
    };

    // The end of a run: the page says so outside the screen, and a
    // completed run's month is offered and drawn.
    const ended = async (exitCode) => {
        const content = exitCode === 0 ? await readMonth() : null;
        offerMonth(content);
        drawMonth(content);
        ++runs;
        setStatus(exitCode === 0
            ? `The run has ended (exit code 0). ${folder.description}`
            : `The run has ended with a run-time error (exit code ${exitCode}).`);
        runButton.disabled = false;
        folderButton.disabled = false;
        document.body.dataset.exitCode = String(exitCode);
        document.body.dataset.runs = String(runs);
    };

    // What one instance of the module is given as its system.
    const hostFor = () => {
        const writers = new Map();
        let nextHandle = 5;
        const writer = (handle) => {
            const found = writers.get(handle);
            if (!found) throw failure('InvalidStateError', `no file has handle ${handle}`);
            return found;
        };
        return {
            screen,
            frame,
            // The local time of day; the milliseconds floor to hundredths.
            timeOfDay() {
                const now = new Date();
                return (now.getHours() << 24) | (now.getMinutes() << 16) | (now.getSeconds() << 8) |
                    Math.floor(now.getMilliseconds() / 10);
            },
            flushKeyboard() {},
            waitForKey() {
                setStatus('The run has stopped on an error: press a key, or tap the screen, to end it.');
                return new Promise((resolve) => { keyWaiter = resolve; });
            },
            folderPresent() { return folder.present(); },
            async open(name, create) {
                const handle = nextHandle++;
                writers.set(handle, await folder.open(name, create));
                return handle;
            },
            write(handle, bytes) { return writer(handle).write(bytes); },
            async close(handle) {
                const closing = writer(handle);
                writers.delete(handle);
                await closing.close();
            },
            ended(exitCode) { ended(exitCode); },
        };
    };

    const run = () => {
        runButton.disabled = true;
        folderButton.disabled = true;
        delete document.body.dataset.exitCode;
        setStatus('Running…');
        createGridgen({
            host: hostFor(),
            print: (text) => console.log(text),
            printErr: (text) => console.error(text),
        }).catch((e) => {
            setStatus(`The program could not be started: ${e}`);
            runButton.disabled = false;
        });
    };

    runButton.addEventListener('click', run);

    // Where the browser lets the page write into a folder, the user may
    // choose one; it is then the current directory of every run.
    if ('showDirectoryPicker' in window) {
        folderButton.hidden = false;
        folderButton.addEventListener('click', async () => {
            let handle;
            try {
                handle = await window.showDirectoryPicker({id: 'gridgen', mode: 'readwrite'});
            } catch (e) {
                return;  // no folder chosen
            }
            folder = new DeviceFolder(handle);
            run();
        });
    }

    run();
})();
