/* Preloaded into gridgen by the memory tests: malloc, calloc and realloc
 * succeed until call number GRIDGEN_FAIL_FROM (counted from 1 over all three)
 * and fail with ENOMEM from then on. With GRIDGEN_ALLOC_COUNT naming a file,
 * the number of calls made is written there when the process exits.
 *
 * Calls are counted from this library's initialisation on. Preloaded before
 * another library (LD_PRELOAD=this:other), the other one is initialised
 * first, so what it allocates for itself is left alone. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);

static unsigned long calls;
static unsigned long fail_from; /* 0: never */
static int counting;

static unsigned long number(const char* text) {
    unsigned long value = 0;
    while (text != NULL && *text >= '0' && *text <= '9') value = value * 10 + (unsigned long)(*text++ - '0');
    return value;
}

/* Whether this call is to fail. */
static int refuse(void) {
    if (!counting) return 0;
    ++calls;
    if (fail_from != 0 && calls >= fail_from) {
        errno = ENOMEM;
        return 1;
    }
    return 0;
}

void* malloc(size_t size) { return refuse() ? NULL : __libc_malloc(size); }
void* calloc(size_t count, size_t size) { return refuse() ? NULL : __libc_calloc(count, size); }
void* realloc(void* block, size_t size) { return refuse() ? NULL : __libc_realloc(block, size); }

__attribute__((constructor)) static void start_counting(void) {
    fail_from = number(getenv("GRIDGEN_FAIL_FROM"));
    counting = 1;
}

__attribute__((destructor)) static void write_count(void) {
    const char* path = getenv("GRIDGEN_ALLOC_COUNT");
    if (path == NULL) return;
    char text[24];
    int length = 0;
    unsigned long value = calls;
    char digits[24];
    do {
        digits[length++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < length; ++i) text[i] = digits[length - 1 - i];
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, text, (size_t)length) < 0) { /* nothing to be done */
    }
    close(fd);
}
