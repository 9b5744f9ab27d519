#pragma once

// The PNG writer: 8-bit RGB, or 8-bit indexes into a palette for a picture
// of at most 256 colours, not interlaced, the RGB rows filtered as good
// encoders filter them (png_row_filter.h), and deflated on every core.
//
// The picture is cut into horizontal strips of about a mebibyte of filtered
// rows. Each strip is deflated by zlib on a thread of its own, primed with
// the last 32 KiB of the rows before it (so that matches reach back across
// the strip's top edge, as in a single stream) and ended on a sync flush,
// which ends its data on a byte boundary without ending the stream: the
// strips, written one after the other in their order, form one valid zlib
// stream, whose Adler-32 checksum is combined from those of the strips.
// Each strip becomes one IDAT chunk. A strip is deflated with zlib's
// run-length strategy, and once more at level 6 where that shrinks it to
// under a sixteenth (long repeats), keeping the smaller.
//
// Memory: at most two strips a thread are in the making or waiting to be
// written (a few MiB); nothing of the picture's size is held.

#include "graphics/image.h"
#include "graphics/safe_file_write.h"

namespace zentriscal {

// Puts the bitmap into the sink as a PNG file, deflating on `threads`
// threads (0 or less: one a core), the calling thread writing the strips
// in order while they are made. The sink's exceptions reach the caller once
// every thread has stopped; the writer throws PictureTooLargeError when memory
// for the encoder is short.
void WritePng(const Image& bitmap, const ByteSink& sink, int threads);

} // namespace zentriscal
