// The owners of handles and COM references: each frees what it holds once,
// at scope end or when given something else, and never what it handed over.
#include "Win32Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

using namespace qm;

namespace {

// Whether a kernel handle is still open in this process.
bool open(HANDLE h)
{
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != 0;
}

// A COM object that counts its references.
struct Counted : IUnknown {
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

} // namespace

TEST(Win32Handles, AnOwnedHandleIsClosedOnceWhereverItEnds)
{
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE second = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(first && second);
    {
        OwnedHandle a(first);
        OwnedHandle b(std::move(a)); // moved: only b closes it
        EXPECT_FALSE(a);
        EXPECT_TRUE(open(first));
        b = OwnedHandle(second); // replaced: the first goes now
        EXPECT_FALSE(open(first));
        EXPECT_TRUE(open(second));
    }
    EXPECT_FALSE(open(second));

    // Handed over: the owner no longer closes it.
    HANDLE kept = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        OwnedHandle c(kept);
        EXPECT_EQ(c.release(), kept);
    }
    EXPECT_TRUE(open(kept));
    CloseHandle(kept);

    // A failed CreateFile is no handle to close.
    const OwnedHandle missing(CreateFileA("Z:\\no\\such\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(missing);
}

TEST(Win32Handles, GdiObjectsAndDeviceContextsAreGivenBack)
{
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(brush, nullptr);
    {
        const OwnedBrush owned(brush);
        LOGBRUSH info{};
        EXPECT_EQ(GetObjectA(brush, sizeof info, &info), int(sizeof info));
    }
    LOGBRUSH gone{};
    EXPECT_EQ(GetObjectA(brush, sizeof gone, &gone), 0) << "the brush outlived its owner";

    // A bitmap selected into a memory DC is selected out again before the DC goes.
    const WindowDc screen;
    ASSERT_TRUE(screen);
    const OwnedBitmap bitmap(CreateCompatibleBitmap(screen.get(), 4, 4));
    const MemoryDc memory(CreateCompatibleDC(screen.get()));
    HGDIOBJ before = GetCurrentObject(memory.get(), OBJ_BITMAP);
    {
        const Selected in(memory.get(), bitmap.get());
        EXPECT_EQ(GetCurrentObject(memory.get(), OBJ_BITMAP), bitmap.get());
    }
    EXPECT_EQ(GetCurrentObject(memory.get(), OBJ_BITMAP), before);
}

TEST(Win32Handles, AComReferenceIsReleasedOnce)
{
    Counted object;
    {
        Com<IUnknown> a;
        *a.out() = &object;
        object.AddRef(); // as a call that hands out a new reference does
        Com<IUnknown> b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(object.refs, 2u);
    }
    EXPECT_EQ(object.refs, 1u);
}
