// The system's terminal library, loaded when a terminal is first set up
// instead of by the dynamic linker at every start. A run whose standard output
// is not a terminal never needs it, and binding it at start costs close to
// half the instructions of drawing the whole month. The library is the system's
// own, not a copy built in, so its fixes reach gridgen as they reach every
// other program.
//
// The functions the terminal code calls are defined here under their own
// names and forward to the library. Without the library there is no
// terminal description: setupterm fails and the run writes plain lines.
#include <curses.h>
#include <dlfcn.h>
#include <term.h>

#include <cstdarg>

namespace {

// The library's soname follows the ABI of the headers the program is built
// with.
#define GRIDGEN_TINFO_NAME_(major) "libtinfo.so." #major
#define GRIDGEN_TINFO_NAME(major) GRIDGEN_TINFO_NAME_(major)
constexpr const char* LIBRARY_NAME = GRIDGEN_TINFO_NAME(NCURSES_VERSION_MAJOR);

struct Library {
    decltype(&::setupterm) set_up = nullptr;
    decltype(&::tigetstr) string_capability = nullptr;
    decltype(&::tigetnum) number_capability = nullptr;
    decltype(&::tigetflag) flag_capability = nullptr;
    decltype(&::tiparm) parameters = nullptr;
    decltype(&::tputs) put_string = nullptr;
    decltype(&::use_env) use_environment = nullptr;
};

template <typename Function>
bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

// The library's functions, all of them or none. The program has one thread;
// the library is looked for once.
Library loaded;
bool looked_for = false;

const Library& library() {
    if (looked_for) return loaded;
    looked_for = true;
    void* handle = dlopen(LIBRARY_NAME, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return loaded;
    Library found;
    const bool complete = resolve(handle, "setupterm", found.set_up) &&
                          resolve(handle, "tigetstr", found.string_capability) &&
                          resolve(handle, "tigetnum", found.number_capability) &&
                          resolve(handle, "tigetflag", found.flag_capability) &&
                          resolve(handle, "tiparm", found.parameters) &&
                          resolve(handle, "tputs", found.put_string) &&
                          resolve(handle, "use_env", found.use_environment);
    if (complete) {
        loaded = found;
    } else {
        dlclose(handle);
    }
    return loaded;
}

// The number of parameters a format takes: the highest %p1 to %p9 in it.
// Text parameters (%s, %l) are not supported: such a format gives -1.
int parameter_count(const char* format) {
    int count = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%' || c[1] == '\0') continue;
        ++c;
        if (*c == 's' || *c == 'l') return -1;
        if (*c == 'p' && c[1] >= '1' && c[1] <= '9' && c[1] - '0' > count) count = c[1] - '0';
    }
    return count;
}

}  // namespace

int setupterm(const char* name, int fd, int* status) {
    if (library().set_up == nullptr) {
        if (status != nullptr) *status = -1;  // as for a missing database
        return ERR;
    }
    return library().set_up(name, fd, status);
}

// Without the library no terminal is set up, and no capability is there.
char* tigetstr(const char* name) {
    return library().string_capability != nullptr ? library().string_capability(name) : nullptr;
}
int tigetnum(const char* name) {
    return library().number_capability != nullptr ? library().number_capability(name) : -1;
}
int tigetflag(const char* name) {
    return library().flag_capability != nullptr ? library().flag_capability(name) : -1;
}
int tputs(const char* text, int affected, int (*put)(int)) {
    return library().put_string != nullptr ? library().put_string(text, affected, put) : ERR;
}

void use_env(bool use) {
    if (library().use_environment != nullptr) library().use_environment(use);
}

// The arguments are taken as the format asks for them, then handed on.
char* tiparm(const char* format, ...) {
    const int count = format == nullptr ? -1 : parameter_count(format);
    if (count < 0 || library().parameters == nullptr) return nullptr;
    int values[9] = {};
    va_list arguments;
    va_start(arguments, format);
    for (int i = 0; i < count; ++i) values[i] = va_arg(arguments, int);
    va_end(arguments);
    return library().parameters(format, values[0], values[1], values[2], values[3], values[4], values[5],
                                values[6], values[7], values[8]);
}
