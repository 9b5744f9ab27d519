#pragma once

class QIODevice;

namespace zentriscal {

// Whether a JPEG or GIF file ends before its picture does. Their decoders
// paint what a cut-short file lacks (grey, or the background) and report
// success, so the file's own structure is walked instead:
// - JPEG: the segments by their lengths and the coded data up to the
//   end-of-image marker (FF D9), which must be reached;
// - GIF: the blocks up to the end of the first image's data, which must be
//   reached.
// Files of other formats, and damage other than a missing end, are left to
// the decoders (false). Reads the device from its start and leaves it at
// its start again.
bool EndsBeforeThePicture(QIODevice& device);

} // namespace zentriscal
