#pragma once
// Where the store's three files live on Windows. The Windows directory is the
// store; a standard user cannot write there, and a 32-bit program without an
// execution level in its manifest has its writes sent to a per-user copy of
// the folder instead. A program the system does not redirect uses that same
// copy itself, so every build of the program sees one user's same files.
#include <functional>
#include <string>

namespace qm {

struct StoreFolderFacts {
    std::string windowsDirectory;
    std::string localAppData; // the user's LOCALAPPDATA; empty when unknown
    // Whether a new file can be made in the folder.
    std::function<bool(const std::string& folder)> canCreateFiles;
    // Whether the file exists.
    std::function<bool(const std::string& path)> exists;
};

// "%LOCALAPPDATA%\VirtualStore" and the Windows directory without its drive;
// empty when either is unknown or the Windows directory has no drive.
std::string PerUserCopyOf(const std::string& windowsDirectory, const std::string& localAppData);

// The per-user copy when it already holds a store file, as the system reads
// from it first for a redirected program; else the Windows directory when a
// file can be made there; else the per-user copy, when there is one.
std::string ChooseStoreFolder(const StoreFolderFacts& facts);

// The choice above on this machine; makes the per-user copy when it is chosen.
std::string FindStoreFolder();

} // namespace qm
