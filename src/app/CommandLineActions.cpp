/*
 * Turns the fields of a parsed request into an ordered list of actions. Descriptor and texture
 * come first, then either one batch run or the interactive steps, depending on whether both
 * background and an input file were given.
 */
#include "app/CommandLineActions.h"

namespace {

// Sets the first eight members by position; the others keep the defaults declared in RunBatch,
// such as 25 for videoFrameRate.
RunBatch batchRun(const CommandLineRequest& r)
{
    return RunBatch{*r.inputFile, r.outputFile, r.width,      r.height,
                    r.maxFrames,  r.usePbuffer, r.writeAscii, r.descriptorFile};
}

void addInteractive(const CommandLineRequest& r, std::vector<CommandLineAction>& actions)
{
    if (r.outputFile)
        actions.push_back(SetImageBaseName{*r.outputFile, r.writeAscii});
    if (r.inputFile)
        actions.push_back(OpenData{*r.inputFile});
    if (r.windowSizeGiven)
        actions.push_back(SizeWindow{r.width, r.height});
}

}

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
