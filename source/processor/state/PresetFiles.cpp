#include "processor/state/PresetFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Descriptor
{
    explicit Descriptor (int d) : fd (d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    // A failed close can be where a write error shows (network file systems).
    bool close()
    {
        const auto ok = ::close (fd) == 0;
        fd = -1;
        return ok;
    }

    int fd;
};

const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

bool writeAll (int fd, const juce::MemoryBlock& data)
{
    auto* bytes = static_cast<const char*> (data.getData());
    auto remaining = data.getSize();
    while (remaining > 0)
    {
        const auto written = ::write (fd, bytes, remaining);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        remaining -= static_cast<size_t> (written);
    }
    return true;
}

// A new file beside target, created exclusively; its name ends in ".tmp" and eight hex digits, so that no
// "*.wrellpreset" listing ever shows it, and is no longer than the one JUCE's own writer used.
juce::File createTemporarySibling (const juce::File& target, Descriptor& descriptor)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto suffix = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
        const auto file =
            morvane::childFile (target.getParentDirectory(), "." + target.getFileName() + ".tmp" + suffix);
        const int fd = ::open (pathOf (file), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            descriptor.fd = fd;
            return file;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}
} // namespace

namespace morvane
{
juce::File childFile (const juce::File& folder, const juce::String& fileName)
{
    jassert (!fileName.containsChar ('/') && fileName != "." && fileName != "..");
    return juce::File::createFileWithoutCheckingPath (juce::File::addTrailingSeparator (folder.getFullPathName()) +
                                                      fileName);
}

bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (pathOf (file), &info) == 0 && S_ISREG (info.st_mode);
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    // Looked at before it is opened, since opening a device can do something; checked again on what was opened.
    if (!isRegularFile (file))
        return std::nullopt;
    Descriptor descriptor (::open (pathOf (file), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info
    {
    };
    if (descriptor.fd < 0 || ::fstat (descriptor.fd, &info) != 0 || !S_ISREG (info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;

    juce::MemoryBlock data;
    char buffer[16384];
    for (;;)
    {
        const auto got = ::read (descriptor.fd, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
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
    Descriptor descriptor (-1);
    const auto temporary = createTemporarySibling (target, descriptor);
    if (temporary == juce::File())
        return false;

    // A full disk can show at the write, at the sync or only at the close; what was read back is what counts.
    auto ok = writeAll (descriptor.fd, data) && ::fsync (descriptor.fd) == 0;
    ok = descriptor.close() && ok;
    if (ok)
    {
        const auto written = readRegularFile (temporary, static_cast<juce::int64> (data.getSize()));
        ok = written.has_value() && *written == data && std::rename (pathOf (temporary), pathOf (target)) == 0;
    }
    if (!ok)
        ::unlink (pathOf (temporary));
    return ok;
}

bool moveVerified (const juce::File& source, const juce::File& target)
{
    if (!isRegularFile (source) || target.exists() || target.isSymbolicLink())
        return false;
    if (std::rename (pathOf (source), pathOf (target)) == 0)
        return true;
    // Only a move to another file system becomes a copy; any other refusal leaves the file alone.
    if (errno != EXDEV)
        return false;

    const auto data = readRegularFile (source, maxPresetFileBytes);
    if (!data.has_value() || !replaceWithVerifiedData (target, *data))
        return false;
    return ::unlink (pathOf (source)) == 0;
}
} // namespace morvane
