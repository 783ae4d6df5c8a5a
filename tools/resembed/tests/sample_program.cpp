// A phone program of the embedder's test: it checks its command line and its resources and says
// what it found in its exit code (0 when all is as expected).
#include <hostce/crt.h>
#include <hostce/resource.h>
#include <hostce/win.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int) {
    if (!instance || previous) return 10;
    if (wcscmp(commandLine, u"-c \"two words\"") != 0) return 11;
    WCHAR text[32];
    if (LoadStringW(instance, 100, text, 32) != 9 || wcscmp(text, u"Favorites") != 0) return 12;
    HRSRC dialog = FindResourceW(instance, MAKEINTRESOURCEW(183), RT_DIALOG);
    if (!dialog || SizeofResource(instance, dialog) < 18) return 13;
    return 0;
}
