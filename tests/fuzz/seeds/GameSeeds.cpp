// fuzz_game_seeds OUTDIR: the starting inputs of the targets over the game's own files and records,
// OUTDIR/<target>/<name>, each in its target's framing: the shipped theme descriptions; the fast-chat
// menus as the menu generator writes them; the relayed Party records through the client's and the
// server's writers; and saved games written by the play screen and the game manager from a running
// engine (the file as it lies on disk, and the play screen's image in the clear).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PlayPictures.h"
#include "engine/Kez.h"
#include "game/puzzle/PlayRound.h"
#include "core/web/QorEncrypt.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "game/online/NetPlayer.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/QorMultiClient.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LevelMgr.h"
#include "core/puzzle/Phrase.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/puzzle/TokenMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/Logics.h"
#include "game/shell/PlayState.h"
#include "core/word/QorWordMgr.h"
#include "platform/host/SdlWindow.h"
#include "platform/win/Profile.h"

namespace fs = std::filesystem;
using fuzz::Bytes;

namespace {

// Builds each seed as a byte vector and hands it to one writer, which files it under the output
// folder by target and name. The makers run one after another from main; two of them work in a
// scratch folder inside the output folder, which main deletes after the last one. Problems
// reported through the shared failure counter do not end the program: a maker may give up early,
// the next one still runs, and the count decides the exit code.
std::string s_sOut;
int s_nFailures = 0;

// Returns nothing, so a maker that cannot go on can report and leave in one statement, "return
// Fail(...)".
void Fail(const std::string& what)
{
    fprintf(stderr, "fuzz_game_seeds: %s\n", what.c_str());
    ++s_nFailures;
}

// Creates the target's folder on demand, so makers need no set-up. A seed of the same name is
// overwritten, and an empty vector gives an empty file.
void Put(const char* target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(s_sOut + "/" + target);
    std::string path = s_sOut + "/" + target + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || (bytes.size() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) || fclose(f) != 0)
        Fail("cannot write " + path);
}

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The two vectors must be different objects: the resize would otherwise also change the range that
// is copied from.
void Append(Bytes& b, const Bytes& more)
{
    // Grown, then filled (GCC 12 misreads the bounds of an insert at the end).
    const size_t at = b.size();
    b.resize(at + more.size());
    std::copy(more.begin(), more.end(), b.begin() + (long)at);
}

// A theme description, then a flag byte and the frames' clock steps.
Bytes Theme(const Bytes& description, uint8_t flags)
{
    // The NUL ends the text, and six bytes follow it: the flags and five steps. A description of
    // 100 bytes becomes a seed of 107.
    Bytes b = description;
    b.push_back(0);
    b.push_back(flags);
    for (uint8_t step : { 10, 100, 200, 255, 255 })
        b.push_back(step);
    return b;
}

void Themes()
{
    // With an error code given, a missing folder yields an empty loop instead of an exception; the
    // count then stays 0 and is reported below.
    std::error_code ec;
    int n = 0;
    for (const auto& e : fs::directory_iterator(std::string(LEX_SOURCE_DIR) + "/data/themes", ec)) {
        if (e.path().extension() != ".qnf")
            continue;
        Bytes d = fuzz::ReadFile(e.path().string());
        std::string name = e.path().stem().string();
        Put("theme", name, Theme(d, 0));
        // The same description goes out a second time with flags 29 (1 + 4 + 8 + 16), so each
        // shipped theme gives two seeds.
        Put("theme", name + "-party-restored", Theme(d, 1 | 4 | 8 | 16));
        ++n;
    }
    if (n == 0)
        Fail("no shipped theme descriptions");
    // Written by hand to use flag 2, the bit that neither of the shipped themes' flag values, 0
    // and 29, sets.
    Put("theme", "tiles-create-screen",
        Theme(Text("[Skin]\nName=Tiles\nFolder=TILES\nNumSprites=1\nNumTiles=2\nMusicFile=MUSIC\n"
                   "[Sprite 1]\nImageSet=BIRD\nImage=1\nxDraw=10\nyDraw=20\nxParty=300\nAni=true\n"
                   "FrameDelay=50\nRepeatDelay=400\nDisableForCreateScreen=true\n"
                   "[Tile 1]\nImageSet=STONE\nImage=2\nxDraw=40\nyDraw=300\n"
                   "[Tile 2]\nImageSet=STONE\nImage=1\nxDraw=90\nyDraw=300\nDisableForCreateScreen=true\n"),
            2));
}

// The generator's menus: the root first, then each other file after a NUL with its name on the
// first line.
void FastChat()
{
    std::string dir = s_sOut + "/.scratch-game/fastchat";
    fs::create_directories(dir);
    // The single quotes keep paths with spaces in one piece for the shell; a path that itself
    // holds a single quote would break the command.
    std::string command = std::string("'") + LEX_FASTCHATGEN + "' '" + LEX_SOURCE_DIR + "/data/fastchat/menus.txt' '"
        + dir + "' >/dev/null";
    if (system(command.c_str()) != 0)
        return Fail("the fast-chat generator failed");
    std::string folder = dir + "/DATA/FASTCHAT";
    Bytes all = fuzz::ReadFile(folder + "/ROOT.QNF");
    // ReadFile gives an empty vector for a file it cannot open, so this catches a missing root as
    // well as an empty one.
    if (all.empty())
        return Fail("the generator wrote no root menu");
    // Written before the loop below, which goes on appending to the same buffer.
    Put("fastchat", "root-alone", all);
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename() != "ROOT.QNF")
            files.push_back(e.path());
    // Directory order is unspecified; sorting makes the same menus give the same seed bytes on
    // every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        // A file X.QNF is added as a NUL, the line "X" and then its contents.
        all.push_back(0);
        Append(all, Text(p.stem().string() + "\n"));
        Append(all, fuzz::ReadFile(p.string()));
    }
    Put("fastchat", "shipped", all);
}

// One relayed record: the type, word 2, word 3, the length and the payload.
Bytes Record(int type, int word2, int word3, const Bytes& payload)
{
    // The length goes low byte first: a payload of 300 bytes is written as 0x2C, 0x01. Two bytes
    // hold at most 65535, so a longer payload would get a wrong length.
    Bytes b = { (uint8_t)type, (uint8_t)word2, (uint8_t)word3, (uint8_t)(payload.size() & 0xFF),
        (uint8_t)(payload.size() >> 8) };
    Append(b, payload);
    return b;
}

// A game message as a player's client sends it, in its envelope.
Bytes GameMessage(int type, const Bytes& data)
{
    // The envelope is four bytes, the type and then the data's length, so a fast-chat message with
    // its 4-byte number takes 8.
    Bytes e(4);
    QorMultiClientPutShort(e.data(), type);
    QorMultiClientPutShort(e.data() + 2, (int)data.size());
    Append(e, data);
    return e;
}

Bytes Int(int v)
{
    // Low byte first: 99001 is 0x182B9 and becomes B9 82 01 00.
    return { (uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24) };
}

void PartyClient()
{
    unsigned char buf[2048];
    QorMultiClient_Server_Joined_Data joined;
    static char name[] = "Bob";
    static int medals[] = { 1, 0, 2, 1 };
    joined.m_sName = name;
    joined.m_nNumMedals = 4;
    joined.m_pMedals = medals;
    joined.m_nAvatarIndex = 2;
    joined.m_nUnique = 77;
    // Must run while the borrowed pointers are still set; they are cleared right after, once the
    // bytes are in buf.
    int n = joined.Put(buf, sizeof(buf));
    joined.m_sName = nullptr; // the record does not own these
    joined.m_pMedals = nullptr;
    joined.m_nNumMedals = 0;
    Bytes join(buf, buf + n);

    PartyMsg_Update_struct u;
    u.Clear();
    u.nPhraseID = 41;
    strcpy(u.sCurWord, "STITCH");
    u.nCurWordPoints = 120;
    memcpy(u.sRevealedLetters, "STI", 3);
    u.nNumRevealedLetters = 3;
    // The letter lists are copied without a terminator, so each count must match its list. STICH
    // holds the letters of STITCH once each, hence 5.
    memcpy(u.sTriedLetters, "STICH", 5);
    u.nNumTriedLetters = 5;
    strcpy(u.sBestWord, "STITCH");
    u.nBestWordPoints = 120;
    u.nPhraseLetters = 4;
    u.nWords = 2;
    u.nPoints = 300;
    memcpy(u.sShownLetters, "AT", 2);
    u.nNumShownLetters = 2;
    u.GameStats.SetScore(300);
    unsigned char wire[PartyMsg_Update_struct::WIRE_SIZE];
    u.Pack(wire);
    Bytes update = GameMessage(PARTYGAMEMSG_UPDATE, Bytes(wire, wire + sizeof(wire)));

    // Round 42 follows the 41 that the update and the two stats records carry. buf can be reused
    // here because the join bytes were already copied out.
    n = QorMultiClient_Server_Next_Round_Data::Put(buf, sizeof(buf), 42, "the big sleep", "MOVIES", "ann");
    Bytes round(buf, buf + n);

    // The order plays one round through: the players join, messages pass, stats are asked for and
    // shown, and the next round begins. Seat 5 joins before any record names it as the sender.
    Bytes game;
    Append(game, Record(QORMULTICLIENT_SERVER_PLAYER_JOINED, 0, 0, join)); // the welcome: this player
    Append(game, Record(QORMULTICLIENT_SERVER_PLAYER_JOINED, 0, 5, join));
    Append(game, Record(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, 5, update));
    Append(game, Record(QORMULTICLIENT_SERVER_GAME_MESSAGE, 0, 5, GameMessage(PARTYGAMEMSG_FASTCHAT, Int(101))));
    Append(game, Record(QORMULTICLIENT_SERVER_GAME_MESSAGE, 0, 5, GameMessage(PARTYGAMEMSG_FASTCHAT, Int(99001))));
    Append(game, Record(QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, Int(41)));
    Append(game, Record(QORMULTICLIENT_SERVER_GAME_MESSAGE_ROUND_END, 0, 5, update));
    Append(game, Record(QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, Int(41)));
    Append(game, Record(QORMULTICLIENT_SERVER_NEXT_ROUND_WARNING, 0, 0, {}));
    Append(game, Record(QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, round));
    Append(game, Record(QORMULTICLIENT_SERVER_REQUEST_UPDATE, 0, 0, {}));
    Append(game, Record(QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT, 0, 5, Int(1)));
    Put("partyclient", "round", game);

    // All four seats join before the first update arrives. Seat 6 then leaves, which opens a gap
    // between seat 5 and seats 7 and 8. The joins share one payload, so only word 3 tells them
    // apart.
    Bytes full;
    for (int seat = 5; seat <= 8; seat++)
        Append(full, Record(QORMULTICLIENT_SERVER_PLAYER_JOINED, 0, seat, join));
    for (int seat = 5; seat <= 8; seat++)
        Append(full, Record(QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, 0, seat, update));
    Append(full, Record(QORMULTICLIENT_SERVER_PLAYER_LEFT, 0, 6, Int(1)));
    Put("partyclient", "full-table", full);
}

// A Classic and a Strategy game in progress, saved by the play screen and the game manager.
void SavedGames()
{
    // Set before the window opens, because the libraries read these as they start. The final 0
    // keeps a value the user has already set.
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    host::CSdlWindow* window = new host::CSdlWindow;
    host::WindowDesc desc = { "seeds", 64, 48, false, true, false };
    if (!window->Open(desc) || g_Kez.Init(window, 64, 48, 32, 0x1680) != 1) {
        delete window;
        return Fail("no engine for the saved games");
    }
    AddLogics(&g_Kez);
    // Needs the running engine and must come before the managers below make their sprites. A
    // picture that cannot be added aborts the program instead of being counted as a failure.
    fuzz::AddPlayPictures();
    g_WordMgr.Init(nullptr, nullptr, false, false, false);
    g_BadWords.Init(nullptr, nullptr, false, false, false);
    g_WordMgr.AddWordsFromMem("cat dog bird");
    g_PhraseMgr.Init();
    g_PhraseMgr.AddPhrase(1, "SAYINGS", "to be or not to be", "", 0);

    std::string dir = s_sOut + "/.scratch-game/user/";
    fs::create_directories(dir);
    // The preferences and the user data path both lead into the scratch folder and are set before
    // the user manager starts, so the final clean-up takes them along.
    InitProfileStore((dir + "preferences").c_str());
    snprintf(g_sUserDataPath, sizeof(g_sUserDataPath), "%s", dir.c_str());
    g_UserMgr.Init();
    g_UserMgr.UpdateDefaultUser();
    char saveName[CUser::SAVEFILENAME_SIZE];
    if (!g_User.GetSaveFileName(saveName))
        return Fail("no save file name");

    CPlayState play;
    CPhrase phrase;
    phrase.Init(1, "SAYINGS", "TO BE OR NOT TO BE", "", 0);
    GridInit_struct grid = { 60, 60, 7, 7, 6, 9, 422, 210 };
    for (int mode : { PLAYMODE_CLASSIC, PLAYMODE_STRATEGY }) {
        Play_SetMode(mode);
        Play_SetLevel(3);
        Play_SetScore(1200);
        Play_SetTurns(9);
        g_GridMgr.Init(&grid);
        g_GridMgr.FillRandom();
        g_LetterChain.Init();
        g_LevelMgr.Init(3, mode);
        g_GuessMeter.Init(10, 10, 5);
        // Only the Strategy pass starts with tokens, 12 of them; the Classic pass starts with 0.
        g_TokenMgr.Init(mode == PLAYMODE_STRATEGY ? 12 : 0);
        g_LetterTracker.Init(0, 0);
        g_GameStats.Init();
        g_PhraseDisplay.Init(&phrase);
        g_pPlayState = &play;
        // The memory image is made first, and the file is not attempted if that fails. The image
        // seed below reads the same g_SaveData.
        if (!play.SaveToMemory() || !g_GameMgr.SaveGameDataToFile()) {
            Fail("the game manager did not save the game");
            break;
        }
        const char* label = mode == PLAYMODE_CLASSIC ? "classic" : "strategy";
        Bytes file = fuzz::ReadFile(saveName);
        // The first byte tells the two framings apart: 0 stands before a file as read from disk, 1
        // before a clear image, which also carries the mode as its second byte.
        file.insert(file.begin(), 0);
        Put("savegame", std::string(label) + "-file", file);
        Bytes image = { 1, (uint8_t)mode };
        image.insert(image.end(), g_SaveData, g_SaveData + g_dwSaveDataSize);
        Put("savegame", std::string(label) + "-image", image);
        if (mode == PLAYMODE_CLASSIC) {
            // The same game played from the phrase pack in the user folder.
            image[2] = 1;
            // The image has 2 framing bytes in front, so index 6 is offset 4 of the saved data,
            // and the saved data must be at least 516 bytes long. Clearing all 512 bytes first
            // also ends the name, since the 8 copied characters bring no terminator.
            memset(&image[2 + 4], 0, 512);
            memcpy(&image[2 + 4], "pack.dat", 8);
            Put("savegame", "classic-pack-image", image);
        }
        // Each manager started in this pass is ended before the next mode starts the same globals
        // again.
        g_PhraseDisplay.Term();
        g_LetterChain.Term();
        g_GridMgr.Term();
        g_TokenMgr.Term();
        g_GuessMeter.Term();
        g_LetterTracker.Term();
        g_GameStats.Term();
        g_LevelMgr.Term();
        g_Kez.UpdateObjects(1);
    }
    // The pointer leads to the local play object, so it must be cleared before this function
    // returns.
    g_pPlayState = nullptr;
    g_UserMgr.Term();
    InitProfileStore("");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_game_seeds OUTDIR\n");
        return 2;
    }
    s_sOut = argv[1];
    // Loaded ahead of every maker. A missing key is counted, so the exit code is 1, but the seeds
    // are still made.
    if (!QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"))
        Fail("no scrambler key");
    Themes();
    FastChat();
    PartyClient();
    SavedGames();
    std::error_code ec;
    // Comes last because the menus and the saved games are read back from this folder. The error
    // code keeps a failed removal from throwing.
    fs::remove_all(s_sOut + "/.scratch-game", ec);
    return s_nFailures ? 1 : 0;
}
