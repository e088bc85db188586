// The table of what the server answers: one handler per (path, action). Each service registers its
// actions at start-up; a request whose path or action no service registered gets an error reply.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ServerForm.h"

typedef std::function<void(const CServerForm& form, CServerReply* reply)> ServiceHandler;

class CServiceTable {
public:
    // False when that path already has that action.
    bool Register(const std::string& path, const std::string& action, ServiceHandler handler);
    bool HasPath(const std::string& path) const;
    // Every (path, action) registered, in order.
    std::vector<std::pair<std::string, std::string>> Endpoints() const;
    // Answers one request: parses the body, finds the handler and lets it write the reply, then
    // scrambles the reply when the request came scrambled. client: the network address it came from.
    void Dispatch(const std::string& path, const std::string& body, CServerReply* reply,
        const std::string& client = std::string()) const;

private:
    std::map<std::pair<std::string, std::string>, ServiceHandler> m_Handlers;
};

// A path as the game's clients write it, with or without its leading "/".
std::string ServicePath(const std::string& path);
