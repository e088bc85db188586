// The server program as a test's peer; see ServerUnderTest.h.
#include "support/ServerUnderTest.h"

#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "std/HostClock.h"
#include "support/XServer.h"

namespace lextest {

int ServerUnderTest::Start(const std::vector<std::string>& command)
{
    Stop();
    int out[2];
    if (pipe(out) != 0) {
        m_sError = "no pipe for the server's output";
        return 0;
    }
    m_pid = Spawn(command, out[1]);
    // With the parent's copy of the write end closed, read reports the end of output as soon as
    // the server exits, instead of the loop waiting out the whole patience.
    close(out[1]);
    m_nOut = out[0];
    std::string text;
    uint32_t start = host::ClockMs();
    pollfd p = { m_nOut, POLLIN, 0 };
    while (m_pid > 0 && host::ClockMs() - start < kPatienceMs) {
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buf[256];
        ssize_t n = read(m_nOut, buf, sizeof(buf));
        if (n <= 0)
            break;
        text.append(buf, (size_t)n);
        size_t at = text.find("listening on http://");
        size_t end = at == std::string::npos ? at : text.find('\n', at);
        // The address may arrive in pieces, so the port is taken only once its line's newline is
        // there.
        if (end != std::string::npos) {
            m_nPort = atoi(text.c_str() + text.rfind(':', end) + 1);
            if (m_nPort > 0)
                return m_nPort;
            break;
        }
    }
    m_sError = "the server named no address: " + text;
    return 0;
}

void ServerUnderTest::Stop()
{
    // StopChild sets the pid to -1, so a second Stop, as from the destructor, does nothing.
    StopChild(&m_pid);
    if (m_nOut >= 0)
        close(m_nOut);
    m_nOut = -1;
    m_nPort = 0;
}

} // namespace lextest
