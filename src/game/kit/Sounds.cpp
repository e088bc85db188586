// The game's sound cues and music tracks; see Sounds.h.
#include "game/kit/Sounds.h"

#include <cstdio>

#include "engine/Kez.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/MusicLoader.h"
#include "game/kit/ShellGlobals.h"
#include "core/kit/UtilsNumbers.h"
#include "std/QorRandom.h"
#include "platform/dsound/DirectSoundBuffer.h"
#include "platform/win/Clock.h"

// Plays the game's sound cues and switches its music tracks through the engine's sound manager. A
// cue function first offers its name to the hook g_tapSoundCue; when a hook is set it takes the
// cue and no sound is played, otherwise a named sound is started. Functions that play a sound
// return 0 when the hook took the cue or there is no sound manager. Music bypasses the hook and
// comes from g_MusicLoader: g_nMusicTrack holds the chosen track, while g_nLastMusicTrack
// remembers the one last started, so that Sounds_StopMusicTrack knows what to fade out.
int g_nLastMusicTrack = 0;
// Null means that sounds are played normally. The hook receives the cue's name, such as "Tick",
// not the name of the sound.
void (*g_tapSoundCue)(const char* cue) = nullptr;

// The play tracks there are; Sounds_SetRandomMusicTrack draws among them.
const int kNumPlayTracks = 1;
// Lies outside 1 to kNumPlayTracks, so neither the random draw nor the step to the next track
// lands on it.
const int kBonusTrack = 2;

static CSoundMgr* SoundMgr()
{
    return g_Kez.GetSoundMgr();
}

// Returns noEngine when there is no sound manager, so volume sums still have a number to work
// with.
int Sounds_GetMasterVolume(int noEngine)
{
    CSoundMgr* sounds = SoundMgr();
    return sounds ? sounds->GetMasterVolume() : noEngine;
}

static CSound* FindSound(const char* name)
{
    CSoundMgr* sounds = SoundMgr();
    return sounds ? sounds->GetSound(name) : nullptr;
}

int Sounds_PlaySound(const char* name)
{
    CSoundMgr* sounds = SoundMgr();
    return sounds ? sounds->PlaySound(name) : 0;
}

int Sounds_PlaySoundEx(const char* name, int volume, int pan)
{
    CSoundMgr* sounds = SoundMgr();
    return sounds ? sounds->PlaySound(name, volume, pan, 0, 0) : 0;
}

int Sounds_PlaySoundPan(const char* name, int pan)
{
    // Full volume on the cue scale of 1 to 100, which comes out as the master volume.
    return Sounds_PlaySoundEx(name, Sounds_ScaleVolumeToMaster(100), pan);
}

// Builds the sound's name from a stem and a number: "GAME_STARRATING" and 3 give
// "GAME_STARRATING3". A name too long for the buffer is cut, never written past its end.
int Sounds_PlayBaseSound(const char* name, int n)
{
    if (!name)
        return 0;
    char full[KEZ_MAX_ASSET_NAME + 1];
    snprintf(full, sizeof(full), "%s%i", name, n);
    return Sounds_PlaySound(full);
}

// Expects sounds numbered from 1 to count without gaps, as any of those numbers may be drawn.
int Sounds_PlayRandomBaseSound(const char* name, int count)
{
    return Sounds_PlayBaseSound(name, Qor_GetRandom(1, count));
}

// Maps 1 to 100 onto 1 to the master volume, so 100 gives exactly the master volume and quieter
// cues keep their proportion to it.
int Sounds_ScaleVolumeToMaster(int v)
{
    return Utils_ScaleToRange(1, 100, 1, Sounds_GetMasterVolume(), v);
}

int Sounds_ScaleMusicVolumeToMaster(int v)
{
    return Utils_ScaleToRange(1, 100, 1, g_nMusicVolume, v);
}

// True when the listening hook took the cue in place of the sound.
static bool Overheard(const char* cue)
{
    if (!g_tapSoundCue)
        return false;
    g_tapSoundCue(cue);
    return true;
}

// Makes one function for each cue. #NAME turns the function's suffix into the text the hook
// receives, so renaming a cue here also changes what a hook sees.
#define SOUNDS_CUE(NAME, SOUND)                                                                              \
    int Sounds_##NAME()                                                                                      \
    {                                                                                                        \
        return Overheard(#NAME) ? 0 : Sounds_PlaySound(SOUND);                                               \
    }

// Cue and sound names need not match, and several cues may share a sound: OutOfTurns,
// GuessTimerDone and CreatePhraseFail all play GAME_OUTOFTURNS, yet a hook can still tell them
// apart.
SOUNDS_CUE(ButtonClick, "GAME_BUTTONCLICK")
SOUNDS_CUE(BadClick, "GAME_BADCLICK")
SOUNDS_CUE(DialogPopup, "GAME_DIALOGPOPUP")
SOUNDS_CUE(GameplayTip, "GAME_GAMEPLAYTIP")
SOUNDS_CUE(PopupTip, "GAME_POPUPTIP")
SOUNDS_CUE(Bad, "GAME_BAD")
SOUNDS_CUE(Good, "GAME_GOOD")
SOUNDS_CUE(Tick, "GAME_TICK")
SOUNDS_CUE(Cheat, "GAME_CHEAT")
SOUNDS_CUE(NumberCounterTick, "GAME_NUMBERCOUNTERTICK")
SOUNDS_CUE(GameOver, "GAME_GAMEOVER")
SOUNDS_CUE(TokenAdd, "GAME_TOKENADD")
SOUNDS_CUE(TokenAddFromPowerup, "GAME_TOKENADDFROMPOWERUP")
SOUNDS_CUE(TokenSpent, "GAME_TOKENSPENT")
SOUNDS_CUE(LevelEndSignFadeOut, "GAME_LEVELENDSIGNFADEOUT")
SOUNDS_CUE(LevelEndBonusSignZoomIn, "GAME_LEVELENDBONUSSIGNZOOMIN")
SOUNDS_CUE(LevelEndBonusSignAward, "GAME_LEVELENDBONUSSIGNAWARD")
SOUNDS_CUE(LevelEndFanfare, "GAME_LEVELENDFANFARE")
SOUNDS_CUE(SubmitWordFail, "GAME_SUBMITWORDFAIL")
SOUNDS_CUE(SubmitWordGood, "GAME_SUBMITWORDGOOD")
SOUNDS_CUE(SubmitWordSpecial, "GAME_SUBMITWORDSPECIAL")
SOUNDS_CUE(RevealPhraseLetter, "GAME_REVEALPHRASELETTER")
SOUNDS_CUE(StarLandOnPhraseLetter, "GAME_STARLANDONPHRASELETTER")
SOUNDS_CUE(SelectLetter, "GAME_SELECTLETTER")
SOUNDS_CUE(GuessPhraseFail, "GAME_GUESSPHRASEFAIL")
SOUNDS_CUE(GuessPhraseGood, "GAME_GUESSPHRASEGOOD")
SOUNDS_CUE(ShuffleLetters, "GAME_SHUFFLELETTERS")
SOUNDS_CUE(OutOfTurns, "GAME_OUTOFTURNS")
SOUNDS_CUE(ExtraTurnAwarded, "GAME_EXTRATURNAWARDED")
SOUNDS_CUE(GuessMeterFlash, "GAME_GUESSMETERFLASH")
SOUNDS_CUE(GuessMeterFlashTop, "GAME_GUESSMETERFLASHTOP")
SOUNDS_CUE(GuessMeterFlashFull, "GAME_GUESSMETERFLASHFULL")
SOUNDS_CUE(GuessMeterRise, "GAME_GUESSMETERRISE")
SOUNDS_CUE(GameOverSignUp, "GAME_GAMEOVERSIGNUP")
SOUNDS_CUE(GameOverSignDown, "GAME_GAMEOVERSIGNDOWN")
SOUNDS_CUE(NewRoundGo, "GAME_NEWROUNDGO")
SOUNDS_CUE(TruncateWord, "GAME_TRUNCATEWORD")
SOUNDS_CUE(FinalGuessPhrase, "GAME_FINALGUESSPHRASE")
SOUNDS_CUE(VowelNo, "GAME_VOWELNO")
SOUNDS_CUE(VowelYes, "GAME_VOWELYES")
SOUNDS_CUE(GivePhraseHint, "GAME_GIVEPHRASEHINT")
SOUNDS_CUE(PlayContinue, "GAME_PLAYCONTINUE")
SOUNDS_CUE(PlayClassic, "GAME_PLAYCLASSIC")
SOUNDS_CUE(PlayStrategy, "GAME_PLAYSTRATEGY")
SOUNDS_CUE(PlayParty, "GAME_PLAYPARTY")
SOUNDS_CUE(LetterTrackerGlow, "GAME_LETTERTRACKERGLOW")
SOUNDS_CUE(LetterTrackerGlowNone, "GAME_LETTERTRACKERGLOWNONE")
SOUNDS_CUE(BonusPointsAwarded, "GAME_BONUSPOINTSAWARDED")
SOUNDS_CUE(MatchZoomIn, "GAME_MATCHZOOMIN")
SOUNDS_CUE(MatchFlyOut, "GAME_MATCHFLYOUT")
SOUNDS_CUE(MatchFadeOut, "GAME_MATCHFADEOUT")
SOUNDS_CUE(PopupTipSignSlideIn, "GAME_POPUPTIPSIGNSLIDEIN")
SOUNDS_CUE(PopupTipSignSlideStop, "GAME_POPUPTIPSIGNSLIDESTOP")
SOUNDS_CUE(PopupTipSignFadeOut, "GAME_POPUPTIPSIGNFADEOUT")
SOUNDS_CUE(ChatMessageSent, "GAME_CHATMESSAGESENT")
SOUNDS_CUE(PartyClickToContinue, "GAME_PARTYCLICKTOCONTINUE")
SOUNDS_CUE(PartyAutoContinueWarning, "GAME_PARTYAUTOCONTINUEWARNING")
SOUNDS_CUE(WorkingDialog, "GAME_WORKINGDIALOG")
SOUNDS_CUE(LevelEndSignSlideIn, "GAME_BONUSSIGNUP")
SOUNDS_CUE(LevelEndSignSlideOut, "GAME_BONUSSIGNDOWN")
SOUNDS_CUE(LevelEndSignSlideInStop, "GAME_LEVELENDSLIDEINSTOP")
SOUNDS_CUE(GameOverSignSlideIn, "GAME_GAMEOVERSLIDEIN")
SOUNDS_CUE(GameOverSignSlideInStop, "GAME_GAMEOVERSLIDEINSTOP")
SOUNDS_CUE(GameOverSignSlideOut, "GAME_GAMEOVERSLIDEOUT")
SOUNDS_CUE(GameOverSignFadeOut, "GAME_GAMEOVERFADEEOUT")
SOUNDS_CUE(ActivateGuessPhraseButton, "GAME_GUESS")
SOUNDS_CUE(GuessTimerDone, "GAME_OUTOFTURNS")
SOUNDS_CUE(CreatePhraseFail, "GAME_OUTOFTURNS")
SOUNDS_CUE(CreatePhraseGood, "GAME_SUBMITWORDGOOD")
SOUNDS_CUE(LetterSpinningStop, "GAME_LETTERSSPINNINGSTOP")

int Sounds_PartyAwardZoomIn(int)
{
    if (Overheard("PartyAwardZoomIn"))
        return 0;
    return Sounds_PlaySound("GAME_PARTYAWARDZOOMIN");
}

int Sounds_PartyAwardZoomOut(int)
{
    if (Overheard("PartyAwardZoomOut"))
        return 0;
    return Sounds_PlaySound("GAME_PARTYAWARDZOOMOUT");
}

int Sounds_LevelEndSignDismiss(int withStars)
{
    if (Overheard("LevelEndSignDismiss"))
        return 0;
    return Sounds_PlaySound(withStars ? "GAME_LEVELENDSIGNDISMISSWITHSTARS" : "GAME_LEVELENDSIGNDISMISS");
}

// Borrows the sound of GuessPhraseGood. The hook is tested first under this cue's own name, so it
// hears one cue and not a second one for the borrowed sound.
int Sounds_PartyPhraseRevealed()
{
    if (Overheard("PartyPhraseRevealed"))
        return 0;
    return Sounds_GuessPhraseGood();
}

// Crossed over: a letter landing plays the leave sounds and a letter leaving the land sounds.
int Sounds_FlyInPhraseLetterLand()
{
    if (Overheard("FlyInPhraseLetterLand"))
        return 0;
    return Sounds_PlayRandomBaseSound("GAME_FLYOUTPHRASELETTERLEAVE", 3);
}

int Sounds_FlyOutPhraseLetterLeave()
{
    if (Overheard("FlyOutPhraseLetterLeave"))
        return 0;
    return Sounds_PlayRandomBaseSound("GAME_FLYINPHRASELETTERLAND", 3);
}

// A silent cue: only a hook learns of it, and the result is 0 either way. The same holds for the
// three functions that follow.
int Sounds_FlyInPhraseLetterLaunch()
{
    Overheard("FlyInPhraseLetterLaunch");
    return 0;
}

int Sounds_FlyInPhraseLettersLaunch()
{
    Overheard("FlyInPhraseLettersLaunch");
    return 0;
}

int Sounds_LetterNotInPhrase()
{
    Overheard("LetterNotInPhrase");
    return 0;
}

int Sounds_LetterAlreadyRevealed()
{
    Overheard("LetterAlreadyRevealed");
    return 0;
}

int Sounds_FireworkExplode()
{
    if (Overheard("FireworkExplode"))
        return 0;
    return Sounds_PlayRandomBaseSound("GAME_FIREWORKEXPLODE", 3);
}

int Sounds_FireworkLaunch()
{
    if (Overheard("FireworkLaunch"))
        return 0;
    // Flips at each launch and returns while true, so the first launch is silent, the second is
    // heard, the third silent and so on. Launches taken by the hook do not flip it.
    static bool s_bToggle = false;
    s_bToggle = !s_bToggle;
    if (s_bToggle)
        return 0;
    return Sounds_PlayRandomBaseSound("GAME_FIREWORKLAUNCH", 3);
}

int Sounds_StarRating(int stars)
{
    if (Overheard("StarRating"))
        return 0;
    return Sounds_PlayBaseSound("GAME_STARRATING", stars);
}

// Works on the sound object itself because the fade needs it: the sound starts at the master
// volume and sinks to 0 over 3500 ms.
int Sounds_LettersSpinning()
{
    if (Overheard("LettersSpinning"))
        return 0;
    CSound* sound = FindSound("GAME_LETTERSSPINNING");
    if (!sound)
        return 0;
    int played = sound->PlayBuf(Sounds_GetMasterVolume(), 0, 0, 1);
    sound->FadeBufVolume(0, 3500, 1);
    return played;
}

int Sounds_TickTock(int volume)
{
    if (Overheard("TickTock"))
        return 0;
    int master = Sounds_GetMasterVolume();
    // The master volume is a ceiling here, not a scale: with a master of 60, a volume of 80
    // becomes 60 while 40 stays 40. Values below zero become 0.
    if (volume > master)
        volume = master;
    if (volume < 0)
        volume = 0;
    // The sound is looked up first because its replay time is set on the object before it is
    // played by name.
    CSound* sound = FindSound("GAME_TICTOC");
    if (!sound)
        return 0;
    sound->SetNoReplayTime(0);
    return Sounds_PlaySoundEx("GAME_TICTOC", volume, 0);
}

// The volume depends on the gap since the last message, so a burst of messages stays quiet and one
// after a long pause is loud.
int Sounds_ChatMessageReceived()
{
    if (Overheard("ChatMessageReceived"))
        return 0;
    static DWORD s_dwLastTime = 0;
    DWORD now = GetTickCount();
    // Unsigned subtraction gives the right gap even when the tick count wraps round to zero. The
    // division drops fractions, so 2999 ms still counts as 2 seconds.
    DWORD seconds = (now - s_dwLastTime) / 1000;
    int volume = 100;
    // Up to 2 seconds gives 25, from 3 to 30 seconds the volume climbs from 25 to 100, and a
    // longer gap keeps the full 100.
    if (seconds <= 2)
        volume = 25;
    else if (seconds <= 30)
        volume = Utils_ScaleToRange(3, 30, 25, 100, (int)seconds);
    int played = Sounds_PlaySoundEx("GAME_CHATMESSAGERECEIVED", Sounds_ScaleVolumeToMaster(volume), -80);
    // Noted after each message, even if no sound could be played, so the next gap is measured from
    // this message and not from the last loud one.
    s_dwLastTime = now;
    return played;
}

int Sounds_ChatMessageFromSystem()
{
    if (Overheard("ChatMessageFromSystem"))
        return 0;
    return Sounds_PlaySoundPan("GAME_CHATMESSAGEFROMSYSTEM", -80);
}

int Sounds_PartyPlayerJoined()
{
    if (Overheard("PartyPlayerJoined"))
        return 0;
    return Sounds_PlaySoundPan("GAME_PARTYPLAYERJOINED", -80);
}

int Sounds_BigWordAward(int length)
{
    if (Overheard("BigWordAward"))
        return 0;
    CSoundMgr* sounds = SoundMgr();
    if (!sounds)
        return 0;
    // The fourth argument grows by 6 with each letter and is zero at four: a word of 4 gives 0,
    // one of 7 gives 18, and one shorter than 4 a negative value.
    return sounds->PlaySound("GAME_BIGWORDAWARD", Sounds_ScaleVolumeToMaster(100), 0, 6 * length - 24, 0);
}

// "MUSIC_TITLE" for 0, "MUSIC_PLAY<n>" otherwise.
static void FormatTrackName(char* out, size_t size, int n)
{
    if (n == 0)
        snprintf(out, size, "MUSIC_TITLE");
    else
        snprintf(out, size, "MUSIC_PLAY%i", n);
}

void Sounds_MusicTrack(int n, unsigned long ms)
{
    // Must come before g_nLastMusicTrack changes below, since that is how the old track is found.
    // It also means that the old music ends even when the new track cannot be loaded.
    Sounds_StopMusicTrack(ms);
    char name[64];
    FormatTrackName(name, sizeof(name), n);
    CSound* track = g_MusicLoader.LoadMusicFromRez(name, name);
    if (!track)
        return;
    // Starts at volume 1 and rises to the music volume over ms, while the old track fades out over
    // the same time.
    track->PlayBuf(1, 0, 0, 1);
    track->FadeBufVolume(g_nMusicVolume, (unsigned int)ms, 0);
    // Set only once the track has really started, so a failed load leaves g_nLastMusicTrack on the
    // previous track.
    g_nMusicTrack = n;
    g_nLastMusicTrack = n;
}

void Sounds_StopMusicTrack(unsigned long ms)
{
    char name[64];
    // Before any track has been started the number is 0, which names the title track.
    FormatTrackName(name, sizeof(name), g_nLastMusicTrack);
    if (CSound* track = FindSound(name)) {
        track->FadeBufVolume(0, (unsigned int)ms, 1);
        // A fade of no length only sets the volume and never stops the buffer, which would leave the
        // track looping unheard and keep the loader from ever unloading it.
        if (ms == 0 && track->GetBuffer())
            track->GetBuffer()->Stop();
    }
    // Queued by name whether or not the sound was found, so this does not depend on the fade
    // above.
    g_MusicLoader.QueueMusicForUnloading(name);
}

void Sounds_NextMusicTrack(unsigned long ms)
{
    g_nMusicTrack++;
    // Any number past the last play track goes back to 1. With one play track, title track 0 steps
    // to 1, track 1 steps to 2 and wraps to 1, and bonus track 2 steps to 3 and also ends at 1.
    if (g_nMusicTrack > kNumPlayTracks)
        g_nMusicTrack = 1;
    Sounds_MusicTrack(g_nMusicTrack, ms);
}

void Sounds_BonusMusicTrack(unsigned long ms)
{
    g_nMusicTrack = kBonusTrack;
    Sounds_MusicTrack(g_nMusicTrack, ms);
}

// Only chooses the number and starts nothing; the choice is heard once it is passed to
// Sounds_MusicTrack. The title and the bonus track are never drawn.
void Sounds_SetRandomMusicTrack()
{
    g_nMusicTrack = Qor_GetRandom(1, kNumPlayTracks);
}

int Sounds_GetInternalMusicTrackIndex()
{
    // The chosen track, which after Sounds_SetRandomMusicTrack may differ from the one still
    // playing.
    return g_nMusicTrack;
}
