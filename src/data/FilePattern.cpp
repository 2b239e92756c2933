#include "data/FilePattern.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Whether name matches pattern, where "*" matches any run of characters.
bool matches(const std::string& pattern, const std::string& name)
{
    std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

struct Match {
    std::string path;
    std::string name;
    // The number after the pattern's fixed start; -1 when there is none.
    long double number;
};

long double numberAfter(const std::string& name, std::size_t start)
{
    std::size_t i = start;
    while (i < name.size() && !(name[i] >= '0' && name[i] <= '9'))
        ++i;
    if (i == name.size())
        return -1;
    long double value = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
        value = value * 10 + (name[i] - '0');
    return value;
}

}  // namespace

bool isFilePattern(const std::string& path)
{
    return fs::path(path).filename().string().find('*') != std::string::npos;
}

bool expandFilePattern(const std::string& pattern, std::vector<std::string>& files, std::string& error,
                       std::vector<double>* numbers)
{
    files.clear();
    if (numbers)
        numbers->clear();
    const fs::path whole(pattern);
    const std::string namePattern = whole.filename().string();
    const fs::path folder = whole.has_parent_path() ? whole.parent_path() : fs::path(".");
    if (folder.string().find('*') != std::string::npos) {
        error = "A \"*\" may only stand in the file name, not in the folder: \"" + pattern + "\"";
        return false;
    }
    const std::size_t fixedStart = namePattern.find('*');
    std::vector<Match> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (matches(namePattern, name) && it->is_regular_file(typeError))
            found.push_back({it->path().string(), name, numberAfter(name, fixedStart)});
    }
    if (ec) {
        error = "Cannot list the folder \"" + folder.string() + "\": " + ec.message();
        return false;
    }
    if (found.empty()) {
        error = "No file matches \"" + pattern + "\"";
        return false;
    }
    std::sort(found.begin(), found.end(), [](const Match& a, const Match& b) {
        return a.number != b.number ? a.number < b.number : a.name < b.name;
    });
    for (const Match& m : found) {
        files.push_back(m.path);
        if (numbers)
            numbers->push_back(static_cast<double>(m.number));
    }
    return true;
}
