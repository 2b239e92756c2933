/*
 * Runs FileSettingsStore against real files in a temporary folder made afresh for each test. Most
 * tests either write values through a store and call save(), or put a settings.ini in place by
 * hand, and then look at the result through another store built on the same folder. The file has
 * to be in place before that second store is constructed. The helpers read and write whole files
 * as raw bytes, so the exact text on disk can be compared as well. The last test leaves the disk
 * alone and changes environment variables for the length of a scope.
 */
#include "app/FileSettingsStore.h"
#include "SettingsTestSupport.h"
#include "viewer/Settings.h"

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\n" and "\r\n" exactly as given. The stream is a temporary that closes at the
// end of the statement, so the text is on disk before the caller goes on.
void writeFile(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, so comparing the result with non-empty text
// also fails when the file is missing.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FileSettingsStore, MissingFileStartsEmpty)
{
    TempFolder folder;
    // The folder does not exist yet. Constructing a store on it must still work, with each read
    // answering that there is no value.
    const FileSettingsStore store(folder.path() / "not-yet");
    EXPECT_EQ(store.file(), folder.path() / "not-yet" / "settings.ini");
    EXPECT_FALSE(store.readBinary("Last Config", "angle"));
    EXPECT_FALSE(store.readText("Last Config", "lastLoad"));
}

TEST(FileSettingsStore, SaveCreatesTheFolderAndRoundTripsBytesAndText)
{
    TempFolder folder;
    const fs::path where = folder.path() / "a" / "granulux";
    std::string allBytes;
    // The counter is an int because a one-byte counter would wrap around before reaching 256 and
    // the loop would not end.
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    // Each text is a hazard for a line-based file: an empty value, backslashes inside and at the
    // end, line breaks that would split the entry, and a leading space with the characters that
    // mark keys, sections and comments.
    const std::string texts[] = {"", "plain", "C:\\data\\run.dat", "two\nlines\r\n", "trailing\\", " = [x] ; #"};
    {
        FileSettingsStore store(where);
        // Lengths 0 to 5 meet each base64 remainder twice: 0 and 3 need no padding, 1 and 4 need
        // two '=' and 2 and 5 need one. Length 0 must come back as an empty value, not as a
        // missing one.
        for (std::size_t n = 0; n <= 5; ++n)
            store.writeBinary("Bytes", std::to_string(n), SettingsStore::Bytes(allBytes.begin(), allBytes.begin() + n));
        store.writeBinary("Bytes", "all", SettingsStore::Bytes(allBytes.begin(), allBytes.end()));
        for (std::size_t i = 0; i < std::size(texts); ++i)
            store.writeText("Text", std::to_string(i), texts[i]);
        ASSERT_TRUE(store.save());
    }
    // The first store is gone by now, so these values can only come from the file.
    const FileSettingsStore store(where);
    for (std::size_t n = 0; n <= 5; ++n)
        EXPECT_EQ(store.readBinary("Bytes", std::to_string(n)),
                  SettingsStore::Bytes(allBytes.begin(), allBytes.begin() + n));
    EXPECT_EQ(store.readBinary("Bytes", "all"), SettingsStore::Bytes(allBytes.begin(), allBytes.end()));
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(store.readText("Text", std::to_string(i)), texts[i]);
    // A finished save leaves no temporary file under this name.
    EXPECT_FALSE(fs::exists(store.file().string() + ".tmp"));
}

TEST(FileSettingsStore, BinaryAndTextDoNotAnswerForEachOther)
{
    TempFolder folder;
    FileSettingsStore store(folder.path());
    store.writeText("S", "k", "abcd");
    EXPECT_FALSE(store.readBinary("S", "k"));
    // One key holds one value of one kind: the bytes take the place of the text, so the text read
    // that follows finds nothing.
    store.writeBinary("S", "k", {1, 2});
    EXPECT_FALSE(store.readText("S", "k"));
    EXPECT_EQ(store.readBinary("S", "k"), (SettingsStore::Bytes{1, 2}));
    EXPECT_FALSE(store.readBinary("Other", "k"));
}

// Names the file could not give back unchanged are refused.
TEST(FileSettingsStore, NamesThatCannotBeStoredAreRefused)
{
    TempFolder folder;
    FileSettingsStore store(folder.path());
    // Each pair would break its own line in the file. For example "a]b" would close the section
    // header after "a", "a=b" would end the key at "a", a line break would split the entry, and a
    // key starting with '[' would look like a header.
    const std::pair<std::string, std::string> refused[] = {
        {"", "k"},     {"a]b", "k"},  {"a\nb", "k"}, {"S", ""},   {"S", "a=b"},
        {"S", "a\nb"}, {"S", "a\rb"}, {"S", "[k"},   {"S", "#k"}, {"S", ";k"},
    };
    for (const auto& [section, key] : refused) {
        SCOPED_TRACE(section);
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.writeBinary(section, key, {1}));
        EXPECT_FALSE(store.writeText(section, key, "x"));
    }
    EXPECT_TRUE(store.writeBinary("Last Config", "light1_bright", {1}));
    ASSERT_TRUE(store.save());
    // Comparing the whole file shows that the refused writes left nothing behind, not even an
    // empty section.
    EXPECT_EQ(readFile(store.file()), "[Last Config]\nlight1_bright=bin:AQ==\n");
}

TEST(FileSettingsStore, DamagedLinesAreSkipped)
{
    TempFolder folder;
    // The first lines end in "\r\n" and the later ones in "\n"; both endings must be accepted in
    // one file. Each damaged line has its own key, so a wrongly accepted one can be told from the
    // rest.
    writeFile(folder.path() / "settings.ini",
              "before=bin:AQ==\n"  // outside any section
              "[Last Config]\r\n"
              "good=bin:AQI=\r\n"
              "noequals\n"
              "=bin:AQ==\n"           // no key
              "kind=float:AQ==\n"     // unknown kind
              "short=bin:AQI\n"       // length not a multiple of four
              "stray=bin:AQ*=\n"      // not base64
              "pad=bin:A===\n"        // too much padding
              "inner=bin:AQ==AQ==\n"  // padding inside
              "escape=text:a\\tb\n"   // unknown escape
              "dangling=text:a\\\n"   // escape at the end
              "text=text:x\\\\y\\nz\n"
              "twice=bin:AQ==\n"
              "twice=bin:Ag==\n"
              "[Other\n"  // not a section: the section stays
              "after=bin:Aw==\n");
    const FileSettingsStore store(folder.path());
    EXPECT_EQ(store.readBinary("Last Config", "good"), (SettingsStore::Bytes{1, 2}));
    // The file holds two backslashes and then a backslash with n, which read back as one backslash
    // and one line break.
    EXPECT_EQ(store.readText("Last Config", "text"), "x\\y\nz");
    // Of two lines with the same key the later one counts, so the result is 2 and not 1.
    EXPECT_EQ(store.readBinary("Last Config", "twice"), (SettingsStore::Bytes{2}));
    // This key follows the unclosed "[Other" line and is still found under the section before it.
    EXPECT_EQ(store.readBinary("Last Config", "after"), (SettingsStore::Bytes{3}));
    // The empty key asks for the line that has nothing before its '='.
    for (const char* key : {"before", "noequals", "", "kind", "short", "stray", "pad", "inner"})
        EXPECT_FALSE(store.readBinary("Last Config", key)) << key;
    for (const char* key : {"escape", "dangling"})
        EXPECT_FALSE(store.readText("Last Config", key)) << key;
}

// Numbers are written as text a user can read and edit by hand; settings
// written as bytes by earlier versions still read. 100,000 keys read at once.
TEST(FileSettingsStore, NumbersAreTextAUserCanEdit)
{
    TempFolder folder;
    {
        FileSettingsStore store(folder.path());
        writeDouble(store, "fieldOfView", 0.1);
        writeInt(store, "quality", -3);
        writeBool(store, "drawAxes", true);
        writeColor(store, "background", {0.5f, 0.25f, 1.0f});
        store.writeText(settingsSection, "lastLoad", "/runs/drum.dump");
        // This text begins like a stored byte value. It is saved with "text:" in front, as the
        // comparison below shows, so that it is not taken for bytes when read. The path above
        // needs no such mark.
        store.writeText(settingsSection, "odd", "bin:not bytes");
        ASSERT_TRUE(store.save());
        EXPECT_EQ(readFile(store.file()),
                  "[Last Config]\nfieldOfView=0.1\nquality=-3\ndrawAxes=1\n"
                  "background=0.5 0.25 1\nlastLoad=/runs/drum.dump\nodd=text:bin:not bytes\n");
    }
    std::string text = "[Last Config]\nfieldOfView=45\nquality=bin:AgAAAA==\ndrawAxes=0\nbackground=1 1\n"
                       "angle=bin:AAAAAAAA+D8=\nwrong=1x\n";
    // Each key's value is its own number, so reading k99999 also proves that the last line was
    // reached and not mixed up with another.
    for (int i = 0; i < 100000; ++i)
        text.append("k").append(std::to_string(i)).append("=").append(std::to_string(i)).append("\n");
    writeFile(folder.path() / "settings.ini", text);
    const FileSettingsStore store(folder.path());
    double angle = 0, view = 0;
    int quality = 0, last = 0;
    bool axes = true;
    Vec3 background{};
    EXPECT_TRUE(readDouble(store, "fieldOfView", view));
    EXPECT_EQ(view, 45);
    EXPECT_TRUE(readInt(store, "quality", quality));  // as earlier versions wrote it
    EXPECT_EQ(quality, 2);
    EXPECT_TRUE(readDouble(store, "angle", angle));
    EXPECT_EQ(angle, 1.5);
    EXPECT_TRUE(readBool(store, "drawAxes", axes));
    EXPECT_FALSE(axes);
    EXPECT_FALSE(readColor(store, "background", background));  // two numbers, not three
    // "1x" begins with a number but is not one: the whole text has to be used up for the read to
    // succeed.
    EXPECT_FALSE(readDouble(store, "wrong", angle));
    EXPECT_TRUE(readInt(store, "k99999", last));
    EXPECT_EQ(last, 99999);
}

// Tests run as root, so a failure is made with the name taken by a folder.
// The temporary file is new each time: a link planted beside the file is
// never written through.
TEST(FileSettingsStore, FailedSaveKeepsThePreviousFileAndNoLinkIsFollowed)
{
    TempFolder folder;
    FileSettingsStore store(folder.path());
    writeDouble(store, "angle", 45);
    fs::create_directory(store.file());
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(fs::is_directory(store.file()));
    // The one entry left is the folder that took the name, so the failed save has cleared away its
    // own temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    // Frees the name, so that the next save can succeed.
    fs::remove(store.file());

    const fs::path victim = folder.path() / "victim";
    writeFile(victim, "keep me");
    // The link has the plain ".tmp" name. Had the save opened that name for writing, the text of
    // the linked file would be lost.
    fs::create_symlink(victim, store.file().string() + ".tmp");
    writeDouble(store, "angle", 30);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(readFile(victim), "keep me");
    double angle = 0;
    EXPECT_TRUE(readDouble(FileSettingsStore(folder.path()), "angle", angle));
    EXPECT_EQ(angle, 30);
}

TEST(FileSettingsStore, SaveFailsWhenTheFolderCannotBeMade)
{
    TempFolder folder;
    writeFile(folder.path() / "file", "x");
    // The store's folder is a plain file in one case and would have to lie inside a plain file in
    // the other, so it cannot be created in either.
    const struct {
        const char* what;
        fs::path folder;
    } cases[] = {
        {"folder is a file", folder.path() / "file"},
        {"parent is a file", folder.path() / "file" / "granulux"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileSettingsStore store(c.folder);
        writeBool(store, "flipAxis", true);
        EXPECT_FALSE(store.save());
    }
    EXPECT_EQ(readFile(folder.path() / "file"), "x");
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // A null value removes the variable. The old value is copied into a string first, because the
    // pointer from getenv may not survive the setenv that follows.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    // A copy would restore the variable a second time, possibly after another scope had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    // Empty when the variable was not set, which differs from being set to an empty text; the
    // destructor then unsets it again.
    std::optional<std::string> old_;
};

TEST(FileSettingsStore, DefaultFolderFollowsXdgConfigHome)
{
    // An unset, an empty and a relative XDG_CONFIG_HOME all fall back to .config under HOME; only
    // an absolute path is used.
    const struct {
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/cfg", "/cfg/granulux"},
        {nullptr, "/home/someone/.config/granulux"},
        {"", "/home/someone/.config/granulux"},
        {"relative/cfg", "/home/someone/.config/granulux"},
    };
    const ScopedEnv home("HOME", "/home/someone");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "unset");
        // Made inside the loop, so each case puts the variable back before the next one starts.
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(FileSettingsStore::defaultFolder(), fs::path(c.expected));
    }
}

}  // namespace
