// What the party code takes from the game shell that it may not include: the install GUID the shell
// keeps with its options (the version, language and region texts are in ScoresShellSeam.h).
#pragma once

extern char g_sAppGuid[64];
