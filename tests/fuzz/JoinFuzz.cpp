// Film segments for the joiner: read to their end, then joined alone into
// a film, as granulux-join would.

#include "FuzzSupport.h"

#include "output/FilmJoin.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::string path = writeInput("segment", inputText(data, size));
    FilmSegment segment;
    std::string error;
    if (readFilmSegment(path, segment, error)) {
        int frames = 0;
        joinFilms(writeInput("joined.mkv", ""), {path}, frames, error);
    }
    return 0;
}
