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
// Answers a request from what it holds at hand, never waiting on the store or a lock held long;
// false when it cannot, and the request goes to the action's handler.
typedef std::function<bool(const CServerForm& form, CServerReply* reply)> QuickServiceHandler;

class CServiceTable {
public:
    // False when that path already has that action.
    bool Register(const std::string& path, const std::string& action, ServiceHandler handler);
    bool HasPath(const std::string& path) const;
    // A quick answer for a registered (path, action); false when that one already has one.
    bool RegisterQuick(const std::string& path, const std::string& action, QuickServiceHandler handler);
    // The quick answer to one request, scrambled as Dispatch would; false (and *reply untouched
    // but for its fields) when there is none, and the request goes to Dispatch.
    bool DispatchQuick(const std::string& path, const std::string& body, CServerReply* reply,
        const std::string& client = std::string()) const;
    // Every (path, action) registered, in order.
    std::vector<std::pair<std::string, std::string>> Endpoints() const;
    // Answers one request: parses the body, finds the handler and lets it write the reply, then
    // scrambles the reply when the request came scrambled. client: the network address it came from.
    void Dispatch(const std::string& path, const std::string& body, CServerReply* reply,
        const std::string& client = std::string()) const;

private:
    // Scrambles a reply when its request came scrambled.
    static void Seal(const CServerForm& form, CServerReply* reply);

    std::map<std::pair<std::string, std::string>, ServiceHandler> m_Handlers;
    std::map<std::pair<std::string, std::string>, QuickServiceHandler> m_Quick;
};

// A path as the game's clients write it, with or without its leading "/".
std::string ServicePath(const std::string& path);
