// Information files (".qnf"): the text files that configure the game's build, language, strings, fonts,
// themes, chat menus and layout. CQorInfo reads one or more of them into a table of typed elements
// and answers lookups by type, key and parameter name. The tables are only ever read.
//
//   [type]            opens a new element of that type (types may repeat, across files too)
//   name=value        a parameter of the current element; the value is kept exactly as written
//   # comment         runs to the end of the line; "\" escapes the next character ("\n" a line break)
//
// Names of types and parameters are compared without their surrounding blanks and without case.
#pragma once
#include <cstdint>

#include "std/QorBaseList.h"

class CQorLog;
class CQorRez;
class CQorInfoType;

// One parameter line: the text before the first "=" and everything after it.
class CQorInfoElemParam : public CQorBaseListElem {
public:
    CQorInfoElemParam();
    ~CQorInfoElemParam();
    CQorInfoElemParam(const CQorInfoElemParam&) = delete;
    CQorInfoElemParam& operator=(const CQorInfoElemParam&) = delete;

    const char* GetName() const { return m_sName; }
    const char* GetVal(const char* def) const { return m_sVal ? m_sVal : def; }
    // Replace the text with an owned copy; null clears it. False when the copy cannot be made.
    bool SetName(const char* name);
    bool SetVal(const char* val);
    int GetValInt(int def, int base = 10) const;
    long GetValLong(long def, int base = 10) const;
    unsigned int GetValUnsignedInt(unsigned int def, int base = 10) const;
    unsigned long GetValUnsignedLong(unsigned long def, int base = 10) const;
    // Hexadecimal with "0x", octal with a leading "0"; a value without a number gives 0.
    int64_t GetValInt64(int64_t def) const;
    float GetValFloat(float def) const;
    double GetValDouble(double def) const;
    // "true" or "false" in any case, blanks around ignored; anything else gives def.
    bool GetValBool(bool def) const;

    CQorInfoElemParam* Next() const { return static_cast<CQorInfoElemParam*>(CQorBaseListElem::Next()); }
    CQorInfoElemParam* Prev() const { return static_cast<CQorInfoElemParam*>(CQorBaseListElem::Prev()); }

private:
    friend class CQorInfo; // overwrites values in place for the layout test

    char* m_sName;
    char* m_sVal;
};

// One block opened by a bracketed type line.
class CQorInfoElem : public CQorBaseListElem {
public:
    explicit CQorInfoElem(CQorInfoType* type);
    ~CQorInfoElem();
    CQorInfoElem(const CQorInfoElem&) = delete;
    CQorInfoElem& operator=(const CQorInfoElem&) = delete;

    CQorBaseList& GetParams() { return m_lstParams; }
    CQorInfoType* GetInfoType() const { return m_pInfoType; }
    CQorInfoElemParam* GetFirstParam() const
    {
        return static_cast<CQorInfoElemParam*>(m_lstParams.GetFirst());
    }
    // The parameter of that name (the first one given), or null.
    CQorInfoElemParam* GetParam(const char* name) const;

    const char* GetVal(const char* name, const char* def) const;
    int GetValInt(const char* name, int def) const;
    long GetValLong(const char* name, long def) const;
    unsigned int GetValUnsignedInt(const char* name, unsigned int def) const;
    unsigned long GetValUnsignedLong(const char* name, unsigned long def) const;
    int64_t GetValInt64(const char* name, int64_t def) const;
    float GetValFloat(const char* name, float def) const;
    double GetValDouble(const char* name, double def) const;
    bool GetValBool(const char* name, bool def) const;

    // Adds the "name=value" line as a parameter. False, and nothing added, when the line has no "=",
    // begins with one, or names a parameter the element already has.
    bool AddElemParamFromLine(const char* line);

    CQorInfoElem* Next() const { return static_cast<CQorInfoElem*>(CQorBaseListElem::Next()); }
    CQorInfoElem* Prev() const { return static_cast<CQorInfoElem*>(CQorBaseListElem::Prev()); }

private:
    CQorBaseList m_lstParams;
    CQorInfoType* m_pInfoType;
};

// Every element of one type, in load order.
class CQorInfoType : public CQorBaseListElem {
public:
    CQorInfoType();
    ~CQorInfoType();
    CQorInfoType(const CQorInfoType&) = delete;
    CQorInfoType& operator=(const CQorInfoType&) = delete;

    bool SetTypeName(const char* name, int length);
    const char* GetTypeName() const { return m_sTypeName; }
    CQorBaseList& GetElementList() { return m_lstElements; }
    CQorInfoElem* GetFirstElem() const { return static_cast<CQorInfoElem*>(m_lstElements.GetFirst()); }

    CQorInfoType* Next() const { return static_cast<CQorInfoType*>(CQorBaseListElem::Next()); }
    CQorInfoType* Prev() const { return static_cast<CQorInfoType*>(CQorBaseListElem::Prev()); }

private:
    char* m_sTypeName;
    CQorBaseList m_lstElements;
};

class CQorInfo {
public:
    // The longest line the reader keeps; the rest of a longer line is dropped.
    static const int kMaxLineLength = 10239;

    CQorInfo();
    ~CQorInfo();
    CQorInfo(const CQorInfo&) = delete;
    CQorInfo& operator=(const CQorInfo&) = delete;

    // Adds a file's contents: from the resource interface when one is given, else from the resources
    // folder. False, and nothing changed, when the file cannot be read or is empty.
    bool Load(const char* name, CQorRez* rez);
    // Parses length bytes of text into this object; false only for no text or no length.
    bool LoadFromBuf(const char* text, long length);
    // There are no embedded resources on this platform: loads nothing and fails.
    bool LoadFromWinResource(const char* name, const char* type, char** data);

    CQorInfoType* GetType(const char* name) const;
    CQorInfoType* GetFirstType() const { return static_cast<CQorInfoType*>(m_lstTypes.GetFirst()); }
    CQorBaseList& GetTypes() { return m_lstTypes; }

    // Without keyParam: the type's first element. Otherwise the first element, in load order, whose
    // keyParam equals keyValue (blanks around ignored; case ignored when ignoreCase).
    CQorInfoElem* GetElem(
        const char* type, const char* keyParam, const char* keyValue, bool ignoreCase) const;
    // The value of param in the element GetElem finds, or def. The search never moves past the element
    // found, so a keyless lookup reads only the type's first element.
    const char* GetVal(const char* type, const char* keyParam, const char* keyValue, const char* param,
        const char* def, bool ignoreCase) const;
    const char* GetValString(const char* type, const char* keyParam, const char* keyValue, const char* param,
        const char* def, bool ignoreCase) const
    {
        return GetVal(type, keyParam, keyValue, param, def, ignoreCase);
    }
    int GetValInt(const char* type, const char* keyParam, const char* keyValue, const char* param, int def,
        bool ignoreCase) const;
    long GetValLong(const char* type, const char* keyParam, const char* keyValue, const char* param, long def,
        bool ignoreCase) const;
    unsigned int GetValUnsignedInt(const char* type, const char* keyParam, const char* keyValue,
        const char* param, unsigned int def, bool ignoreCase) const;
    unsigned long GetValUnsignedLong(const char* type, const char* keyParam, const char* keyValue,
        const char* param, unsigned long def, bool ignoreCase) const;
    int64_t GetValInt64(const char* type, const char* keyParam, const char* keyValue, const char* param,
        int64_t def, bool ignoreCase) const;
    double GetValDouble(const char* type, const char* keyParam, const char* keyValue, const char* param,
        double def, bool ignoreCase) const;
    float GetValFloat(const char* type, const char* keyParam, const char* keyValue, const char* param,
        float def, bool ignoreCase) const;
    bool GetValBool(const char* type, const char* keyParam, const char* keyValue, const char* param, bool def,
        bool ignoreCase) const;

    // For every type matching type (null: all) and every parameter matching param (null: all),
    // replaces each character of the value that is not in keep (null: every character) with ch.
    void ReplaceCharsWithString(const char* type, const char* param, char ch, const char* keep);

    void SetLog(CQorLog* log) { m_pLog = log; }
    CQorLog* GetLog() const { return m_pLog; }
    // Writes every type, element and parameter to the log.
    void DumpToLog();

private:
    // One logical line from text[*pos..length) into line (kMaxLineLength + 1 bytes); false at the end.
    bool GetLine(const char* text, long length, long* pos, char* line);
    void SkipWhiteSpace(const char* text, long length, long* pos);
    void SkipLine(const char* text, long length, long* pos);
    bool OutOfData(long length, long pos) const { return pos >= length; }
    // A "[type]" line: the new element, or null when the line has no "]".
    CQorInfoElem* CreateInfoElemFromLine(const char* line);
    CQorInfoElemParam* FindParam(const char* type, const char* keyParam, const char* keyValue,
        const char* param, bool ignoreCase) const;

    CQorBaseList m_lstTypes;
    CQorLog* m_pLog;
};
