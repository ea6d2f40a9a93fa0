// The daily run: the screen, the seed, DAILY.DAT and its 31 day lines.
#include "generator/daily_run.h"

#include "generator/letter_dice.h"
#include "runtime/console.h"
#include "runtime/ends.h"
#include "runtime/file_output.h"
#include "runtime/float_bits.h"
#include "runtime/random_source.h"
#include "runtime/run_time_errors.h"

namespace generator {

static_assert(DAY_LINE_LENGTH == GRIDS_PER_DAY * LETTERS_PER_GRID);

namespace {

using ProgressText = runtime::TextBuffer<PROGRESS_TEXT.size + 12>;

// The run's operations as a report names them: the offset of each call
// site in the report's code segment.
enum class Step : uint16_t {
    clear_screen = 0x0010,
    open_file = 0x0020,
    locate_cursor = 0x0030,
    progress_line = 0x0040,
    day_line = 0x0050,
    close_file = 0x0060,
    read_clock = 0x0070,
};

// The call site a report names for step.
constexpr runtime::CallSite site(Step step) { return {static_cast<uint16_t>(step)}; }

void store(ProgressText& progress, Text text) {
    if (!progress.append(text)) runtime::raise_run_time_error(runtime::ERR_OUT_OF_STRING_SPACE);
}

}  // namespace

[[noreturn]] void generate_daily_file() {
    // A screen whose window lacks the progress row, or too narrow for the
    // longest progress line (day 31), gets plain lines instead.
    runtime::need_screen_area(PROGRESS_ROW, PROGRESS_COLUMN - 1 + static_cast<int>(PROGRESS_TEXT.size) + 3);
    {
        const runtime::CallSiteScope at(site(Step::clear_screen));
        runtime::clear_screen();
    }

    // LETTER_DICE is constant data, ready before the run starts. The seed's
    // two draws come from the initial state, so only the clock varies it.
    float t = 0;
    {
        const runtime::CallSiteScope at(site(Step::read_clock));
        t = runtime::seconds_since_midnight();
    }
    const float r1 = runtime::next_random();
    const float r2 = runtime::next_random();
    runtime::reseed_random(runtime::seed_product(t, r1, r2));

    const int channel = OUTPUT_CHANNEL;
    {
        const runtime::CallSiteScope at(site(Step::open_file));
        runtime::open_output_file(OUTPUT_FILE_NAME, channel, DAY_LINE_LENGTH);
    }

    // The state of the run, in fixed space.
    UsedDiceFlags used_dice;
    // The fixed start of the progress line stays from one day to the next.
    ProgressText progress;
    store(progress, PROGRESS_TEXT);
    for (int day = 1; day <= DAY_COUNT; ++day) {
        // DAILY.DAT holds whole day lines here.
        runtime::answer_stop_request();
        // The day's letters are drawn straight into the file's buffer, and
        // become the day's line there once the progress line is out.
        char* day_line = nullptr;
        {
            const runtime::CallSiteScope at(site(Step::day_line));
            day_line = runtime::file_line_space(OUTPUT_CHANNEL, DAY_LINE_LENGTH);
        }
        draw_day(used_dice, runtime::random_source, day_line);
        {
            const runtime::CallSiteScope at(site(Step::locate_cursor));
            runtime::locate_cursor(PROGRESS_ROW, PROGRESS_COLUMN);
        }
        {
            const runtime::CallSiteScope at(site(Step::progress_line));
            progress.cut(PROGRESS_TEXT.size);
            store(progress, runtime::number_to_text(runtime::whole_float(static_cast<uint32_t>(day))).text());
            runtime::print_console_line(progress.text());
        }
        {
            const runtime::CallSiteScope at(site(Step::day_line));
            runtime::print_file_line(OUTPUT_CHANNEL, DAY_LINE_LENGTH);
        }
        clear_used_dice(used_dice);
    }

    runtime::answer_stop_request();
    {
        const runtime::CallSiteScope at(site(Step::close_file));
        runtime::close_output_file(channel);
    }
    runtime::end_program();
}

}  // namespace generator
