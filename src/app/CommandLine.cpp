/*
 * Turns arguments, or one text split into tokens, into a request for the application to carry out.
 * Tokens are taken from left to right: each is looked up in the option table, and the entry found
 * gets its values and the shared request to fill in. Only when the arguments run out without a
 * stop are the follow-up actions worked out, from the finished request. The startup switches come
 * from a separate scan that bypasses the table.
 */
#include "app/CommandLine.h"
#include "app/CommandLineOptions.h"

#include <algorithm>

namespace {

const CommandLineOption* findOption(std::string_view token)
{
    for (const CommandLineOption& option : commandLineOptions())
        if (option.name == token)
            return &option;
    return nullptr;
}

std::string missingValues(const CommandLineOption& option)
{
    std::string message(option.name);
    if (option.valueCount == 1) {
        message += ": missing value";
        return message;
    }
    message += ": needs ";
    message += std::to_string(option.valueCount);
    message += " values";
    return message;
}

// Takes one option and its values from the front; false stops processing.
bool takeOption(CommandLineRequest& request, const std::vector<std::string>& args, std::size_t& next)
{
    // The index moves past the name before the lookup result is tested, so an unknown token is
    // skipped without an error.
    const CommandLineOption* option = findOption(args[next++]);
    if (!option)
        return true;
    // next is at most args.size() here, so the unsigned subtraction cannot wrap. With 3 arguments
    // and next at 2, one value is left, and an option that needs 2 stops processing.
    if (args.size() - next < option->valueCount) {
        request.error = missingValues(*option);
        return false;
    }
    OptionValues values(args.data() + next, option->valueCount);
    next += option->valueCount;
    return option->apply(request, values);
}

// A stop returns the request with completed false and no actions, but what earlier options stored
// in it stays.
CommandLineRequest process(const std::vector<std::string>& args)
{
    CommandLineRequest request;
    request.processed = true;
    std::size_t next = 0;
    while (next < args.size())
        if (!takeOption(request, args, next))
            return request;
    request.completed = true;
    request.actions = finalActions(request);
    return request;
}

}  // namespace

CommandLineRequest parseCommandLine(const std::vector<std::string>& args)
{
    if (args.empty())
        return {};
    return process(args);
}

CommandLineRequest parseCommandLine(std::string_view text)
{
    // Two blanks pass this test and yield no tokens, so that request comes back processed and
    // completed.
    if (text.size() < 2)
        return {};
    return process(tokenizeCommandLine(text));
}

std::vector<std::string> tokenizeCommandLine(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // For " -b  x" the first token spans 1 to 3 and the second 5 to 6, the end of the text.
        // Trailing blanks end the loop without adding an empty token.
        std::size_t start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t stop = text.find_first_of(" \t", start);
        if (stop == std::string_view::npos)
            stop = text.size();
        tokens.emplace_back(text.substr(start, stop - start));
        pos = stop;
    }
    return tokens;
}

namespace {

// Filled by position, so the order must follow the members of RunBatch. The caller must have
// checked inputFile, which is dereferenced here.
RunBatch batchRun(const CommandLineRequest& r)
{
    return RunBatch{*r.inputFile,     r.outputFile,     r.width,  r.height, r.maxFrames,    r.usePbuffer,
                    r.writeAscii,     r.descriptorFile, r.shader, r.points, r.timestepSize, r.videoFile,
                    r.videoFrameRate, r.writePng,       r.frames, r.shard};
}

void addInteractive(const CommandLineRequest& r, std::vector<CommandLineAction>& actions)
{
    if (r.outputFile)
        actions.push_back(SetImageBaseName{*r.outputFile, r.writeAscii});
    if (r.inputFile)
        actions.push_back(OpenData{*r.inputFile, r.timestepSize});
    if (r.windowSizeGiven)
        actions.push_back(SizeWindow{r.width, r.height});
}

}  // namespace

std::vector<CommandLineAction> finalActions(const CommandLineRequest& r)
{
    std::vector<CommandLineAction> actions;
    bool batch = r.background && r.inputFile;
    // The batch renderer reads the descriptor itself. "-b" without an input
    // file runs interactively, and then the descriptor still applies.
    if (r.descriptorFile && !batch)
        actions.push_back(ApplyDescriptor{*r.descriptorFile});
    if (r.textureFile)
        actions.push_back(LoadTexture{*r.textureFile});
    if (batch)
        actions.push_back(batchRun(r));
    else
        addInteractive(r, actions);
    return actions;
}

StartupSwitches scanStartupSwitches(const std::vector<std::string>& args)
{
    auto given = [&](std::string_view name) { return std::find(args.begin(), args.end(), name) != args.end(); };
    StartupSwitches switches;
    switches.stereo = given("-stereo");
    if (given("-8x"))
        switches.multisampleSamples = 8;
    // Tested after "-8x" so that 4 overwrites 8 when both are given.
    if (given("-4x"))
        switches.multisampleSamples = 4;
    return switches;
}

StartupSwitches scanStartupSwitches(std::string_view text)
{
    return scanStartupSwitches(tokenizeCommandLine(text));
}
