// Small helpers the tests of every subsystem share: temporary folders, file contents, paths.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lextest {

// A new empty folder under $TMPDIR (or /tmp) whose name begins with prefix.
std::string MakeTempDir(const char* prefix);
// Removes a folder and everything below it; quiet when it does not exist.
void RemoveTree(const std::string& path);
// Whole-file read and write; ReadFile returns false when the file cannot be read.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out);
bool WriteFile(const std::string& path, const void* data, size_t size);
bool WriteFile(const std::string& path, const std::string& text);
// A whole file as text; "" when it cannot be read.
std::string ReadText(const std::string& path);
// Path of a file in tests/fixtures/.
std::string Fixture(const std::string& name);
// A resources folder at dir (made as needed) for a game the test points elsewhere: a link to each
// file and folder of the built one (LEX_DATA_DIR), and beside them a machine-side information file
// (config.qnf) of its own, config; false when the folder, a link or the file cannot be made.
bool DataFolderWith(const std::string& dir, const std::string& config);
// A 24-bit BMP file of w x h pixels, all of one colour.
std::vector<uint8_t> SolidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b);
// A TCP connection to 127.0.0.1:port from the loopback address from (any of 127/8), so that one test
// can be many clients to a server that tells them apart by address; -1 when it cannot connect.
int ConnectFrom(int port, const char* from = "127.0.0.1");
// A port no one listens on on 127.0.0.1 just now (the kernel picks it), for a server to be started on.
int FreePort();
// Sends the whole of data on fd; false when the peer stops taking it.
bool SendAll(int fd, const std::string& data);
// Reads fd onto *got until done(*got) holds (true), or the peer closes the connection or ms pass
// (false; *closed, when asked for, tells whether the peer closed it).
bool ReadUntil(int fd, int ms, std::string* got, const std::function<bool(const std::string&)>& done,
    bool* closed = nullptr);
// What fd receives until the peer closes the connection or ms pass; *closed tells which.
std::string ReadUntilClosed(int fd, int ms, bool* closed = nullptr);
// One HTTP/1.1 POST to 127.0.0.1:port from the loopback address from, with headers (each ending in
// CRLF) besides Host and Content-Length: the reply as it came until the server closed the connection
// or ms passed; "" when it could not connect or send.
std::string PostFrom(int port, const std::string& path, const std::string& body, const char* from = "127.0.0.1",
    int ms = 10000, const std::string& headers = std::string());
// The body of an HTTP reply, after its header; "" when no whole header came. *status, when asked
// for and the header came, is the reply's first line.
std::string ReplyBody(const std::string& reply, std::string* status = nullptr);

// Sets (or, for a null value, unsets) environment variables for one test and puts the old values
// back, last first, when it goes.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const char* name, const char* value) { Set(name, value); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();
    void Set(const char* name, const char* value);

private:
    struct Saved {
        std::string sName, sValue;
        bool bSet;
    };
    std::vector<Saved> m_saved;
};

} // namespace lextest
