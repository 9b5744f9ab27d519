#pragma once

namespace zentriscal {

// While it lives, the warnings that Qt's JPEG plug-in gives on this thread
// are taken out of the log and looked at. libjpeg reports data that ends
// before the picture does ("Premature end of JPEG file", "Corrupt JPEG
// data: premature end of data segment") only as a warning, and paints the
// rest grey; this is how such a file is told from a whole one. The
// plug-in's warnings are kept enabled for this, whatever the logging rules
// say. Watches nest; each sees the warnings given while it is the innermost.
class JpegWarningWatch
{
public:
    JpegWarningWatch();
    ~JpegWarningWatch();
    JpegWarningWatch(const JpegWarningWatch&) = delete;
    JpegWarningWatch& operator=(const JpegWarningWatch&) = delete;

    // Whether the decoder said that its data ended before the picture did.
    bool DataEndedEarly() const { return dataEndedEarly_; }

    // Called for every warning of the plug-in while this watch is active.
    void Heard(const char* message);

private:
    JpegWarningWatch* outer_;
    bool dataEndedEarly_ = false;
};

} // namespace zentriscal
