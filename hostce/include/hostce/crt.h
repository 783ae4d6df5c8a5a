// The CE C runtime's wide-text routines over char16_t, the Windows-1252 conversions and the
// formatted print. No glibc wide-character function touches the suite's text: these are our own.
#pragma once

#include <cstdarg>
// The host's own wide declarations come first: the standard library's using-declarations then
// name only the host's routines, and ours below are plain overloads on char16_t beside them.
#include <hostce/types.h>
#include <cwchar>
#include <cwctype>
#include <string>

// Length, copy and concatenation. wcsncpy writes exactly count units, padding with terminators (a
// source of count units or more stays unterminated); wcsncat appends at most count units, then a
// terminator.
size_t wcslen(const WCHAR* s);
size_t wcsnlen(const WCHAR* s, size_t maxCount);
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count);

// Comparison: ordinal on code units; the i-variants fold each unit with towlower first.
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);

// Search and tokens. wcstok keeps its position per thread between calls, as the runtime does.
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub);
WCHAR* wcsstr(WCHAR* s, const WCHAR* sub);
size_t wcsspn(const WCHAR* s, const WCHAR* accept);
size_t wcscspn(const WCHAR* s, const WCHAR* reject);
WCHAR* wcstok(WCHAR* s, const WCHAR* delimiters);
WCHAR* _wcsdup(const WCHAR* s);  // freed with free()
WCHAR* _wcslwr(WCHAR* s);
WCHAR* _wcsupr(WCHAR* s);

// Character classes and case. Space: the UTF-16 space characters (tab to carriage return, space,
// no-break space, the U+2000 spaces and the other Unicode white space). Digits: '0' to '9' only.
int iswspace(WCHAR c);
int iswdigit(WCHAR c);
int iswalpha(WCHAR c);
int iswalnum(WCHAR c);
int iswupper(WCHAR c);
int iswlower(WCHAR c);
int iswxdigit(WCHAR c);
int iswpunct(WCHAR c);
// Simple case mapping for Latin-1, Latin Extended-A, Greek and Cyrillic; other units are unchanged.
WCHAR towlower(WCHAR c);
WCHAR towupper(WCHAR c);

// Text to number: leading white space, optional sign, digits in the base (0: prefix decides).
// LONG is 32 bits as on the phone; out-of-range values clamp to LONG_MIN/LONG_MAX.
LONG wcstol(const WCHAR* s, WCHAR** end, int base);
ULONG wcstoul(const WCHAR* s, WCHAR** end, int base);
int _wtoi(const WCHAR* s);
LONG _wtol(const WCHAR* s);

// Formatted print. In a wide format %s takes a wide string and %S a narrow one (%ls and %hs say
// so explicitly); %c takes a wide character and %C a narrow one. Conversions: d i u x X o c C s S p
// and %%, with flags - + space 0 #, width and precision (also *), and the h, l, ll, I64 sizes.
// _snwprintf and _vsnwprintf write at most count units; they return the units written without the
// terminator, or -1 when the output was cut (then the buffer is still terminated when count > 0).
int _snwprintf(WCHAR* buf, size_t count, const WCHAR* format, ...);
int _vsnwprintf(WCHAR* buf, size_t count, const WCHAR* format, va_list args);
// swprintf with the buffer's capacity in units; returns -1 when the output did not fit.
int swprintf(WCHAR* buf, size_t count, const WCHAR* format, ...);
int vswprintf(WCHAR* buf, size_t count, const WCHAR* format, va_list args);
// wsprintfW writes at most 1024 units, as the system routine does.
int wsprintfW(WCHAR* buf, const WCHAR* format, ...);
int wvsprintfW(WCHAR* buf, const WCHAR* format, va_list args);
// Count of units the output needs, without the terminator.
int _vscwprintf(const WCHAR* format, va_list args);

// Code pages. The phone's ANSI code page is Windows-1252; CP_UTF8 serves the host side.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_1252 1252
#define CP_UTF8 65001
// MultiByteToWideChar/WideCharToMultiByte as on the system: a count of -1 includes the terminator;
// a destination size of 0 asks for the size needed; the result is the units/bytes written, or 0 with
// ERROR_INSUFFICIENT_BUFFER when the destination is too small (nothing beyond it is written).
// Characters Windows-1252 cannot hold become '?'; the five undefined bytes map to their C1 controls.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcCount, WCHAR* dst, int dstCount);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcCount, char* dst, int dstCount,
                        const char* defaultChar, BOOL* usedDefault);
// The runtime's conversions, through Windows-1252: at most count units/bytes are written; the result
// is the number converted without the terminator, which is written when there is room.
size_t wcstombs(char* dst, const WCHAR* src, size_t count);
size_t mbstowcs(WCHAR* dst, const char* src, size_t count);
