// CQorStringHelper: the process-wide string operations (copy, compare, trim, find, cut, format,
// 8-bit conversion, heap copies) that accept null pointers and report them instead of failing.
#pragma once

#include <hostce/types.h>
#include <concepts>
#include <cstddef>

// Every operation is static and keeps no state, so a pointer to the helper that outlives the
// singleton (an object built before WinMain) still calls them safely.
//
// An operation that writes into a destination comes in three forms:
//   Copy(dst, capacity, src)  writes at most capacity units, terminator included, and always
//                             terminates; a result that does not fit is cut;
//   Copy(array, src)          the same with the capacity of a fixed array;
//   Copy(pointer, src)        the caller vouches for the room (internal text of known length).
// Outside text (contact fields, messages, caller numbers, command lines, records read from files)
// goes through the first two.
class CQorStringHelper {
public:
    // A pointer argument of an unbounded form (not an array, which takes the bounded form).
    template <class P>
    static constexpr bool WideOut = std::convertible_to<P, WCHAR*>;
    template <class P>
    static constexpr bool NarrowOut = std::convertible_to<P, char*>;
    static constexpr size_t Unbounded = size_t(-1) / 4;

    CQorStringHelper() = default;
    virtual ~CQorStringHelper() = default;
    CQorStringHelper(const CQorStringHelper&) = delete;
    CQorStringHelper& operator=(const CQorStringHelper&) = delete;

    // The singleton: made on first use, null when it cannot be allocated (the next call tries
    // again); deleted at the end of WinMain.
    static CQorStringHelper* Instance();
    static void DestroyInstance();
    HRESULT SetInstance(HINSTANCE instance);

    // Copying, emptiness and length.
    static HRESULT Copy(WCHAR* dst, size_t capacity, const WCHAR* src);
    static HRESULT CopyNarrow(char* dst, size_t capacity, const char* src);
    static HRESULT MakeEmpty(WCHAR* buffer);
    static HRESULT MakeEmptyNarrow(char* buffer);
    static int Append(WCHAR* dst, size_t capacity, const WCHAR* src);
    static int AppendChar(WCHAR* dst, size_t capacity, WCHAR c);
    static int Length(const WCHAR* s);
    static int LengthNarrow(const char* s);
    static int IsEmpty(const WCHAR* s);
    static WCHAR FirstChar(const WCHAR* s);
    static WCHAR* Duplicate(const WCHAR* src);
    static char* DuplicateA(const char* src);
    static int Free(WCHAR** string);
    static int Free(char** string);

    // Comparing and searching.
    static int Compare(const WCHAR* a, const WCHAR* b);
    static int CompareAlt(const WCHAR* a, const WCHAR* b);
    static int Find(const WCHAR* s, const WCHAR* sub);
    static int FindFrom(const WCHAR* s, const WCHAR* sub, int start);
    static int FindNarrowFrom(const char* s, const char* sub, int start);
    static int FindInNarrow(const char* s, const char* sub);
    static int FindNarrow(const WCHAR* s, const WCHAR* sub);

    // Cutting, inserting and deleting.
    static HRESULT Mid(WCHAR* dst, size_t capacity, const WCHAR* src, int start, int count);
    static int Left(WCHAR* dst, size_t capacity, const WCHAR* src, int n);
    static int Right(WCHAR* dst, size_t capacity, const WCHAR* src, int n);
    static WCHAR* SubString(const WCHAR* src, int start, int count);
    static HRESULT Insert(WCHAR* dst, size_t capacity, const WCHAR* text, int position);
    static void Delete(int position, int count, WCHAR* s);
    static HRESULT TrimLeft(WCHAR* s);
    static HRESULT TrimRight(WCHAR* s);
    static void Trim(WCHAR* s);
    static HRESULT ToUpperAscii(WCHAR* s);

    // Printing, conversion through Windows-1252, tokens and texts.
    // E_INVALIDARG for a null destination or format and for a print cut to the capacity (the
    // destination then holds what fitted, terminated).
    static HRESULT Format(WCHAR* dst, size_t capacity, const WCHAR* format, ...);
    static void PrintInt(WCHAR* buffer, size_t capacity, int value);
    static LONG ToInt(const WCHAR* s);
    static HRESULT ToNarrow(char* dst, size_t capacity, const WCHAR* src);
    static HRESULT CopyFromA(WCHAR* dst, size_t capacity, const char* src);
    static WCHAR* Tokenize(WCHAR* s, const WCHAR* delimiters);
    static char* TokenizeNarrow(char* s, const char* delimiters);
    // Loads a string-table text of at most length - 1 characters and terminates it; the characters
    // copied, 0 for a null buffer or instance, a length below 1 or a missing text.
    static int LoadText(WCHAR* buffer, UINT id, int length, HINSTANCE instance);

    // The array forms: the capacity is the array's.
    template <size_t N>
    static HRESULT Copy(WCHAR (&dst)[N], const WCHAR* src) {
        return Copy(dst, N, src);
    }
    template <size_t N>
    static HRESULT CopyNarrow(char (&dst)[N], const char* src) {
        return CopyNarrow(dst, N, src);
    }
    template <size_t N>
    static int Append(WCHAR (&dst)[N], const WCHAR* src) {
        return Append(dst, N, src);
    }
    template <size_t N>
    static int AppendChar(WCHAR (&dst)[N], WCHAR c) {
        return AppendChar(dst, N, c);
    }
    template <size_t N>
    static HRESULT Mid(WCHAR (&dst)[N], const WCHAR* src, int start, int count) {
        return Mid(dst, N, src, start, count);
    }
    template <size_t N>
    static int Left(WCHAR (&dst)[N], const WCHAR* src, int n) {
        return Left(dst, N, src, n);
    }
    template <size_t N>
    static int Right(WCHAR (&dst)[N], const WCHAR* src, int n) {
        return Right(dst, N, src, n);
    }
    template <size_t N>
    static HRESULT Insert(WCHAR (&dst)[N], const WCHAR* text, int position) {
        return Insert(dst, N, text, position);
    }
    template <size_t N, class... Args>
    static HRESULT Format(WCHAR (&dst)[N], const WCHAR* format, Args... args) {
        return Format(dst, N, format, args...);
    }
    template <size_t N>
    static void PrintInt(WCHAR (&buffer)[N], int value) {
        PrintInt(buffer, N, value);
    }
    template <size_t N>
    static HRESULT ToNarrow(char (&dst)[N], const WCHAR* src) {
        return ToNarrow(dst, N, src);
    }
    template <size_t N>
    static HRESULT CopyFromA(WCHAR (&dst)[N], const char* src) {
        return CopyFromA(dst, N, src);
    }

    // The unbounded forms, for text the caller knows to fit. Format writes at most 1024 units, as the
    // system's wide print does.
    template <class P>
    requires WideOut<P>
    static HRESULT Copy(P dst, const WCHAR* src) { return Copy(dst, Unbounded, src); }
    template <class P>
    requires NarrowOut<P>
    static HRESULT CopyNarrow(P dst, const char* src) { return CopyNarrow(dst, Unbounded, src); }
    template <class P>
    requires WideOut<P>
    static int Append(P dst, const WCHAR* src) { return Append(dst, Unbounded, src); }
    template <class P>
    requires WideOut<P>
    static int AppendChar(P dst, WCHAR c) { return AppendChar(dst, Unbounded, c); }
    template <class P>
    requires WideOut<P>
    static HRESULT Mid(P dst, const WCHAR* src, int start, int count) { return Mid(dst, Unbounded, src, start, count); }
    template <class P>
    requires WideOut<P>
    static int Left(P dst, const WCHAR* src, int n) { return Left(dst, Unbounded, src, n); }
    template <class P>
    requires WideOut<P>
    static int Right(P dst, const WCHAR* src, int n) { return Right(dst, Unbounded, src, n); }
    template <class P>
    requires WideOut<P>
    static HRESULT Insert(P dst, const WCHAR* text, int position) { return Insert(dst, Unbounded, text, position); }
    template <class P, class... Args>
    requires WideOut<P>
    static HRESULT Format(P dst, const WCHAR* format, Args... args) { return Format(dst, 1024, format, args...); }
    template <class P>
    requires WideOut<P>
    static void PrintInt(P buffer, int value) { PrintInt(buffer, Unbounded, value); }
    template <class P>
    requires NarrowOut<P>
    static HRESULT ToNarrow(P dst, const WCHAR* src) { return ToNarrow(dst, Unbounded, src); }
    template <class P>
    requires WideOut<P>
    static HRESULT CopyFromA(P dst, const char* src) { return CopyFromA(dst, Unbounded, src); }

private:
    HINSTANCE m_instance = nullptr;  // set by the contacts program's main window; read by nothing
};
