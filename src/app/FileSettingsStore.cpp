#include "app/FileSettingsStore.h"

#include "app/SettingsAtomicWrite.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string readWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The XDG rule: a relative $XDG_CONFIG_HOME is ignored.
std::filesystem::path configHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && std::filesystem::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : "";
    }
    return std::filesystem::path(home) / ".config";
}

}  // namespace

FileSettingsStore::FileSettingsStore(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / "settings.ini"), entries_(parseSettings(readWholeFile(file_)))
{
}

std::filesystem::path FileSettingsStore::defaultFolder()
{
    return configHome() / "granulux";
}

std::optional<SettingsStore::Bytes> FileSettingsStore::readBinary(const std::string& section,
    const std::string& key) const
{
    const SettingsEntry* e = findEntry(entries_, section, key);
    if (!e || !e->binary)
        return std::nullopt;
    return Bytes(e->value.begin(), e->value.end());
}

std::optional<std::string> FileSettingsStore::readText(const std::string& section, const std::string& key) const
{
    const SettingsEntry* e = findEntry(entries_, section, key);
    if (!e || e->binary)
        return std::nullopt;
    return e->value;
}

bool FileSettingsStore::writeBinary(const std::string& section, const std::string& key, const Bytes& value)
{
    return write({section, key, true, std::string(value.begin(), value.end())});
}

bool FileSettingsStore::writeText(const std::string& section, const std::string& key, const std::string& value)
{
    return write({section, key, false, value});
}

bool FileSettingsStore::write(SettingsEntry entry)
{
    if (!validSectionName(entry.section) || !validKeyName(entry.key))
        return false;
    putEntry(entries_, std::move(entry));
    return true;
}

bool FileSettingsStore::save() const
{
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return !error && writeFileAtomically(file_, formatSettings(entries_));
}
