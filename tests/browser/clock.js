// The page's clock frozen at a reading of the reference table: a script put
// in before the page's own, in which Date without arguments, and Date.now,
// give that reading, on the day's local time. Its milliseconds are nine past
// the hundredth, which the page must floor. gridgenTestSetReading moves it.
'use strict';

const frozenClock = (reading) => `(() => {
    const RealDate = Date;
    let frozen = 0;
    window.gridgenTestSetReading = (reading) => {
        const [h, m, s] = reading.split(':');
        const [seconds, hundredths] = s.split('.');
        frozen = new RealDate(2026, 2, 1, +h, +m, +seconds, +hundredths * 10 + 9).getTime();
    };
    window.gridgenTestSetReading(${JSON.stringify(reading)});
    window.Date = class extends RealDate {
        constructor(...args) { if (args.length === 0) super(frozen); else super(...args); }
        static now() { return frozen; }
    };
})();`;

module.exports = {frozenClock};
