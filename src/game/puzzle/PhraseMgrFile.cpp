// The phrase database file: the player's "Lexitrope2.dat" and the phrase packs. A 32-byte header of
// little-endian 32-bit words, then one record per phrase with its three texts scrambled. Also the
// loader of a plain in-memory image of a library.
#include "core/kit/LittleEndian.h"
#include "game/puzzle/PhraseMgr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/web/QorEncrypt.h"
#include "core/host/AtomicFile.h"
#include "std/LogHook.h"

namespace {

// The scratch areas of the scrambled category, phrase and credit; a valid file never holds a longer
// field (the terminator included).
const int kScratchSizes[3] = { 400, 600, 500 };

bool ReadLE32(FILE* file, DWORD* value)
{
    unsigned char raw[4];
    if (fread(raw, 1, 4, file) != 4)
        return false;
    *value = GetUInt32(raw);
    return true;
}

void PutLE32(std::string* out, DWORD value)
{
    unsigned char bytes[4];
    PutInt32(bytes, (int32_t)value);
    out->append((const char*)bytes, 4);
}

// A failure the player's log and the tools' output both show.
void ReportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportFailure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    va_start(args, format);
    QorLog_VPrintf(QorLog_GetAppLog(), format, args);
    va_end(args);
}

// Reads one scrambled field and unscrambles it into text (at least half its scratch area). False when
// the file ends inside the field or the field is longer than its scratch area: the records from
// there on cannot be told apart from damage, so the load stops. A field that does not unscramble
// gives an empty text, which the library then refuses.
bool ReadField(FILE* file, int scratchSize, char* text, int textSize)
{
    DWORD length = 0;
    if (!ReadLE32(file, &length))
        return false;
    if (length > (DWORD)(scratchSize - 1)) {
        fprintf(stderr,
            "CPhraseMgr::LoadPhrasesFromFile() - field of %lu bytes is longer than its %d-byte area\n",
            (unsigned long)length, scratchSize);
        return false;
    }
    char scratch[600];
    memset(scratch, 0, sizeof(scratch));
    if (length > 0 && fread(scratch, 1, length, file) != length)
        return false;
    memset(text, 0, textSize);
    if (length == 0 || !qorDecrypt(scratch, text, textSize, 0))
        text[0] = 0;
    return true;
}

// Scrambles one text and writes its length and letters. An empty text is written as length 0, which
// reads back empty; any other text that will not scramble fails the save.
bool PutField(std::string* out, const char* text, int scratchSize)
{
    if (text[0] == 0) {
        PutLE32(out, 0);
        return true;
    }
    char scratch[600];
    memset(scratch, 0, sizeof(scratch));
    if (!qorEncrypt(text, scratch, scratchSize, 0)) {
        ReportFailure("CPhraseMgr::SavePhrasesToFile() - cannot scramble \"%s\"\n", text);
        return false;
    }
    DWORD length = (DWORD)strlen(scratch);
    PutLE32(out, length);
    out->append(scratch, length);
    return true;
}

} // namespace

int CPhraseMgr::LoadPhrasesFromFile(const char* path)
{
    if (path == nullptr)
        return 0;
    QorLog_Trace("CPhraseMgr::LoadPhrasesFromFile() - Open the file\n");
    FILE* file = fopen(path, "rb");
    if (file == nullptr) {
        QorLog_Trace("CPhraseMgr::LoadPhrasesFromFile() - Unable to open file\n");
        return 0;
    }
    QorLog_Trace("CPhraseMgr::LoadPhrasesFromFile() - Load the header\n");

    unsigned char raw[PHRASE_FILE_HEADER_SIZE];
    memset(raw, 0, sizeof(raw));
    size_t got = fread(raw, 1, sizeof(raw), file);
    DWORD header[8];
    for (int i = 0; i < 8; ++i)
        header[i] = GetUInt32(raw + 4 * i);
    // Taken before the header is judged: a rejected file still says how far the server has sent.
    m_nLargestServerID = (int)header[5];
    if (got == 0 || header[0] != PHRASE_FILE_HEADER_SIZE || header[1] != PHRASE_FILE_VERSION
        || header[2] == 0) {
        fclose(file);
        return 0;
    }

    // The record count is only a promise: the load ends at the end of the file or at a damaged field.
    int added = 0;
    char texts[3][300];
    for (DWORD record = 0; record < header[2]; ++record) {
        DWORD id = PHRASE_NO_ID, flags = 0, uses = 0;
        if (!ReadLE32(file, &id) || !ReadLE32(file, &flags) || !ReadLE32(file, &uses))
            break;
        bool complete = true;
        for (int f = 0; f < 3 && complete; ++f)
            complete = ReadField(file, kScratchSizes[f], texts[f], sizeof(texts[f]));
        if (!complete)
            break;
        CPhrase* phrase = AddPhrase(id, texts[0], texts[1], texts[2], (int)flags);
        if (phrase != nullptr) {
            phrase->SetUses((int)uses);
            ++added;
        }
    }
    QorLog_Trace("CPhraseMgr::LoadPhrasesFromFile() - Close the file\n");
    fclose(file);
    QorLog_Trace("CPhraseMgr::LoadPhrasesFromFile() - EXIT\n");
    return added;
}

bool CPhraseMgr::SavePhrasesToFile(const char* path, bool, bool custom)
{
    if (path == nullptr || !m_bValid)
        return false;

    // Built whole in memory, then saved atomically, so a full disk or a crash while saving leaves the
    // old database as it was.
    std::string file;
    DWORD header[8] = { PHRASE_FILE_HEADER_SIZE, PHRASE_FILE_VERSION, (DWORD)GetNumValidPhrases(), 0,
        custom ? 1u : 0u, (DWORD)m_nLargestServerID, 0, 0 };
    bool ok = true;
    for (int i = 0; i < 8; ++i)
        PutLE32(&file, header[i]);
    for (int i = 0; i < PHRASE_MAX_SLOTS && ok; ++i) {
        CPhrase& phrase = m_aryPhrases[i];
        if (!phrase.IsValid())
            continue;
        PutLE32(&file, phrase.GetID());
        PutLE32(&file, phrase.GetFlags());
        PutLE32(&file, (DWORD)phrase.GetUses());
        ok = PutField(&file, phrase.GetCategory(), kScratchSizes[0])
            && PutField(&file, phrase.GetPhrase(), kScratchSizes[1])
            && PutField(&file, phrase.GetCredit(), kScratchSizes[2]);
    }
    if (!ok || !host::WriteFileAtomic(path, file, "CPhraseMgr::SavePhrasesToFile()")) {
        ReportFailure("CPhraseMgr::SavePhrasesToFile() - writing %s failed; the old file is kept\n", path);
        return false;
    }
    return true;
}

int CPhraseMgr::LoadPhrasesFromMem(unsigned char* image, unsigned long length)
{
    QorLog_Trace("CPhraseMgr::LoadPhrasesFromMem() - ENTER\n");
    if (image == nullptr || length < 128)
        return 0;
    DWORD header[8];
    memcpy(header, image, sizeof(header));
    if (header[0] != PHRASE_FILE_HEADER_SIZE || header[1] != PHRASE_FILE_VERSION || header[2] == 0) {
        QorLog_Trace("CPhraseMgr::LoadPhrasesFromMem() - Buffer header not valid\n");
        return 0;
    }
    // Only whole records that the image holds are walked.
    unsigned long records = (length - PHRASE_FILE_HEADER_SIZE) / sizeof(PhraseFileData_struct);
    if (records > PHRASE_MAX_SLOTS)
        records = PHRASE_MAX_SLOTS;
    int added = 0;
    for (unsigned long i = 0; i < records; ++i) {
        PhraseFileData_struct record;
        memcpy(&record, image + PHRASE_FILE_HEADER_SIZE + i * sizeof(record), sizeof(record));
        if (record.dwID == PHRASE_NO_ID)
            continue;
        CPhrase* phrase = AddPhrase(record.dwID, &record);
        if (phrase != nullptr) {
            phrase->SetUses(record.wUses);
            ++added;
        }
    }
    QorLog_Trace("CPhraseMgr::LoadPhrasesFromMem() - EXIT\n");
    return added;
}
