#pragma once

#include <optional>
#include <string>
#include <vector>

// A per-user key-value store: binary values of fixed sizes and text values,
// both by section and key. A binary and a text value never share a key.
class SettingsStore {
public:
    using Bytes = std::vector<unsigned char>;

    virtual ~SettingsStore() = default;

    // Empty when the key is missing or holds text.
    virtual std::optional<Bytes> readBinary(const std::string& section, const std::string& key) const = 0;
    // Empty when the key is missing or holds a binary value.
    virtual std::optional<std::string> readText(const std::string& section, const std::string& key) const = 0;
    // False when the section or key cannot be stored.
    virtual bool writeBinary(const std::string& section, const std::string& key, const Bytes& value) = 0;
    virtual bool writeText(const std::string& section, const std::string& key, const std::string& value) = 0;
    // Puts what was written where it survives the program; a store kept
    // only in memory has nothing to do.
    virtual bool flush() { return true; }
};
