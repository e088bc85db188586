// The game's command ids. Every action travels as a window command (message 273) posted to the game
// window with one of these ids and a parameter; the current screen sees it first, then the game
// manager. Message-box ids and button ids share the same number space, so they live here too: a box
// reports its result as kMessageBoxResultCommand with the box's id as parameter and the button in
// CMessageBoxState::m_nButtonPressed. Screen ids are in game/shell/StateMgr.h.
//
// Several developers add ids here: keep one id per line, in numeric order within each group.
#pragma once

// Buttons of message boxes and dialogs; a box's OK/Cancel/Yes/No answer is one of these.
enum {
    MB_ONLINESUPPORT = 42031,
    MB_OK = 42032,
    MB_CANCEL = 42033,
    MB_NEXT = 42034,
    MB_BACK = 42035,
    MB_YES = 42036,
    MB_NO = 42037,
    MB_MOREGAMES = 42101,
    MB_DLGNOTHANKS = 42102,
    MB_DLGSUBMIT = 42103,
    MB_SEND = 42120,
    MB_CONTINUEGAME = 42121,
    MB_NEWGAME = 42122,
};

// The command a closed box posts, with its id as parameter.
const int kMessageBoxResultCommand = 42045;

// Commands of the menu, the game manager and the front-end screens.
enum {
    CMD_CODE_TITLE = 40001, // typed code: switch to the title
    CMD_QUIT = 40002, // quit (asks first during play)
    CMD_NEW_GAME = 40005, // start a new game in g_nPlayMode
    CMD_ABOUT = 40007, // the about box
    CMD_TOGGLE_FULLSCREEN = 40009, // between windowed and full screen
    CMD_ADD_SCORE = 40010, // play screen: add the parameter to the score (level-end bonus)
    CMD_SELECT = 40011, // ask for the SELECT screen, which has no class (refused)
    CMD_GOTO_TITLE = 40012, // switch to the title
    CMD_PLAY_QUIT_DIALOG = 40013, // play screen: open the quit dialog
    CMD_OPTIONS = 40014, // open the options dialog
    CMD_PLAY_MENU = 40019, // play screen: open the in-game menu
    CMD_END_GAME = 40020, // end the running game (asks first outside Party)

    CMD_PLAY_SUBSTATE = 42021, // play screen: change of play sub-state; param = the sub-state
    CMD_SET_STATE = 42023, // switch to the screen whose id is the parameter
    CMD_DEV_MODE = 42039, // typed code: toggle developer mode
    CMD_PUSH_MENU = 42047, // push the in-game menu (MENU)
    CMD_MENU_ENDGAME = 42048, // in-game menu buttons
    CMD_MENU_QUITCONFIRM = 42049,
    CMD_MENU_HOWTOPLAY = 42050,
    CMD_MENU_OPTIONS = 42051,
    CMD_MENU_RESUME = 42052,
    CMD_MENU_RESULT = 42053, // the in-game menu closed; param = its button
    CMD_OPTIONS_RESULT = 42054, // the options dialog closed; param = its button
    CMD_OPTIONS_FULLSCREEN_OFF = 42055, // options dialog check boxes (off / on)
    CMD_PUSH_OPTIONS = 42057, // push OPTIONS
    CMD_REPAINT = 42059, // repaint the current screen
    CMD_HELP = 42060, // help (F1): the how-to-play pages
    CMD_OPTIONS_FULLSCREEN_ON = 42061,
    CMD_SHOW_TEXT = 42063, // a plain box whose text's address is the parameter (in-process only)
    CMD_SCORENAME_RESULT = 42066, // the score-name dialog closed; param = its button
    CMD_PUSH_SCORENAME = 42069, // push SCORENAME
    CMD_SET_SCORES = 42070, // switch to SCORES
    CMD_SCORES_MENU = 42075, // high-score screen: back to the title
    CMD_REPAINT_GDI = 42076, // repaint and show the system drawing surface
    CMD_SHOW_QNF_MESSAGE = 42077, // a plain box with the language string named by g_sQnfMsgID
    CMD_TITLE_UNLESS_CURRENT = 42080, // switch to the title unless it is current
    CMD_EMAILCAPTURE_RESULT = 42085, // the newsletter dialog closed; param = its button
    CMD_EMAILCAPTURE = 42086, // open the newsletter dialog
    CMD_MORE_GAMES = 42094, // check the connection, then open the more-games link
    CMD_NETCHECK_RESULT = 42097, // the connection-check dialog closed; param = its button
    CMD_NONET_RESULT = 42098, // the no-connection dialog closed; param = its button
    CMD_RECORDS_ONLINE_OFF = 42099, // score-name dialog: on-line check box cleared / set
    CMD_RECORDS_ONLINE_ON = 42100,
    CMD_PASTE = 42104, // paste the clipboard into the focused text entry
    CMD_SET_CLOSING = 42106, // set the game window's closing flag
    CMD_CLEAR_CLOSING = 42107, // clear the game window's closing flag
    CMD_SOUND_SLIDER_PRESS = 42112, // options dialog sliders
    CMD_SOUND_SLIDER_RELEASE = 42113,
    CMD_SOUND_SLIDER_DRAG = 42114,
    CMD_MUSIC_SLIDER_PRESS = 42115,
    CMD_MUSIC_SLIDER_RELEASE = 42116,
    CMD_MUSIC_SLIDER_DRAG = 42117,
    CMD_PLAY_PING = 42130, // play screen: sends CMD_PLAY_SWALLOWED at once
    CMD_PLAY_SWALLOWED = 42131,
    CMD_OPTIONS_CLEAR_RECORDS = 42162, // options dialog: the clear-records button
    CMD_OPTIONS_NOSERVER_ON = 42163, // options dialog: no on-line high-score server on / off
    CMD_OPTIONS_NOSERVER_OFF = 42164,
    CMD_NOCOMM_RESULT = 42166, // the no-communication box closed (handled by nothing)
    CMD_SET_PLAY = 42167, // switch to PLAY
    CMD_CREATE_MENU = 42186, // phrase-creation screen buttons
    CMD_CREATE_SUBMIT = 42187,
    CMD_CREATE_CLEAR = 42188,
    CMD_MORE_POWERUPS = 42192, // typed code: toggle extra power-ups
    CMD_TITLE_PLAY = 42193, // title screen: Play
    CMD_OPTIONS_ALWAYSDOWNLOAD_OFF = 42195, // options dialog check boxes (off / on)
    CMD_OPTIONS_ALWAYSDOWNLOAD_ON = 42196,
    CMD_OPTIONS_NEVERDOWNLOAD_OFF = 42197,
    CMD_OPTIONS_NEVERDOWNLOAD_ON = 42198,
    CMD_HOWTOPLAY_RESULT = 42200, // the how-to-play pages closed; param = the button
    CMD_TIPS_PREVIOUS = 42204, // how-to-play pages
    CMD_TIPS_CLOSE = 42205,
    CMD_TIPS_NEXT = 42206,
    CMD_OPTIONS_TIPS_OFF = 42207, // options dialog check boxes (off / on)
    CMD_OPTIONS_TIPS_ON = 42208,
    CMD_SHOW_TEXT2 = 42210, // as CMD_SHOW_TEXT

    CMD_PLAY_SET_SUBSTATE = 43034, // play screen: SetSubState(param)
    CMD_PLAY_LEAVE_INTRO = 43035, // play screen: SetSubState(5)
    CMD_COUNTER_DONE = 43036, // a score counter reached its total; param = its type
    CMD_MENU_NOTHING = 43039, // menu item taken by the play screen without effect
    CMD_MENU_UNUSED = 43041, // menu item no screen or manager handles
    CMD_LOAD_GAME = 43042, // continue the saved game; param = play mode
    CMD_MENU_UNUSED2 = 43063, // in-game menu: accepted, posted by no button
    CMD_PLAY_DELAY_SUBSTATE = 43067, // play screen: delayed sub-state = param in 500 ms
    CMD_TITLE_CONTINUE = 43078, // title screen: continue the saved game
    CMD_MINIMIZE = 43079, // play screen: minimise the window
    CMD_PLAY_CLOSE = 43080, // play screen (full screen): the quit question
    CMD_PUSH_DOWNLOAD = 43081, // push DOWNLOAD
    CMD_LOADGAME_ERROR = 43090, // show the "ERROR_LOADGAME" box
    CMD_PLAY_LEVEL_DONE = 43142, // play screen: leave sub-state 2 for 8

    CMD_ADD_ONE_TOKEN = 44049, // Strategy: one token
    CMD_RELEASE_DEBUG = 44056, // typed code: toggle the release-debug display
    CMD_MODE_CLASSIC = 44057, // mode dialog buttons
    CMD_MODE_STRATEGY = 44058,
    CMD_MODE_PARTY = 44059,
    CMD_CODE_TOKENS = 44060, // typed code: 20 tokens in Strategy
    CMD_TIP_RESUME = 44066, // pop-up tip dialog buttons
    CMD_TIP_DISABLE = 44067,
    CMD_SHOW_TIP_DIALOG = 44068, // show the pending pop-up tip as a dialog
    CMD_USERNAME_RESULT = 44069, // the profile-name dialog closed; param 44070 or MB_CANCEL
    CMD_USERNAME_DONE = 44070, // parameter: a profile was chosen or made (also the party dialogs' accept)
    CMD_USERLIST_ACCEPT = 44071, // profile-list buttons
    CMD_USERLIST_DELETE = 44072,
    CMD_USERLIST_NEW = 44073,
    CMD_USERLIST_RESULT = 44074, // the profile list closed; param = its button
    CMD_CHANGE_PROFILE = 44075, // title screen: open the profile list
    CMD_QUIT_TO_TITLE = 44088, // quit dialog buttons
    CMD_QUIT_TO_DESKTOP = 44089,
    CMD_MENU_QUIT = 44092, // in-game menu buttons
    CMD_MENU_REENABLE_TIPS = 44093,
    CMD_CODE_FPS = 44094, // typed codes: frame-rate line, blitter choice
    CMD_CODE_BLIT_AUTO = 44095,
    CMD_CODE_BLIT_0 = 44096,
    CMD_CODE_BLIT_1 = 44097,
    CMD_CODE_BLIT_3 = 44098,
    CMD_CODE_BLIT_4 = 44099,
    CMD_CODE_FINISH_LEVEL = 44204, // typed codes: finish the level, jump to the end
    CMD_CODE_END = 44205,
    CMD_ADD_TOKEN = 44209, // Strategy: a token power-up landed
    CMD_SUB_SCORE = 44210, // play screen: the score less param, never below zero
    CMD_TITLE_CREATE = 44221, // title screen: phrase creation

    CMD_CODE_NOTHING = 45021, // typed code that no handler takes
    CMD_METER_FULL = 45022, // guess meter full (swallowed)
    CMD_EXTRA_TURN = 45023, // a free turn landed
    CMD_GUESS_RESULT = 45024, // the guess dialog closed; param = its button
    CMD_SUBMIT_WORD = 45025, // mode managers -> play screen: submit the chain
    CMD_POINTS_AT_METER = 45026, // a word's points reached the guess meter; param = points
    CMD_CODE_ANY_WORD = 45027, // typed code: accept any word
    CMD_FINAL_GUESS = 45028, // the final guess
    CMD_SHUFFLE = 45029, // shuffle the grid
    CMD_OPEN_GUESS = 45030, // open the guess dialog
    CMD_OPEN_VOWEL = 45031, // open the vowel dialog
    CMD_SHOW_BEST_WORD = 45032, // show the best word
    CMD_PHRASE_HINT = 45033, // a phrase hint
    CMD_METER_ADD = 45034, // the meter flash ended; param = points
    CMD_OUT_OF_TOKENS = 45035, // Strategy: out of tokens, the final guess
    CMD_VOWEL_A = 45036, // vowel dialog buttons
    CMD_VOWEL_E = 45037,
    CMD_VOWEL_I = 45038,
    CMD_VOWEL_O = 45039,
    CMD_VOWEL_U = 45040,
    CMD_VOWEL_Y = 45041,
    CMD_VOWEL_BOUGHT = 45042, // a vowel was bought; pay for it
    CMD_LEVEL_SIGN_GONE = 45043, // the level-end sign has left
    CMD_THEME_NEXT = 45046, // theme arrows
    CMD_THEME_PREVIOUS = 45047,
    CMD_CODE_BEST_WORD = 45048, // typed code: find and select the best word
    CMD_SEAT_BASE = 45070, // party seat buttons: 45070 + slot (control ids)
    CMD_TITLE_PLAY_PACK = 45080, // title screen: play a phrase pack from a file
    CMD_START_PACK = 45082, // start the chosen phrase pack
    CMD_CATEGORY_FIRST = 45083, // phrase-creation categories 45083..45097
    CMD_CATEGORY_LAST = 45097,
    CMD_SHOW_TIP_SPRITE = 45102, // show the pending tip as a hint picture
    CMD_SHOW_TIP_SIGN = 45103, // show the pending tip as a sign
    CMD_TIP_SIGN_OK = 45104, // the tip sign's buttons
    CMD_TIP_SIGN_OFF = 45105,
    CMD_MUSIC_OFF = 45106, // the no-music button switched on / off
    CMD_MUSIC_ON = 45107,
    CMD_CHAT_SEND = 45109, // party chat: send the text
    CMD_CHAT_TOGGLE = 45110, // party chat: toggle (its button when chat is on)
    CMD_CHAT_YESCHAT = 45111, // the chat button shown while chat is off
    CMD_JOIN_AVATAR_PREVIOUS = 45112, // lobby buttons
    CMD_JOIN_AVATAR_NEXT = 45113,
    CMD_JOIN_JOIN = 45114,
    CMD_JOIN_HELP = 45115,
    CMD_JOIN_MAINMENU = 45116,
    CMD_JOIN_ADDEMAIL = 45117,
    CMD_JOIN_RETRIEVESTATS = 45118,
    CMD_JOIN_GAMECODE = 45119,
    CMD_PARTY_DISCONNECTED = 45121, // show the party-disconnected box
    CMD_UNMUTE_FIRST = 45125, // party: unmute the player in slot id - 45125 (45125..45128)
    CMD_UNMUTE_LAST = 45128,
    CMD_MUTE_FIRST = 45130, // party: mute the player in slot id - 45130 (45130..45133)
    CMD_MUTE_LAST = 45133,
    CMD_MODE_CONTINUE = 45145, // mode dialog: continue the saved game
    CMD_START_LIFESTATS = 45146, // party entry: fetch the life statistics / ask for an id
    CMD_FINISH_LIFESTATS = 45147,
    CMD_START_QORID = 45148,
    CMD_FINISH_QORID = 45149,
    CMD_MIN_WORD_LENGTH = 45150, // a too-short chain was submitted the first time
    CMD_GAMECODE_RESULT = 45151, // party dialogs closed; param = 44070 when accepted
    CMD_ADDEMAIL_RESULT = 45152,
    CMD_GETSTATS_RESULT = 45153,
    CMD_PARTY_ERROR = 45154, // show the party connection's last error
    CMD_CHAT_FASTCHAT = 45156, // party chat: open fast chat
    CMD_CHAT_CLEAR = 45157, // party chat: clear the panel
    CMD_PARTY_SIMULATE_LOST = 45158, // party: take the lost-connection path
    CMD_PUSH_WORKINGADDEMAIL = 45159, // push the online working screens
    CMD_PUSH_WORKINGGENERATEQORID = 45160,
    CMD_PUSH_WORKINGGETSTATS = 45161,
    CMD_PUSH_WORKINGJOINGAME = 45162,
    CMD_PUSH_WORKINGSENDRECOVERYEMAIL = 45163, // the title screen takes it as its saved-game warning
    CMD_TELL_FRIEND = 45165, // open the tell-a-friend form
    CMD_TELLFRIEND_RESULT = 45166, // the tell-a-friend form was sent
    CMD_JOIN_QUESTION = 45167, // lobby: about moving the ID
    CMD_MSG_ADDEMAIL_SUCCESS = 45168, // lobby message boxes
    CMD_MSG_RECOVEREMAIL_SUCCESS = 45169,
    CMD_MSG_PARTY_COMM_ERROR = 45170,
    CMD_MSG_LIFESTATS_ERROR = 45171,
    CMD_MSG_PARTY_LAST_ERROR = 45172,
    CMD_STAR_LANDED = 45173, // a star landed on the phrase board
    CMD_PUSH_WORKINGTELLAFRIEND = 45174,
    CMD_TELLFRIEND_SENT = 45175, // mail sent: the success sound
    CMD_TELLFRIEND_BAD_VALUES = 45176, // tell-a-friend error boxes
    CMD_TELLFRIEND_COMM_ERROR = 45177,
    CMD_TELL_WRONG_GUESS = 45178, // the box that says a guess was wrong, once its cost shows
    CMD_MSG_LIFESTATS_NOT_REFRESHED = 45179, // the lobby shows its own count of a party's rounds
};

// Message-box ids the game manager and the screens open (each comes back as the parameter of
// kMessageBoxResultCommand).
enum {
    BOX_QUIT_CONFIRM = 42046,
    BOX_END_CONFIRM = 42058,
    BOX_INFO = 42064,
    BOX_CLEAR_RECORDS = 42165,
    BOX_DELETE_PROFILE = 44076,
    BOX_PROFILES_FULL_OR_ONE = 44077,
    BOX_PACK_OVERWRITE = 45081,
    BOX_ALL_PACK_PLAYED = 45100,
    BOX_PACK_GAMEOVER = 45101,
    BOX_PARTY_DISCONNECTED = 45120,
    BOX_PARTY_ERROR = 45155,
    BOX_SAVEGAME_WARNING = 45164,
    BOX_LOADGAME_FAILED = 43091, // "ERROR_LOADGAME": its OK starts a new game
};

// Game commands: the vocabulary between the play screen's buttons, the level-end signs and the mode
// managers (CModeMgr::OnGameCommand).
enum {
    GCMD_SUBMIT_WORD = 50001,
    GCMD_WORD_ACCEPTED = 50002,
    GCMD_SHUFFLE = 50003,
    GCMD_BIG_WORD = 50004,
    GCMD_PHRASE_HINT = 50005,
    GCMD_BUY_VOWEL = 50006,
    GCMD_GUESS = 50007,
    GCMD_FINAL_GUESS = 50008,
    GCMD_LEVEL_BONUS = 50009,
    GCMD_BONUS_SIGN = 50010,
};
