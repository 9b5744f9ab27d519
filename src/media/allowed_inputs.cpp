#include "allowed_inputs.h"

#include <new>

namespace zentriscal::media {

namespace {

void Set(AVDictionary** options, const char* key, const char* value)
{
    if (av_dict_set(options, key, value, 0) < 0) {
        av_dict_free(options);
        throw std::bad_alloc();
    }
}

} // namespace

AVDictionary* AllowedInputOptions()
{
    AVDictionary* options = nullptr;
    Set(&options, "format_whitelist", kAllowedDemuxers);
    Set(&options, "codec_whitelist", kAllowedDecoders);
    // Only the file itself, read through the program's own input or its name.
    Set(&options, "protocol_whitelist", "file,pipe");
    return options;
}

AVDictionary* AllowedDecoderOptions()
{
    AVDictionary* options = nullptr;
    Set(&options, "codec_whitelist", kAllowedDecoders);
    return options;
}

} // namespace zentriscal::media
