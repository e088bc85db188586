// Replies to scrambled requests go back scrambled, the form the game's queue expects and unscrambles.
#include "ServiceTable.h"

#include <vector>

#include "core/web/QorEncrypt.h"

// Routes each request to a handler through two maps keyed by path and action, with ServicePath
// giving every path a leading slash so that registration and lookup agree on the key. Both
// dispatch routes parse the body, attach the client's address, run the handler and pass its reply
// through Seal. Nothing here locks the maps, so registration has to end before requests are
// dispatched from several threads.
std::string ServicePath(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? path : "/" + path;
}

bool CServiceTable::Register(const std::string& path, const std::string& action, ServiceHandler handler)
{
    // emplace keeps an entry already there, so a second handler for the same key changes nothing
    // and returns false.
    return m_Handlers.emplace(std::make_pair(ServicePath(path), action), std::move(handler)).second;
}

bool CServiceTable::HasPath(const std::string& path) const
{
    std::string p = ServicePath(path);
    for (auto& h : m_Handlers)
        if (h.first.first == p)
            return true;
    return false;
}

std::vector<std::pair<std::string, std::string>> CServiceTable::Endpoints() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& h : m_Handlers)
        out.push_back(h.first);
    return out;
}

void CServiceTable::Dispatch(const std::string& path, const std::string& body, CServerReply* reply,
    const std::string& client) const
{
    *reply = CServerReply();
    // Checked before the body is parsed, so an unknown path gets 404 whatever the body holds.
    if (!HasPath(path)) {
        reply->Error("unknownpath", 404);
        return;
    }
    CServerForm form;
    std::string reason;
    if (!form.Parse(body, &reason)) {
        reply->Error(reason.c_str(), reason == "toolarge" ? 413 : 400);
        return;
    }
    form.SetClient(client);
    auto it = m_Handlers.find(std::make_pair(ServicePath(path), form.Action()));
    if (it == m_Handlers.end()) {
        reply->Error("unknownaction", 400);
        return;
    }
    it->second(form, reply);
    Seal(form, reply);
}

bool CServiceTable::RegisterQuick(const std::string& path, const std::string& action, QuickServiceHandler handler)
{
    return m_Quick.emplace(std::make_pair(ServicePath(path), action), std::move(handler)).second;
}

bool CServiceTable::DispatchQuick(const std::string& path, const std::string& body, CServerReply* reply,
    const std::string& client) const
{
    if (m_Quick.empty())
        return false;
    CServerForm form;
    std::string reason;
    if (!form.Parse(body, &reason))
        return false;
    auto it = m_Quick.find(std::make_pair(ServicePath(path), form.Action()));
    if (it == m_Quick.end())
        return false;
    form.SetClient(client);
    *reply = CServerReply();
    // When the quick handler declines, the reply stays unsealed; Dispatch then resets it and
    // parses the body afresh.
    if (!it->second(form, reply))
        return false;
    Seal(form, reply);
    return true;
}

void CServiceTable::Seal(const CServerForm& form, CServerReply* reply)
{
    if (form.WasScrambled() && !reply->m_bPlain) {
        // A 100-byte body gets a 264-byte buffer. A result other than 1 replaces the reply with an
        // unscrambled error 500.
        std::vector<char> out(2 * reply->m_sBody.size() + 64);
        if (qorEncryptToHTTPString(reply->m_sBody.c_str(), out.data(), (int)out.size(), 0) == 1)
            reply->m_sBody = out.data();
        else
            reply->Error("internal", 500);
    }
}
