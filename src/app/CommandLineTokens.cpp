/*
 * Splits text at runs of spaces and tabs; quotes are ordinary characters, so no token can hold a
 * blank.
 */
#include "app/CommandLine.h"

std::vector<std::string> tokenizeCommandLine(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t stop = text.find_first_of(" \t", start);
        // The last token may have no blank after it.
        if (stop == std::string_view::npos)
            stop = text.size();
        tokens.emplace_back(text.substr(start, stop - start));
        pos = stop;
    }
    return tokens;
}
