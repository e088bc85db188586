// The end of a won level: the bonus sign that zooms in, the level-end sign that slides up with the
// mode's summary, the gold stars, the five-star strip with which the player rates the phrase, and
// the click-to-continue prompt. A click (or the space bar) rates the phrase, slides the sign out and
// tells the play screen to start the next level (command 45043). The logics are registered by name.
#pragma once

class CDynamic;

enum {
    SPRITEID_BONUSSIGN = 602,
    SPRITEID_RATINGSTARS = 603,
    SPRITEID_GOLDSTARS = 604,
    SPRITEID_LEVELPROMPT = 901,
    SPRITEID_PARTYWARNING = 908,
    SPRITEID_SERVERDATASIGN = 909,
    SPRITEID_SERVERDATALIGHTS = 910,
};

// The level-end sign's states other code sets or tests.
enum {
    LEVELEND_SLIDEUP = 18001,
    LEVELEND_SLIDINGIN = 18002,
    LEVELEND_SLIDEOUT = 18005,
    LEVELEND_SLIDINGOUT = 18006,
    LEVELEND_BONUS = 18009,
    LEVELEND_REQUEST_GOFAST = 18013,
    LEVELEND_REQUEST_FADING = 18014,
};

// What the sign asks of a party round. The round manager registers it while it runs; without it
// the sign behaves as if the next round had started, so a party sign never waits for nothing.
struct PartyLevelHooks_struct {
    bool (*IsContinueLevel)(); // the server has started the next round
    bool (*IsAutoContinue)(); // the server warned that the next round starts soon
    bool (*IsHosedLevel)(); // the round ended out of step with the server
    int (*GetNumValidPlayers)();
    bool (*ClickToContinueLevel)(); // tells the server this player is ready
};
extern const PartyLevelHooks_struct* g_pPartyLevelHooks;

int LevelEndSignLogic(CDynamic* object);
int LevelEndRatingLogic(CDynamic* object);
int LevelStarLogic(CDynamic* object);
int LevelEndBonusSignLogic(CDynamic* object);
int LevelRequestServerDataSign(CDynamic* object);

// Adds count gold stars, each first waiting delay ms; returns count.
int LevelAddStars(int count, unsigned long delay);
// Stars that have not started vanish; running ones vanish when their flight ends.
void LevelStopStars();
void LevelRemoveAllSprites();
void LevelAddRequestServerDataSign();
void LevelRemoveRequestServerDataSign(bool now);

// Whether the level's end is still on its way: the bonus sign before it glows, or the level-end
// sign before it stands with its prompt (coming, sliding, waiting between, or going). Standing
// for the click, or a party sign waiting for the other players, it is at rest.
bool LevelEndIsSettling();

// The rating under the pointer when the sign was dismissed (0 = not rated), 0..5.
int LevelGetRating();
