// Every sound the game makes for an event goes through one "Sounds_" function named after the event,
// so screens and game logic never spell sound names themselves: each picks the engine sound (the
// archive folder GAME_SOUNDS, loaded under names beginning "GAME_"), its variant, volume and pan. The
// music functions start, stop and switch the looping music tracks through the music loader. Each
// returns the sound manager's result (0 when nothing played); callers may ignore it.
#pragma once

// The index of the last track started (0 at program start); the current index, g_nMusicTrack, is
// with the shell's globals because the options and the saved game keep it.
extern int g_nLastMusicTrack;

// While set, every cue (not the music) hands its name, the function's without "Sounds_", to this
// hook in place of playing anything, so tests of the game hear which cues happen without an engine.
extern void (*g_tapSoundCue)(const char* cue);

// Building blocks.
int Sounds_PlaySound(const char* name);
// Volume 0..100, pan -100 (left) to 100 (right); no pitch change, no loop.
int Sounds_PlaySoundEx(const char* name, int volume, int pan);
int Sounds_PlaySoundPan(const char* name, int pan);
// The sound named name followed by n ("GAME_STARRATING3").
int Sounds_PlayBaseSound(const char* name, int n);
// One of the variants name1 .. name<count>, drawn at random.
int Sounds_PlayRandomBaseSound(const char* name, int count);
// The engine's master volume of the effects; noEngine while there is no sound manager.
int Sounds_GetMasterVolume(int noEngine = 0);
// v (1..100) as a share of the master volume: 100 gives the master volume, 1 or less gives 1.
int Sounds_ScaleVolumeToMaster(int v);
// The same against the music volume option.
int Sounds_ScaleMusicVolumeToMaster(int v);

// Cues that play "GAME_" and their name in upper case.
int Sounds_ButtonClick();
int Sounds_BadClick();
int Sounds_DialogPopup();
int Sounds_GameplayTip();
int Sounds_PopupTip();
int Sounds_Bad();
int Sounds_Good();
int Sounds_Tick();
int Sounds_Cheat();
int Sounds_NumberCounterTick();
int Sounds_GameOver();
int Sounds_TokenAdd();
int Sounds_TokenAddFromPowerup();
int Sounds_TokenSpent();
int Sounds_LevelEndSignFadeOut();
int Sounds_LevelEndBonusSignZoomIn();
int Sounds_LevelEndBonusSignAward();
int Sounds_LevelEndFanfare();
int Sounds_SubmitWordFail();
int Sounds_SubmitWordGood();
int Sounds_SubmitWordSpecial();
int Sounds_RevealPhraseLetter();
int Sounds_StarLandOnPhraseLetter();
int Sounds_SelectLetter();
int Sounds_GuessPhraseFail();
int Sounds_GuessPhraseGood();
int Sounds_ShuffleLetters();
int Sounds_OutOfTurns();
int Sounds_ExtraTurnAwarded();
int Sounds_GuessMeterFlash();
int Sounds_GuessMeterFlashTop();
int Sounds_GuessMeterFlashFull();
int Sounds_GuessMeterRise();
int Sounds_GameOverSignUp();
int Sounds_GameOverSignDown();
int Sounds_NewRoundGo();
int Sounds_TruncateWord();
int Sounds_FinalGuessPhrase();
int Sounds_VowelNo();
int Sounds_VowelYes();
int Sounds_GivePhraseHint();
int Sounds_PlayContinue();
int Sounds_PlayClassic();
int Sounds_PlayStrategy();
int Sounds_PlayParty();
int Sounds_LetterTrackerGlow();
int Sounds_LetterTrackerGlowNone();
int Sounds_BonusPointsAwarded();
int Sounds_MatchZoomIn();
int Sounds_MatchFlyOut();
int Sounds_MatchFadeOut();
int Sounds_PopupTipSignSlideIn();
int Sounds_PopupTipSignSlideStop();
int Sounds_PopupTipSignFadeOut();
int Sounds_ChatMessageSent();
int Sounds_PartyClickToContinue();
int Sounds_PartyAutoContinueWarning();
int Sounds_WorkingDialog();
// The award's number does not change the sound.
int Sounds_PartyAwardZoomIn(int award);
int Sounds_PartyAwardZoomOut(int award);

// Cues with sounds of other names, variants or manners.
int Sounds_LevelEndSignSlideIn();
int Sounds_LevelEndSignSlideOut();
int Sounds_LevelEndSignSlideInStop();
int Sounds_LevelEndSignDismiss(int withStars);
int Sounds_GameOverSignSlideIn();
int Sounds_GameOverSignSlideInStop();
int Sounds_GameOverSignSlideOut();
int Sounds_GameOverSignFadeOut();
int Sounds_ActivateGuessPhraseButton();
int Sounds_GuessTimerDone();
int Sounds_CreatePhraseFail();
int Sounds_CreatePhraseGood();
int Sounds_PartyPhraseRevealed();
int Sounds_FlyInPhraseLetterLand();
int Sounds_FlyOutPhraseLetterLeave();
// These events are silent.
int Sounds_FlyInPhraseLetterLaunch();
int Sounds_FlyInPhraseLettersLaunch();
int Sounds_LetterNotInPhrase();
int Sounds_LetterAlreadyRevealed();
int Sounds_FireworkExplode();
// Only every second launch is heard, so a volley does not drown the explosions.
int Sounds_FireworkLaunch();
int Sounds_StarRating(int stars);
// A looping whirr that fades away over 3.5 s.
int Sounds_LettersSpinning();
int Sounds_LetterSpinningStop();
// The countdown tick at a volume clamped to 0..master; ticks may follow each other at once.
int Sounds_TickTock(int volume);
// Quiet when messages come quickly, louder after a pause of up to 30 s; from the left.
int Sounds_ChatMessageReceived();
int Sounds_ChatMessageFromSystem();
int Sounds_PartyPlayerJoined();
// Higher the longer the word: length 4 plays at the normal pitch, each letter 6 percent more.
int Sounds_BigWordAward(int length);

// Music. Index 0 is the title track "MUSIC_TITLE", n >= 1 the track "MUSIC_PLAY<n>" (1 the normal
// play track, 2 the bonus track). The name is the track's archive path and its sound's name.
// Fades the last track out over ms and track n in from silence to the music volume; a track that
// does not load leaves both indices as they were.
void Sounds_MusicTrack(int n, unsigned long ms);
// Fades the last track out over ms, stopping it at the end, and queues it for unloading.
void Sounds_StopMusicTrack(unsigned long ms);
// There is one play track, so the next one is always track 1.
void Sounds_NextMusicTrack(unsigned long ms);
void Sounds_BonusMusicTrack(unsigned long ms);
// Picks the play track for the next game without playing it: always 1.
void Sounds_SetRandomMusicTrack();
int Sounds_GetInternalMusicTrackIndex();
