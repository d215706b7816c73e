#pragma once
#include "DesktopServices.h"

namespace qm {

class Win32Desktop : public DesktopServices {
public:
    std::string openTarget(const std::string& target, NativeHandle owner) override;
    DeleteOutcome deleteByPattern(const std::string& pattern) override;
    void messageBox(const std::string& text) override;
    std::string storeDirectory() override;
    std::optional<std::string> openFileDialog(NativeHandle owner) override;
    void makeTopmost(NativeHandle window) override;
    // The owner of message boxes when no window of the program is active:
    // the main window once it exists.
    NativeHandle messageOwner = 0;
};

// The Windows directory, however long.
std::string WindowsDirectory();

// The user's profile folder (USERPROFILE); empty when unknown.
std::string ProfileFolder();

// Deletes the files that pattern names ("*" and "?" in its last part), never
// folders. "~\" and a relative pattern start from the profile folder; a
// pattern holding ".." and one whose folder is the store folder, or lies in
// it, also through a junction, delete nothing and say why. Other folders are
// named as the user wrote them.
DeleteOutcome DeleteFilesByPattern(const std::string& pattern, const std::string& profile,
                                   const std::string& storeDirectory);

} // namespace qm
