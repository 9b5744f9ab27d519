/*
 * Chooses the walk by the file's first bytes, not its name; a device that cannot seek gives false.
 */
#include "file_end_check.h"

#include "byte_reader.h"

#include <QByteArray>
#include <QIODevice>

namespace zentriscal {

bool EndsBeforeThePicture(QIODevice& device)
{
    if (!device.seek(0))
        return false;
    // Peeking consumes nothing, so each walk's signature is skipped below.
    const QByteArray start = device.peek(6);
    ByteReader bytes(device);
    bool early = false;
    if (start.startsWith("\xFF\xD8"))
        early = bytes.Skip(2) && JpegEndsEarly(bytes);
    else if (start.startsWith("GIF8"))
        early = !bytes.Skip(6) || GifEndsEarly(bytes);
    device.seek(0);
    return early;
}

} // namespace zentriscal
