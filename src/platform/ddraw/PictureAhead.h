// Pictures decoded ahead of need on a worker thread: a screen about to come (the play screen, while
// the mode screen waits for the player's choice) hands over the bytes of the PNG pictures it will
// read first, and when the loop then makes their surfaces the decoding is already done, so the
// frames do not stop while it is. A picture is known by its bytes (their length and a hash of
// them), whatever buffer they are read into again.
#pragma once
#include <memory>
#include <vector>

#include "std/FixedTypes.h"

class CxImage;

namespace picahead {

// Queues a copy of a PNG file's bytes to be decoded on the worker (started on the first call).
void Queue(std::vector<BYTE> bytes);
// The picture of those bytes, decoded ahead; null when they were never queued or are not decoded
// yet (then they are taken off the queue, or what the worker makes of them is dropped, and the
// caller decodes them itself: it never waits for the worker). The caller owns what it gets; each
// copy queued is taken once.
std::unique_ptr<CxImage> Take(const BYTE* data, DWORD size);
// Drops what is queued and what was decoded and not taken (the picture under way is dropped when done).
void Clear();
// How many pictures are decoded and not taken yet (for tests).
int Decoded();

} // namespace picahead
