// The library's functions by ordinal: the ordinals are part of its interface and never change.

#include "preview_library/zantrp16.h"

extern "C" const qv::zantrp::Export ZANTRP16_EXPORTS[] = {
    {1, "PRINTPREVIEW", reinterpret_cast<void*>(&PRINTPREVIEW)},
    {2, "SUPPORTED", reinterpret_cast<void*>(&SUPPORTED)},
    {3, "HANDLECOPIES", reinterpret_cast<void*>(&HANDLECOPIES)},
    {0, nullptr, nullptr},
};
