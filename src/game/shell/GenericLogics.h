// The reusable sprite behaviours screens, widgets and the puzzle attach to sprites by name: looping
// animations and idle holders, the alpha pulse of click prompts, flights along an arc or a straight
// line with an optional fading trail, pop-up hints, click-to-dismiss signs, blinking marks, a tile
// that fades in and becomes background, and a path follower. Each reads its parameters from the
// user slots of its object's logic record (LogicSlots) and keeps its deadlines on the game clock.
#pragma once

class CDynamic;

// A logic in the middle of a one-way sequence (a fade, a slide, a wait before one) notes it each
// frame, since a pause in such a sequence looks like rest; the frame takes the note (true when one
// was made since the last take) before it says its screen has come to rest.
void Logic_NoteSettling();
bool Logic_TakeSettling();

int DoNothing(CDynamic* object);
int DoNothingRemove(CDynamic* object); // removed at m_dwTime1
int AniCycle(CDynamic* object); // "GAME_CYCLE100" unless the sprite has an animation
int AniCycleRemove(CDynamic* object); // removed at m_dwTime1
int AlphaCycle(CDynamic* object); // opaque -> invisible -> opaque, 750 ms each way

// Along the projectile path in m_pUserData (owned) over m_dwTime1..m_dwTime2; m_nParam3 / m_nParam4
// run the frames forward / backward, m_nParam5 leaves a trail; posts the end command on arrival.
int FlyingObjectLogic(CDynamic* object);
// From (m_nUser2, m_nUser4) to (m_nUser3, m_nUser5) over m_dwTime1..m_dwTime2; m_nValue1 runs the
// frames, m_nValue2 fades out; posts the end command on arrival.
int DirectFlyingObjectLogic(CDynamic* object);

int PopupHintLogic(CDynamic* object);
int PopupStaticHintLogic(CDynamic* object);
int PopupCursorHintLogic(CDynamic* object);
int PopupPartyHintLogic(CDynamic* object);

int AniAlphaForwardLogic(CDynamic* object);
int SignLogic(CDynamic* object);
int FadeInOutSignLogic(CDynamic* object); // fades in over m_dwTime1..m_dwTime2
int AttentionFlashLogic(CDynamic* object); // 750 ms hidden, 250 ms shown
int AttentionContinueFlashLogic(CDynamic* object); // 1250 ms shown, 250 ms hidden
int FlashLogic(CDynamic* object); // the engine's flashing with the short off phase
int TileFadeInLogic(CDynamic* object); // then painted into the pages as background
int AlphaTrailLogic(CDynamic* object);
// Along the path in m_pUserData (owned when bit 0 of m_nUser1 is set) until m_dwTime1.
int GenericQorFuncBaseTXYLogic(CDynamic* object);
