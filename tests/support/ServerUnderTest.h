// The game's own server program as a test's peer: started on a port the kernel picks, its address
// read from the line it prints once it listens, stopped (and reaped) when the test ends.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace lextest {

class ServerUnderTest {
public:
    ~ServerUnderTest() { Stop(); }
    // Runs command (a program and its arguments, as Spawn takes them; "env NAME=value ..." in front
    // sets the server's environment) and waits, at most the patience, for its "listening on" line.
    // The port, or 0 (with the output so far in Error()) when it never listened.
    int Start(const std::vector<std::string>& command);
    void Stop();
    int Port() const { return m_nPort; }
    pid_t Pid() const { return m_pid; }
    const std::string& Error() const { return m_sError; }

private:
    pid_t m_pid = -1;
    // Kept open while the server runs, so that a line it prints later never meets a closed pipe.
    int m_nOut = -1;
    int m_nPort = 0;
    std::string m_sError;
};

} // namespace lextest
