/*
 * Builds the texts that describe the program's command line: the list of options and the version
 * line. The list is a constant array of string views, which commandLineHelp joins into one string
 * in array order. The version line is put together from a fixed name and GRANULUX_VERSION. Neither
 * function takes input or keeps state, so each call returns a fresh string that the caller owns,
 * and the calls can come in any order.
 */
#include "viewer/CommandLineHelp.h"

#include <string_view>

namespace {

// Not built from the option table: the lines follow their own order and
// also name the start-up switches that the table does not hold.
constexpr std::string_view kHelpLines[] = {
    " Command-line arguments for Granulux:",
    " -f filename: \tspecify input filename",
    " -bf filename:\tspecify input filename for background rendering",
    " -d filename:\tspecify XML particle descriptor file",
    " -mesh file:  \ta wall drawn with the particles: STL, legacy VTK or OBJ; a pattern (\"drum_*.stl\")\n"
    "             \tgives a wall per step, drawn from that step on; may be given more than once",
    " -tex filename:\tspecify a bitmap to load in for textures",
    " -notex       \tdraw without textures",
    " -nolights    \tdisable lighting (on by default)",
    " -o filename: \tspecify output filename for image dumps",
    " -x n:        \tspecify width of render-window in pixels",
    " -y n:        \tspecify height of render-window in pixels",
    " -maxframes n:\tspecify max number of frames to render in background mode",
    " -membudget MB:\tmemory a run's frames may take before they are streamed from disk",
    "              \t(default: half of the physical memory)",
    " -keepindex   \tkeep the run's index in $XDG_CACHE_HOME/granulux/ (else ~/.cache/granulux/)",
    "              \tand open the run from it next time, without reading the whole file",
    " -pbuffer:    \tuse pbuffers to render in background mode, allowing hardware acceleration",
    " -noascii:    \tdisable dump of ASCII data in background mode",
    " -cam xyz xyz:\tforce camera to point from xyz to xyz",
    " -up x|y|z:   \tthe axis shown upwards (default: z for LAMMPS/LIGGGHTS dumps, else y)",
    " -cone xyz xyz a d:\tadd translucent cone pointing from xyz to xyz, angle = a, drum-radius = d.",
    " -color n:    \tspecify false-color mode: 1 = translational velocity, 2 = angular velocity.",
    " -vector n:   \tswitch on vectors of type: 1 = translational, 2 = angular, 3 = normals",
    "              \tyou may specify -vector multiple times; -vector 0: no vectors.",
    " -quality n:  \tgeometry quality of the shapes, 0 (low) to 4 (ultra-high; batch default)",
    " -legend      \tdraw the colour bar of the colour quantity and its range",
    " -time        \tdraw the frame's time (seconds with -dt, else the timestep)",
    " -settings file:\tin background mode, start from this settings file (by default a batch",
    "              \trun reads no settings: its pictures depend on the command line alone)",
    " -shader name:\tdraw sphere-like particles as shaded sprites: phong,",
    "              \tphong-outlines, basic, cartoon, radial-sprite, perspective-correct,",
    "              \tvelocity-glyph, velocity-glyph-scaled, velocity-motion-blur",
    " -points      \tdraw every particle as a plain point",
    " -video file: \tin background mode, also write every frame into one film: .avi, .mp4 or .mkv",
    " -fps n:      \tframes per second of that film (default 25)",
    " -nopng       \tin background mode, write no PNG images (the film alone)",
    " -frames a:b: \tin background mode, render only frames a to b (from 1; a: or :b open-ended);",
    "              \timages keep the whole run's numbers",
    " -shard k/n:  \tin background mode, render the k-th of n equal parts of the frames; in a SLURM",
    "              \tjob array the task's part is taken without it. The film of a part is",
    "              \tFILM-shard000kof000n.mp4; granulux-join FILM SEGMENTS... joins the parts",
    " -dt seconds: \ttimestep size of a LAMMPS or LIGGGHTS dump: frame times in seconds",
    "              \t(without it, frame times are the timestep numbers)",
    " -stereo      \tenable stereo output",
    " -4x          \tenable 4x multisampling",
    " -8x          \tenable 8x multisampling",
    " -?:             \tdisplay this dialog",
};

}  // namespace

// An option with a long description takes several entries, or one entry with a newline inside it,
// as -mesh does; both come out as separate lines. The array order is the order shown, so a
// continuation entry has to stay directly below the option it belongs to.
std::string commandLineHelp()
{
    std::string text;
    // The view is copied, not the characters: the text stays in the string literals, which live as
    // long as the program.
    for (std::string_view line : kHelpLines) {
        text += line;
        // Entries carry no newline at their end, because one there would leave a blank line in the
        // list. The last entry gets its newline too, so the text ends with a complete line.
        text += '\n';
    }
    return text;
}

// The newline is part of the result, so a caller that prints it needs to add none.
std::string commandLineVersion()
{
    // Starting from a std::string lets the version be appended; two string literals could not be
    // joined with a plus.
    std::string text = "granulux ";
    text += GRANULUX_VERSION;
    text += '\n';
    return text;
}
