// Conversions between UTF-8, UTF-16 and UTF-32 for the game's text: typed names, strings handed to
// and from the platform, and the UTF-8 the text renderer draws. Every function converts a
// zero-terminated source into a caller buffer of capacity units (bytes, 16-bit or 32-bit units).
#pragma once

enum ConversionFlags {
    // Ill-formed input (a lone surrogate, a value past U+10FFFF) fails the conversion.
    strictConversion = 0,
    // Such values become U+FFFD and the conversion goes on. Malformed UTF-8 fails in both modes.
    lenientConversion
};

// Each clears the whole output buffer, converts up to the source's terminator into at most
// capacity - 1 units (the last unit stays 0), and returns true only when the whole source
// converted. On running out of room, a sequence cut short at the end of the source, or (strict)
// ill-formed input, it returns false with the units converted before the stop, terminated.
bool QorConvertUTF8ToUTF16(const char* src, unsigned short* dst, int capacity, ConversionFlags flags);
bool QorConvertUTF8ToUTF32(const char* src, unsigned long* dst, int capacity, ConversionFlags flags);
bool QorConvertUTF16ToUTF8(const unsigned short* src, char* dst, int capacity, ConversionFlags flags);
bool QorConvertUTF16ToUTF32(
    const unsigned short* src, unsigned long* dst, int capacity, ConversionFlags flags);
bool QorConvertUTF32ToUTF8(const unsigned long* src, char* dst, int capacity, ConversionFlags flags);
bool QorConvertUTF32ToUTF16(
    const unsigned long* src, unsigned short* dst, int capacity, ConversionFlags flags);
