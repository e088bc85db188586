// Ogg Vorbis streams made with libvorbisenc: the game's music tracks, and the streams the tests and
// the fuzz seeds feed the game's decoders. Interleaved float frames in, one whole stream out.
#pragma once
#include <string>
#include <utility>
#include <vector>

// One stream of the frames (channels samples each, -1..1) at rate, in the encoder's variable-bit-rate
// quality (-0.1..1), with each ("NAME", value) pair as a comment and serial as the stream's serial
// number, appended to *out. False when the encoder refuses the settings (nothing is appended then).
bool OggVorbis_Encode(int channels, long rate, float quality, const std::vector<float>& samples,
    const std::vector<std::pair<std::string, std::string>>& comments, int serial, std::vector<unsigned char>* out);
