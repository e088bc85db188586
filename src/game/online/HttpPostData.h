// The shell's older, blocking web calls: a form post to one address (its reply kept in memory or saved
// as a file), a post that tries a rotating list of redundant hosts until one accepts it, and a test
// that an address can be downloaded. Nothing in the
// game's own traffic uses them (that goes through the server-post queue); they are kept for tools and
// for anyone hosting the game who wants a one-line post.
#pragma once

// True: the blocking transport is always there.
bool URLAccessAvailable();

// Posts a form body to an address ("http://host/path" or "host/path") and waits for the reply, at
// most replySize - 1 bytes of which land in reply, terminated. True only when the request was sent
// and a whole reply came back. extra is not used.
bool HttpPostData(const char* url, const char* body, const char* extra, char* reply, int replySize);

// The same with a time-out of its own, in seconds.
bool HttpPostDataTimed(const char* url, const char* body, char* reply, int replySize, int timeoutSeconds);

// The same post with its reply saved as a file (created when missing), at most
// HTTPPOSTDATA_MAX_FILE_BYTES of it, the transfer given up after timeoutSeconds. The reply goes to a
// temporary file beside the target that then replaces it, so a failed or cut download leaves an
// existing file as it was. True when the whole reply was saved.
bool HttpPostDataAsync(const char* url, const char* file, const char* body, int timeoutSeconds);

// The same post, true only when the reply is the success text "ok".
bool HttpPostData(const char* url, const char* body, const char* extra);

// Posts to up to five generated hosts of a domain (primary<N>.<domain>, then secondary<N>.<domain>)
// and stops at the first that answers "ok". False when an argument is null or no host accepted it.
bool HttpRedundantPostData(const char* domain, const char* body, const char* extra);

// True when the address can be downloaded within the connection check's time-out. It blocks its
// caller; the game window shows the busy watch meanwhile.
bool ExistInternetConnection(const char* url);

// The time-outs of the blocking calls, in seconds.
enum { HTTPPOSTDATA_TIMEOUT_SECONDS = 30, HTTPPOSTDATA_CHECK_TIMEOUT_SECONDS = 15 };
enum { HTTPPOSTDATA_MAX_FILE_BYTES = 1 << 20 };
