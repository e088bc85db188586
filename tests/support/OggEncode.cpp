// Ogg Vorbis streams for the tests; see OggEncode.h.
#include "support/OggEncode.h"

#include <gtest/gtest.h>

#include "synth/OggVorbisWrite.h"

namespace lextest {

// A refused encode fails the running test but does not stop it, so the caller still gets whatever
// out holds.
std::vector<unsigned char> EncodeOgg(int channels, long rate, const std::vector<float>& samples,
    const std::vector<std::pair<std::string, std::string>>& comments, int serial)
{
    std::vector<unsigned char> out;
    // ASSERT_TRUE would not compile here, since it returns without a value from a function that
    // must return one.
    EXPECT_TRUE(OggVorbis_Encode(channels, rate, 0.3f, samples, comments, serial, &out))
        << "the Vorbis encoder refused " << channels << " channels at " << rate << " Hz";
    return out;
}

} // namespace lextest
