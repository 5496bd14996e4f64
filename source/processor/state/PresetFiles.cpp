#include "processor/state/PresetFiles.h"

#include "processor/state/NativeFiles.h"

namespace
{
using morvane::native::FileHandle;

// A new file beside target, created exclusively, named "." + seven hex digits + ".tmp": hidden, never shown by
// a "*.wrellpreset" listing, and never longer than a preset's own name (the extension alone is as long), so
// that any name whose file fits the file system's limit can also be written.
juce::File createTemporarySibling (const juce::File& target, FileHandle& handle)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto digits = juce::Random::getSystemRandom().nextInt (0x10000000);
        const auto file = morvane::childFile (target.getParentDirectory(),
                                              "." + juce::String::toHexString (digits).paddedLeft ('0', 7) + ".tmp");
        bool taken = false;
        auto created = FileHandle::createNew (file, taken);
        if (created.isOpen())
        {
            handle = std::move (created);
            return file;
        }
        if (!taken)
            break;
    }
    return {};
}

// A checked copy of data beside target, or none (and nothing left behind).
juce::File writeVerifiedTemporary (const juce::File& target, const juce::MemoryBlock& data)
{
    FileHandle handle;
    const auto temporary = createTemporarySibling (target, handle);
    if (temporary == juce::File())
        return {};

    // A full disk can show at the write, at the flush or only at the close; what was read back is what counts.
    auto ok = handle.writeAll (data.getData(), data.getSize()) && handle.flushToDisk();
    ok = handle.close() && ok;
    if (ok)
    {
        const auto written = morvane::readRegularFile (temporary, static_cast<juce::int64> (data.getSize()));
        ok = written.has_value() && *written == data;
    }
    if (ok)
        return temporary;
    morvane::native::removeFile (temporary);
    return {};
}
} // namespace

namespace morvane
{
juce::File childFile (const juce::File& folder, const juce::String& fileName)
{
    // No folder is no place: the separator alone would make a path at the root of a drive.
    if (folder.getFullPathName().isEmpty())
        return {};
    jassert (!fileName.containsChar ('/') && fileName != "." && fileName != "..");
#if JUCE_WINDOWS
    jassert (!fileName.containsChar ('\\'));
#endif
    return juce::File::createFileWithoutCheckingPath (juce::File::addTrailingSeparator (folder.getFullPathName()) +
                                                      fileName);
}

bool isRegularFile (const juce::File& file) { return native::isRegularFile (file); }

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    // Looked at before it is opened, since opening a device can do something; checked again on what was opened.
    if (!isRegularFile (file))
        return std::nullopt;
    auto handle = native::FileHandle::openForReading (file);
    const auto size = handle.regularFileSize();
    if (size < 0 || size > maxBytes)
        return std::nullopt;

    juce::MemoryBlock data;
    char buffer[16384];
    for (;;)
    {
        const auto got = handle.read (buffer, sizeof (buffer));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return data;
        // It may have grown since it was measured.
        if (static_cast<juce::int64> (data.getSize()) + got > maxBytes)
            return std::nullopt;
        data.append (buffer, static_cast<size_t> (got));
    }
}

bool replaceWithVerifiedData (const juce::File& target, const juce::MemoryBlock& data)
{
    const auto temporary = writeVerifiedTemporary (target, data);
    if (temporary == juce::File())
        return false;
    if (native::replaceFile (temporary, target))
        return true;
    native::removeFile (temporary);
    return false;
}

bool moveVerified (const juce::File& source, const juce::File& target)
{
    if (!isRegularFile (source) || target.exists() || target.isSymbolicLink())
        return false;
    const auto moved = native::moveWithoutReplacing (source, target);
    if (moved == native::MoveResult::moved)
        return true;
    // Only a move to another volume becomes a copy; any other refusal leaves the file alone.
    if (moved != native::MoveResult::otherVolume)
        return false;

    const auto data = readRegularFile (source, maxPresetFileBytes);
    if (!data.has_value())
        return false;
    const auto temporary = writeVerifiedTemporary (target, *data);
    if (temporary == juce::File())
        return false;
    // A file that turned up at target while the copy was made stays, and so does the source.
    if (native::moveWithoutReplacing (temporary, target) != native::MoveResult::moved)
    {
        native::removeFile (temporary);
        return false;
    }
    return native::removeFile (source);
}

juce::File existingSpelling (const juce::File& file)
{
    if (file == juce::File())
        return {};
    return childFile (file.getParentDirectory(), native::nameOnDisk (file));
}
} // namespace morvane
