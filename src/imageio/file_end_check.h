#pragma once

class QIODevice;

namespace zentriscal {

class ByteReader;

// Whether a JPEG or GIF file holds less data than its picture needs. Their
// decoders paint what a cut-short or damaged file lacks (grey, or the
// background) and report success, so the file's own structure is walked
// instead:
// - JPEG: the segments by their lengths and the coded data up to the
//   end-of-image marker (FF D9), which must be reached; a Huffman coded
//   picture needs at least one bit of coded data for every MCU;
// - GIF: the blocks up to the end of the first image's data, which must be
//   reached and must yield a pixel for each of the image's (its LZW codes
//   are followed, not decoded); then the rest of the blocks, whose images
//   with the first must yield at least a sixteenth of the canvas's pixels
//   (the screen grown to hold every image) once it passes a million: the
//   decoder allocates and clears the whole canvas before its first pixel.
// Files of other formats, and damage of other kinds, are left to the
// decoders (false). Reads the device from its start and leaves it at its
// start again.
bool EndsBeforeThePicture(QIODevice& device);

// The two walks, each from just after the format's signature.
bool JpegEndsEarly(ByteReader& bytes);
bool GifEndsEarly(ByteReader& bytes);

} // namespace zentriscal
