// The DirectSound records, flags and result codes the game's sound layer is written against. The
// records keep their Windows layouts, so a wave format copied out of a WAV file or handed between the
// managers is the same 18 bytes everywhere.
#pragma once
#include "platform/win/WinTypes.h"

#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");

struct _DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
};

struct _DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};
static_assert(sizeof(_DSBCAPS) == 20, "DSBCAPS is 20 bytes");

struct _DSCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwMaxHwMixingStaticBuffers;
    DWORD dwMaxHwMixingStreamingBuffers;
    DWORD dwFreeHwMixingAllBuffers;
    DWORD dwFreeHwMixingStaticBuffers;
    DWORD dwFreeHwMixingStreamingBuffers;
    DWORD dwMaxHw3DAllBuffers;
    DWORD dwMaxHw3DStaticBuffers;
    DWORD dwMaxHw3DStreamingBuffers;
    DWORD dwFreeHw3DAllBuffers;
    DWORD dwFreeHw3DStaticBuffers;
    DWORD dwFreeHw3DStreamingBuffers;
    DWORD dwTotalHwMemBytes;
    DWORD dwFreeHwMemBytes;
    DWORD dwMaxContigFreeHwMemBytes;
    DWORD dwUnlockTransferRateHwBuffers;
    DWORD dwPlayCpuOverheadSwBuffers;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
static_assert(sizeof(_DSCAPS) == 96, "DSCAPS is 96 bytes");

typedef _DSBUFFERDESC DSBUFFERDESC;
typedef _DSBCAPS DSBCAPS;
typedef _DSCAPS DSCAPS;

const WORD WAVE_FORMAT_PCM = 1;

// Results: 0 success, otherwise the negated error number.
const HRESULT DS_OK = 0;
const HRESULT DSERR_GENERIC = -1;
const HRESULT DSERR_UNSUPPORTED = -2;
const HRESULT DSERR_ALLOCATED = -10;
const HRESULT DSERR_CONTROLUNAVAIL = -30;
const HRESULT DSERR_INVALIDPARAM = -50;
const HRESULT DSERR_INVALIDCALL = -51;
const HRESULT DSERR_PRIOLEVELNEEDED = -70;
const HRESULT DSERR_BADFORMAT = -100;
const HRESULT DSERR_OUTOFMEMORY = -108;
const HRESULT DSERR_NODRIVER = -120;
const HRESULT DSERR_NOAGGREGATION = -130;
const HRESULT DSERR_BUFFERLOST = -150;
const HRESULT DSERR_OTHERAPPHASPRIO = -160;

// Buffer capability flags.
const DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
const DWORD DSBCAPS_STATIC = 0x2;
const DWORD DSBCAPS_LOCHARDWARE = 0x4;
const DWORD DSBCAPS_LOCSOFTWARE = 0x8;
const DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
const DWORD DSBCAPS_CTRLPAN = 0x40;
const DWORD DSBCAPS_CTRLVOLUME = 0x80;
const DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

// Device capability flags.
const DWORD DSCAPS_EMULDRIVER = 0x20;
const DWORD DSCAPS_SECONDARYMONO = 0x100;
const DWORD DSCAPS_SECONDARYSTEREO = 0x200;
const DWORD DSCAPS_SECONDARY8BIT = 0x400;
const DWORD DSCAPS_SECONDARY16BIT = 0x800;

const DWORD DSBPLAY_LOOPING = 0x1;

const DWORD DSBSTATUS_PLAYING = 0x1;
const DWORD DSBSTATUS_BUFFERLOST = 0x2;
const DWORD DSBSTATUS_LOOPING = 0x4;

// Cooperative levels.
const DWORD DSSCL_NORMAL = 1;
const DWORD DSSCL_PRIORITY = 2;

// Volumes and pans, in hundredths of a decibel.
const LONG DSBVOLUME_MAX = 0;
const LONG DSBVOLUME_MIN = -10000;
const LONG DSBPAN_LEFT = -10000;
const LONG DSBPAN_CENTER = 0;
const LONG DSBPAN_RIGHT = 10000;
