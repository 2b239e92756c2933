/*
 * Builds a request by taking options from the front of the argument list until it is used up or an
 * option stops it. The index next is the only cursor and moves past a name, then past its values.
 * Only a list read to its end is marked completed and gets final actions; an early stop returns
 * what was recorded so far.
 */
#include "app/CommandLine.h"
#include "app/CommandLineActions.h"
#include "app/CommandLineOptions.h"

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
    // The cursor moves even for an unknown name, so a stray token is skipped by itself.
    const CommandLineOption* option = findOption(args[next++]);
    if (!option)
        return true;
    // next is at most args.size() here, so the unsigned subtraction cannot wrap.
    if (args.size() - next < option->valueCount) {
        request.error = missingValues(*option);
        return false;
    }
    OptionValues values(args.data() + next, option->valueCount);
    next += option->valueCount;
    return option->apply(request, values);
}

CommandLineRequest process(const std::vector<std::string>& args)
{
    CommandLineRequest request;
    request.processed = true;
    std::size_t next = 0;
    while (next < args.size())
        if (!takeOption(request, args, next))
            return request;
    request.completed = true;
    // Computed last because it depends on the finished request.
    request.actions = finalActions(request);
    return request;
}

}

CommandLineRequest parseCommandLine(const std::vector<std::string>& args)
{
    if (args.empty())
        return {};
    return process(args);
}

CommandLineRequest parseCommandLine(std::string_view text)
{
    if (text.size() < 2)
        return {};
    return process(tokenizeCommandLine(text));
}
