/*
 * Reads and saves the three word-list files words.txt, dirs.txt and desc.txt, whose entries belong
 * together by position. EnsureStoreFiles comes first: it completes or undoes any cut-off save,
 * then creates missing files. ReadStoreFiles reads under a shared store lock into a CommandTable
 * and a DisplayCopy. It records in StoreSeen each file's stamp, its UTF-8 mark, and whether the
 * entry counts agreed. SaveStoreFiles takes the exclusive lock and builds each file's bytes.
 * Before replaceAll switches all three files together, it makes backups of any file holding bytes
 * the last read did not see. It then stores fresh stamps so its own write is not later taken for
 * an outside change.
 */
#include "StoreFiles.h"

#include "FileIO.h"
#include "StoreLock.h"

#include <algorithm>
#include <ctime>
#include <optional>

namespace qm {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// words.txt starts with this header. ReadStoreFiles skips these lines because they lack
// kPhrasePrefix.
constexpr std::string_view kWordsHeader = "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n";

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A string shorter than head compares unequal, so the result is false rather than a read past the
// end.
bool startsWith(const std::string& s, std::string_view head) { return s.compare(0, head.size(), head) == 0; }

// A UTF-8 byte-order mark is noted in mark; UTF-16 text, whose
// every other byte is NUL, is refused rather than read as no entries.
std::string readStoreFile(const std::string& path, fileio::Stamp& stamp, bool& mark)
{
    // The mark is cleared first, so a failed read leaves it false.
    mark = false;
    std::string bytes;
    try {
        auto r = fileio::readRegular(path);
        stamp = r.stamp;
        bytes = std::move(r.bytes);
    } catch (const fileio::Error& e) {
        // The start made every missing file, so this one went since.
        if (!fileio::sys::exists(path))
            throw StoreError(path,
                             "is missing: another program moved or deleted it while this one ran (" + e.reason() + ")");
        throw StoreError(path, e.reason());
    }
    // Indexing bytes[0] is in range because a two-byte prefix has just matched.
    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF"))
        throw StoreError(path, std::string("is UTF-16 text (it begins with the bytes ") +
                                   (bytes[0] == '\xFF' ? "FF FE" : "FE FF") +
                                   "), which a word list file cannot be: save it as plain text (UTF-8 or ANSI)");
    mark = startsWith(bytes, kUtf8Mark); // StoreLines passes over it
    return bytes;
}

// A file read with a UTF-8 mark is written back with one, so saving keeps its encoding.
std::string withMark(bool mark, std::string bytes) { return mark ? std::string(kUtf8Mark) + bytes : bytes; }

bool endsWith(const std::string& s, std::string_view end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Whether a backup beside path already holds exactly the bytes path holds
// now: files that stay in disagreement are kept once, not at every save.
bool alreadyKept(const std::string& path, uint64_t size)
{
    const std::string folder = fileio::sys::folderOf(path);
    // The prefix is the file name plus a dot: for "D:\\s\\words.txt" it is "words.txt.", which
    // matches the names keepBackups makes.
    const std::string prefix = path.substr(std::min(path.size(), folder.size() + 1)) + ".";
    std::optional<std::string> bytes;
    for (const auto& name : fileio::sys::namesIn(folder)) {
        if (name.size() <= prefix.size() || !startsWith(name, prefix) || !endsWith(name, ".bak"))
            continue;
        const std::string backup = fileio::joinPath(folder, name);
        // A backup of a different size cannot match. Comparing stamp sizes first avoids reading
        // files that cannot match.
        if (fileio::stampOf(backup).size != size)
            continue;
        try {
            // The current bytes are read at most once, and only after some backup's size has
            // matched.
            if (!bytes)
                bytes = fileio::readRegular(path).bytes;
            if (fileio::readRegular(backup).bytes == *bytes)
                return true;
        } catch (const fileio::Error&) {
            // Unreadable: a backup is made as if there were none.
        }
    }
    return false;
}

// Each non-empty item, as the files lay them out.
std::string ListFileBytes(const ListBox& items)
{
    // Every item is followed by an empty line (CRLF CRLF). This layout is used when the lists no
    // longer line up with the phrases.
    std::string out;
    for (const auto& item : items.Items()) {
        if (item.empty())
            continue;
        out += item;
        out += kCrLf;
        out += kCrLf;
    }
    return out;
}

// All three paths come from one folder in EnsureStoreFiles, so the words path's folder serves for
// the lock and the journal.
std::string storeFolder(const StorePaths& paths) { return fileio::sys::folderOf(paths.words); }

void readInto(const StorePaths& paths, CommandTable& table, DisplayCopy& copy, StoreSeen& seen);

// Example: entries(1) gives "1 entry", and entries(0) gives "0 entries".
std::string entries(size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// words.txt.2026-12-10-0915.bak, or -2, -3 … when that name is taken.
// Every non-empty file, or with onlyChanged those whose stamp differs from
// what the program last saw.
std::vector<std::string> keepBackups(const StorePaths& paths, bool onlyChanged)
{
    const StoreSeen& seen = *paths.seen;
    // If localtime fails, stamp stays empty and the name becomes the path plus "..bak".
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    if (const std::tm* t = std::localtime(&now))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", t);
    std::vector<std::string> made;
    const std::pair<const std::string*, const fileio::Stamp*> files[] = {
        {&paths.words, &seen.words}, {&paths.dirs, &seen.dirs}, {&paths.desc, &seen.desc}};
    for (const auto& [path, seenStamp] : files) {
        const fileio::Stamp onDisk = fileio::stampOf(*path);
        if (!onDisk.exists || onDisk.size == 0)
            continue; // nothing there to lose
        // With onlyChanged set, a file whose whole stamp matches the last read is left without a
        // backup.
        if (onlyChanged && onDisk == *seenStamp)
            continue;
        if (alreadyKept(*path, onDisk.size))
            continue;
        // keepAs returns false when the name exists. The loop then tries "-2", "-3" and so on, and
        // gives up after 1000 names.
        for (int n = 1;; ++n) {
            std::string name = *path + "." + stamp;
            if (n > 1) {
                name += '-';
                name += std::to_string(n);
            }
            name += ".bak";
            try {
                if (fileio::keepAs(*path, name)) {
                    made.push_back(std::move(name));
                    break;
                }
            } catch (const fileio::Error& e) {
                // A backup that fails for any other reason stops the save before anything is
                // written.
                throw StoreError(*path, "no backup could be made of it before saving: " + e.reason());
            }
            if (n >= 1000)
                throw StoreError(*path, "no free backup name beside it");
        }
    }
    return made;
}

// Appends one file's items; a list that is full is reported against the file.
template <typename Append>
void appendEach(const std::string& path, const std::vector<std::string>& lines, Append append)
{
    // AddItem signals a full list with a ControlError. It is turned into a StoreError that names
    // the file being read.
    try {
        for (const auto& line : lines)
            append(line);
    } catch (const ControlError&) {
        throw StoreError(path, "holds more than 32,767 items");
    }
}

} // namespace

StorePaths EnsureStoreFiles(const std::string& storeDirectory)
{
    StorePaths p{fileio::joinPath(storeDirectory, "words.txt"), fileio::joinPath(storeDirectory, "dirs.txt"),
                 fileio::joinPath(storeDirectory, "desc.txt")};
    try {
        // Recovery runs before any missing file is created, so an interrupted save is finished or
        // undone first. Its leftover temporary files beside the three paths are also removed.
        fileio::recoverSwitch(storeDirectory, {p.words, p.dirs, p.desc});
    } catch (const fileio::Error& e) {
        throw StoreError(e.path(), "a save cut off earlier could not be completed: " + e.reason());
    }
    for (const std::string* path : {&p.words, &p.dirs, &p.desc}) {
        try {
            fileio::createIfMissing(*path);
        } catch (const fileio::Error& e) {
            throw StoreError(*path, e.reason());
        }
    }
    return p;
}

// Lines end at CR, LF or CRLF, and empty lines are dropped. Example: "a\r\n\r\nb" gives {"a",
// "b"}. A leading UTF-8 mark is skipped.
std::vector<std::string> StoreLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = startsWith(bytes, kUtf8Mark) ? kUtf8Mark.size() : 0;
    const size_t n = bytes.size();
    for (size_t i = start; i < n; ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        if (i > start)
            lines.emplace_back(bytes, start, i - start);
        if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.emplace_back(bytes, start, n - start);
    return lines;
}

std::string TargetFileName(const std::string& target)
{
    auto slash = target.rfind('\\');
    // Only backslashes are split on: "C:\\tools\\run.exe" gives "run.exe", but a path with forward
    // slashes comes back whole.
    return slash == std::string::npos ? target : target.substr(slash + 1);
}

void ReadStoreFiles(const StorePaths& paths, CommandTable& table, DisplayCopy& copy)
{
    StoreSeen& seen = *paths.seen;
    // Until this read proves otherwise, what is on disk has not been seen
    // whole; the stamps let a later look tell whether it changed since. A
    // read that cannot get the lock has not seen the files either.
    seen.clean = false;
    seen.disagreement.clear();
    seen.wordsMark = seen.dirsMark = seen.descMark = false;
    try {
        const StoreLock lock(storeFolder(paths), StoreLock::Mode::Shared);
        // These stamps are taken under the lock. readStoreFile then overwrites each one with the
        // stamp from the handle it actually read.
        seen.words = fileio::stampOf(paths.words);
        seen.dirs = fileio::stampOf(paths.dirs);
        seen.desc = fileio::stampOf(paths.desc);
        readInto(paths, table, copy, seen);
    } catch (const StoreError& e) {
        seen.why = e.what();
        throw;
    }
}

namespace {

void readInto(const StorePaths& paths, CommandTable& table, DisplayCopy& copy, StoreSeen& seen)
{
    // Counts are taken before appending, since the lists may already hold items; only what this
    // read adds is compared.
    const int phrasesBefore = table.List1.ListCount(), targetsBefore = table.List2.ListCount(),
              kindsBefore = table.List3.ListCount();
    const auto words = StoreLines(readStoreFile(paths.words, seen.words, seen.wordsMark));
    appendEach(paths.words, words, [&](const std::string& line) {
        // Lines without the phrase prefix, such as the header, are skipped and do not count as
        // entries.
        if (line.compare(0, kPhrasePrefix.size(), kPhrasePrefix) != 0)
            return;
        std::string phrase = line.substr(kPhrasePrefix.size());
        table.List1.AddItem(phrase);
        copy.List1.AddItem(std::move(phrase));
    });

    const auto dirs = StoreLines(readStoreFile(paths.dirs, seen.dirs, seen.dirsMark));
    appendEach(paths.dirs, dirs, [&](const std::string& line) {
        table.List2.AddItem(line);
        copy.List3.AddItem(TargetFileName(line));
    });

    const auto desc = StoreLines(readStoreFile(paths.desc, seen.desc, seen.descMark));
    appendEach(paths.desc, desc, [&](const std::string& line) {
        table.List3.AddItem(line);
        copy.List2.AddItem(line);
    });

    const size_t phrases = static_cast<size_t>(table.List1.ListCount() - phrasesBefore),
                 targets = static_cast<size_t>(table.List2.ListCount() - targetsBefore),
                 kinds = static_cast<size_t>(table.List3.ListCount() - kindsBefore);
    // On a count mismatch the appended items stay in place. seen.clean stays false, so the next
    // save first keeps backups of every non-empty file.
    if (phrases != targets || phrases != kinds) {
        const std::string counts = "words.txt " + entries(phrases) + ", dirs.txt " + entries(targets) + ", desc.txt " +
                                   entries(kinds);
        seen.why = "the three files hold different numbers of entries (" + counts + ")";
        seen.disagreement =
            "The word list files in " + storeFolder(paths) + " hold different numbers of entries: " + counts +
            ".\r\n\r\nA phrase goes with the target and the command at the same place in the other two files, so "
            "which belong to which cannot be told now: no spoken phrase is carried out until the three files hold "
            "the same number of entries. Mend the files, then choose Enable or start the program again.";
        return;
    }
    seen.clean = true;
    seen.why.clear();
}

} // namespace

std::string StoreReadWarning(const StorePaths& paths) { return paths.seen->disagreement; }

bool StoreChangedOnDisk(const StorePaths& paths)
{
    const StoreSeen& seen = *paths.seen;
    // Whole stamps are compared, including file identity, so a file swapped in with the same size
    // and time still counts as changed.
    return fileio::stampOf(paths.words) != seen.words || fileio::stampOf(paths.dirs) != seen.dirs ||
           fileio::stampOf(paths.desc) != seen.desc;
}

std::string WordsFileBytes(const CommandTable& table)
{
    // A phrase is written as the prefix, the phrase, then CRLF. One more CRLF ends the file.
    std::string out(kWordsHeader);
    const int n = table.List1.ListCount();
    out.reserve(out.size() + static_cast<size_t>(n) * 32);
    for (int i = 0; i < n; ++i) {
        const std::string& phrase = table.List1.List(i);
        if (phrase.empty())
            continue;
        out += kPhrasePrefix;
        out += phrase;
        out += kCrLf;
    }
    out += kCrLf;
    return out;
}

// The phrase list bounds every file: items past its count are not written,
// and neither is the item of an entry whose phrase is empty, which words.txt
// leaves out, so that the files stay in line.
std::string ItemsFileBytes(const ListBox& phrases, const ListBox& items)
{
    std::string out;
    const int n = phrases.ListCount();
    for (int i = 0; i < n; ++i) {
        // Skipping the same empty phrases that WordsFileBytes skips keeps entry i of each file
        // paired with the same phrase.
        if (phrases.List(i).empty())
            continue;
        const std::string& item = items.List(i);
        if (item.empty())
            continue;
        out += item;
        out += kCrLf;
        out += kCrLf;
    }
    return out;
}

SaveReport SaveStoreFiles(const StorePaths& paths, CommandTable& table)
{
    StoreSeen& seen = *paths.seen;
    table.List1.setListIndex(-1);
    // The exclusive lock is held until return, covering the backups, the switch and the new
    // stamps.
    const StoreLock lock(storeFolder(paths), StoreLock::Mode::Exclusive);
    const int n = table.count();
    // When both lists match the phrase count, items are written aligned with the phrases.
    // Otherwise each list is written whole with ListFileBytes.
    const bool agree = table.List2.ListCount() == n && table.List3.ListCount() == n;
    std::vector<fileio::Replacement> files{
        {paths.words, withMark(seen.wordsMark, WordsFileBytes(table))},
        {paths.dirs,
         withMark(seen.dirsMark, agree ? ItemsFileBytes(table.List1, table.List2) : ListFileBytes(table.List2))},
        {paths.desc,
         withMark(seen.descMark, agree ? ItemsFileBytes(table.List1, table.List3) : ListFileBytes(table.List3))},
    };
    // Before any backup is made: a file that must not be replaced stops the
    // save with nothing written.
    for (const auto& f : files) {
        try {
            fileio::requireReplaceable(f.path);
        } catch (const fileio::Error& e) {
            throw StoreError(f.path, e.reason());
        }
    }
    SaveReport report;
    // Never write over bytes the program has not seen: keep them first.
    if (!seen.clean || StoreChangedOnDisk(paths)) {
        report.why = !seen.clean ? seen.why : "the files were changed on disk since they were read";
        // seen.clean is passed as onlyChanged. After an unclean read, every non-empty file is
        // kept. After a clean read, only the files changed on disk are kept.
        report.backups = keepBackups(paths, seen.clean);
    }
    try {
        fileio::replaceAll(storeFolder(paths), files);
    } catch (const fileio::SwitchError& e) {
        // The switch's outcome is carried into the StoreError so SaveFailedMessage can say whether
        // the old files survived.
        throw StoreError(e.path(), e.reason(), e.outcome());
    }
    seen.clean = true;
    seen.why.clear();
    // The new stamps let the next save see its own write as unchanged.
    seen.words = fileio::stampOf(paths.words);
    seen.dirs = fileio::stampOf(paths.dirs);
    seen.desc = fileio::stampOf(paths.desc);
    return report;
}

std::string SaveReport::message() const
{
    // With no backups, the message is empty even if why is set.
    if (backups.empty())
        return {};
    std::string out = "Before saving, the word list files were kept as they were on disk";
    if (!why.empty())
        out += ", because " + why;
    out += ":";
    for (const auto& b : backups)
        out += "\r\n" + b;
    return out;
}

std::string SaveFailedMessage(const std::string& lead, const StoreError& e)
{
    std::string out = lead + " " + e.file() + ": " + e.reason() + "\r\n";
    // Unfinished falls through to the message below. The three known outcomes each return their
    // own text.
    switch (e.outcome()) {
    case StoreError::Outcome::Unchanged:
        return out + "Nothing was written: the three files keep what they held before.";
    case StoreError::Outcome::RolledBack:
        return out + "The files already replaced were put back: the three files keep what they held before.";
    case StoreError::Outcome::Unfinished:
        break;
    }
    return out + "The save was cut off half-way and the files are not all from the same save yet; the program sets "
                 "this right the next time it starts.";
}

} // namespace qm
