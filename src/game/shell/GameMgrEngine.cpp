// The engine's set-up as the game starts: the display's restoration handler, the sound's volume and
// device quirks, the decoders, and the game's named logics. The logic registry (Logics.h) sees the
// screens' logic bodies, so the manager's own file leaves it to this one.
#include "game/shell/GameMgr.h"

#include <strings.h>

#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/SoundMgr.h"
#include "platform/dsound/DirectSoundStream.h"
#include "game/kit/QorOggVorbisDecoderKez32.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSystem.h"
#include "game/shell/Logics.h"
#include "game/shell/QorJuxDirectSurfCustomImageDecoder.h"

void CGameMgr::SetUpEngine()
{
    // Engine set-up.
    g_Kez.SetRestorationHandler(RestorationHandler);
    g_Kez.GetImageMgr()->SetSourceColorKeyForBitDepth(255, 0, 255);
    CSoundMgr* sounds = g_Kez.GetSoundMgr();
    sounds->SetMasterVolume(g_nTempEffectsVol);
    if (g_bDisableAllAudio) {
        Utils_LogTrace("All audio is disabled.\n");
        sounds->SetSoundOff();
    } else if (CDirectSoundMgrStreamRez* ds = g_Kez.GetDirectSoundMgr()) {
        const char* device = ds->GetDeviceName();
        if (device)
            Utils_LogTrace("Sound Device Name is %s\n", device);
        else
            Utils_LogTrace("Sound Device Name is NULL\n");
        if (g_bDisableFreqControl || (device && !strcasecmp(device, "Emu10k1m.sys"))) {
            Utils_LogTrace("Frequency control is disabled.\n");
            ds->SetDisableControlFrequency(true);
        }
    }

    // Decoder plug-ins.
    g_pOggVorbisDecoder = new CQorOggVorbisDecoderKez32;
    sounds->AddSoundFormat(g_pOggVorbisDecoder);
    g_pQorJuxDirectSurfCustomImageDecoder = new CQorJuxDirectSurfCustomImageDecoder;
    g_Kez.GetImageMgr()->AddCustomImageFormat(g_pQorJuxDirectSurfCustomImageDecoder);
    Utils_LogTrace("Decoders registered\n");

    // Named sprite logics.
    AddLogics(&g_Kez);
    Utils_LogTrace("Logics registered\n");
}
