/*
 * Picks a frame buffer format by asking the caller's predicate about a short list of fallbacks.
 * The first format accepted wins, and what it lacks against the wish goes to the notes.
 */
#include "platform/wx/CanvasFormat.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

std::vector<CanvasFormat> formatsToTry(CanvasFormat wanted)
{
    std::vector<CanvasFormat> formats;
    // Duplicates are dropped so that no format is probed twice: a wish for 4 samples without
    // stereo leaves just two tries, 4 samples and then none.
    for (CanvasFormat f : {wanted, CanvasFormat{wanted.samples, false}, CanvasFormat{0, wanted.stereo}, CanvasFormat{}})
        if (std::find(formats.begin(), formats.end(), f) == formats.end())
            formats.push_back(f);
    return formats;
}

void noteWhatWasGivenUp(CanvasFormat wanted, CanvasFormat chosen, std::ostream& notes)
{
    if (wanted.samples > 0 && chosen.samples == 0)
        notes << "granulux: " << wanted.samples
              << " samples per pixel are not available on this display; drawing without multisampling.\n";
    if (wanted.stereo && !chosen.stereo)
        notes << "granulux: this display has no stereo frame buffer; drawing without stereo.\n";
}

}  // namespace

CanvasFormat chooseCanvasFormat(CanvasFormat wanted, const std::function<bool(const CanvasFormat&)>& supported,
                                std::ostream& notes)
{
    CanvasFormat chosen{};
    for (const CanvasFormat& f : formatsToTry(wanted))
        if (supported(f)) {
            chosen = f;
            break;
        }
    noteWhatWasGivenUp(wanted, chosen, notes);
    return chosen;
}
