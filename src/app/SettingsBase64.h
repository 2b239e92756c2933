#pragma once

#include <optional>
#include <string>

// Standard base64 with padding, of raw bytes held in a string; decoding
// rejects a wrong length, a stray character or misplaced padding.
std::string encodeBase64(const std::string& bytes);
std::optional<std::string> decodeBase64(const std::string& text);
