/* Lists a compound file with Windows' own structured storage (ole32), a
 * reader we did not write: one line per element, "storage<TAB>path" or
 * "stream<TAB>path<TAB>size<TAB>hash", the hash being FNV-1a (64 bits) of
 * the stream's bytes in hex. Paths are UTF-8, "ROOM/Info" for "Info" inside
 * "ROOM". Exit 1 with a message when the file cannot be opened or read.
 *
 * Built with mingw-w64 and run under wine by readers_agree.py:
 *   x86_64-w64-mingw32-gcc -municode -o stg_list.exe stg_list.c -lole32
 *   stg_list.exe Z:\path\to\file.cfb
 */
#define COBJMACROS
#include <windows.h>
#include <objbase.h>
#include <stdio.h>
#include <wchar.h>

static int failed = 0;

static void printUtf8(const wchar_t* text) {
    char out[1024];
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, NULL, NULL);
    if (n > 0)
        fputs(out, stdout);
}

static void walk(IStorage* storage, const wchar_t* prefix) {
    IEnumSTATSTG* elements = NULL;
    HRESULT hr = IStorage_EnumElements(storage, 0, NULL, 0, &elements);
    if (FAILED(hr)) {
        fprintf(stderr, "EnumElements failed: 0x%08lx\n", (unsigned long)hr);
        failed = 1;
        return;
    }
    STATSTG stat;
    while (IEnumSTATSTG_Next(elements, 1, &stat, NULL) == S_OK) {
        wchar_t path[1024];
        swprintf(path, 1024, L"%ls%ls", prefix, stat.pwcsName);
        if (stat.type == STGTY_STORAGE) {
            fputs("storage\t", stdout);
            printUtf8(path);
            fputs("\n", stdout);
            IStorage* child = NULL;
            hr = IStorage_OpenStorage(storage, stat.pwcsName, NULL,
                                      STGM_READ | STGM_SHARE_EXCLUSIVE, NULL, 0, &child);
            if (FAILED(hr)) {
                fprintf(stderr, "OpenStorage failed: 0x%08lx\n", (unsigned long)hr);
                failed = 1;
            } else {
                wchar_t inner[1024];
                swprintf(inner, 1024, L"%ls/", path);
                walk(child, inner);
                IStorage_Release(child);
            }
        } else if (stat.type == STGTY_STREAM) {
            IStream* stream = NULL;
            hr = IStorage_OpenStream(storage, stat.pwcsName, NULL,
                                     STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
            if (FAILED(hr)) {
                fprintf(stderr, "OpenStream failed: 0x%08lx\n", (unsigned long)hr);
                failed = 1;
            } else {
                unsigned long long hash = 14695981039346656037ull, size = 0;
                static unsigned char buffer[65536];
                for (;;) {
                    ULONG got = 0;
                    hr = IStream_Read(stream, buffer, sizeof buffer, &got);
                    if (FAILED(hr)) {
                        fprintf(stderr, "Read failed: 0x%08lx\n", (unsigned long)hr);
                        failed = 1;
                        break;
                    }
                    if (got == 0)
                        break;
                    for (ULONG i = 0; i < got; ++i) {
                        hash ^= buffer[i];
                        hash *= 1099511628211ull;
                    }
                    size += got;
                }
                IStream_Release(stream);
                fputs("stream\t", stdout);
                printUtf8(path);
                printf("\t%llu\t%016llx\n", size, hash);
            }
        }
        CoTaskMemFree(stat.pwcsName);
    }
    IEnumSTATSTG_Release(elements);
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: stg_list FILE\n");
        return 2;
    }
    CoInitialize(NULL);
    IStorage* root = NULL;
    const HRESULT hr =
        StgOpenStorage(argv[1], NULL, STGM_READ | STGM_SHARE_DENY_WRITE, NULL, 0, &root);
    if (FAILED(hr)) {
        fprintf(stderr, "StgOpenStorage failed: 0x%08lx\n", (unsigned long)hr);
        return 1;
    }
    walk(root, L"");
    IStorage_Release(root);
    CoUninitialize();
    return failed;
}
