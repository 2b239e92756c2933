// granulux-join: joins the film segments of a run rendered in shards into
// one film, copying their frames without encoding them again.

#include "output/FilmJoin.h"
#include "output/FilmSegments.h"

extern "C" {
#include <libavutil/log.h>
}

#include <iostream>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: granulux-join FILM SEGMENT...\n"
                      "Joins film segments into FILM (.mp4, .mkv or .avi) without encoding them again.\n"
                      "Segments named by shard, as batch mode writes them (seg-shard0001of0004.mp4 ...),\n"
                      "are joined in shard order and must all be there; other names in the order given.\n"
                      "Segments of another size, codec or frame rate, or cut short, are refused.\n";

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help" || args[0] == "-?")) {
        std::cout << kUsage;
        return 0;
    }
    if (args.size() < 2) {
        std::cerr << kUsage;
        return 2;
    }
    // A damaged segment is named in our words; the demuxers' own lines are noise.
    av_log_set_level(AV_LOG_FATAL);
    const std::string film = args[0];
    std::vector<std::string> segments(args.begin() + 1, args.end());
    std::string error;
    int frames = 0;
    if (!orderSegments(segments, error) || !joinFilms(film, segments, frames, error)) {
        std::cerr << "granulux-join: " << error << "; no film written\n";
        return 1;
    }
    std::cout << "granulux-join: " << segments.size() << " segments, " << frames << " frames into \"" << film << "\"\n";
    return 0;
}
