// Reads back what Windows shows of a program: its version resource, as
// Explorer's Properties, Details asks for it, and its manifest, as the
// loader finds it. resources PROGRAM prints one NAME=VALUE line for each.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// With a length of -1 the API counts the terminating NUL too, so L"abc" gives a size of 4 and the
// last byte is popped to leave "abc". With a length given, no NUL is written and nothing is
// popped. A failed conversion gives size 0, and the empty check keeps pop_back off an empty
// string.
std::string utf8(const wchar_t* text, int length = -1) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    if (length < 0 && !out.empty()) out.pop_back();
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: resources PROGRAM\n", stderr);
        return 2;
    }
    const wchar_t* program = argv[1];

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
    if (size == 0) {
        std::fprintf(stderr, "no version resource (%lu)\n", GetLastError());
        return 1;
    }
    // Raw bytes, not text: the pointers VerQueryValueW hands out below point into this block, so
    // it has to outlive them all.
    std::string block(size, '\0');
    if (!GetFileVersionInfoW(program, 0, size, block.data())) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
        // Each DWORD packs two 16-bit parts, the higher first: 0x00010002 and 0x00030004 print as
        // 1.2.3.4.
        auto show = [](const char* name, DWORD high, DWORD low) {
            std::printf("%s=%u.%u.%u.%u\n", name, unsigned{HIWORD(high)}, unsigned{LOWORD(high)}, unsigned{HIWORD(low)},
                        unsigned{LOWORD(low)});
        };
        show("FILEVERSION", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        show("PRODUCTVERSION", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
        std::printf("FILETYPE=%s\n", fixed->dwFileType == VFT_APP ? "application" : "other");
    }
    // The first language the resource lists is the one Explorer shows.
    struct Translation {
        WORD language;
        WORD code_page;
    }* translation = nullptr;
    // For this query the length is in bytes, so anything shorter than one language and code page
    // pair counts as none.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation) {
        std::fputs("no translation\n", stderr);
        return 1;
    }
    wchar_t prefix[64];
    // The strings' table is named by both numbers as four hex digits each: language 0x0409 with
    // code page 1200 gives \StringFileInfo\040904b0\.
    swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->code_page);
    for (const wchar_t* name : {L"FileDescription", L"FileVersion", L"ProductName", L"ProductVersion",
                                L"LegalCopyright", L"OriginalFilename", L"CompanyName", L"InternalName"}) {
        wchar_t* value = nullptr;
        // A name the table lacks prints no line and does not change the exit code.
        if (VerQueryValueW(block.data(), (std::wstring(prefix) + name).c_str(), reinterpret_cast<void**>(&value),
                           &length) &&
            value != nullptr) {
            std::printf("%s=%s\n", utf8(name).c_str(), utf8(value).c_str());
        }
    }

    // The manifest, resource 1 of RT_MANIFEST, as the loader reads it.
    HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return 1;
    // 24 is RT_MANIFEST, written out through the W macro because RT_MANIFEST itself is wide only
    // when UNICODE is defined.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) {
        std::fputs("no manifest\n", stderr);
        return 1;
    }
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
    // Resource data carries no NUL of its own, so its size bounds the copy, which is taken while
    // the module is still loaded.
    const std::string manifest(text, SizeofResource(module, found));
    std::string flat;
    // Dropping the line breaks keeps the manifest to one NAME=VALUE line; its indentation stays.
    for (char c : manifest) {
        if (c != '\r' && c != '\n') flat += c;
    }
    std::printf("MANIFEST=%s\n", flat.c_str());
    FreeLibrary(module);
    return 0;
}
