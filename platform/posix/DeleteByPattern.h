#pragma once
#include "DesktopServices.h"

namespace qm {

// "*" and "?" are wildcards in the last path component only. Only regular
// files are deleted: never folders, links, FIFOs, sockets or devices. Wildcards
// pass over names starting with "." unless the name part starts with "." too,
// as a shell's globbing does. "~" and "~/..." name the home folder, and a
// relative pattern is taken from it, as an opened target is. The folder a
// pattern names must lie inside the home folder, also once its links are
// followed, and a pattern holding ".." is refused; the store folder (and what
// lies inside it) is never reached. Every matching file is tried; the first
// failure is reported.
DeleteOutcome DeleteFilesByPattern(const std::string& pattern, const std::string& home,
                                   const std::string& storeDirectory);

// $HOME, else the home folder of the user's account entry.
std::string HomeFolder();

// The wildcard match used above, exposed for tests. "*" matches any run of
// characters, "?" one whole UTF-8 character; every other byte matches itself.
bool WildcardMatch(const char* pattern, const char* name);

} // namespace qm
