// Ogg Vorbis streams made with libvorbisenc for the tests of the decoders and of the game's music and
// sounds: interleaved float frames in, one whole stream out.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace lextest {

// One stream of the frames (channels samples each) at rate, with each ("NAME", value) pair as a
// comment and serial as the stream's serial number.
std::vector<unsigned char> EncodeOgg(int channels, long rate, const std::vector<float>& samples,
    const std::vector<std::pair<std::string, std::string>>& comments, int serial);

} // namespace lextest
