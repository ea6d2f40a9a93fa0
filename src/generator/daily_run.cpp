// The daily run: the screen, the seed, DAILY.DAT and its 31 day lines.
#include "generator/daily_run.h"

#include "generator/letter_dice.h"
#include "runtime/bits.h"
#include "runtime/console.h"
#include "runtime/file_output.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/random_source.h"

namespace generator {

static_assert(DAY_LINE_LENGTH == GRIDS_PER_DAY * LETTERS_PER_GRID);

namespace {

using ProgressText = runtime::TextBuffer<PROGRESS_TEXT.size + 12>;

void store(ProgressText& progress, Text text) {
    if (!progress.append(text)) runtime::raise_run_time_error(runtime::ERR_OUT_OF_STRING_SPACE);
}

}  // namespace

[[noreturn]] void generate_daily_file() {
    using runtime::CallSite;
    using runtime::CallSiteScope;

    // A screen whose window lacks the progress row, or too narrow for the
    // longest progress line (day 31), gets plain lines instead.
    runtime::need_screen_area(PROGRESS_ROW, PROGRESS_COLUMN - 1 + static_cast<int>(PROGRESS_TEXT.size) + 3);
    {
        const CallSiteScope at(CallSite::clear_screen);
        runtime::clear_screen();
    }

    // LETTER_DICE is constant data, ready before the run starts. The seed's
    // two draws come from the initial state, so only the clock varies it.
    float t = 0;
    {
        const CallSiteScope at(CallSite::read_clock);
        t = runtime::seconds_since_midnight();
    }
    const float r1 = runtime::next_random();
    const float r2 = runtime::next_random();
    runtime::reseed_random(runtime::seed_product(t, r1, r2));

    const int channel = OUTPUT_CHANNEL;
    {
        const CallSiteScope at(CallSite::open_file);
        runtime::open_output_file(OUTPUT_FILE_NAME, channel, DAY_LINE_LENGTH);
    }

    // The state of the run, in fixed space.
    UsedDiceFlags used_dice;
    char day_line[DAY_LINE_LENGTH];
    ProgressText progress;
    for (int day = 1; day <= DAY_COUNT; ++day) {
        // DAILY.DAT holds whole day lines here.
        runtime::answer_stop_request();
        draw_day(used_dice, runtime::random_source, day_line);
        {
            const CallSiteScope at(CallSite::locate_cursor);
            runtime::locate_cursor(PROGRESS_ROW, PROGRESS_COLUMN);
        }
        {
            const CallSiteScope at(CallSite::progress_line);
            progress.clear();
            store(progress, PROGRESS_TEXT);
            store(progress, runtime::number_to_text(runtime::whole_float(static_cast<uint32_t>(day))).text());
            runtime::print_console_line(progress.text());
        }
        {
            const CallSiteScope at(CallSite::day_line);
            runtime::print_file_line(OUTPUT_CHANNEL, Text(day_line, DAY_LINE_LENGTH));
        }
        clear_used_dice(used_dice);
    }

    runtime::answer_stop_request();
    {
        const CallSiteScope at(CallSite::close_file);
        runtime::close_output_file(channel);
    }
    runtime::end_program();
}

}  // namespace generator
