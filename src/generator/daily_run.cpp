#include "generator/daily_run.h"

#include <cstring>
#include <string>

#include "generator/console.h"
#include "generator/file_output.h"
#include "generator/letter_dice.h"
#include "runtime/random_source.h"
#include "runtime/termination.h"

namespace generator {

static_assert(DAY_LINE_LENGTH == GRIDS_PER_DAY * LETTERS_PER_GRID);

[[noreturn]] void generate_daily_file() {
    using runtime::CallSite;
    using runtime::set_call_site;

    set_call_site(CallSite::clear_screen);
    clear_screen();

    // LETTER_DICE is constant data, ready before the run starts. The seed's
    // two draws come from the initial state, so only the clock varies it.
    const float t = runtime::seconds_since_midnight();
    const float r1 = runtime::next_random();
    const float r2 = runtime::next_random();
    runtime::reseed_random(runtime::seed_product(t, r1, r2));

    const int channel = OUTPUT_CHANNEL;
    set_call_site(CallSite::open_file);
    open_output_file(OUTPUT_FILE_NAME, channel, DAY_LINE_LENGTH);

    UsedDiceFlags flags;
    char day_line[DAY_LINE_LENGTH];
    std::string progress;
    for (int day = 1; day <= DAY_COUNT; ++day) {
        for (int g = 1; g <= GRIDS_PER_DAY; ++g) {
            const GridText grid = draw_grid(g, flags, runtime::random_source);
            std::memcpy(day_line + (g - 1) * LETTERS_PER_GRID, grid.data(), grid.size());
        }
        set_call_site(CallSite::locate_cursor);
        locate_cursor(PROGRESS_ROW, PROGRESS_COLUMN);
        progress = PROGRESS_TEXT;
        progress += number_to_text(static_cast<float>(day));
        set_call_site(CallSite::progress_line);
        print_console_line(progress);
        set_call_site(CallSite::day_line);
        print_file_line(OUTPUT_CHANNEL, std::string_view(day_line, DAY_LINE_LENGTH));
        clear_used_dice(flags);
    }

    set_call_site(CallSite::close_file);
    close_output_file(channel);
    runtime::end_program();
}

}  // namespace generator
