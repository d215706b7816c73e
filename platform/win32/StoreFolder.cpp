/*
 * Picks the folder for the store files: the Windows directory, or its per-user VirtualStore copy
 * under LOCALAPPDATA. ChooseStoreFolder gets its file checks as functions so the choice can be
 * made from given facts; FindStoreFolder passes the real ones and creates the copy's folders when
 * the copy is chosen.
 */
#include "StoreFolder.h"

#include "Win32Desktop.h"
#include "Win32Handles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace qm {

namespace {

const char* const kStoreFileNames[] = {"words.txt", "dirs.txt", "desc.txt"};

std::string environment(const char* name)
{
    // With no buffer the call returns the size needed, terminator included; 0 means the variable
    // is not set.
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0)
        return {};
    std::vector<char> buf(needed);
    const DWORD got = GetEnvironmentVariableA(name, buf.data(), needed);
    // On success got is the length without the terminator, so it is below needed; anything else
    // yields an empty string.
    return got > 0 && got < needed ? std::string(buf.data(), got) : std::string();
}

bool canCreateFiles(const std::string& folder)
{
    // A file of a name no one else uses, gone again when closed. Not
    // GetTempFileName: Wine's gives a name even when it could not make the file.
    const std::string name = folder + "\\quillmere-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64()) + ".tmp";
    // CREATE_NEW fails if the name exists; the file is deleted when h closes it at return.
    const OwnedHandle h(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return bool(h);
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Each missing folder on the way, as the system makes the per-user copy.
void makeFolders(const std::string& folder)
{
    // The search starts at 3 to skip the drive root: for "C:\A\B" it creates "C:\A", then, at
    // npos, "C:\A\B"; failures such as an existing folder are ignored.
    for (size_t at = folder.find_first_of("\\/", 3);; at = folder.find_first_of("\\/", at + 1)) {
        CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
        if (at == std::string::npos)
            break;
    }
}

} // namespace

std::string PerUserCopyOf(const std::string& windowsDirectory, const std::string& localAppData)
{
    // The Windows directory must begin with a drive, as "C:\Windows", for its drive to be swapped
    // out.
    if (localAppData.empty() || windowsDirectory.size() < 3 || windowsDirectory[1] != ':')
        return {};
    std::string base = localAppData;
    while (!base.empty() && (base.back() == '\\' || base.back() == '/'))
        base.pop_back();
    return base + "\\VirtualStore" + windowsDirectory.substr(2);
}

std::string ChooseStoreFolder(const StoreFolderFacts& facts)
{
    const std::string copy = PerUserCopyOf(facts.windowsDirectory, facts.localAppData);
    if (copy.empty())
        return facts.windowsDirectory;
    // A copy that already holds any one of the store files wins over the Windows directory.
    for (const char* name : kStoreFileNames)
        if (facts.exists(copy + "\\" + name))
            return copy;
    return facts.canCreateFiles(facts.windowsDirectory) ? facts.windowsDirectory : copy;
}

std::string FindStoreFolder()
{
    const std::string windows = WindowsDirectory();
    const std::string folder = ChooseStoreFolder({windows, environment("LOCALAPPDATA"), canCreateFiles, exists});
    if (folder != windows)
        makeFolders(folder);
    return folder;
}

} // namespace qm
