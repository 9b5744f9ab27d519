#pragma once

// The WebP writer, through libwebp: lossy (VP8) at quality 92 by default,
// the JPEG writer's quality, with the encoder's threads on; lossless (VP8L)
// when asked for. WebP holds at most 16383 pixels a side.

#include "graphics/image.h"
#include "graphics/safe_file_write.h"

namespace zentriscal {

// Puts the bitmap into the sink as a WebP file (RGB, no alpha), with the
// encoder's own threads when `threads` is set. Throws
// FileWriteError "Stream write error" when the encoder fails and
// PictureTooLargeError when memory for it is short.
void WriteWebp(const Image& bitmap, const ByteSink& sink, bool lossless, bool threads);

} // namespace zentriscal
