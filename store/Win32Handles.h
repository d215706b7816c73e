#pragma once
// Windows only: owners that free a handle, a GDI object, a COM reference or
// a block of COM memory when they go out of scope, so that no return or
// thrown error between making one and freeing it leaks it. Each frees with
// the one call its kind needs; none is copied, all can be moved.
// Kept beside Win32Error.h, in the lowest layer that calls Windows, so that
// every layer above may use it.
#include <windows.h>
#include <objbase.h>

#include <utility>

namespace qm {

// One owned value of a kind described by TRAITS: its type, the value that
// owns nothing, and how it is freed.
template <class Traits>
class Owned {
public:
    using Handle = typename Traits::Handle;

    Owned() = default;
    explicit Owned(Handle h) : h_(h) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : h_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    Handle get() const { return h_; }
    explicit operator bool() const { return Traits::owns(h_); }
    // Gives up ownership: the caller, or the system, frees it from here on.
    Handle release() { return std::exchange(h_, Traits::none()); }
    void reset(Handle h = Traits::none())
    {
        if (Traits::owns(h_))
            Traits::free(h_);
        h_ = h;
    }

private:
    Handle h_ = Traits::none();
};

namespace win32handles {

// Kernel objects: files, mutexes, events, tokens. Some calls fail with a
// null handle, CreateFile with INVALID_HANDLE_VALUE; neither is closed.
struct Kernel {
    using Handle = HANDLE;
    static Handle none() { return nullptr; }
    static bool owns(Handle h) { return h && h != INVALID_HANDLE_VALUE; }
    static void free(Handle h) { CloseHandle(h); }
};

// A FindFirstFile search.
struct Find {
    using Handle = HANDLE;
    static Handle none() { return INVALID_HANDLE_VALUE; }
    static bool owns(Handle h) { return h && h != INVALID_HANDLE_VALUE; }
    static void free(Handle h) { FindClose(h); }
};

template <class T>
struct Gdi {
    using Handle = T;
    static Handle none() { return nullptr; }
    static bool owns(Handle h) { return h != nullptr; }
    static void free(Handle h) { DeleteObject(h); }
};

struct Icon {
    using Handle = HICON;
    static Handle none() { return nullptr; }
    static bool owns(Handle h) { return h != nullptr; }
    static void free(Handle h) { DestroyIcon(h); }
};

struct Window {
    using Handle = HWND;
    static Handle none() { return nullptr; }
    static bool owns(Handle h) { return h != nullptr; }
    static void free(Handle h) { DestroyWindow(h); }
};

struct Menu {
    using Handle = HMENU;
    static Handle none() { return nullptr; }
    static bool owns(Handle h) { return h != nullptr; }
    static void free(Handle h) { DestroyMenu(h); }
};

// A device context made by CreateCompatibleDC.
struct MemoryDc {
    using Handle = HDC;
    static Handle none() { return nullptr; }
    static bool owns(Handle h) { return h != nullptr; }
    static void free(Handle h) { DeleteDC(h); }
};

} // namespace win32handles

using OwnedHandle = Owned<win32handles::Kernel>;
using FindHandle = Owned<win32handles::Find>;
using OwnedBitmap = Owned<win32handles::Gdi<HBITMAP>>;
using OwnedFont = Owned<win32handles::Gdi<HFONT>>;
using OwnedBrush = Owned<win32handles::Gdi<HBRUSH>>;
using OwnedRegion = Owned<win32handles::Gdi<HRGN>>;
using OwnedIcon = Owned<win32handles::Icon>;
using OwnedWindow = Owned<win32handles::Window>;
using OwnedMenu = Owned<win32handles::Menu>;
using MemoryDc = Owned<win32handles::MemoryDc>;

// The device context of a window (of the screen, for a null window), from
// GetDC, given back with ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context for a while; the one it replaced
// is selected again at scope end.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selected()
    {
        if (old_)
            SelectObject(dc_, old_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// One COM interface pointer, released at scope end.
template <typename T>
class Com {
public:
    Com() = default;
    ~Com() { reset(); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com(Com&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Com& operator=(Com&& other) noexcept
    {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }

    T* operator->() const { return p_; }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For the functions that hand out a new reference.
    T** out()
    {
        reset();
        return &p_;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    void reset()
    {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// Memory that a COM call allocated for its caller, freed with CoTaskMemFree.
template <typename T>
class CoTaskMem {
public:
    CoTaskMem() = default;
    ~CoTaskMem() { CoTaskMemFree(p_); }
    CoTaskMem(const CoTaskMem&) = delete;
    CoTaskMem& operator=(const CoTaskMem&) = delete;

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T** out()
    {
        CoTaskMemFree(p_);
        p_ = nullptr;
        return &p_;
    }

private:
    T* p_ = nullptr;
};

} // namespace qm
