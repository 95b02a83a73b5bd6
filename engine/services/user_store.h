// The user store: the one way the program reads and writes the player's files (options, high
// scores, profiles, level records, the statistics log), so that each file follows the same rules:
//
//  - Reading takes only a regular file of at most kMaxUserFileBytes, and opening never blocks:
//    a FIFO, a device or a huge file in place of a player's file is refused, not waited on.
//  - A file that cannot be read (rights, an I/O error, not a regular file, too large) is left
//    alone, said once, and refused to every save of that name for the rest of the run, so that
//    the player's data is never replaced by a fresh store.
//  - A file that does not decipher or parse is renamed aside to NAME.bad (NAME.bad.1,
//    NAME.bad.2 ... when taken: every copy is kept), and the next save starts a new file.
//  - A save writes a temporary file in the same folder, flushes it and renames it over the old
//    one, so that at every moment the file holds the old or the new content whole. Player's
//    files are owner-only (0600).
//  - Every failure is one line through the log sink and a result the caller must look at.
//
// Typical use (the options store does the same, without the program folder's copy):
//     TStoreLoad load = LoadUserStore("highscores.dat", kHighScoreKey);
//     if (load.status == TStoreStatus::Missing)
//         load = LoadProgramStore("highscores.dat", kHighScoreKey);
//     if (load.root) ...load from load.root...
//     ...
//     if (!SaveUserStore("highscores.dat", kHighScoreKey, document->SaveToText())) ...
// Nothing needs logging by the caller: each function has said what failed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/foundation/object.h"

namespace glint {

class IHierStorage;

// Far above any file the game writes; a bound so that /dev/zero or a stray 4 GB file cannot
// exhaust memory.
inline constexpr std::size_t kMaxUserFileBytes = 16u << 20;

enum class TStoreStatus {
    Loaded,     // deciphered and parsed: the root is the document's root element
    Missing,    // no file, or an empty one: nothing to load; a save creates it
    Unreadable, // could not be read (or a broken player's file could not be set aside): left
                // alone, and for a player's file every save is refused for the rest of the run
    Broken,     // did not decipher or parse: a player's file has been set aside as NAME.bad...
                // and a save makes a new one; a program-folder file stays where it is
};

struct TStoreLoad {
    TStoreStatus status = TStoreStatus::Missing;
    Ref<IHierStorage> root; // Loaded only
};

// Loads a player's file from the user data folder. key: the cipher key of the file's
// hexadecimal form ("" for plain XML, as "records.dat"). fileName may name a sub-folder
// ("preview\x"), never one outside the user folder.
[[nodiscard]] TStoreLoad LoadUserStore(std::string_view fileName, std::string_view key);

// Loads a file the program folder ships (the program folder's "highscores.dat" until the
// player's folder has one). It is read by the same rules, but never renamed or set aside, and
// nothing about it holds back a save of the player's file of the same name.
[[nodiscard]] TStoreLoad LoadProgramStore(std::string_view fileName, std::string_view key);

// Saves the XML text as a player's file: enciphered with the key into its hexadecimal form
// (plain with ""), as lines ending in CR LF, replaced atomically. False (logged) when the file
// could not be written, or could not be read in this run and is being kept as it was.
[[nodiscard]] bool SaveUserStore(std::string_view fileName, std::string_view key, std::string_view xml);

// The text forms of the same reading and writing, for files that are not XML stores: the
// file's lines each followed by CR LF ("" when missing or unreadable), and the text written as
// CR LF lines to the user data folder, respectively (not a player's file, rights kept) to the
// program folder. Missing sub-folders of the user folder are made owner-only.
std::string ReadUserFile(std::string_view fileName);
[[nodiscard]] bool WriteUserFile(std::string_view text, std::string_view fileName);
[[nodiscard]] bool WriteAppFile(std::string_view text, std::string_view fileName);

// Appends the line, followed by CR LF, to a player's log file, in one write so that
// instances writing at once never mix their lines. When the file does not end with a line
// break (a line torn by a full disk), the line starts on a line of its own. Symbolic links are
// not followed and only a regular file inside the writable folders is written; the file is
// created 0600 and never truncated. A failure loses the line and is said once per run.
[[nodiscard]] bool AppendUserLine(std::string_view fileName, std::string_view line);

// An advisory lock (flock) on a lock file of its own in the user data folder, held while the
// object lives, around a read-modify-write that two instances must not interleave. The lock
// file is created 0600 and never renamed or removed. It waits about two seconds at most,
// then goes on unlocked (said once): a stuck instance must not stop the game from starting.
class TUserFileLock {
public:
    explicit TUserFileLock(std::string_view lockFileName);
    ~TUserFileLock();
    TUserFileLock(const TUserFileLock&) = delete;
    TUserFileLock& operator=(const TUserFileLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Module steps: each run starts with no file refused and the folder not yet opened.
void StartUserStore();
void EndUserStore();

} // namespace glint
