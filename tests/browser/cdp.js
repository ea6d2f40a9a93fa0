// Headless Chromium driven over the DevTools protocol on a pipe: no
// WebSocket, no npm package, and Debian's own Chromium, never a download.
'use strict';

const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const FLAGS = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--remote-debugging-pipe',
];

class Chromium {
    // Starts Chromium with a new, empty profile of its own.
    static async launch(executable = process.env.CHROMIUM || 'chromium') {
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gridgen-chromium-'));
        const flags = [...FLAGS, `--user-data-dir=${profile}`];
        // Its sandbox refuses to start as root, and only then is it left out.
        if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
        const child = spawn(executable, [...flags, 'about:blank'], {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
        const browser = new Chromium(child, profile);
        await browser.send('Browser.getVersion').catch(async (e) => {
            await browser.close();
            throw new Error(`Chromium did not answer: ${e.message}\n${browser.log}`);
        });
        return browser;
    }

    constructor(child, profile) {
        this.child = child;
        this.profile = profile;
        this.log = '';
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        this.exited = false;
        child.stderr.on('data', (data) => { this.log += data; });
        let buffered = '';
        child.stdio[4].on('data', (data) => {
            buffered += data.toString('utf8');
            let end;
            while ((end = buffered.indexOf('\0')) >= 0) {
                this.receive(JSON.parse(buffered.slice(0, end)));
                buffered = buffered.slice(end + 1);
            }
        });
        child.on('exit', () => {
            this.exited = true;
            for (const {reject} of this.pending.values()) reject(new Error('Chromium has ended'));
            this.pending.clear();
        });
    }

    receive(message) {
        if (message.id !== undefined) {
            const waiting = this.pending.get(message.id);
            if (!waiting) return;
            this.pending.delete(message.id);
            if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
            else waiting.resolve(message.result);
            return;
        }
        for (const listener of [...this.listeners]) listener(message);
    }

    send(method, params = {}, sessionId = undefined) {
        if (this.exited) return Promise.reject(new Error('Chromium has ended'));
        const id = this.nextId++;
        const message = {id, method, params};
        if (sessionId) message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            this.pending.set(id, {resolve, reject, method});
            this.child.stdio[3].write(JSON.stringify(message) + '\0');
        });
    }

    // Every event, as it comes; the returned function stops it.
    on(listener) {
        this.listeners.push(listener);
        return () => { this.listeners = this.listeners.filter((l) => l !== listener); };
    }

    // The first event of method that satisfies test, within milliseconds.
    waitForEvent(method, test = () => true, milliseconds = 60000) {
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                stop();
                reject(new Error(`no ${method} within ${milliseconds} ms`));
            }, milliseconds);
            const stop = this.on((message) => {
                if (message.method !== method || !test(message.params, message)) return;
                clearTimeout(timer);
                stop();
                resolve(message.params);
            });
        });
    }

    async newPage() {
        const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
        const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
        return new Page(this, sessionId, targetId);
    }

    async close() {
        if (!this.exited) {
            const gone = new Promise((resolve) => this.child.once('exit', resolve));
            this.send('Browser.close').catch(() => {});
            const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
            await gone;
            clearTimeout(timer);
        }
        fs.rmSync(this.profile, {recursive: true, force: true});
    }
}

class Page {
    constructor(browser, sessionId, targetId) {
        this.browser = browser;
        this.sessionId = sessionId;
        this.targetId = targetId;
        this.requests = [];
        this.errors = [];
        browser.on((message) => {
            if (message.sessionId !== sessionId) return;
            if (message.method === 'Network.requestWillBeSent') this.requests.push(message.params.request.url);
            if (message.method === 'Runtime.exceptionThrown') this.errors.push(message.params.exceptionDetails);
        });
    }

    send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

    close() { return this.browser.send('Target.closeTarget', {targetId: this.targetId}); }

    async open(url, scriptBeforeLoad) {
        await this.send('Page.enable');
        await this.send('Runtime.enable');
        await this.send('Network.enable');
        await this.send('Page.addScriptToEvaluateOnNewDocument', {source: scriptBeforeLoad});
        const loaded = this.browser.waitForEvent('Page.loadEventFired', (_, m) => m.sessionId === this.sessionId);
        const {errorText} = await this.send('Page.navigate', {url});
        if (errorText) throw new Error(`${url}: ${errorText}`);
        await loaded;
    }

    // The value of expression in the page, promises awaited.
    async evaluate(expression) {
        const {result, exceptionDetails} = await this.send('Runtime.evaluate', {
            expression, awaitPromise: true, returnByValue: true,
        });
        if (exceptionDetails) {
            const text = exceptionDetails.exception ? exceptionDetails.exception.description : exceptionDetails.text;
            throw new Error(`in the page: ${text}`);
        }
        return result.value;
    }

    // Until expression is true in the page, looked at every 50 ms. The time
    // limits are for a busy machine: a page that works answers in seconds.
    async waitFor(expression, milliseconds = 60000) {
        const deadline = Date.now() + milliseconds;
        for (;;) {
            if (await this.evaluate(expression)) return;
            if (Date.now() > deadline) throw new Error(`not within ${milliseconds} ms: ${expression}`);
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
    }

    // A click of the mouse in the middle of the element, as a user's.
    async click(selector) {
        const box = await this.evaluate(`(() => {
            const element = document.querySelector(${JSON.stringify(selector)});
            if (!element || element.hidden || element.disabled) return null;
            element.scrollIntoView();
            const r = element.getBoundingClientRect();
            return {x: r.left + r.width / 2, y: r.top + r.height / 2};
        })()`);
        if (!box) throw new Error(`${selector} is not there to click`);
        for (const type of ['mousePressed', 'mouseReleased']) {
            await this.send('Input.dispatchMouseEvent', {type, x: box.x, y: box.y, button: 'left', clickCount: 1});
        }
    }

    async pressKey(key = 'x') {
        await this.send('Input.dispatchKeyEvent', {type: 'keyDown', key, text: key});
        await this.send('Input.dispatchKeyEvent', {type: 'keyUp', key});
    }
}

module.exports = {Chromium};
