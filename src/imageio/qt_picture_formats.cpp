/*
 * Registers file formats in two passes, readers from what Qt reports it can read and then writers
 * from kWriteFormats, each call leaving the other function null.
 */
#include "picture_io.h"

#include "graphics/picture_formats.h"
#include "write_formats.h"

#include <QImageReader>
#include <QImageWriter>

namespace zentriscal {

void RegisterQtPictureFormats(PictureFormatRegistrar registrar)
{
    // Every extension that a plug-in reads; "bmp" stays with our own codec.
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const std::string extension = format.toLower().toStdString();
        if (extension != "bmp")
            registrar(extension, { &ReadQtPictureFile, nullptr });
    }
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    const PictureFileWriter write = &EncodePictureFile;
    // Only formats encoded by Qt depend on its plug-ins; the others are registered even when Qt
    // cannot write them.
    for (const WriteFormat& format : kWriteFormats)
        if (format.encoder != PictureEncoder::Qt || writable.contains(format.qtName))
            registrar(format.extension, { nullptr, write });
}

} // namespace zentriscal
