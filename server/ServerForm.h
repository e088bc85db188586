// A request as the services see it: the form text the game posted (unscrambled when it came
// scrambled), split into its fields, and the reply a service writes. Every value the game escapes is
// decoded here once, so the services work on plain texts.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "core/web/WebWire.h"

enum {
    SERVERFORM_MAX_BODY = 1 << 20, // bytes on the wire, scrambled
    SERVERFORM_MAX_TEXT = 300000, // bytes of form text once unscrambled
    SERVERFORM_MAX_FIELDS = 4000,
    SERVERFORM_MAX_KEY = 64,
};

class CServerForm {
public:
    // Reads a body; false (with the reason) for a body that is not a well-formed form: a field without
    // "=", an empty or strange key, a key given twice, a control byte, a value that does not decode,
    // or too much of anything. A refused body leaves no fields.
    bool Parse(const std::string& body, std::string* reason);

    bool Has(const std::string& key) const { return m_Fields.count(key) != 0; }
    // The decoded value, or empty.
    const std::string& Get(const std::string& key) const;
    // The value read as a whole decimal number; false when missing or not one.
    bool GetInt(const std::string& key, int64_t* out) const;
    const std::string& Action() const { return Get(WIRE_FIELD_ACTION); }
    bool WasScrambled() const { return m_bScrambled; }
    const std::map<std::string, std::string>& Fields() const { return m_Fields; }
    // The network address the request came from, as text ("" when not known, as in tests that
    // dispatch directly): what a stranger cannot rotate as it rotates the fields it sends.
    const std::string& Client() const { return m_sClient; }
    void SetClient(const std::string& client) { m_sClient = client; }

    // A whole decimal number, optionally signed, that fits 64 bits.
    static bool ParseInt(const std::string& text, int64_t* out);

private:
    bool ParseFields(const std::string& body, std::string* reason);

    std::map<std::string, std::string> m_Fields;
    bool m_bScrambled = false;
    std::string m_sClient;
};

struct CServerReply {
    int m_nStatus = 200;
    std::string m_sBody;
    // A reply that carries bytes (the statistics record) goes out as it is, never scrambled.
    bool m_bPlain = false;

    void Ok(const std::string& items = std::string());
    void Error(const char* reason, int status = 200);
    // Appends "&key=value" with the value escaped.
    void Add(const std::string& key, const std::string& value);
    void Add(const std::string& key, int64_t value);
};

// Escapes a value for a reply item; empty when it cannot be escaped.
std::string ServerEscape(const std::string& value);
