#pragma once

// What a video file may be: the containers and codecs that zentriscal-render's
// --help names as video inputs, and nothing else that FFmpeg could guess from
// the bytes (raw elementary streams, image sequences, subtitles, playlists,
// network protocols). A file from anywhere reaches only these demuxers and
// decoders; the rest of FFmpeg's parsers never see it. Private to src/media.

#include "ffmpeg_support.h"

namespace zentriscal::media {

// The demuxers a video file is read with, by FFmpeg's names: MP4/MOV,
// Matroska/WebM, AVI, MPEG program and transport streams, Ogg and
// YUV4MPEG2.
inline constexpr char kAllowedDemuxers[]
    = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpeg,mpegts,ogg,yuv4mpegpipe";

// The decoders those containers' usual video and audio are read with.
inline constexpr char kAllowedDecoders[]
    = "h264,hevc,mpeg4,h263,mpeg1video,mpeg2video,mjpeg,rawvideo,prores,"
      "vp8,vp9,libvpx,libvpx-vp9,av1,libdav1d,libaom-av1,theora,"
      "aac,mp3,mp2,mp3float,mp2float,ac3,opus,libopus,vorbis,flac,pcm_s16le,pcm_s16be,"
      "pcm_s24le,pcm_f32le,pcm_u8";

// Options for avformat_open_input that hold a file to the lists above and
// let it open no other file or address. The caller frees them.
AVDictionary* AllowedInputOptions();

// Options for avcodec_open2 that hold the decoder to the list above.
AVDictionary* AllowedDecoderOptions();

} // namespace zentriscal::media
