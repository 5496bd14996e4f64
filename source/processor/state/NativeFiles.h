#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// The few file system calls the preset files make themselves, each in its platform's own form: descriptors
// and byte paths on POSIX; handles, UTF-16 paths and binary files on Windows, where the narrow calls take the
// ANSI code page and the C library opens files in text mode.
namespace morvane::native
{
class FileHandle
{
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle (FileHandle&& other) noexcept;
    FileHandle& operator= (FileHandle&& other) noexcept;
    FileHandle (const FileHandle&) = delete;
    FileHandle& operator= (const FileHandle&) = delete;

    // For reading, without blocking on a FIFO and without becoming anyone's terminal.
    static FileHandle openForReading (const juce::File& file);
    // A new file for writing; fails when anything exists at that path (and says so).
    static FileHandle createNew (const juce::File& file, bool& somethingWasThere);

    bool isOpen() const;
    // The size when this is a regular file (no folder, FIFO, socket or device); -1 otherwise.
    std::int64_t regularFileSize() const;
    // Bytes read, 0 at the end, -1 on an error.
    std::int64_t read (void* buffer, std::size_t size);
    bool writeAll (const void* data, std::size_t size);
    // What was written is on the disk, not only in the system's cache.
    bool flushToDisk();
    // A failed close can be where a write error shows (network file systems).
    bool close();

private:
    explicit FileHandle (std::intptr_t value) : native (value) {}
    std::intptr_t native = -1; // a descriptor, or a HANDLE (whose invalid value is -1 too)
};

// A regular file, also one reached through symbolic links.
bool isRegularFile (const juce::File& file);

// Puts source in target's place in one step, replacing whatever file target was.
bool replaceFile (const juce::File& source, const juce::File& target);

enum class MoveResult
{
    moved,
    targetExists,
    otherVolume,
    failed
};
// Moves source to target, never replacing anything found there; a move to another volume is not tried.
MoveResult moveWithoutReplacing (const juce::File& source, const juce::File& target);

bool removeFile (const juce::File& file);

// The name of the entry a path reaches, as its folder spells it: where names ignore case, "dark.txt" may
// reach "Dark.txt". The path's own name where nothing is there.
juce::String nameOnDisk (const juce::File& file);

// Whether the file system takes two names, or two full paths, for one entry. On Windows its own rule, an
// ordinal compare that ignores case in every script (Greek, Cyrillic and accented letters too, where JUCE's
// compare folds only ASCII letters in a MinGW build); elsewhere the exact text.
bool sameEntry (const juce::String& a, const juce::String& b);

// A file name that Windows takes for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also with the
// superscript digits 1 to 3 it counts as digits, CONIN$, CONOUT$), also with an extension or with dots and spaces after
// it: no file of its own can be made under it there. Always false elsewhere, where these are ordinary names.
bool isDeviceName (const juce::String& fileName);

enum class UserFolder
{
    applicationData,
    documents
};
// One of the user's own folders, or none where the shell (on Windows) or the environment (HOME, elsewhere)
// gives no absolute path for it: JUCE would take an empty or relative one against the current drive or
// folder, and files would land where the user never finds them again.
juce::File userFolder (UserFolder folder);
} // namespace morvane::native
