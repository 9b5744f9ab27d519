#pragma once

#include "engine/facet_counts.h"

#include <string>
#include <vector>

namespace zentriscal::tools {

// What the command line asks of zentriscal-render. The wedge starts from the
// values the program starts with: 14 facets, apex (0, 0), rotation 0.
struct RenderOptions
{
    int facets = kDefaultFacetCount;
    float apexX = 0;
    float apexY = 0;
    float rotation = 0;
    bool quiet = false;
    // WebP pictures lossless instead of lossy at quality 92.
    bool webpLossless = false;
    std::string input; // "-": standard input
    // INPUT is a video (its extension names a video container): every frame
    // is painted, and --turns and --apex-to animate the wedge over them
    // (turns is then 0 unless --turns is given).
    bool videoInput = false;
    std::string output; // "-": standard output
    std::string format; // of standard output: bmp, png, jpg, webp or tiff; empty for bmp

    // An animation: frames > 0 frames, the wedge turning `turns` full turns
    // over them and its apex moving to (apexToX, apexToY) at the last frame
    // when moveApex is set.
    int frames = 0;
    double turns = 1;
    bool moveApex = false;
    float apexToX = 0;
    float apexToY = 0;
    // Frames a second of a YUV4MPEG2 stream or a video file.
    int framesPerSecond = 30;
    bool framesPerSecondGiven = false;

    // The seamless fill instead of the sweep.
    bool fill = false;
    // The tile instead of the sweep (6, 8 or 12 facets), with a cell of
    // tileCell source pixels (0: the default for the source); tilePeriod
    // writes its period cell instead.
    bool tile = false;
    int tileCell = 0;
    bool tilePeriod = false;
    // --size of the fill or the tile (0: the source's size).
    int fillWidth = 0;
    int fillHeight = 0;

    // Smooth edges: every pixel the mean of points spread over it, read
    // between the source's pixels, in linear light (engine/smooth_render.h).
    bool smooth = false;

    // Threads to render on; 0: one for each of the machine's cores.
    int threads = 0;
};

// What the command line amounts to: a render, a request for the usage or the
// version, or a mistake described in one line.
struct ParsedCommandLine
{
    enum class Action { Render, Help, Version, Error };
    Action action = Action::Error;
    RenderOptions options;
    std::string error;
};

// Reads the arguments after the program's name:
//   [--facets N] [--apex X,Y] [--rotation R] [--fill] [--tile] [--cell L]
//   [--period] [--size WxH] [--smooth] [--frames N] [--turns T]
//   [--apex-to X,Y] [--fps F] [--threads N] [--format F] [--lossless]
//   [--quiet] INPUT OUTPUT
// and --help, --version. --format names the format of a picture written to
// standard output and goes only with OUTPUT "-" without --frames; a file's
// format is named by its extension. An option's value may follow it as the
// next argument or after "=" (--facets=8). "--" ends the options, so that file
// names may start with "-". --help or --version anywhere among the options
// wins over every other argument. Options that belong to another one
// (--turns, --apex-to to --frames; --size to --fill or --tile; --cell,
// --period to --tile; --fps to a stream) are mistakes without it, and so are
// --frames with an OUTPUT that cannot hold frames, --tile with --fill, --tile
// with a facet count other than 6, 8 or 12, and --size with --period.
ParsedCommandLine ParseRenderCommandLine(const std::vector<std::string>& arguments);

// How the frames of a run are written, from OUTPUT: one picture file; a
// file per frame, named by a frame number field; one YUV4MPEG2 stream
// (OUTPUT "-" with --frames or a video INPUT, or a name ending in ".y4m");
// or a video file (.mp4, .webm, .gif or .webp with --frames or a video
// INPUT; without them a .webp OUTPUT is one picture).
enum class OutputKind { Picture, NumberedFiles, Stream, VideoFile };
OutputKind OutputKindOf(const RenderOptions& options);

// Mistakes in how the options go together with a video INPUT (videoInput
// set), in one line, or an empty text: for standard input found to hold a
// video once its first bytes have been read.
std::string VideoInputMistake(const RenderOptions& options);

// A --cell that the source's picture (or a video's frame) of width x height
// cannot take, one beyond its longer side, in one line; or an empty text.
std::string CellMistake(const RenderOptions& options, int width, int height);

// Whether a file of this name is read as a video: its extension (any letter
// case) is one of a video container's (.mp4, .webm, .mkv, .mov, .avi, .m4v,
// .mpg, .mpeg, .ts, .ogv, .y4m). A .gif is read as a picture.
bool IsVideoFileName(const std::string& name);

// The name of every option, as --help lists them, and whether an option
// takes a value.
std::vector<std::string> RenderOptionNames();
bool RenderOptionTakesValue(const std::string& name);

// The text --help prints.
std::string RenderUsage();

} // namespace zentriscal::tools
