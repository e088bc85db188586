// Ogg Vorbis streams; see OggVorbisWrite.h.
#include "synth/OggVorbisWrite.h"

#include <vorbis/vorbisenc.h>

namespace {

// Encodes interleaved float samples into an Ogg Vorbis stream in memory. Chunks of frames go into
// the encoder, which gives back blocks; blocks become packets, and packets fill pages that are
// copied to the end of the caller's vector. The copy is needed because a page only points into
// libogg's own buffers. The loop runs until the page with the end-of-stream mark comes out.
void AppendPage(std::vector<unsigned char>* out, const ogg_page& page)
{
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

// How many frames go to the encoder at once.
const size_t kChunkFrames = 4096;

} // namespace

bool OggVorbis_Encode(int channels, long rate, float quality, const std::vector<float>& samples,
    const std::vector<std::pair<std::string, std::string>>& comments, int serial, std::vector<unsigned char>* out)
{
    if (channels <= 0 || !out)
        return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const auto& c : comments)
        vorbis_comment_add_tag(&vc, c.first.c_str(), c.second.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    // The three headers stand on pages of their own, as players expect.
    while (ogg_stream_flush(&os, &page))
        AppendPage(out, page);

    // An incomplete last frame is dropped: 7 samples in 2 channels make 3 frames.
    size_t frames = samples.size() / (size_t)channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        size_t n = frames - done < kChunkFrames ? frames - done : kChunkFrames;
        if (n == 0) {
            // Zero frames tell the encoder that the input is over, so that it marks its last
            // packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, (int)n);
            // The encoder wants one array per channel: in stereo, frame 3 of channel 1 comes from
            // samples[7].
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * (size_t)channels + (size_t)c];
            vorbis_analysis_wrote(&vd, (int)n);
            done += n;
        }
        // A chunk may yield no block or several, since the encoder holds samples back.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    AppendPage(out, page);
                    eos = eos || ogg_page_eos(&page);
                }
            }
        }
    }
    // The states are cleared in the reverse order of their set-up.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}
