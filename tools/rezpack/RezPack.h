// rezpack's packer: turns a folder tree into the bytes of a REZ archive that the game's archive
// reader opens, its folders becoming directories and its files typed items.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Packs folder into out. title goes into the header (at most 60 characters are kept). Returns false
// with a message naming the offending path when a name could not be found by the reader, two names
// would become one, a file cannot be read or the archive would pass 4 GiB.
bool RezPackFolder(
    const std::string& folder, const std::string& title, std::vector<uint8_t>* out, std::string* error);

// Packs folder into the file outFile, written to a temporary file beside it and renamed, so a failed
// run never leaves half an archive. The title is the output file's name without its extension.
bool RezPackToFile(const std::string& folder, const std::string& outFile, std::string* error);
