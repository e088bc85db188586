// fuzz_seeds OUTDIR: the starting inputs of every fuzz target, OUTDIR/<target>/<name>, made with the
// game's own writers wherever the game has one (the archive packer, the word-tree writer, the phrase
// database, the preferences, the score cache, the BMP and PID writers, the shipped information
// files) and with the encoding libraries for the formats the game only reads.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/online/HighScoreMgr.h"
#include "game/online/QorMultiClient.h"
#include "core/web/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/UserMgr.h"
#include "core/word/QorWordMgr.h"
#include "platform/ImageFixtures.h"
#include "platform/ddraw/PictureFiles.h"
#include "platform/host/Preferences.h"
#include "platform/win/Profile.h"
#include "rezpack/RezPack.h"
#include "synth/OggVorbisWrite.h"

namespace fs = std::filesystem;
using fuzz::Bytes;

namespace {

// Set once from the command line in main before any writer runs; Put and Scratch build their paths
// on it.
std::string s_sOut;
// A failure does not stop the run: Put and Fail count it here, the remaining seeds are still made,
// and main turns a count above zero into exit status 1.
int s_nFailures = 0;

// Creates the target's folder on demand and replaces a file of the same name, so of two seeds with
// one name the later wins.
void Put(const char* target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(s_sOut + "/" + target);
    std::string path = s_sOut + "/" + target + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    // An empty seed skips fwrite and still leaves an empty file. The result of fclose counts too,
    // because buffered bytes may only fail to reach the disk when the file is closed.
    if (!f || (bytes.size() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) || fclose(f) != 0) {
        fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        ++s_nFailures;
    }
}

void Put(const char* target, const std::string& name, const std::string& text)
{
    Put(target, name, Bytes(text.begin(), text.end()));
}

// Puts one selector byte ahead of the data, for targets that take several formats. Seeds of one
// format share a value: in the picture seeds, 0 goes with BMP, 1 with PCX, 2 with PID, 3 with PNG,
// 4 with JPEG, 5 with JPEG 2000 and 6 with TGA.
Bytes Prefixed(uint8_t selector, const Bytes& b)
{
    Bytes out(1, selector);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

void Fail(const char* what)
{
    fprintf(stderr, "fuzz_seeds: %s\n", what);
    ++s_nFailures;
}

// Creates only the .scratch folder, not the named entry, which the caller makes as a file or a
// folder. main deletes the whole folder at the end, so nothing put here stays among the seeds.
std::string Scratch(const char* name)
{
    std::string dir = s_sOut + "/.scratch";
    fs::create_directories(dir);
    return dir + "/" + name;
}

// Makes the parent folders first, so Archives can name files in nested folders directly. Binary
// mode keeps line ends exactly as given.
void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
}

// Lays out a small folder tree on disk and packs it into memory. The tree has a nested folder, an
// empty file and a file at its top, so the packed archive covers those cases; if packing fails, no
// seed is written.
void Archives()
{
    std::string dir = Scratch("archive");
    WriteText(dir + "/DATA/WORDTREE.QWT", "aCD0A0Rt1t0O1g");
    WriteText(dir + "/DATA/EMPTY.TXT", "");
    WriteText(dir + "/INFO/GAME.QNF", "[text]\nid=HELLO\nval=Hello\n");
    WriteText(dir + "/IMAGES/TILES/A.BMP", std::string(64, 'x'));
    WriteText(dir + "/LOGO.PNG", "png bytes");
    Bytes out;
    std::string error;
    if (!RezPackFolder(dir, "MAIN", &out, &error))
        return Fail(error.c_str());
    Put("rez", "main.rez", out);
}

void WordTrees()
{
    const char* lists[] = { "cat cart car dog do a", "zebra zeal zero zest apple apply ape", "qi xi ox" };
    int n = 0;
    for (const char* list : lists)
        for (bool sorted : { true, false }) {
            // Each list is written with both settings by a fresh manager, giving six seeds: even
            // numbers have sorted true and odd ones false, so tree3 is the zebra list with sorted
            // false.
            CQorWordMgr m;
            m.Init(nullptr, nullptr, sorted, false, true);
            m.AddWordsFromMem(list);
            std::vector<char> buf(4096);
            // The returned size, not the 4096-byte buffer, sets the length of the seed, so the
            // unused tail is left out.
            int size = m.WriteWordTreeToMem(buf.data(), (int)buf.size());
            Put("wordtree", "tree" + std::to_string(n++), Bytes(buf.begin(), buf.begin() + size));
            m.Term();
        }
    // Mixes separators (line feed, carriage return with line feed, tab, double space) with a digit
    // inside a word and bytes outside ASCII.
    Put("wordlist", "list0", std::string("cat\ndog\r\nbird\tx1y  \xe9t\xe9\n"));
    Put("wordlist", "list1", std::string("apple banana cherry"));
}

void InfoFiles()
{
    // With an error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception, and the handwritten fonts.qnf below is still made.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(std::string(LEX_SOURCE_DIR) + "/data/info", ec))
        Put("info", e.path().filename().string(), fuzz::ReadFile(e.path().string()));
    Put("info", "fonts.qnf",
        std::string("[font]\nname=Primary\nfile=FONTS\\\\PRIMARY.TTF\ndefault=true\ngamma=2500\n"
                    "[font]\nname=Sans\nfile=DejaVuSans.ttf\nsystem=true\nwrap_on_chars=true\n"
                    "altname=Alt\naltfile=FONTS\\\\DEJAVUSANS.TTF\n"));
}

void Scripts()
{
    // Each doubled backslash is a single one in the script, so the two draw commands name their
    // pictures with different path separators.
    Put("jux", "draw.jux",
        std::string("JUX 1.0\nstartsize 16 12\nfill 255 0 255 0 0 15 11\ndraw IMG\\A.TGA 2 2\n"
                    "drawtrans IMG/B.TGA 8 4\nsetifcolor 255 0 255 1 2 3\nmirror\n"));
    Put("jux", "transform.jux",
        std::string("JUX 1.0\nstartimage IMG\\A.TGA\nresample 10 8 BICUBIC MIRROR false\nrotate 30000 "
                    "BILINEAR COLOR 1 2 3 true false\nresamplepercent 500 500\nlight 20 10\ngamma 1200\n"
                    "createmask 255 0 255\nfillmask 0 0 3 3 128\ncomputemaskfromcolor 0 0 0\n"));
    Put("jux", "text.jux",
        std::string("JUX 1.0\nstartsize 40 20\ntext HELLO 0 0 39 19 Primary 12 255 255 255\n"
                    "textallimg HELLO 1 1 Primary 10 0 0 0\nrecolorrange 0 0 0 10 10 10 200 0 0\n"));
}

void Pictures()
{
    // Two rows of three 3-byte pixels, 18 bytes. The values wrap at 256, so entry 9 is 261 - 256 =
    // 5. The 8-bit picture below reads the same array with rows of 3 bytes and needs only the
    // first 6.
    BYTE rows[2 * 3 * 3];
    for (int i = 0; i < (int)sizeof(rows); i++)
        rows[i] = (BYTE)(i * 29);
    PALETTEENTRY palette[256];
    for (int i = 0; i < 256; i++)
        palette[i] = PALETTEENTRY { (BYTE)i, (BYTE)(255 - i), 7, 0 };
    Bytes bmp;
    if (picfile::BuildBmpFile(&bmp, 3, 2, 24, rows, 9, nullptr))
        Put("picture", "bmp24", Prefixed(0, bmp));
    if (picfile::BuildBmpFile(&bmp, 3, 2, 8, rows, 3, palette))
        Put("picture", "bmp8", Prefixed(0, bmp));
    // A PCX header (the game writes none): version 5, RLE, 8 bits a plane, 4 x 2, one plane.
    Bytes pcx(128, 0);
    // Bytes 8 and 10 hold the last column and row, not the size: 3 and 1 mean 4 x 2. Byte 65 is
    // the number of planes and byte 66 the bytes in a line.
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 3, pcx[10] = 1, pcx[65] = 1, pcx[66] = 4;
    // A byte with its top two bits set is a run whose length is the low six bits: 0xC2, 7 gives 7
    // 7, then 9 and 10 stand for themselves, which fills the first row; 0xC4, 3 gives the second
    // row, 3 3 3 3.
    for (BYTE v : { 0xC2, 7, 9, 10, 0xC4, 3 })
        pcx.push_back(v);
    // The value 12 marks a 256-colour palette. Readers look for it 769 bytes before the end of the
    // file, so exactly 768 palette bytes must follow and nothing after them.
    pcx.push_back(12);
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 3; k++)
            pcx.push_back((BYTE)(i + k));
    Put("picture", "pcx8", Prefixed(1, pcx));
    ImageDataHdr_struc h = { 0, PID_FLAG_PALETTE | PID_FLAG_COLORKEY, 4, 2, 0, 0, 0, 0 };
    // Sized before the call below, which fills the header through a bare pointer; the picture data
    // and the palette are then appended behind these 32 bytes.
    Bytes pid(32);
    picfile::WritePidHeader(h, pid.data());
    for (BYTE v : { 0xC4, 1, 2, 3, 4, 5 })
        pid.push_back(v);
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 3; k++)
            pid.push_back((BYTE)(i ^ k));
    Put("picture", "pid", Prefixed(2, pid));
    Put("picture", "png-rgba", Prefixed(3, imgtest::PatternPng(5, 4, true)));
    Put("picture", "png-rgb", Prefixed(3, imgtest::PatternPng(3, 3, false)));
    uint8_t rgb[4 * 3 * 3];
    for (int i = 0; i < (int)sizeof(rgb); i++)
        rgb[i] = (uint8_t)(i * 17);
    Put("picture", "jpeg", Prefixed(4, imgtest::EncodeJpeg(4, 3, 3, rgb)));
    Put("picture", "jp2", Prefixed(5, imgtest::EncodeJp2(4, 3, 3, rgb)));
    // With one channel a 4 x 3 picture needs only the first 12 of the 36 bytes.
    Put("picture", "j2k", Prefixed(5, imgtest::EncodeJp2(4, 3, 1, rgb, true)));
    // An uncompressed 24-bit TGA and a run-length one (the game writes none).
    Bytes tga(18, 0);
    // Type 2 is uncompressed true colour. The low bytes of width and height are at 12 and 14, so
    // the picture is 2 x 2 at 24 bits and needs the 12 bytes pushed below.
    tga[2] = 2, tga[12] = 2, tga[14] = 2, tga[16] = 24;
    for (int i = 0; i < 12; i++)
        tga.push_back((BYTE)(i * 20));
    Put("picture", "tga", Prefixed(6, tga));
    Bytes rle(18, 0);
    // Type 10 is run-length true colour: 4 x 1 at 32 bits, with the 8 in byte 17 declaring eight
    // alpha bits.
    rle[2] = 10, rle[12] = 4, rle[14] = 1, rle[16] = 32, rle[17] = 8;
    // In 0x83 the top bit marks a run and the low seven bits hold the length less one, so 3 + 1 =
    // 4 pixels of the one blue, green, red, alpha value fill the row.
    for (BYTE v : { 0x83, 1, 2, 3, 255 })
        rle.push_back(v);
    Put("picture", "tga-rle", Prefixed(6, rle));
}

// Appends the low n bytes of v, lowest first, and drops the rest. A negative sample therefore
// keeps its two's complement form: -3000 with n = 2 becomes 48 F4 in hex. n must not exceed 4, the
// width of v.
void PutLE(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}

void Sounds()
{
    // WAV: RIFF, "fmt " and "data" chunks (the game writes none), 16-bit stereo and 8-bit mono.
    for (int bits : { 16, 8 }) {
        int channels = bits == 16 ? 2 : 1;
        Bytes samples;
        // The 64 samples are counted over all channels: 128 bytes, or 32 stereo frames, at 16
        // bits, and 64 bytes at 8 bits. The cast goes through int because converting a negative
        // floating value straight to unsigned is undefined.
        for (int i = 0; i < 64; i++)
            PutLE(samples, (uint32_t)(int)(3000 * sin(i / 3.0)), bits / 8);
        Bytes w;
        for (char c : std::string("RIFF"))
            w.push_back((uint8_t)c);
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and
        // 8 for the data chunk's header make 36, plus the samples. The stereo file stores 164, the
        // mono one 100.
        PutLE(w, (uint32_t)(36 + samples.size()), 4);
        for (char c : std::string("WAVEfmt "))
            w.push_back((uint8_t)c);
        PutLE(w, 16, 4);
        PutLE(w, 1, 2);
        PutLE(w, (uint32_t)channels, 2);
        PutLE(w, 22050, 4);
        // Bytes per second, then bytes per frame: 88200 and 4 for 16-bit stereo, 22050 and 1 for
        // 8-bit mono. They must agree with the rate, channels and bits stored beside them.
        PutLE(w, (uint32_t)(22050 * channels * bits / 8), 4);
        PutLE(w, (uint32_t)(channels * bits / 8), 2);
        PutLE(w, (uint32_t)bits, 2);
        for (char c : std::string("data"))
            w.push_back((uint8_t)c);
        PutLE(w, (uint32_t)samples.size(), 4);
        w.insert(w.end(), samples.begin(), samples.end());
        Put("wav", "pcm" + std::to_string(bits), w);
    }
    // Ogg Vorbis through the data tools' writer, with the ORIGSIZE comment the game's music carries.
    for (int channels : { 1, 2 }) {
        const long rate = 22050;
        const int frames = 4096;
        std::vector<float> samples((size_t)frames * channels);
        // Samples are interleaved by frame. The second channel runs at twice the frequency of the
        // first, so the two differ, and the amplitude of 0.5 stays well inside the range -1 to 1.
        for (int i = 0; i < frames; i++)
            for (int c = 0; c < channels; c++)
                samples[(size_t)i * channels + c] = (float)(0.5 * sin(i * (c + 1) / 10.0));
        Bytes out;
        if (!OggVorbis_Encode(channels, rate, 0.1f, samples,
                { { "ORIGSIZE", std::to_string(frames * channels * 2) } }, 77, &out))
            Fail("the Vorbis encoder refused the seed's settings");
        Put("ogg", "tone" + std::to_string(channels), out);
    }
}

// The database is saved by path, so it goes through a scratch file that is read back as the seed.
// The ids 1, 2 and 40 leave a gap, and only one phrase has a credit.
void Phrases()
{
    CPhraseMgr* mgr = new CPhraseMgr;
    mgr->Init();
    mgr->AddPhrase(1, "SAYINGS", "to be or not to be", "", 0);
    mgr->AddPhrase(2, "MOVIES", "the big sleep", "a credit", 1);
    mgr->AddPhrase(40, "PLACES", "new york", "", 0);
    std::string path = Scratch("Lexitrope2.dat");
    if (!mgr->SavePhrasesToFile(path.c_str(), false, true))
        Fail("the phrase database was not written");
    else
        Put("phrasedb", "Lexitrope2.dat", fuzz::ReadFile(path));
    mgr->Term();
    delete mgr;
}

// A download's reply as the phrase service words it (its server is a separate program): entries by
// index, word-list edits and versions.
void PhraseReplies()
{
    // The three entries cover a missing disabled field, a false one and a true one.
    Put("phrasereply", "new",
        std::string("id[1]=120&category[1]=MOVIES&phrase[1]=the%20third%20man&creator[1]=ann&"
                    "id[2]=121&category[2]=PLACES&phrase[2]=old%20town&creator[2]=bob&disabled[2]=false&"
                    "id[3]=7&category[3]=MOVIES&phrase[3]=x&creator[3]=c&disabled[3]=true"));
    // The %26 keeps the ampersand inside the second name; a bare one would end the field there.
    Put("scorereply", "board",
        std::string("retval=ok&rank=3&dailyrank=1&name[1]=Ann&score[1]=1200&bestword[1]=QUIXOTIC&"
                    "round[1]=4&name[2]=Bob%20%26%20co&score[2]=800&bestword[2]=ZEST&round[2]=2&count=2"));
    Put("scorereply", "refused", std::string("retval=error&error=bad%20request"));
    Put("phrasereply", "lists",
        std::string("badwordadd[1]=gosh&badworddel[2]=worse&addwordadd[3]=qoph&removewordadd[4]=cat&"
                    "addwordreset[5]=true&badwordreset[6]=true&badwordversion[7]=12&addwordversion[8]=3"));
}

// Party payloads through the client's and the server's writers.
void PartyRecords()
{
    // One buffer serves every record. Each Put returns the length it used, and the bytes are
    // copied into a seed before the next Put overwrites them.
    unsigned char buf[2048];
    QorMultiClient_Player_Join_Data join;
    join.m_sPlayerID = "{0F3A-77}";
    join.m_sName = "Ann";
    join.m_nAvatarIndex = 3;
    int n = join.Put(buf, sizeof(buf));
    Put("party", "join", Prefixed(0, Bytes(buf, buf + n)));
    QorMultiClient_Player_Update_Stats_Data stats;
    stats.m_nScore = 1200;
    stats.m_nBestWords = 2;
    n = stats.Put(buf, sizeof(buf));
    Put("party", "stats", Prefixed(1, Bytes(buf, buf + n)));
    QorMultiClient_Player_Get_State_Data state;
    state.m_nUnique[1] = 99;
    state.m_nIndex[1] = 2;
    n = state.Put(buf, sizeof(buf));
    Put("party", "state", Prefixed(2, Bytes(buf, buf + n)));
    n = QorMultiClient_Server_Next_Round_Data::Put(buf, sizeof(buf), 42, "the big sleep", "MOVIES", "ann");
    Put("party", "round", Prefixed(3, Bytes(buf, buf + n)));
    QorMultiClient_Server_Joined_Data joined;
    static char name[] = "Bob";
    static int medals[] = { 1, 0, 2, 1 };
    joined.m_sName = name;
    joined.m_nNumMedals = 4;
    joined.m_pMedals = medals;
    joined.m_nScore = 5000;
    n = joined.Put(buf, sizeof(buf));
    // Cleared only after Put has read them into the buffer.
    joined.m_sName = nullptr; // the record does not own these
    joined.m_pMedals = nullptr;
    joined.m_nNumMedals = 0;
    Put("party", "joined", Prefixed(4, Bytes(buf, buf + n)));
    // The same bytes as the joined record, under another selector.
    Put("party", "fields", Prefixed(5, Bytes(buf, buf + n)));
}

// The blocks of a level need the running engine to be written; the seed is the header of a level-3
// Classic game with its blocks empty, and the corpus holds a saved board.
void SavedLevels()
{
    // Six header bytes (mode, level and a 4-byte seed, lowest byte first, here 42) and then zeros.
    // The length need not match the blocks exactly, because the board target pads a short input
    // with zeros and ignores bytes past its total.
    Bytes save(6 + 8192, 0);
    save[0] = 0;
    save[1] = 3;
    save[2] = 42;
    Put("board", "empty-level", save);
}

void Preferences()
{
    std::string path = Scratch("preferences");
    // Must come before the users, options and scores are saved, so that they land in the scratch
    // file read back below.
    InitProfileStore(path.c_str());
    CUserMgr users;
    users.AddUser("Ann", true);
    // The equals sign, backslash, quotes and line end are characters that a text store of keys and
    // values has to keep apart from its own syntax.
    users.AddUser("Bob = \\ \"x\"\n", false);
    users.Save("store", users.GetUserAt(0)->GetGuid());
    CGameMgrOptions options;
    options.LoadOptions();
    options.SaveOptions();
    // Read before the score table saves, so this seed holds users and options but no score cache.
    Put("prefs", "preferences", fuzz::ReadFile(path));

    // The score cache is written by the table into the same store.
    CHighScoreMgr table;
    if (table.Init("classic", false, 25)) {
        table.AddEntry("Ann", 1200, "QUIXOTIC", 4, 6, "g1", "i1", 1, 2, 3, 0, 0);
        table.AddEntry("Bob & co", 800, "ZEST", 2, 4, "g2", "i1", 1, 2, 3, 1, 1);
        table.SaveEntries("Lexitrope2.ini", "Scores0");
        char stored[8192];
        GetPrivateProfileString(HighScoreUtil::kCacheSection, "classic", "", stored, sizeof(stored), nullptr);
        // Selector 0 goes with the text as stored, still scrambled, and selector 1 with the same
        // text unscrambled. Both are cut at the first NUL, so the unused part of either buffer is
        // left out.
        Put("scorecache", "stored", Prefixed(0, Bytes(stored, stored + strlen(stored))));
        std::string plain(sizeof(stored), '\0');
        if (qorDecryptFromHTTPString(stored, &plain[0], (int)plain.size(), 0) == 1)
            Put("scorecache", "plain", Prefixed(1, Bytes(plain.c_str(), plain.c_str() + strlen(plain.c_str()))));
        else
            Fail("the score cache did not unscramble");
        table.Term();
    } else {
        Fail("no score table");
    }
    InitProfileStore("");
}


// Sessions of requests to lexitrope2-server as the game's clients post them, most scrambled: each a
// selector byte (0 phrases, 1 leaderboard, 2 multi-game, 3 tell-a-friend, 4 newsletter), a 16-bit
// little-endian length and the body.
void ServerRequests()
{
    // Appends one request to a session, so several calls on the same out make one seed with the
    // requests back to back. The length is that of the body as sent, after scrambling, and has two
    // bytes, so a body must stay below 65536 bytes.
    auto request = [](Bytes& out, uint8_t path, const std::string& text, bool scramble) {
        std::string body = text;
        if (scramble) {
            std::string buf(2 * text.size() + 64, '\0');
            if (qorEncryptToHTTPString(text.c_str(), &buf[0], (int)buf.size(), 0) != 1)
                Fail("a server request did not scramble");
            // Going through c_str drops the zero padding behind the scrambled text, which would
            // otherwise be counted in the length.
            body = buf.c_str();
        }
        out.push_back(path);
        PutLE(out, (uint32_t)body.size(), 2);
        out.insert(out.end(), body.begin(), body.end());
    };
    Bytes scores;
    std::string rows;
    for (int i = 1; i <= 3; i++) {
        std::string n = std::to_string(i);
        // Every row ends in an ampersand so the next row or the action can follow directly. Row 2
        // begins name[2]=P2&score[2]=200&gameguid[2]=g2.
        rows += "name[" + n + "]=P" + n + "&score[" + n + "]=" + std::to_string(100 * i) + "&gameguid[" + n
            + "]=g" + n + "&bestword[" + n + "]=ZEST&round[" + n + "]=2&avgwordlength[" + n + "]=5&";
    }
    request(scores, 1, rows + "action=addscores&game=lx2&board=classic_daily&version=v&region=r&language=english", true);
    request(scores, 1, "action=getscores&board=classic_daily&start=1&end=20", true);
    request(scores, 1, "action=getscores&board=classic_alltime&start=2&end=3", false);
    Put("server", "scores", scores);
    Bytes identity;
    request(identity, 2, "action=generateid&game=LX2&installguid=G1", true);
    request(identity, 2, "action=validatecrc&id=0123456789abcdef", true);
    // The body holds a backslash and the digits 046, not a control character. That is the
    // ampersand's code in octal, so no bare ampersand splits the name.
    request(identity, 2, "action=associateemail&id=0123456789abcdef&email=ann@example.org&name=A\\046B", true);
    request(identity, 2, "action=recoverbyemail&email=ann@example.org", true);
    request(identity, 2, "action=getstats&id=0123456789abcdef&installguid=G1", true);
    request(identity, 2, "action=check&game=lx2&version=v", true);
    Put("server", "identity", identity);
    Bytes phrases;
    request(phrases, 0, "action=submit&phrase=new one&category=FOOD&creator=Me&_guid=ABC&password=submit-secret", true);
    request(phrases, 0, "action=get&limit=10&start=0&password=get-secret&badwordlistversion=0", true);
    Put("server", "phrases", phrases);
    Bytes mail;
    request(mail, 3, "action=check&version=v&installguid=G&language=l&region=r", true);
    request(mail, 3, "action=tellfriend&game=lx2&name=Ann&fromemail=ann@example.org&toemail1=bo@example.org", false);
    // This session changes selector from 3 to 4 partway, so one input reaches two services.
    request(mail, 4, std::string("action=addemail&game=lx2&email=ann@example.org"), false);
    Put("server", "mail", mail);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    s_sOut = argv[1];
    // Loaded before the writers because Preferences and ServerRequests scramble or unscramble
    // text. Without the key the run goes on, but the exit status reports the failure.
    if (!QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"))
        Fail("no scrambler key");
    Archives();
    WordTrees();
    InfoFiles();
    Scripts();
    Pictures();
    Sounds();
    Phrases();
    PhraseReplies();
    SavedLevels();
    PartyRecords();
    Preferences();
    ServerRequests();
    std::error_code ec;
    // Runs after the last use of Scratch. The error code form keeps a failed cleanup from
    // throwing, and it does not change the exit status.
    fs::remove_all(s_sOut + "/.scratch", ec);
    return s_nFailures ? 1 : 0;
}
