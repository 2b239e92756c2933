#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Files opened so that a name planted by someone else cannot turn the
// program against the user: reads take regular files only (a named pipe or
// a device at the name would hang it or feed it without end), and outputs are
// written beside their name and renamed over it (a link at the name is
// replaced, never written through).

enum class Links { Follow, Refuse };

// A regular file opened for reading, without blocking on whatever is at the
// name; with Links::Refuse a link as the name's last part is refused too.
// -1 with the reason, and errno ENOENT when nothing is there.
int openRegularFile(const std::string& name, std::string& why, Links links = Links::Follow);

// The whole of a regular file of at most `most` bytes; false with the reason
// (`absent` says there was no file).
bool readRegularFile(const std::string& name, std::uint64_t most, std::string& bytes, std::string& why,
                     Links links = Links::Follow, bool* absent = nullptr);

// The whole of an open regular file of at most `most` bytes.
bool readOpenFile(int fd, std::uint64_t most, std::string& bytes, std::string& why);

// Whether the open file, and the folder it is in, belong to this user and
// no one else may write them; false with the reason.
bool heldPrivately(int fd, const std::string& folder, std::string& why);

// A file written under a new temporary name in the folder of its name, and
// renamed over the name only once it is whole. Not committed, the temporary
// file is removed.
class ReplacingFile {
public:
    // `mode` as for open(2); the user's umask applies.
    explicit ReplacingFile(std::string name, unsigned mode = 0666);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the temporary file; false with the reason, which names the file.
    bool create(std::string& why);
    int fd() const { return fd_; }
    // The file is closed by someone else (a stream opened on the descriptor).
    void released() { fd_ = -1; }
    const std::string& temporaryName() const { return temporary_; }
    // Closes the file if still open and puts it in place of the name.
    bool commit(std::string& why);
    // Removes the temporary file now.
    void abandon();

private:
    std::string name_;
    std::string temporary_;
    unsigned mode_;
    int fd_ = -1;
};

// The bytes written whole as the file of this name, through a ReplacingFile.
bool writeWholeFile(const std::string& name, std::string_view bytes, std::string& why);

// The name's folder ("." for a bare name).
std::string folderOf(const std::string& name);
