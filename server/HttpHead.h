// An HTTP request's head read as it arrives: each byte of the link's input is looked at once, and
// each line is taken when its end comes, so a head sent a byte at a time costs what one sent whole
// does, whatever its length.
#pragma once
#include <cstddef>
#include <string>

namespace lexserver {

class CHttpHeadReader {
public:
    enum { kMore = 0, kDone = 1, kTooLong = -1 };

    void Clear() { *this = CHttpHeadReader(); }

    // Reads on in `input` (the link's input so far, of which the bytes before were seen by the calls
    // before) and says whether the head has ended: kMore while not, kDone once the blank line has come
    // (the head's fields are then those below), kTooLong when it runs past maxHead bytes without one.
    int Take(const std::string& input, size_t maxHead);

    // The bytes up to and including the blank line; where the body starts.
    size_t HeadSize() const { return m_nHeadSize; }
    const std::string& RequestLine() const { return m_sRequestLine; }
    // The body's length: 0 without a Content-Length line, and kBadLength for a value that is not a
    // number, too large, or two lines that differ.
    size_t ContentLength() const { return m_nContentLength; }
    bool Expects() const { return m_bExpect; }
    // The X-Forwarded-For lines' values joined by commas, in their order.
    const std::string& Forwarded() const { return m_sForwarded; }
    // Every byte looked at so far, for the tests: never more than the input's length.
    size_t Scanned() const { return m_nScanned; }

    static const size_t kBadLength = (size_t)-1;

private:
    void TakeLine(const char* line, size_t length);

    size_t m_nScanned = 0;
    size_t m_nLineStart = 0;
    size_t m_nHeadSize = 0;
    int m_nState = kMore;
    bool m_bFirst = true;
    bool m_bHasLength = false;
    size_t m_nContentLength = 0;
    bool m_bExpect = false;
    std::string m_sRequestLine;
    std::string m_sForwarded;
};

} // namespace lexserver
